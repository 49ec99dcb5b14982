/*
 * Converts rotations between axis-angle, matrix and quaternion form, and combines and interpolates
 * them. Interpolation is built from the other operations: the turn from one rotation to the other
 * is found by inverse and product, taken to a rotation vector by the logarithm, scaled, and
 * brought back by the exponential. The logarithm and the matrix conversion expect unit
 * quaternions.
 */
#include "core/math/quaternion.h"

#include <cmath>

#include "core/math/math_internal.h"

static float Dot4(const Quaternion& a, const Quaternion& b) { return a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z; }

Quaternion* QuaternionFromAxisAngle(Quaternion* out, float angle, const Vector3& axis) {
    const Vector3 n = Normalized3(axis);
    const float s = std::sin(angle * 0.5f);
    *out = Quaternion{std::cos(angle * 0.5f), n.x * s, n.y * s, n.z * s};
    return out;
}

void QuaternionToMatrix3(const Quaternion& q, Matrix3* out) {
    const float w = q.w, x = q.x, y = q.y, z = q.z;
    // The matrix acts on column vectors: a quarter turn about z has w = z = sqrt(0.5), so the
    // first column is (0, 1, 0) and x turns to y.
    const Matrix3 r{{1.0f - 2.0f * (y * y + z * z), 2.0f * (x * y - w * z), 2.0f * (x * z + w * y),  //
                     2.0f * (x * y + w * z), 1.0f - 2.0f * (x * x + z * z), 2.0f * (y * z - w * x),  //
                     2.0f * (x * z - w * y), 2.0f * (y * z + w * x), 1.0f - 2.0f * (x * x + y * y)}};
    *out = r;
}

// m(i, j) read through a row stride, so that the Matrix3 and Matrix4 forms share it.
static Quaternion FromRotationElements(const float* m, int stride) {
    auto at = [&](int i, int j) { return m[stride * i + j]; };
    const float m00 = at(0, 0), m11 = at(1, 1), m22 = at(2, 2);
    Quaternion q;
    const float t = m00 + m11 + m22 + 1.0f;
    // For a rotation matrix t equals 4 w * w, so w can be the divisor unless it is close to zero.
    // The identity gives t = 4 and w = 1.
    if (t > MathEpsilon) {
        q.w = std::sqrt(t) / 2.0f;
        const float k = 4.0f * q.w;
        q.x = (at(2, 1) - at(1, 2)) / k;
        q.y = (at(0, 2) - at(2, 0)) / k;
        q.z = (at(1, 0) - at(0, 1)) / k;
    } else if (m11 >= m22 && m11 >= m00) {
        const float s = std::sqrt(m11 + 1.0f - m00 - m22);
        q.y = s / 2.0f;
        q.w = (at(0, 2) - at(2, 0)) / (2.0f * s);
        q.x = (at(1, 0) + at(0, 1)) / (2.0f * s);
        q.z = (at(2, 1) + at(1, 2)) / (2.0f * s);
    } else if (m22 >= m00 && m22 >= m11) {
        const float s = std::sqrt(m22 + 1.0f - m00 - m11);
        q.z = s / 2.0f;
        q.w = (at(1, 0) - at(0, 1)) / (2.0f * s);
        q.x = (at(2, 0) + at(0, 2)) / (2.0f * s);
        q.y = (at(2, 1) + at(1, 2)) / (2.0f * s);
    } else {
        const float s = std::sqrt(m00 + 1.0f - m11 - m22);
        q.x = s / 2.0f;
        q.w = (at(2, 1) - at(1, 2)) / (2.0f * s);
        q.y = (at(1, 0) + at(0, 1)) / (2.0f * s);
        q.z = (at(2, 0) + at(0, 2)) / (2.0f * s);
    }
    return q;
}

Quaternion* QuaternionFromMatrix3(Quaternion* out, const Matrix3& m) {
    *out = FromRotationElements(m.m, 3);
    return out;
}

Quaternion* QuaternionFromMatrix4(Quaternion* out, const Matrix4& m) {
    *out = FromRotationElements(m.m, 4);
    return out;
}

Quaternion* QuaternionNormalize(const Quaternion& q, Quaternion* out) {
    // q must not be zero, as its length is the divisor.
    const float len = std::sqrt(Dot4(q, q));
    *out = Quaternion{q.w / len, q.x / len, q.y / len, q.z / len};
    return out;
}

Quaternion* QuaternionInverse(const Quaternion& q, Quaternion* out) {
    // Dividing the conjugate by the squared length gives the true inverse for a q that is not unit
    // as well.
    const float n = Dot4(q, q);
    *out = Quaternion{q.w / n, -q.x / n, -q.y / n, -q.z / n};
    return out;
}

Quaternion* QuaternionMultiply(Quaternion* out, const Quaternion& a, const Quaternion& b) {
    // Built in a local first, because out may be a or b and the later components still read them.
    const Quaternion r{a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z,  //
                       a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,  //
                       a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,  //
                       a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w};
    *out = r;
    return out;
}

Quaternion* QuaternionExp(Quaternion* out, const Vector3& v) {
    const float theta = Length3(v);
    // sin(theta) / theta has no value at 0; the zero vector stands for no rotation.
    if (theta == 0.0f) {
        *out = Quaternion{1.0f, 0.0f, 0.0f, 0.0f};
        return out;
    }
    const float k = std::sin(theta) / theta;
    *out = Quaternion{std::cos(theta), v.x * k, v.y * k, v.z * k};
    return out;
}

Vector3* QuaternionLog(Vector3* out, const Quaternion& q) {
    const Vector3 v{q.x, q.y, q.z};
    // No axis can be taken from so short a vector part. This also covers w near -1, which is the
    // same rotation as w near 1.
    if (Length3(v) < MathEpsilon) {
        *out = Vector3{0.0f, 0.0f, 0.0f};
        return out;
    }
    float w = q.w;
    // Rounding can push w just past 1 in magnitude, where acos returns NaN.
    if (w < -1.0f) w = -1.0f;
    if (w > 1.0f) w = 1.0f;
    *out = Mul3(Normalized3(v), std::acos(w));
    return out;
}

// Computes exp(t * log(q1 * q0^-1)) * q0. From the identity to a quarter turn about z the log is
// (0, 0, pi/4); t = 0.5 halves it to pi/8, an eighth of a turn.
void QuaternionSlerp(const Quaternion& q0, const Quaternion& q1, float t, Quaternion* out) {
    const Quaternion from = q0;  // out may alias q0
    Quaternion inv0, d;
    QuaternionInverse(from, &inv0);
    QuaternionMultiply(&d, q1, inv0);
    Vector3 v;
    QuaternionLog(&v, d);
    v = Mul3(v, t);
    Quaternion step;
    QuaternionExp(&step, v);
    // The step goes on the left because d was formed as q1 * q0^-1; at t = 1 the product is then
    // q1 again.
    QuaternionMultiply(&step, step, from);
    QuaternionNormalize(step, out);
}

void QuaternionSlerpShortest(const Quaternion& q0, const Quaternion& q1, float t, Quaternion* out) {
    Quaternion from = q0;
    // q and -q are the same rotation, so flipping the sign changes only the arc. At t = 0 the
    // result is then -q0.
    if (Dot4(q0, q1) < 0.0f) from = Quaternion{-q0.w, -q0.x, -q0.y, -q0.z};
    QuaternionSlerp(from, q1, t, out);
}

Quaternion* QuaternionDouble(Quaternion* out, const Quaternion& a, const Quaternion& b) {
    // The result is a unit quaternion when a and b are; a equal to b gives b back.
    const float k = 2.0f * Dot4(a, b);
    *out = Quaternion{k * b.w - a.w, k * b.x - a.x, k * b.y - a.y, k * b.z - a.z};
    return out;
}
