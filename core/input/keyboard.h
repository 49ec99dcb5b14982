#pragma once
// The keyboard: the state of every key at the latest poll beside the state
// at the poll before, so callers ask for held keys and for this frame's
// presses and releases without events. Key codes are DirectInput key codes,
// taken modulo 256. Main thread only.

struct PlatformWindow;

// Opens the keyboard with the cooperative level (exclusive, or
// non-exclusive; foreground either way), acquires it and clears both key
// sets. False when the device cannot be set up (nothing stays open).
bool InputInitKeyboard(void* instance, PlatformWindow* window, bool exclusive);
// Once per frame: the keys of the last poll become the previous keys, then
// the device is read. A device that cannot be polled is acquired again (and
// the keys cleared when that works); a failed read keeps the keys as they
// were, so nothing is pressed or released that frame.
void InputPollKeyboard();
// Releases the device; harmless when there is none.
void InputReleaseKeyboard();
// Both key sets become all up.
void InputClearKeys();

bool InputIsKeyDown(int key);
bool InputIsKeyPressed(int key);
bool InputIsKeyReleased(int key);
