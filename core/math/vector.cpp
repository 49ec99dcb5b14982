/*
 * Out-pointer forms of the vector helpers, plus interpolation, angle, comparison and reflection.
 * Operations that fill a vector return out, so a call can serve directly as an argument of
 * another.
 */
#include "core/math/reflect.h"
#include "core/math/vector.h"

#include <cmath>

#include "core/math/math_internal.h"

Vector3* Vector3Add(const Vector3& a, Vector3* out, const Vector3& b) {
    *out = Add3(a, b);
    return out;
}

Vector3* Vector3Subtract(const Vector3& a, Vector3* out, const Vector3& b) {
    *out = Sub3(a, b);
    return out;
}

Vector3* Vector3Scale(const Vector3& v, Vector3* out, const float* s) {
    *out = Mul3(v, *s);
    return out;
}

Vector3* Vector3Negate(const Vector3& v, Vector3* out) {
    *out = Vector3{-v.x, -v.y, -v.z};
    return out;
}

Vector3* Vector3Normalize(Vector3* v) {
    *v = Normalized3(*v);
    return v;
}

Vector3* Vector3NormalizeTo(Vector3* dst, const Vector3& src) {
    *dst = Normalized3(src);
    return dst;
}

float Vector3Length(const Vector3& v) { return Length3(v); }

float Vector3Distance(const Vector3& a, const Vector3& b) { return std::sqrt(Vector3DistanceSquared(a, b)); }

Vector3* Vector3Lerp(Vector3* out, const Vector3& a, const Vector3& b, float t) {
    // Weighting both ends makes t = 1 give exactly b for finite inputs. From 2 to 10 at t = 0.25:
    // 1.5 + 2.5 = 4.
    const float s = 1.0f - t;
    *out = Vector3{a.x * s + b.x * t, a.y * s + b.y * t, a.z * s + b.z * t};
    return out;
}

Vector3* Vector3Cross(Vector3* out, const Vector3& a, const Vector3& b) {
    *out = Cross3(a, b);
    return out;
}

float Vector3AngleBetween(const Vector3& a, const Vector3& b) {
    const float la = Length3(a);
    // A zero length would make the quotient 0/0, and that NaN would pass both clamps into acos.
    if (la == 0.0f) return 0.0f;
    const float lb = Length3(b);
    if (lb == 0.0f) return 0.0f;
    float k = Dot3(a, b) / (lb * la);
    // Rounding can push the cosine of (anti)parallel vectors just past 1.
    if (k < -1.0f) k = -1.0f;
    if (k > 1.0f) k = 1.0f;
    return std::acos(k);
}

// Tests each axis by itself, not the distance: with epsilon 0.1, differences of 0.09 on all three
// axes are equal although the points lie about 0.156 apart.
bool Vector3Equals(const Vector3& a, const Vector3& b, float epsilon) {
    // Written as !(d <= epsilon) so that a NaN difference is unequal.
    if (!(std::fabs(a.x - b.x) <= epsilon)) return false;
    if (!(std::fabs(a.y - b.y) <= epsilon)) return false;
    if (!(std::fabs(a.z - b.z) <= epsilon)) return false;
    return true;
}

// n must have unit length, since it is not normalized here. For v = (1, 0, -1) and n = (0, 0, 1),
// twice is -2 and the result is (1, 0, 1).
Vector3* Vector3Reflect(Vector3* out, const Vector3& v, const Vector3& n) {
    const float twice = 2.0f * Vector3Dot(v, n);
    *out = Vector3{v.x - twice * n.x, v.y - twice * n.y, v.z - twice * n.z};
    return out;
}
