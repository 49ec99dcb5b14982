#pragma once
// Rotation quaternions (w, x, y, z). A rotation by angle a about the unit
// axis n is (cos(a/2), n sin(a/2)). Results go through an out pointer; out
// may alias an input.
#include "core/math/types.h"

// Angle in radians; the axis is normalised here.
Quaternion* QuaternionFromAxisAngle(Quaternion* out, float angle, const Vector3& axis);
void QuaternionToMatrix3(const Quaternion& q, Matrix3* out);
Quaternion* QuaternionFromMatrix3(Quaternion* out, const Matrix3& m);
// The upper-left 3x3 of m.
Quaternion* QuaternionFromMatrix4(Quaternion* out, const Matrix4& m);
Quaternion* QuaternionNormalize(const Quaternion& q, Quaternion* out);
Quaternion* QuaternionInverse(const Quaternion& q, Quaternion* out);
// Hamilton product a * b.
Quaternion* QuaternionMultiply(Quaternion* out, const Quaternion& a, const Quaternion& b);
// From a rotation vector (axis * half-angle) to a unit quaternion.
Quaternion* QuaternionExp(Quaternion* out, const Vector3& v);
Vector3* QuaternionLog(Vector3* out, const Quaternion& q);
// From q0 to q1 along the arc q1 * q0^-1 describes (not always the shorter).
void QuaternionSlerp(const Quaternion& q0, const Quaternion& q1, float t, Quaternion* out);
// Takes the shorter arc: starts from -q0 when q0 . q1 < 0.
void QuaternionSlerpShortest(const Quaternion& q0, const Quaternion& q1, float t, Quaternion* out);
// 2 (a . b) b - a: the reflection of a through b (spline control points).
Quaternion* QuaternionDouble(Quaternion* out, const Quaternion& a, const Quaternion& b);
