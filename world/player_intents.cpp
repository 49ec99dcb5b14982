/*
 * Turns one frame of input into what the player wants his soldier to do. SampleControlFrame polls
 * the bindings and a few fixed keys into a plain ControlFrame, and MapPlayerIntents works from
 * that frame and the context alone, without touching the input again. The grenade hold timer is
 * the one value carried between frames, so the caller must pass the same variable each time.
 */
#include "world/player_intents.h"

#include "core/input/control_bindings.h"
#include "core/input/keyboard.h"

ControlFrame SampleControlFrame(ControlBindings& bindings) {
    ControlFrame frame;
    for (int action = 1; action < kControlActionSlots; ++action) {
        // Slots 12 to 20 have no action; they are not asked for and stay false.
        if (action > kControlPause && action < kControlAhead) continue;
        frame.down[action] = bindings.IsActionDown(action);
        frame.pressed[action] = bindings.IsActionPressed(action);
        frame.released[action] = bindings.IsActionReleased(action);
    }
    frame.lookNormalPressed = InputIsKeyPressed(kKeyLookNormal);
    frame.lookInvertedPressed = InputIsKeyPressed(kKeyLookInverted);
    frame.altPressed = InputIsKeyPressed(kKeyLeftAlt) || InputIsKeyPressed(kKeyRightAlt);
    bindings.GetLookDelta(&frame.lookDx, &frame.lookDy);
    return frame;
}

PlayerIntents MapPlayerIntents(const ControlFrame& frame, const ControlContext& context, float dt,
                               float* grenadeHold) {
    PlayerIntents out;
    const bool* down = frame.down;
    const bool* pressed = frame.pressed;

    if (context.driving) {
        // Ahead wins when both are down, whereas on foot the two cancel to 0.
        out.throttle = down[kControlAhead] ? 1.0f : (down[kControlBack] ? -1.0f : 0.0f);
    } else {
        out.ahead = (down[kControlAhead] ? 1.0f : 0.0f) - (down[kControlBack] ? 1.0f : 0.0f);
        out.side = (down[kControlLeft] ? 1.0f : 0.0f) - (down[kControlRight] ? 1.0f : 0.0f);
    }
    out.jump = down[kControlJump];

    if (frame.lookNormalPressed) out.lookInversion = 0;
    if (frame.lookInvertedPressed) out.lookInversion = 1;

    // The first match wins: with a vehicle and a weapon both in reach, the press enters the
    // vehicle.
    if (pressed[kControlUse]) {
        if (context.driving)
            out.use = UseIntent::LeaveVehicle;
        else if (context.vehicleInReach)
            out.use = UseIntent::EnterVehicle;
        else if (context.weaponInReach)
            out.use = UseIntent::PickUpWeapon;
        else if (context.onFoot && context.pointedIsAlly)
            out.use = UseIntent::TakeOver;
    }
    out.showScores = frame.altPressed;

    if (context.onFoot) {
        out.nextWeapon = pressed[kControlNextWeapon];
        out.previousWeapon = pressed[kControlPreviousWeapon];
        out.dropWeapon = pressed[kControlDropWeapon];
        out.reload = pressed[kControlReload];
        out.toggleView = pressed[kControlView];
    }
    out.fire = down[kControlFire] && context.hasWeapon;
    if (pressed[kControlMelee]) {
        out.throwHeldPartByMelee = context.holdsBodyPart;
        out.melee = !context.holdsBodyPart;
    }

    // Holding the grenade action throws a held part every quarter second;
    // releasing it throws the held part, else starts a carried grenade.
    if (down[kControlGrenade]) {
        // The test comes before the add. With dt 0.1 the timer grows to 0.1, 0.2 and 0.3, and the
        // fourth frame throws and starts again from 0.
        if (*grenadeHold > kGrenadeHoldTime) {
            if (context.holdsBodyPart) out.grenade = GrenadeIntent::ThrowHeldPart;
            *grenadeHold = 0.0f;
        } else {
            *grenadeHold += dt;
        }
    } else if (frame.released[kControlGrenade]) {
        out.grenade = context.holdsBodyPart ? GrenadeIntent::ThrowHeldPart : GrenadeIntent::ThrowCarried;
    } else {
        *grenadeHold = 0.0f;
    }
    return out;
}
