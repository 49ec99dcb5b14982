// Display names of keys and of the inputs bound to an action.
#include <cstdio>

#include "core/input/control_bindings.h"

namespace {

struct KeyName {
    int code;
    const char* name;
};

// DirectInput key codes with a name; every other key has none (the function
// keys, for example, cannot be bound).
const KeyName kKeyNames[] = {
    {1, "Escape"},
    {2, "1"}, {3, "2"}, {4, "3"}, {5, "4"}, {6, "5"},
    {7, "6"}, {8, "7"}, {9, "8"}, {10, "9"}, {11, "0"},
    {12, "Minus"}, {13, "Equals"}, {14, "BackSpace"}, {15, "Tab"},
    {16, "Q"}, {17, "W"}, {18, "E"}, {19, "R"}, {20, "T"},
    {21, "Y"}, {22, "U"}, {23, "I"}, {24, "O"}, {25, "P"},
    {26, "Left Bracket"}, {27, "Right Bracket"}, {28, "Return"}, {29, "Left Control"},
    {30, "A"}, {31, "S"}, {32, "D"}, {33, "F"}, {34, "G"},
    {35, "H"}, {36, "J"}, {37, "K"}, {38, "L"},
    {39, "SemiColon"}, {40, "Apostrophe"}, {42, "Left Shift"}, {43, "BackSlash"},
    {44, "Z"}, {45, "X"}, {46, "C"}, {47, "V"}, {48, "B"}, {49, "N"}, {50, "M"},
    {51, "Comma"}, {52, "Period"}, {53, "Slash"}, {54, "Right Shift"},
    {55, "Number Pad Asterisk"}, {56, "Left Alt"}, {57, "SpaceBar"}, {58, "Caps Lock"},
    {71, "Number Pad 7"}, {72, "Number Pad 8"}, {73, "Number Pad 9"}, {74, "Number Pad Minus"},
    {75, "Number Pad 4"}, {76, "Number Pad 5"}, {77, "Number Pad 6"}, {78, "Number Pad Plus"},
    {79, "Number Pad 1"}, {80, "Number Pad 2"}, {81, "Number Pad 3"}, {82, "Number Pad 0"},
    {83, "Number Pad Period"},
    {141, "Number Pad Equals"}, {146, "Colon"}, {147, "Underline"}, {156, "Number Pad Enter"},
    {157, "Right Control"}, {179, "Number Pad Comma"}, {181, "Number Pad Slash"},
    {184, "Right Alt"},
    {199, "Home"}, {200, "Up Arrow"}, {201, "Page Up"}, {203, "Left Arrow"},
    {205, "Right Arrow"}, {207, "End"}, {208, "Down Arrow"}, {209, "Page Down"},
    {210, "Insert"}, {211, "Delete"},
};

void AppendInputText(int32_t kind, int32_t code, std::string* out) {
    switch (kind) {
    case kInputKindKey: {
        std::string name;
        if (GetKeyName(code, &name)) *out += name;
        return;
    }
    case kInputKindMouseButton:
        *out += code == 0 ? "Left" : code == 1 ? "Middle" : code == 2 ? "Right" : "??";
        *out += " Mouse Button";
        return;
    case kInputKindJoystickButton: {
        char number[16];
        std::snprintf(number, sizeof(number), "%i", static_cast<int>(code));
        *out += "Button ";
        *out += number;
        return;
    }
    default:
        return;
    }
}

}  // namespace

bool GetKeyName(int key, std::string* out) {
    for (const KeyName& k : kKeyNames) {
        if (k.code == key) {
            *out = k.name;
            return true;
        }
    }
    return false;
}

void GetBindingText(int action, std::string* out) {
    const Binding& b = g_ControlBindings.bindings[action];
    out->clear();
    AppendInputText(b.kind1, b.code1, out);
    *out += "  -OR-  ";
    AppendInputText(b.kind2, b.code2, out);
}

std::string GetBindingText(int action) {
    std::string text;
    GetBindingText(action, &text);
    return text;
}
