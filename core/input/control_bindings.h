#pragma once
// Actions and the inputs bound to them. The game never asks for a key: it
// asks whether an action (jump, fire, move ahead, ...) went down this frame,
// went up or is held, and ControlBindings answers from the action's two
// inputs, each a key, a mouse button or a joystick button. In joystick mode
// the movement actions come from the stick. The object also owns the
// joystick, the look sensitivities and the y inversion. Main thread only.
#include <cstdint>
#include <map>
#include <string>

#include "platform/input.h"

// Input kinds of a binding.
enum InputKind : int32_t {
    kInputKindKey = 0,          // DirectInput key code 0..255
    kInputKindMouseButton = 1,  // 0 left, 1 middle, 2 right
    kInputKindJoystickButton = 2,  // 0..31
};

// One action's inputs: primary (kind1, code1) and secondary (kind2, code2).
struct Binding {
    int32_t kind1 = 0;
    int32_t kind2 = 0;
    int32_t code1 = 0;
    int32_t code2 = 0;
};

using BindingMap = std::map<int, Binding>;

// Highest action any test accepts; the game reads 1-11 and 21-24.
constexpr int kMaxAction = 30;

// True when (kind, code) names an input that exists.
bool IsValidInput(int32_t kind, int32_t code);

class ControlBindings {
public:
    ControlBindings();

    bool IsActionPressed(int action);
    bool IsActionReleased(int action);
    bool IsActionDown(int action);
    // Some bound action went down this frame (joystick mode: actions up to 10).
    bool IsAnyActionPressed();

    // Create the action's entry when it is missing.
    void SetPrimaryBinding(int action, int kind, int code);
    void SetSecondaryBinding(int action, int kind, int code);
    // The keyboard and mouse defaults of actions 1-11 and 21-24.
    static void FillDefaultBindings(BindingMap& bindings);
    void ResetToDefaults();
    // The keyboard and mouse defaults with joystick buttons as the primary
    // inputs of actions 1-11.
    void SetJoystickDefaults();

    // The input the player just used, for re-binding: kind1 and code1 of
    // out. False when nothing suitable happened this frame.
    bool CaptureInput(Binding* out);
    // Aim/look change of this frame: scaled mouse motion, or the scaled
    // right stick in joystick mode.
    void GetLookDelta(int* dx, int* dy);
    void GetLookDelta(float* dx, float* dy);

    // Joystick (one device, opened at start-up).
    void InitJoystick();
    void PollJoystick(float dt);
    void ReleaseJoystick();
    // lX, lY, lRx, lRy of the current state inside +-199 become 0.
    void ApplyJoystickDeadZone();
    // Actions 21-24 (ahead, back, left, right) by the stick.
    bool IsJoystickDirectionActive(int action) const;
    bool WasJoystickDirectionActive(int action) const;
    // Pseudo-actions 31-34 by the right stick.
    bool IsLookDirectionActive(int pseudoAction) const;

    BindingMap bindings;
    PlatformJoystickState joystickCurrent;
    PlatformJoystickState joystickPrevious;
    bool joystickMode = false;
    bool joystickPresent = false;
    bool invertY = false;
    float xSensitivity = 40.0f;
    float ySensitivity = 40.0f;
    // Direction thresholds: half the screen size at the last joystick poll.
    int joystickHalfWidth = 0;
    int joystickHalfHeight = 0;

    // The three questions an input or action answers, in this order.
    enum class Edge { Pressed, Released, Down };

private:
    bool TestAction(int action, Edge edge);
    bool TestInput(int32_t kind, int32_t code, Edge edge) const;
};

extern ControlBindings g_ControlBindings;

// The key's name ("SpaceBar", "Number Pad 0", ...); false (out unchanged)
// for a code without a name.
bool GetKeyName(int key, std::string* out);
// Display text of the action's two inputs in g_ControlBindings, joined by
// "  -OR-  ". Looking up an action without an entry creates an empty one.
void GetBindingText(int action, std::string* out);
std::string GetBindingText(int action);
