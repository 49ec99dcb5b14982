// Line, ray and segment against one triangle (Moller-Trumbore).
#include <cmath>

#include "core/math/intersect.h"
#include "core/math/math_internal.h"


// Runs the barycentric tests; fills u, v and t (t only when wanted).
static bool LineTriangleCore(const Ray& line, const Vector3& p0, const Vector3& p1, const Vector3& p2, float* u,
                             float* v, float* t) {
    const Vector3 e1 = Sub3(p1, p0);
    const Vector3 e2 = Sub3(p2, p0);
    // pv serves twice: its dot with e1 gives the determinant and its dot with tv gives u. The sign
    // of det depends on which side of the triangle the line meets.
    const Vector3 pv = Cross3(line.direction, e2);
    const float det = Dot3(e1, pv);
    // Using the absolute value accepts both windings. A zero-area triangle also gives det 0, so it
    // is rejected here before the division.
    if (std::fabs(det) < MathEpsilon) return false;  // parallel to the plane
    const float invDet = 1.0f / det;
    const Vector3 tv = Sub3(line.origin, p0);
    const float uu = Dot3(tv, pv) * invDet;
    if (uu < 0.0f || uu > 1.0f) return false;
    const Vector3 qv = Cross3(tv, e1);
    const float vv = Dot3(line.direction, qv) * invDet;
    // Two coordinates that are each in range can still lie beyond the p1-p2 edge: 0.7 and 0.4 sum
    // to 1.1 and are rejected.
    if (vv < 0.0f || uu + vv > 1.0f) return false;
    // Outputs are written only after every test has passed, so a miss leaves the caller's values
    // as they were.
    if (u) *u = uu;
    if (v) *v = vv;
    if (t) *t = Dot3(e2, qv) * invDet;
    return true;
}

bool IntersectLineTriangle(const Ray& line, const Vector3& p0, const Vector3& p1, const Vector3& p2,
                           Vector3* point) {
    float t;
    if (!LineTriangleCore(line, p0, p1, p2, nullptr, nullptr, &t)) return false;
    *point = Add3(line.origin, Mul3(line.direction, t));
    return true;
}

bool IntersectRayTriangle(const Ray& ray, const Vector3& p0, const Vector3& p1, const Vector3& p2, Vector3* point,
                          float* t) {
    float tt;
    if (!LineTriangleCore(ray, p0, p1, p2, nullptr, nullptr, &tt)) return false;
    // The core accepts hits behind the origin, so the ray drops negative t here. A hit exactly at
    // the origin counts.
    if (tt < 0.0f) return false;
    *point = Add3(ray.origin, Mul3(ray.direction, tt));
    if (t) *t = tt;
    return true;
}

bool TestLineTriangle(const Ray& line, const Vector3& p0, const Vector3& p1, const Vector3& p2) {
    return LineTriangleCore(line, p0, p1, p2, nullptr, nullptr, nullptr);
}

bool IntersectLineTriangleBarycentric(const Ray& line, const Vector3& p0, const Vector3& p1, const Vector3& p2,
                                      float uv[2], float* t) {
    float u, v;
    // t goes straight to the core, so it may be null and may come back negative. The hit point
    // equals (1 - u - v) * p0 + u * p1 + v * p2.
    if (!LineTriangleCore(line, p0, p1, p2, &u, &v, t)) return false;
    uv[0] = u;
    uv[1] = v;
    return true;
}

bool IntersectSegmentTriangle(const LineSegment& segment, const Vector3& p0, const Vector3& p1, const Vector3& p2,
                              Vector3* point, float* t) {
    Ray ray;
    ray.SetFromSegment(segment);
    float tt;
    // The ray call has already written point when the length test below fails, so point may change
    // even on a false result.
    if (!IntersectRayTriangle(ray, p0, p1, p2, point, &tt)) return false;
    const Vector3 w = Sub3(segment.end, segment.start);
    // Comparing squares avoids a root and is valid because tt is not negative here. It needs a
    // unit direction from SetFromSegment: for length 5, tt = 5 passes and tt = 6 fails.
    if (Dot3(w, w) < tt * tt) return false;
    if (t) *t = tt;
    return true;
}

bool TestSegmentTriangle(const LineSegment& segment, const Vector3& p0, const Vector3& p1, const Vector3& p2) {
    Vector3 point;
    return IntersectSegmentTriangle(segment, p0, p1, p2, &point, nullptr);
}
