// A soldier's motion record: forces, running along the walk direction with
// the slope factor, falling.
#include <cmath>

#include "core/math/vector.h"
#include "physics/dynamics_internal.h"
#include "physics/rigid_body_dynamics.h"
#include "physics/soldier_motion.h"

using namespace dynamics;

namespace {

// Moves a soldier by two separate contributions: a run step along the walk direction, and a
// velocity fed by forces and gravity. The run step goes straight into the position, so running
// never builds up in the velocity. PredictSoldierMotion repeats the calculation on local copies
// and stores only the predicted values.
constexpr float Pi = 3.14159265f;

bool Supported(const SoldierMotion& m) { return m.onGround || m.onObject || m.onSoldier; }

// 1 on flat ground, below 1 uphill, above 1 downhill.
float SlopeFactor(const SoldierMotion& m) {
    if (!m.onGround) return 1.0f;
    // At 90 degrees between walk direction and normal this is 2 x (1 - 0.5) = 1. Uphill at 120
    // degrees it gives about 0.67, downhill at 60 degrees about 1.33.
    return 2.0f * (1.0f - Vector3AngleBetween(m.walkDirection, m.groundNormal) / Pi);
}

// The run step: walk direction x walk speed x dt, scaled by the slope.
Vector3 RunStep(const SoldierMotion& m, float walkSpeed, float dt) {
    return FiniteOrZero(Mul(m.walkDirection, walkSpeed * dt * SlopeFactor(m)));
}

}  // namespace

void IntegrateSoldierMotion(float dt, SoldierMotion* m) {
    dt = SafeStep(dt);
    // Must be saved before any movement, so that it holds where this step began.
    m->previousPosition = m->position;
    if (!m->forces.empty() || !m->timedForces.empty()) {
        const Vector3 sum = Add(SumPlain(m->forces), SumTimed(m->timedForces, dt, true));
        m->forces.clear();
        m->velocity = Add(m->velocity, Mul(FiniteOrZero(sum), SafeInverseMass(m->mass) * dt));
    }
    m->walkSpeed += m->walkAcceleration * dt;
    // Ground, an object or another soldier underfoot each stop gravity from being added.
    if (m->gravityFactor != 0.0f && !Supported(*m)) m->velocity.z -= m->gravityFactor * dt * Gravity;
    m->position = Add(m->position, RunStep(*m, m->walkSpeed, dt));
    m->position = Add(m->position, Mul(m->velocity, dt));
    m->pendingIntegration = 0;
}

void PredictSoldierMotion(float dt, SoldierMotion* m) {
    dt = SafeStep(dt);
    Vector3 velocity = m->velocity;
    const Vector3 sum = Add(SumPlain(m->forces), SumTimed(m->timedForces, dt, false));
    velocity = Add(velocity, Mul(FiniteOrZero(sum), SafeInverseMass(m->mass) * dt));
    const float walkSpeed = m->walkSpeed + m->walkAcceleration * dt;
    if (m->gravityFactor != 0.0f && !Supported(*m)) velocity.z -= m->gravityFactor * dt * Gravity;
    m->predictedPosition = Add(Add(m->position, RunStep(*m, walkSpeed, dt)), Mul(velocity, dt));
    m->predictedVelocity = velocity;
}
