#include <gtest/gtest.h>

#include <vector>

#include "core/math/primitives.h"
#include "core/math/tri_tri.h"
#include "core/math/triangulate.h"
#include "math_expect.h"

// A triangle in z = 0 and one standing in y = 1 crossing it.
static const Triangle kFlat(V(0, 0, 0), V(4, 0, 0), V(0, 4, 0));
static const Triangle kStanding(V(-1, 1, -1), V(3, 1, -1), V(1, 1, 2));

TEST(TriTriEdges, CrossingAndSeparated) {
    EXPECT_TRUE(IntersectTriangleTriangleByEdges(kFlat, kStanding, nullptr));
    Vector3 points[2];
    ASSERT_TRUE(IntersectTriangleTriangleByEdges(kFlat, kStanding, points));
    // The flat triangle's edge x = 0 pierces the standing one; then the
    // standing triangle's edge (1, 1, 2) -> (3, 1, -1) pierces the flat one.
    EXPECT_TRUE(Near3(points[0], V(0, 1, 0), 1e-5f));
    EXPECT_TRUE(Near3(points[1], V(2.3333333f, 1, 0), 1e-5f));

    const Triangle above(V(-1, 1, 0.5f), V(3, 1, 0.5f), V(1, 1, 2));
    EXPECT_FALSE(IntersectTriangleTriangleByEdges(kFlat, above, nullptr));  // all on one side
    const Triangle beside(V(10, 1, -1), V(13, 1, -1), V(11, 1, 2));
    EXPECT_FALSE(IntersectTriangleTriangleByEdges(kFlat, beside, nullptr));
    // A corner resting on the flat triangle: within the tolerance of the
    // plane, so the plane test goes on; both edges at that corner hit there.
    const Triangle resting(V(1, 1, 0), V(3, 1, 2), V(1, 3, 2));
    ASSERT_TRUE(IntersectTriangleTriangleByEdges(kFlat, resting, points));
    EXPECT_TRUE(Near3(points[0], V(1, 1, 0), 1e-6f));
    EXPECT_TRUE(Near3(points[1], V(1, 1, 0), 1e-6f));
}

TEST(TriTriInterval, NonCoplanar) {
    EXPECT_TRUE(TestTriangleTriangle(kFlat.p0, kFlat.p1, kFlat.p2, kFlat.normal, kStanding.p0, kStanding.p1,
                                     kStanding.p2, kStanding.normal));
    // Planes straddle each other but the intervals on the line do not meet.
    const Triangle far(V(5, 1, -1), V(9, 1, -1), V(7, 1, 2));
    EXPECT_FALSE(TestTriangleTriangle(kFlat.p0, kFlat.p1, kFlat.p2, kFlat.normal, far.p0, far.p1, far.p2, far.normal));
    const Triangle above(V(-1, 1, 0.5f), V(3, 1, 0.5f), V(1, 1, 2));
    EXPECT_FALSE(
        TestTriangleTriangle(kFlat.p0, kFlat.p1, kFlat.p2, kFlat.normal, above.p0, above.p1, above.p2, above.normal));
    // A corner touching the plane inside the other triangle counts.
    const Triangle touching(V(1, 1, 0), V(3, 1, 2), V(1, 3, 2));
    EXPECT_TRUE(TestTriangleTriangle(kFlat.p0, kFlat.p1, kFlat.p2, kFlat.normal, touching.p0, touching.p1,
                                     touching.p2, touching.normal));
}

TEST(TriTriInterval, SegmentAndCoplanarFlag) {
    Vector3 segment[2];
    bool coplanar = true;
    ASSERT_TRUE(IntersectTriangleTriangle(kFlat.p0, kFlat.p1, kFlat.p2, kFlat.normal, kStanding.p0, kStanding.p1,
                                          kStanding.p2, kStanding.normal, segment, &coplanar));
    EXPECT_FALSE(coplanar);
    // On the line y = 1, z = 0: the standing triangle covers x in [-1/3, 7/3],
    // the flat one x in [0, 3]; the overlap is [0, 7/3].
    const float lo = std::min(segment[0].x, segment[1].x), hi = std::max(segment[0].x, segment[1].x);
    EXPECT_NEAR(lo, 0.0f, 1e-5f);
    EXPECT_NEAR(hi, 2.3333333f, 1e-5f);
    EXPECT_NEAR(segment[0].y, 1.0f, 1e-5f);
    EXPECT_NEAR(segment[1].z, 0.0f, 1e-5f);
    // A wide standing triangle: the flat triangle bounds one end (x = 3 at y = 1).
    const Triangle wide(V(-2, 1, -1), V(8, 1, -1), V(3, 1, 4));
    ASSERT_TRUE(IntersectTriangleTriangle(kFlat.p0, kFlat.p1, kFlat.p2, kFlat.normal, wide.p0, wide.p1, wide.p2,
                                          wide.normal, segment, &coplanar));
    EXPECT_NEAR(std::min(segment[0].x, segment[1].x), 0.0f, 1e-5f);
    EXPECT_NEAR(std::max(segment[0].x, segment[1].x), 3.0f, 1e-5f);
}

TEST(TriTriInterval, Coplanar) {
    struct Case {
        const char* what;
        Triangle other;
        bool hit;
    };
    const Case cases[] = {
        {"edges cross", Triangle(V(1, -1, 0), V(2, 3, 0), V(3, -1, 0)), true},
        {"inside the first", Triangle(V(0.5f, 0.5f, 0), V(1, 0.5f, 0), V(0.5f, 1, 0)), true},
        {"containing the first", Triangle(V(-10, -10, 0), V(20, -10, 0), V(-10, 20, 0)), true},
        {"apart", Triangle(V(5, 5, 0), V(8, 5, 0), V(5, 8, 0)), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TestTriangleTriangle(kFlat.p0, kFlat.p1, kFlat.p2, kFlat.normal, c.other.p0, c.other.p1, c.other.p2,
                                       c.other.normal),
                  c.hit)
            << c.what;
        Vector3 segment[2];
        bool coplanar = false;
        EXPECT_EQ(IntersectTriangleTriangle(kFlat.p0, kFlat.p1, kFlat.p2, kFlat.normal, c.other.p0, c.other.p1,
                                            c.other.p2, c.other.normal, segment, &coplanar),
                  c.hit)
            << c.what;
        EXPECT_TRUE(coplanar) << c.what;
    }
    // Coplanar in a vertical plane (x dropped).
    const Triangle a(V(0, 0, 0), V(0, 4, 0), V(0, 0, 4)), b(V(0, 1, 1), V(0, 2, 1), V(0, 1, 2));
    EXPECT_TRUE(TestTriangleTriangle(a.p0, a.p1, a.p2, a.normal, b.p0, b.p1, b.p2, b.normal));
}

TEST(Triangulate, SquareAndFailures) {
    std::vector<Triangle> out;
    const std::vector<Vector3> square{V(0, 0, 0), V(1, 0, 0), V(1, 1, 0), V(0, 1, 0)};
    ASSERT_TRUE(TriangulateOutline(square, &out));
    ASSERT_EQ(out.size(), 2u);
    // Opposite winding to the counter-clockwise outline.
    for (const Triangle& t : out) EXPECT_TRUE(Near3(t.normal, V(0, 0, -1), 1e-6f));
    EXPECT_TRUE(Near3(out[0].p0, V(0, 0, 0), 0));
    EXPECT_TRUE(Near3(out[0].p1, V(1, 1, 0), 0));
    EXPECT_TRUE(Near3(out[0].p2, V(1, 0, 0), 0));

    std::vector<Triangle> none;
    EXPECT_FALSE(TriangulateOutline({V(0, 0, 0), V(1, 0, 0)}, &none));
    EXPECT_TRUE(none.empty());
    EXPECT_FALSE(TriangulateOutline({V(0, 0, 0)}, &none));
    EXPECT_FALSE(TriangulateOutline({}, &none));
}

TEST(Triangulate, ScrambledPentagonAppendsThreeTriangles) {
    // A regular pentagon whose first two points are neighbours and the rest
    // out of order: the walk follows the outline by the smallest turn.
    std::vector<Vector3> points;
    const int order[5] = {0, 1, 3, 2, 4};
    for (int k : order) {
        const float a = 6.2831853f * k / 5;
        points.push_back(V(std::cos(a), std::sin(a), 2));
    }
    std::vector<Triangle> out{Triangle(V(0, 0, 0), V(1, 0, 0), V(0, 1, 0))};  // appended to
    ASSERT_TRUE(TriangulateOutline(points, &out));
    ASSERT_EQ(out.size(), 4u);
    float area = 0;
    for (size_t i = 1; i < out.size(); ++i) {
        const Triangle& t = out[i];
        area += 0.5f * std::fabs((t.p1.x - t.p0.x) * (t.p2.y - t.p0.y) - (t.p1.y - t.p0.y) * (t.p2.x - t.p0.x));
    }
    EXPECT_NEAR(area, 2.3776413f, 1e-4f);  // area of the unit-circumradius pentagon
}
