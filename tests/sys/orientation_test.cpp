/*
 * Builds rotation matrices with the orientation helpers and judges most of them by where they
 * carry known vectors, so a check mostly states a geometric result and not a matrix layout. Two
 * cases compare whole matrices instead, with an explicit rotation and with the identity. The last
 * test takes another path: it makes a camera current on a null renderer and asks which distant
 * world point lies behind a pixel.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/helpers/orientation.h"
#include "core/math/matrix.h"

namespace {

Vector3 Apply(const Matrix4& m, const Vector3& v) {
    Vector3 out;
    Matrix4TransformPoint(&out, m, v);
    return out;
}

Vector3 Unit(float x, float y, float z) {
    const float l = std::sqrt(x * x + y * y + z * z);
    return {x / l, y / l, z / l};
}

// Both vectors must have unit length, since the dot product is used as the cosine without
// dividing. Rounding can push it just past 1, where acos gives NaN, so it is clamped first.
float Angle(const Vector3& a, const Vector3& b) {
    float c = a.x * b.x + a.y * b.y + a.z * b.z;
    c = c > 1.0f ? 1.0f : (c < -1.0f ? -1.0f : c);
    return std::acos(c);
}

void ExpectNear(const Vector3& a, const Vector3& b, float tolerance = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

}  // namespace

TEST(Orientation, CrossXY) {
    // The z values 5 and -3 must not matter: 1 * 1 - 0 * 0 = 1.
    EXPECT_FLOAT_EQ(Vector3CrossXY({1, 0, 5}, {0, 1, -3}), 1.0f);
    EXPECT_FLOAT_EQ(Vector3CrossXY({2, 3, 0}, {4, 5, 0}), 2.0f * 5.0f - 3.0f * 4.0f);
}

TEST(Orientation, FromDirectionPointsLocalXAlongTheDirection) {
    const Vector3 directions[] = {Unit(1, 0, 0), Unit(0, 1, 0), Unit(-1, 0, 0), Unit(0, -1, 0), Unit(1, 2, 3),
                                  Unit(-2, 1, -1), Unit(0.3f, -0.9f, 0.2f), Unit(-1, -1, 0.5f)};
    for (const Vector3& d : directions) {
        Matrix4 m;
        EXPECT_EQ(Matrix4FromDirection(&m, d), &m);
        ExpectNear(Apply(m, {1, 0, 0}), d);
        EXPECT_FLOAT_EQ(m.m[3], 0.0f);
        EXPECT_FLOAT_EQ(m.m[15], 1.0f);
        // A rotation: the local y axis stays horizontal (yaw, then pitch about it).
        EXPECT_NEAR(Apply(m, {0, 1, 0}).z, 0.0f, 1e-5f);
    }
}

// With x and y both zero, the direction gives neither a heading nor a horizontal pitch axis. The
// whole matrix is compared because a turn about z keeps the local x axis horizontal, so it cannot
// land on the requested direction.
TEST(Orientation, FromStraightUpUsesBothFallbacks) {
    Matrix4 m;
    Matrix4FromDirection(&m, {0, 0, 1});
    // Horizontal fallback (1,0,0) gives no yaw; the pitch of 90 degrees is
    // taken about the fallback axis z.
    Matrix3 expected3;
    Matrix3FromAxisAngle(&expected3, {0, 0, 1}, 1.5707964f);
    Matrix4 expected;
    Matrix4FromMatrix3(&expected, expected3);
    EXPECT_TRUE(Matrix4Equals(m, expected, 1e-5f));
}

// The matrix is a turn to apply to the current direction, not a finished orientation. The expected
// step is the product of the second and last arguments: 1.0 * 0.5 = 0.5 in the first case, 10.0 *
// 1.0 = 10 in the second.
TEST(Orientation, RotateTowardLimitsYawAndPitchSteps) {
    Matrix4 m;
    // Yaw only: a step of 0.5 radians from +x toward +y.
    Matrix4RotateToward(&m, 1.0f, {1, 0, 0}, {0, 1, 0}, 0.5f);
    ExpectNear(Apply(m, {1, 0, 0}), {std::cos(0.5f), std::sin(0.5f), 0});
    // A step larger than the difference reaches the target.
    Matrix4RotateToward(&m, 10.0f, {1, 0, 0}, {0, 1, 0}, 1.0f);
    ExpectNear(Apply(m, {1, 0, 0}), {0, 1, 0});
    // Pitch only: up and down toward the target elevation.
    const Vector3 up = Unit(1, 0, 1);
    Matrix4RotateToward(&m, 10.0f, {1, 0, 0}, up, 1.0f);
    ExpectNear(Apply(m, {1, 0, 0}), up);
    Matrix4RotateToward(&m, 0.25f, {1, 0, 0}, Unit(1, 0, -1), 1.0f);
    const Vector3 stepped = Apply(m, {1, 0, 0});
    // The target lies 45 degrees (0.785 radians) down, so the turn stops at 0.25. The angle has no
    // sign, hence the separate check of z.
    EXPECT_NEAR(Angle(stepped, {1, 0, 0}), 0.25f, 1e-4f);
    EXPECT_LT(stepped.z, 0.0f);
    // No difference, no turn.
    Matrix4RotateToward(&m, 1.0f, Unit(1, 1, 0), Unit(1, 1, 0), 0.1f);
    Matrix4 identity;
    Matrix4Identity(&identity);
    EXPECT_TRUE(Matrix4Equals(m, identity, 1e-5f));
}

TEST(Orientation, RotateTowardTakesTheShortWayAroundPi) {
    // The plain difference of the azimuths is -6 radians, but the way through pi is only 2 * pi -
    // 6 = 0.283. The first step ends at 3.1, still below pi, so atan2 does not wrap.
    const Vector3 current = {std::cos(3.0f), std::sin(3.0f), 0};
    const Vector3 target = {std::cos(-3.0f), std::sin(-3.0f), 0};
    Matrix4 m;
    Matrix4RotateToward(&m, 0.1f, current, target, 1.0f);
    // Turning through pi: the azimuth grows from 3 toward 3.283.
    const Vector3 stepped = Apply(m, current);
    EXPECT_NEAR(std::atan2(stepped.y, stepped.x), 3.1f, 1e-4f);
    Matrix4RotateToward(&m, 10.0f, current, target, 1.0f);
    ExpectNear(Apply(m, current), target);
}

TEST(Orientation, RotateTowardSurvivesDirectionsSlightlyLongerThanOne) {
    Matrix4 m;
    // An arcsine or arccosine of 1.0001 is NaN, and one NaN would spoil every vector the matrix is
    // applied to.
    Matrix4RotateToward(&m, 1.0f, {0, 0, 1.0001f}, {1.0001f, 0, 0}, 0.1f);
    for (float v : m.m) EXPECT_FALSE(std::isnan(v));
}

#include "gfx/camera/screen_pick.h"
#include "gfx/camera/smooth_camera.h"
#include "support/null_renderer_fixture.h"

TEST(ScreenPicking, FarPointThroughAPixel) {
    NullRendererScope device;
    ASSERT_TRUE(StartNullRenderer(1000, 500));
    {
        SmoothCamera camera;
        camera.SetPosition({5, 6, 7}, true);
        camera.SetTarget({5, 16, 7}, true);  // looking along +y
        camera.SetUp({0, 0, 1}, true);
        camera.MakeCurrent(nullptr, false);

        Vector3 centre;
        ScreenToWorldFarPoint(&centre, 500, 250);
        // The far point lies 12000 units ahead: 6 + 12000 = 12006 along y.
        ExpectNear(centre, {5, 12006, 7}, 0.05f);

        // Right and top edges: the sideways offsets of the two view angles.
        Vector3 right, top;
        ScreenToWorldFarPoint(&right, 1000, 250);
        ScreenToWorldFarPoint(&top, 500, 0);
        const float pi = 3.1415927f;
        // The sideways offset halves the tangent, while the upward one takes the tangent of half
        // the angle. The order matters: 12000 * tan(0.637) / 2 is about 4440, but 12000 *
        // tan(0.637 / 2) is about 3957.
        const float sideways = 12000.0f * std::tan(pi * 0.20277777f) * 0.5f;
        const float upward = 12000.0f * std::tan(0.5f * pi * 0.16944444f);
        EXPECT_NEAR(std::fabs(right.x - 5), sideways, 0.5f);
        EXPECT_NEAR(right.y, 12006, 0.5f);
        EXPECT_NEAR(top.z - 7, upward, 0.5f);
        EXPECT_NEAR(top.y, 12006, 0.5f);
    }
}
