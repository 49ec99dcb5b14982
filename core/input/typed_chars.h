#pragma once
// Typed characters: the window procedure turns character and editing-key
// messages into a queue of 8-bit codes that text fields consume; the entry
// point empties it at the end of every frame. Printable ASCII is stored as
// it comes; the editing keys arrive as the codes below. Main thread only.
#include <cstdint>

struct PlatformWindow;

enum TypedCharCode : unsigned char {
    kTypedBackSpace = 0xFF,  // always followed by the code 8 itself
    kTypedReturn = 0xFE,
    kTypedInsert = 0xFD,
    kTypedDelete = 0xFC,
    kTypedHome = 0xFB,
    kTypedEnd = 0xFA,
    kTypedPageUp = 0xF9,
    kTypedPageDown = 0xF8,
    kTypedUp = 0xF7,
    kTypedDown = 0xF6,
    kTypedLeft = 0xF5,
    kTypedRight = 0xF4,
};

// Offered every window message first; true when the message was taken (the
// window procedure then returns 0 at once).
bool InputHandleCharMessage(PlatformWindow* window, unsigned message, std::uintptr_t wParam,
                            std::intptr_t lParam);
bool InputHasTypedChar();
// The oldest code, removed from the queue; 0 when the queue is empty.
char InputNextTypedChar();
// Empties the queue and frees its storage.
void InputClearTypedChars();
