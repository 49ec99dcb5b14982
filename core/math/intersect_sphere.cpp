// Line, ray and segment against a sphere; the direction is unit length.
#include <cmath>

#include "core/math/intersect.h"
#include "core/math/math_internal.h"

// The entry point, or the exit when the origin is inside or on the surface.
// With rayOnly, also false when the origin is outside and the centre behind.
static bool SphereCore(const Ray& line, const Sphere& sphere, bool rayOnly, float* tOut) {
    const Vector3 l = Sub3(sphere.centre, line.origin);
    const float h = Dot3(l, l);
    const float along = Dot3(l, line.direction);
    const float r2 = sphere.radius * sphere.radius;
    if (rayOnly && along < 0.0f && h > r2) return false;
    const float q = h - along * along;  // squared distance from the centre to the line
    if (q > r2) return false;
    if (tOut) {
        const float m = std::sqrt(r2 - q);
        *tOut = (h > r2) ? along - m : along + m;
    }
    return true;
}

bool IntersectLineSphere(const Ray& line, const Sphere& sphere, Vector3* point, float* t) {
    float tt;
    if (!SphereCore(line, sphere, false, &tt)) return false;
    *point = Add3(line.origin, Mul3(line.direction, tt));
    if (t) *t = tt;
    return true;
}

bool TestLineSphere(const Ray& line, const Sphere& sphere) { return SphereCore(line, sphere, false, nullptr); }

bool IntersectRaySphere(const Ray& ray, const Sphere& sphere, Vector3* point, float* t) {
    float tt;
    if (!SphereCore(ray, sphere, true, &tt)) return false;
    *point = Add3(ray.origin, Mul3(ray.direction, tt));
    if (t) *t = tt;
    return true;
}

bool TestRaySphere(const Ray& ray, const Sphere& sphere) { return SphereCore(ray, sphere, true, nullptr); }

bool IntersectSegmentSphere(const LineSegment& segment, const Sphere& sphere, Vector3* point, float* t) {
    Ray ray;
    ray.SetFromSegment(segment);
    float tt;
    if (!IntersectRaySphere(ray, sphere, point, &tt)) return false;
    const Vector3 w = Sub3(segment.end, segment.start);
    if (Dot3(w, w) < tt * tt) return false;
    if (t) *t = tt;
    return true;
}

bool TestSegmentSphere(const LineSegment& segment, const Sphere& sphere) {
    Vector3 point;
    return IntersectSegmentSphere(segment, sphere, &point, nullptr);
}
