#pragma once
// A watched value of the debug console: either a pointer to a variable that
// is read whenever the value is shown (even types) or a copy of the last
// published value (odd types).
#include <string>

#include "core/math/types.h"

enum DebugHookType : int {
    kDebugHookBoolPointer = 0,
    kDebugHookBool = 1,
    kDebugHookIntPointer = 2,
    kDebugHookInt = 3,
    kDebugHookFloatPointer = 4,
    kDebugHookFloat = 5,
    kDebugHookVector3Pointer = 6,
    kDebugHookVector3 = 7,
    kDebugHookVector4Pointer = 8,
    kDebugHookVector4 = 9,
};

// Room for four 32-bit words: a pointer or a copy of the value.
union DebugHookValue {
    const void* pointer;
    bool boolValue;
    int intValue;
    float floatValue;
    Vector3 vector3;
    Vector4 vector4;
};

struct DebugHook {
    std::string name;
    int type = kDebugHookBoolPointer;
    bool shown = false;
    DebugHookValue value{};
};
