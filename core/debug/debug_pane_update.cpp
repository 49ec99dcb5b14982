// The console's per-frame update: typed characters, scrolling, F8, and
// keeping the game's input away while the console is open.
#include "core/debug/debug_console_input.h"
#include "core/debug/debug_console_view.h"
#include "core/debug/debug_pane.h"
#include "core/sys/string_utils.h"

namespace {

constexpr unsigned char kCodeBackspace = 0xFF;
constexpr unsigned char kCodeEnter = 0xFE;
constexpr unsigned char kCodeUp = 0xF7;
constexpr unsigned char kCodeDown = 0xF6;

// Time during which F8 is not looked at after a toggle (seconds).
constexpr float kToggleDebounce = 0.25f;

// The scroll track beside the log, in pixels.
constexpr int kTrackLeft = 1000;
constexpr int kTrackRight = 1014;
constexpr int kTrackTop = 6;
constexpr int kTrackBottom = 209;

}  // namespace

// m_historyIndex is kept here between 0, the first entry, and historySize, one past the last,
// which stands for a line not taken from the history. The control codes are reached only when
// IsPrintableChar rejects them.
void DebugPane::HandleTypedChar(unsigned char code) {
    const int historySize = static_cast<int>(m_history.size());
    if (IsPrintableChar(static_cast<char>(code))) {
        m_inputLine += static_cast<char>(code);
    } else if (code == kCodeBackspace) {
        if (!m_inputLine.empty()) m_inputLine.pop_back();
    } else if (code == kCodeEnter) {
        ExecuteCommand();
    } else if (code == kCodeUp) {
        if (m_historyIndex > 0) {
            --m_historyIndex;
            m_inputLine = m_history[m_historyIndex];
        }
    } else if (code == kCodeDown) {
        ++m_historyIndex;
        if (m_historyIndex < historySize) {
            m_inputLine = m_history[m_historyIndex];
        } else {
            m_inputLine.clear();
        }
        // With 3 entries, Down at index 2 moves to 3 and clears the line; another Down makes 4,
        // which is put back to 3 so that the next Up finds the last entry.
        if (m_historyIndex > historySize) m_historyIndex = historySize;
    }
}

void DebugPane::Update(float dt) {
    if (m_open) {
        while (ConsoleHasTypedChar()) HandleTypedChar(ConsoleNextTypedChar());

        const DebugConsoleMouse mouse = ConsoleReadMouse();
        if (mouse.leftDown && mouse.x >= kTrackLeft && mouse.x <= kTrackRight && mouse.y >= kTrackTop &&
            mouse.y <= kTrackBottom) {
            // The factor is 1/205, so y 10 gives 0 and y 112 about 0.5; rows 6 to 9 come out
            // negative and are raised to 0 by the clamp below.
            m_scroll = static_cast<float>(mouse.y - 10) * 0.004878049f;
        }
        if (mouse.wheelDown) m_scroll += 0.1f;
        if (mouse.wheelUp) m_scroll -= 0.1f;
        if (m_scroll < 0.0f) m_scroll = 0.0f;
        if (m_scroll > 1.0f) m_scroll = 1.0f;
        if (m_view) m_view->SetScroll(m_scroll);
    }

    // The timer loses dt each frame, so a key still reported as pressed cannot toggle the console
    // again until 0.25 s have run out.
    if (m_toggleTimer <= 0.0f && ConsoleIsToggleKeyPressed()) {
        m_open = !m_open;
        m_toggleTimer = kToggleDebounce;
    }

    // These calls come after the toggle so that the game's input follows the new state in the same
    // frame.
    ConsoleSetGameMouseEnabled(!m_open);
    if (m_open) ConsoleTakeInputFromGame();
    m_toggleTimer -= dt;
    ConsoleSetMouseDeltasSuppressed(m_open);
}
