#include <cmath>

#include <gtest/gtest.h>

#include "core/math/intersect.h"
#include "math_expect.h"

// The unit right triangle in z = 0.
static const Vector3 kP0 = V(0, 0, 0), kP1 = V(1, 0, 0), kP2 = V(0, 1, 0);

TEST(LineTriangle, EdgesAndCornersCount) {
    struct Case {
        const char* what;
        float x, y;
        bool hit;
    };
    const Case cases[] = {
        {"inside", 0.25f, 0.25f, true},  {"edge u = 0", 0.0f, 0.5f, true},
        {"edge v = 0", 0.5f, 0.0f, true}, {"edge u + v = 1", 0.5f, 0.5f, true},
        {"corner p0", 0.0f, 0.0f, true},  {"corner p1", 1.0f, 0.0f, true},
        {"corner p2", 0.0f, 1.0f, true},  {"outside past the hypotenuse", 0.6f, 0.6f, false},
        {"outside x < 0", -0.01f, 0.5f, false},
    };
    for (const Case& c : cases) {
        const Ray down{V(c.x, c.y, 3), V(0, 0, -1)};
        Vector3 point = V(9, 9, 9);
        EXPECT_EQ(IntersectLineTriangle(down, kP0, kP1, kP2, &point), c.hit) << c.what;
        EXPECT_EQ(TestLineTriangle(down, kP0, kP1, kP2), c.hit) << c.what;
        const Vector3 expected = c.hit ? V(c.x, c.y, 0) : V(9, 9, 9);  // a miss leaves point alone
        EXPECT_TRUE(Near3(point, expected, 1e-6f)) << c.what;
    }
}

TEST(LineTriangle, NearlyParallelLineMissesBelowTheTolerance) {
    // det = -direction.z for this triangle; the line crosses (0.25, 0.25, 0).
    const float below = 0.99e-5f, above = 1.01e-5f;
    const Ray shallow{V(-0.75f, 0.25f, below), V(1, 0, -below)};
    const Ray steeper{V(-0.75f, 0.25f, above), V(1, 0, -above)};
    Vector3 point;
    EXPECT_FALSE(IntersectLineTriangle(shallow, kP0, kP1, kP2, &point));
    EXPECT_TRUE(IntersectLineTriangle(steeper, kP0, kP1, kP2, &point));
    EXPECT_TRUE(Near3(point, V(0.25f, 0.25f, 0), 1e-4f));
}

TEST(RayTriangle, RayRuleAndOutputs) {
    Vector3 point;
    float t = -1;
    // Through the triangle's plane at the origin: t = 0 counts.
    EXPECT_TRUE(IntersectRayTriangle(Ray{V(0.2f, 0.2f, 0), V(0, 0, 1)}, kP0, kP1, kP2, &point, &t));
    EXPECT_EQ(t, 0.0f);
    // Behind the origin: the ray misses, the line hits.
    EXPECT_FALSE(IntersectRayTriangle(Ray{V(0.2f, 0.2f, 2), V(0, 0, 1)}, kP0, kP1, kP2, &point, &t));
    EXPECT_TRUE(IntersectLineTriangle(Ray{V(0.2f, 0.2f, 2), V(0, 0, 1)}, kP0, kP1, kP2, &point));
    // The parameter is in multiples of a non-unit direction; both faces count.
    EXPECT_TRUE(IntersectRayTriangle(Ray{V(0.2f, 0.2f, -4), V(0, 0, 2)}, kP0, kP1, kP2, &point, &t));
    EXPECT_FLOAT_EQ(t, 2.0f);
    EXPECT_TRUE(Near3(point, V(0.2f, 0.2f, 0), 1e-6f));
    EXPECT_TRUE(IntersectRayTriangle(Ray{V(0.2f, 0.2f, -4), V(0, 0, 2)}, kP0, kP1, kP2, &point, nullptr));

    float uv[2];
    EXPECT_TRUE(IntersectLineTriangleBarycentric(Ray{V(0.2f, 0.3f, 5), V(0, 0, -1)}, kP0, kP1, kP2, uv, &t));
    EXPECT_NEAR(uv[0], 0.2f, 1e-6f);
    EXPECT_NEAR(uv[1], 0.3f, 1e-6f);
    EXPECT_FLOAT_EQ(t, 5.0f);
}

TEST(SegmentTriangle, LengthRule) {
    Vector3 point;
    float t = 0;
    EXPECT_TRUE(IntersectSegmentTriangle(LineSegment{V(0.2f, 0.2f, 2), V(0.2f, 0.2f, -2)}, kP0, kP1, kP2, &point,
                                         &t));
    EXPECT_FLOAT_EQ(t, 2.0f);  // along the unit direction
    // Ending exactly on the triangle counts.
    EXPECT_TRUE(TestSegmentTriangle(LineSegment{V(0.2f, 0.2f, 2), V(0.2f, 0.2f, 0)}, kP0, kP1, kP2));
    // Ending short: false, although the ray test already wrote the point.
    point = V(9, 9, 9);
    t = 42;
    EXPECT_FALSE(IntersectSegmentTriangle(LineSegment{V(0.2f, 0.2f, 2), V(0.2f, 0.2f, 0.5f)}, kP0, kP1, kP2,
                                          &point, &t));
    EXPECT_TRUE(Near3(point, V(0.2f, 0.2f, 0), 1e-6f));
    EXPECT_EQ(t, 42);
    EXPECT_FALSE(TestSegmentTriangle(LineSegment{V(0.2f, 0.2f, 2), V(0.2f, 0.2f, 0.5f)}, kP0, kP1, kP2));
}

TEST(Sphere, LineRaySegmentCases) {
    const Sphere unit{V(0, 0, 0), 1};
    Vector3 point;
    float t = 0;
    // From (5, 0, 0) along +x: the line hits behind the origin, the ray misses.
    EXPECT_TRUE(IntersectLineSphere(Ray{V(5, 0, 0), V(1, 0, 0)}, unit, &point, &t));
    EXPECT_FLOAT_EQ(t, -6.0f);
    EXPECT_TRUE(Near3(point, V(-1, 0, 0), 1e-6f));
    EXPECT_FALSE(IntersectRaySphere(Ray{V(5, 0, 0), V(1, 0, 0)}, unit, &point, &t));
    EXPECT_FALSE(TestRaySphere(Ray{V(5, 0, 0), V(1, 0, 0)}, unit));
    EXPECT_TRUE(TestLineSphere(Ray{V(5, 0, 0), V(1, 0, 0)}, unit));
    // From the surface point (1, 0, 0) along +x: both give t = 0.
    EXPECT_TRUE(IntersectLineSphere(Ray{V(1, 0, 0), V(1, 0, 0)}, unit, &point, &t));
    EXPECT_EQ(t, 0.0f);
    EXPECT_TRUE(IntersectRaySphere(Ray{V(1, 0, 0), V(1, 0, 0)}, unit, &point, &t));
    EXPECT_EQ(t, 0.0f);
    // Tangent line y = 1 hits.
    EXPECT_TRUE(IntersectLineSphere(Ray{V(-5, 1, 0), V(1, 0, 0)}, unit, &point, &t));
    EXPECT_TRUE(Near3(point, V(0, 1, 0), 1e-6f));
    EXPECT_FALSE(TestLineSphere(Ray{V(-5, 1.001f, 0), V(1, 0, 0)}, unit));
    // From outside toward it: the entry; from inside: the exit.
    EXPECT_TRUE(IntersectRaySphere(Ray{V(-5, 0, 0), V(1, 0, 0)}, unit, &point, &t));
    EXPECT_FLOAT_EQ(t, 4.0f);
    EXPECT_TRUE(IntersectRaySphere(Ray{V(0.5f, 0, 0), V(-1, 0, 0)}, unit, &point, &t));
    EXPECT_FLOAT_EQ(t, 1.5f);
    EXPECT_TRUE(Near3(point, V(-1, 0, 0), 1e-6f));
}

TEST(Sphere, SegmentEndingShortMissesAlthoughItsRayHits) {
    const Sphere s{V(10, 0, 0), 2};
    const LineSegment shortSeg{V(0, 0, 0), V(7.9f, 0, 0)};
    const LineSegment longSeg{V(0, 0, 0), V(8, 0, 0)};
    Ray ray;
    ray.SetFromSegment(shortSeg);
    EXPECT_TRUE(TestRaySphere(ray, s));
    Vector3 point;
    float t = 0;
    EXPECT_FALSE(IntersectSegmentSphere(shortSeg, s, &point, &t));
    EXPECT_FALSE(TestSegmentSphere(shortSeg, s));
    EXPECT_TRUE(IntersectSegmentSphere(longSeg, s, &point, &t));  // reaching the surface counts
    EXPECT_FLOAT_EQ(t, 8.0f);
    EXPECT_TRUE(TestSegmentSphere(longSeg, s));
}

TEST(Box, SlabCases) {
    const OrientedBox box{V(0, 0, 0), {V(1, 0, 0), V(0, 1, 0), V(0, 0, 1)}, {1, 2, 3}};
    Vector3 point;
    float t = 0;
    EXPECT_FALSE(IntersectRayBox(Ray{V(5, 0, 0), V(1, 0, 0)}, box, &point, &t));
    EXPECT_FALSE(TestRayBox(Ray{V(5, 0, 0), V(1, 0, 0)}, box));
    EXPECT_TRUE(IntersectLineBox(Ray{V(5, 0, 0), V(1, 0, 0)}, box, &point, &t));
    EXPECT_FLOAT_EQ(t, -4.0f);
    EXPECT_TRUE(Near3(point, V(1, 0, 0), 1e-6f));
    // From the centre: the exit.
    EXPECT_TRUE(IntersectRayBox(Ray{V(0, 0, 0), V(1, 0, 0)}, box, &point, &t));
    EXPECT_FLOAT_EQ(t, 1.0f);
    EXPECT_TRUE(IntersectLineBox(Ray{V(0, 0, 0), V(1, 0, 0)}, box, &point, &t));
    EXPECT_FLOAT_EQ(t, 1.0f);
    // Along a face (y = 2): parallel to the slab, on its boundary.
    EXPECT_TRUE(IntersectRayBox(Ray{V(-5, 2, 0), V(1, 0, 0)}, box, &point, &t));
    EXPECT_FLOAT_EQ(t, 4.0f);
    EXPECT_TRUE(TestLineBox(Ray{V(-5, 2, 0), V(1, 0, 0)}, box));
    EXPECT_FALSE(TestLineBox(Ray{V(-5, 2.01f, 0), V(1, 0, 0)}, box));
    // Entry from outside.
    EXPECT_TRUE(IntersectRayBox(Ray{V(-5, 0, 0), V(1, 0, 0)}, box, &point, &t));
    EXPECT_FLOAT_EQ(t, 4.0f);
    EXPECT_TRUE(Near3(point, V(-1, 0, 0), 1e-6f));
}

TEST(Box, OrientedAndSegment) {
    const float r = 0.70710678f;
    // Turned 45 degrees about z, centred at (10, 0, 0).
    const OrientedBox box{V(10, 0, 0), {V(r, r, 0), V(-r, r, 0), V(0, 0, 1)}, {1, 1, 1}};
    Vector3 point;
    float t = 0;
    EXPECT_TRUE(IntersectRayBox(Ray{V(0, 0, 0), V(1, 0, 0)}, box, &point, &t));
    EXPECT_NEAR(t, 10.0f - 1.41421356f, 1e-4f);  // the corner points at the origin
    EXPECT_FALSE(IntersectSegmentBox(LineSegment{V(0, 0, 0), V(8.5f, 0, 0)}, box, &point, &t));
    EXPECT_FALSE(TestSegmentBox(LineSegment{V(0, 0, 0), V(8.5f, 0, 0)}, box));
    EXPECT_TRUE(IntersectSegmentBox(LineSegment{V(0, 0, 0), V(8.6f, 0, 0)}, box, &point, &t));
    EXPECT_TRUE(TestSegmentBox(LineSegment{V(0, 0, 0), V(20, 0, 0)}, box));
    EXPECT_FALSE(TestRayBox(Ray{V(0, 0, 0), V(0, 1, 0)}, box));
}

// Boxes built on one mesh each end a rounding short of the face they share;
// a shot running along that face must meet one of them.
TEST(Box, AShotAlongTheFaceTwoBoxesShareMeetsOne) {
    const float face = 1.78f;
    const float lowerTop = std::nextafter(face, 0.0f), upperBottom = std::nextafter(face, 2.0f);
    const OrientedBox lower{V(0, 0, (1.6f + lowerTop) / 2), {V(1, 0, 0), V(0, 1, 0), V(0, 0, 1)},
                            {0.2f, 0.2f, (lowerTop - 1.6f) / 2}};
    const OrientedBox upper{V(0, 0, (upperBottom + 1.96f) / 2), {V(1, 0, 0), V(0, 1, 0), V(0, 0, 1)},
                            {0.2f, 0.2f, (1.96f - upperBottom) / 2}};
    const LineSegment along{V(-5, 0, face), V(5, 0, face)};
    EXPECT_TRUE(TestSegmentBox(along, lower) || TestSegmentBox(along, upper));
    const LineSegment clear{V(-5, 0, 1.99f), V(5, 0, 1.99f)};
    EXPECT_FALSE(TestSegmentBox(clear, upper)) << "a parallel shot a centimetre off still misses";
}

TEST(Box, SegmentAgainstAxisBoxFaces) {
    const AxisBox box{V(0, 0, 0), V(10, 10, 10)};
    Vector3 points[2];
    Plane planes[2];
    EXPECT_EQ(IntersectSegmentAxisBoxFaces(LineSegment{V(-5, 5, 5), V(15, 5, 5)}, box, points, planes), 2);
    EXPECT_TRUE(Near3(points[0], V(0, 5, 5), 1e-6f));
    EXPECT_TRUE(Near3(points[1], V(10, 5, 5), 1e-6f));
    EXPECT_EQ(planes[0].a, -1.0f);
    EXPECT_EQ(planes[0].d, 0.0f);
    EXPECT_EQ(planes[1].a, 1.0f);
    EXPECT_EQ(planes[1].d, -10.0f);
    EXPECT_EQ(IntersectSegmentAxisBoxFaces(LineSegment{V(5, 5, 5), V(15, 5, 5)}, box, points, planes), 1);
    EXPECT_TRUE(Near3(points[0], V(10, 5, 5), 1e-6f));
    EXPECT_EQ(IntersectSegmentAxisBoxFaces(LineSegment{V(1, 1, 1), V(2, 2, 2)}, box, points, planes), 0);
    // Null outputs use scratch space.
    EXPECT_EQ(IntersectSegmentAxisBoxFaces(LineSegment{V(5, -5, 5), V(5, 15, 5)}, box, nullptr, nullptr), 2);
    // Crossing a face's plane outside the face does not count; an edge counts.
    EXPECT_EQ(IntersectSegmentAxisBoxFaces(LineSegment{V(-5, 20, 5), V(5, 20, 5)}, box, nullptr, nullptr), 0);
    EXPECT_EQ(IntersectSegmentAxisBoxFaces(LineSegment{V(-5, 10, 5), V(5, 10, 5)}, box, nullptr, nullptr), 1);
}

// Three parallel squares-halves stacked along +z at z = 1, 2, 3, listed far
// to near, and one tilted triangle.
static CollisionMesh MakeStack() {
    CollisionMesh g;
    for (float z : {3.0f, 1.0f, 2.0f}) {
        const int base = static_cast<int>(g.vertices.size());
        g.vertices.push_back(V(-1, -1, z));
        g.vertices.push_back(V(3, -1, z));
        g.vertices.push_back(V(-1, 3, z));
        g.indices.insert(g.indices.end(), {base, base + 1, base + 2});
        g.normals.push_back(V(0, 0, 1));
    }
    return g;
}

TEST(TriangleSet, FirstListedHitWinsNotTheNearest) {
    const CollisionMesh g = MakeStack();  // triangle numbers: 0 at z 3, 1 at z 1, 2 at z 2
    const Ray up{V(0, 0, 0), V(0, 0, 1)};
    Vector3 point;
    unsigned tri = 99;
    EXPECT_TRUE(IntersectRayTriangleSet(up, g, &point, TriangleList{0, 3, 6}, &tri, false));
    EXPECT_EQ(tri, 0u);
    EXPECT_TRUE(Near3(point, V(0, 0, 3), 1e-6f));
    EXPECT_TRUE(IntersectRayTriangleSet(up, g, &point, TriangleList{6, 3}, &tri, false));
    EXPECT_EQ(tri, 2u);
    EXPECT_TRUE(IntersectLineTriangleSet(Ray{V(0, 0, 10), V(0, 0, 1)}, g, &point, TriangleList{3}, &tri));
    EXPECT_EQ(tri, 1u);
    EXPECT_TRUE(Near3(point, V(0, 0, 1), 1e-6f));
    EXPECT_TRUE(IntersectRayTriangleSet(up, g, &point, TriangleList{3}, nullptr, false));
    EXPECT_FALSE(IntersectRayTriangleSet(Ray{V(0, 0, 10), V(0, 0, 1)}, g, &point, TriangleList{0, 3, 6}, &tri,
                                         false));
}

TEST(TriangleSet, BackFaceSkipping) {
    CollisionMesh g = MakeStack();
    Vector3 point;
    unsigned tri = 99;
    // Normals +z: a ray going up sees only back faces.
    EXPECT_FALSE(IntersectRayTriangleSet(Ray{V(0, 0, 0), V(0, 0, 1)}, g, &point, TriangleList{0, 3, 6}, &tri, true));
    EXPECT_TRUE(IntersectRayTriangleSet(Ray{V(0, 0, 10), V(0, 0, -1)}, g, &point, TriangleList{0, 3, 6}, &tri, true));
    EXPECT_EQ(tri, 0u);
    // A normal perpendicular to the ray is skipped too.
    g.normals[0] = V(1, 0, 0);
    EXPECT_TRUE(IntersectRayTriangleSet(Ray{V(0, 0, 10), V(0, 0, -1)}, g, &point, TriangleList{0, 3, 6}, &tri, true));
    EXPECT_EQ(tri, 1u);
    // Just short of facing the ray (n . d = -0.99e-5 > -eps) is skipped as well.
    g.normals[1] = V(1, 0, 0.99e-5f);
    EXPECT_TRUE(IntersectRayTriangleSet(Ray{V(0, 0, 10), V(0, 0, -1)}, g, &point, TriangleList{0, 3, 6}, &tri, true));
    EXPECT_EQ(tri, 2u);
    EXPECT_TRUE(IntersectRayTriangleSet(Ray{V(0, 0, 10), V(0, 0, -1)}, g, &point, TriangleList{0, 3, 6}, &tri,
                                        false));
    EXPECT_EQ(tri, 0u);
}

TEST(TriangleSet, SegmentRejectsHitsBeyondItsEndAndGoesOn) {
    const CollisionMesh g = MakeStack();
    Vector3 point = V(9, 9, 9);
    unsigned tri = 99;
    // The segment ends at z = 2.5: triangle 0 (z 3) lies beyond, triangle 2 (z 2) counts.
    EXPECT_TRUE(IntersectSegmentTriangleSet(LineSegment{V(0, 0, 0), V(0, 0, 2.5f)}, g, &point,
                                            TriangleList{0, 6, 3}, &tri, false));
    EXPECT_EQ(tri, 2u);
    EXPECT_TRUE(Near3(point, V(0, 0, 2), 1e-6f));
    point = V(9, 9, 9);
    EXPECT_FALSE(IntersectSegmentTriangleSet(LineSegment{V(0, 0, 0), V(0, 0, 0.5f)}, g, &point,
                                             TriangleList{0, 3, 6}, &tri, false));
    EXPECT_TRUE(Near3(point, V(9, 9, 9), 0));
    // Back faces judged with end - start.
    EXPECT_FALSE(IntersectSegmentTriangleSet(LineSegment{V(0, 0, 0), V(0, 0, 5)}, g, &point,
                                             TriangleList{0, 3, 6}, &tri, true));
    EXPECT_TRUE(IntersectSegmentTriangleSet(LineSegment{V(0, 0, 5), V(0, 0, 0)}, g, &point,
                                            TriangleList{3, 0, 6}, &tri, true));
    EXPECT_EQ(tri, 1u);
}

TEST(TriangleSet, OffsetsOutsideTheArraysAreSkipped) {
    CollisionMesh g = MakeStack();
    g.indices.push_back(0);  // a dangling, incomplete triangle at offset 9
    g.indices[3] = 1000;     // triangle 1 names a vertex that does not exist
    Vector3 point;
    unsigned tri = 99;
    EXPECT_TRUE(IntersectRayTriangleSet(Ray{V(0, 0, 0), V(0, 0, 1)}, g, &point, TriangleList{9, 3, 12, 6}, &tri,
                                        false));
    EXPECT_EQ(tri, 2u);
    EXPECT_FALSE(IntersectLineTriangleSet(Ray{V(0, 0, 0), V(0, 0, 1)}, g, &point, TriangleList{3, 4000000000u},
                                          &tri));
    int meshTri = -1;
    EXPECT_TRUE(IntersectRayMesh(Ray{V(0, 0, 0), V(0, 0, 1)}, g, &point, nullptr, &meshTri, false));
    EXPECT_EQ(meshTri, 0);
}

TEST(Mesh, WholeIndexArrayInOrder) {
    const CollisionMesh g = MakeStack();
    Vector3 point;
    float t = 0;
    int tri = -1;
    EXPECT_TRUE(IntersectRayMesh(Ray{V(0, 0, 0), V(0, 0, 1)}, g, &point, &t, &tri, false));
    EXPECT_EQ(tri, 0);
    EXPECT_FLOAT_EQ(t, 3.0f);
    EXPECT_FALSE(IntersectRayMesh(Ray{V(0, 0, 0), V(0, 0, 1)}, g, &point, &t, &tri, true));
    EXPECT_TRUE(TestLineMesh(Ray{V(0, 0, 10), V(0, 0, 1)}, g, false));
    EXPECT_FALSE(TestLineMesh(Ray{V(0, 0, 10), V(0, 0, 1)}, g, true));
    EXPECT_TRUE(TestLineMesh(Ray{V(0, 0, 10), V(0, 0, -1)}, g, true));
    EXPECT_FALSE(TestLineMesh(Ray{V(50, 0, 10), V(0, 0, -1)}, g, false));
    // Segment: index order, hits beyond the end rejected.
    EXPECT_TRUE(IntersectSegmentMesh(LineSegment{V(0, 0, 0), V(0, 0, 1.5f)}, g, &point, &t, &tri, false));
    EXPECT_EQ(tri, 1);
    EXPECT_FLOAT_EQ(t, 1.0f);
    EXPECT_TRUE(Near3(point, V(0, 0, 1), 1e-6f));
    EXPECT_FALSE(IntersectSegmentMesh(LineSegment{V(0, 0, 0), V(0, 0, 0.5f)}, g, &point, &t, &tri, false));
    EXPECT_TRUE(TestSegmentMesh(LineSegment{V(0, 0, 5), V(0, 0, 0)}, g, true));
    EXPECT_FALSE(TestSegmentMesh(LineSegment{V(0, 0, 0), V(0, 0, 5)}, g, true));
}
