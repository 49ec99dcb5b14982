// Input devices on SDL2, in DirectInput's model: the keyboard state is
// mapped from SDL scancodes to DirectInput key codes, the mouse reads
// relative motion (relative mouse mode while an exclusive mouse is
// acquired) with the wheel in units of 120 per notch, and the joystick is
// the first SDL game controller (else the first joystick) with its axes
// scaled to -1024..1024. A foreground device is acquired only while its
// window has the input focus and is lost when the focus goes.
//
// Events stay on SDL's queue for the window layer; only the wheel, which
// SDL reports as events alone, and the presses are watched. SDL's key and
// button state changes only when the queue is pumped, once a frame: a press
// let go before the pump ends would never be seen, so each key or button
// pressed since the last read shows as down in that read.
#include <SDL.h>

#include <array>
#include <atomic>
#include <cstring>

#include "platform/input.h"
#include "platform/sdl/display_watch.h"
#include "platform/window.h"

namespace {

// Serves polled reads of keyboard, mouse and joystick from SDL's current state plus what happened
// between reads. SetAcquired resets the file-wide counters and opens or closes their gates; while
// a gate is open, the event watches add presses and wheel turns, and the read functions take and
// clear them. Keyboard and mouse reads and polls first go through StillAcquired, so a loss of
// focus takes effect at the next such call, not when it happens. The counters belong to the file,
// not to a device, so they serve one acquired keyboard and one acquired mouse at a time. Joysticks
// use neither watches nor focus.
enum class DeviceKind { Keyboard, Mouse, Joystick };

// SDL scancode -> DirectInput key code (0: no DirectInput key).
struct ScancodeMap {
    // Indexed by scancode. Scancodes missing from the table below keep 0, which
    // PlatformReadKeyboard skips.
    uint8_t dik[SDL_NUM_SCANCODES] = {};
    ScancodeMap() {
        const struct {
            SDL_Scancode sc;
            uint8_t dik;
        } pairs[] = {
            {SDL_SCANCODE_ESCAPE, 0x01},
            {SDL_SCANCODE_1, 0x02}, {SDL_SCANCODE_2, 0x03}, {SDL_SCANCODE_3, 0x04},
            {SDL_SCANCODE_4, 0x05}, {SDL_SCANCODE_5, 0x06}, {SDL_SCANCODE_6, 0x07},
            {SDL_SCANCODE_7, 0x08}, {SDL_SCANCODE_8, 0x09}, {SDL_SCANCODE_9, 0x0A},
            {SDL_SCANCODE_0, 0x0B},
            {SDL_SCANCODE_MINUS, 0x0C}, {SDL_SCANCODE_EQUALS, 0x0D},
            {SDL_SCANCODE_BACKSPACE, 0x0E}, {SDL_SCANCODE_TAB, 0x0F},
            {SDL_SCANCODE_Q, 0x10}, {SDL_SCANCODE_W, 0x11}, {SDL_SCANCODE_E, 0x12},
            {SDL_SCANCODE_R, 0x13}, {SDL_SCANCODE_T, 0x14}, {SDL_SCANCODE_Y, 0x15},
            {SDL_SCANCODE_U, 0x16}, {SDL_SCANCODE_I, 0x17}, {SDL_SCANCODE_O, 0x18},
            {SDL_SCANCODE_P, 0x19},
            {SDL_SCANCODE_LEFTBRACKET, 0x1A}, {SDL_SCANCODE_RIGHTBRACKET, 0x1B},
            {SDL_SCANCODE_RETURN, 0x1C}, {SDL_SCANCODE_LCTRL, 0x1D},
            {SDL_SCANCODE_A, 0x1E}, {SDL_SCANCODE_S, 0x1F}, {SDL_SCANCODE_D, 0x20},
            {SDL_SCANCODE_F, 0x21}, {SDL_SCANCODE_G, 0x22}, {SDL_SCANCODE_H, 0x23},
            {SDL_SCANCODE_J, 0x24}, {SDL_SCANCODE_K, 0x25}, {SDL_SCANCODE_L, 0x26},
            {SDL_SCANCODE_SEMICOLON, 0x27}, {SDL_SCANCODE_APOSTROPHE, 0x28},
            {SDL_SCANCODE_GRAVE, 0x29}, {SDL_SCANCODE_LSHIFT, 0x2A},
            {SDL_SCANCODE_BACKSLASH, 0x2B}, {SDL_SCANCODE_NONUSHASH, 0x2B},
            {SDL_SCANCODE_Z, 0x2C}, {SDL_SCANCODE_X, 0x2D}, {SDL_SCANCODE_C, 0x2E},
            {SDL_SCANCODE_V, 0x2F}, {SDL_SCANCODE_B, 0x30}, {SDL_SCANCODE_N, 0x31},
            {SDL_SCANCODE_M, 0x32},
            {SDL_SCANCODE_COMMA, 0x33}, {SDL_SCANCODE_PERIOD, 0x34}, {SDL_SCANCODE_SLASH, 0x35},
            {SDL_SCANCODE_RSHIFT, 0x36}, {SDL_SCANCODE_KP_MULTIPLY, 0x37},
            {SDL_SCANCODE_LALT, 0x38}, {SDL_SCANCODE_SPACE, 0x39},
            {SDL_SCANCODE_CAPSLOCK, 0x3A},
            {SDL_SCANCODE_F1, 0x3B}, {SDL_SCANCODE_F2, 0x3C}, {SDL_SCANCODE_F3, 0x3D},
            {SDL_SCANCODE_F4, 0x3E}, {SDL_SCANCODE_F5, 0x3F}, {SDL_SCANCODE_F6, 0x40},
            {SDL_SCANCODE_F7, 0x41}, {SDL_SCANCODE_F8, 0x42}, {SDL_SCANCODE_F9, 0x43},
            {SDL_SCANCODE_F10, 0x44},
            {SDL_SCANCODE_NUMLOCKCLEAR, 0x45}, {SDL_SCANCODE_SCROLLLOCK, 0x46},
            {SDL_SCANCODE_KP_7, 0x47}, {SDL_SCANCODE_KP_8, 0x48}, {SDL_SCANCODE_KP_9, 0x49},
            {SDL_SCANCODE_KP_MINUS, 0x4A},
            {SDL_SCANCODE_KP_4, 0x4B}, {SDL_SCANCODE_KP_5, 0x4C}, {SDL_SCANCODE_KP_6, 0x4D},
            {SDL_SCANCODE_KP_PLUS, 0x4E},
            {SDL_SCANCODE_KP_1, 0x4F}, {SDL_SCANCODE_KP_2, 0x50}, {SDL_SCANCODE_KP_3, 0x51},
            {SDL_SCANCODE_KP_0, 0x52}, {SDL_SCANCODE_KP_PERIOD, 0x53},
            {SDL_SCANCODE_NONUSBACKSLASH, 0x56},
            {SDL_SCANCODE_F11, 0x57}, {SDL_SCANCODE_F12, 0x58},
            {SDL_SCANCODE_F13, 0x64}, {SDL_SCANCODE_F14, 0x65}, {SDL_SCANCODE_F15, 0x66},
            {SDL_SCANCODE_INTERNATIONAL2, 0x70},  // Kana
            {SDL_SCANCODE_INTERNATIONAL1, 0x73},  // Ro / ABNT C1
            {SDL_SCANCODE_INTERNATIONAL4, 0x79},  // Convert
            {SDL_SCANCODE_INTERNATIONAL5, 0x7B},  // No convert
            {SDL_SCANCODE_INTERNATIONAL3, 0x7D},  // Yen
            {SDL_SCANCODE_KP_EQUALS, 0x8D},
            {SDL_SCANCODE_AUDIOPREV, 0x90},
            {SDL_SCANCODE_AUDIONEXT, 0x99},
            {SDL_SCANCODE_KP_ENTER, 0x9C}, {SDL_SCANCODE_RCTRL, 0x9D},
            {SDL_SCANCODE_MUTE, 0xA0}, {SDL_SCANCODE_AUDIOMUTE, 0xA0},
            {SDL_SCANCODE_CALCULATOR, 0xA1}, {SDL_SCANCODE_AUDIOPLAY, 0xA2},
            {SDL_SCANCODE_AUDIOSTOP, 0xA4},
            {SDL_SCANCODE_VOLUMEDOWN, 0xAE}, {SDL_SCANCODE_VOLUMEUP, 0xB0},
            {SDL_SCANCODE_AC_HOME, 0xB2},
            {SDL_SCANCODE_KP_COMMA, 0xB3}, {SDL_SCANCODE_KP_DIVIDE, 0xB5},
            {SDL_SCANCODE_PRINTSCREEN, 0xB7}, {SDL_SCANCODE_RALT, 0xB8},
            {SDL_SCANCODE_PAUSE, 0xC5},
            {SDL_SCANCODE_HOME, 0xC7}, {SDL_SCANCODE_UP, 0xC8}, {SDL_SCANCODE_PAGEUP, 0xC9},
            {SDL_SCANCODE_LEFT, 0xCB}, {SDL_SCANCODE_RIGHT, 0xCD}, {SDL_SCANCODE_END, 0xCF},
            {SDL_SCANCODE_DOWN, 0xD0}, {SDL_SCANCODE_PAGEDOWN, 0xD1},
            {SDL_SCANCODE_INSERT, 0xD2}, {SDL_SCANCODE_DELETE, 0xD3},
            {SDL_SCANCODE_LGUI, 0xDB}, {SDL_SCANCODE_RGUI, 0xDC},
            {SDL_SCANCODE_APPLICATION, 0xDD}, {SDL_SCANCODE_POWER, 0xDE},
            {SDL_SCANCODE_SLEEP, 0xDF},
            {SDL_SCANCODE_AC_SEARCH, 0xE5}, {SDL_SCANCODE_AC_BOOKMARKS, 0xE6},
            {SDL_SCANCODE_AC_REFRESH, 0xE7}, {SDL_SCANCODE_AC_STOP, 0xE8},
            {SDL_SCANCODE_AC_FORWARD, 0xE9}, {SDL_SCANCODE_AC_BACK, 0xEA},
            {SDL_SCANCODE_COMPUTER, 0xEB}, {SDL_SCANCODE_MAIL, 0xEC},
            {SDL_SCANCODE_MEDIASELECT, 0xED},
        };
        // Two scancodes may share a code: both BACKSLASH and NONUSHASH give 0x2B. That works
        // because the keyboard read only sets bytes, so the key that is up cannot erase the one
        // that is down.
        for (const auto& p : pairs) dik[p.sc] = p.dik;
    }
};

// The table is built on the first call and shared from then on.
const ScancodeMap& Scancodes() {
    static const ScancodeMap map;
    return map;
}

// Wheel units and button presses counted by the event watch while the
// mouse is acquired.
std::atomic<int> g_wheelUnits{0};
// Gate for MouseWatch. It is atomic, like the counters, because SDL may run a watch on whichever
// thread adds the event.
std::atomic<bool> g_countMouse{false};

// Buttons (SDL_BUTTON masks) pressed since the last mouse read.
std::atomic<Uint32> g_buttonsPressed{0};

// SDL calls this as an event is added to the queue, so it sees wheel and button events whoever
// takes them off later. SDL ignores a watch's return value, so returning 1 filters nothing.
int MouseWatch(void*, SDL_Event* event) {
    if (!g_countMouse.load()) return 1;
    if (event->type == SDL_MOUSEWHEEL) {
        int notches = event->wheel.y;
        // A flipped wheel reports the opposite sign. Negating it makes a flipped -1 count as +1,
        // the same as an ordinary notch up.
        if (event->wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
        // Notches add up until the next read: two up and one down leave 120.
        g_wheelUnits.fetch_add(notches * 120);
    } else if (event->type == SDL_MOUSEBUTTONDOWN && event->button.button >= 1 && event->button.button <= 32) {
        // SDL_BUTTON(n) is 1 shifted left by n - 1, so the 1..32 check keeps the shift within the
        // 32-bit mask. The right button, 3, sets 0x4.
        g_buttonsPressed.fetch_or(SDL_BUTTON(event->button.button));
    }
    return 1;
}

// Scancodes pressed since the last keyboard read, while it is acquired.
std::array<std::atomic<bool>, SDL_NUM_SCANCODES> g_keysPressed{};
// Gate for KeyboardWatch; SetAcquired opens and closes it.
std::atomic<bool> g_countKeys{false};

void ForgetPressedKeys() {
    for (std::atomic<bool>& pressed : g_keysPressed) pressed.store(false);
}

// Key repeats arrive as SDL_KEYDOWN too and just set the same flag again.
int KeyboardWatch(void*, SDL_Event* event) {
    if (event->type != SDL_KEYDOWN || !g_countKeys.load()) return 1;
    const int scancode = event->key.keysym.scancode;
    // Scancode 0 is SDL's unknown key. The upper bound keeps the index inside the array.
    if (scancode > 0 && scancode < SDL_NUM_SCANCODES) g_keysPressed[scancode].store(true);
    return 1;
}

}  // namespace

// Made by the open functions and freed by PlatformCloseInputDevice. A joystick device has exactly
// one of controller and joystick set; for a keyboard or mouse both stay null.
struct PlatformInputDevice {
    DeviceKind kind = DeviceKind::Keyboard;
    // Null means that any window of this program with the focus will do.
    SDL_Window* window = nullptr;
    // Changes behaviour for the mouse alone, where it selects relative mode.
    bool exclusive = false;
    // Written by SetAcquired alone, so that the gates and the mouse mode stay in step with it.
    bool acquired = false;
    SDL_GameController* controller = nullptr;
    SDL_Joystick* joystick = nullptr;
};

namespace {

// SDL reports no focus window when the focus is in another program, so even a device without a
// window fails then.
bool HasFocus(const PlatformInputDevice* device) {
    SDL_Window* focus = SDL_GetKeyboardFocus();
    if (focus == nullptr) return false;
    return device->window == nullptr || focus == device->window;
}

void SetAcquired(PlatformInputDevice* device, bool acquired) {
    // Acquiring again does nothing, so presses and wheel turns already counted for the next read
    // survive repeated acquire calls.
    if (device->acquired == acquired) return;
    device->acquired = acquired;
    if (device->kind == DeviceKind::Keyboard) {
        // Presses from before the acquisition are not ours.
        ForgetPressedKeys();
        // The flags are cleared on release as well. A press that slips in between the clearing and
        // the closing of the gate is wiped by the next acquisition.
        g_countKeys.store(acquired);
    }
    if (device->kind != DeviceKind::Mouse) return;
    if (acquired) {
        // Motion, wheel and presses from before the acquisition are not ours.
        SDL_GetRelativeMouseState(nullptr, nullptr);
        g_wheelUnits.store(0);
        g_buttonsPressed.store(0);
        // The gate opens after the counters are zeroed; the other way round, a press arriving in
        // between would be thrown away.
        g_countMouse.store(true);
        if (device->exclusive && !DisplayLost()) SDL_SetRelativeMouseMode(SDL_TRUE);
    } else {
        // Whatever is still counted stays unread and is zeroed on the next acquisition.
        g_countMouse.store(false);
        // Giving the pointer back talks to the server: not to a lost one.
        if (device->exclusive && !DisplayLost()) SDL_SetRelativeMouseMode(SDL_FALSE);
    }
}

// A foreground device loses its acquisition with the focus.
bool StillAcquired(PlatformInputDevice* device) {
    // Joysticks are left out because they may be read without focus. For the others the release
    // also ends relative mode, so the pointer is free once the user has switched away.
    if (device->acquired && device->kind != DeviceKind::Joystick && !HasFocus(device)) {
        SetAcquired(device, false);
    }
    return device->acquired;
}

// A null window stays null, which HasFocus takes as any window of the program.
SDL_Window* NativeWindow(PlatformWindow* window) {
    return window != nullptr ? static_cast<SDL_Window*>(PlatformWindowNativeHandle(window)) : nullptr;
}

// The device comes back unacquired, and reads give NotAcquired until PlatformAcquireInputDevice
// succeeds.
PlatformInputDevice* OpenSystemDevice(DeviceKind kind, PlatformWindow* window, bool exclusive) {
    // Keyboard, mouse and focus state come from SDL's video side, which must already be running;
    // it is not started here.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return nullptr;
    auto* device = new PlatformInputDevice();
    device->kind = kind;
    device->window = NativeWindow(window);
    device->exclusive = exclusive;
    // The watch stays registered as long as the device is open. The gate, not the registration,
    // follows acquisition.
    if (kind == DeviceKind::Mouse) SDL_AddEventWatch(MouseWatch, nullptr);
    if (kind == DeviceKind::Keyboard) SDL_AddEventWatch(KeyboardWatch, nullptr);
    return device;
}

// -32768..32767 onto -1024..1024, as DirectInput maps a raw range onto
// DIPROP_RANGE.
int32_t ScaleAxis(Sint16 raw) {
    // Shifting to 0..65535 first keeps the division on non-negative numbers, so rounding goes one
    // way over the whole range. Raw 0 gives 32768 * 2048 / 65535 = 1024, less 1024 is 0; -32768
    // gives -1024 and 32767 gives 1024.
    return static_cast<int32_t>((static_cast<int64_t>(raw) + 32768) * 2048 / 65535) - 1024;
}

// 0..32767 (a trigger) onto 0..1024.
int32_t ScaleTrigger(Sint16 raw) {
    // Negative values count as a released trigger. Raw 16384 gives 512, and 32767 gives 1024.
    return static_cast<int32_t>(static_cast<int64_t>(raw < 0 ? 0 : raw) * 1024 / 32767);
}

// Angles are hundredths of a degree clockwise from up. A centred hat and impossible pairs such as
// up with down give 0xFFFFFFFF, DirectInput's centred value.
uint32_t HatToPov(Uint8 hat) {
    switch (hat) {
    case SDL_HAT_UP: return 0;
    case SDL_HAT_RIGHTUP: return 4500;
    case SDL_HAT_RIGHT: return 9000;
    case SDL_HAT_RIGHTDOWN: return 13500;
    case SDL_HAT_DOWN: return 18000;
    case SDL_HAT_LEFTDOWN: return 22500;
    case SDL_HAT_LEFT: return 27000;
    case SDL_HAT_LEFTUP: return 31500;
    default: return 0xFFFFFFFFu;
    }
}

void ReadController(SDL_GameController* pad, PlatformJoystickState* s) {
    s->lX = ScaleAxis(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX));
    s->lY = ScaleAxis(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTY));
    s->lRx = ScaleAxis(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_RIGHTX));
    s->lRy = ScaleAxis(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_RIGHTY));
    // Kept apart from lZ because the shared axis loses detail: left alone gives 1024, right alone
    // -1024, but both fully pulled give 0. Buttons 10 and 11 below still tell them apart.
    const int32_t left = ScaleTrigger(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT));
    const int32_t right = ScaleTrigger(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
    // Both triggers on one axis, as DirectInput shows a pad's triggers.
    s->lZ = left - right;
    s->lRz = 0;

    // Buttons in the order DirectInput lists a common pad: A, B, X, Y, the
    // shoulders, back, start, the stick clicks; then the triggers as
    // buttons 10 (left) and 11 (right), and the guide button.
    const SDL_GameControllerButton order[] = {
        SDL_CONTROLLER_BUTTON_A,         SDL_CONTROLLER_BUTTON_B,
        SDL_CONTROLLER_BUTTON_X,         SDL_CONTROLLER_BUTTON_Y,
        SDL_CONTROLLER_BUTTON_LEFTSHOULDER, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,
        SDL_CONTROLLER_BUTTON_BACK,      SDL_CONTROLLER_BUTTON_START,
        SDL_CONTROLLER_BUTTON_LEFTSTICK, SDL_CONTROLLER_BUTTON_RIGHTSTICK,
    };
    // Runs over the ten listed buttons and so fills 0..9, leaving 10 to 12 for the triggers and
    // the guide button.
    int index = 0;
    for (SDL_GameControllerButton button : order) {
        s->rgbButtons[index++] = SDL_GameControllerGetButton(pad, button) ? 0x80 : 0;
    }
    // A trigger counts as pressed just past half way: raw 16384 scales to 512 and is still up, raw
    // 16416 scales to 513 and is down.
    s->rgbButtons[10] = left > 512 ? 0x80 : 0;
    s->rgbButtons[11] = right > 512 ? 0x80 : 0;
    s->rgbButtons[12] = SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_GUIDE) ? 0x80 : 0;

    const bool up = SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_UP);
    const bool down = SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    const bool leftPad = SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    const bool rightPad = SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    // The four pad buttons are combined into hat bits so that HatToPov serves both kinds of
    // device. Up and right make 0x01 | 0x02 = 0x03, which is SDL_HAT_RIGHTUP and gives 4500.
    Uint8 hat = SDL_HAT_CENTERED;
    if (up) hat |= SDL_HAT_UP;
    if (down) hat |= SDL_HAT_DOWN;
    if (leftPad) hat |= SDL_HAT_LEFT;
    if (rightPad) hat |= SDL_HAT_RIGHT;
    s->rgdwPOV[0] = HatToPov(hat);
}

// Takes axes, buttons and hats in SDL's own index order. Fields the stick has no input for keep
// what the caller put there.
void ReadJoystick(SDL_Joystick* stick, PlatformJoystickState* s) {
    int32_t* axes[] = {&s->lX, &s->lY, &s->lZ, &s->lRx, &s->lRy, &s->lRz,
                       &s->rglSlider[0], &s->rglSlider[1]};
    const int axisCount = SDL_JoystickNumAxes(stick);
    // Stops at the eight fields or the stick's own count, whichever is smaller: a three-axis stick
    // fills lX, lY and lZ.
    for (int i = 0; i < 8 && i < axisCount; ++i) *axes[i] = ScaleAxis(SDL_JoystickGetAxis(stick, i));
    const int buttonCount = SDL_JoystickNumButtons(stick);
    for (int i = 0; i < 32 && i < buttonCount; ++i) {
        s->rgbButtons[i] = SDL_JoystickGetButton(stick, i) ? 0x80 : 0;
    }
    const int hatCount = SDL_JoystickNumHats(stick);
    // With one hat, entries 1 to 3 keep the centred value set by PlatformReadJoystick.
    for (int i = 0; i < 4 && i < hatCount; ++i) s->rgdwPOV[i] = HatToPov(SDL_JoystickGetHat(stick, i));
}

}  // namespace

PlatformInputDevice* PlatformOpenKeyboard(void*, PlatformWindow* window, bool exclusive) {
    return OpenSystemDevice(DeviceKind::Keyboard, window, exclusive);
}

PlatformInputDevice* PlatformOpenMouse(void*, PlatformWindow* window, bool exclusive) {
    return OpenSystemDevice(DeviceKind::Mouse, window, exclusive);
}

PlatformInputDevice* PlatformOpenJoystick(PlatformWindow* window) {
    // SDL counts these initialisations, so each success needs one SDL_QuitSubSystem: on the
    // failure path below, or in PlatformCloseInputDevice.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return nullptr;
    SDL_GameController* controller = nullptr;
    SDL_Joystick* joystick = nullptr;
    const int count = SDL_NumJoysticks();
    // A controller that fails to open is passed over and the next one tried.
    for (int i = 0; i < count && controller == nullptr; ++i) {
        if (SDL_IsGameController(i)) controller = SDL_GameControllerOpen(i);
    }
    // Runs only when no controller was opened, and stops at the first joystick that opens.
    for (int i = 0; i < count && controller == nullptr && joystick == nullptr; ++i) {
        joystick = SDL_JoystickOpen(i);
    }
    if (controller == nullptr && joystick == nullptr) {
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        return nullptr;
    }
    auto* device = new PlatformInputDevice();
    device->kind = DeviceKind::Joystick;
    device->window = NativeWindow(window);
    device->controller = controller;
    device->joystick = joystick;
    // Unlike keyboard and mouse, a joystick comes back already acquired; this cannot fail, since
    // it needs no focus.
    PlatformAcquireInputDevice(device);
    return device;
}

void PlatformCloseInputDevice(PlatformInputDevice* device) {
    if (device == nullptr) return;
    // Releasing first closes the gate and ends relative mode while the device still exists.
    SetAcquired(device, false);
    if (device->kind == DeviceKind::Mouse) SDL_DelEventWatch(MouseWatch, nullptr);
    if (device->kind == DeviceKind::Keyboard) SDL_DelEventWatch(KeyboardWatch, nullptr);
    if (device->kind == DeviceKind::Joystick) {
        // The handles must be closed before the subsystem that owns them is given up.
        if (device->controller != nullptr) SDL_GameControllerClose(device->controller);
        if (device->joystick != nullptr) SDL_JoystickClose(device->joystick);
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    }
    delete device;
}

// Without focus this returns false and leaves the device as it was, so the caller can simply try
// again later.
bool PlatformAcquireInputDevice(PlatformInputDevice* device) {
    if (device == nullptr) return false;
    // A joystick is non-exclusive and needs no focus to be read.
    const bool canAcquire = device->kind == DeviceKind::Joystick || HasFocus(device);
    if (canAcquire) SetAcquired(device, true);
    return canAcquire;
}

void PlatformUnacquireInputDevice(PlatformInputDevice* device) {
    if (device != nullptr) SetAcquired(device, false);
}

PlatformInputResult PlatformPollInputDevice(PlatformInputDevice* device) {
    if (device == nullptr) return PlatformInputResult::Failed;
    // Remembered because StillAcquired may clear it. The first poll after the focus goes thus
    // reports InputLost, and later ones NotAcquired.
    const bool wasAcquired = device->acquired;
    if (!StillAcquired(device)) {
        return wasAcquired ? PlatformInputResult::InputLost : PlatformInputResult::NotAcquired;
    }
    if (device->kind == DeviceKind::Joystick) {
        if (device->controller != nullptr) {
            // An unplugged pad stays marked as acquired, so every poll reports InputLost while it
            // is detached.
            if (!SDL_GameControllerGetAttached(device->controller)) return PlatformInputResult::InputLost;
            // Refreshes the pad's state for PlatformReadJoystick, which does no update itself;
            // poll before each read.
            SDL_GameControllerUpdate();
        } else {
            if (!SDL_JoystickGetAttached(device->joystick)) return PlatformInputResult::InputLost;
            SDL_JoystickUpdate();
        }
    }
    return PlatformInputResult::Ok;
}

PlatformInputResult PlatformReadKeyboard(PlatformInputDevice* device, uint8_t keys[256]) {
    // If the read is what notices the lost focus, it gives NotAcquired, and the next poll does
    // too, not InputLost.
    if (device == nullptr || !StillAcquired(device)) return PlatformInputResult::NotAcquired;
    int count = 0;
    const Uint8* state = SDL_GetKeyboardState(&count);
    const ScancodeMap& map = Scancodes();
    // The loop only ever sets bytes, so keys from an earlier read must be cleared here.
    std::memset(keys, 0, 256);
    for (int sc = 0; sc < SDL_NUM_SCANCODES; ++sc) {
        // Reading and clearing in one step means a press arriving meanwhile is kept for this read
        // or the next. A quick tap on A, already up in SDL's state, still sets keys[0x1E] to 0x80
        // once.
        const bool pressed = g_keysPressed[sc].exchange(false);
        // SDL gives the length of its own array, which bounds the index separately from the
        // table's size.
        const bool down = sc < count && state[sc];
        if ((down || pressed) && map.dik[sc] != 0) keys[map.dik[sc]] = 0x80;
    }
    return PlatformInputResult::Ok;
}

PlatformInputResult PlatformReadMouse(PlatformInputDevice* device, PlatformMouseState* state) {
    if (device == nullptr || !StillAcquired(device)) return PlatformInputResult::NotAcquired;
    int dx = 0, dy = 0;
    // SDL returns the motion since the previous call and resets it, so each movement is reported
    // once.
    SDL_GetRelativeMouseState(&dx, &dy);
    // Buttons held now are joined with those pressed since the last read, so a click that is
    // already over still shows as down once.
    const Uint32 buttons = SDL_GetMouseState(nullptr, nullptr) | g_buttonsPressed.exchange(0);
    state->lX = dx;
    state->lY = dy;
    // Takes the wheel total and zeroes it: three notches up read as 360, then 0.
    state->lZ = g_wheelUnits.exchange(0);
    state->rgbButtons[0] = (buttons & SDL_BUTTON_LMASK) ? 0x80 : 0;
    state->rgbButtons[1] = (buttons & SDL_BUTTON_RMASK) ? 0x80 : 0;
    state->rgbButtons[2] = (buttons & SDL_BUTTON_MMASK) ? 0x80 : 0;
    state->rgbButtons[3] = (buttons & SDL_BUTTON_X1MASK) ? 0x80 : 0;
    return PlatformInputResult::Ok;
}

PlatformInputResult PlatformReadJoystick(PlatformInputDevice* device, PlatformJoystickState* state) {
    // Checks the flag alone, as focus does not matter for a joystick.
    if (device == nullptr || !device->acquired) return PlatformInputResult::NotAcquired;
    PlatformJoystickState s;
    // Zero would mean up, so hats that are not filled in must start as centred.
    for (uint32_t& pov : s.rgdwPOV) pov = 0xFFFFFFFFu;
    if (device->controller != nullptr) {
        ReadController(device->controller, &s);
    } else if (device->joystick != nullptr) {
        ReadJoystick(device->joystick, &s);
    }
    *state = s;
    return PlatformInputResult::Ok;
}

// On a null window the outputs are left untouched.
bool PlatformGetWindowScreenOrigin(PlatformWindow* window, int* left, int* top) {
    SDL_Window* sdl = NativeWindow(window);
    if (sdl == nullptr) return false;
    SDL_GetWindowPosition(sdl, left, top);
    return true;
}

void PlatformSetSystemCursorPosition(int x, int y) { SDL_WarpMouseGlobal(x, y); }
