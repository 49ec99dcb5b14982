// Spheres, circles, boxes and rectangles against triangles.
#include <algorithm>
#include <cmath>

#include "core/math/math_internal.h"
#include "core/math/matrix.h"
#include "core/math/overlap.h"

// The inclusive interval rule of the triangle tests: [lo, hi] against
// [mn, mx].
static bool IntervalsOverlap(float lo, float hi, float mn, float mx) {
    // Either the first interval starts at or before mn and reaches it, or it starts inside the
    // second. [0, 2] against [2, 5] overlaps by touching. A NaN fails both halves and reads as
    // separate.
    return (lo <= mn && hi >= mn) || (lo >= mn && lo <= mx);
}

bool IntersectSphereTriangle(const Sphere& sphere, const Vector3& p0, const Vector3& p1, const Vector3& p2,
                             const Vector3& normal, float* depth) {
    // The plane passes through p0. It is normalised because IntersectSpherePlane treats its plane
    // value as a distance.
    Plane plane{normal.x, normal.y, normal.z, -Dot3(normal, p0)};
    PlaneNormalize(&plane);
    Vector3 circleCentre;
    float circleRadius;
    // depth is filled in by this call, so it may be set even when the circle then misses the
    // triangle.
    if (!IntersectSpherePlane(sphere, plane, &circleCentre, &circleRadius, depth)) return false;
    return TestCircleTriangle(circleCentre, circleRadius, p0, p1, p2);
}

bool TestCircleTriangle(const Vector3& centre, float radius, const Vector3& p0, const Vector3& p1,
                        const Vector3& p2) {
    // The edge directions themselves (not their normals), then the
    // directions from the centre to each corner.
    const Vector3 directions[6] = {Sub3(p1, p0),     Sub3(p2, p1),     Sub3(p0, p2),
                                   Sub3(p0, centre), Sub3(p1, centre), Sub3(p2, centre)};
    for (const Vector3& dir : directions) {
        const float len = Length3(dir);
        // A centre exactly on a corner (or a zero-length edge) gives no
        // direction; the axis would be NaN and report a false separation.
        if (len == 0.0f) continue;
        // A unit axis lets the circle project to c - radius .. c + radius; without it the radius
        // would need scaling by len.
        const Vector3 axis = Mul3(dir, 1.0f / len);
        const float d0 = Dot3(p0, axis), d1 = Dot3(p1, axis), d2 = Dot3(p2, axis);
        const float mn = std::min({d0, d1, d2}), mx = std::max({d0, d1, d2});
        const float c = Dot3(centre, axis);
        // One separating axis is enough to return, so the remaining directions matter only while
        // the intervals keep overlapping.
        if (!IntervalsOverlap(c - radius, c + radius, mn, mx)) return false;
    }
    return true;
}

bool IntersectBoxTriangle(const OrientedBox& box, const Vector3& p0, const Vector3& p1, const Vector3& p2,
                          const Vector3& normal, float* depth) {
    // Into the box's frame: the rows of r are the box axes.
    Matrix3 r;
    // The axes go in as columns and are then transposed into rows, so each transformed component
    // is a dot product with one box axis.
    Matrix3FromAxes(&r, box.axis[0], box.axis[1], box.axis[2]);
    Matrix3TransposeInPlace(&r);
    Vector3 b[3], q;
    Matrix3TransformVector(&b[0], r, Sub3(p0, box.centre));
    Matrix3TransformVector(&b[1], r, Sub3(p1, box.centre));
    Matrix3TransformVector(&b[2], r, Sub3(p2, box.centre));
    // The normal is a direction, so it is rotated without subtracting the box centre.
    Matrix3TransformVector(&q, r, normal);
    const float* h = box.half;

    // The box's own three axes.
    AxisBox bounds;
    // In this frame the box is simply -h..h on each axis, so the triangle's bounds settle the
    // three face axes.
    AxisBoxFromPoints(&bounds, b[0], b[1], b[2]);
    for (int i = 0; i < 3; ++i) {
        if (-h[i] > Component3(bounds.max, i) || Component3(bounds.min, i) > h[i]) return false;
    }

    // The triangle's plane.
    Plane plane{q.x, q.y, q.z, -Dot3(q, b[0])};
    // Only the plane copy is normalised. q keeps the caller's length and is used again for depth.
    PlaneNormalize(&plane);
    const Vector3 pn{plane.a, plane.b, plane.c};
    // The corner lowest along the normal. The box is symmetric about the origin, so the highest
    // corner is its negation.
    const float lo[3] = {pn.x >= 0.0f ? -h[0] : h[0], pn.y >= 0.0f ? -h[1] : h[1], pn.z >= 0.0f ? -h[2] : h[2]};
    const Vector3 vmin{lo[0], lo[1], lo[2]};
    const Vector3 vmax{-lo[0], -lo[1], -lo[2]};
    if (Dot3(pn, vmin) + plane.d > 0.0f || Dot3(pn, vmax) + plane.d < 0.0f) return false;

    // The nine cross axes box axis x edge.
    const Vector3 edges[3] = {Sub3(b[1], b[0]), Sub3(b[2], b[1]), Sub3(b[0], b[2])};
    for (const Vector3& f : edges) {
        // These are the unit x, y and z axes crossed with the edge, written out with their zero
        // terms.
        const Vector3 axes[3] = {Vector3{0.0f, -f.z, f.y}, Vector3{f.z, 0.0f, -f.x}, Vector3{-f.y, f.x, 0.0f}};
        // The box's half reach along each of those axes. The axes are not normalised, but the
        // corner projections carry the same scale. A zero-length edge gives zeros on both sides
        // and never separates.
        const float radii[3] = {h[1] * std::fabs(f.z) + h[2] * std::fabs(f.y),
                                h[0] * std::fabs(f.z) + h[2] * std::fabs(f.x),
                                h[0] * std::fabs(f.y) + h[1] * std::fabs(f.x)};
        for (int a = 0; a < 3; ++a) {
            const float s0 = Dot3(axes[a], b[0]), s1 = Dot3(axes[a], b[1]), s2 = Dot3(axes[a], b[2]);
            const float mn = std::min({s0, s1, s2}), mx = std::max({s0, s1, s2});
            if (mn > radii[a] || mx < -radii[a]) return false;
        }
    }

    // Reach of the box along q plus the plane's offset from the box centre. With a unit normal,
    // half-lengths of 1 and a plane 0.5 below the centre along a box axis, depth is 1 - 0.5 = 0.5.
    // It is a true distance only when normal is unit length.
    if (depth) *depth = std::fabs(q.x) * h[0] + std::fabs(q.y) * h[1] + std::fabs(q.z) * h[2] + Dot3(q, b[0]);
    return true;
}

bool TestTriangleRect2D(const float rectMin[2], const float rectMax[2], const Vector3& p0, const Vector3& p1,
                        const Vector3& p2) {
    // x, then y.
    if (!IntervalsOverlap(rectMin[0], rectMax[0], std::min({p0.x, p1.x, p2.x}), std::max({p0.x, p1.x, p2.x})))
        return false;
    if (!IntervalsOverlap(rectMin[1], rectMax[1], std::min({p0.y, p1.y, p2.y}), std::max({p0.y, p1.y, p2.y})))
        return false;
    // The edge directions (not normals) in x/y.
    const float corners[4][2] = {
        {rectMin[0], rectMin[1]}, {rectMin[0], rectMax[1]}, {rectMax[0], rectMin[1]}, {rectMax[0], rectMax[1]}};
    const Vector3 edges[3] = {Sub3(p1, p0), Sub3(p2, p1), Sub3(p0, p2)};
    for (const Vector3& e : edges) {
        const float len = std::sqrt(e.x * e.x + e.y * e.y);
        // An edge that runs purely along z has no direction in x/y. Dividing by its zero length
        // would give NaN, which IntervalsOverlap reports as a separation.
        if (len == 0.0f) continue;
        const float ax = e.x / len, ay = e.y / len;
        const float d0 = p0.x * ax + p0.y * ay, d1 = p1.x * ax + p1.y * ay, d2 = p2.x * ax + p2.y * ay;
        // Seeding lo and hi from the first corner avoids sentinel values. For a rectangle (0, 0)
        // to (2, 1) and direction (0.6, 0.8), the corners project to 0, 0.8, 1.2 and 2, giving
        // 0..2.
        float lo = corners[0][0] * ax + corners[0][1] * ay, hi = lo;
        for (int k = 1; k < 4; ++k) {
            const float v = corners[k][0] * ax + corners[k][1] * ay;
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        if (!IntervalsOverlap(lo, hi, std::min({d0, d1, d2}), std::max({d0, d1, d2}))) return false;
    }
    return true;
}
