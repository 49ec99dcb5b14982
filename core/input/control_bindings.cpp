// Action bindings: defaults, the input tests, capture and the look delta.
#include "core/input/control_bindings.h"

#include "core/input/keyboard.h"
#include "core/input/mouse.h"
#include "core/math/truncate.h"

ControlBindings g_ControlBindings;

namespace {

struct DefaultBinding {
    int action;
    Binding keyboard;    // kind1, kind2, code1, code2
    int joystickButton;  // primary in joystick mode; -1: the stick
};

constexpr int32_t K = kInputKindKey;
constexpr int32_t M = kInputKindMouseButton;

const DefaultBinding kDefaults[] = {
    {1, {K, K, 57, 82}, 0},     // jump: SpaceBar / Number Pad 0
    {2, {M, M, 0, 0}, 11},      // fire: left / left
    {3, {M, M, 2, 2}, 10},      // grenade: right / right
    {4, {K, M, 33, 1}, 1},      // melee: F / middle
    {5, {K, K, 19, 207}, 2},    // reload: R / End
    {6, {K, K, 42, 54}, 3},     // use: Left Shift / Right Shift
    {7, {K, K, 15, 157}, 4},    // next weapon: Tab / Right Control
    {8, {K, K, 44, 44}, 5},     // previous weapon: Z / Z
    {9, {K, K, 58, 211}, 7},    // drop: Caps Lock / Delete
    {10, {K, K, 29, 14}, 9},    // view: Left Control / BackSpace
    {11, {K, K, 1, 1}, 6},      // pause: Escape / Escape
    {21, {K, K, 17, 200}, -1},  // ahead: W / Up Arrow
    {22, {K, K, 31, 208}, -1},  // back: S / Down Arrow
    {23, {K, K, 30, 203}, -1},  // left: A / Left Arrow
    {24, {K, K, 32, 205}, -1},  // right: D / Right Arrow
};

}  // namespace

bool IsValidInput(int32_t kind, int32_t code) {
    switch (kind) {
    case kInputKindKey: return code >= 0 && code <= 255;
    case kInputKindMouseButton: return code >= 0 && code <= 2;
    case kInputKindJoystickButton: return code >= 0 && code <= 31;
    default: return false;
    }
}

ControlBindings::ControlBindings() { FillDefaultBindings(bindings); }

void ControlBindings::FillDefaultBindings(BindingMap& map) {
    for (const DefaultBinding& d : kDefaults) map[d.action] = d.keyboard;
}

void ControlBindings::ResetToDefaults() { FillDefaultBindings(bindings); }

void ControlBindings::SetJoystickDefaults() {
    FillDefaultBindings(bindings);
    for (const DefaultBinding& d : kDefaults) {
        if (d.joystickButton < 0) continue;
        Binding& b = bindings[d.action];
        b.kind1 = kInputKindJoystickButton;
        b.code1 = d.joystickButton;
    }
}

void ControlBindings::SetPrimaryBinding(int action, int kind, int code) {
    Binding& b = bindings[action];
    b.kind1 = kind;
    b.code1 = code;
}

void ControlBindings::SetSecondaryBinding(int action, int kind, int code) {
    Binding& b = bindings[action];
    b.kind2 = kind;
    b.code2 = code;
}

namespace {

// The edge test of one input from its state now and at the poll before.
bool HasEdge(bool now, bool before, ControlBindings::Edge edge) {
    switch (edge) {
    case ControlBindings::Edge::Pressed: return now && !before;
    case ControlBindings::Edge::Released: return !now && before;
    case ControlBindings::Edge::Down: return now;
    }
    return false;
}

// The mouse tests by binding code (0 left, 1 middle, 2 right) and edge.
using ButtonTest = bool (*)();
const ButtonTest kMouseButtonTests[3][3] = {
    {InputIsLeftButtonPressed, InputIsLeftButtonReleased, InputIsLeftButtonDown},
    {InputIsMiddleButtonPressed, InputIsMiddleButtonReleased, InputIsMiddleButtonDown},
    {InputIsRightButtonPressed, InputIsRightButtonReleased, InputIsRightButtonDown},
};

}  // namespace

bool ControlBindings::TestInput(int32_t kind, int32_t code, Edge edge) const {
    // Codes come from profile files: only inputs that exist are looked up.
    switch (kind) {
    case kInputKindKey:
        switch (edge) {
        case Edge::Pressed: return InputIsKeyPressed(code);
        case Edge::Released: return InputIsKeyReleased(code);
        case Edge::Down: return InputIsKeyDown(code);
        }
        return false;
    case kInputKindMouseButton:
        if (!IsValidInput(kind, code)) return false;
        return kMouseButtonTests[code][static_cast<int>(edge)]();
    case kInputKindJoystickButton:
        if (!IsValidInput(kind, code)) return false;
        return HasEdge(joystickCurrent.rgbButtons[code] != 0, joystickPrevious.rgbButtons[code] != 0, edge);
    default:
        return false;
    }
}

bool ControlBindings::TestAction(int action, Edge edge) {
    if (action > kMaxAction) return false;
    if (joystickMode && action > 20) {
        return HasEdge(IsJoystickDirectionActive(action), WasJoystickDirectionActive(action), edge);
    }
    const auto it = bindings.find(action);
    if (it == bindings.end()) return false;
    const Binding& b = it->second;
    return TestInput(b.kind1, b.code1, edge) || TestInput(b.kind2, b.code2, edge);
}

bool ControlBindings::IsActionPressed(int action) { return TestAction(action, Edge::Pressed); }
bool ControlBindings::IsActionReleased(int action) { return TestAction(action, Edge::Released); }
bool ControlBindings::IsActionDown(int action) { return TestAction(action, Edge::Down); }

bool ControlBindings::IsAnyActionPressed() {
    for (const auto& entry : bindings) {
        if (joystickMode && entry.first > 10) continue;
        if (IsActionPressed(entry.first)) return true;
    }
    return false;
}

bool ControlBindings::CaptureInput(Binding* out) {
    if (joystickMode) {
        out->kind1 = kInputKindJoystickButton;
        for (int button = 0; button < 32; ++button) {
            if (joystickCurrent.rgbButtons[button] != 0 && joystickPrevious.rgbButtons[button] == 0) {
                out->code1 = button;
                return true;
            }
        }
        return false;
    }
    out->kind1 = kInputKindMouseButton;
    const bool released[3] = {InputIsLeftButtonReleased(), InputIsMiddleButtonReleased(),
                              InputIsRightButtonReleased()};
    for (int code = 0; code < 3; ++code) {
        if (released[code]) {
            out->code1 = code;
            return true;
        }
    }
    out->kind1 = kInputKindKey;
    std::string name;
    for (int key = 0; key < 256; ++key) {
        if (InputIsKeyPressed(key) && GetKeyName(key, &name)) {
            out->code1 = key;
            return true;
        }
    }
    return false;
}

void ControlBindings::GetLookDelta(int* dx, int* dy) {
    if (joystickMode) {
        *dx = joystickCurrent.lRx;
        *dy = invertY ? -joystickCurrent.lRy : joystickCurrent.lRy;
        return;
    }
    int mx = 0, my = 0;
    InputGetMouseDelta(&mx, &my);
    if (invertY) my = -my;
    *dx = TruncateToInt(static_cast<float>(mx) * xSensitivity * 0.025f);
    *dy = TruncateToInt(static_cast<float>(my) * ySensitivity * 0.025f);
}

void ControlBindings::GetLookDelta(float* dx, float* dy) {
    int ix = 0, iy = 0;
    GetLookDelta(&ix, &iy);
    *dx = static_cast<float>(ix);
    *dy = static_cast<float>(iy);
}
