// Scripted input devices for the unit tests.
#include "platform/fake/fake_input.h"

#include <cstring>

#include "platform/window.h"

// The handle carries only its kind; acquisition, armed failures and counters live in the
// DeviceScript found through it, so they outlast the handle.
struct PlatformInputDevice {
    FakeInputDevice kind;
};

namespace {

// The first group is what a test arms, the second what the calls have done. The failure counts
// step down by one per failed call until they reach 0.
struct DeviceScript {
    bool failOpen = false;
    int acquireFailures = 0;
    int pollFailures = 0;
    PlatformInputResult pollFailure = PlatformInputResult::Failed;
    int readFailures = 0;

    PlatformInputDevice* open = nullptr;
    bool exclusive = false;
    bool acquired = false;
    int openCount = 0;
    int acquireCalls = 0;
    int pollCalls = 0;
    int readCalls = 0;
};

// The whole state of the fake in one value, so that FakeInputReset can clear it by assigning a new
// one. Motion and wheel are pending amounts, while keys and buttons are levels that reads leave
// alone.
struct FakeMachine {
    DeviceScript devices[3];
    uint8_t keys[256] = {};
    int pendingDx = 0, pendingDy = 0, pendingWheel = 0;
    uint8_t mouseButtons[4] = {};
    bool joystickAttached = false;
    PlatformJoystickState joystick;
    int windowLeft = 0, windowTop = 0;
    bool cursorSet = false;
    int cursorX = 0, cursorY = 0;
};

FakeMachine g_machine;

// The enumerator's value is the index, so the enum must keep counting from 0 within the three
// scripts.
DeviceScript& Script(FakeInputDevice device) { return g_machine.devices[static_cast<int>(device)]; }

// DirectInput reports a centred hat as 0xFFFFFFFF; 0 would mean pushed forward.
PlatformJoystickState CentredJoystick() {
    PlatformJoystickState state;
    for (uint32_t& pov : state.rgdwPOV) pov = 0xFFFFFFFFu;
    return state;
}

// Opening a kind that is already open hands back the same handle, only unacquired and with the new
// exclusive flag. A refused open changes nothing and is not counted.
PlatformInputDevice* Open(FakeInputDevice kind, bool exclusive) {
    DeviceScript& script = Script(kind);
    if (script.failOpen) return nullptr;
    if (script.open == nullptr) script.open = new PlatformInputDevice{kind};
    script.exclusive = exclusive;
    script.acquired = false;
    script.openCount++;
    return script.open;
}

// Reads succeed only on an acquired device that has no read failure armed.
bool ReadAllowed(PlatformInputDevice* device) {
    if (device == nullptr) return false;
    DeviceScript& script = Script(device->kind);
    // Counted before the checks below, so refused reads show up in the total too.
    script.readCalls++;
    // Tested before the armed failures, so a read on an unacquired device does not use one up.
    if (!script.acquired) return false;
    if (script.readFailures > 0) {
        script.readFailures--;
        return false;
    }
    return true;
}

}  // namespace

// --- platform/input.h ------------------------------------------------------

PlatformInputDevice* PlatformOpenKeyboard(void*, PlatformWindow*, bool exclusive) {
    return Open(FakeInputDevice::Keyboard, exclusive);
}

PlatformInputDevice* PlatformOpenMouse(void*, PlatformWindow*, bool exclusive) {
    return Open(FakeInputDevice::Mouse, exclusive);
}

PlatformInputDevice* PlatformOpenJoystick(PlatformWindow*) {
    if (!g_machine.joystickAttached) return nullptr;
    PlatformInputDevice* device = Open(FakeInputDevice::Joystick, false);
    // Unlike the keyboard and mouse, the joystick is acquired as it is opened. The result is
    // dropped, so an armed acquire failure still yields an open device, just not an acquired one.
    if (device != nullptr) PlatformAcquireInputDevice(device);
    return device;
}

void PlatformCloseInputDevice(PlatformInputDevice* device) {
    if (device == nullptr) return;
    DeviceScript& script = Script(device->kind);
    if (script.open == device) script.open = nullptr;
    script.acquired = false;
    delete device;
}

bool PlatformAcquireInputDevice(PlatformInputDevice* device) {
    if (device == nullptr) return false;
    DeviceScript& script = Script(device->kind);
    script.acquireCalls++;
    // A failure leaves the acquired flag as it was; a device already acquired stays so.
    if (script.acquireFailures > 0) {
        script.acquireFailures--;
        return false;
    }
    script.acquired = true;
    return true;
}

void PlatformUnacquireInputDevice(PlatformInputDevice* device) {
    if (device != nullptr) Script(device->kind).acquired = false;
}

// Armed failures are reported first, whatever the acquisition. With two Failed polls armed on an
// acquired device, two calls return Failed and the third returns NotAcquired, unless an acquire
// succeeded in between.
PlatformInputResult PlatformPollInputDevice(PlatformInputDevice* device) {
    if (device == nullptr) return PlatformInputResult::Failed;
    DeviceScript& script = Script(device->kind);
    script.pollCalls++;
    if (script.pollFailures > 0) {
        script.pollFailures--;
        if (script.pollFailure != PlatformInputResult::AccessDenied) script.acquired = false;
        return script.pollFailure;
    }
    return script.acquired ? PlatformInputResult::Ok : PlatformInputResult::NotAcquired;
}

PlatformInputResult PlatformReadKeyboard(PlatformInputDevice* device, uint8_t keys[256]) {
    if (!ReadAllowed(device)) return PlatformInputResult::NotAcquired;
    std::memcpy(keys, g_machine.keys, 256);
    return PlatformInputResult::Ok;
}

PlatformInputResult PlatformReadMouse(PlatformInputDevice* device, PlatformMouseState* state) {
    if (!ReadAllowed(device)) return PlatformInputResult::NotAcquired;
    state->lX = g_machine.pendingDx;
    state->lY = g_machine.pendingDy;
    state->lZ = g_machine.pendingWheel;
    std::memcpy(state->rgbButtons, g_machine.mouseButtons, sizeof(state->rgbButtons));
    // Only a successful read gets here, so motion survives refused reads. Moves of 3 and 4 before
    // a read give lX 7, and the next read gives 0.
    g_machine.pendingDx = g_machine.pendingDy = g_machine.pendingWheel = 0;
    return PlatformInputResult::Ok;
}

PlatformInputResult PlatformReadJoystick(PlatformInputDevice* device, PlatformJoystickState* state) {
    if (!ReadAllowed(device)) return PlatformInputResult::NotAcquired;
    *state = g_machine.joystick;
    return PlatformInputResult::Ok;
}

bool PlatformGetWindowScreenOrigin(PlatformWindow*, int* left, int* top) {
    *left = g_machine.windowLeft;
    *top = g_machine.windowTop;
    return true;
}

void PlatformSetSystemCursorPosition(int x, int y) {
    g_machine.cursorSet = true;
    g_machine.cursorX = x;
    g_machine.cursorY = y;
}

// --- Scripting ---------------------------------------------------------------

void FakeInputReset() {
    // Devices still open stay valid handles; they only lose their scripts.
    PlatformInputDevice* open[3];
    // A fresh machine has null open pointers. Without putting the handles back, the next open
    // would allocate a second device of the same kind and the first would no longer count as open.
    for (int i = 0; i < 3; ++i) open[i] = g_machine.devices[i].open;
    g_machine = FakeMachine();
    for (int i = 0; i < 3; ++i) g_machine.devices[i].open = open[i];
    g_machine.joystick = CentredJoystick();
}

void FakeInputFailOpen(FakeInputDevice device, bool fail) { Script(device).failOpen = fail; }
void FakeInputFailAcquire(FakeInputDevice device, int count) { Script(device).acquireFailures = count; }

// Replaces what was armed before rather than adding to it; a count of 0 disarms.
void FakeInputFailPoll(FakeInputDevice device, int count, PlatformInputResult result) {
    Script(device).pollFailures = count;
    Script(device).pollFailure = result;
}

void FakeInputFailRead(FakeInputDevice device, int count) { Script(device).readFailures = count; }
void FakeInputLoseDevice(FakeInputDevice device) { Script(device).acquired = false; }

bool FakeInputIsOpen(FakeInputDevice device) { return Script(device).open != nullptr; }
bool FakeInputIsAcquired(FakeInputDevice device) {
    return Script(device).open != nullptr && Script(device).acquired;
}
bool FakeInputWasOpenedExclusive(FakeInputDevice device) { return Script(device).exclusive; }
int FakeInputOpenCount(FakeInputDevice device) { return Script(device).openCount; }
int FakeInputAcquireCalls(FakeInputDevice device) { return Script(device).acquireCalls; }
int FakeInputPollCalls(FakeInputDevice device) { return Script(device).pollCalls; }
int FakeInputReadCalls(FakeInputDevice device) { return Script(device).readCalls; }

// 0x80 is the bit DirectInput sets for a held key.
void FakeInputSetKey(int dik, bool down) { FakeInputSetKeyByte(dik, down ? 0x80 : 0); }
// The mask keeps the index inside the 256 keys: 0x1C8 lands on 0xC8.
void FakeInputSetKeyByte(int dik, uint8_t value) { g_machine.keys[dik & 0xFF] = value; }
void FakeInputReleaseAllKeys() { std::memset(g_machine.keys, 0, sizeof(g_machine.keys)); }

void FakeInputMoveMouse(int dx, int dy) {
    g_machine.pendingDx += dx;
    g_machine.pendingDy += dy;
}
void FakeInputTurnWheel(int units) { g_machine.pendingWheel += units; }
void FakeInputSetMouseButton(int button, bool down) {
    if (button >= 0 && button < 4) g_machine.mouseButtons[button] = down ? 0x80 : 0;
}

void FakeInputAttachJoystick(bool attached) { g_machine.joystickAttached = attached; }
void FakeInputSetJoystickState(const PlatformJoystickState& state) { g_machine.joystick = state; }
PlatformJoystickState FakeInputGetJoystickState() { return g_machine.joystick; }
void FakeInputSetJoystickButton(int button, bool down) {
    if (button >= 0 && button < 32) g_machine.joystick.rgbButtons[button] = down ? 0x80 : 0;
}

void FakeInputSetWindowOrigin(int left, int top) {
    g_machine.windowLeft = left;
    g_machine.windowTop = top;
}

// Both outputs are written even when the result is false; they are then 0.
bool FakeInputGetSystemCursor(int* x, int* y) {
    *x = g_machine.cursorX;
    *y = g_machine.cursorY;
    return g_machine.cursorSet;
}

std::vector<FakeCharMessage> FakeInputTypeText(const std::string& text) {
    std::vector<FakeCharMessage> messages;
    for (char c : text) {
        // Goes through unsigned char so that a byte such as 0xE9 becomes wParam 0xE9 and is not
        // sign-extended where char is signed.
        messages.push_back({kMsgChar, static_cast<std::uintptr_t>(static_cast<unsigned char>(c)), 1});
    }
    return messages;
}

FakeCharMessage FakeInputKeyDownMessage(unsigned virtualKey, bool extended) {
    // The low word of a key message's lParam is the repeat count, here one press.
    std::intptr_t lParam = 1;
    if (extended) lParam |= kKeyExtendedBit;
    return {kMsgKeyDown, virtualKey, lParam};
}
