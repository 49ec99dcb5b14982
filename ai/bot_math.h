#pragma once
// Small vector helpers of the bot code, which works mostly in the ground
// plane. Every normalisation here survives a zero vector.
#include <cmath>

#include "core/math/types.h"

namespace bot {

inline Vector3 Sub(const Vector3& a, const Vector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vector3 Add(const Vector3& a, const Vector3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vector3 Scale(const Vector3& a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline Vector3 Flat(const Vector3& a) { return {a.x, a.y, 0.0f}; }
inline float Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline float Dot2(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y; }
inline float Cross2(const Vector3& a, const Vector3& b) { return a.x * b.y - a.y * b.x; }
inline float LengthSq(const Vector3& a) { return Dot(a, a); }
inline float LengthSq2(const Vector3& a) { return a.x * a.x + a.y * a.y; }
inline float DistSq(const Vector3& a, const Vector3& b) { return LengthSq(Sub(a, b)); }
inline float DistSq2(const Vector3& a, const Vector3& b) { return LengthSq2(Sub(a, b)); }

// a / |a|; a vector too short to have a direction gives `fallback`.
inline Vector3 Normalized(const Vector3& a, const Vector3& fallback = {0.0f, 0.0f, 0.0f}) {
    const float l = std::sqrt(LengthSq(a));
    if (!(l > 1e-12f)) return fallback;
    return Scale(a, 1.0f / l);
}
inline Vector3 Normalized2(const Vector3& a, const Vector3& fallback = {0.0f, 0.0f, 0.0f}) {
    return Normalized(Flat(a), fallback);
}
inline bool IsFinite(const Vector3& a) { return std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z); }

}  // namespace bot
