#pragma once
// The scripted input devices of the unit tests. They implement
// platform/input.h over state the tests set: held keys, mouse motion, wheel
// and buttons (accumulated until the next read, as DirectInput does),
// a joystick that may be attached, and failures of any device call. The
// typed-character helpers build the window messages the window layer would
// deliver, for tests to hand to the window procedure or the input handler.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/input.h"

enum class FakeInputDevice { Keyboard, Mouse, Joystick };

// Back to a fresh machine: no key held, no motion, no joystick attached,
// nothing open, no failure armed, window origin (0, 0).
void FakeInputReset();

// --- Devices -----------------------------------------------------------
// Opening the device fails while set.
void FakeInputFailOpen(FakeInputDevice device, bool fail);
// The next `count` Acquire calls fail.
void FakeInputFailAcquire(FakeInputDevice device, int count);
// The next `count` Poll calls report `result`. A failing poll also leaves
// the device unacquired (reads then fail until an Acquire succeeds) unless
// the result is AccessDenied.
void FakeInputFailPoll(FakeInputDevice device, int count, PlatformInputResult result);
// The next `count` reads fail (output untouched).
void FakeInputFailRead(FakeInputDevice device, int count);
// Drops the acquisition, as losing the foreground does.
void FakeInputLoseDevice(FakeInputDevice device);

bool FakeInputIsOpen(FakeInputDevice device);
bool FakeInputIsAcquired(FakeInputDevice device);
bool FakeInputWasOpenedExclusive(FakeInputDevice device);
int FakeInputOpenCount(FakeInputDevice device);
int FakeInputAcquireCalls(FakeInputDevice device);
int FakeInputPollCalls(FakeInputDevice device);
int FakeInputReadCalls(FakeInputDevice device);

// --- Keyboard (DirectInput key codes) ------------------------------------
void FakeInputSetKey(int dik, bool down);
// Raw byte for a key, to check that any non-zero value counts as held.
void FakeInputSetKeyByte(int dik, uint8_t value);
void FakeInputReleaseAllKeys();

// --- Mouse ---------------------------------------------------------------
// Motion and wheel add up until the next successful read hands them out.
void FakeInputMoveMouse(int dx, int dy);
void FakeInputTurnWheel(int units);  // 120 per notch
// Buttons in DIMOUSESTATE order: 0 left, 1 right, 2 middle, 3 fourth.
void FakeInputSetMouseButton(int button, bool down);

// --- Joystick ------------------------------------------------------------
// Whether a game controller is attached (checked when it is opened).
void FakeInputAttachJoystick(bool attached);
// The state every read returns until changed.
void FakeInputSetJoystickState(const PlatformJoystickState& state);
PlatformJoystickState FakeInputGetJoystickState();
void FakeInputSetJoystickButton(int button, bool down);

// --- System cursor -------------------------------------------------------
void FakeInputSetWindowOrigin(int left, int top);
// Where PlatformSetSystemCursorPosition last put the cursor; false when it
// was never called since the reset.
bool FakeInputGetSystemCursor(int* x, int* y);

// --- Typed characters ------------------------------------------------------
struct FakeCharMessage {
    unsigned message;
    std::uintptr_t wParam;
    std::intptr_t lParam;
};
// One character message (WM_CHAR) per byte of the text.
std::vector<FakeCharMessage> FakeInputTypeText(const std::string& text);
// A key-down message (WM_KEYDOWN) for a virtual key, with or without the
// extended-key bit.
FakeCharMessage FakeInputKeyDownMessage(unsigned virtualKey, bool extended);
