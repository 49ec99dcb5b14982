#pragma once
// What the console draws with: its two textures and its scrolling text log.
// The console keeps its own log; the view only shows it. Core declares the
// view and a drawing layer makes it (core_draw/console_view_draw.h), handed
// in through SetDebugConsoleViewMaker. Main thread only.
#include <memory>
#include <string>
#include <vector>

struct DebugLogLine;

class DebugConsoleView {
public:
    virtual ~DebugConsoleView() = default;

    virtual void AddLine(const DebugLogLine& line) = 0;
    virtual void SetScroll(float scroll) = 0;
    // The open overlay: background, log, input line and scroll dot.
    virtual void DrawOverlay(const std::string& inputLine, float scroll) = 0;
    // The shown hooks' lines at the left edge of the screen.
    virtual void DrawHookLines(const std::vector<std::string>& lines) = 0;

    // The drawn log, oldest line first.
    virtual int GetLogLineCount() const = 0;
    virtual std::string GetLogLineText(int index) const = 0;
};

using DebugConsoleViewMaker = std::unique_ptr<DebugConsoleView> (*)();

// Every console made from now on takes its view from make. Null (the
// default): consoles have no view, keep their log and draw nothing.
void SetDebugConsoleViewMaker(DebugConsoleViewMaker make);
