/*
 * Holds the value-returning vector helpers to the results of the out-pointer functions, using one
 * table of awkward operands, and to small answers worked by hand. Vectors are compared byte by
 * byte, so a different rounding or a flipped zero sign fails. The normalising helpers get their
 * own tests, split between inputs that have a usable length and inputs that do not.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "core/math/vector.h"
#include "core/math/vector_ops.h"
#include "math_expect.h"

namespace {

// Bit-for-bit equality: callers moved onto these helpers must see the very
// same floats as before, not merely close ones.
::testing::AssertionResult SameBits(const Vector3& a, const Vector3& b) {
    if (std::memcmp(&a, &b, sizeof a) == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") != (" << b.x << ", "
                                         << b.y << ", " << b.z << ")";
}

struct Pair {
    Vector3 a, b;
    float s;
};

// Awkward values: thirds, tiny and huge magnitudes, signs, zeros.
const Pair kPairs[] = {
    {V(1, 2, 3), V(4, -5, 6), 2.5f},
    {V(0.1f, 0.2f, 0.3f), V(1.0f / 3.0f, -2.0f / 3.0f, 7.0f), 1.0f / 3.0f},
    {V(1e-20f, -3e-7f, 5e3f), V(-7e-5f, 1e10f, 0.0f), -1e-3f},
    {V(-123.456f, 0.0f, 9.75f), V(0.001f, -0.002f, 1e6f), 7.1f},
    {V(0, 0, 0), V(-0.0f, 0, 1), 0.0f},
};

TEST(VectorOps, MatchTheOutPointerFormsBitForBit) {
    for (const Pair& p : kPairs) {
        Vector3 out;
        EXPECT_TRUE(SameBits(Add(p.a, p.b), *Vector3Add(p.a, &out, p.b)));
        EXPECT_TRUE(SameBits(Sub(p.a, p.b), *Vector3Subtract(p.a, &out, p.b)));
        EXPECT_TRUE(SameBits(Mul(p.a, p.s), *Vector3Scale(p.a, &out, &p.s)));
        EXPECT_TRUE(SameBits(Negated(p.a), *Vector3Negate(p.a, &out)));
        EXPECT_TRUE(SameBits(Cross(p.a, p.b), *Vector3Cross(&out, p.a, p.b)));
        // Dot and Length return plain floats, so exact equality is used here; unlike the byte
        // comparison it accepts 0 and -0 as equal.
        EXPECT_EQ(Dot(p.a, p.b), Vector3Dot(p.a, p.b));
        EXPECT_EQ(Length(p.a), Vector3Length(p.a));
    }
}

TEST(VectorOps, SmallResultsAreExact) {
    EXPECT_TRUE(SameBits(Add(V(1, 2, 3), V(4, -5, 6)), V(5, -3, 9)));
    EXPECT_TRUE(SameBits(Sub(V(1, 2, 3), V(4, -5, 6)), V(-3, 7, -3)));
    EXPECT_TRUE(SameBits(Mul(V(1, 2, 3), 2.5f), V(2.5f, 5, 7.5f)));
    // Per component a + b * s: 1 + 1 * -2 = -1, 2 + -1 * -2 = 4, 3 + 2 * -2 = -1.
    EXPECT_TRUE(SameBits(AddScaled(V(1, 2, 3), V(1, -1, 2), -2.0f), V(-1, 4, -1)));
    EXPECT_TRUE(SameBits(Cross(V(1, 0, 0), V(0, 1, 0)), V(0, 0, 1)));
    EXPECT_TRUE(SameBits(Cross(V(0, 1, 0), V(1, 0, 0)), V(0, 0, -1)));
    EXPECT_EQ(Dot(V(1, 2, 3), V(4, -5, 6)), 12.0f);
    EXPECT_EQ(Length(V(2, 3, 6)), 7.0f);
}

TEST(VectorOps, UnitOrSelfMultipliesByTheInverseLikeNormalize) {
    for (const Pair& p : kPairs) {
        // Drops the row whose a is all zeros; inputs without a length are checked in the next
        // test.
        if (!(Vector3Length(p.a) > 0.0f)) continue;
        Vector3 normalised = p.a;
        Vector3Normalize(&normalised);
        EXPECT_TRUE(SameBits(UnitOrSelf(p.a), normalised));
        EXPECT_TRUE(SameBits(UnitOrZero(p.a), normalised));
    }
}

TEST(VectorOps, VectorsWithoutALengthKeepThemselvesOrBecomeZero) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Vector3 zero = V(0, 0, 0);
    struct Case {
        Vector3 v;
        bool noLength;  // zero or NaN length: UnitOrSelf hands the input back
    };
    // In the last row 3e38 squared is past the float range. In the infinite row a plain multiply
    // by the inverse would give inf * 0 = NaN, yet zero is expected.
    const Case cases[] = {
        {V(0, 0, 0), true},
        {V(nan, 1, 0), true},
        {V(inf, 0, 0), false},
        {V(3e38f, 3e38f, 0), false},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(SameBits(UnitOrZero(c.v), zero)) << c.v.x << " " << c.v.y << " " << c.v.z;
        if (c.noLength) {
            // The byte comparison matters for the NaN row: NaN never equals itself by value.
            EXPECT_TRUE(SameBits(UnitOrSelf(c.v), c.v));
        }
    }
}

}  // namespace
