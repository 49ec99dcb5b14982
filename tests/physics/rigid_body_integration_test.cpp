// Free rigid bodies: gravity and its exceptions, impulse lists, spin from
// the inertia tensor, attraction, prediction and the guards against bad
// masses, tensors and steps.
#include <cmath>
#include <limits>

#include "core/math/matrix.h"
#include "physics/dynamics_test_support.h"
#include "physics/inertia.h"
#include "physics/rigid_body.h"
#include "physics/rigid_body_dynamics.h"

using namespace dynamics_tests;

namespace {

// Not-a-number compares false with everything, so a guard written as mass <= 0 lets it through;
// the guards need cases for it of their own.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

struct FallCase {
    const char* name;
    float gravityFactor;
    unsigned char noGravity, resting, attracted;
    // Given as a positive number, while z points up, so the expected velocity is its negative.
    float expectedAcceleration;  // downwards
};

TEST(RigidBodyIntegration, FallsWithItsGravityFactorUnlessExempt) {
    const FallCase cases[] = {
        {"full gravity", 1.0f, 0, 0, 0, 9.8f},     {"half gravity", 0.5f, 0, 0, 0, 4.9f},
        {"double gravity", 2.0f, 0, 0, 0, 19.6f},  {"factor 0", 0.0f, 0, 0, 0, 0.0f},
        {"no-gravity byte", 1.0f, 1, 0, 0, 0.0f},  {"resting", 1.0f, 0, 1, 0, 0.0f},
    };
    for (const FallCase& c : cases)
        for (float dt : kGameSteps) {
            SCOPED_TRACE(testing::Message() << c.name << " dt " << dt);
            RigidBody body;
            body.position = V(3, 4, 100);
            body.gravityFactor = c.gravityFactor;
            body.noGravity = c.noGravity;
            body.resting = c.resting;
            const int steps = 20;
            // A null matrix is allowed: the body then moves without an orientation to turn.
            for (int i = 0; i < steps; ++i) IntegrateRigidBody(dt, &body, nullptr);
            // Explicit Euler: velocity first, then the position with it.
            const float a = c.expectedAcceleration;
            EXPECT_NEAR(body.velocity.z, -a * dt * steps, 1e-3f);
            // Step i adds i times a x dt x dt, and 1 + 2 + ... + 20 = 210. With a step of 0.01 and
            // full gravity that is 9.8 x 0.0001 x 210 = 0.2058 units of fall. Moving with the old
            // velocity would give 190 instead of 210.
            EXPECT_NEAR(body.position.z, 100.0f - a * dt * dt * steps * (steps + 1) / 2.0f, 1e-3f);
            EXPECT_FLOAT_EQ(body.position.x, 3.0f);
        }
}

TEST(RigidBodyIntegration, KeepsHorizontalVelocityWhileFalling) {
    RigidBody body;
    body.velocity = V(2, -1, 5);
    // Sixty steps of 1/60 make one second, so the horizontal distance equals the velocity and
    // gravity takes 9.8 off the upward 5.
    for (int i = 0; i < 60; ++i) IntegrateRigidBody(1.0f / 60.0f, &body, nullptr);
    EXPECT_NEAR(body.position.x, 2.0f, 1e-4f);
    EXPECT_NEAR(body.position.y, -1.0f, 1e-4f);
    EXPECT_NEAR(body.velocity.z, 5.0f - 9.8f, 1e-3f);
}

struct ImpulseCase {
    const char* name;
    // Each entry changes the velocity by itself divided by the mass, whatever the step: the two
    // entries of 4 give 4 / 2 + 4 / 2 = 4 at both step lengths.
    std::vector<Vector3> impulses;
    // An entry counts in full while its remaining time covers the step, and otherwise by remaining
    // / dt. 8 with 0.05 left in a step of 0.1 gives 8 / 2 x 0.5 = 2.
    std::vector<TimedImpulse> timed;
    float dt;
    Vector3 expectedChange;  // of the velocity, with mass 2 and gravity off
    // Times left on the entries that stay, in list order. An entry that lasts exactly the step
    // stays with 0 left and is dropped by the next step, where it adds nothing.
    std::vector<float> remainingAfter;
};

TEST(RigidBodyIntegration, SumsImpulseListsIntoVelocity) {
    const ImpulseCase cases[] = {
        {"one impulse", {V(4, 0, 0)}, {}, 0.1f, V(2, 0, 0), {}},
        {"twice, short step", {V(4, 0, 0), V(4, 0, 0)}, {}, 1.0f / 60.0f, V(4, 0, 0), {}},
        {"twice, long step", {V(4, 0, 0), V(4, 0, 0)}, {}, 0.1f, V(4, 0, 0), {}},
        {"opposite impulses cancel", {V(1, 2, 3), V(-1, -2, -3)}, {}, 0.1f, V(0, 0, 0), {}},
        {"timed, shorter than the step", {}, {{V(0, 8, 0), 0.05f}}, 0.1f, V(0, 2, 0), {}},
        {"timed, longer than the step", {}, {{V(0, 8, 0), 0.3f}}, 0.1f, V(0, 4, 0), {0.2f}},
        {"timed, exactly the step", {}, {{V(0, 8, 0), 0.1f}}, 0.1f, V(0, 4, 0), {0.0f}},
        {"timed, used up", {}, {{V(0, 8, 0), 0.0f}}, 0.1f, V(0, 0, 0), {}},
        {"mixed", {V(0, 0, 2)}, {{V(2, 0, 0), 1.0f}, {V(2, 0, 0), 0.025f}}, 0.1f, V(1.25f, 0, 1), {0.9f}},
    };
    for (const ImpulseCase& c : cases) {
        SCOPED_TRACE(c.name);
        RigidBody body;
        body.mass = 2.0f;
        body.gravityFactor = 0.0f;
        // Starting from a velocity other than zero shows that impulses are added to it and do not
        // replace it.
        body.velocity = V(1, 1, 1);
        body.impulses.assign(c.impulses.begin(), c.impulses.end());
        body.timedImpulses.assign(c.timed.begin(), c.timed.end());
        IntegrateRigidBody(c.dt, &body, nullptr);
        EXPECT_TRUE(Near(Minus(body.velocity, V(1, 1, 1)), c.expectedChange));
        // The list is emptied by the step, or the same push would act again on the next one.
        EXPECT_TRUE(body.impulses.empty());
        // The sizes must match before the loop below, which indexes the expected times by
        // position.
        ASSERT_EQ(body.timedImpulses.size(), c.remainingAfter.size());
        size_t i = 0;
        for (const TimedImpulse& t : body.timedImpulses) EXPECT_NEAR(t.remaining, c.remainingAfter[i++], 1e-6f);
    }
}

TEST(RigidBodyIntegration, EqualAndOppositeImpulsesConserveMomentum) {
    const float masses[][2] = {{1, 1}, {2, 5}, {10, 0.5f}, {3000, 1}};
    for (const auto& m : masses) {
        SCOPED_TRACE(testing::Message() << m[0] << " against " << m[1]);
        RigidBody a, b;
        a.mass = m[0];
        b.mass = m[1];
        a.gravityFactor = b.gravityFactor = 0.0f;
        a.velocity = V(1, 0, 0);
        b.velocity = V(-2, 1, 0);
        const Vector3 before{a.mass * a.velocity.x + b.mass * b.velocity.x,
                             a.mass * a.velocity.y + b.mass * b.velocity.y, 0};
        // With both masses 1, a goes from (1, 0, 0) to (4, -1, 2) and b from (-2, 1, 0) to (-5, 2,
        // -2). The sums stay at -1, 1 and 0.
        const Vector3 j{3, -1, 2};
        a.impulses.push_back(j);
        b.impulses.push_back(V(-j.x, -j.y, -j.z));
        IntegrateRigidBody(1.0f / 60.0f, &a, nullptr);
        IntegrateRigidBody(1.0f / 60.0f, &b, nullptr);
        // Rounding errors in momentum grow with the masses, so the tolerance does as well; a fixed
        // one would be too tight at mass 3000.
        const float tolerance = 1e-3f * (m[0] + m[1]);
        EXPECT_NEAR(a.mass * a.velocity.x + b.mass * b.velocity.x, before.x, tolerance);
        EXPECT_NEAR(a.mass * a.velocity.y + b.mass * b.velocity.y, before.y, tolerance);
        EXPECT_NEAR(a.mass * a.velocity.z + b.mass * b.velocity.z, 0.0f, tolerance);
    }
}

TEST(RigidBodyIntegration, ImpulseOnABodyAtRestGivesItsKineticEnergy) {
    // E = J^2 / 2m: the same impulse gives a light body more energy.
    const float masses[] = {0.5f, 1.0f, 10.0f, 3000.0f};
    for (float mass : masses) {
        RigidBody body;
        body.mass = mass;
        body.gravityFactor = 0.0f;
        body.impulses.push_back(V(0, 6, 8));  // |J| = 10
        IntegrateRigidBody(0.1f, &body, nullptr);
        // At mass 0.5 the speed is 10 / 0.5 = 20 and the energy 0.5 x 0.5 x 400 = 100, the same as
        // 100 / (2 x 0.5).
        const float energy = 0.5f * mass * Dot(body.velocity, body.velocity);
        EXPECT_NEAR(energy, 100.0f / (2.0f * mass), 1e-3f * 100.0f / mass) << "mass " << mass;
        // Without forces the body then coasts at that speed.
        const Vector3 p = body.position;
        // The impulse was used up in the first step, so this one only adds velocity x dt: 6 / mass
        // x 0.1 in y and 8 / mass x 0.1 in z.
        IntegrateRigidBody(0.1f, &body, nullptr);
        EXPECT_TRUE(Near(Minus(body.position, p), V(0, 0.6f / mass, 0.8f / mass), 1e-5f));
    }
}

// A box of mass M with half sizes (a, b, c) from its eight corners:
// moments M (b^2 + c^2), M (a^2 + c^2), M (a^2 + b^2).
TEST(RigidBodyIntegration, BoxSpinsAboutEachAxisByItsMoment) {
    const Vector3 half{1.0f, 0.5f, 0.25f};
    const float mass = 4.0f;
    // The values are 1.25, 4.25 and 5. All three differ, so a moment taken from the wrong axis is
    // noticed.
    const float moments[3] = {mass * (0.25f + 0.0625f), mass * (1.0f + 0.0625f), mass * (1.0f + 0.25f)};
    const Vector3 axes[3] = {V(1, 0, 0), V(0, 1, 0), V(0, 0, 1)};
    for (int axis = 0; axis < 3; ++axis) {
        SCOPED_TRACE(testing::Message() << "axis " << axis);
        RigidBody body;
        body.mass = mass;
        body.gravityFactor = 0.0f;
        // Corners and centre are both shifted by (5, 5, 5). The moments must come from distances
        // to the given centre, not to the origin.
        body.ComputeInertia(BoxCorners(V(5, 5, 5), half), V(5, 5, 5));
        // Steps of 4 through a 3 x 3 array pick the diagonal: entries 0, 4 and 8.
        EXPECT_NEAR(body.inertia.m[4 * axis], moments[axis], 1e-4f);
        const float l = 2.0f;
        body.angularImpulses.push_back(Vector3{axes[axis].x * l, axes[axis].y * l, axes[axis].z * l});
        Matrix3 r = Identity();
        IntegrateRigidBody(0.01f, &body, &r);
        const float w = l / moments[axis];
        EXPECT_TRUE(Near(body.angularVelocity, Vector3{axes[axis].x * w, axes[axis].y * w, axes[axis].z * w}));
        // The other two axes do not move; the two perpendicular ones turn.
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(r.m[4 * k], 1.0f, 1e-6f);
        // For axis 0 this is entry 5 (row 1, column 2) and the next check is entry 7 (row 2,
        // column 1). With the axes in columns, these signs mean that a positive spin turns
        // clockwise seen from the tip of its axis, the opposite of the right-hand rule. Torque
        // code must use the same sense.
        EXPECT_NEAR(r.m[3 * ((axis + 1) % 3) + ((axis + 2) % 3)], 0.01f * w, 1e-5f);
        EXPECT_NEAR(r.m[3 * ((axis + 2) % 3) + ((axis + 1) % 3)], -0.01f * w, 1e-5f);
    }
}

TEST(RigidBodyIntegration, SpinFollowsTheBodyAxesWhenTurned) {
    // Long along its own x; turned a quarter about z that axis is world y,
    // so an angular impulse about world y meets the small moment.
    RigidBody body;
    body.mass = 1.0f;
    body.gravityFactor = 0.0f;
    body.ComputeInertia(BoxCorners(V(0, 0, 0), V(2.0f, 0.1f, 0.1f)), V(0, 0, 0));
    // Half sizes 2, 0.1 and 0.1 at mass 1 give 0.01 + 0.01 = 0.02 about the long axis and 4 + 0.01
    // = 4.01 about the others.
    const float smallMoment = 0.02f, largeMoment = 4.01f;
    Matrix3 r = RotationZ(kPi / 2);
    body.angularImpulses.push_back(V(0, 1, 0));
    // With a step of 0 the angular impulse still acts but the matrix does not turn, so the second
    // push below meets the same orientation. If the turn were ignored, this push would give 1 /
    // 4.01, about 0.25, instead of 50.
    IntegrateRigidBody(0.0f, &body, &r);
    EXPECT_TRUE(Near(body.angularVelocity, V(0, 1.0f / smallMoment, 0), 1e-2f));
    // Cleared so that the second result comes from the second push alone.
    body.angularVelocity = V(0, 0, 0);
    body.angularImpulses.push_back(V(1, 0, 0));
    IntegrateRigidBody(0.0f, &body, &r);
    EXPECT_TRUE(Near(body.angularVelocity, V(1.0f / largeMoment, 0, 0), 1e-4f));
}

TEST(RigidBodyIntegration, PushAtOneEndTurnsThatEndAlongThePush) {
    // Torque of a force F at arm r is F x r (the convention of the passes).
    RigidBody body;
    body.gravityFactor = 0.0f;
    body.ComputeInertia(BoxCorners(V(0, 0, 0), V(1, 1, 1)), V(0, 0, 0));
    const Vector3 f{0, 1, 0}, arm{1, 0, 0};
    // Here F x r is (0, 0, -1). That negative spin about z raises entry 3, because a positive one
    // lowers it. With r x F the end would turn against the push.
    body.angularImpulses.push_back(V(f.y * arm.z - f.z * arm.y, f.z * arm.x - f.x * arm.z, f.x * arm.y - f.y * arm.x));
    Matrix3 r = Identity();
    IntegrateRigidBody(0.05f, &body, &r);
    // The body's x axis (first column) tips toward +y.
    EXPECT_GT(r.m[3], 0.0f);
    // Entry 6 is the z part of the same column; a push within the x-y plane must not tilt the axis
    // out of it.
    EXPECT_NEAR(r.m[6], 0.0f, 1e-6f);
}

TEST(RigidBodyIntegration, AttractedBodyMovesAShareAndStops) {
    const float steps[] = {4.0f, 2.0f, 1.0f, 0.0f};
    for (float n : steps) {
        RigidBody body;
        body.velocity = V(8, 0, 4);
        body.attracted = 1;
        body.attractSteps = n;
        IntegrateRigidBody(0.1f, &body, nullptr);
        // The body covers velocity x dt / n. With 4 steps left that is 0.8 / 4 = 0.2 in x. At 1 or
        // below it goes the whole way, which also keeps a count of 0 out of the division.
        const float share = n > 1.0f ? 1.0f / n : 1.0f;
        EXPECT_TRUE(Near(body.position, V(0.8f * share, 0, 0.4f * share))) << "steps " << n;  // no gravity
        EXPECT_TRUE(Near(body.velocity, V(0, 0, 0)));
        // Both the velocity and the flag are cleared, so one request of attraction lasts for one
        // step and has to be set again for the next.
        EXPECT_EQ(body.attracted, 0);
    }
}

TEST(RigidBodyIntegration, RestingBodyStaysPutAndWakesOnAnImpulse) {
    RigidBody body;
    body.position = V(1, 2, 3);
    body.resting = 1;
    for (int i = 0; i < 600; ++i) IntegrateRigidBody(1.0f / 60.0f, &body, nullptr);
    // Ten seconds of steps with a tolerance of 0: the position must not drift by even a rounding
    // error.
    EXPECT_TRUE(Near(body.position, V(1, 2, 3), 0.0f));
    // An impulse still moves it (the passes clear the flag with every push).
    body.impulses.push_back(V(0, 0, 2));
    IntegrateRigidBody(0.1f, &body, nullptr);
    // The push gives 2 x 0.1 = 0.2 of height. Gravity would have taken off another 0.098, so it
    // stays out while the resting flag is set.
    EXPECT_NEAR(body.position.z, 3.2f, 1e-5f);
}

TEST(RigidBodyIntegration, PredictionLeavesTheBodyAlone) {
    RigidBody body;
    body.mass = 2.0f;
    body.position = V(0, 0, 10);
    body.velocity = V(1, 0, 0);
    body.impulses.push_back(V(0, 20, 0));
    body.timedImpulses.push_back({V(0, 0, 20), 0.05f});
    body.angularImpulses.push_back(V(5, 5, 5));
    PredictRigidBody(0.1f, &body);
    // Impulses taken as forces (x dt), the timed one at half weight, gravity.
    EXPECT_TRUE(Near(body.predictedVelocity, V(1, 1, 0.5f - 0.98f)));
    EXPECT_TRUE(Near(body.predictedPosition, V(0.1f, 0.1f, 10.0f + 0.1f * (0.5f - 0.98f))));
    EXPECT_TRUE(Near(body.position, V(0, 0, 10), 0.0f));
    EXPECT_TRUE(Near(body.velocity, V(1, 0, 0), 0.0f));
    // The lists and the remaining time are as before, so a real step after the prediction still
    // finds every push.
    EXPECT_EQ(body.impulses.size(), 1u);
    ASSERT_EQ(body.timedImpulses.size(), 1u);
    EXPECT_FLOAT_EQ(body.timedImpulses.front().remaining, 0.05f);
    EXPECT_EQ(body.angularImpulses.size(), 1u);
    EXPECT_TRUE(Near(body.angularVelocity, V(0, 0, 0), 0.0f));

    body.attracted = 1;
    body.attractSteps = 2;
    body.impulses.clear();
    body.timedImpulses.clear();
    PredictRigidBody(0.1f, &body);
    // Half of 1 x 0.1 is covered, as in a real step with two steps left. The predicted velocity is
    // 0, but the attracted flag stays set for the step that does the move.
    EXPECT_TRUE(Near(body.predictedPosition, V(0.05f, 0, 10)));
    EXPECT_TRUE(Near(body.predictedVelocity, V(0, 0, 0)));
    EXPECT_EQ(body.attracted, 1);
}

// Bad values from outside must never leave the body without a position.
struct BadMassCase {
    const char* name;
    float mass;
};

TEST(RigidBodyIntegration, MassThatIsNotPositiveTakesNoImpulse) {
    const BadMassCase cases[] = {{"zero", 0.0f}, {"negative", -3.0f}, {"not a number", kNaN}, {"infinite", kInf}};
    for (const BadMassCase& c : cases) {
        SCOPED_TRACE(c.name);
        RigidBody body;
        body.mass = c.mass;
        // Dividing by these masses would give infinity, a push backwards or not-a-number; in each
        // case the velocity is expected to gain nothing from either list.
        body.impulses.push_back(V(5, 0, 0));
        body.timedImpulses.push_back({V(5, 0, 0), 1.0f});
        IntegrateRigidBody(0.1f, &body, nullptr);
        EXPECT_TRUE(Finite(body.velocity));
        EXPECT_FLOAT_EQ(body.velocity.x, 0.0f);
        EXPECT_NEAR(body.velocity.z, -0.98f, 1e-5f);  // gravity does not depend on mass
        // The entry is removed even though it had no effect, so pushes do not pile up and act
        // later if the mass becomes valid.
        EXPECT_TRUE(body.impulses.empty());
    }
}

struct BadStepCase {
    const char* name;
    float dt;
    // The step that SafeStep makes of dt: 0 for not-a-number and anything negative,
    // MaxIntegrationStep for anything too long.
    float usedStep;
};

TEST(RigidBodyIntegration, BadStepsAreMadeSafe) {
    const BadStepCase cases[] = {{"not a number", kNaN, 0.0f},     {"negative", -0.5f, 0.0f},
                                 {"minus infinity", -kInf, 0.0f},  {"infinite", kInf, MaxIntegrationStep},
                                 {"a stall", 1.0e6f, MaxIntegrationStep}, {"zero", 0.0f, 0.0f}};
    for (const BadStepCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SafeStep(c.dt), c.usedStep);
        RigidBody body;
        body.position = V(0, 0, 50);
        body.velocity = V(1, 0, 0);
        body.angularVelocity = V(0, 0, 1);
        body.impulses.push_back(V(0, 1, 0));
        body.timedImpulses.push_back({V(0, 0, 3), 0.5f});
        Matrix3 r = Identity();
        IntegrateRigidBody(c.dt, &body, &r);
        EXPECT_TRUE(Finite(body.position));
        EXPECT_TRUE(Finite(body.velocity));
        EXPECT_TRUE(Matrix3IsFinite(r));
        // The plain impulse always applies; the timed one only over time.
        EXPECT_NEAR(body.velocity.y, 1.0f, 1e-6f);
        const float h = c.usedStep;
        // The share is 1 while the entry's 0.5 covers the step, and 0.5 / h beyond that. A step of
        // 0 is handled first, since it gives no share and would divide by zero.
        const float timedShare = h > 0.0f ? (h <= 0.5f ? 1.0f : 0.5f / h) : 0.0f;
        EXPECT_NEAR(body.velocity.z, 3.0f * timedShare - 9.8f * h, 1e-4f);
        EXPECT_NEAR(body.position.x, h, 1e-6f);
        // The entry goes only when the step is longer than its 0.5; a step of 0 leaves it waiting.
        EXPECT_EQ(body.timedImpulses.size(), h > 0.0f && h > 0.5f ? 0u : 1u);
    }
}

TEST(RigidBodyIntegration, EntryThatIsNotANumberIsDropped) {
    RigidBody body;
    body.gravityFactor = 0.0f;
    body.impulses.push_back(V(kNaN, 0, 0));
    body.angularImpulses.push_back(V(0, kInf, 0));
    body.ComputeInertia(BoxCorners(V(0, 0, 0), V(1, 1, 1)), V(0, 0, 0));
    Matrix3 r = Identity();
    // One such value added to a velocity would stay in it for good, since every later sum would be
    // spoiled too. The entries must be left out before they are summed.
    IntegrateRigidBody(0.1f, &body, &r);
    EXPECT_TRUE(Near(body.velocity, V(0, 0, 0), 0.0f));
    EXPECT_TRUE(Near(body.angularVelocity, V(0, 0, 0), 0.0f));
    // Tolerance 0: with no spin left, the matrix must come back unchanged.
    EXPECT_TRUE(NearMatrix(r, Identity(), 0.0f));
}

}  // namespace
