// Pushes through a body's pending lists: what each helper queues and which
// way contact impulses point.
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>

#include "dynamics_test_support.h"
#include "physics/force_helpers.h"
#include "physics/rigid_body.h"
#include "physics/rigid_body_dynamics.h"
#include "physics/vehicle_body.h"

using namespace dynamics_tests;

namespace {

Vector3 Only(const std::list<Vector3>& list) {
    EXPECT_EQ(list.size(), 1u);
    return list.empty() ? V(NAN, NAN, NAN) : list.front();
}

TEST(ForceHelpers, AddForceAppendsScaledDirectionAndNoTorque) {
    RigidBody body;
    AddForce(V(0, 0, 1), 10.0f, &body);
    AddForce(V(1, -2, 0), 0.5f, &body);
    ASSERT_EQ(body.impulses.size(), 2u);
    EXPECT_TRUE(Near(body.impulses.front(), V(0, 0, 10)));
    EXPECT_TRUE(Near(body.impulses.back(), V(0.5f, -1, 0)));
    EXPECT_TRUE(body.angularImpulses.empty());
}

// The torque is F x (point - centre), force first.
TEST(ForceHelpers, AddForceAtPointTorqueTable) {
    struct Case {
        Vector3 direction;
        float scale;
        Vector3 point, centre;
        Vector3 torque;
    };
    const Case cases[] = {
        {V(1, 0, 0), 1, V(0, 1, 0), V(0, 0, 0), V(0, 0, 1)},     // x cross y = z
        {V(0, 1, 0), 2, V(1, 0, 0), V(0, 0, 0), V(0, 0, -2)},    // 2y cross x = -2z
        {V(0, 0, 1), 3, V(5, 5, 5), V(5, 5, 5), V(0, 0, 0)},     // at the centre: no turn
        {V(0, 0, 1), 1, V(2, 0, 0), V(1, 0, 0), V(0, 1, 0)},     // z cross x = y, arm from the centre
        {V(1, 0, 0), 1, V(1, 0, 0), V(0, 0, 0), V(0, 0, 0)},     // along the arm
    };
    for (const Case& c : cases) {
        RigidBody body;
        AddForceAtPoint(c.direction, c.scale, c.point, c.centre, &body);
        EXPECT_TRUE(Near(Only(body.impulses), V(c.direction.x * c.scale, c.direction.y * c.scale,
                                                 c.direction.z * c.scale)));
        EXPECT_TRUE(Near(Only(body.angularImpulses), c.torque));
    }
}

// A projectile flying into a resting body pushes it along its flight,
// whatever side the contact normal is written from, and harder the heavier
// the projectile is.
TEST(ForceHelpers, ContactImpulsePushesAlongTheIncomingMotion) {
    struct Case {
        Vector3 normal;
        Vector3 incoming;
    };
    const Case cases[] = {
        {V(-1, 0, 0), V(10, 0, 0)},  // normal facing the shot
        {V(1, 0, 0), V(10, 0, 0)},   // normal facing away
        {V(0, 0, 1), V(0, 0, -5)},   // from above
    };
    for (const Case& c : cases) {
        RigidBody body;
        body.mass = 10.0f;
        body.restitution = 0.2f;
        const Vector3 point{0, 0, 0};
        ApplyContactImpulse(point, c.normal, c.incoming, 1.0f, 0.5f, point, &body);
        const Vector3 push = Only(body.impulses);
        EXPECT_GT(Dot(push, c.incoming), 0.0f);
        // j = -(e1 e2 + 1) s / (1/m1 + 1/m2) with s = -(w . n).
        const float s = -Dot(c.incoming, c.normal);
        const float j = -(0.2f * 0.5f + 1.0f) * s / (0.1f + 1.0f);
        EXPECT_TRUE(Near(push, V(c.normal.x * j, c.normal.y * j, c.normal.z * j)));
    }
}

TEST(ForceHelpers, ContactImpulseOffCentreTurnsTheBody) {
    RigidBody body;
    body.mass = 10.0f;
    // Hit on the +y side of the centre, pushed along +x: the torque is
    // F x arm, so +x cross +y turns it about +z.
    ApplyContactImpulse(V(0, 1, 0), V(1, 0, 0), V(20, 0, 0), 2.0f, 1.0f, V(0, 0, 0), &body);
    const Vector3 torque = Only(body.angularImpulses);
    EXPECT_GT(torque.z, 0.0f);
    EXPECT_FLOAT_EQ(torque.x, 0.0f);
}

TEST(ForceHelpers, ContactImpulseOfABodyMovingAwayPullsItBack) {
    // Already leaving faster than the projectile: the response opposes the
    // separation as the formula says (the sign follows the relative speed).
    RigidBody body;
    body.mass = 1.0f;
    body.velocity = V(30, 0, 0);
    ApplyContactImpulse(V(0, 0, 0), V(1, 0, 0), V(10, 0, 0), 1.0f, 0.0f, V(0, 0, 0), &body);
    EXPECT_LT(Only(body.impulses).x, 0.0f);
}

// Masses of 0 (or not numbers) never bring infinities into the lists.
TEST(ForceHelpers, ContactImpulseWithoutMassQueuesNothing) {
    const float masses[][2] = {{0, 1}, {1, 0}, {0, 0}, {NAN, 1}, {1, -3}};
    for (const auto& m : masses) {
        RigidBody body;
        body.mass = m[0];
        ApplyContactImpulse(V(0, 0, 0), V(1, 0, 0), V(10, 0, 0), m[1], 1.0f, V(0, 0, 0), &body);
        EXPECT_TRUE(body.impulses.empty()) << m[0] << " " << m[1];
        EXPECT_TRUE(body.angularImpulses.empty());
    }
}

TEST(ForceHelpers, ContactImpulseMovesTheBodyOnceIntegrated) {
    RigidBody body;
    body.mass = 10.0f;
    body.gravityFactor = 0.0f;
    ApplyContactImpulse(V(0, 0, 0), V(-1, 0, 0), V(50, 0, 0), 1.0f, 1.0f, V(0, 0, 0), &body);
    IntegrateRigidBody(1.0f / 60.0f, &body, nullptr);
    EXPECT_GT(body.velocity.x, 0.0f);
    EXPECT_TRUE(body.impulses.empty());
}

TEST(ForceHelpers, VehicleTimedForceSpreadsOverItsDuration) {
    VehicleBody body;
    AddVehicleTimedForceAtPoint(V(1, 0, 0), 300.0f, V(0, 2, 0), V(0, 0, 0), 0.5f, &body);
    ASSERT_EQ(body.timedForces.size(), 1u);
    ASSERT_EQ(body.timedTorques.size(), 1u);
    const TimedVehicleForce& f = body.timedForces.front();
    const TimedVehicleForce& t = body.timedTorques.front();
    EXPECT_TRUE(Near(f.value, V(300, 0, 0)));
    EXPECT_FLOAT_EQ(f.remaining, 0.5f);
    EXPECT_TRUE(Near(f.valuePerSecond, V(600, 0, 0)));
    EXPECT_TRUE(Near(t.value, V(0, 0, 600)));  // 300x cross 2y
    EXPECT_TRUE(Near(t.valuePerSecond, V(0, 0, 1200)));
    EXPECT_TRUE(body.forces.empty());
}

}  // namespace
