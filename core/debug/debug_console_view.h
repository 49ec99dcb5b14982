#pragma once
// What the console draws with: its two textures and its scrolling text log.
// Made with the console and used on the main thread only.
#include <memory>
#include <string>
#include <vector>

struct DebugLogLine;

class DebugConsoleView {
public:
    DebugConsoleView();
    ~DebugConsoleView();
    DebugConsoleView(const DebugConsoleView&) = delete;
    DebugConsoleView& operator=(const DebugConsoleView&) = delete;

    void AddLine(const DebugLogLine& line);
    void SetScroll(float scroll);
    // The open overlay: background, log, input line and scroll dot.
    void DrawOverlay(const std::string& inputLine, float scroll);
    // The shown hooks' lines at the left edge of the screen.
    void DrawHookLines(const std::vector<std::string>& lines);

    // The drawn log, oldest line first.
    int GetLogLineCount() const;
    std::string GetLogLineText(int index) const;

private:
    struct Resources;
    std::unique_ptr<Resources> m_resources;
};
