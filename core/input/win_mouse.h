#pragma once
// A mouse record fed by window messages: position, clicks since the last
// clear, held buttons and the last wheel message. Self-contained: the
// window procedure does not feed it and the game does not read it.
#include <cstdint>

// Takes mouse-move, button and wheel messages; true for a move and a
// button-down message.
bool WinMouseHandleMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam);
void WinMouseGetPosition(int* x, int* y);
int WinMouseGetX();
int WinMouseGetY();
int WinMouseGetPreviousX();
int WinMouseGetPreviousY();
bool WinMouseWasLeftClicked();
bool WinMouseWasRightClicked();
bool WinMouseIsLeftDown();
bool WinMouseIsRightDown();
// Notches of the last wheel message, toward the player positive.
int WinMouseGetWheel();
// Clears both clicked flags and the wheel.
void WinMouseClearClicks();
// Sets x and/or y (a null pointer leaves that coordinate).
void WinMouseSetPosition(const int* x, const int* y);
