/*
 * Derives a body's inertia tensors from a point cloud, in the order body tensor, its inverse,
 * world inverse.
 */
#include "physics/vehicle_body.h"

#include <cmath>

#include "physics/inertia.h"

void VehicleBody::ComputeInertia(const std::vector<Vector3>& points, const Vector3& centre) {
    if (points.empty()) return;
    inertia = Matrix3{};
    AddPointCloudInertia(&inertia, points.data(), points.size(), centre, mass);
    InvertInertiaTensor(&inverseInertia, inertia);
    // Done before the world conversion, which takes this inverse as input.
    for (float& f : inverseInertia.m)
        if (std::fabs(f) < 0.0001f) f = 0.0f;
    WorldInverseInertia(&worldInverseInertia, orientation, inverseInertia);
}
