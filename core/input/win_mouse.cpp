// The window-message mouse record.
#include "core/input/win_mouse.h"

namespace {

// Windows message numbers of the mouse.
constexpr unsigned kMouseMove = 0x0200;
constexpr unsigned kLeftButtonDown = 0x0201;
constexpr unsigned kLeftButtonUp = 0x0202;
constexpr unsigned kRightButtonDown = 0x0204;
constexpr unsigned kRightButtonUp = 0x0205;
constexpr unsigned kMouseWheel = 0x020A;

// The clicked flags stay set until WinMouseClearClicks, while the down flags follow the button; a
// press and release between two reads therefore still shows as a click.
struct WinMouse {
    int x = 0, y = 0;
    int previousX = 0, previousY = 0;
    bool leftClicked = false, rightClicked = false;
    bool leftDown = false, rightDown = false;
    int wheel = 0;
};

WinMouse g_winMouse;

// The 16-bit cast restores the sign, so a position left of or above the client area stays
// negative: 0xFFFB gives -5, not 65531.
int LowSigned(std::uint64_t value) { return static_cast<int16_t>(value & 0xFFFFu); }
int HighSigned(std::uint64_t value) { return static_cast<int16_t>((value >> 16) & 0xFFFFu); }

}  // namespace

bool WinMouseHandleMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
    WinMouse& m = g_winMouse;
    const std::uint64_t l = static_cast<std::uint64_t>(lParam);
    switch (message) {
    case kMouseMove:
        // Saved per move message, not per frame: after two moves in one frame, previous holds the
        // first of them.
        m.previousX = m.x;
        m.previousY = m.y;
        m.x = LowSigned(l);
        m.y = HighSigned(l);
        return true;
    case kLeftButtonDown:
        m.leftClicked = m.leftDown = true;
        return true;
    case kRightButtonDown:
        m.rightClicked = m.rightDown = true;
        return true;
    case kLeftButtonUp:
        m.leftDown = false;
        return false;
    case kRightButtonUp:
        m.rightDown = false;
        return false;
    case kMouseWheel:
        // The high word is the signed wheel travel, 120 per notch. One notch toward the player is
        // 0xFF88, or -120, and gives 1. The division drops part notches (60 gives 0), and a new
        // message replaces the value instead of adding to it.
        m.wheel = -HighSigned(static_cast<std::uint64_t>(wParam)) / 120;
        return false;
    default:
        return false;
    }
}

void WinMouseGetPosition(int* x, int* y) {
    if (x != nullptr) *x = g_winMouse.x;
    if (y != nullptr) *y = g_winMouse.y;
}

int WinMouseGetX() { return g_winMouse.x; }
int WinMouseGetY() { return g_winMouse.y; }
int WinMouseGetPreviousX() { return g_winMouse.previousX; }
int WinMouseGetPreviousY() { return g_winMouse.previousY; }
bool WinMouseWasLeftClicked() { return g_winMouse.leftClicked; }
bool WinMouseWasRightClicked() { return g_winMouse.rightClicked; }
bool WinMouseIsLeftDown() { return g_winMouse.leftDown; }
bool WinMouseIsRightDown() { return g_winMouse.rightDown; }
int WinMouseGetWheel() { return g_winMouse.wheel; }

// The down flags are left alone, so a button still held keeps reading as down.
void WinMouseClearClicks() {
    g_winMouse.leftClicked = g_winMouse.rightClicked = false;
    g_winMouse.wheel = 0;
}

// The previous position is not touched here; the next move message copies the position set here
// into it.
void WinMouseSetPosition(const int* x, const int* y) {
    if (x != nullptr) g_winMouse.x = *x;
    if (y != nullptr) g_winMouse.y = *y;
}
