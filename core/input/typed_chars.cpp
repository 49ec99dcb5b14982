// The typed-character queue and the window messages that fill it.
#include "core/input/typed_chars.h"

#include <deque>

#include "platform/window.h"

namespace {

// Turns character and key-down messages into one-byte codes in a single first-in, first-out queue:
// the message handler appends, and the reader functions test, pop and empty it. Text, Backspace
// and Return come from character messages, the cursor-block keys from key-down messages. Nothing
// here caps the length, so the queue grows until it is read or cleared.
std::deque<char> g_typedChars;

void Queue(unsigned char code) { g_typedChars.push_back(static_cast<char>(code)); }

// Cursor-block keys (extended) and the codes they queue.
bool EditingKeyCode(std::uintptr_t virtualKey, unsigned char* code) {
    switch (virtualKey) {
    case kVkInsert: *code = kTypedInsert; return true;
    case kVkDelete: *code = kTypedDelete; return true;
    case kVkHome: *code = kTypedHome; return true;
    case kVkEnd: *code = kTypedEnd; return true;
    case kVkPrior: *code = kTypedPageUp; return true;
    case kVkNext: *code = kTypedPageDown; return true;
    case kVkUp: *code = kTypedUp; return true;
    case kVkDown: *code = kTypedDown; return true;
    case kVkLeft: *code = kTypedLeft; return true;
    case kVkRight: *code = kTypedRight; return true;
    default: return false;
    }
}

}  // namespace

bool InputHandleCharMessage(PlatformWindow*, unsigned message, std::uintptr_t wParam,
                            std::intptr_t lParam) {
    if (message == kMsgChar) {
        const unsigned char c = static_cast<unsigned char>(wParam & 0xFF);
        if (c == 8) {
            Queue(kTypedBackSpace);
            Queue(8);
        } else if (c == 13) {
            Queue(kTypedReturn);
        } else if (c >= 0x20 && c <= 0x7E) {
            // Only printable ASCII: other bytes (code-page letters, control
            // characters) would read as editing codes or garbage.
            Queue(c);
        }
        // Taken even when nothing was queued, so Tab (9) or Escape (27) ends here too.
        return true;
    }
    // The extended bit tells the cursor block from the numeric keypad, which sends the same
    // virtual keys when Num Lock is off.
    if (message == kMsgKeyDown && (lParam & kKeyExtendedBit) != 0) {
        unsigned char code = 0;
        if (!EditingKeyCode(wParam, &code)) return false;
        Queue(code);
        return true;
    }
    return false;
}

bool InputHasTypedChar() { return !g_typedChars.empty(); }

// No queued code is 0, so 0 can only mean empty. Where char is signed the editing codes come out
// negative (0xF7 as -9), so cast to unsigned char before comparing with TypedCharCode.
char InputNextTypedChar() {
    if (g_typedChars.empty()) return 0;
    const char c = g_typedChars.front();
    g_typedChars.pop_front();
    return c;
}

void InputClearTypedChars() { std::deque<char>().swap(g_typedChars); }
