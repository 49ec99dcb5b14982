// A soldier's commands over time: the run and strafe choice, jumping,
// turning, and the timed actions that keep it busy.
#include <gtest/gtest.h>

#include <cmath>

#include "core/math/vector.h"
#include "gfx/models/model_node.h"
#include "soldier_fixture.h"
#include "world/animation_registry.h"
#include "world/unit_type_tables.h"

namespace {

// The choice from a table: walk command, then the animation and the share
// of the command's speed it walks at (heading +x).
TEST(SoldierMoveChoice, AnimationAndSpeedByDirection) {
    const float d = std::sqrt(0.5f);
    const struct {
        Vector3 v;
        const char* name;
        float scale;
    } cases[] = {
        {{1, 0, 0}, "run_f", 1.0f},          {{0, -1, 0}, "strafe_l", 0.5f},  {{0, 1, 0}, "strafe_r", 0.5f},
        {{d, d, 0}, "run_f", 0.75f},         {{-d, -d, 0}, "run_b", 0.5f},    {{-1, 0, 0}, "run_b", 0.5f},
        {{0.5f, 0, 0}, "run_f", 0.75f},  // short: the cosine says 60 degrees       {{d, -d, 0.2f}, "run_f", 0.75f},
        // Longer than 1 at 45 degrees: the cosine clamps to 1, full speed ahead.
        {{5 * d, 5 * d, 0}, "run_f", 1.0f},
    };
    for (const auto& c : cases) {
        Vector3 v = c.v;
        EXPECT_STREQ(PickMoveAnimation(Vector3{1, 0, 0}, &v), c.name) << c.v.x << "," << c.v.y;
        EXPECT_FLOAT_EQ(v.x, c.v.x * c.scale);
        EXPECT_FLOAT_EQ(v.y, c.v.y * c.scale);
    }
}

TEST_F(SoldierTest, SetMoveVelocityStartsAndStopsTheRun) {
    Soldier* soldier = Add();
    soldier->motion.onGround = 1;
    const Vector3 ahead{1, 0, 0};
    soldier->SetMoveVelocity(&ahead);
    EXPECT_EQ(soldier->moveAnimation, "run_f");
    EXPECT_EQ(soldier->motion.walkAcceleration, 100.0f);
    EXPECT_TRUE(soldier->animation.IsPlaying("run_f"));
    // The same command again changes nothing; the soldier pass may have
    // zeroed the acceleration at the cap.
    soldier->motion.walkAcceleration = 0.0f;
    soldier->SetMoveVelocity(&ahead);
    EXPECT_EQ(soldier->motion.walkAcceleration, 0.0f);
    // Sideways: a strafe at half the speed.
    const Vector3 left{0, -1, 0};
    soldier->SetMoveVelocity(&left);
    EXPECT_EQ(soldier->moveAnimation, "strafe_l");
    EXPECT_FLOAT_EQ(soldier->motion.walkDirection.y, -0.5f);
    EXPECT_EQ(soldier->motion.walkAcceleration, 100.0f);
    // Components summing to 0 count as standing, whatever the length.
    const Vector3 diagonal{1, -1, 0};
    soldier->SetMoveVelocity(&diagonal);
    EXPECT_EQ(soldier->moveAnimation, "");
    EXPECT_EQ(soldier->motion.walkAcceleration, -100.0f);
    EXPECT_FLOAT_EQ(soldier->motion.walkDirection.x, 1.0f);
}

TEST_F(SoldierTest, AnAirborneSoldierRestartsItsRunOnLanding) {
    Soldier* soldier = Add();
    soldier->motion.onGround = 1;
    const Vector3 ahead{1, 0, 0};
    soldier->SetMoveVelocity(&ahead);
    soldier->motion.onGround = 0;
    soldier->motion.walkAcceleration = 0.0f;
    soldier->SetMoveVelocity(&ahead);
    // Stopped and started again in the same call.
    EXPECT_EQ(soldier->moveAnimation, "run_f");
    EXPECT_EQ(soldier->motion.walkAcceleration, 100.0f);
}

TEST_F(SoldierTest, JumpNeedsSomethingUnderfoot) {
    Soldier* soldier = Add();
    const float jump = SoldierTypeTable::Get(0)->jumpHeight;
    const float up = std::sqrt(2.0f * 9.8f * jump * 2.0f);
    const struct {
        unsigned char ground, object, onSoldier;
        bool force;
        float vz;
    } cases[] = {{1, 0, 0, false, up}, {0, 1, 0, false, up}, {0, 0, 1, false, up},
                 {0, 0, 0, false, 0},  {0, 0, 0, true, up}};
    for (const auto& c : cases) {
        soldier->motion.velocity.z = 0.0f;
        soldier->motion.onGround = c.ground;
        soldier->motion.onObject = c.object;
        soldier->motion.onSoldier = c.onSoldier;
        soldier->Jump(c.force);
        EXPECT_FLOAT_EQ(soldier->motion.velocity.z, c.vz);
        EXPECT_EQ(soldier->motion.onGround, 0);
        EXPECT_EQ(soldier->motion.onObject, 0);
    }
}

TEST_F(SoldierTest, SetYawTurnsBodyAndAim) {
    Soldier* soldier = Add(Vector3{5, 5, 0});
    soldier->SetYaw(1.5707964f);
    EXPECT_NEAR(soldier->motion.heading.x, 0.0f, 1e-6f);
    EXPECT_NEAR(soldier->motion.heading.y, -1.0f, 1e-6f);
    EXPECT_NEAR(soldier->aimDirection.y, -1.0f, 1e-6f);
    EXPECT_EQ(soldier->aimDistance, 1000.0f);
    Vector3 aim;
    soldier->GetAimPoint(&aim);
    EXPECT_NEAR(aim.y, 5.0f - 1000.0f, 1e-3f);
    EXPECT_NEAR(soldier->GetYaw(), 1.5707964f, 1e-5f);
}

TEST_F(SoldierTest, ThinkTurnsAtLimitedRates) {
    Soldier* soldier = Add();
    const Vector3 back{-1, 0, 0};
    soldier->SetFacing(&back, false);
    soldier->SetTargetPoint(&back, 10.0f, false);
    soldier->Think(0.1f);
    // 3 radians a second: 0.3 rad after 0.1 s (either way round).
    EXPECT_NEAR(std::fabs(std::atan2(soldier->motion.heading.y, soldier->motion.heading.x)), 0.3f, 1e-3f);
    EXPECT_NEAR(Vector3AngleBetween(soldier->aimDirection, Vector3{1, 0, 0}), 0.3f, 1e-3f);
    for (int i = 0; i < 20; ++i) soldier->Think(0.1f);
    EXPECT_NEAR(soldier->motion.heading.x, -1.0f, 1e-4f);
    EXPECT_NEAR(soldier->aimDirection.x, -1.0f, 1e-4f);
    // Immediate turns need no frame.
    const Vector3 side{0, 3, 0};
    soldier->SetFacing(&side, true);
    EXPECT_NEAR(soldier->motion.heading.y, 1.0f, 1e-6f);
}

// The timed actions: what starts them, how long they last, how they end.
TEST_F(SoldierTest, ActionsLastTheirTimeAndEnd) {
    Soldier* soldier = Add();
    float throwLength = 0.0f;
    AnimationRegistry::GetAnimationLength("throw_g", &throwLength);
    const struct {
        const char* what;
        void (*start)(Soldier*);
        int action;
        float time;
        int after;  // the action once the time has run out
    } cases[] = {
        {"melee", [](Soldier* s) { s->StartMelee(); }, kActionMelee, 1.0f, kActionIdle},
        {"grenade", [](Soldier* s) { s->StartCarriedGrenadeThrow(); }, kActionGrenadeWindUp, 0.4f * throwLength,
         kActionThrow},
        {"leave", [](Soldier* s) { s->vehicleMode = kDriving; s->LeaveVehicle(); }, kActionLeaveVehicle, 0.1f,
         kActionIdle},
        {"any", [](Soldier* s) { s->StartAction(kActionPickUp, 2.0f); }, kActionPickUp, 2.0f, kActionIdle},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.start(soldier);
        EXPECT_EQ(soldier->action, c.action);
        EXPECT_FLOAT_EQ(soldier->actionTimer, c.time);
        // Busy: no other action starts.
        EXPECT_FALSE(soldier->StartGrenadeThrow());
        soldier->StartMelee();
        EXPECT_EQ(soldier->action, c.action);
        soldier->Think(c.time * 0.5f);
        EXPECT_EQ(soldier->action, c.action);
        soldier->Think(c.time * 0.5f + 0.001f);
        EXPECT_EQ(soldier->action, c.after);
        soldier->StartAction(kActionIdle, 0.0f);
        soldier->meleeActive = false;
    }
}

TEST_F(SoldierTest, MeleeHoldsTheStrikeFlagForItsAction) {
    Soldier* soldier = Add();
    soldier->StartMelee();
    EXPECT_TRUE(soldier->meleeActive);
    soldier->Think(0.6f);
    EXPECT_TRUE(soldier->meleeActive);
    soldier->Think(0.6f);
    EXPECT_FALSE(soldier->meleeActive);
    EXPECT_EQ(soldier->action, kActionIdle);
}

TEST_F(SoldierTest, ADriverLeavesUpwardAPassengerStays) {
    Soldier* soldier = Add(Vector3{0, 0, 2});
    soldier->vehicleMode = kPassenger;
    soldier->LeaveVehicle();
    EXPECT_EQ(soldier->vehicleMode, kPassenger);
    EXPECT_EQ(soldier->action, kActionIdle);
    EXPECT_FLOAT_EQ(soldier->motion.position.z, 2.0f);
    soldier->vehicleMode = kDriving;
    soldier->LeaveVehicle();
    EXPECT_EQ(soldier->vehicleMode, kOnFoot);
    EXPECT_FLOAT_EQ(soldier->motion.position.z, 3.5f);
    EXPECT_GT(soldier->motion.velocity.z, 0.0f);
}

TEST_F(SoldierTest, UpdatePlacesTheModelAndMarksTheMotion) {
    Soldier* soldier = Add(Vector3{3, 4, 5});
    const Vector3 north{0, 1, 0};
    soldier->SetFacing(&north, true);
    soldier->Update(0.0f);
    const Matrix4* m = soldier->GetTransform();
    EXPECT_FLOAT_EQ(m->m[3], 3.0f);
    EXPECT_FLOAT_EQ(m->m[7], 4.0f);
    EXPECT_FLOAT_EQ(m->m[11], 5.0f);
    // The model's x axis follows the heading.
    EXPECT_NEAR(m->m[4], 1.0f, 1e-5f);
    EXPECT_EQ(soldier->motion.pendingIntegration, 1);
    EXPECT_NEAR(soldier->collision.sphereCentre.x, 3.0f, 1.0f);
}

TEST_F(SoldierTest, TheHeadTurnsTowardTheLookPoint) {
    Soldier* soldier = Add();
    soldier->Update(0.0f);
    ModelNode* head = soldier->model.FindNode("Head");
    ASSERT_NE(head, nullptr);
    // Looking 45 degrees to the left (+y with x forward turns left).
    soldier->AimAt(Vector3{100, 100, 1.7f}, true);
    soldier->Update(0.0f);
    Matrix3 turned = head->rotation;
    const float off = std::fabs(turned.m[0] - 1.0f) + std::fabs(turned.m[4] - 1.0f);
    EXPECT_GT(off, 0.1f);
    // Straight ahead again: no turn is left.
    soldier->AimAt(Vector3{100, 0, 1.7f}, true);
    soldier->Update(0.0f);
    EXPECT_NEAR(head->rotation.m[0], 1.0f, 1e-3f);
}

}  // namespace
