/*
 * Checks quaternions stored as w, x, y, z against hand-worked values and against the matrix
 * functions. Conversions are tested in both directions, then the algebra, exp and log, and
 * interpolation. Since q and -q are the same rotation, the sign needs care: some tests align it
 * before comparing, and the slerp tests depend on it. Several calls pass the output as an input
 * too, so a function must finish reading its inputs before it writes the result.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/math/matrix.h"
#include "core/math/quaternion.h"
#include "math_expect.h"

static Quaternion Q(float w, float x, float y, float z) { return Quaternion{w, x, y, z}; }

TEST(Quaternion, FromMatrix3TakesTheExpectedBranch) {
    struct Case {
        const char* what;
        Matrix3 m;
        Quaternion q;
    };
    const float r = 0.70710678f;
    // The four half turns have trace -1 and so w = 0. The trace branch would divide by zero there,
    // which is why x, y or z must be recovered from the diagonal instead.
    const Case cases[] = {
        {"identity: trace branch", M3({1, 0, 0, 0, 1, 0, 0, 0, 1}), Q(1, 0, 0, 0)},
        {"pi about z: diagonal (-1, -1, 1), z branch", M3({-1, 0, 0, 0, -1, 0, 0, 0, 1}), Q(0, 0, 0, 1)},
        {"pi about (1,1,0)/sqrt2: diagonal (0, 0, -1), y branch", M3({0, 1, 0, 1, 0, 0, 0, 0, -1}), Q(0, r, r, 0)},
        {"pi about x: x branch", M3({1, 0, 0, 0, -1, 0, 0, 0, -1}), Q(0, 1, 0, 0)},
        {"pi about y: y branch", M3({-1, 0, 0, 0, 1, 0, 0, 0, -1}), Q(0, 0, 1, 0)},
    };
    for (const Case& c : cases) {
        Quaternion q;
        EXPECT_EQ(QuaternionFromMatrix3(&q, c.m), &q);
        EXPECT_TRUE(NearQ(q, c.q)) << c.what;
        Matrix4 wide;
        Matrix4FromMatrix3(&wide, c.m);
        // Slot 3 ends the first row, where these matrices keep the x translation.
        wide.m[3] = 9;  // the translation is not read
        QuaternionFromMatrix4(&q, wide);
        EXPECT_TRUE(NearQ(q, c.q)) << c.what << " (Matrix4)";
    }
}

TEST(Quaternion, ToMatrixAgreesWithAxisAngleRotation) {
    const struct {
        Vector3 axis;
        float angle;
    } cases[] = {{V(0, 0, 1), 0.7f}, {V(1, 2, 3), -1.3f}, {V(0, -4, 0), 3.0f}, {V(1, 1, 0), 2.2f}};
    // Some axes are not unit length, and both routes must still build the same pure rotation from
    // them.
    for (const auto& c : cases) {
        Quaternion q;
        EXPECT_EQ(QuaternionFromAxisAngle(&q, c.angle, c.axis), &q);
        Matrix3 fromQ, direct;
        QuaternionToMatrix3(q, &fromQ);
        Matrix3FromAxisAngle(&direct, c.axis, c.angle);
        EXPECT_TRUE(NearM(fromQ, direct, 1e-5f));
        // And back (up to sign).
        Quaternion back;
        QuaternionFromMatrix3(&back, fromQ);
        // A negative dot product means the conversion returned the opposite sign. It is flipped
        // first because the check below compares component by component.
        if (back.w * q.w + back.x * q.x + back.y * q.y + back.z * q.z < 0)
            back = Q(-back.w, -back.x, -back.y, -back.z);
        EXPECT_TRUE(NearQ(back, q, 1e-4f));
    }
}

TEST(Quaternion, NormalizeInverseMultiply) {
    Quaternion n;
    EXPECT_EQ(QuaternionNormalize(Q(0, 3, 0, 4), &n), &n);
    EXPECT_TRUE(NearQ(n, Q(0, 0.6f, 0, 0.8f), 1e-6f));
    Quaternion inv;
    // The inverse is the conjugate divided by the squared length, 1 + 4 + 9 + 16 = 30. Dividing by
    // the length would be right only for unit input.
    EXPECT_EQ(QuaternionInverse(Q(1, 2, 3, 4), &inv), &inv);
    EXPECT_TRUE(NearQ(inv, Q(1 / 30.f, -2 / 30.f, -3 / 30.f, -4 / 30.f), 1e-6f));
    Quaternion p;
    // i * j = k, j * i = -k
    EXPECT_EQ(QuaternionMultiply(&p, Q(0, 1, 0, 0), Q(0, 0, 1, 0)), &p);
    EXPECT_TRUE(NearQ(p, Q(0, 0, 0, 1), 0));
    QuaternionMultiply(&p, Q(0, 0, 1, 0), Q(0, 1, 0, 0));
    EXPECT_TRUE(NearQ(p, Q(0, 0, 0, -1), 0));
    // q * q^-1 = 1, with out aliasing an input.
    Quaternion q = Q(1, 2, 3, 4);
    QuaternionMultiply(&q, q, inv);
    EXPECT_TRUE(NearQ(q, Q(1, 0, 0, 0), 1e-6f));
    // A general product checked against the written-out formula.
    QuaternionMultiply(&p, Q(1, 2, 3, 4), Q(5, 6, 7, 8));
    // For w, 1 * 5 - 2 * 6 - 3 * 7 - 4 * 8 = -60. These small whole numbers are exact in float, so
    // the tolerance can be 0.
    EXPECT_TRUE(NearQ(p, Q(-60, 12, 30, 24), 0));
}

TEST(Quaternion, ExpAndLog) {
    Quaternion q;
    // A zero vector has no axis to normalise, yet must give the identity.
    EXPECT_EQ(QuaternionExp(&q, V(0, 0, 0)), &q);
    EXPECT_TRUE(NearQ(q, Q(1, 0, 0, 0), 0));
    Vector3 v;
    EXPECT_EQ(QuaternionLog(&v, Q(1, 0, 0, 0)), &v);
    EXPECT_TRUE(Near3(v, V(0, 0, 0), 0));
    // 90 degrees about z: half-angle pi/4.
    QuaternionExp(&q, V(0, 0, 0.78539816f));
    EXPECT_TRUE(NearQ(q, Q(0.70710678f, 0, 0, 0.70710678f), 1e-6f));
    QuaternionLog(&v, q);
    EXPECT_TRUE(Near3(v, V(0, 0, 0.78539816f), 1e-6f));
    // w just past 1 (rounding) is clamped, not NaN.
    QuaternionLog(&v, Q(1.0000001f, 0, 0.001f, 0));
    // An arc cosine of a value above 1 would be NaN.
    EXPECT_FALSE(std::isnan(v.y));
}

TEST(Quaternion, SlerpWorkedValues) {
    const float r = 0.70710678f;
    Quaternion out;
    // The ends are 45 degrees apart as four-dimensional vectors, so the middle lies at 22.5
    // degrees: cos = 0.9239, sin = 0.3827.
    QuaternionSlerp(Q(1, 0, 0, 0), Q(r, 0, 0, r), 0.5f, &out);
    EXPECT_TRUE(NearQ(out, Q(0.9239f, 0, 0, 0.3827f)));
    // The same rotation written as its negation: the long way round.
    QuaternionSlerp(Q(1, 0, 0, 0), Q(-r, 0, 0, -r), 0.5f, &out);
    EXPECT_TRUE(NearQ(out, Q(0.3827f, 0, 0, -0.9239f)));
    QuaternionSlerpShortest(Q(1, 0, 0, 0), Q(-r, 0, 0, -r), 0.5f, &out);
    // The result is the first answer negated, the same rotation. Its sign shows that the first end
    // was flipped to match the second.
    EXPECT_TRUE(NearQ(out, Q(-0.9239f, 0, 0, -0.3827f)));
    // Ends.
    QuaternionSlerp(Q(2, 0, 0, 0), Q(r, 0, 0, r), 0.0f, &out);
    EXPECT_TRUE(NearQ(out, Q(1, 0, 0, 0), 1e-6f));
    QuaternionSlerp(Q(1, 0, 0, 0), Q(r, 0, 0, r), 1.0f, &out);
    EXPECT_TRUE(NearQ(out, Q(r, 0, 0, r), 1e-6f));
}

TEST(Quaternion, SlerpOfEqualEndsIsTheNormalisedInput) {
    const Quaternion q = Q(0.5f, 1.0f, -0.5f, 0.25f);
    Quaternion n;
    QuaternionNormalize(q, &n);
    // With no angle between the ends, the usual division by its sine would be 0 / 0. The result
    // must be q / 1.25 for any t, even 1.7, which lies outside the range.
    for (float t : {0.0f, 0.3f, 1.0f, 1.7f}) {
        Quaternion out;
        QuaternionSlerp(q, q, t, &out);
        EXPECT_TRUE(NearQ(out, n, 1e-6f)) << t;
    }
    Quaternion alias = q;
    QuaternionSlerp(alias, q, 0.5f, &alias);  // out may be q0
    EXPECT_TRUE(NearQ(alias, n, 1e-6f));
}

TEST(Quaternion, Double) {
    Quaternion out;
    // The result is 2 (a . b) b - a, which mirrors a across b. Here a . b = 0.7071, so 2 (a . b) b
    // = (1, 1, 0, 0), and subtracting a leaves (0, 1, 0, 0).
    EXPECT_EQ(QuaternionDouble(&out, Q(1, 0, 0, 0), Q(0.70710678f, 0.70710678f, 0, 0)), &out);
    EXPECT_TRUE(NearQ(out, Q(0, 1, 0, 0), 1e-6f));
    Quaternion a = Q(1, 2, 3, 4);
    QuaternionDouble(&a, a, Q(1, 0, 0, 0));  // 2 * 1 * (1,0,0,0) - a
    EXPECT_TRUE(NearQ(a, Q(1, -2, -3, -4), 0));
}
