#pragma once
// A console view that keeps the lines handed to it and draws nothing: what
// the console gives its view, seen without a drawing layer.
#include <memory>
#include <string>
#include <vector>

#include "core/debug/debug_console_view.h"
#include "core/debug/debug_pane.h"

class RecordingConsoleView : public DebugConsoleView {
public:
    void AddLine(const DebugLogLine& line) override { m_lines.push_back(line.text); }
    void SetScroll(float) override {}
    void DrawOverlay(const std::string&, float) override {}
    void DrawHookLines(const std::vector<std::string>&) override {}
    int GetLogLineCount() const override { return static_cast<int>(m_lines.size()); }
    std::string GetLogLineText(int index) const override { return m_lines.at(static_cast<size_t>(index)); }

    static std::unique_ptr<DebugConsoleView> Make() { return std::make_unique<RecordingConsoleView>(); }

private:
    std::vector<std::string> m_lines;
};
