// Keyboard state from the platform's DirectInput-style keyboard device.
#include "core/input/keyboard.h"

#include <bitset>
#include <cstdint>

#include "platform/input.h"

namespace {

PlatformInputDevice* g_keyboard = nullptr;
std::bitset<256> g_keysNow;
std::bitset<256> g_keysBefore;

// Negative codes wrap as well: the low eight bits choose the key.
size_t KeyIndex(int key) { return static_cast<unsigned>(key) & 0xFFu; }

}  // namespace

bool InputInitKeyboard(void* instance, PlatformWindow* window, bool exclusive) {
    InputReleaseKeyboard();
    g_keyboard = PlatformOpenKeyboard(instance, window, exclusive);
    if (g_keyboard == nullptr) return false;
    PlatformAcquireInputDevice(g_keyboard);
    InputClearKeys();
    return true;
}

void InputPollKeyboard() {
    if (g_keyboard == nullptr) return;
    if (PlatformPollInputDevice(g_keyboard) != PlatformInputResult::Ok) {
        if (PlatformAcquireInputDevice(g_keyboard)) InputClearKeys();
    }
    g_keysBefore = g_keysNow;
    uint8_t bytes[256];
    if (PlatformReadKeyboard(g_keyboard, bytes) != PlatformInputResult::Ok) return;
    for (size_t i = 0; i < 256; ++i) g_keysNow[i] = bytes[i] != 0;
}

void InputReleaseKeyboard() {
    if (g_keyboard == nullptr) return;
    PlatformCloseInputDevice(g_keyboard);
    g_keyboard = nullptr;
}

void InputClearKeys() {
    g_keysNow.reset();
    g_keysBefore.reset();
}

bool InputIsKeyDown(int key) { return g_keysNow[KeyIndex(key)]; }

bool InputIsKeyPressed(int key) {
    const size_t i = KeyIndex(key);
    return g_keysNow[i] && !g_keysBefore[i];
}

bool InputIsKeyReleased(int key) {
    const size_t i = KeyIndex(key);
    return !g_keysNow[i] && g_keysBefore[i];
}
