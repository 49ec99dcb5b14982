// A soldier's motion step: running with the slope factor, gravity and the
// supports that suspend it, forces, and what the step leaves behind.
#include <cmath>
#include <limits>

#include "physics/dynamics_test_support.h"
#include "physics/rigid_body_dynamics.h"
#include "physics/soldier_motion.h"

using namespace dynamics_tests;

namespace {

// Steps single soldier records through IntegrateSoldierMotion and compares position, velocity and
// flags with values worked out by hand. A step first updates the velocity from forces and gravity
// and the walk speed from its acceleration, then moves the soldier by both new values. Tests of
// running and forces start from a soldier on the ground, where gravity is suspended, while the
// falling and jumping tests leave the supports off. PredictSoldierMotion goes through the same
// sums but writes them to separate predicted fields.
SoldierMotion Standing() {
    SoldierMotion m;
    m.onGround = 1;
    m.position = V(10, 20, 5);
    return m;
}

// The expected factor scales the distance walked in a step: below 1 uphill, above 1 downhill, and
// 1 across the slope or off the ground.
struct SlopeCase {
    const char* name;
    Vector3 walkDirection;
    Vector3 groundNormal;
    unsigned char onGround;
    float expectedFactor;
};

TEST(SoldierMotionIntegration, RunsAlongTheWalkDirectionScaledByTheSlope) {
    const float r = std::sqrt(0.5f);
    // The 45-degree slope rises toward +x.
    const SlopeCase cases[] = {
        {"flat ground", V(1, 0, 0), V(0, 0, 1), 1, 1.0f},
        {"straight up a 45-degree slope", V(1, 0, 0), V(-r, 0, r), 1, 0.5f},
        {"straight down it", V(-1, 0, 0), V(-r, 0, r), 1, 1.5f},
        {"across it", V(0, 1, 0), V(-r, 0, r), 1, 1.0f},
        {"in the air over it", V(1, 0, 0), V(-r, 0, r), 0, 1.0f},
        {"half-speed strafe on flat ground", V(0, -0.5f, 0), V(0, 0, 1), 1, 1.0f},
    };
    for (const SlopeCase& c : cases)
        for (float dt : kGameSteps) {
            SCOPED_TRACE(testing::Message() << c.name << " dt " << dt);
            SoldierMotion m = Standing();
            m.onGround = c.onGround;
            m.onObject = 1;  // holds it up in the air case too
            m.walkDirection = c.walkDirection;
            m.groundNormal = c.groundNormal;
            m.walkSpeed = 6.0f;
            IntegrateSoldierMotion(dt, &m);
            // For a step of 0.1 this gives 0.3 uphill and 0.9 downhill. The walk direction is
            // multiplied in as it is, without normalising, so a direction of length 0.5 covers
            // half the distance.
            const float k = 6.0f * dt * c.expectedFactor;
            EXPECT_TRUE(Near(Minus(m.position, V(10, 20, 5)),
                             V(c.walkDirection.x * k, c.walkDirection.y * k, c.walkDirection.z * k), 1e-5f));
        }
}

// A row sets the five support flags and the gravity factor; falls tells whether gravity should act
// on that combination.
struct SupportCase {
    const char* name;
    unsigned char onGround, onObject, onSoldier, onTree, onVehicle;
    float gravityFactor;
    bool falls;
};

TEST(SoldierMotionIntegration, OnlyTheFirstThreeSupportsSuspendGravity) {
    const SupportCase cases[] = {
        {"in the air", 0, 0, 0, 0, 0, 2.0f, true},      {"on the ground", 1, 0, 0, 0, 0, 2.0f, false},
        {"on an object", 0, 1, 0, 0, 0, 2.0f, false},   {"on a soldier", 0, 0, 1, 0, 0, 2.0f, false},
        {"on a tree", 0, 0, 0, 1, 0, 2.0f, true},       {"on a vehicle", 0, 0, 0, 0, 1, 2.0f, true},
        {"in water, in the air", 0, 0, 0, 0, 0, 1.0f, true}, {"factor 0", 0, 0, 0, 0, 0, 0.0f, false},
    };
    for (const SupportCase& c : cases) {
        SCOPED_TRACE(c.name);
        SoldierMotion m;
        m.position = V(0, 0, 10);
        m.onGround = c.onGround;
        m.onObject = c.onObject;
        m.onSoldier = c.onSoldier;
        m.onTree = c.onTree;
        m.onVehicle = c.onVehicle;
        m.gravityFactor = c.gravityFactor;
        const int steps = 30;
        for (int i = 0; i < steps; ++i) IntegrateSoldierMotion(1.0f / 60.0f, &m);
        // With factor 2 the acceleration is 19.6, so 30 steps of 1/60, half a second, end at a
        // speed of -9.8.
        const float a = c.falls ? 9.8f * c.gravityFactor : 0.0f;
        EXPECT_NEAR(m.velocity.z, -a * 0.5f, 1e-4f);
        // Velocity changes before position, so step i falls by i times a / 3600, and the 30 steps
        // sum to 465 of these. At 19.6 that is 2.532, a little more than the 2.45 of the exact
        // parabola.
        EXPECT_NEAR(m.position.z, 10.0f - a * steps * (steps + 1) / 2.0f / 3600.0f, 1e-4f);
    }
}

TEST(SoldierMotionIntegration, JumpRisesAndComesBackToItsHeight) {
    // The jump speed sqrt(2 g h f) reaches height h under gravity factor f.
    for (float dt : kGameSteps) {
        SoldierMotion m;
        m.gravityFactor = 2.0f;
        const float h = 1.5f;
        // Here sqrt(2 x 9.8 x 1.5 x 2) = 7.668. The factor belongs under the root, or the jump
        // would peak at half the height.
        m.velocity.z = std::sqrt(2.0f * 9.8f * h * m.gravityFactor);
        float top = 0.0f;
        int steps = 0;
        // The soldier starts at height 0, so the loop must step once before it asks whether he has
        // come down. The step count ends it if he never does.
        do {
            IntegrateSoldierMotion(dt, &m);
            top = std::fmax(top, m.position.z);
        } while (m.position.z > 0.0f && ++steps < 1000);
        // Explicit Euler peaks a little low: by less than one step's climb.
        EXPECT_LE(top, h + 1e-4f) << "dt " << dt;
        EXPECT_GE(top, h - std::sqrt(2.0f * 9.8f * h * 2.0f) * dt) << "dt " << dt;
        EXPECT_LT(steps, 1000);
    }
}

TEST(SoldierMotionIntegration, ForcesAndWalkAcceleration) {
    SoldierMotion m = Standing();
    m.mass = 2.0f;
    m.walkAcceleration = 100.0f;
    m.walkDirection = V(0, 1, 0);
    // Two equal forces show that they add up and do not replace each other.
    m.forces.push_back(V(4, 0, 0));
    m.forces.push_back(V(4, 0, 0));
    // This force has only 0.05 left of a 0.1 step, so it counts for half, 20 instead of 40, and is
    // then removed. The other acts for the whole step and keeps 0.15.
    m.timedForces.push_back({V(0, 0, 40), 0.05f});
    m.timedForces.push_back({V(0, 0, 40), 0.25f});
    IntegrateSoldierMotion(0.1f, &m);
    // Forces act over the step: (8, 0, 20 + 40) / 2 x 0.1.
    EXPECT_TRUE(Near(m.velocity, V(0.4f, 0, 3.0f)));
    EXPECT_TRUE(m.forces.empty());
    ASSERT_EQ(m.timedForces.size(), 1u);
    EXPECT_NEAR(m.timedForces.front().remaining, 0.15f, 1e-6f);
    // The walk speed grows first and the run uses the new one.
    EXPECT_FLOAT_EQ(m.walkSpeed, 10.0f);
    // The new velocity gives 0.04 and 0.3, and the walk adds 10 x 0.1 = 1 along y.
    EXPECT_TRUE(Near(Minus(m.position, V(10, 20, 5)), V(0.04f, 1.0f, 0.3f)));
}

TEST(SoldierMotionIntegration, RemembersThePreviousPositionAndClearsOnlyThePendingFlag) {
    SoldierMotion m = Standing();
    m.walkDirection = V(1, 0, 0);
    m.walkSpeed = 3.0f;
    // The flags are set to values that a reset would change, so the checks below can tell kept
    // from cleared.
    m.pendingIntegration = 1;
    m.nearGround = 1;
    m.onTree = 1;
    m.frozen = 1;
    m.groundTriangle = 7;
    IntegrateSoldierMotion(0.1f, &m);
    EXPECT_TRUE(Near(m.previousPosition, V(10, 20, 5), 0.0f));
    EXPECT_TRUE(Near(m.position, V(10.3f, 20, 5)));
    EXPECT_EQ(m.pendingIntegration, 0);
    // The support flags belong to the soldier pass and persist.
    EXPECT_EQ(m.onGround, 1);
    EXPECT_EQ(m.nearGround, 1);
    EXPECT_EQ(m.onTree, 1);
    EXPECT_EQ(m.frozen, 1);
    EXPECT_EQ(m.groundTriangle, 7);
}

TEST(SoldierMotionIntegration, StandingSoldierStaysOnTheGround) {
    for (float dt : kGameSteps) {
        SoldierMotion m = Standing();
        for (int i = 0; i < 300; ++i) IntegrateSoldierMotion(dt, &m);
        // A tolerance of 0 means that 300 steps may not add even a rounding error.
        EXPECT_TRUE(Near(m.position, V(10, 20, 5), 0.0f)) << "dt " << dt;
    }
}

TEST(SoldierMotionIntegration, PredictionLeavesTheRecordAlone) {
    SoldierMotion m = Standing();
    // Off the ground, so that gravity enters the prediction too: -1.96 after 0.1 s is 9.8 x 2 x
    // 0.1.
    m.onGround = 0;
    m.walkDirection = V(1, 0, 0);
    m.walkSpeed = 2.0f;
    m.walkAcceleration = 10.0f;
    m.forces.push_back(V(0, 10, 0));
    m.pendingIntegration = 1;
    PredictSoldierMotion(0.1f, &m);
    EXPECT_TRUE(Near(m.predictedVelocity, V(0, 1, -1.96f)));
    // The predicted walk uses the speed after acceleration, 2 + 10 x 0.1 = 3, which gives 0.3
    // along x, while the stored speed stays at 2.
    EXPECT_TRUE(Near(m.predictedPosition, V(10.3f, 20.1f, 5 - 0.196f)));
    EXPECT_TRUE(Near(m.position, V(10, 20, 5), 0.0f));
    EXPECT_TRUE(Near(m.velocity, V(0, 0, 0), 0.0f));
    EXPECT_FLOAT_EQ(m.walkSpeed, 2.0f);
    EXPECT_EQ(m.forces.size(), 1u);
    EXPECT_EQ(m.pendingIntegration, 1);
}

TEST(SoldierMotionIntegration, BadValuesLeaveAPosition) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    SoldierMotion m = Standing();
    m.mass = 0.0f;
    m.forces.push_back(V(100, 0, 0));
    m.walkDirection = V(nan, 0, 0);
    m.walkSpeed = 3.0f;
    IntegrateSoldierMotion(nan, &m);
    EXPECT_TRUE(Finite(m.position));
    EXPECT_TRUE(Finite(m.velocity));
    // The second step has a valid length but still a mass of 0 and a walk direction that is not a
    // number. Neither may move the soldier, so the position must match exactly.
    IntegrateSoldierMotion(0.1f, &m);
    EXPECT_TRUE(Near(m.position, V(10, 20, 5), 0.0f));
}

}  // namespace
