#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/math/clip.h"
#include "core/math/primitives.h"
#include "math_expect.h"

static float Area(const Triangle& t) {
    const Vector3 e1 = V(t.p1.x - t.p0.x, t.p1.y - t.p0.y, t.p1.z - t.p0.z);
    const Vector3 e2 = V(t.p2.x - t.p0.x, t.p2.y - t.p0.y, t.p2.z - t.p0.z);
    const Vector3 c = V(e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x);
    return 0.5f * std::sqrt(c.x * c.x + c.y * c.y + c.z * c.z);
}

// The signed area's z (positive for counter-clockwise in x/y).
static float WindingZ(const Triangle& t) {
    return (t.p1.x - t.p0.x) * (t.p2.y - t.p0.y) - (t.p1.y - t.p0.y) * (t.p2.x - t.p0.x);
}

TEST(ClipByPlane, NoneOrAllPositive) {
    const Triangle t(V(0, 0, 0), V(4, 0, 0), V(0, 4, 0));
    Triangle out[2];
    EXPECT_EQ(ClipTriangleByPlane(t, Plane{1, 0, 0, 1}, out), 1);  // x > -1: all
    EXPECT_TRUE(Near3(out[0].p0, t.p0, 0));
    EXPECT_TRUE(Near3(out[0].p2, t.p2, 0));
    EXPECT_TRUE(Near3(out[0].normal, t.normal, 0));
    EXPECT_EQ(ClipTriangleByPlane(t, Plane{1, 0, 0, -5}, out), 0);  // x > 5: none
    EXPECT_EQ(ClipTriangleByPlane(t, Plane{0, 0, 1, 0}, out), 0);   // lying in the plane: cut away
}

TEST(ClipByPlane, EverySignPatternKeepsThePositiveArea) {
    // A triangle with corners at x = 0, 4, 2 (area 8), cut by x > c.
    const Vector3 corners[3] = {V(0, 0, 0), V(4, 0, 0), V(2, 4, 0)};
    // Each rotation of the corners gives each sign pattern its turn.
    for (int rotation = 0; rotation < 3; ++rotation) {
        const Triangle t(corners[rotation], corners[(rotation + 1) % 3], corners[(rotation + 2) % 3]);
        for (float c : {0.5f, 1.0f, 2.5f, 3.5f, -1.0f, 2.0f}) {
            for (float sign : {1.0f, -1.0f}) {
                const Plane plane{sign, 0, 0, -sign * c};  // x > c, or x < c
                Triangle out[2];
                const int n = ClipTriangleByPlane(t, plane, out);
                float kept = 0;
                for (int k = 0; k < n; ++k) {
                    kept += Area(out[k]);
                    EXPECT_GE(WindingZ(out[k]), 0.0f) << "winding flipped";
                    for (const Vector3& p : {out[k].p0, out[k].p1, out[k].p2})
                        EXPECT_GE(sign * (p.x - c), -1e-5f) << "corner on the wrong side";
                }
                // The exact area of the triangle on that side of x = c.
                auto areaLeftOf = [](float x) {
                    if (x <= 0) return 0.0f;
                    if (x >= 4) return 8.0f;
                    return x <= 2 ? x * x : 8.0f - (4 - x) * (4 - x);
                };
                const float expected = sign > 0 ? 8.0f - areaLeftOf(c) : areaLeftOf(c);
                EXPECT_NEAR(kept, expected, 1e-4f) << "rotation " << rotation << " c " << c << " sign " << sign;
            }
        }
    }
}

TEST(ClipByPlane, OneCornerOnThePlaneGivesADegenerateFragment) {
    const Triangle t(V(0, 0, 0), V(4, 0, 1), V(0, 4, 1));
    Triangle out[2];
    ASSERT_EQ(ClipTriangleByPlane(t, Plane{0, 0, 1, 0}, out), 2);  // z > 0; p0 on the plane
    EXPECT_NEAR(Area(out[0]) + Area(out[1]), Area(t), 1e-5f);
    EXPECT_TRUE(Area(out[0]) < 1e-6f || Area(out[1]) < 1e-6f);
}

TEST(ClipByPlane, CutsStayOnTheEdgeWhenTheEdgeIsNearlyParallel) {
    // The edges p0-p1 and p0-p2 cross z = 0 with |n . (q - p)| below the
    // tolerance, where the public segment test reports the crossing without
    // a point; the clipper still yields finite corners on those edges.
    const Triangle t(V(0, 0, 2e-6f), V(3, 0, -2e-6f), V(0, 3, -2e-6f));
    Triangle out[2];
    ASSERT_EQ(ClipTriangleByPlane(t, Plane{0, 0, 1, 0}, out), 1);
    for (const Vector3& p : {out[0].p0, out[0].p1, out[0].p2}) {
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
        EXPECT_GE(p.x, 0.0f);
        EXPECT_GE(p.y, 0.0f);
        EXPECT_LE(p.x + p.y, 3.0f + 1e-5f);
    }
    EXPECT_TRUE(Near3(out[0].p1, V(1.5f, 0, 0), 1e-4f));
    EXPECT_TRUE(Near3(out[0].p2, V(0, 1.5f, 0), 1e-4f));
    Vector3 unused = V(9, 9, 9);
    EXPECT_FALSE(IntersectSegmentPlane(LineSegment{t.p0, t.p1}, Plane{0, 0, 1, 0}, &unused));
}

TEST(ClipToBox, WithoutListWorkedCases) {
    const Triangle t(V(0, 0, 0), V(10, 0, 0), V(0, 10, 0));
    EXPECT_TRUE(ClipTriangleToBox(t, AxisBox{V(1, 1, 5), V(2, 2, 6)}, nullptr));  // above it: touching
    EXPECT_FALSE(ClipTriangleToBox(t, AxisBox{V(6, 6, -1), V(7, 7, 1)}, nullptr));
    EXPECT_TRUE(ClipTriangleToBox(t, AxisBox{V(4, 4, -1), V(5, 5, 1)}, nullptr));
    EXPECT_TRUE(ClipTriangleToBox(t, AxisBox{V(9, -1, -1), V(11, 1, 1)}, nullptr));  // a triangle corner inside
    EXPECT_TRUE(ClipTriangleToBox(t, AxisBox{V(-1, -1, -1), V(11, 11, 1)}, nullptr));
}

TEST(ClipToBox, WholeTriangleInsideLeavesTheListEmpty) {
    const Triangle t(V(1, 1, 0), V(2, 1, 0), V(1, 2, 0));
    std::vector<Triangle> fragments{t, t};  // cleared first
    EXPECT_TRUE(ClipTriangleToBox(t, AxisBox{V(1, 1, 0), V(2, 2, 0)}, &fragments));  // faces count as inside
    EXPECT_TRUE(fragments.empty());
}

TEST(ClipToBox, FragmentsCoverTheRegionInsideTheBox) {
    const Triangle t(V(0, 0, 0), V(10, 0, 0), V(0, 10, 0));
    std::vector<Triangle> fragments;
    ASSERT_TRUE(ClipTriangleToBox(t, AxisBox{V(-1, -1, -1), V(5, 5, 1)}, &fragments));
    ASSERT_FALSE(fragments.empty());
    float area = 0;
    for (const Triangle& p : fragments) {
        area += Area(p);
        for (const Vector3& c : {p.p0, p.p1, p.p2}) {
            EXPECT_GE(c.x, -1e-5f);
            EXPECT_LE(c.x, 5 + 1e-5f);
            EXPECT_GE(c.y, -1e-5f);
            EXPECT_LE(c.y, 5 + 1e-5f);
            EXPECT_NEAR(c.z, 0.0f, 1e-6f);
        }
    }
    EXPECT_NEAR(area, 25.0f, 1e-3f);  // the square x < 5, y < 5 of the triangle
    // A box across the long edge keeps a pentagon-shaped region.
    ASSERT_TRUE(ClipTriangleToBox(t, AxisBox{V(2, 2, -1), V(8, 8, 1)}, &fragments));
    area = 0;
    for (const Triangle& p : fragments) area += Area(p);
    EXPECT_NEAR(area, 18.0f, 1e-3f);  // triangle (2,2)-(8,2)-(2,8)
}

TEST(ClipToBox, NothingLeftIsFalseWithAnEmptyList) {
    const Triangle t(V(0, 0, 0), V(10, 0, 0), V(0, 10, 0));
    std::vector<Triangle> fragments;
    EXPECT_FALSE(ClipTriangleToBox(t, AxisBox{V(6, 6, -1), V(7, 7, 1)}, &fragments));
    EXPECT_TRUE(fragments.empty());
    // Lying exactly in the box's bottom face: cut away.
    EXPECT_FALSE(ClipTriangleToBox(t, AxisBox{V(-1, -1, 0), V(5, 5, 1)}, &fragments));
    EXPECT_TRUE(fragments.empty());
}
