/*
 * Builds rotation matrices from directions by treating the turn about z and the pitch separately.
 * Matrix4RotateToward compares the angles of two directions and builds only this step's limited
 * turn, while Matrix4FromDirection builds a full orientation from one direction. Both expect unit
 * vectors and multiply a pitch matrix by a yaw matrix.
 */
#include "core/helpers/orientation.h"

#include <cmath>

#include "core/math/constants.h"
#include "core/math/matrix.h"

namespace {

// acos of values a little outside -1..1 (directions that are not quite unit
// length) gives the angle of the nearest end instead of NaN.
float SafeAcos(float v) { return std::acos(v < -1.0f ? -1.0f : (v > 1.0f ? 1.0f : v)); }

// Elevation is negative for directions that point up: z = 1 gives a polar angle of pi and an
// elevation of -pi/2. Near the vertical the sine is almost 0, so the division is left out there.
void DirectionAngles(const Vector3& d, float* azimuth, float* elevation) {
    const float polar = SafeAcos(-d.z);
    const float s = std::sin(polar);
    float a = std::fabs(s) > 0.0001f ? SafeAcos(d.x / s) : SafeAcos(d.x);
    if (d.y < 0.0f) a = -a;
    *azimuth = a;
    *elevation = kHalfPi - polar;
}

// The target angle moved by a full turn toward the current one when the two
// lie more than half a turn apart.
float Unwrap(float target, float current) {
    // With target 3.0 and current -3.0 the difference is 6.0, so target becomes about -3.28 and
    // the turn is -0.28 the short way round.
    const float difference = target - current;
    if (std::fabs(difference) > kPi) target += difference < 0.0f ? kTwoPi : -kTwoPi;
    return target;
}

float LimitStep(float difference, float step) {
    if (std::fabs(difference) <= step) return difference;
    return difference < 0.0f ? -step : step;
}

Matrix3 YawMatrix(float angle) {
    const float c = std::cos(-angle), s = std::sin(-angle);
    return Matrix3{{c, s, 0.0f, -s, c, 0.0f, 0.0f, 0.0f, 1.0f}};
}

}  // namespace

float Vector3CrossXY(const Vector3& a, const Vector3& b) { return a.x * b.y - a.y * b.x; }

Matrix4* Matrix4RotateToward(Matrix4* out, float rate, const Vector3& current, const Vector3& target, float dt) {
    float targetAzimuth, targetElevation, currentAzimuth, currentElevation;
    DirectionAngles(target, &targetAzimuth, &targetElevation);
    DirectionAngles(current, &currentAzimuth, &currentElevation);
    targetAzimuth = Unwrap(targetAzimuth, currentAzimuth);
    targetElevation = Unwrap(targetElevation, currentElevation);

    const float step = rate * dt;
    // With rate 2 and dt 0.1 the step is 0.2: an azimuth 1.0 away moves by 0.2, while an elevation
    // 0.05 away is reached exactly.
    const float yawStep = LimitStep(targetAzimuth - currentAzimuth, step);
    const float pitchStep = LimitStep(targetElevation - currentElevation, step);

    const Matrix3 yaw = YawMatrix(yawStep);
    // This axis is horizontal and at right angles to current. It shrinks to nothing as current
    // nears the vertical, so the x axis takes over there.
    Vector3 axis = {current.y, -current.x, 0.0f};
    if (std::sqrt(axis.x * axis.x + axis.y * axis.y) < 0.1f) axis = {1.0f, 0.0f, 0.0f};
    Matrix3 pitch;
    // The sign is turned because DirectionAngles counts upward elevation as negative.
    Matrix3FromAxisAngle(&pitch, axis, -pitchStep);

    Matrix3 rotation;
    Matrix3Multiply(&rotation, pitch, yaw);
    return Matrix4FromMatrix3(out, rotation);
}

Matrix4* Matrix4FromDirection(Matrix4* out, const Vector3& d) {
    Vector3 h = {d.x, d.y, 0.0f};
    const float horizontal = std::sqrt(h.x * h.x + h.y * h.y);
    if (horizontal > 0.001f)
        h = {h.x / horizontal, h.y / horizontal, 0.0f};
    else
        h = {1.0f, 0.0f, 0.0f};

    // Rounding can leave h.x slightly beyond 1, where acos would give NaN. acos also loses the
    // side, which the sign of h.y restores.
    float yawAngle = std::fabs(h.x) > 1.0f ? 0.0f : std::acos(h.x);
    if (h.y < 0.0f) yawAngle = -yawAngle;
    const Matrix3 yaw = YawMatrix(yawAngle);

    // For unit d this is the cosine of the angle between d and its horizontal part: (0.6, 0, 0.8)
    // gives h = (1, 0, 0), t = 0.6 and a pitch of about 0.93 radians.
    const float t = d.x * h.x + d.y * h.y + d.z * h.z;
    float pitchAngle = std::fabs(t) > 1.0f ? 0.0f : std::acos(t);
    if (d.z < 0.0f) pitchAngle = -pitchAngle;
    Vector3 axis = {d.y, -d.x, 0.0f};
    if (std::sqrt(axis.x * axis.x + axis.y * axis.y) < 0.01f) axis = {0.0f, 0.0f, 1.0f};
    Matrix3 pitch;
    Matrix3FromAxisAngle(&pitch, axis, pitchAngle);

    Matrix3 rotation;
    Matrix3Multiply(&rotation, pitch, yaw);
    return Matrix4FromMatrix3(out, rotation);
}
