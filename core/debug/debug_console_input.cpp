/*
 * Forwards the console's input calls to the input functions, adding work of its own only where it
 * gathers one mouse snapshot or resets several inputs together.
 */
#include "core/debug/debug_console_input.h"

#include "core/input/keyboard.h"
#include "core/input/mouse.h"
#include "core/input/typed_chars.h"
#include "platform/renderer.h"

namespace {

// DirectInput key code of F8.
constexpr int kToggleKey = 0x42;

}  // namespace

bool ConsoleHasTypedChar() { return InputHasTypedChar(); }

// The cast keeps codes in 0 to 255, so that Backspace compares as 0xFF and not as -1.
unsigned char ConsoleNextTypedChar() { return static_cast<unsigned char>(InputNextTypedChar()); }

DebugConsoleMouse ConsoleReadMouse() {
    DebugConsoleMouse mouse;
    int wheel = 0;
    // The wheel amount is dropped; the snapshot carries only the two direction flags.
    InputGetMouseState(&mouse.x, &mouse.y, &wheel);
    mouse.leftDown = InputIsLeftButtonDown();
    mouse.wheelUp = InputIsWheelUp();
    mouse.wheelDown = InputIsWheelDown();
    return mouse;
}

bool ConsoleIsToggleKeyPressed() { return InputIsKeyPressed(kToggleKey); }

void ConsoleSetGameMouseEnabled(bool enabled) { InputSetGameMouseEnabled(enabled); }

void ConsoleTakeInputFromGame() {
    InputClearMouseButtons();
    const Setup* setup = GfxGetSetup();
    InputSetCursorPosition(setup->width / 2, setup->height / 2, true, true);
    InputClearTypedChars();
    InputClearKeys();
}

void ConsoleSetMouseDeltasSuppressed(bool suppressed) { InputSetMouseDeltasSuppressed(suppressed); }
