#include <gtest/gtest.h>

#include <cmath>

#include "core/math/overlap.h"
#include "math_expect.h"

static OrientedBox AxisAlignedBox(Vector3 centre, float hx, float hy, float hz) {
    return OrientedBox{centre, {V(1, 0, 0), V(0, 1, 0), V(0, 0, 1)}, {hx, hy, hz}};
}

// Upright box turned by angle about z.
static OrientedBox UprightBox(Vector3 centre, float angle, float hx, float hy, float hz) {
    const float c = std::cos(angle), s = std::sin(angle);
    return OrientedBox{centre, {V(c, s, 0), V(-s, c, 0), V(0, 0, 1)}, {hx, hy, hz}};
}

TEST(Overlap, SphereSphereTouchingCounts) {
    EXPECT_TRUE(TestSphereSphere(Sphere{V(0, 0, 0), 1}, Sphere{V(2, 0, 0), 1}));
    EXPECT_TRUE(TestSphereSphere(Sphere{V(0, 0, 0), 1}, Sphere{V(0, 0, 0), 0.1f}));
    EXPECT_FALSE(TestSphereSphere(Sphere{V(0, 0, 0), 1}, Sphere{V(2.001f, 0, 0), 1}));
}

TEST(Overlap, BoxSphereWorkedContacts) {
    const OrientedBox box = AxisAlignedBox(V(0, 0, 0), 1, 2, 3);
    struct Case {
        Vector3 centre;
        bool hit;
        Vector3 normal;
        float distance, depth;
    };
    const Case cases[] = {
        {V(0, 0, 3.2f), true, V(0, 0, 1), 3.0f, -2.7f},                          // one axis outside
        {V(1.2f, 2.2f, 0), true, V(0.70710678f, 0.70710678f, 0), 1.41421356f, -1.0019f},  // edge
        {V(0.2f, 0.1f, 0.1f), true, V(0, 0, 1), 3.0f, 0.4f},                     // inside
        {V(-0.2f, 0.1f, -0.1f), true, V(0, 0, -1), 3.0f, 0.4f},                  // inside, negative side
    };
    for (const Case& c : cases) {
        const Sphere s{c.centre, 0.5f};
        Vector3 normal;
        float distance = 0, depth = 0;
        EXPECT_EQ(IntersectBoxSphere(box, s, &normal, &distance, &depth), c.hit);
        EXPECT_EQ(TestBoxSphere(box, s), c.hit);
        EXPECT_TRUE(Near3(normal, c.normal, 1e-5f));
        EXPECT_NEAR(distance, c.distance, 1e-4f);
        EXPECT_NEAR(depth, c.depth, 1e-4f);
    }
    Vector3 normal;
    float distance, depth;
    EXPECT_FALSE(IntersectBoxSphere(box, Sphere{V(0, 0, 3.6f), 0.5f}, &normal, &distance, &depth));
    EXPECT_FALSE(TestBoxSphere(box, Sphere{V(0, 0, 3.6f), 0.5f}));
    // Null outputs are allowed.
    EXPECT_TRUE(IntersectBoxSphere(box, Sphere{V(0, 0, 3.2f), 0.5f}, nullptr, nullptr, nullptr));
}

TEST(Overlap, BoxSphereBoundaries) {
    const OrientedBox box = AxisAlignedBox(V(0, 0, 0), 1, 2, 3);
    // Centre exactly on a face counts as inside on that axis.
    EXPECT_TRUE(TestBoxSphere(box, Sphere{V(1, 0, 0), 0}));
    // One axis outside by exactly r.
    EXPECT_TRUE(TestBoxSphere(box, Sphere{V(1.5f, 0, 0), 0.5f}));
    // Near an edge: each axis within r, but the squared sum is not.
    EXPECT_FALSE(TestBoxSphere(box, Sphere{V(1.4f, 2.4f, 0), 0.5f}));
    EXPECT_TRUE(TestBoxSphere(box, Sphere{V(1.3f, 2.3f, 0), 0.5f}));
    // Near a corner: three axes outside.
    EXPECT_TRUE(TestBoxSphere(box, Sphere{V(1.2f, 2.2f, 3.2f), 0.5f}));
    EXPECT_FALSE(TestBoxSphere(box, Sphere{V(1.3f, 2.3f, 3.3f), 0.5f}));
    // A turned box: the test works in the box's frame.
    const OrientedBox turned = UprightBox(V(10, 0, 0), 0.78539816f, 1, 1, 1);
    EXPECT_TRUE(TestBoxSphere(turned, Sphere{V(10 + 1.41f + 0.5f, 0, 0), 0.5f}));
    EXPECT_FALSE(TestBoxSphere(turned, Sphere{V(10 + 1.42f + 0.5f, 0, 0), 0.5f}));
}

TEST(Overlap, BoxBox) {
    const OrientedBox a = AxisAlignedBox(V(0, 0, 0), 1, 1, 1);
    EXPECT_TRUE(TestBoxBox(a, a));
    EXPECT_TRUE(TestBoxBox(a, AxisAlignedBox(V(2, 0, 0), 1, 1, 1)));  // touching along a face
    EXPECT_FALSE(TestBoxBox(a, AxisAlignedBox(V(2.01f, 0, 0), 1, 1, 1)));
    EXPECT_FALSE(TestBoxBox(a, AxisAlignedBox(V(0, 0, -3), 1, 1, 1.9f)));
    // Upright boxes turned about z: the face axes decide.
    EXPECT_TRUE(TestBoxBox(UprightBox(V(0, 0, 0), 0.3f, 2, 0.5f, 1), UprightBox(V(2.5f, 1, 0.5f), -0.7f, 2, 0.5f, 1)));
    EXPECT_FALSE(TestBoxBox(UprightBox(V(0, 0, 0), 0.78539816f, 1, 1, 1), UprightBox(V(2.5f, 0, 0), 0.0f, 1, 1, 1)));
    EXPECT_TRUE(TestBoxBox(UprightBox(V(0, 0, 0), 0.78539816f, 1, 1, 1), UprightBox(V(2.3f, 0, 0), 0.0f, 1, 1, 1)));
}

TEST(Overlap, BoxBoxSeparatedOnlyByAnEdgeAxis) {
    // No face axis separates these two; the cross axes of their edges do.
    const OrientedBox a = AxisAlignedBox(V(0, 0, 0), 1, 1, 1);
    const OrientedBox b{V(2.27f, -0.22f, 1.85f),
                        {V(-0.507f, -0.66f, -0.554f), V(0.83f, -0.2f, -0.52f), V(0.233f, -0.724f, 0.65f)},
                        {0.83f, 1.27f, 0.47f}};
    EXPECT_FALSE(TestBoxBox(a, b));
    EXPECT_FALSE(TestBoxBox(b, a));
    OrientedBox closer = b;
    closer.centre = V(1.5f, -0.2f, 1.2f);
    EXPECT_TRUE(TestBoxBox(a, closer));
}

TEST(Overlap, PlaneAgainstBoxes) {
    const OrientedBox box = AxisAlignedBox(V(0, 0, 0), 1, 2, 3);
    EXPECT_TRUE(TestPlaneOrientedBox(box, Plane{0, 0, 1, -3}));  // touching the top face
    EXPECT_FALSE(TestPlaneOrientedBox(box, Plane{0, 0, 1, -3.1f}));
    EXPECT_TRUE(TestPlaneOrientedBox(AxisAlignedBox(V(0, 0, 10), 1, 2, 3), Plane{0, 0, -1, 12}));
    EXPECT_FALSE(TestPlaneOrientedBox(AxisAlignedBox(V(0, 0, 10), 1, 2, 3), Plane{0, 0, -1, 6.9f}));
    const OrientedBox turned = UprightBox(V(0, 0, 0), 0.78539816f, 1, 1, 1);
    EXPECT_TRUE(TestPlaneOrientedBox(turned, Plane{1, 0, 0, -1.414f}));
    EXPECT_FALSE(TestPlaneOrientedBox(turned, Plane{1, 0, 0, -1.415f}));

    // The local form uses only the half-lengths (box at the origin).
    const OrientedBox far = AxisAlignedBox(V(100, 100, 100), 1, 2, 3);
    EXPECT_TRUE(TestPlaneBoxLocal(far, Plane{0, 0, 1, -3}));
    EXPECT_FALSE(TestPlaneBoxLocal(far, Plane{0, 0, 1, -3.1f}));
    EXPECT_FALSE(TestPlaneBoxLocal(far, Plane{0, 0, 1, 3.1f}));
    EXPECT_TRUE(TestPlaneBoxLocal(far, Plane{0, 0, -1, 3}));
    EXPECT_TRUE(TestPlaneBoxLocal(far, Plane{0.6f, -0.8f, 0, 2.2f}));   // reaches 0.6 + 1.6 = 2.2
    EXPECT_FALSE(TestPlaneBoxLocal(far, Plane{0.6f, -0.8f, 0, 2.3f}));
}

TEST(Overlap, TrianglePlane) {
    const Plane ground{0, 0, 1, 0};
    struct Case {
        float z0, z1, z2;
        bool straddles;
        bool side;  // when not straddling
    };
    const Case cases[] = {
        {0, 1, 2, true, false},     // one on the plane, two positive: counts with the non-positive
        {1, 2, 3, false, true},     // all positive
        {-1, -2, -3, false, false}, // all negative
        {0, -1, -2, false, false},  // on the plane with two negative
        {0, 0, 0, false, false},    // in the plane
        {-1, 1, 1, true, false},
    };
    for (const Case& c : cases) {
        bool side = !c.side;
        EXPECT_EQ(TestTrianglePlane(V(0, 0, c.z0), V(1, 0, c.z1), V(0, 1, c.z2), ground, &side), c.straddles);
        if (!c.straddles) {
            EXPECT_EQ(side, c.side);
        }
        EXPECT_EQ(TestTrianglePlane(V(0, 0, c.z0), V(1, 0, c.z1), V(0, 1, c.z2), ground, nullptr), c.straddles);
    }
}

TEST(Overlap, SpherePlane) {
    Vector3 centre;
    float radius = 0, depth = 0;
    ASSERT_TRUE(IntersectSpherePlane(Sphere{V(0, 0, 0.5f), 1}, Plane{0, 0, 1, 0}, &centre, &radius, &depth));
    EXPECT_TRUE(Near3(centre, V(0, 0, 0), 1e-6f));
    EXPECT_NEAR(radius, std::sqrt(0.75f), 1e-6f);
    EXPECT_NEAR(depth, 0.5f, 1e-6f);
    ASSERT_TRUE(IntersectSpherePlane(Sphere{V(3, 4, -0.25f), 1}, Plane{0, 0, 1, 0}, &centre, &radius, nullptr));
    EXPECT_TRUE(Near3(centre, V(3, 4, 0), 1e-6f));
    EXPECT_TRUE(IntersectSpherePlane(Sphere{V(0, 0, 1), 1}, Plane{0, 0, 1, 0}, &centre, &radius, &depth));  // touching
    EXPECT_EQ(radius, 0.0f);
    EXPECT_FALSE(IntersectSpherePlane(Sphere{V(0, 0, 1.01f), 1}, Plane{0, 0, 1, 0}, &centre, &radius, &depth));
}

TEST(Overlap, CircleTriangleWorkedValues) {
    const Vector3 a = V(0, 0, 0), b = V(10, 0, 0), c = V(0, 10, 0);
    EXPECT_FALSE(TestCircleTriangle(V(-0.8f, -0.8f, 0), 1, a, b, c));
    EXPECT_FALSE(TestCircleTriangle(V(6, 6, 0), 1, a, b, c));  // the axis toward p0 separates it
    EXPECT_TRUE(TestCircleTriangle(V(2, 2, 0), 1, a, b, c));
    EXPECT_TRUE(TestCircleTriangle(V(-0.5f, 5, 0), 1, a, b, c));
    EXPECT_FALSE(TestCircleTriangle(V(-1.5f, 5, 0), 1, a, b, c));
}

TEST(Overlap, CircleCentredOnACornerOverlaps) {
    // The axis from the centre to that corner has no direction; it must not
    // count as a separation.
    const Vector3 a = V(0, 0, 0), b = V(10, 0, 0), c = V(0, 10, 0);
    EXPECT_TRUE(TestCircleTriangle(a, 0.5f, a, b, c));
    EXPECT_TRUE(TestCircleTriangle(b, 0.5f, a, b, c));
    float depth = 0;
    EXPECT_TRUE(IntersectSphereTriangle(Sphere{V(0, 10, 0.3f), 0.5f}, a, b, c, V(0, 0, 1), &depth));
    EXPECT_NEAR(depth, 0.2f, 1e-6f);
}

TEST(Overlap, SphereTriangle) {
    const Vector3 a = V(0, 0, 0), b = V(10, 0, 0), c = V(0, 10, 0);
    float depth = -1;
    EXPECT_TRUE(IntersectSphereTriangle(Sphere{V(2, 2, 0.5f), 1}, a, b, c, V(0, 0, 1), &depth));
    EXPECT_NEAR(depth, 0.5f, 1e-6f);
    EXPECT_TRUE(IntersectSphereTriangle(Sphere{V(2, 2, -0.5f), 1}, a, b, c, V(0, 0, 1), nullptr));
    // Reaches the plane but not the triangle: false, with the depth written.
    depth = -1;
    EXPECT_FALSE(IntersectSphereTriangle(Sphere{V(8, 8, 0.5f), 1}, a, b, c, V(0, 0, 1), &depth));
    EXPECT_NEAR(depth, 0.5f, 1e-6f);
    // A non-unit normal is normalised.
    EXPECT_TRUE(IntersectSphereTriangle(Sphere{V(2, 2, 0.9f), 1}, a, b, c, V(0, 0, 5), &depth));
    EXPECT_NEAR(depth, 0.1f, 1e-6f);
    EXPECT_FALSE(IntersectSphereTriangle(Sphere{V(2, 2, 1.1f), 1}, a, b, c, V(0, 0, 1), &depth));
}

TEST(Overlap, BoxTriangle) {
    const Vector3 a = V(-5, -5, 0), b = V(5, -5, 0), c = V(-5, 5, 0);
    const Vector3 up = V(0, 0, 1);
    float depth = 0;
    // Centre on the plane inside the triangle: depth = extent along the normal.
    EXPECT_TRUE(IntersectBoxTriangle(AxisAlignedBox(V(-1, -1, 0), 1, 2, 3), a, b, c, up, &depth));
    EXPECT_NEAR(depth, 3.0f, 1e-5f);
    // Turned 90 degrees: the half-length along z is still the extent.
    const OrientedBox tilted{V(-1, -1, 0), {V(0, 0, 1), V(0, 1, 0), V(-1, 0, 0)}, {1, 2, 3}};
    EXPECT_TRUE(IntersectBoxTriangle(tilted, a, b, c, up, &depth));
    EXPECT_NEAR(depth, 1.0f, 1e-5f);
    // Above the plane by 0.5: depth shrinks by it.
    EXPECT_TRUE(IntersectBoxTriangle(AxisAlignedBox(V(-1, -1, 0.5f), 1, 1, 1), a, b, c, up, &depth));
    EXPECT_NEAR(depth, 0.5f, 1e-5f);
    EXPECT_FALSE(IntersectBoxTriangle(AxisAlignedBox(V(-1, -1, 1.1f), 1, 1, 1), a, b, c, up, &depth));
    // Beside the triangle in x.
    EXPECT_FALSE(IntersectBoxTriangle(AxisAlignedBox(V(6.1f, 0, 0), 1, 1, 1), a, b, c, up, &depth));
    // Past the hypotenuse: only the edge cross axis separates.
    EXPECT_FALSE(IntersectBoxTriangle(AxisAlignedBox(V(2, 2, 0), 1, 1, 1), a, b, c, up, &depth));
    EXPECT_TRUE(IntersectBoxTriangle(AxisAlignedBox(V(1, 1, 0), 1, 1, 1), a, b, c, up, &depth));
}

TEST(Overlap, BoxTriangleSeparatingPlaneAndEdgeAxes) {
    const OrientedBox cube = AxisAlignedBox(V(0, 0, 0), 1, 1, 1);
    float depth = 0;
    // The triangle's plane x + y + z = k passes the corner (1, 1, 1) at k = 3.
    const Vector3 n = V(0.57735027f, 0.57735027f, 0.57735027f);
    EXPECT_TRUE(IntersectBoxTriangle(cube, V(2.9f, 0, 0), V(0, 2.9f, 0), V(0, 0, 2.9f), n, &depth));
    EXPECT_FALSE(IntersectBoxTriangle(cube, V(3.1f, 0, 0), V(0, 3.1f, 0), V(0, 0, 3.1f), n, &depth));
    // Neither the box axes nor the plane separate this one; an edge axis does.
    const Vector3 p0 = V(-1.6f, 1.0f, 2.4f), p1 = V(0.5f, 1.7f, -1.1f), p2 = V(-1.3f, 2.4f, 1.9f);
    Vector3 tn;
    {
        const Vector3 e1 = V(p1.x - p0.x, p1.y - p0.y, p1.z - p0.z), e2 = V(p2.x - p0.x, p2.y - p0.y, p2.z - p0.z);
        tn = V(e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x);
        const float l = std::sqrt(tn.x * tn.x + tn.y * tn.y + tn.z * tn.z);
        tn = V(tn.x / l, tn.y / l, tn.z / l);
    }
    EXPECT_FALSE(IntersectBoxTriangle(cube, p0, p1, p2, tn, &depth));
    EXPECT_TRUE(IntersectBoxTriangle(AxisAlignedBox(V(0, 0.4f, 0), 1, 1, 1), p0, p1, p2, tn, &depth));
}

TEST(Overlap, TriangleRect2D) {
    const float lo[2] = {6, 6}, hi[2] = {7, 7};
    // Beyond the long edge, yet reported: the edge axes are directions.
    EXPECT_TRUE(TestTriangleRect2D(lo, hi, V(0, 0, 0), V(10, 0, 0), V(0, 10, 0)));
    const float lo2[2] = {1, 1}, hi2[2] = {2, 2};
    EXPECT_TRUE(TestTriangleRect2D(lo2, hi2, V(0, 0, 5), V(10, 0, -5), V(0, 10, 0)));  // z ignored
    const float lo3[2] = {10, -1}, hi3[2] = {11, 0};
    EXPECT_TRUE(TestTriangleRect2D(lo3, hi3, V(0, 0, 0), V(10, 0, 0), V(0, 10, 0)));  // touching a corner
    const float lo4[2] = {10.01f, -1}, hi4[2] = {11, 0};
    EXPECT_FALSE(TestTriangleRect2D(lo4, hi4, V(0, 0, 0), V(10, 0, 0), V(0, 10, 0)));
    // Separated only along an edge direction of a turned right triangle.
    const float lo5[2] = {-3, -3}, hi5[2] = {-2, 1};
    EXPECT_FALSE(TestTriangleRect2D(lo5, hi5, V(0, 0, 0), V(4, 4, 0), V(-4, 4, 0)));
    const float lo6[2] = {-3, 2}, hi6[2] = {-2, 3};
    EXPECT_TRUE(TestTriangleRect2D(lo6, hi6, V(0, 0, 0), V(4, 4, 0), V(-4, 4, 0)));
    // A zero-length edge (in x/y) is skipped.
    EXPECT_TRUE(TestTriangleRect2D(lo2, hi2, V(0, 0, 0), V(0, 0, 3), V(5, 5, 0)));
}
