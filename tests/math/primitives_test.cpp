/*
 * Pins down the basic shapes: planes, rays, segments, oriented and axis-aligned boxes, and
 * triangles. A plane {a, b, c, d} holds the points where ax + by + cz + d = 0, and the plane tests
 * work their expected numbers from that equation. The tests share no state, so they can run in any
 * order. Much of the weight is on boundaries such as touching, ties, parallel lines and a zero
 * normal, where a changed comparison or epsilon shows up first.
 */
#include <gtest/gtest.h>

#include "core/math/primitives.h"
#include "math_expect.h"

TEST(Plane, NormalizeAndDistance) {
    Plane p{0, 0, 2, 4};
    PlaneNormalize(&p);
    EXPECT_FLOAT_EQ(p.c, 1.0f);
    EXPECT_FLOAT_EQ(p.d, 2.0f);
    // The normal (3, 0, 4) has length 5, and d must be divided by it too: -10 / 5 = -2. Scaling
    // the normal alone would move the plane.
    Plane q{3, 0, 4, -10};
    PlaneNormalize(&q);
    EXPECT_FLOAT_EQ(q.a, 0.6f);
    EXPECT_FLOAT_EQ(q.c, 0.8f);
    EXPECT_FLOAT_EQ(q.d, -2.0f);

    const Plane twice{0, 0, 2, -2};  // z = 1, normal of length 2
    const bool yes = true, no = false;
    // The raw value is 2 * 4 - 2 = 6, and dividing by the normal's length 2 gives 3. A null flag
    // and a flag pointing to false both ask for that division.
    EXPECT_FLOAT_EQ(DistancePointPlane(V(5, 5, 4), twice, nullptr), 3.0f);
    EXPECT_FLOAT_EQ(DistancePointPlane(V(5, 5, 4), twice, &no), 3.0f);
    EXPECT_FLOAT_EQ(DistancePointPlane(V(5, 5, 4), twice, &yes), 6.0f);  // trusted as unit
    // The raw value here is -6, so the result is an unsigned distance and does not tell which side
    // the point is on.
    EXPECT_FLOAT_EQ(DistancePointPlane(V(5, 5, -2), twice, nullptr), 3.0f);
    // A zero normal has no length to divide by; the expected result is exactly 0, not infinity or
    // NaN.
    EXPECT_EQ(DistancePointPlane(V(1, 2, 3), Plane{0, 0, 0, 5}, nullptr), 0.0f);
}

TEST(Plane, LineCrossings) {
    const Plane ground{0, 0, 1, 0};
    float t = 99;
    // t counts multiples of the direction vector, not units of length: 5 - 2t = 0 gives 2.5,
    // although the distance travelled is 5.
    EXPECT_TRUE(IntersectLinePlane(Ray{V(0, 0, 5), V(0, 0, -2)}, ground, &t));
    EXPECT_FLOAT_EQ(t, 2.5f);
    EXPECT_TRUE(IntersectLinePlane(Ray{V(0, 0, 5), V(0, 0, 1)}, ground, &t));  // any sign
    EXPECT_FLOAT_EQ(t, -5.0f);
    // The sentinel shows that a rejected line leaves t as it was.
    t = 99;
    EXPECT_FALSE(IntersectLinePlane(Ray{V(0, 0, 5), V(1, 0, 0.00001f)}, ground, &t));  // |den| <= eps
    EXPECT_EQ(t, 99);
    EXPECT_TRUE(IntersectLinePlane(Ray{V(0, 0, 5), V(1, 0, 0.00002f)}, ground, &t));
    EXPECT_FALSE(TestLinePlane(Ray{V(0, 0, 5), V(1, 0, 0.00001f)}, ground));
    EXPECT_TRUE(TestLinePlane(Ray{V(0, 0, 5), V(1, 0, -0.00002f)}, ground));
}

TEST(Plane, SegmentCrossingWritesOnlyOnTheSegment) {
    const Plane ground{0, 0, 1, -1};  // z = 1
    Vector3 point = V(7, 7, 7);
    // z runs from 0 to 2 and meets 1 at t = 0.5, which gives x = 2.
    EXPECT_TRUE(IntersectSegmentPlane(LineSegment{V(0, 0, 0), V(4, 0, 2)}, ground, &point));
    EXPECT_TRUE(Near3(point, V(2, 0, 1), 0));
    // Not parallel, but the crossing lies beyond the end: true, point untouched.
    point = V(7, 7, 7);
    // Here t = (1 - 2) / (3 - 2) = -1. The return value only says that the segment is not parallel
    // to the plane, so a caller that needs a real hit can't rely on it alone.
    EXPECT_TRUE(IntersectSegmentPlane(LineSegment{V(0, 0, 2), V(0, 0, 3)}, ground, &point));
    EXPECT_TRUE(Near3(point, V(7, 7, 7), 0));
    // The ends count (t = 0 and t = 1).
    EXPECT_TRUE(IntersectSegmentPlane(LineSegment{V(0, 0, 1), V(0, 0, 3)}, ground, &point));
    EXPECT_TRUE(Near3(point, V(0, 0, 1), 0));
    EXPECT_TRUE(IntersectSegmentPlane(LineSegment{V(0, 0, 3), V(0, 0, 1)}, ground, &point));
    EXPECT_TRUE(Near3(point, V(0, 0, 1), 0));
    EXPECT_FALSE(IntersectSegmentPlane(LineSegment{V(0, 0, 3), V(5, 0, 3)}, ground, &point));
}

TEST(Primitives, PointLineAndPointOnRay) {
    // The direction has length 7, so the distance must not depend on a unit direction: sqrt(3 * 3
    // + 4 * 4) = 5.
    EXPECT_FLOAT_EQ(DistancePointLine(V(0, 3, 4), Ray{V(-1, 0, 0), V(7, 0, 0)}), 5.0f);
    float t = 0;
    const Ray ray{V(1, 1, 1), V(1, 2, 3)};
    // (1, 1, 1) + 2 * (1, 2, 3) = (3, 5, 7), so t is again in multiples of the direction.
    EXPECT_TRUE(TestPointOnRay(ray, V(3, 5, 7), &t));
    EXPECT_FLOAT_EQ(t, 2.0f);
    EXPECT_TRUE(TestPointOnRay(ray, V(3, 5, 7), nullptr));
    EXPECT_FALSE(TestPointOnRay(ray, V(0, -1, -2), &t));   // behind
    EXPECT_FALSE(TestPointOnRay(ray, V(1, 1, 1), &t));     // the origin itself: t < eps
    EXPECT_FALSE(TestPointOnRay(ray, V(3, 5, 7.1f), &t));  // off the line
}

TEST(Primitives, OrientedBoxFaceNormal) {
    // The box's own X points along world y and its Y along world -x, so a mix-up of local and
    // world axes fails. The unequal half-lengths 1, 2 and 4 matter as well: the face is chosen by
    // offset divided by half-length, not by the larger offset.
    const OrientedBox box{V(10, 0, 0), {V(0, 1, 0), V(-1, 0, 0), V(0, 0, 1)}, {1, 2, 4}};
    struct Case {
        Vector3 p, normal;
    };
    const Case cases[] = {
        {V(10, 0.9f, 0), V(0, 1, 0)},    // along X (world y), positive
        {V(10, -0.9f, 0), V(0, -1, 0)},  // negative side
        {V(8.5f, 0, 0), V(-1, 0, 0)},    // along Y (world -x): l = 1.5, ratio 0.75
        {V(10, 0, -3.9f), V(0, 0, -1)},  // along Z
        {V(10, 0.5f, 2), V(0, 0, 1)},    // tie X/Z at 0.5: the later axis
        {V(9, 0.5f, 0), V(-1, 0, 0)},    // tie X/Y at 0.5: the later axis
    };
    for (const Case& c : cases) {
        Vector3 n;
        EXPECT_EQ(OrientedBoxFaceNormal(box, c.p, &n), &n);
        // Zero tolerance works because the expected normal is one of the box's axes, possibly
        // negated, with no rounding.
        EXPECT_TRUE(Near3(n, c.normal, 0)) << c.p.x << "," << c.p.y << "," << c.p.z;
    }
}

TEST(Primitives, AxisBoxes) {
    AxisBox b;
    // Each component takes its minimum and maximum separately, so the corners of the box need not
    // be any of the three points.
    AxisBoxFromPoints(&b, V(1, -2, 3), V(-1, 5, 0), V(0, 0, 9));
    EXPECT_TRUE(Near3(b.min, V(-1, -2, 0), 0));
    EXPECT_TRUE(Near3(b.max, V(1, 5, 9), 0));
    EXPECT_TRUE(AxisBoxContainsPoint(b, V(1, 5, 9)));  // faces count
    EXPECT_TRUE(AxisBoxContainsPoint(b, V(-1, -2, 0)));
    EXPECT_FALSE(AxisBoxContainsPoint(b, V(1.01f, 0, 1)));
    // Min and max given the wrong way round still work.
    EXPECT_TRUE(AxisBoxContainsPoint(AxisBox{V(1, 1, 1), V(0, 0, 0)}, V(0.5f, 0.5f, 0.5f)));
    const AxisBox a{V(0, 0, 0), V(1, 1, 1)};
    EXPECT_TRUE(TestAxisBoxAxisBox(a, AxisBox{V(1, 0, 0), V(2, 1, 1)}));  // touching
    EXPECT_FALSE(TestAxisBoxAxisBox(a, AxisBox{V(1.01f, 0, 0), V(2, 1, 1)}));
    // Overlap in x and y is not enough; the gap from z = 1 to z = 2 alone separates them.
    EXPECT_FALSE(TestAxisBoxAxisBox(AxisBox{V(0, 0, 2), V(1, 1, 3)}, a));
}

TEST(Primitives, TriangleNormalAndProjection) {
    const Triangle t(V(0, 0, 0), V(2, 0, 0), V(0, 2, 0));
    EXPECT_TRUE(Near3(t.normal, V(0, 0, 1), 0));
    // Swapping the last two corners reverses the winding, and with it the normal.
    const Triangle flipped(V(0, 0, 0), V(0, 2, 0), V(2, 0, 0));
    EXPECT_TRUE(Near3(flipped.normal, V(0, 0, -1), 0));
    EXPECT_TRUE(t.ContainsProjection(V(0.5f, 0.5f, 100)));   // far above still projects inside
    EXPECT_TRUE(t.ContainsProjection(V(1, 1, -3)));          // on the hypotenuse
    EXPECT_TRUE(t.ContainsProjection(V(0, 0, 1)));           // a corner
    // The hypotenuse is x + y = 2, and 1.1 + 1 = 2.1 lies just past it.
    EXPECT_FALSE(t.ContainsProjection(V(1.1f, 1, 0)));
    EXPECT_TRUE(TestPointProjectsIntoTriangle(V(0.2f, 0.2f, 5), t.p0, t.p1, t.p2, t.normal));
    Ray r;
    // The segment is 4 long, but the direction comes out with unit length, so t on this ray
    // measures distance.
    r.SetFromSegment(LineSegment{V(1, 1, 1), V(1, 1, 5)});
    EXPECT_TRUE(Near3(r.origin, V(1, 1, 1), 0));
    EXPECT_TRUE(Near3(r.direction, V(0, 0, 1), 0));
}
