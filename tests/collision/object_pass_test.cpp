// Free bodies on the terrain: the shared integration step with its bounce
// and rest, and pass 4 over the destructible objects.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "collision/collision_world_fixture.h"
#include "physics/rigid_body_dynamics.h"
#include "world/collision/collision_manager.h"
#include "world/generic_object.h"

namespace {

constexpr float kStep = 1.0f / 60.0f;

// Each test starts on flat ground at height 0; one that needs another shape calls MakeTerrain
// again.
class FreeBodies : public CollisionWorldTest {
protected:
    void SetUp() override {
        CollisionWorldTest::SetUp();
        MakeTerrain(FlatGround);
    }
    CollisionManager& Manager() { return world->collision; }
};

struct DropCase {
    const char* name;
    float height;
    float restitution;
    // Bound for a body that never settles; higher and bouncier drops need more steps.
    int maxSteps;
};

class DropOnFlatGround : public FreeBodies, public ::testing::WithParamInterface<DropCase> {};

TEST_P(DropOnFlatGround, BouncesWithItsRestitutionUntilOneStepOfGravity) {
    const DropCase& c = GetParam();
    RigidBody body;
    body.position = Vector3{3.0f, -2.0f, c.height};
    body.restitution = c.restitution;
    std::vector<float> bounceSpeeds;
    int steps = 0;
    for (; steps < c.maxSteps && !body.resting; ++steps) {
        const float before = body.velocity.z;
        Manager().StepItemBody(kStep, &body, nullptr, nullptr);
        ASSERT_GE(body.position.z, 0.0f);
        // A change from falling to rising within one step marks a bounce. The step that brings the
        // body to rest leaves a speed of 0, so it is not taken for one.
        if (body.velocity.z > 0.0f && before <= 0.0f) {
            // Just bounced: the upward speed is the landing speed times e.
            const float landing = -(before - Gravity * kStep * body.gravityFactor);
            // Gravity acts before the bounce, so the landing speed is the old speed plus one step
            // of gravity. If before were -5 and the step added 0.2, the body would land at 5.2
            // and, with e = 0.2, leave at 1.04.
            EXPECT_NEAR(body.velocity.z, landing * c.restitution, 1e-3f);
            // A rebound that gravity would cancel within one step has to end in rest instead, so
            // each recorded bounce must be faster than that.
            EXPECT_GT(c.restitution * landing, Gravity * kStep);
            bounceSpeeds.push_back(body.velocity.z);
        }
    }
    ASSERT_TRUE(body.resting) << "still moving after " << steps << " steps";
    EXPECT_EQ(body.position.z, 0.0f);
    EXPECT_EQ(body.velocity.x, 0.0f);
    EXPECT_EQ(body.velocity.y, 0.0f);
    EXPECT_EQ(body.velocity.z, 0.0f);
    // With e below 1 each bounce is weaker than the last. For e = 0 no bounce is recorded and the
    // loop does not run.
    for (size_t i = 1; i < bounceSpeeds.size(); ++i) EXPECT_LT(bounceSpeeds[i], bounceSpeeds[i - 1]);
    // At rest nothing moves it, gravity included.
    Manager().StepItemBody(kStep, &body, nullptr, nullptr);
    EXPECT_EQ(body.position.z, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Heights, DropOnFlatGround,
                         ::testing::Values(DropCase{"LoosePartFromTwoMetres", 2.0f, 0.2f, 600},
                                           DropCase{"BouncyFromTenMetres", 10.0f, 0.6f, 2000},
                                           DropCase{"DeadFromOneMetre", 1.0f, 0.0f, 200}),
                         [](const ::testing::TestParamInfo<DropCase>& info) { return std::string(info.param.name); });

TEST_F(FreeBodies, WeightlessBodiesNeverRest) {
    RigidBody body;
    body.position = Vector3{0.0f, 0.0f, -0.01f};
    body.velocity = Vector3{0.0f, 0.0f, -0.01f};
    body.restitution = 0.2f;
    body.noGravity = 1;
    // The body starts just under the ground and is lifted back to 0. Its rebound is a mere 0.2 x
    // 0.01 = 0.002, yet it must keep moving, since noGravity rules out rest.
    Manager().StepItemBody(kStep, &body, nullptr, nullptr);
    EXPECT_FALSE(body.resting);
    EXPECT_EQ(body.position.z, 0.0f);
    EXPECT_GT(body.velocity.z, 0.0f);
}

TEST_F(FreeBodies, ObjectStepStopsTheSpinAtRest) {
    RigidBody item, object;
    for (RigidBody* b : {&item, &object}) {
        // One millimetre up and without speed, both bodies reach the ground in their first step.
        // The rebound is 0.2 of one step of gravity, too little to go on, so both rest at once and
        // differ just in their spin.
        b->position = Vector3{0.0f, 0.0f, 0.001f};
        b->restitution = 0.2f;
        b->angularVelocity = Vector3{0.0f, 0.0f, 3.0f};
    }
    Manager().StepItemBody(kStep, &item, nullptr, nullptr);
    Manager().StepObjectBody(kStep, &object, nullptr, nullptr);
    ASSERT_TRUE(item.resting);
    ASSERT_TRUE(object.resting);
    EXPECT_EQ(item.angularVelocity.z, 3.0f);
    EXPECT_EQ(object.angularVelocity.z, 0.0f);
}

TEST_F(FreeBodies, BounceOnASlopeReflectsAboutTheGroundNormal) {
    MakeTerrain(Ramp);  // z = x / 2
    RigidBody body;
    // The ground at x = 4 is at 2. A step at speed 10 covers about 0.167, more than the gap of
    // 0.05, so this single step hits.
    body.position = Vector3{4.0f, 0.0f, 2.05f};
    body.velocity = Vector3{0.0f, 0.0f, -10.0f};
    body.restitution = 1.0f;
    // Without gravity and with e = 1 the speed stays exactly 10, which leaves a pure reflection to
    // check.
    body.gravityFactor = 0.0f;
    Manager().StepItemBody(kStep, &body, nullptr, nullptr);
    const float s = 1.0f / std::sqrt(1.25f);
    const Vector3 n{-0.5f * s, 0.0f, s};
    EXPECT_TRUE(Near(n, body.groundNormal, 1e-3f));
    // v - 2 (v.n) n with v = (0, 0, -10).
    const float vn = -10.0f * n.z;
    // n is about (-0.447, 0, 0.894) and vn about -8.94, which gives (-8, 0, 6): still speed 10,
    // now heading down the slope and up.
    EXPECT_TRUE(Near(Vector3{-2.0f * vn * n.x, 0.0f, -10.0f - 2.0f * vn * n.z}, body.velocity, 1e-2f));
    EXPECT_NEAR(body.position.z, 2.0f, 1e-3f);
}

// Both boxes hang in the air at the same height and differ in kind, so kind alone decides which
// one pass 4 lets fall.
TEST_F(FreeBodies, PassMovesOnlyDestructibleObjects) {
    GenericObject* fixed = AddBoxObject(Vector3{5.0f, 5.0f, 5.0f}, Vector3{1, 1, 1}, 0);
    GenericObject* barrel = AddBoxObject(Vector3{-5.0f, 5.0f, 5.0f}, Vector3{1, 1, 1}, 1);
    Manager().dt = 0.1f;
    Manager().timed = false;
    EXPECT_TRUE(Manager().RunPass(4));
    EXPECT_EQ(fixed->body.position.z, 5.0f);
    EXPECT_LT(barrel->body.position.z, 5.0f);
}

}  // namespace
