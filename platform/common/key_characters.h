#pragma once
// For the window layers that model TranslateMessage themselves (SDL, the
// test fake): the character a key-down message makes for the keys that
// have no text of their own.
#include <cstdint>

// 8 for Backspace, 9 for Tab, 13 for Return, 27 for Escape; 0 for any other
// virtual key.
unsigned TranslatedKeyCharacter(std::uintptr_t virtualKey);
