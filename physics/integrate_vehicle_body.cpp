// Vehicle bodies: the sub-step integrator of the vehicle pass with its
// anti-roll guard, and the list-summing variants.
#include <cmath>
#include <cstdio>

#include "core/math/matrix.h"
#include "physics/dynamics_internal.h"
#include "physics/inertia.h"
#include "physics/rigid_body_dynamics.h"
#include "physics/vehicle_body.h"

using namespace dynamics;

namespace {

// The up axis may tilt to about 37 degrees from vertical.
constexpr float MinUpZ = 0.8f;
// Share of the spin kept when a step would tilt the body further.
constexpr float RollSpinKept = 0.1f;

// L applied through the world inverse inertia, refreshed first.
void ApplyAngularImpulse(VehicleBody* b, const Matrix3& orientation, Vector3 l) {
    l = FiniteOrZero(l);
    if (IsZero(l)) return;
    WorldInverseInertia(&b->worldInverseInertia, orientation, b->inverseInertia);
    Vector3 spin;
    Matrix3TransformVector(&spin, b->worldInverseInertia, l);
    b->angularVelocity = Add(b->angularVelocity, FiniteOrZero(spin));
}

// A timed list's share of a step: value per second x min(dt, remaining);
// an entry with at most dt left is removed, the others lose dt.
Vector3 SumTimedPerSecond(std::list<TimedVehicleForce>& list, float dt) {
    Vector3 sum{0.0f, 0.0f, 0.0f};
    for (auto it = list.begin(); it != list.end();) {
        const float share = std::fmax(0.0f, std::fmin(dt, it->remaining));
        sum = Add(sum, Mul(it->valuePerSecond, share));
        if (it->remaining > dt) {
            it->remaining -= dt;
            ++it;
        } else {
            it = list.erase(it);
        }
    }
    return sum;
}

// The linear and angular impulses of one step of the force, torque and
// timed lists (plain entries x dt); the plain lists are emptied.
void SumForceLists(VehicleBody* b, float dt, Vector3* linear, Vector3* angular) {
    *linear = Add(Mul(SumPlain(b->forces), dt), SumTimedPerSecond(b->timedForces, dt));
    *angular = Add(Mul(SumPlain(b->torques), dt), SumTimedPerSecond(b->timedTorques, dt));
    b->forces.clear();
    b->torques.clear();
}

// The orientation's x axis flattened to the ground, and its angle.
void UpdateHeading(VehicleBody* b) {
    const Vector3 x{b->orientation.m[0], b->orientation.m[3], 0.0f};
    const float length = std::sqrt(x.x * x.x + x.y * x.y);
    if (!(length > MathEpsilon)) return;  // pointing straight up or down: keep the last heading
    b->heading = Vector3{x.x / length, x.y / length, 0.0f};
    b->headingAngle = std::atan2(b->heading.y, b->heading.x);
}

// The shared part of the list-summing variants: velocity and spin from the
// lists, the skew turn of r, the move.
void IntegrateLists(VehicleBody* b, float dt, Matrix3* r) {
    Vector3 linear, angular;
    SumForceLists(b, dt, &linear, &angular);
    b->velocity = Add(b->velocity, Mul(FiniteOrZero(linear), SafeInverseMass(b->mass)));
    ApplyAngularImpulse(b, *r, angular);
    if (!IsZero(b->angularVelocity)) SkewUpdateOrientation(r, b->angularVelocity, dt);
    b->position = Add(b->position, Mul(b->velocity, dt));
}

}  // namespace

void IntegrateVehicleBody(VehicleBody* b, float dt, Vector3 impulse, Vector3 angularImpulse, Vector3 force) {
    dt = SafeStep(dt);
    const float inverseMass = SafeInverseMass(b->mass);
    b->velocity = Add(b->velocity, Mul(FiniteOrZero(impulse), inverseMass));
    b->velocity = Add(b->velocity, Mul(FiniteOrZero(force), inverseMass * dt));
    ApplyAngularImpulse(b, b->orientation, angularImpulse);

    if (!IsZero(b->angularVelocity)) {
        const Matrix3 before = b->orientation;
        SkewUpdateOrientation(&b->orientation, b->angularVelocity, dt);
        // The new R applied to (0, 0, 1): its z is element (2, 2).
        if (!(b->orientation.m[8] >= MinUpZ)) {
            b->angularVelocity = Mul(b->angularVelocity, RollSpinKept);
            b->orientation = before;
        } else if (!OrthonormalizeOrientation(&b->orientation)) {
            b->orientation = before;
        }
    }
    b->position = Add(b->position, Mul(b->velocity, dt));
}

void IntegrateVehicleBodyFromLists(float dt, VehicleBody* b, Matrix3* orientation, std::string* debugTitle) {
    dt = SafeStep(dt);
    IntegrateLists(b, dt, orientation);
    b->orientation = *orientation;
    UpdateHeading(b);
    if (debugTitle) {
        char text[160];
        std::snprintf(text, sizeof text, "%.6f %.6f %.6f %i %i", b->angularVelocity.x, b->angularVelocity.y,
                      b->angularVelocity.z, static_cast<int>(b->timedForces.size()),
                      static_cast<int>(b->timedTorques.size()));
        *debugTitle = text;
    }
}

void IntegrateVehicleBodyWithHeading(VehicleBody* b, float dt) {
    dt = SafeStep(dt);
    Matrix3 r = b->orientation;
    IntegrateLists(b, dt, &r);
    if (OrthonormalizeOrientation(&r)) b->orientation = r;
    UpdateHeading(b);
}

void ApplyVehicleBodyLists(VehicleBody* b, float dt) {
    if (b->forces.empty() && b->torques.empty() && b->timedForces.empty() && b->timedTorques.empty() &&
        b->impulses.empty() && b->angularImpulses.empty())
        return;
    dt = SafeStep(dt);
    Vector3 linear, angular;
    SumForceLists(b, dt, &linear, &angular);
    linear = Add(linear, SumPlain(b->impulses));
    angular = Add(angular, SumPlain(b->angularImpulses));
    b->impulses.clear();
    b->angularImpulses.clear();
    b->velocity = Add(b->velocity, Mul(FiniteOrZero(linear), SafeInverseMass(b->mass)));
    ApplyAngularImpulse(b, b->orientation, angular);
}
