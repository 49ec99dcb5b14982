/*
 * Checks a four-cornered quad that is moved, turned and resized in place. Corner order carries the
 * meaning: yaw comes from corner 0 minus corner 1, and the two side lengths run from corner 0 to
 * corners 1 and 3.
 */
#include <gtest/gtest.h>

#include "core/math/quad.h"
#include "math_expect.h"

static Quad MakeQuad(Vector3 a, Vector3 b, Vector3 c, Vector3 d) { return Quad{{a, b, c, d}}; }

TEST(Quad, CentreMoveAndSides) {
    Quad q = MakeQuad(V(0, 0, 1), V(10, 0, 2), V(10, 5, 3), V(0, 5, 4));
    Vector3 c;
    EXPECT_EQ(QuadCenter(q, &c), &c);
    EXPECT_TRUE(Near3(c, V(5, 2.5f, 2.5f), 0));
    float a = 0, b = 0;
    QuadGetSideLengths(q, &a, &b);
    EXPECT_NEAR(a, std::sqrt(101.0f), 1e-5f);
    // Corner 0 to corner 3 is (0, 5, 3), giving sqrt(34); the side from corner 1 to corner 2 would
    // give sqrt(26).
    EXPECT_NEAR(b, std::sqrt(34.0f), 1e-5f);
    QuadGetSideLengths(q, nullptr, &b);  // either output may be null
    QuadMoveTo(&q, V(100, 200, 7));
    // x and y shift with the centre, but z is set to the target's 7; a plain shift would give 1 +
    // 4.5 = 5.5.
    EXPECT_TRUE(Near3(q.corners[0], V(95, 197.5f, 7), 1e-5f));
    EXPECT_TRUE(Near3(q.corners[2], V(105, 202.5f, 7), 1e-5f));
    QuadCenter(q, &c);
    EXPECT_TRUE(Near3(c, V(100, 200, 7), 1e-5f));
}

TEST(Quad, Yaw) {
    struct Case {
        Vector3 d;  // c0 - c1
        float yaw;
    };
    const float halfPi = 1.57079633f;
    // Yaw is the negated atan2 of the difference, so -y gives +pi/2.
    const Case cases[] = {
        {V(0, -1, 0), halfPi},
        {V(0, 1, 0), -halfPi},
        {V(1, 0, 0), 0.0f},
        {V(1, 0.0009f, 0), 0.0f},   // within 0.001 rad of +x
        {V(1, -0.0009f, 0), 0.0f},
        {V(1, -1, 0), halfPi / 2},
        {V(-1, 0, 0), 2 * halfPi},
    };
    for (const Case& c : cases) {
        const Quad q = MakeQuad(c.d, V(0, 0, 0), V(0, 0, 0), V(0, 0, 0));
        EXPECT_NEAR(QuadGetYaw(q), c.yaw, 1e-5f) << c.d.x << "," << c.d.y;
    }
}

TEST(Quad, SetYawThenGetYawRoundTrips) {
    for (float yaw : {0.5f, -0.5f, 1.2f, -2.9f, 3.0f, 0.01f}) {
        // This quad starts at yaw pi, so the round trip shows that the setter takes an absolute
        // angle, not a turn to add.
        Quad q = MakeQuad(V(0, 0, 1), V(10, 0, 1), V(10, 5, 1), V(0, 5, 1));
        Vector3 before;
        QuadCenter(q, &before);
        QuadSetYaw(&q, yaw);
        EXPECT_NEAR(QuadGetYaw(q), yaw, 1e-4f) << yaw;
        Vector3 after;
        QuadCenter(q, &after);
        EXPECT_TRUE(Near3(after, before, 1e-4f));
        float a, b;
        QuadGetSideLengths(q, &a, &b);
        EXPECT_NEAR(a, 10.0f, 1e-4f);
        EXPECT_NEAR(b, 5.0f, 1e-4f);
    }
}

TEST(Quad, ResizeToPointWorkedExample) {
    Quad q = MakeQuad(V(0, 0, 0), V(10, 0, 0), V(10, 5, 0), V(0, 5, 0));
    // Corner 0 moves by (3, 8) onto the point, and corner 2 moves back by half of that: (10 - 1.5,
    // 5 - 4) = (8.5, 1). Corners 1 and 3 follow to keep the rectangle.
    QuadResizeToPoint(&q, V(3, 8, 0));
    EXPECT_TRUE(Near3(q.corners[0], V(3, 8, 0), 1e-5f));
    EXPECT_TRUE(Near3(q.corners[1], V(8.5f, 8, 0), 1e-5f));
    EXPECT_TRUE(Near3(q.corners[2], V(8.5f, 1, 0), 1e-5f));
    EXPECT_TRUE(Near3(q.corners[3], V(3, 1, 0), 1e-5f));
}
