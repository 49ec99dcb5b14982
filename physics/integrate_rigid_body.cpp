// Free rigid bodies, and the step and orientation helpers every integrator
// shares.
#include <cmath>

#include "core/math/matrix.h"
#include "core/math/quaternion.h"
#include "physics/dynamics_internal.h"
#include "physics/inertia.h"
#include "physics/rigid_body.h"
#include "physics/rigid_body_dynamics.h"

using namespace dynamics;

// Advances a free rigid body by one step and supplies the step, mass and orientation helpers. A
// step that is not positive becomes 0 and a long one is capped at MaxIntegrationStep.
// IntegrateRigidBody turns queued impulses into velocity and spin, then moves the body with the
// new velocity, so the order of these updates affects the result. PredictRigidBody follows the
// linear motion on copies and stores only the predicted position and velocity.
float SafeStep(float dt) {
    if (!(dt > 0.0f)) return 0.0f;  // negative or not a number
    return dt < MaxIntegrationStep ? dt : MaxIntegrationStep;
}

// A tiny, negative, infinite or NaN mass gives 0, so impulses leave such a body's velocity
// unchanged. A mass of 4 gives 0.25.
float SafeInverseMass(float mass) {
    if (!(mass > MathEpsilon) || !std::isfinite(mass)) return 0.0f;
    return 1.0f / mass;
}

// First-order turn: dt times the skew product is added to r, which stretches it slightly. From
// identity with w = (0, 0, 1) and dt 0.1, the first row gets length sqrt(1.01), about 1.005, so
// repeated turns drift until OrthonormalizeOrientation is applied.
void SkewUpdateOrientation(Matrix3* r, const Vector3& w, float dt) {
    const Matrix3 skew{{0.0f, w.z, -w.y, -w.z, 0.0f, w.x, w.y, -w.x, 0.0f}};
    Matrix3 turn;
    Matrix3Multiply(&turn, skew, *r);
    for (int i = 0; i < 9; ++i) r->m[i] += dt * turn.m[i];
}

// Going through a unit quaternion removes scale and shear. On false *r is untouched, so the caller
// can keep or restore its own orientation.
bool OrthonormalizeOrientation(Matrix3* r) {
    Quaternion q;
    QuaternionFromMatrix3(&q, *r);
    const float length2 = q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z;
    if (!(length2 > MathEpsilon) || !std::isfinite(length2)) return false;
    QuaternionNormalize(q, &q);
    Matrix3 rotation;
    QuaternionToMatrix3(q, &rotation);
    if (!Matrix3IsFinite(rotation)) return false;
    *r = rotation;
    return true;
}

namespace {

const Matrix3 kIdentity{{1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f}};

bool FallsFreely(const RigidBody& b) {
    return b.gravityFactor != 0.0f && !b.resting && !b.attracted && !b.noGravity;
}

}  // namespace

void IntegrateRigidBody(float dt, RigidBody* b, Matrix3* orientation) {
    dt = SafeStep(dt);
    // Refers to the caller's matrix, so the inertia below uses the orientation from before this
    // step's turn.
    const Matrix3& r = orientation ? *orientation : kIdentity;

    Vector3 impulse{0.0f, 0.0f, 0.0f}, angularImpulse{0.0f, 0.0f, 0.0f};
    if (!b->impulses.empty() || !b->timedImpulses.empty() || !b->angularImpulses.empty() ||
        !b->timedAngularImpulses.empty()) {
        impulse = Add(SumPlain(b->impulses), SumTimed(b->timedImpulses, dt, true));
        b->impulses.clear();
        angularImpulse = Add(SumPlain(b->angularImpulses), SumTimed(b->timedAngularImpulses, dt, true));
        b->angularImpulses.clear();
    }
    // List entries are impulses: no dt.
    b->velocity = Add(b->velocity, Mul(FiniteOrZero(impulse), SafeInverseMass(b->mass)));

    angularImpulse = FiniteOrZero(angularImpulse);
    if (!IsZero(angularImpulse)) {
        WorldInverseInertia(&b->worldInverseInertia, r, b->inverseInertia);
        Vector3 spin;
        Matrix3TransformVector(&spin, b->worldInverseInertia, angularImpulse);
        b->angularVelocity = Add(b->angularVelocity, FiniteOrZero(spin));
    }

    if (FallsFreely(*b)) b->velocity.z -= b->gravityFactor * dt * Gravity;
    // Spreads the attraction over several steps: a velocity of 10 with attractSteps 5 moves the
    // body at 2.
    if (b->attracted && b->attractSteps > 1.0f) b->velocity = Mul(b->velocity, 1.0f / b->attractSteps);

    if (orientation && !IsZero(b->angularVelocity)) SkewUpdateOrientation(orientation, b->angularVelocity, dt);

    b->position = Add(b->position, Mul(b->velocity, dt));
    // Attraction lasts one step. Its velocity is dropped after the move and the flag reset, so it
    // must be set again for the next step.
    if (b->attracted) b->velocity = Vector3{0.0f, 0.0f, 0.0f};
    b->attracted = 0;
}

void PredictRigidBody(float dt, RigidBody* b) {
    dt = SafeStep(dt);
    Vector3 position = b->position, velocity = b->velocity;
    const Vector3 sum = Add(SumPlain(b->impulses), SumTimed(b->timedImpulses, dt, false));
    velocity = Add(velocity, Mul(FiniteOrZero(sum), SafeInverseMass(b->mass) * dt));
    if (FallsFreely(*b)) velocity.z -= b->gravityFactor * dt * Gravity;
    if (b->attracted && b->attractSteps > 1.0f) velocity = Mul(velocity, 1.0f / b->attractSteps);
    position = Add(position, Mul(velocity, dt));
    if (b->attracted) velocity = Vector3{0.0f, 0.0f, 0.0f};
    b->predictedPosition = position;
    b->predictedVelocity = velocity;
}
