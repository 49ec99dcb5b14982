// Drawing of the console, inside the frame's draw pass (render lock held).
#include "core/debug/debug_console_view.h"
#include "core/debug/debug_pane.h"

std::vector<std::string> DebugPane::GetShownHookLines() {
    ScopedLock lock(g_DebugPaneLock);
    std::vector<std::string> lines;
    for (const DebugHook& hook : m_hooks) {
        if (hook.shown) lines.push_back(hook.name + ": " + GetHookText(hook));
    }
    return lines;
}

void DebugPane::Draw() {
    // Take what is needed under the lock, draw without it: drawing text
    // may create resources under the render lock.
    std::deque<DebugLogLine> newLines;
    std::vector<std::string> hookLines;
    {
        ScopedLock lock(g_DebugPaneLock);
        newLines.swap(m_linesToShow);
        hookLines = GetShownHookLines();
    }
    // Without a view the lines are only kept in the log.
    if (!m_view) return;
    for (const DebugLogLine& line : newLines) m_view->AddLine(line);
    if (m_open) m_view->DrawOverlay(m_inputLine, m_scroll);
    // Shown hooks stay on screen whether the console is open or not.
    m_view->DrawHookLines(hookLines);
}
