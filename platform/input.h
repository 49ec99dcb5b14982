#pragma once
// Input devices of the machine, in DirectInput's model: a device is opened
// (with its cooperative level), acquired, polled and read as a whole state
// record. Keys are DirectInput key codes (DIK_*) on every platform; mouse
// motion and wheel are in DirectInput units (a wheel notch is 120); the
// joystick's axes run from -1024 to 1024 as DIPROP_RANGE sets them.
//
// Windows: DirectInput 8. Linux: SDL2 keyboard state mapped to DIK codes,
// relative mouse mode, SDL game controllers and joysticks. Unit tests: a
// scripted fake (platform/fake/fake_input.h).
#include <cstdint>

struct PlatformWindow;
struct PlatformInputDevice;  // one opened device with its own DirectInput object

// What a device call reported, as DirectInput's result codes.
enum class PlatformInputResult {
    Ok,            // any success code (DI_OK, DI_NOEFFECT, ...)
    InputLost,     // DIERR_INPUTLOST
    NotAcquired,   // DIERR_NOTACQUIRED
    AccessDenied,  // E_ACCESSDENIED: another application has priority
    Failed,        // any other failure
};

// DIMOUSESTATE: relative motion since the last read and the buttons
// (0 left, 1 right, 2 middle, 3 fourth); a button byte is non-zero when held.
struct PlatformMouseState {
    int32_t lX = 0;
    int32_t lY = 0;
    int32_t lZ = 0;  // wheel, +120 per notch away from the player
    uint8_t rgbButtons[4] = {};
};
static_assert(sizeof(PlatformMouseState) == 16, "DIMOUSESTATE layout");

// DIJOYSTATE: absolute axes in -1024..1024, two sliders, four hats
// (hundredths of a degree, 0xFFFFFFFF when centred) and 32 button bytes.
struct PlatformJoystickState {
    int32_t lX = 0;
    int32_t lY = 0;
    int32_t lZ = 0;
    int32_t lRx = 0;
    int32_t lRy = 0;
    int32_t lRz = 0;
    int32_t rglSlider[2] = {};
    uint32_t rgdwPOV[4] = {};
    uint8_t rgbButtons[32] = {};
};
static_assert(sizeof(PlatformJoystickState) == 80, "DIJOYSTATE layout");

constexpr int kJoystickAxisMin = -1024;
constexpr int kJoystickAxisMax = 1024;

// Keyboard: DirectInput8Create with the instance, the system keyboard, the
// 256-byte keyboard format and the cooperative level on the window
// (exclusive: EXCLUSIVE | FOREGROUND | NOWINKEY; else NONEXCLUSIVE |
// FOREGROUND). Null on any failure, with whatever was created released.
PlatformInputDevice* PlatformOpenKeyboard(void* instance, PlatformWindow* window, bool exclusive);
// Mouse: the same with the system mouse and the 16-byte mouse format
// (exclusive: EXCLUSIVE | FOREGROUND, which hides the system cursor while
// acquired; else NONEXCLUSIVE | FOREGROUND).
PlatformInputDevice* PlatformOpenMouse(void* instance, PlatformWindow* window, bool exclusive);
// Joystick: a DirectInput object of its own, the first attached game
// controller that can be created, the joystick format, NONEXCLUSIVE |
// FOREGROUND on the window, axis range -1024..1024, absolute axes, one
// Acquire. Null when there is none.
PlatformInputDevice* PlatformOpenJoystick(PlatformWindow* window);

// Unacquires and releases the device and its DirectInput object. Null is
// harmless.
void PlatformCloseInputDevice(PlatformInputDevice* device);

// One Acquire call; true when the device is acquired afterwards.
bool PlatformAcquireInputDevice(PlatformInputDevice* device);
void PlatformUnacquireInputDevice(PlatformInputDevice* device);
// Poll: fails (InputLost / NotAcquired) while the device is not acquired,
// for example while the window is not in the foreground.
PlatformInputResult PlatformPollInputDevice(PlatformInputDevice* device);

// GetDeviceState. On failure the output is left as it was.
PlatformInputResult PlatformReadKeyboard(PlatformInputDevice* device, uint8_t keys[256]);
PlatformInputResult PlatformReadMouse(PlatformInputDevice* device, PlatformMouseState* state);
PlatformInputResult PlatformReadJoystick(PlatformInputDevice* device, PlatformJoystickState* state);

// The screen position of the window's top-left corner (GetWindowRect's left
// and top). False when the window has no position.
bool PlatformGetWindowScreenOrigin(PlatformWindow* window, int* left, int* top);
// SetCursorPos: moves the system cursor to a screen position.
void PlatformSetSystemCursorPosition(int x, int y);
