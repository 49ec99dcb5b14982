#pragma once
// Player control, first half: the bound actions of one frame become what
// the player wants his soldier to do. SampleControlFrame reads the input
// once; MapPlayerIntents turns it into intents given what the soldier can
// do at the moment. The game camera then carries the intents out.
//
// Actions: 1 jump, 2 fire, 3 grenade, 4 melee, 5 reload, 6 use, 7 next
// weapon, 8 previous weapon, 9 drop weapon, 10 view, 11 pause, 21-24
// ahead, back, left, right.
class ControlBindings;

enum ControlAction : int {
    kControlJump = 1,
    kControlFire = 2,
    kControlGrenade = 3,
    kControlMelee = 4,
    kControlReload = 5,
    kControlUse = 6,
    kControlNextWeapon = 7,
    kControlPreviousWeapon = 8,
    kControlDropWeapon = 9,
    kControlView = 10,
    kControlPause = 11,
    kControlAhead = 21,
    kControlBack = 22,
    kControlLeft = 23,
    kControlRight = 24,
};

// Keys read by code rather than through a binding.
constexpr int kKeyLookNormal = 10;  // the 9 key
constexpr int kKeyLookInverted = 11;  // the 0 key
constexpr int kKeyLeftAlt = 56;
constexpr int kKeyRightAlt = 184;

constexpr int kControlActionSlots = 25;  // actions 0..24

// One frame of input as the control step sees it.
struct ControlFrame {
    bool down[kControlActionSlots] = {};
    bool pressed[kControlActionSlots] = {};
    bool released[kControlActionSlots] = {};
    bool lookNormalPressed = false;
    bool lookInvertedPressed = false;
    bool altPressed = false;
    float lookDx = 0.0f, lookDy = 0.0f;  // pixels, scaled by the sensitivity
};

ControlFrame SampleControlFrame(ControlBindings& bindings);

// What the soldier can do this frame.
struct ControlContext {
    bool driving = false;
    bool onFoot = true;
    bool vehicleInReach = false;
    bool weaponInReach = false;
    bool hasWeapon = false;
    bool holdsBodyPart = false;
    bool pointedIsAlly = false;  // the soldier under the crosshair is of his side
};

enum class UseIntent { None, LeaveVehicle, EnterVehicle, PickUpWeapon, TakeOver };
enum class GrenadeIntent { None, ThrowHeldPart, ThrowCarried };

struct PlayerIntents {
    // Walk wish in view terms: ahead +1 (action 21) or -1 (22); side +1
    // along the view side vector (23) or -1 (24).
    float ahead = 0.0f, side = 0.0f;
    float throttle = 0.0f;  // driving
    bool jump = false;
    UseIntent use = UseIntent::None;
    bool showScores = false;  // and the parts panel
    bool nextWeapon = false, previousWeapon = false, dropWeapon = false, reload = false;
    bool fire = false;
    // Action 4: a held body part is thrown, else a melee blow.
    bool melee = false;
    bool throwHeldPartByMelee = false;
    GrenadeIntent grenade = GrenadeIntent::None;
    bool toggleView = false;
    int lookInversion = -1;  // -1 unchanged, 0 normal, 1 inverted
};

// Seconds the grenade action must be held before a held part goes.
constexpr float kGrenadeHoldTime = 0.25f;

// grenadeHold is the hold timer the caller keeps between frames.
PlayerIntents MapPlayerIntents(const ControlFrame& frame, const ControlContext& context, float dt,
                               float* grenadeHold);
