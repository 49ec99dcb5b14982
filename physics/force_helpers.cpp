// Pushes on rigid and vehicle bodies through their pending lists.
#include "physics/force_helpers.h"

#include <cmath>

#include "core/math/vector.h"
#include "core/math/vector_ops.h"
#include "physics/rigid_body.h"
#include "physics/rigid_body_dynamics.h"
#include "physics/vehicle_body.h"

void AddForce(const Vector3& direction, float scale, RigidBody* body) {
    body->impulses.push_back(Mul(direction, scale));
}

void AddForceAtPoint(const Vector3& direction, float scale, const Vector3& point, const Vector3& centre,
                     RigidBody* body) {
    const Vector3 force = Mul(direction, scale);
    body->impulses.push_back(force);
    // The offset is measured from centre, so a push through the centre itself queues a zero
    // torque. Both lists get an entry either way.
    body->angularImpulses.push_back(Cross(force, Sub(point, centre)));
}

void ApplyContactImpulse(const Vector3& point, const Vector3& normal, const Vector3& incomingVelocity,
                         float incomingMass, float incomingRestitution, const Vector3& centre, RigidBody* body) {
    // A massless or infinitely heavy partner would make the shared mass
    // term infinite or zero: no push at all is the safe limit of both.
    const float inverseStruck = SafeInverseMass(body->mass);
    const float inverseIncoming = SafeInverseMass(incomingMass);
    if (inverseStruck == 0.0f || inverseIncoming == 0.0f) return;

    // The arm runs from the contact point to the centre, the reverse of the offset used for
    // torque. Swapping it or the cross operands flips the sign of the spin's share.
    const Vector3 arm = Sub(centre, point);
    const Vector3 spin = Cross(arm, body->angularVelocity);
    const Vector3 relative{body->velocity.x + spin.x - incomingVelocity.x,
                           body->velocity.y + spin.y - incomingVelocity.y,
                           body->velocity.z + spin.z - incomingVelocity.z};
    const float approach = Vector3Dot(relative, normal);
    // With restitutions 0.5 and 0.4, masses 2 and 2, a unit normal and an approach of -10, j = 1.2
    // x 10 / (0.5 + 0.5) = 12. Reversing the normal flips j as well, so the push stays the same.
    const float j = -(body->restitution * incomingRestitution + 1.0f) * approach * Vector3Dot(normal, normal) /
                    (inverseStruck + inverseIncoming);
    // An overflow or NaN in the velocities ends here instead of entering the body's pending lists.
    if (!std::isfinite(j)) return;
    AddForceAtPoint(normal, j, point, centre, body);
}

void AddVehicleTimedForceAtPoint(const Vector3& direction, float magnitude, const Vector3& point,
                                 const Vector3& centre, float duration, VehicleBody* body) {
    const Vector3 force = Mul(direction, magnitude);
    const Vector3 torque = Cross(force, Sub(point, centre));
    // A force of 100 over 0.5 seconds gets 200 per second. A zero duration gives a rate of 0
    // rather than a division by zero, and the entries are still queued.
    const float perSecond = duration != 0.0f ? 1.0f / duration : 0.0f;
    body->timedForces.push_back(TimedVehicleForce{force, duration, Mul(force, perSecond)});
    body->timedTorques.push_back(TimedVehicleForce{torque, duration, Mul(torque, perSecond)});
}
