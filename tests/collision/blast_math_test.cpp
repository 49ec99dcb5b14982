// Blast falloff and push directions.
#include <gtest/gtest.h>

#include <cmath>

#include "physics/dynamics_test_support.h"
#include "world/collision/blast_math.h"

using namespace dynamics_tests;

namespace {

TEST(BlastMath, FalloffTable) {
    struct Case {
        float distance, radius, factor;
    };
    const Case cases[] = {
        {0.0f, 4.0f, 1.0f},
        {4.0f, 4.0f, 0.36787927f},     // about 37 % at the radius
        {2.0f, 4.0f, 0.60653067f},
        {8.0f, 4.0f, 0.13533528f},     // no cut-off beyond the radius
        {0.25f, 0.25f, 0.36787927f},   // the item sphere falls off 16 times faster
        {1.0f, 0.25f, 0.018315639f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(BlastFalloff(c.distance, c.radius), c.factor, 1e-5f) << c.distance << " / " << c.radius;
}

TEST(BlastMath, FalloffFallsWithDistance) {
    float previous = 2.0f;
    for (float d = 0.0f; d <= 12.0f; d += 0.5f) {
        const float f = BlastFalloff(d, 4.0f);
        EXPECT_LT(f, previous);
        EXPECT_GT(f, 0.0f);
        previous = f;
    }
}

// A zero radius gives a number, never 0/0.
TEST(BlastMath, FalloffOfAZeroRadiusIsFinite) {
    EXPECT_EQ(BlastFalloff(0.0f, 0.0f), 1.0f);
    EXPECT_EQ(BlastFalloff(1.0f, 0.0f), 0.0f);
    EXPECT_EQ(BlastFalloff(1.0f, -2.0f), 0.0f);
}

TEST(BlastMath, PushDirectionTable) {
    const float s = 1.0f / std::sqrt(2.0f);
    struct Case {
        Vector3 point;
        Vector3 push;  // unit direction x (4 - d)
    };
    const Case cases[] = {
        {V(1, 0, 0), V(3 * s, 0, 3 * s)},          // beside: away and lifted by 45 degrees
        {V(0, -2, 0), V(0, -2 * 2 / std::sqrt(5.0f), 2 * 1 / std::sqrt(5.0f))},
        {V(0, 0, 0), V(0, 0, 4)},                  // at the centre: straight up, full depth
        {V(0, 0, 3), V(0, 0, 1)},                  // above: up
        {V(0, 0, -1), V(0, 0, 3)},                 // exactly below by one: lift cancels, thrown up
        {V(0, 0, -3), V(0, 0, -1)},                // farther below: pushed down
        {V(5, 0, 0), V(0, 0, 0)},                  // beyond the radius: no depth
    };
    for (const Case& c : cases) {
        const Vector3 push = BlastPush(V(0, 0, 0), 4.0f, c.point);
        EXPECT_TRUE(Finite(push));
        EXPECT_TRUE(Near(push, c.push)) << c.point.x << " " << c.point.y << " " << c.point.z;
    }
}

TEST(BlastMath, PushIsRelativeToTheCentre) {
    EXPECT_TRUE(Near(BlastPush(V(10, 10, 5), 4.0f, V(11, 10, 5)), BlastPush(V(0, 0, 0), 4.0f, V(1, 0, 0))));
}

}  // namespace
