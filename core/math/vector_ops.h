#pragma once
// Vector3 arithmetic by value, for code that reads better as expressions
// than through vector.h's out pointers. Each operation is written in the
// same order as its vector.h form, so both give the same bits.
#include <cmath>

#include "core/math/types.h"

inline Vector3 Add(const Vector3& a, const Vector3& b) { return Vector3{a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vector3 Sub(const Vector3& a, const Vector3& b) { return Vector3{a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vector3 Mul(const Vector3& v, float s) { return Vector3{v.x * s, v.y * s, v.z * s}; }
// p + d * s: a point moved s steps along d.
inline Vector3 AddScaled(const Vector3& p, const Vector3& d, float s) {
    return Vector3{p.x + d.x * s, p.y + d.y * s, p.z + d.z * s};
}
inline Vector3 Negated(const Vector3& v) { return Vector3{-v.x, -v.y, -v.z}; }
inline float Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vector3 Cross(const Vector3& a, const Vector3& b) {
    return Vector3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float Length(const Vector3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// v * (1 / |v|); a vector without a usable length (zero, NaN) comes back
// as it is.
inline Vector3 UnitOrSelf(const Vector3& v) {
    const float length = Length(v);
    return length > 0.0f ? Mul(v, 1.0f / length) : v;
}
// v * (1 / |v|); zero for a vector whose length is zero, NaN or infinite,
// so a bad input cannot spread NaNs.
inline Vector3 UnitOrZero(const Vector3& v) {
    const float length = Length(v);
    if (!(length > 0.0f) || !std::isfinite(length)) return Vector3{0.0f, 0.0f, 0.0f};
    return Mul(v, 1.0f / length);
}
