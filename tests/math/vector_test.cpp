/*
 * Exercises the out-pointer vector functions and the reflection on small inputs with known
 * answers. Besides the values, the tests pin down that the out pointer is returned, that out may
 * be one of the inputs, and what happens with zero lengths, NaN and rounding. Near3 gets tolerance
 * 0 where the result is exact in floats, and a small one where it is rounded.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/math/reflect.h"
#include "core/math/vector.h"
#include "math_expect.h"

TEST(Vector3, ArithmeticWritesAndReturnsOut) {
    const Vector3 a = V(1, 2, 3), b = V(4, -5, 6);
    Vector3 out;
    EXPECT_EQ(Vector3Add(a, &out, b), &out);
    EXPECT_TRUE(Near3(out, V(5, -3, 9), 0));
    EXPECT_EQ(Vector3Subtract(a, &out, b), &out);
    EXPECT_TRUE(Near3(out, V(-3, 7, -3), 0));
    const float s = 2.5f;
    EXPECT_EQ(Vector3Scale(a, &out, &s), &out);
    EXPECT_TRUE(Near3(out, V(2.5f, 5, 7.5f), 0));
    EXPECT_EQ(Vector3Negate(a, &out), &out);
    EXPECT_TRUE(Near3(out, V(-1, -2, -3), 0));
    EXPECT_EQ(Vector3Cross(&out, V(1, 0, 0), V(0, 1, 0)), &out);
    EXPECT_TRUE(Near3(out, V(0, 0, 1), 0));
    Vector3Cross(&out, a, b);
    // Works out to (27, 6, -13); the operands are left in the expected value to show which
    // products form each component.
    EXPECT_TRUE(Near3(out, V(2 * 6 - 3 * -5, 3 * 4 - 1 * 6, 1 * -5 - 2 * 4), 0));
    EXPECT_FLOAT_EQ(Vector3Length(V(2, 3, 6)), 7.0f);
}

TEST(Vector3, OutMayAliasAnInput) {
    Vector3 a = V(1, 2, 3);
    Vector3Add(a, &a, a);
    EXPECT_TRUE(Near3(a, V(2, 4, 6), 0));
    Vector3 c = V(1, 0, 0);
    // The z result needs the old c.x: 1 * 1 - 0 * 0 = 1. If x, which becomes 0, were stored before
    // z is computed, z would come out as 0.
    Vector3Cross(&c, c, V(0, 1, 0));
    EXPECT_TRUE(Near3(c, V(0, 0, 1), 0));
    Vector3 l = V(0, 0, 0);
    Vector3Lerp(&l, l, V(10, 20, 30), 0.5f);
    EXPECT_TRUE(Near3(l, V(5, 10, 15), 0));
}

TEST(Vector3, NormaliseAndLerp) {
    Vector3 v = V(3, 0, 4);
    EXPECT_EQ(Vector3Normalize(&v), &v);
    // The length is 5, and neither 0.6 nor 0.8 is exact in binary, hence the tolerance. The length
    // 2 used below divides exactly.
    EXPECT_TRUE(Near3(v, V(0.6f, 0, 0.8f), 1e-6f));
    Vector3 d;
    EXPECT_EQ(Vector3NormalizeTo(&d, V(0, -2, 0)), &d);
    EXPECT_TRUE(Near3(d, V(0, -1, 0), 0));
    // t is not clamped.
    Vector3Lerp(&d, V(0, 0, 0), V(1, 2, 3), 2.0f);
    EXPECT_TRUE(Near3(d, V(2, 4, 6), 0));
    Vector3Lerp(&d, V(0, 0, 0), V(1, 2, 3), -1.0f);
    EXPECT_TRUE(Near3(d, V(-1, -2, -3), 0));
}

TEST(Vector3, AngleBetween) {
    struct Case {
        Vector3 a, b;
        float angle;
    };
    const float pi = 3.14159265f;
    // Zero-length rows must give 0, though the cosine formula would divide 0 by 0. The last row
    // has cosine -1 / sqrt(2), which is 135 degrees.
    const Case cases[] = {
        {V(1, 0, 0), V(0, 0, 0), 0.0f},          // zero-length second
        {V(0, 0, 0), V(1, 0, 0), 0.0f},          // zero-length first
        {V(1, 0, 0), V(5, 0, 0), 0.0f},          // parallel
        {V(1, 0, 0), V(0, 3, 0), pi / 2},        // perpendicular
        {V(1, 0, 0), V(-2, 0, 0), pi},           // opposite
        {V(1, 1, 0), V(-1, 0, 0), 3 * pi / 4},   // 135 degrees
    };
    for (const Case& c : cases) EXPECT_NEAR(Vector3AngleBetween(c.a, c.b), c.angle, 1e-6f);
}

TEST(Vector3, AngleBetweenClampsCosinePastMinusOne) {
    // Find opposite vectors whose single-precision cosine falls below -1;
    // acos of that would be NaN without the clamp.
    bool found = false;
    // Whether the cosine passes -1 depends on how each product rounds, so many directions are
    // tried and the scan stops at the first that does.
    for (int i = 1; i < 5000 && !found; ++i) {
        const Vector3 p = V(0.001f * i, 0.37f, 0.11f * i);
        const Vector3 q = V(-p.x * 7.1f, -p.y * 7.1f, -p.z * 7.1f);
        const float k = (p.x * q.x + p.y * q.y + p.z * q.z) / (Vector3Length(q) * Vector3Length(p));
        if (k < -1.0f) {
            found = true;
            EXPECT_EQ(Vector3AngleBetween(p, q), std::acos(-1.0f));
        }
    }
    // Without this the test would pass having checked nothing if no pair qualified.
    ASSERT_TRUE(found) << "no opposite pair with the cosine past -1";
}

TEST(Vector3, EqualsIsInclusiveAtEpsilon) {
    // 1, 1.5 and 0.5 are exact in binary, so the difference equals epsilon with no rounding to
    // blur the boundary.
    EXPECT_TRUE(Vector3Equals(V(1, 2, 3), V(1.5f, 2, 3), 0.5f));   // exactly epsilon apart
    EXPECT_FALSE(Vector3Equals(V(1, 2, 3), V(1, 2.5f, 3), 0.25f));
    EXPECT_FALSE(Vector3Equals(V(1, 2, 3), V(1, 2, 3.75f), 0.5f));
    EXPECT_TRUE(Vector3Equals(V(1, 2, 3), V(1, 2, 3), 0.0f));
    // Comparisons with NaN are false, so a NaN component makes even identical vectors unequal.
    EXPECT_FALSE(Vector3Equals(V(NAN, 0, 0), V(NAN, 0, 0), 1.0f));
}

TEST(Vector3, ReflectTable) {
    struct Case {
        Vector3 v, n, out;
    };
    // Expected values follow v - 2 (v . n) n. Third row: v . n = -2, so v + 4n = (2 - 4, 5, 0) =
    // (-2, 5, 0).
    const Case cases[] = {
        {V(1, 0, -1), V(0, 0, 1), V(1, 0, 1)},
        {V(0, 0, -3), V(0, 0, 1), V(0, 0, 3)},
        {V(2, 5, 0), V(-1, 0, 0), V(-2, 5, 0)},
        {V(1, 1, 0), V(0, 0, 1), V(1, 1, 0)},  // along the surface: unchanged
    };
    for (const Case& c : cases) {
        Vector3 out;
        EXPECT_EQ(Vector3Reflect(&out, c.v, c.n), &out);
        EXPECT_TRUE(Near3(out, c.out, 1e-6f));
    }
    // out may be the input.
    Vector3 v = V(3, -1, -2);
    Vector3Reflect(&v, v, V(0, 0, 1));
    EXPECT_TRUE(Near3(v, V(3, -1, 2), 0));
}
