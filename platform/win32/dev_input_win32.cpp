// Input devices on DirectInput 8: the system keyboard and mouse, and the
// first attached game controller, each with its own DirectInput object.
#define DIRECTINPUT_VERSION 0x0800
#include <windows.h>
#include <dinput.h>

#include "platform/input.h"
#include "platform/window.h"

struct PlatformInputDevice {
    IDirectInput8A* input = nullptr;
    IDirectInputDevice8A* device = nullptr;
};

namespace {

HWND NativeWindow(PlatformWindow* window) {
    return window != nullptr ? static_cast<HWND>(PlatformWindowNativeHandle(window)) : nullptr;
}

HINSTANCE Instance(void* instance) {
    return instance != nullptr ? static_cast<HINSTANCE>(instance) : GetModuleHandleA(nullptr);
}

// Gives up the device before the DirectInput object that created it, and skips what is null, so a
// half-opened device can be passed too. The struct itself is left for the caller to delete.
void Release(PlatformInputDevice* d) {
    if (d->device != nullptr) {
        d->device->Unacquire();
        d->device->Release();
        d->device = nullptr;
    }
    if (d->input != nullptr) {
        d->input->Release();
        d->input = nullptr;
    }
}

// Every success code becomes Ok, including DI_NOEFFECT, which Poll returns for a device that needs
// no polling. Failures outside the three named ones become Failed.
PlatformInputResult ToResult(HRESULT hr) {
    if (SUCCEEDED(hr)) return PlatformInputResult::Ok;
    switch (hr) {
    case DIERR_INPUTLOST: return PlatformInputResult::InputLost;
    case DIERR_NOTACQUIRED: return PlatformInputResult::NotAcquired;
    case E_ACCESSDENIED: return PlatformInputResult::AccessDenied;
    default: return PlatformInputResult::Failed;
    }
}

// The steps are chained through ok, so the first failure skips the rest and one cleanup serves
// them all. The device comes back unacquired; reading needs PlatformAcquireInputDevice first.
PlatformInputDevice* OpenSystemDevice(void* instance, PlatformWindow* window, REFGUID guid,
                                      LPCDIDATAFORMAT format, DWORD cooperation) {
    auto* d = new PlatformInputDevice();
    bool ok = SUCCEEDED(DirectInput8Create(Instance(instance), DIRECTINPUT_VERSION, IID_IDirectInput8A,
                                           reinterpret_cast<void**>(&d->input), nullptr));
    ok = ok && SUCCEEDED(d->input->CreateDevice(guid, &d->device, nullptr));
    ok = ok && SUCCEEDED(d->device->SetDataFormat(format));
    ok = ok && SUCCEEDED(d->device->SetCooperativeLevel(NativeWindow(window), cooperation));
    if (!ok) {
        Release(d);
        delete d;
        return nullptr;
    }
    return d;
}

// The header of a whole-device property record of the given size.
DIPROPHEADER DeviceProperty(DWORD size) {
    DIPROPHEADER header = {};
    header.dwSize = size;
    header.dwHeaderSize = sizeof(DIPROPHEADER);
    header.dwHow = DIPH_DEVICE;
    header.dwObj = 0;
    return header;
}

// Key events kept between two reads of the keyboard.
constexpr DWORD kKeyEventBuffer = 64;

// Carries the DirectInput object into the enumeration callback and the opened device out of it.
struct EnumContext {
    IDirectInput8A* input;
    IDirectInputDevice8A* device;
};

// Stops at the first controller that can be opened. One that fails is passed over, so with two
// attached the second may be chosen.
BOOL CALLBACK EnumJoystickCallback(LPCDIDEVICEINSTANCEA instance, LPVOID context) {
    auto* c = static_cast<EnumContext*>(context);
    if (SUCCEEDED(c->input->CreateDevice(instance->guidInstance, &c->device, nullptr))) return DIENUM_STOP;
    c->device = nullptr;
    return DIENUM_CONTINUE;
}

}  // namespace

// Foreground cooperation means the device is lost when the window goes to the background and must
// be acquired again. The exclusive form also turns off the Windows key.
PlatformInputDevice* PlatformOpenKeyboard(void* instance, PlatformWindow* window, bool exclusive) {
    const DWORD cooperation = exclusive ? (DISCL_EXCLUSIVE | DISCL_FOREGROUND | DISCL_NOWINKEY)
                                        : (DISCL_NONEXCLUSIVE | DISCL_FOREGROUND);
    PlatformInputDevice* d = OpenSystemDevice(instance, window, GUID_SysKeyboard, &c_dfDIKeyboard, cooperation);
    if (d != nullptr) {
        // The key events between two reads are kept, so a press shorter
        // than a frame is still seen; without the buffer the state alone
        // is read.
        DIPROPDWORD buffer = {};
        buffer.diph = DeviceProperty(sizeof(DIPROPDWORD));
        buffer.dwData = kKeyEventBuffer;
        // DirectInput takes a buffer size only while the device is unacquired, so it is set here.
        d->device->SetProperty(DIPROP_BUFFERSIZE, &buffer.diph);
    }
    return d;
}

// No event buffer is set, so PlatformReadMouse sees the buttons as they are at the moment of the
// read. Movement is relative and adds up between reads.
PlatformInputDevice* PlatformOpenMouse(void* instance, PlatformWindow* window, bool exclusive) {
    const DWORD cooperation = exclusive ? (DISCL_EXCLUSIVE | DISCL_FOREGROUND)
                                        : (DISCL_NONEXCLUSIVE | DISCL_FOREGROUND);
    return OpenSystemDevice(instance, window, GUID_SysMouse, &c_dfDIMouse, cooperation);
}

// Unlike the keyboard and mouse, the joystick is acquired here, but a refusal, for instance while
// the window is in the background, still returns the device. Null means that DirectInput or a
// controller could not be opened.
PlatformInputDevice* PlatformOpenJoystick(PlatformWindow* window) {
    auto* d = new PlatformInputDevice();
    if (FAILED(DirectInput8Create(GetModuleHandleA(nullptr), DIRECTINPUT_VERSION, IID_IDirectInput8A,
                                  reinterpret_cast<void**>(&d->input), nullptr))) {
        delete d;
        return nullptr;
    }
    EnumContext context{d->input, nullptr};
    d->input->EnumDevices(DI8DEVCLASS_GAMECTRL, EnumJoystickCallback, &context, DIEDFL_ATTACHEDONLY);
    d->device = context.device;
    if (d->device == nullptr) {
        Release(d);
        delete d;
        return nullptr;
    }
    // As the device allows; results are not needed.
    d->device->SetDataFormat(&c_dfDIJoystick);
    d->device->SetCooperativeLevel(NativeWindow(window), DISCL_NONEXCLUSIVE | DISCL_FOREGROUND);
    // The range and the axis mode are set before Acquire, since DirectInput refuses these changes
    // on an acquired device.
    DIPROPRANGE range = {};
    range.diph = DeviceProperty(sizeof(DIPROPRANGE));
    range.lMin = kJoystickAxisMin;
    range.lMax = kJoystickAxisMax;
    d->device->SetProperty(DIPROP_RANGE, &range.diph);
    DIPROPDWORD mode = {};
    mode.diph = DeviceProperty(sizeof(DIPROPDWORD));
    mode.dwData = DIPROPAXISMODE_ABS;
    d->device->SetProperty(DIPROP_AXISMODE, &mode.diph);
    d->device->Acquire();
    return d;
}

void PlatformCloseInputDevice(PlatformInputDevice* device) {
    if (device == nullptr) return;
    Release(device);
    delete device;
}

bool PlatformAcquireInputDevice(PlatformInputDevice* device) {
    return device != nullptr && device->device != nullptr && SUCCEEDED(device->device->Acquire());
}

void PlatformUnacquireInputDevice(PlatformInputDevice* device) {
    if (device != nullptr && device->device != nullptr) device->device->Unacquire();
}

PlatformInputResult PlatformPollInputDevice(PlatformInputDevice* device) {
    if (device == nullptr || device->device == nullptr) return PlatformInputResult::Failed;
    return ToResult(device->device->Poll());
}

// keys is written only on success. The state is read first and the buffered presses are laid over
// it: a key pressed and released since the last read has state 0, but its press event, with 0x80
// set in dwData, turns it to 0x80. Release events are skipped, so they do not clear a key.
PlatformInputResult PlatformReadKeyboard(PlatformInputDevice* device, uint8_t keys[256]) {
    if (device == nullptr || device->device == nullptr) return PlatformInputResult::Failed;
    BYTE state[256];
    const HRESULT hr = device->device->GetDeviceState(sizeof(state), state);
    if (FAILED(hr)) return ToResult(hr);
    // A key that went down since the last read counts as down now, even
    // when it was let go again before this read (a slow frame).
    DIDEVICEOBJECTDATA events[kKeyEventBuffer];
    for (;;) {
        // count is the capacity going in and the number of events coming out, and the flags of 0
        // remove what is read. A full batch of 64 asks again; a shorter one means the queue is
        // drained.
        DWORD count = kKeyEventBuffer;
        if (FAILED(device->device->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), events, &count, 0)) || count == 0)
            break;
        for (DWORD i = 0; i < count; ++i)
            if ((events[i].dwData & 0x80) != 0 && events[i].dwOfs < sizeof(state)) state[events[i].dwOfs] = 0x80;
        if (count < kKeyEventBuffer) break;
    }
    memcpy(keys, state, sizeof(state));
    return ToResult(hr);
}

PlatformInputResult PlatformReadMouse(PlatformInputDevice* device, PlatformMouseState* state) {
    if (device == nullptr || device->device == nullptr) return PlatformInputResult::Failed;
    DIMOUSESTATE raw = {};
    const HRESULT hr = device->device->GetDeviceState(sizeof(raw), &raw);
    if (SUCCEEDED(hr)) {
        state->lX = raw.lX;
        state->lY = raw.lY;
        state->lZ = raw.lZ;
        memcpy(state->rgbButtons, raw.rgbButtons, sizeof(state->rgbButtons));
    }
    return ToResult(hr);
}

PlatformInputResult PlatformReadJoystick(PlatformInputDevice* device, PlatformJoystickState* state) {
    if (device == nullptr || device->device == nullptr) return PlatformInputResult::Failed;
    // The copy below is byte for byte, so the two structs must agree in size, and their fields
    // must also stay in the same order.
    static_assert(sizeof(DIJOYSTATE) == sizeof(PlatformJoystickState), "DIJOYSTATE layout");
    DIJOYSTATE raw = {};
    const HRESULT hr = device->device->GetDeviceState(sizeof(raw), &raw);
    if (SUCCEEDED(hr)) memcpy(static_cast<void*>(state), &raw, sizeof(raw));
    return ToResult(hr);
}

// The corner is that of the whole window, frame included, not of the client area. left and top are
// written only on success.
bool PlatformGetWindowScreenOrigin(PlatformWindow* window, int* left, int* top) {
    RECT rect;
    HWND hwnd = NativeWindow(window);
    if (hwnd == nullptr || !GetWindowRect(hwnd, &rect)) return false;
    *left = rect.left;
    *top = rect.top;
    return true;
}

// Takes screen coordinates, so a point relative to the window needs the origin from
// PlatformGetWindowScreenOrigin added first.
void PlatformSetSystemCursorPosition(int x, int y) { SetCursorPos(x, y); }
