// Triangle-triangle tests: an edge-shooting test and the interval overlap
// test after Moller (1997), in its division-free form and in the form that
// returns the intersection segment.
#include <cmath>
#include <utility>

#include "core/math/intersect.h"
#include "core/math/math_internal.h"
#include "core/math/tri_tri.h"

// -- edge test ---------------------------------------------------------------

// False when the three corners lie clearly on one side of the plane through
// `origin` with `normal`. A corner within MathEpsilon of the plane ends the
// count and lets the test go on.
static bool CornersStraddleOrTouch(const Vector3 corners[3], const Vector3& origin, const Vector3& normal) {
    int positive = 0, negative = 0;
    for (int i = 0; i < 3; ++i) {
        const float s = Dot3(Sub3(corners[i], origin), normal);
        // The caller's normals come from Triangle, so s is a distance. Touching is not yet a hit;
        // it only leaves the decision to the edge tests.
        if (std::fabs(s) < MathEpsilon) return true;
        if (s > 0.0f)
            ++positive;
        else
            ++negative;
    }
    // No corner was near the plane if the loop ran to its end, so the counts add up to 3 and a
    // count of 3 means all corners share one side.
    return positive != 3 && negative != 3;
}

// Rejects by each triangle's plane, then shoots the three edges of a at b and those of b at a.
// Without points the first hit answers true. With points the search goes on until two hits are
// stored, and only then returns true; the order of the passes decides which two they are.
bool IntersectTriangleTriangleByEdges(const Triangle& a, const Triangle& b, Vector3 points[2]) {
    const Vector3 ca[3] = {a.p0, a.p1, a.p2};
    const Vector3 cb[3] = {b.p0, b.p1, b.p2};
    if (!CornersStraddleOrTouch(cb, a.p0, a.normal)) return false;
    if (!CornersStraddleOrTouch(ca, b.p0, b.normal)) return false;

    int stored = 0;
    const Triangle* shooters[2] = {&a, &b};
    const Triangle* targets[2] = {&b, &a};
    for (int pass = 0; pass < 2; ++pass) {
        const Triangle& s = *shooters[pass];
        const Triangle& t = *targets[pass];
        const LineSegment edges[3] = {{s.p0, s.p2}, {s.p1, s.p0}, {s.p2, s.p1}};
        for (const LineSegment& edge : edges) {
            Ray ray;
            ray.SetFromSegment(edge);
            const Vector3 w = Sub3(edge.end, edge.start);
            Vector3 hit;
            float along;
            if (!IntersectRayTriangle(ray, t.p0, t.p1, t.p2, &hit, &along)) continue;
            // The ray direction is unit, so along is a distance and its square can be compared
            // with the squared edge length without a root. An edge of length 5 rejects a hit at 6,
            // as 25 < 36. The negated form also rejects NaN.
            if (!(Dot3(w, w) >= along * along)) continue;
            if (!points) return true;
            points[stored++] = hit;
            if (stored == 2) return true;
        }
    }
    return false;
}

// -- interval test -------------------------------------------------------------

// Signed distances of a triangle's corners to a plane, snapped to 0 within
// MathEpsilon.
static void SignedDistances(const Vector3& normal, const Vector3& onPlane, const Vector3& c0, const Vector3& c1,
                            const Vector3& c2, float d[3]) {
    Plane plane{normal.x, normal.y, normal.z, -Dot3(normal, onPlane)};
    // After this the values are true distances whatever the length of the normal passed in, so
    // MathEpsilon means the same for every triangle.
    PlaneNormalize(&plane);
    const Vector3 n{plane.a, plane.b, plane.c};
    const Vector3 c[3] = {c0, c1, c2};
    for (int i = 0; i < 3; ++i) {
        d[i] = Dot3(n, c[i]) + plane.d;
        // An exact 0 makes the sign products of the callers 0 too, so a corner on the plane is
        // never counted as lying on a side.
        if (std::fabs(d[i]) < MathEpsilon) d[i] = 0.0f;
    }
}

// Index of the largest component in magnitude (x, then y, then z on ties).
static int LargestAxis(const Vector3& v) {
    const float ax = std::fabs(v.x), ay = std::fabs(v.y), az = std::fabs(v.z);
    int index = 0;
    float best = ax;
    if (ay > best) best = ay, index = 1;
    if (az > best) index = 2;
    return index;
}

// Solves v0 + s * (ax, ay) = u0 + r * (u1 - u0) in the coordinates i0 and i1. By Cramer's rule s =
// d / f and r = e / f, and the edges cross when both lie in [0, 1]. For (0, 0)-(2, 0) against (1,
// -1)-(1, 1), f = 4, d = 2 and e = 2, so they cross at both midpoints.
static bool TestEdgeEdge2D(const Vector3& v0, const Vector3& u0, const Vector3& u1, float ax, float ay, int i0,
                           int i1) {
    const float bx = Component3(u0, i0) - Component3(u1, i0);
    const float by = Component3(u0, i1) - Component3(u1, i1);
    const float cx = Component3(v0, i0) - Component3(u0, i0);
    const float cy = Component3(v0, i1) - Component3(u0, i1);
    const float f = ay * bx - ax * by;
    const float d = by * cx - bx * cy;
    // Compares d with f instead of dividing, which needs one case per sign of f. Parallel edges
    // have f = 0 and fall through to false, even when they overlap on one line.
    if ((f > 0.0f && d >= 0.0f && d <= f) || (f < 0.0f && d <= 0.0f && d >= f)) {
        const float e = ax * cy - ay * cx;
        if (f > 0.0f) {
            if (e >= 0.0f && e <= f) return true;
        } else {
            if (e <= 0.0f && e >= f) return true;
        }
    }
    return false;
}

static bool TestEdgeAgainstTriangleEdges2D(const Vector3& v0, const Vector3& v1, const Vector3& u0,
                                           const Vector3& u1, const Vector3& u2, int i0, int i1) {
    // The direction of v0-v1 is shared by the three edge tests, so it is computed once here.
    const float ax = Component3(v1, i0) - Component3(v0, i0);
    const float ay = Component3(v1, i1) - Component3(v0, i1);
    return TestEdgeEdge2D(v0, u0, u1, ax, ay, i0, i1) || TestEdgeEdge2D(v0, u1, u2, ax, ay, i0, i1) ||
           TestEdgeEdge2D(v0, u2, u0, ax, ay, i0, i1);
}

// The point is inside when it lies on the same side of all three edges, which works for either
// winding. For (0.5, 0.5) in (0, 0), (2, 0), (0, 2) the sides are -1, -2 and -1. A point on an
// edge's line gives 0 and counts as outside.
static bool TestPointInTriangle2D(const Vector3& v0, const Vector3& u0, const Vector3& u1, const Vector3& u2,
                                  int i0, int i1) {
    auto side = [&](const Vector3& from, const Vector3& to) {
        const float a = Component3(to, i1) - Component3(from, i1);
        const float b = -(Component3(to, i0) - Component3(from, i0));
        const float c = -a * Component3(from, i0) - b * Component3(from, i1);
        // The line's equation through from and to: 0 on the line, with opposite signs on its two
        // sides.
        return a * Component3(v0, i0) + b * Component3(v0, i1) + c;
    };
    const float d0 = side(u0, u1);
    const float d1 = side(u1, u2);
    const float d2 = side(u2, u0);
    return d0 * d1 > 0.0f && d0 * d2 > 0.0f;
}

static bool TestCoplanarTriangles(const Vector3& n, const Vector3& v0, const Vector3& v1, const Vector3& v2,
                                  const Vector3& u0, const Vector3& u1, const Vector3& u2) {
    // Project onto the coordinate plane that drops n's largest component.
    const float ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
    int i0, i1;
    // Dropping the largest component of the normal keeps the most area, so a triangle cannot
    // collapse to a line in the projection. For n = (0, 0, 1) the x and y coordinates stay.
    if (ax > ay) {
        if (ax > az) {
            i0 = 1, i1 = 2;
        } else {
            i0 = 0, i1 = 1;
        }
    } else {
        if (az > ay) {
            i0 = 0, i1 = 1;
        } else {
            i0 = 0, i1 = 2;
        }
    }
    if (TestEdgeAgainstTriangleEdges2D(v0, v1, u0, u1, u2, i0, i1)) return true;
    if (TestEdgeAgainstTriangleEdges2D(v1, v2, u0, u1, u2, i0, i1)) return true;
    if (TestEdgeAgainstTriangleEdges2D(v2, v0, u0, u1, u2, i0, i1)) return true;
    // With no edges crossing, the triangles are either apart or one holds the other, so one corner
    // of each is enough to tell.
    if (TestPointInTriangle2D(v0, u0, u1, u2, i0, i1)) return true;
    if (TestPointInTriangle2D(u0, v0, v1, v2, i0, i1)) return true;
    return false;
}

namespace {
// A triangle's interval on the intersection line in division-free form:
// the ends are (a x0 + b) / x0 and (a x1 + c) / x1 scaled up.
struct ScaledInterval {
    // a is the lone corner's coordinate, b and c the unscaled offsets towards the other two
    // corners, and x0 and x1 the divisors that were left out.
    float a, b, c, x0, x1;
};
}  // namespace

// False when all three distances are zero (the triangles are coplanar).
static bool ComputeTriangleInterval(const float vv[3], const float d[3], float d0d1, float d0d2,
                                    ScaledInterval* out) {
    auto from = [&](int k, int i, int j) {
        // Corner k alone on its side; i and j on the other.
        out->a = vv[k];
        out->b = (vv[i] - vv[k]) * d[k];
        out->c = (vv[j] - vv[k]) * d[k];
        out->x0 = d[k] - d[i];
        out->x1 = d[k] - d[j];
    };
    // Picks the corner that is alone on its side. The callers have already rejected three corners
    // on one side, so two with the same sign leave the third opposite or on the plane. The later
    // cases handle zeros: d = (0, 2, 0) picks corner 1 and the interval is the edge 0-2 lying in
    // the plane. In every case chosen d[k] differs from d[i] and d[j], so x0 and x1 are not 0.
    if (d0d1 > 0.0f)
        from(2, 0, 1);
    else if (d0d2 > 0.0f)
        from(1, 0, 2);
    else if (d[1] * d[2] > 0.0f || d[0] != 0.0f)
        from(0, 1, 2);
    else if (d[1] != 0.0f)
        from(1, 0, 2);
    else if (d[2] != 0.0f)
        from(2, 0, 1);
    else
        return false;
    return true;
}

// Two triangles that cross each other's planes both meet the line shared by the planes, each in an
// interval, and they intersect exactly when the intervals overlap. The distances of one triangle
// to the other's plane locate its interval; coplanar triangles have no such line and go to the 2D
// test.
bool TestTriangleTriangle(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& na,
                          const Vector3& q0, const Vector3& q1, const Vector3& q2, const Vector3& nb) {
    float du[3];  // q's corners against p's plane
    SignedDistances(na, p0, q0, q1, q2, du);
    const float du0du1 = du[0] * du[1], du0du2 = du[0] * du[2];
    // A corner snapped to 0 makes a product 0, so a triangle that only touches the plane goes on.
    if (du0du1 > 0.0f && du0du2 > 0.0f) return false;

    float dv[3];  // p's corners against q's plane
    SignedDistances(nb, q0, p0, p1, p2, dv);
    const float dv0dv1 = dv[0] * dv[1], dv0dv2 = dv[0] * dv[2];
    if (dv0dv1 > 0.0f && dv0dv2 > 0.0f) return false;

    // The cross product is the direction of the shared line. Its largest coordinate changes
    // fastest along the line, so comparing that one coordinate keeps the order of points without
    // computing the line itself.
    const int index = LargestAxis(Cross3(na, nb));
    const float vp[3] = {Component3(p0, index), Component3(p1, index), Component3(p2, index)};
    const float up[3] = {Component3(q0, index), Component3(q1, index), Component3(q2, index)};

    ScaledInterval s, t;
    if (!ComputeTriangleInterval(vp, dv, dv0dv1, dv0dv2, &s)) return TestCoplanarTriangles(na, p0, p1, p2, q0, q1, q2);
    if (!ComputeTriangleInterval(up, du, du0du1, du0du2, &t)) return TestCoplanarTriangles(na, p0, p1, p2, q0, q1, q2);

    // Scales the four ends by xx * yy, which removes the divisions. x0 and x1 both have the sign
    // of the lone corner's distance, so xx and yy are positive and the order of the ends is kept.
    // With a = 0, b = c = 4, x0 = 2, x1 = 4 and yy = 1, the ends 2 and 1 become 16 and 8.
    const float xx = s.x0 * s.x1, yy = t.x0 * t.x1, xxyy = xx * yy;
    float isect1[2], isect2[2];
    float tmp = s.a * xxyy;
    isect1[0] = tmp + s.b * s.x1 * yy;
    isect1[1] = tmp + s.c * s.x0 * yy;
    tmp = t.a * xxyy;
    isect2[0] = tmp + t.b * xx * t.x1;
    isect2[1] = tmp + t.c * xx * t.x0;
    // Which crossing comes first depends on the corner order, so the ends are sorted before the
    // comparison.
    if (isect1[0] > isect1[1]) std::swap(isect1[0], isect1[1]);
    if (isect2[0] > isect2[1]) std::swap(isect2[0], isect2[1]);
    // Intervals that share just an end count as intersecting.
    return !(isect1[1] < isect2[0] || isect2[1] < isect1[0]);
}

// The interval ends and their points for corner k alone on its side of the
// other plane and corners i, j on the other side.
static void InterpolateIntervalPoints(const Vector3 corners[3], const float vv[3], const float d[3], int k, int i,
                                      int j, float ends[2], Vector3 points[2]) {
    // f is the fraction of the way from k to i at which the distance reaches 0: d[k] = 1 and d[i]
    // = -3 give 0.25. The same f places the coordinate and the 3D point, so ends[n] always belongs
    // to points[n].
    float f = d[k] / (d[k] - d[i]);
    ends[0] = vv[k] + (vv[i] - vv[k]) * f;
    points[0] = Add3(corners[k], Mul3(Sub3(corners[i], corners[k]), f));
    f = d[k] / (d[k] - d[j]);
    ends[1] = vv[k] + (vv[j] - vv[k]) * f;
    points[1] = Add3(corners[k], Mul3(Sub3(corners[j], corners[k]), f));
}

// False when all three distances are zero (coplanar).
static bool ComputeTriangleIntervalWithPoints(const Vector3 corners[3], const float vv[3], const float d[3],
                                              float d0d1, float d0d2, float ends[2], Vector3 points[2]) {
    // Follows the same order of cases as ComputeTriangleInterval; a change to one belongs in the
    // other, or the two tests would disagree on triangles that touch a plane.
    if (d0d1 > 0.0f)
        InterpolateIntervalPoints(corners, vv, d, 2, 0, 1, ends, points);
    else if (d0d2 > 0.0f)
        InterpolateIntervalPoints(corners, vv, d, 1, 0, 2, ends, points);
    else if (d[1] * d[2] > 0.0f || d[0] != 0.0f)
        InterpolateIntervalPoints(corners, vv, d, 0, 1, 2, ends, points);
    else if (d[1] != 0.0f)
        InterpolateIntervalPoints(corners, vv, d, 1, 0, 2, ends, points);
    else if (d[2] != 0.0f)
        InterpolateIntervalPoints(corners, vv, d, 2, 0, 1, ends, points);
    else
        return false;
    return true;
}

// Takes the same steps as TestTriangleTriangle but divides, so that the interval ends carry 3D
// points. segment is written only on the final true; a true from the coplanar test leaves it
// alone. *coplanar is not written when a plane test rejects the pair.
bool IntersectTriangleTriangle(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& na,
                               const Vector3& q0, const Vector3& q1, const Vector3& q2, const Vector3& nb,
                               Vector3 segment[2], bool* coplanar) {
    float du[3];
    SignedDistances(na, p0, q0, q1, q2, du);
    const float du0du1 = du[0] * du[1], du0du2 = du[0] * du[2];
    if (du0du1 > 0.0f && du0du2 > 0.0f) return false;

    float dv[3];
    SignedDistances(nb, q0, p0, p1, p2, dv);
    const float dv0dv1 = dv[0] * dv[1], dv0dv2 = dv[0] * dv[2];
    if (dv0dv1 > 0.0f && dv0dv2 > 0.0f) return false;

    const int index = LargestAxis(Cross3(na, nb));
    const Vector3 pc[3] = {p0, p1, p2};
    const Vector3 qc[3] = {q0, q1, q2};
    const float vp[3] = {Component3(p0, index), Component3(p1, index), Component3(p2, index)};
    const float up[3] = {Component3(q0, index), Component3(q1, index), Component3(q2, index)};

    float isect1[2], isect2[2];
    Vector3 pointsA[2], pointsB[2];
    const bool isCoplanar = !ComputeTriangleIntervalWithPoints(pc, vp, dv, dv0dv1, dv0dv2, isect1, pointsA);
    if (coplanar) *coplanar = isCoplanar;
    if (isCoplanar) return TestCoplanarTriangles(na, p0, p1, p2, q0, q1, q2);
    if (!ComputeTriangleIntervalWithPoints(qc, up, du, du0du1, du0du2, isect2, pointsB))
        return TestCoplanarTriangles(na, p0, p1, p2, q0, q1, q2);

    // The points stay in their original order when the ends are swapped, so these flags record
    // which point belongs to the lower end.
    int smallest1 = 0, smallest2 = 0;
    if (isect1[0] > isect1[1]) std::swap(isect1[0], isect1[1]), smallest1 = 1;
    if (isect2[0] > isect2[1]) std::swap(isect2[0], isect2[1]), smallest2 = 1;
    if (isect1[1] < isect2[0] || isect2[1] < isect1[0]) return false;

    // The overlap of the two intervals: each end from whichever triangle
    // bounds it.
    const Vector3& lowA = smallest1 == 0 ? pointsA[0] : pointsA[1];
    const Vector3& highA = smallest1 == 0 ? pointsA[1] : pointsA[0];
    const Vector3& lowB = smallest2 == 0 ? pointsB[0] : pointsB[1];
    const Vector3& highB = smallest2 == 0 ? pointsB[1] : pointsB[0];
    // The overlap starts at the larger low end and stops at the smaller high end. With A = [1, 4]
    // and B = [2, 6] the segment runs from lowB at 2 to highA at 4. Intervals that meet at one end
    // give two coinciding points, up to rounding.
    if (isect2[0] < isect1[0]) {
        segment[0] = lowA;
        segment[1] = isect2[1] < isect1[1] ? highB : highA;
    } else {
        segment[0] = lowB;
        segment[1] = isect2[1] > isect1[1] ? highA : highB;
    }
    return true;
}
