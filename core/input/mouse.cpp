// Mouse state from the platform's DirectInput-style mouse device, and the
// cursor sprite's state.
#include "core/input/mouse.h"

#include <algorithm>
#include <memory>

#include "core/input/cursor_image.h"
#include "core/sys/app_state.h"
#include "platform/renderer.h"
#include "platform/input.h"

namespace {

// Buttons in the device's order.
enum MouseButton { kLeft = 0, kRight = 1, kMiddle = 2, kButtonCount = 3 };

struct MouseState {
    bool enabled = false;
    bool exclusive = false;
    PlatformInputDevice* device = nullptr;
    int x = 0, y = 0;
    int wheel = 0, wheelBefore = 0;
    int dx = 0, dy = 0;
    bool buttons[kButtonCount] = {};
    bool buttonsBefore[kButtonCount] = {};
    bool leftSuppressed = false;
    bool deltasSuppressed = false;
    bool gameMouseEnabled = true;
    int windowX = 0, windowY = 0;
    int lastSetX = 0, lastSetY = 0;
    bool releaseRequested = false;
    std::unique_ptr<CursorImage> sprite;
    uint32_t colour = 0xFFFFFFFFu;
    float size = 1.0f;
    float spinSpeed = 0.0f, spinAngle = 0.0f;
    bool pulseOn = false;
    float pulseSpeed = 0.0f, pulseValue = 0.0f;
    int pulseDirection = 1;
};

MouseState g_mouse;
CursorImageMaker g_cursorImageMaker = nullptr;

void ScreenSize(int* width, int* height) {
    const Setup* setup = GfxGetSetup();
    *width = setup != nullptr ? setup->width : 0;
    *height = setup != nullptr ? setup->height : 0;
}

// The position callers see: while the window is inactive a windowed mouse
// reports where the game last put the cursor.
void VisiblePosition(int* x, int* y) {
    if (!g_AppActive && !g_mouse.exclusive) {
        *x = g_mouse.lastSetX;
        *y = g_mouse.lastSetY;
    } else {
        *x = g_mouse.x;
        *y = g_mouse.y;
    }
}

void AdvanceCursorAnimation(float dt) {
    MouseState& m = g_mouse;
    if (m.pulseOn) {
        m.pulseValue += static_cast<float>(m.pulseDirection) * m.pulseSpeed * dt;
        if (m.pulseValue > 0.5f) {
            m.pulseValue = 0.5f;
            m.pulseDirection = -1;
        } else if (m.pulseValue < 0.0f) {
            m.pulseValue = 0.0f;
            m.pulseDirection = 1;
        }
    }
    if (m.spinSpeed != 0.0f) {
        m.spinAngle += m.spinSpeed * dt;
        if (m.spinAngle > 6.28318f) m.spinAngle -= 6.2831802f;
    }
}

// The values of this poll become the previous ones.
void KeepAsBefore() {
    MouseState& m = g_mouse;
    for (int b = 0; b < kButtonCount; ++b) m.buttonsBefore[b] = m.buttons[b];
    m.wheelBefore = m.wheel;
}

void ClearButtonsAndWheel() {
    MouseState& m = g_mouse;
    for (int b = 0; b < kButtonCount; ++b) m.buttons[b] = m.buttonsBefore[b] = false;
    m.wheel = m.wheelBefore = 0;
}

// Nothing was read: report neither edges nor motion for this frame.
void HoldStill() {
    KeepAsBefore();
    g_mouse.dx = g_mouse.dy = 0;
}

bool ButtonDown(MouseButton b) { return g_mouse.buttons[b]; }
bool ButtonPressed(MouseButton b) { return g_mouse.buttons[b] && !g_mouse.buttonsBefore[b]; }
bool ButtonReleased(MouseButton b) { return !g_mouse.buttons[b] && g_mouse.buttonsBefore[b]; }

}  // namespace

void SetCursorImageMaker(CursorImageMaker make) { g_cursorImageMaker = make; }

bool InputInitMouse(PlatformWindow* window, bool exclusive) {
    if (g_mouse.device != nullptr) InputReleaseMouse();
    MouseState& m = g_mouse;
    m.spinAngle = m.spinSpeed = m.pulseSpeed = 0.0f;
    m.pulseOn = false;
    m.pulseDirection = 1;
    m.enabled = false;
    m.leftSuppressed = false;
    m.releaseRequested = false;
    m.exclusive = exclusive;
    m.x = m.y = 0;
    ClearButtonsAndWheel();

    m.device = PlatformOpenMouse(g_AppInstance, window, exclusive);
    if (m.device == nullptr) {
        InputReleaseMouse();
        return false;
    }
    // One try: a foreground device cannot be acquired while another window
    // has the foreground, and the mouse then stays enabled: the polls acquire
    // it once the window comes to the front. Waiting here could not help, as
    // nothing pumps the window's messages meanwhile; it held up the start.
    PlatformAcquireInputDevice(m.device);
    m.enabled = true;
    m.sprite = g_cursorImageMaker ? g_cursorImageMaker() : nullptr;
    return true;
}

void InputPollMouse(float dt) {
    MouseState& m = g_mouse;
    if (!m.enabled || !g_AppActive) {
        HoldStill();
        return;
    }
    AdvanceCursorAnimation(dt);
    KeepAsBefore();

    const PlatformInputResult poll = PlatformPollInputDevice(m.device);
    if (poll == PlatformInputResult::InputLost || poll == PlatformInputResult::NotAcquired) {
        PlatformAcquireInputDevice(m.device);
    }

    PlatformMouseState state;
    if (PlatformReadMouse(m.device, &state) == PlatformInputResult::Ok) {
        m.dx = state.lX;
        m.dy = state.lY;
        if (m.exclusive) {
            int width = 0, height = 0;
            ScreenSize(&width, &height);
            // Both bounds inclusive: the cursor can sit on x == width.
            m.x = std::clamp(m.x + state.lX, 0, std::max(width, 0));
            m.y = std::clamp(m.y + state.lY, 0, std::max(height, 0));
        }
        m.wheel += state.lZ;
        for (int b = 0; b < kButtonCount; ++b) m.buttons[b] = state.rgbButtons[b] != 0;
        if (m.leftSuppressed) {
            // Up until the button has been let go once.
            if (!m.buttons[kLeft]) m.leftSuppressed = false;
            m.buttons[kLeft] = false;
        }
    }

    if (!m.exclusive) {
        m.x = m.windowX;
        m.y = m.windowY;
    }
    if (m.deltasSuppressed) m.dx = m.dy = 0;
}

void InputReleaseMouse() {
    MouseState& m = g_mouse;
    m.enabled = false;
    m.sprite.reset();
    if (m.device != nullptr) {
        PlatformUnacquireInputDevice(m.device);
        PlatformCloseInputDevice(m.device);
        m.device = nullptr;
    }
}

void InputGetMouseState(int* x, int* y, int* wheel) {
    int px = 0, py = 0;
    VisiblePosition(&px, &py);
    if (x != nullptr) *x = px;
    if (y != nullptr) *y = py;
    if (wheel != nullptr) *wheel = g_mouse.wheel;
}

void InputGetMouseDelta(int* dx, int* dy) {
    if (dx != nullptr) *dx = g_mouse.dx;
    if (dy != nullptr) *dy = g_mouse.dy;
}

int InputGetWheelDelta() { return g_mouse.wheel - g_mouse.wheelBefore; }
bool InputIsWheelUp() { return g_mouse.wheel > g_mouse.wheelBefore; }
bool InputIsWheelDown() { return g_mouse.wheel < g_mouse.wheelBefore; }

bool InputIsLeftButtonDown() { return ButtonDown(kLeft); }
bool InputIsLeftButtonPressed() { return ButtonPressed(kLeft); }
bool InputIsLeftButtonReleased() { return ButtonReleased(kLeft); }
bool InputIsRightButtonDown() { return ButtonDown(kRight); }
bool InputIsRightButtonPressed() { return ButtonPressed(kRight); }
bool InputIsRightButtonReleased() { return ButtonReleased(kRight); }
bool InputIsMiddleButtonDown() { return ButtonDown(kMiddle); }
bool InputIsMiddleButtonPressed() { return ButtonPressed(kMiddle); }
bool InputIsMiddleButtonReleased() { return ButtonReleased(kMiddle); }

bool InputIsCursorInRect(int left, int right, int top, int bottom) {
    int x = 0, y = 0;
    VisiblePosition(&x, &y);
    return left < x && x < right && top < y && y < bottom;
}

void InputSetCursorPosition(int x, int y, bool setInternal, bool force) {
    MouseState& m = g_mouse;
    if (!force && !m.gameMouseEnabled) return;
    if (m.exclusive || setInternal) {
        m.x = x;
        m.y = y;
        return;
    }
    m.lastSetX = x;
    m.lastSetY = y;
    if (!g_AppActive || g_MainWindow == nullptr) return;
    int left = 0, top = 0;
    if (!PlatformGetWindowScreenOrigin(g_MainWindow, &left, &top)) return;
    PlatformSetSystemCursorPosition(left + x + 3, top + y + 22);
}

void InputSetWindowCursor(int x, int y) {
    g_mouse.windowX = x;
    g_mouse.windowY = y;
}

void InputSetCursorImage(const std::string& image, float animationSpeed) {
    MouseState& m = g_mouse;
    m.pulseOn = false;
    m.spinSpeed = 0.0f;
    if (animationSpeed > 0.0f) {
        m.spinSpeed = animationSpeed;
        m.spinAngle = 0.0f;
    } else if (animationSpeed < 0.0f) {
        m.pulseSpeed = -animationSpeed;
        m.pulseOn = true;
        m.pulseValue = 0.0f;
        m.pulseDirection = 1;
    }
    // Without a mouse there is no sprite to load into.
    if (m.sprite != nullptr) m.sprite->Load(image);
}

void InputSetCursorColor(uint32_t packedColour) { g_mouse.colour = packedColour; }
void InputSetCursorSize(float size) { g_mouse.size = size; }

bool InputGetCursorSprite(CursorSprite* out) {
    MouseState& m = g_mouse;
    if (!m.enabled || m.sprite == nullptr || m.sprite->IsEmpty()) return false;
    out->sprite = m.sprite.get();
    out->x = static_cast<float>(m.x);
    out->y = static_cast<float>(m.y);
    out->size = m.size;
    out->colour = m.colour;
    return true;
}

bool InputIsCursorAnimated() { return g_mouse.spinSpeed != 0.0f || g_mouse.pulseOn; }

void InputClearMouseButtons() { ClearButtonsAndWheel(); }

void InputSuppressLeftButton() {
    g_mouse.leftSuppressed = true;
    g_mouse.buttons[kLeft] = g_mouse.buttonsBefore[kLeft] = false;
}

void InputSetGameMouseEnabled(bool enabled) { g_mouse.gameMouseEnabled = enabled; }
void InputSetMouseDeltasSuppressed(bool suppressed) { g_mouse.deltasSuppressed = suppressed; }
void InputRequestMouseRelease() { g_mouse.releaseRequested = true; }

void InputReleaseMouseIfRequested() {
    MouseState& m = g_mouse;
    if (!m.releaseRequested) return;
    m.releaseRequested = false;
    if (m.enabled && m.device != nullptr) PlatformUnacquireInputDevice(m.device);
}
