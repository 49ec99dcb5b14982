/*
 * Resets a body's pending motion and derives its inertia tensors from a set of points.
 */
#include "physics/rigid_body.h"

#include "physics/inertia.h"

void RigidBody::ClearMotion() {
    velocity = Vector3{0.0f, 0.0f, 0.0f};
    angularVelocity = Vector3{0.0f, 0.0f, 0.0f};
    impulses.clear();
    timedImpulses.clear();
    angularImpulses.clear();
    timedAngularImpulses.clear();
}

void RigidBody::ComputeInertia(const std::vector<Vector3>& points, const Vector3& centre) {
    if (points.empty()) return;
    // Accumulates into the existing tensor, so a second call adds to the first.
    AddPointCloudInertia(&inertia, points.data(), points.size(), centre, mass);
    InvertInertiaTensor(&inverseInertia, inertia);
}
