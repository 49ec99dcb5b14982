#pragma once
// The mouse: cursor position, wheel sum, the motion of the last read and
// three buttons, each with its value at the previous poll so callers can ask
// for this frame's presses and releases. In exclusive mode the game keeps
// its own cursor (the system cursor is hidden); otherwise the position is
// the window cursor the window procedure reports. The cursor sprite is
// drawn at the position as the last 2D item of every frame. Main thread only.
#include <cstdint>
#include <string>

class CursorImage;
struct PlatformWindow;

// Resets the mouse state, opens the mouse with the cooperative level and
// acquires it; false (mouse disabled) when the device cannot be set up.
bool InputInitMouse(PlatformWindow* window, bool exclusive);
// Once per frame, while the mouse is enabled and the window is active.
void InputPollMouse(float dt);
void InputReleaseMouse();

// Position and wheel sum. While the window is inactive and the mouse is not
// exclusive, the position is the one last passed to InputSetCursorPosition.
void InputGetMouseState(int* x, int* y, int* wheel);
// Motion of the last read (0 while deltas are suppressed).
void InputGetMouseDelta(int* dx, int* dy);
int InputGetWheelDelta();
bool InputIsWheelUp();
bool InputIsWheelDown();

bool InputIsLeftButtonDown();
bool InputIsLeftButtonPressed();
bool InputIsLeftButtonReleased();
bool InputIsRightButtonDown();
bool InputIsRightButtonPressed();
bool InputIsRightButtonReleased();
bool InputIsMiddleButtonDown();
bool InputIsMiddleButtonPressed();
bool InputIsMiddleButtonReleased();

// Strictly inside: left < x < right and top < y < bottom.
bool InputIsCursorInRect(int left, int right, int top, int bottom);

// Moves the cursor (only while the game mouse is enabled, unless forced):
// the game's own cursor in exclusive mode or with setInternal, else the
// system cursor over the window.
void InputSetCursorPosition(int x, int y, bool setInternal, bool force);
// The window procedure's client cursor position (mouse-move messages).
void InputSetWindowCursor(int x, int y);

// The cursor image ("data\ui\target.png"); a positive speed spins it, a
// negative one pulses it.
void InputSetCursorImage(const std::string& image, float animationSpeed);
void InputSetCursorColor(uint32_t packedColour);
void InputSetCursorSize(float size);
// What the cursor draw (core_draw/cursor_draw.h) puts on screen: the
// sprite centred at (x, y), scaled by size, in one packed colour. False
// while nothing is drawn: no mouse, no cursor picture (see
// core/input/cursor_image.h), or no image loaded.
struct CursorSprite {
    CursorImage* sprite = nullptr;
    float x = 0.0f, y = 0.0f;
    float size = 1.0f;
    uint32_t colour = 0xFFFFFFFFu;
};
bool InputGetCursorSprite(CursorSprite* out);
bool InputIsCursorAnimated();

// Buttons and wheel read as untouched: no button held, no edge, wheel 0.
void InputClearMouseButtons();
// The left button reads up until it has been physically released once.
void InputSuppressLeftButton();
void InputSetGameMouseEnabled(bool enabled);
void InputSetMouseDeltasSuppressed(bool suppressed);
void InputRequestMouseRelease();
// Unacquires the mouse when a release was requested; the next poll
// acquires it again.
void InputReleaseMouseIfRequested();
