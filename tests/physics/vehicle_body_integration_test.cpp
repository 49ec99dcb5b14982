// Vehicle bodies: the sub-step integrator with its anti-roll guard and
// re-orthonormalisation, the list-summing variants and the inertia of the
// body record.
#include <cmath>
#include <limits>
#include <string>

#include "core/math/matrix.h"
#include "physics/dynamics_test_support.h"
#include "physics/inertia.h"
#include "physics/rigid_body_dynamics.h"
#include "physics/vehicle_body.h"

using namespace dynamics_tests;

namespace {

// The nine values fill the matrix row by row, so the diagonal lands in m[0], m[4] and m[8]. The
// arguments are inverses: a moment of 1000 is passed as 1/1000.
VehicleBody BodyWithInverseInertia(float ixx, float iyy, float izz) {
    VehicleBody b;
    b.inverseInertia = Matrix3{{ixx, 0, 0, 0, iyy, 0, 0, 0, izz}};
    return b;
}

struct LinearCase {
    const char* name;
    Vector3 impulse, force;
    float dt;
    Vector3 expectedVelocity;
};

TEST(VehicleBodyIntegration, ImpulseAndForceChangeTheVelocity) {
    // The body's mass is 3000. An impulse is divided by it without dt, so 3000 gives 1 even in a
    // step of 0; a force is scaled by dt first, so 30000 over 0.01 gives 0.1.
    const LinearCase cases[] = {
        {"impulse, no dt", V(3000, 0, 0), V(0, 0, 0), 0.03f, V(1, 0, 0)},
        {"impulse in a sub-step of 0", V(0, 1500, 0), V(0, 0, 0), 0.0f, V(0, 0.5f, 0)},
        {"force over a sub-step", V(0, 0, 0), V(0, 3000, 0), 0.03f, V(0, 0.03f, 0)},
        {"both", V(-6000, 0, 0), V(0, 0, 30000), 0.01f, V(-2, 0, 0.1f)},
    };
    for (const LinearCase& c : cases) {
        SCOPED_TRACE(c.name);
        VehicleBody b;
        b.position = V(1, 2, 3);
        IntegrateVehicleBody(&b, c.dt, c.impulse, V(0, 0, 0), c.force);
        EXPECT_TRUE(Near(b.velocity, c.expectedVelocity));
        // The position moves by the new velocity, not the old one: in the last case x goes from 1
        // to 1 - 2 x 0.01 = 0.98.
        EXPECT_TRUE(Near(b.position, V(1 + c.expectedVelocity.x * c.dt, 2 + c.expectedVelocity.y * c.dt,
                                       3 + c.expectedVelocity.z * c.dt)));
        EXPECT_TRUE(NearMatrix(b.orientation, Identity(), 0.0f));
    }
}

TEST(VehicleBodyIntegration, GroundImpulseHoldsItAtRestAgainstGravity) {
    for (float dt : kGameSteps) {
        VehicleBody b;
        b.position = V(0, 0, 2);
        const Vector3 weight{0, 0, -9.8f * b.mass};
        // The impulse carries dt and the weight does not, since the integrator scales only forces.
        // At a dt of 0.1 the impulse is 2940 and the weight of 29400 gives -2940, so they cancel
        // in each step and only rounding is left to drift.
        for (int i = 0; i < 600; ++i)
            IntegrateVehicleBody(&b, dt, V(0, 0, 9.8f * b.mass * dt), V(0, 0, 0), weight);
        EXPECT_TRUE(Near(b.velocity, V(0, 0, 0), 1e-3f)) << "dt " << dt;
        EXPECT_TRUE(Near(b.position, V(0, 0, 2), 1e-2f)) << "dt " << dt;
    }
}

TEST(VehicleBodyIntegration, AngularImpulseActsThroughTheTurnedTensor) {
    VehicleBody b = BodyWithInverseInertia(1.0f / 1000, 1.0f / 4000, 1.0f / 5000);
    b.orientation = RotationZ(kPi / 2);  // the body's x axis along world y
    // A step of 0 applies the impulse without turning the body, so the world tensor still belongs
    // to the orientation set above. World y is the body's x here, giving 2000 / 1000 = 2; with the
    // tensor left unturned it would be 2000 / 4000 = 0.5.
    IntegrateVehicleBody(&b, 0.0f, V(0, 0, 0), V(0, 2000, 0), V(0, 0, 0));
    EXPECT_TRUE(Near(b.angularVelocity, V(0, 2, 0), 1e-4f));
    EXPECT_NEAR(b.worldInverseInertia.m[0], 1.0f / 4000, 1e-8f);
    EXPECT_NEAR(b.worldInverseInertia.m[4], 1.0f / 1000, 1e-8f);
    EXPECT_NEAR(b.worldInverseInertia.m[8], 1.0f / 5000, 1e-8f);
}

// Where turns is false the guard refuses the step: the orientation stays as it was and the whole
// spin, yaw included, drops to a tenth.
struct RollCase {
    const char* name;
    float tilt;  // about x, radians
    Vector3 spin;
    float dt;
    bool turns;
};

TEST(VehicleBodyIntegration, AntiRollGuardKeepsTheUpAxisNearVertical) {
    const float tilt = kPi / 6;  // up.z 0.866
    // A first-order step changes up.z by about spin x dt x sin(tilt), and sin(tilt) is 0.5. A spin
    // of -3 over 0.03 gives 0.866 - 0.045 = 0.821, which passes the 0.8 limit; over 0.1 it gives
    // 0.866 - 0.15 = 0.716, which is refused.
    const RollCase cases[] = {
        {"small roll further over", tilt, V(-0.5f, 0, 0), 0.1f, true},
        {"roll that tips past 0.8", tilt, V(-5, 0, 0), 0.1f, false},
        {"roll back toward upright", tilt, V(5, 0, 0), 0.1f, true},
        {"roll in a short sub-step", tilt, V(-3, 0, 0), 0.03f, true},
        {"the same roll in a long step", tilt, V(-3, 0, 0), 0.1f, false},
        {"roll and yaw together", tilt, V(-5, 0, 2), 0.1f, false},
        // A first-order step from level keeps up.z at 1.
        {"hard pitch from level", 0.0f, V(0, 12, 0), 0.03f, true},
        {"yaw on a tilt", tilt, V(0, 0, 3), 0.03f, true},
    };
    for (const RollCase& c : cases) {
        SCOPED_TRACE(c.name);
        VehicleBody b;
        b.orientation = RotationX(c.tilt);
        b.angularVelocity = c.spin;
        const Matrix3 before = b.orientation;
        IntegrateVehicleBody(&b, c.dt, V(0, 0, 0), V(0, 0, 0), V(0, 0, 0));
        if (c.turns) {
            EXPECT_LT(OrthonormalError(b.orientation), 1e-5f);
            EXPECT_GE(b.orientation.m[8], 0.8f);
            EXPECT_TRUE(Near(b.angularVelocity, c.spin, 0.0f));
        } else {
            // A tolerance of 0 asks for the very matrix from before the step, not one turned and
            // then turned back.
            EXPECT_TRUE(NearMatrix(b.orientation, before, 0.0f));
            EXPECT_TRUE(Near(b.angularVelocity, V(c.spin.x * 0.1f, c.spin.y * 0.1f, c.spin.z * 0.1f), 1e-6f));
        }
    }
}

TEST(VehicleBodyIntegration, SteadyYawStaysARotationAtGameSteps) {
    for (float dt : kGameSteps) {
        VehicleBody b;
        b.angularVelocity = V(0, 0, 1);
        const int steps = int(std::lround(1.0f / dt));
        for (int i = 0; i < steps; ++i) IntegrateVehicleBody(&b, dt, V(0, 0, 0), V(0, 0, 0), V(0, 0, 0));
        EXPECT_LT(OrthonormalError(b.orientation), 1e-5f) << "dt " << dt;
        // One second at 1 rad/s, x axis turning toward -y (the skew
        // convention); first-order steps are off by a little per step.
        const float turned = std::atan2(-b.orientation.m[3], b.orientation.m[0]);
        // A first-order step turns by atan(dt), a little less than dt. At 0.1 that is about
        // 0.0997, so ten steps reach 0.997, well inside the allowance of 0.015.
        EXPECT_NEAR(turned, 1.0f, 0.15f * dt) << "dt " << dt;
        EXPECT_NEAR(b.orientation.m[8], 1.0f, 1e-5f) << "dt " << dt;
    }
}

TEST(VehicleBodyIntegration, BadMassAndValuesLeaveItFinite) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    VehicleBody b = BodyWithInverseInertia(0.001f, 0.001f, 0.001f);
    b.mass = 0.0f;
    // With a mass of 0 neither the impulse nor the force may move the body, and no division by
    // zero may reach the velocity.
    IntegrateVehicleBody(&b, 0.03f, V(100, 0, 0), V(0, 0, 0), V(0, 100, 0));
    EXPECT_TRUE(Near(b.velocity, V(0, 0, 0), 0.0f));
    // The mass is restored so that the bad vectors are tested on their own. The second call
    // repeats them with a good dt, because a step dropped for its dt alone would not show how they
    // are handled.
    b.mass = 3000.0f;
    IntegrateVehicleBody(&b, nan, V(nan, 0, 0), V(0, nan, 0), V(0, 0, nan));
    IntegrateVehicleBody(&b, 0.03f, V(nan, 0, 0), V(0, nan, 0), V(0, 0, nan));
    EXPECT_TRUE(Finite(b.velocity));
    EXPECT_TRUE(Finite(b.angularVelocity));
    EXPECT_TRUE(Finite(b.position));
    EXPECT_TRUE(Matrix3IsFinite(b.orientation));
}

// The list-summing variants.
VehicleBody BodyWithLists() {
    // Each linear source has its own axis, so a wrong velocity shows which list went wrong: the
    // timed push acts on x, the impulse on y and the plain force on z.
    VehicleBody b = BodyWithInverseInertia(0.001f, 0.001f, 0.001f);
    b.forces.push_back(V(0, 0, 3000));
    b.torques.push_back(V(0, 0, 5000));
    // An explosion push: applied whole in the next step, then gone.
    const Vector3 push{3000, 0, 0};
    const float duration = 0.00001f;
    // The rate is 3000 / 0.00001 = 3e8, so it must act only for the time it has left, not for the
    // whole step, to add up to 3000.
    b.timedForces.push_back({push, duration, V(push.x / duration, 0, 0)});
    // A push lasting a second: a tenth of it in a step of 0.1.
    b.timedTorques.push_back({V(0, 0, 1000), 1.0f, V(0, 0, 1000)});
    b.impulses.push_back(V(0, 3000, 0));
    b.angularImpulses.push_back(V(0, 0, 500));
    return b;
}

TEST(VehicleBodyIntegration, FromListsSumsTheForceListsAndTurnsTheGivenOrientation) {
    VehicleBody b = BodyWithLists();
    Matrix3 r = Identity();
    std::string title;
    IntegrateVehicleBodyFromLists(0.1f, &b, &r, &title);
    // Forces x dt, the push whole, no impulses.
    EXPECT_TRUE(Near(b.velocity, V(1, 0, 0.1f), 1e-4f));
    EXPECT_TRUE(Near(b.angularVelocity, V(0, 0, 0.6f), 1e-5f));  // (5000 x 0.1 + 100) x 0.001
    EXPECT_TRUE(b.forces.empty());
    EXPECT_TRUE(b.torques.empty());
    EXPECT_TRUE(b.timedForces.empty());
    ASSERT_EQ(b.timedTorques.size(), 1u);
    EXPECT_NEAR(b.timedTorques.front().remaining, 0.9f, 1e-6f);
    // This variant leaves both impulse lists alone, neither applied nor emptied, which is why the
    // y velocity above is 0.
    EXPECT_EQ(b.impulses.size(), 1u);
    EXPECT_EQ(b.angularImpulses.size(), 1u);
    EXPECT_TRUE(Near(b.position, V(0.1f, 0, 0.01f), 1e-5f));
    // The turned orientation is stored with its flattened heading.
    EXPECT_TRUE(NearMatrix(b.orientation, r, 0.0f));
    // One first-order step of 0.6 x 0.1. The matrix is not made orthonormal again here, so m[0] is
    // still 1 in the heading below.
    EXPECT_NEAR(r.m[3], -0.06f, 1e-6f);
    EXPECT_NEAR(b.headingAngle, std::atan2(-0.06f, 1.0f), 1e-5f);
    EXPECT_NEAR(Length(b.heading), 1.0f, 1e-6f);
    EXPECT_EQ(title, "0.000000 0.000000 0.600000 0 1");
}

TEST(VehicleBodyIntegration, WithHeadingKeepsItsOwnOrientationARotation) {
    VehicleBody b = BodyWithLists();
    b.torques.front() = V(0, 0, 4000);
    // Ten steps let errors pile up if the orientation were not made a rotation again. A positive
    // yaw makes m[3] negative, so the heading angle falls below zero.
    for (int i = 0; i < 10; ++i) IntegrateVehicleBodyWithHeading(&b, 0.1f);
    EXPECT_LT(OrthonormalError(b.orientation), 1e-5f);
    EXPECT_NEAR(b.headingAngle, std::atan2(b.orientation.m[3], b.orientation.m[0]), 1e-5f);
    EXPECT_LT(b.headingAngle, -0.5f);
}

TEST(VehicleBodyIntegration, ApplyListsChangesVelocitiesOnly) {
    VehicleBody b = BodyWithLists();
    b.position = V(5, 5, 5);
    ApplyVehicleBodyLists(&b, 0.1f);
    // Here the impulses count as well: 3000 / 3000 gives the 1 in y, and the spin is (5000 x 0.1 +
    // 100 + 500) x 0.001 = 1.1.
    EXPECT_TRUE(Near(b.velocity, V(1, 1, 0.1f), 1e-4f));
    EXPECT_TRUE(Near(b.angularVelocity, V(0, 0, 1.1f), 1e-5f));
    EXPECT_TRUE(b.impulses.empty() && b.angularImpulses.empty() && b.forces.empty() && b.torques.empty());
    EXPECT_TRUE(Near(b.position, V(5, 5, 5), 0.0f));
    EXPECT_TRUE(NearMatrix(b.orientation, Identity(), 0.0f));
}

struct InertiaCase {
    const char* name;
    Vector3 half;
    Vector3 expectedInverse;  // diagonal, after small entries are zeroed
};

TEST(VehicleBodyIntegration, InertiaFromTheCollisionGeometry) {
    // The squares are of half extents, as if the mass sat in the box's corners. The small car has
    // 3000 x (0.25 + 0.25) = 1500 about x. The long car has 3000 x (4.84 + 0.64) = 16440 about y,
    // whose inverse of about 0.00006 is under the cut and becomes 0.
    const InertiaCase cases[] = {
        // 3000 (b^2 + c^2) and so on.
        {"small car", V(1.0f, 0.5f, 0.5f), V(1.0f / 1500, 1.0f / 3750, 1.0f / 3750)},
        // Moments above 10000 fall below the 0.0001 cut.
        {"long car", V(2.2f, 1.0f, 0.8f), V(1.0f / 4920, 0.0f, 0.0f)},
    };
    for (const InertiaCase& c : cases) {
        SCOPED_TRACE(c.name);
        VehicleBody b;
        b.orientation = RotationZ(kPi / 2);
        b.ComputeInertia(BoxCorners(V(0, 0, 1), c.half), V(0, 0, 1));
        const Vector3 h = c.half;
        EXPECT_NEAR(b.inertia.m[0], 3000 * (h.y * h.y + h.z * h.z), 0.05f);
        EXPECT_NEAR(b.inverseInertia.m[0], c.expectedInverse.x, 1e-8f);
        EXPECT_NEAR(b.inverseInertia.m[4], c.expectedInverse.y, 1e-8f);
        EXPECT_NEAR(b.inverseInertia.m[8], c.expectedInverse.z, 1e-8f);
        // The quarter turn about z swaps the x and y entries in world space, while the body-space
        // values above keep their places.
        EXPECT_NEAR(b.worldInverseInertia.m[0], c.expectedInverse.y, 1e-8f);
        EXPECT_NEAR(b.worldInverseInertia.m[4], c.expectedInverse.x, 1e-8f);
    }
}

TEST(VehicleBodyIntegration, NewBodyHasTheDriveTrainValues) {
    const VehicleBody b;
    EXPECT_EQ(b.mass, 3000.0f);
    // Each axle carries half the weight: 3000 x 9.8 / 2 = 14700. A change of the default mass has
    // to change these too.
    EXPECT_EQ(b.rearAxleLoad, 14700.0f);
    EXPECT_EQ(b.frontAxleLoad, 14700.0f);
    EXPECT_EQ(b.gear, 1);
    EXPECT_EQ(b.gearRatios[0], -3.5f);
    EXPECT_EQ(b.gearRatios[5], 0.94f);
    EXPECT_TRUE(NearMatrix(b.orientation, Identity(), 0.0f));
    EXPECT_TRUE(NearMatrix(b.inverseInertia, Matrix3{}, 0.0f));
}

}  // namespace
