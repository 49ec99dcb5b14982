#pragma once
// Small geometry the instance and body tests share (not a public header).
#include <cmath>

#include "core/math/intersect.h"
#include "physics/hit_record.h"

namespace shape_tests {

inline Vector3 Minus(const Vector3& a, const Vector3& b) { return Vector3{a.x - b.x, a.y - b.y, a.z - b.z}; }

inline float Distance2(const Vector3& a, const Vector3& b) {
    const Vector3 d = Minus(a, b);
    return d.x * d.x + d.y * d.y + d.z * d.z;
}

// Unit vector from the centre to the point; straight up when they coincide.
inline Vector3 OutwardFrom(const Vector3& centre, const Vector3& point) {
    const Vector3 d = Minus(point, centre);
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    if (!(length > 0.0f)) return Vector3{0.0f, 0.0f, 1.0f};
    return Vector3{d.x / length, d.y / length, d.z / length};
}

// A segment against a bounding sphere: when it ends inside, the entry
// point, or the end itself when it starts inside; else it must enter.
inline bool SegmentSphereHit(const LineSegment& segment, const Sphere& sphere, HitRecord* hit) {
    const float r2 = sphere.radius * sphere.radius;
    Vector3 point;
    const bool crosses = IntersectSegmentSphere(segment, sphere, &point, nullptr);
    if (Distance2(segment.end, sphere.centre) <= r2) {
        if (Distance2(segment.start, sphere.centre) <= r2 || !crosses) point = segment.end;
    } else if (!crosses) {
        return false;
    }
    hit->point = point;
    hit->normal = OutwardFrom(sphere.centre, point);
    return true;
}

}  // namespace shape_tests
