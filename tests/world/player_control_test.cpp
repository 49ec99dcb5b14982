// Player control: bound actions to intents, and intents carried out on the
// controlled soldier by the game camera's control step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "control_frames.h"
#include "fake_player_body.h"
#include "gfx/camera/camera_pair.h"
#include "world/game_camera.h"

namespace {

struct IntentCase {
    const char* name;
    ControlFrame frame;
    ControlContext context;
    PlayerIntents expected;
};

// The context holds driving and on foot as two separate flags, so both are set here to keep them
// from contradicting each other.
ControlContext Driving() {
    ControlContext c;
    c.driving = true;
    c.onFoot = false;
    return c;
}
ControlContext WithWeaponInReach() {
    ControlContext c;
    c.weaponInReach = true;
    return c;
}
ControlContext WithBothInReach() {
    ControlContext c;
    c.vehicleInReach = true;
    c.weaponInReach = true;
    return c;
}
ControlContext PointingAtAlly() {
    ControlContext c;
    c.pointedIsAlly = true;
    return c;
}
ControlContext Armed() {
    ControlContext c;
    c.hasWeapon = true;
    return c;
}
ControlContext HoldingPart() {
    ControlContext c;
    c.holdsBodyPart = true;
    return c;
}

// Positive side is to the left: the left key expects 1 and the right key -1.
PlayerIntents Walk(float ahead, float side) {
    PlayerIntents i;
    i.ahead = ahead;
    i.side = side;
    return i;
}
// ahead and side stay at their defaults, so a driving row also fails if the ahead or left key
// still leaks into walking.
PlayerIntents Throttle(float t) {
    PlayerIntents i;
    i.throttle = t;
    return i;
}
PlayerIntents Use(UseIntent use) {
    PlayerIntents i;
    i.use = use;
    return i;
}

// Compares field by field without stopping, so one run reports each field that differs, under the
// row's name. A field added to PlayerIntents has to be added here as well, or the table passes
// whatever it holds. The floats are compared exactly because the expected ones are 0, 1 or -1.
void ExpectSameIntents(const PlayerIntents& want, const PlayerIntents& got, const char* name) {
    SCOPED_TRACE(name);
    EXPECT_EQ(want.ahead, got.ahead);
    EXPECT_EQ(want.side, got.side);
    EXPECT_EQ(want.throttle, got.throttle);
    EXPECT_EQ(want.jump, got.jump);
    EXPECT_EQ(static_cast<int>(want.use), static_cast<int>(got.use));
    EXPECT_EQ(want.showScores, got.showScores);
    EXPECT_EQ(want.nextWeapon, got.nextWeapon);
    EXPECT_EQ(want.previousWeapon, got.previousWeapon);
    EXPECT_EQ(want.dropWeapon, got.dropWeapon);
    EXPECT_EQ(want.reload, got.reload);
    EXPECT_EQ(want.fire, got.fire);
    EXPECT_EQ(want.melee, got.melee);
    EXPECT_EQ(want.throwHeldPartByMelee, got.throwHeldPartByMelee);
    EXPECT_EQ(static_cast<int>(want.grenade), static_cast<int>(got.grenade));
    EXPECT_EQ(want.toggleView, got.toggleView);
    EXPECT_EQ(want.lookInversion, got.lookInversion);
}

TEST(PlayerIntentsTest, BoundActionsBecomeIntents) {
    PlayerIntents jump;
    jump.jump = true;
    PlayerIntents fire;
    fire.fire = true;
    PlayerIntents reload;
    reload.reload = true;
    PlayerIntents next;
    next.nextWeapon = true;
    PlayerIntents previous;
    previous.previousWeapon = true;
    PlayerIntents drop;
    drop.dropWeapon = true;
    PlayerIntents view;
    view.toggleView = true;
    PlayerIntents melee;
    melee.melee = true;
    PlayerIntents throwPart;
    throwPart.throwHeldPartByMelee = true;
    PlayerIntents scores;
    scores.showScores = true;
    PlayerIntents inverted;
    inverted.lookInversion = 1;
    PlayerIntents normal;
    normal.lookInversion = 0;
    ControlFrame alt;
    alt.altPressed = true;
    ControlFrame zeroKey;
    zeroKey.lookInvertedPressed = true;
    ControlFrame nineKey;
    nineKey.lookNormalPressed = true;

    // Held and Pressed are different inputs: reload answers the press, so holding it gives
    // nothing, while jump and fire answer the hold. Opposite keys differ by situation. On foot,
    // ahead and back come to 0 and the right key still gives side -1; driving, the same pair gives
    // throttle 1 because ahead wins.
    const IntentCase cases[] = {
        {"nothing held", ControlFrame{}, ControlContext{}, PlayerIntents{}},
        {"ahead", Held({kControlAhead}), ControlContext{}, Walk(1, 0)},
        {"back and left", Held({kControlBack, kControlLeft}), ControlContext{}, Walk(-1, 1)},
        {"ahead and back cancel", Held({kControlAhead, kControlBack, kControlRight}), ControlContext{}, Walk(0, -1)},
        {"driving ahead is throttle", Held({kControlAhead, kControlLeft}), Driving(), Throttle(1)},
        {"driving back", Held({kControlBack}), Driving(), Throttle(-1)},
        {"driving both: ahead wins", Held({kControlAhead, kControlBack}), Driving(), Throttle(1)},
        {"jump held", Held({kControlJump}), ControlContext{}, jump},
        {"fire held with a weapon", Held({kControlFire}), Armed(), fire},
        {"fire held unarmed", Held({kControlFire}), ControlContext{}, PlayerIntents{}},
        {"reload pressed", Pressed({kControlReload}), ControlContext{}, reload},
        {"reload held only", Held({kControlReload}), ControlContext{}, PlayerIntents{}},
        {"next weapon", Pressed({kControlNextWeapon}), ControlContext{}, next},
        {"previous weapon", Pressed({kControlPreviousWeapon}), ControlContext{}, previous},
        {"drop weapon", Pressed({kControlDropWeapon}), ControlContext{}, drop},
        {"weapon keys ignored while driving", Pressed({kControlNextWeapon, kControlReload, kControlDropWeapon}),
         Driving(), PlayerIntents{}},
        {"view toggle", Pressed({kControlView}), ControlContext{}, view},
        {"view toggle ignored while driving", Pressed({kControlView}), Driving(), PlayerIntents{}},
        {"use while driving leaves", Pressed({kControlUse}), Driving(), Use(UseIntent::LeaveVehicle)},
        {"use: a vehicle before a weapon", Pressed({kControlUse}), WithBothInReach(), Use(UseIntent::EnterVehicle)},
        {"use picks up a weapon", Pressed({kControlUse}), WithWeaponInReach(), Use(UseIntent::PickUpWeapon)},
        {"use takes over an ally", Pressed({kControlUse}), PointingAtAlly(), Use(UseIntent::TakeOver)},
        {"use with nothing near", Pressed({kControlUse}), ControlContext{}, PlayerIntents{}},
        {"melee", Pressed({kControlMelee}), ControlContext{}, melee},
        {"melee with a part in hand throws it", Pressed({kControlMelee}), HoldingPart(), throwPart},
        {"alt shows the scores", alt, ControlContext{}, scores},
        {"0 inverts the look", zeroKey, ControlContext{}, inverted},
        {"9 makes it normal", nineKey, ControlContext{}, normal},
    };
    for (const IntentCase& c : cases) {
        float hold = 0.0f;
        ExpectSameIntents(c.expected, MapPlayerIntents(c.frame, c.context, 0.016f, &hold), c.name);
    }
}

// The hold timer belongs to the caller and is passed by pointer, so the calls below build on one
// another through it and their order matters.
TEST(PlayerIntentsTest, GrenadeActionThrowsOnReleaseAndHoldRestarts) {
    float hold = 0.0f;
    ControlContext empty;
    // Held for a while with an empty hand: nothing thrown, the timer restarts
    // each time it passes a quarter second.
    int restarts = 0;
    // 40 frames of 0.05 s make 2 s. The timer needs five or six frames to pass 0.25, depending on
    // rounding, and one more to restart, so a round takes at most seven frames and at least five
    // rounds fit: 5 * 7 = 35.
    for (int i = 0; i < 40; ++i) {
        const float before = hold;
        const PlayerIntents held = MapPlayerIntents(Held({kControlGrenade}), empty, 0.05f, &hold);
        EXPECT_EQ(GrenadeIntent::None, held.grenade);
        if (hold < before) ++restarts;
        // The timer may overshoot the limit by one frame's time, 0.25 + 0.05 = 0.30, and the 1e-4
        // allows for rounding.
        EXPECT_LE(hold, kGrenadeHoldTime + 0.05f + 1e-4f);
    }
    EXPECT_GE(restarts, 5);
    ControlFrame released;
    released.released[kControlGrenade] = true;
    // The same release gives two different throws: the context decides, with the part in hand
    // taking the place of the carried grenade.
    EXPECT_EQ(GrenadeIntent::ThrowCarried, MapPlayerIntents(released, empty, 0.05f, &hold).grenade);
    EXPECT_EQ(GrenadeIntent::ThrowHeldPart, MapPlayerIntents(released, HoldingPart(), 0.05f, &hold).grenade);
    // Idle: the timer goes back to 0.
    hold = 0.2f;
    MapPlayerIntents(ControlFrame{}, empty, 0.05f, &hold);
    EXPECT_EQ(0.0f, hold);
    // With a part in hand, holding throws it every quarter second.
    hold = 0.0f;
    int throws = 0;
    // 0.1 s frames: 0.1, 0.2, 0.3, throw; 0.1, 0.2, 0.3, throw.
    for (int i = 0; i < 8; ++i)
        throws += MapPlayerIntents(Held({kControlGrenade}), HoldingPart(), 0.1f, &hold).grenade ==
                  GrenadeIntent::ThrowHeldPart;
    EXPECT_EQ(2, throws);
}

// The control step on a soldier double, with a camera pair looking along +x.
class ControlStepTest : public ::testing::Test {
protected:
    // Also called by hand between the rows of a test to bring the view back. The eye and target
    // are set after Reset so that they are what the first step starts from.
    void SetUp() override {
        camera.SetCameras(&pair);
        camera.Reset();
        pair.GetCamera(0)->SetPosition(Vector3{-6.0f, 0.0f, 2.7f}, true);
        pair.GetCamera(0)->SetTarget(Vector3{100.0f, 0.0f, 2.7f}, true);
        body.position = Vector3{0.0f, 0.0f, 0.0f};
        // Matched to the double so that the first step sees no change in health.
        camera.lastHealth = body.health;
    }
    void Step(const ControlFrame& frame, float dt = 0.016f) { camera.ControlStep(body, frame, dt); }
    bool Logged(const std::string& command) const {
        return std::find(body.log.begin(), body.log.end(), command) != body.log.end();
    }

    // Declared before the camera that is given its address, so it is destroyed after it.
    CameraPair pair;
    GameCamera camera;
    FakePlayerBody body;
};

// Here the situation is set on the body rather than in a ControlContext, so the rows also check
// that the step reads it from there.
TEST_F(ControlStepTest, ActionsReachTheSoldier) {
    struct Case {
        const char* name;
        ControlFrame frame;
        bool driving, weaponInReach, vehicleInReach;
        const char* command;
    };
    ControlFrame grenadeUp;
    grenadeUp.released[kControlGrenade] = true;
    const Case cases[] = {
        {"jump", Held({kControlJump}), false, false, false, "Jump"},
        {"fire", Held({kControlFire}), false, false, false, "Fire"},
        {"reload", Pressed({kControlReload}), false, false, false, "RequestReload"},
        {"next weapon", Pressed({kControlNextWeapon}), false, false, false, "SwitchWeapon(next)"},
        {"previous weapon", Pressed({kControlPreviousWeapon}), false, false, false, "SwitchWeapon(prev)"},
        {"drop", Pressed({kControlDropWeapon}), false, false, false, "DropCurrentWeapon"},
        {"pick up", Pressed({kControlUse}), false, true, false, "PickUpWeapon"},
        {"enter", Pressed({kControlUse}), false, false, true, "EnterVehicle"},
        {"leave", Pressed({kControlUse}), true, false, false, "LeaveVehicle"},
        {"melee", Pressed({kControlMelee}), false, false, false, "StartMelee"},
        {"grenade released", grenadeUp, false, false, false, "StartCarriedGrenadeThrow"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh double empties the log and drops the last row's flags; otherwise an earlier
        // command could satisfy a later row. Since the body is replaced, lastHealth is matched
        // again as in SetUp. The camera is not reset between rows.
        body = FakePlayerBody{};
        body.driving = c.driving;
        body.weaponInReach = c.weaponInReach;
        body.vehicleInReach = c.vehicleInReach;
        camera.lastHealth = body.health;
        Step(c.frame);
        EXPECT_TRUE(Logged(c.command)) << "no " << c.command;
        EXPECT_EQ(1, std::count(body.log.begin(), body.log.end(), std::string(c.command)));
    }
}

TEST_F(ControlStepTest, FiringUsesRoundsAndGrenadesAreCounted) {
    // Fire answers the hold, so each of the three steps fires again. The 7 left, like the single
    // grenade below, counts on the stock the double starts with, and changes if those defaults do.
    for (int i = 0; i < 3; ++i) Step(Held({kControlFire}));
    EXPECT_EQ(7, body.clip);
    // Recoil reaches the weapon's third spring.
    EXPECT_LT(camera.springs.impulse[2].x + camera.springs.impulse[2].y + camera.springs.impulse[2].z, 0.0f);
    ControlFrame released;
    released.released[kControlGrenade] = true;
    Step(released);
    EXPECT_EQ(1, body.grenades);
}

TEST_F(ControlStepTest, MovementFollowsTheView) {
    struct Case {
        const char* name;
        ControlFrame frame;
        Vector3 expected;
    };
    // The camera looks along +x; side is (ahead.y, -ahead.x) = (0, -1).
    const Case cases[] = {
        {"ahead", Held({kControlAhead}), {1.0f, 0.0f, 0.0f}},
        {"back", Held({kControlBack}), {-1.0f, 0.0f, 0.0f}},
        {"left (+side)", Held({kControlLeft}), {0.0f, -1.0f, 0.0f}},
        {"right", Held({kControlRight}), {0.0f, 1.0f, 0.0f}},
        {"none", ControlFrame{}, {0.0f, 0.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The step may move the camera, so the view is set back to +x for each row. The body is
        // not replaced: moveVelocity still holds the last row's value, so the final row proves
        // that a frame without keys writes zero over the (0, 1, 0) left by the right key.
        SetUp();
        Step(c.frame);
        EXPECT_NEAR(c.expected.x, body.moveVelocity.x, 1e-4f);
        EXPECT_NEAR(c.expected.y, body.moveVelocity.y, 1e-4f);
        EXPECT_NEAR(0.0f, body.moveVelocity.z, 1e-4f);
    }
    // Driving: the throttle instead.
    body.driving = true;
    Step(Held({kControlBack}));
    EXPECT_EQ(-1.0f, body.throttle);
}

// viewSwitching lasts for the step of the toggle: the empty frame after it clears the flag and
// leaves the view as it was. The second press then goes back and shows the body again. The last
// press comes while driving, in third person, so a toggle that got through would show as first
// person.
TEST_F(ControlStepTest, ViewToggleHidesTheBodyInFirstPerson) {
    Step(Pressed({kControlView}));
    EXPECT_EQ(kViewFirstPerson, camera.viewMode);
    EXPECT_TRUE(body.hidden);
    EXPECT_TRUE(camera.viewSwitching);
    Step(ControlFrame{});
    EXPECT_FALSE(camera.viewSwitching);
    Step(Pressed({kControlView}));
    EXPECT_EQ(kViewThirdPerson, camera.viewMode);
    EXPECT_FALSE(body.hidden);
    body.driving = true;
    Step(Pressed({kControlView}));
    EXPECT_EQ(kViewThirdPerson, camera.viewMode) << "no view change while driving";
}

// With no keys and the body at the origin, the step keeps the eye where SetUp put it, 6 behind and
// 2.7 up.
TEST_F(ControlStepTest, CameraSitsBehindAndAboveThePlayer) {
    Step(ControlFrame{});
    const Vector3* eye = pair.GetCamera(0)->GetPosition();
    EXPECT_NEAR(-6.0f, eye->x, 1e-3f);
    EXPECT_NEAR(2.7f, eye->z, 1e-3f);
    // The player aims at the far point straight ahead.
    EXPECT_GT(body.aimPoint.x, 1000.0f);
    // A looser tolerance than for the eye, since the point is more than 1000 away: 0.01 there is a
    // turn of under 0.00001 radians.
    EXPECT_NEAR(0.0f, body.aimPoint.y, 1e-2f);
}

}  // namespace
