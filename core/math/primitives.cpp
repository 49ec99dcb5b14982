/*
 * Builds rays, triangle normals and point weights, and answers distance, crossing and containment
 * questions for planes, lines and boxes. A plane is taken as n . x + d = 0 with n = (a, b, c), and
 * the crossing functions put a line's point into that equation and solve for its parameter. Some
 * tests build on others: the ray-plane test filters the line-plane result by sign, the point
 * weights go through the segment-to-ray conversion and the line distance, and the triangle
 * projection test becomes a line-triangle test.
 */
#include "core/math/primitives.h"

#include <algorithm>
#include <cmath>

#include "core/math/intersect.h"
#include "core/math/math_internal.h"

Ray& Ray::SetFromSegment(const LineSegment& segment) {
    origin = segment.start;
    // The unit direction makes the ray parameter a distance from start: for (0, 0, 0) to (0, 3, 4)
    // it is (0, 0.6, 0.8), and the end sits at t = 5.
    direction = Normalized3(Sub3(segment.end, segment.start));
    return *this;
}

Triangle::Triangle(const Vector3& a, const Vector3& b, const Vector3& c) : p0(a), p1(b), p2(c) { ComputeNormal(); }

void Triangle::ComputeNormal() { normal = Normalized3(Cross3(Sub3(p1, p0), Sub3(p2, p0))); }

bool Triangle::ContainsProjection(const Vector3& p) const {
    return TestPointProjectsIntoTriangle(p, p0, p1, p2, normal);
}

// The distances are unsigned and run to the edges' infinite lines, so no weight is negative even
// for p outside the triangle. With corners (0, 0), (4, 0), (0, 3) and p = (1, 1) the three
// distances are 1 and the weights 1/3 each, where area weights would be 5/12, 1/4 and 1/3.
void Triangle::GetPointWeights(const Vector3& p, float* w0, float* w1, float* w2) const {
    Ray edge;
    const float d0 = DistancePointLine(p, edge.SetFromSegment(LineSegment{p1, p2}));
    const float d1 = DistancePointLine(p, edge.SetFromSegment(LineSegment{p2, p0}));
    const float d2 = DistancePointLine(p, edge.SetFromSegment(LineSegment{p0, p1}));
    const float sum = d0 + d1 + d2;
    // A degenerate triangle (or an edge of zero length) gives no usable
    // distances: the first corner takes all.
    if (!(sum > 0.0f) || !std::isfinite(sum)) {
        *w0 = 1.0f;
        *w1 = 0.0f;
        *w2 = 0.0f;
        return;
    }
    const float s = 1.0f / sum;
    *w0 = d0 * s;
    *w1 = d1 * s;
    *w2 = d2 * s;
}

void PlaneNormalize(Plane* plane) {
    const float len = std::sqrt(plane->a * plane->a + plane->b * plane->b + plane->c * plane->c);
    plane->a /= len;
    plane->b /= len;
    plane->c /= len;
    const float unitLen = std::sqrt(plane->a * plane->a + plane->b * plane->b + plane->c * plane->c);
    // d has to shrink with the normal, or the plane would move; len still holds the old length
    // here. (0, 0, 2, -6) becomes (0, 0, 1, -3), both z = 3.
    plane->d = plane->d * unitLen / len;
}

float DistancePointPlane(const Vector3& p, const Plane& plane, const bool* isNormalised) {
    const Vector3 n{plane.a, plane.b, plane.c};
    const float len = (isNormalised && *isNormalised) ? 1.0f : Length3(n);
    if (len == 0.0f) return 0.0f;
    return std::fabs(Dot3(n, p) + plane.d) / len;
}

bool IntersectLinePlane(const Ray& line, const Plane& plane, float* t) {
    const Vector3 n{plane.a, plane.b, plane.c};
    const float den = Dot3(n, line.direction);
    // den scales with the lengths of n and the direction, so the parallel limit is a pure angle
    // limit only when both are unit vectors. *t is not written on false.
    if (std::fabs(den) <= MathEpsilon) return false;
    *t = -(Dot3(n, line.origin) + plane.d) / den;
    return true;
}

bool TestLinePlane(const Ray& line, const Plane& plane) {
    const Vector3 n{plane.a, plane.b, plane.c};
    return std::fabs(Dot3(n, line.direction)) > MathEpsilon;
}

bool IntersectSegmentPlane(const LineSegment& segment, const Plane& plane, Vector3* point) {
    const Vector3 n{plane.a, plane.b, plane.c};
    const Vector3 w = Sub3(segment.end, segment.start);
    const float den = Dot3(n, w);
    if (std::fabs(den) <= MathEpsilon) return false;
    // w is not normalised, so t is a fraction of the segment, not a distance.
    const float t = -(Dot3(n, segment.start) + plane.d) / den;
    if (t >= 0.0f && t <= 1.0f) *point = Add3(segment.start, Mul3(w, t));
    return true;
}

float DistancePointLine(const Vector3& p, const Ray& line) {
    // The cross product's length is the area of a parallelogram with the direction as its base;
    // dividing by the base leaves the height, so the direction need not be unit.
    return Length3(Cross3(Sub3(line.origin, p), line.direction)) / Length3(line.direction);
}

bool IntersectRayPlane(const Ray& ray, const Plane& plane, Vector3* point) {
    float t = 0.0f;
    if (!IntersectLinePlane(ray, plane, &t) || t < 0.0f) return false;
    *point = Add3(ray.origin, Mul3(ray.direction, t));
    return true;
}

bool TestPointOnRay(const Ray& ray, const Vector3& p, float* t) {
    const float tx = (p.x - ray.origin.x) / ray.direction.x;
    const float ty = (p.y - ray.origin.y) / ray.direction.y;
    const float tz = (p.z - ray.origin.z) / ray.direction.z;
    if (std::fabs(tx - ty) > MathEpsilon || std::fabs(tx - tz) > MathEpsilon || tx < MathEpsilon) return false;
    if (t) *t = tx;
    return true;
}

Vector3* OrientedBoxFaceNormal(const OrientedBox& box, const Vector3& p, Vector3* normal) {
    const Vector3 d = Sub3(p, box.centre);
    float l[3], r[3];
    for (int i = 0; i < 3; ++i) {
        l[i] = Dot3(box.axis[i], d);
        // Dividing by the half-length finds the nearest face in proportion to the box: with
        // half-lengths 10 and 1, local offsets 5 and 0.9 give 0.5 and 0.9, and the second axis
        // wins.
        r[i] = std::fabs(l[i]) / box.half[i];
    }
    int k;
    if (r[0] > r[1])
        k = (r[0] > r[2]) ? 0 : 2;
    else
        k = (r[1] > r[2]) ? 1 : 2;
    *normal = l[k] < 0.0f ? Mul3(box.axis[k], -1.0f) : box.axis[k];
    return normal;
}

void AxisBoxFromPoints(AxisBox* out, const Vector3& a, const Vector3& b, const Vector3& c) {
    out->min = Vector3{std::min({a.x, b.x, c.x}), std::min({a.y, b.y, c.y}), std::min({a.z, b.z, c.z})};
    out->max = Vector3{std::max({a.x, b.x, c.x}), std::max({a.y, b.y, c.y}), std::max({a.z, b.z, c.z})};
}

bool AxisBoxContainsPoint(const AxisBox& box, const Vector3& p) {
    for (int i = 0; i < 3; ++i) {
        const float a = Component3(box.min, i), b = Component3(box.max, i), v = Component3(p, i);
        // Sorting the two bounds per axis accepts a box whose min and max are swapped. Points on
        // the border are inside.
        if (v < std::min(a, b) || v > std::max(a, b)) return false;
    }
    return true;
}

bool TestAxisBoxAxisBox(const AxisBox& a, const AxisBox& b) {
    for (int i = 0; i < 3; ++i) {
        // A gap on a single axis is enough to separate the boxes.
        if (Component3(a.min, i) > Component3(b.max, i)) return false;
        if (Component3(b.min, i) > Component3(a.max, i)) return false;
    }
    return true;
}

bool TestPointProjectsIntoTriangle(const Vector3& p, const Vector3& p0, const Vector3& p1, const Vector3& p2,
                                   const Vector3& n) {
    // The line starts one normal behind p and passes through p at t = 1.
    const Ray line{Sub3(p, n), n};
    return TestLineTriangle(line, p0, p1, p2);
}

bool OrientedBox::ContainsPoint(const Vector3& p) const {
    const Vector3 d = Sub3(p, centre);
    for (int i = 0; i < 3; ++i)
        if (!(std::fabs(Dot3(d, axis[i])) <= half[i])) return false;
    return true;
}
