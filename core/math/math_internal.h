#pragma once
// Small inline helpers of the core's own sources (not a public header:
// other subsystems use the named functions of vector.h and friends).
#include <cmath>

#include "core/math/types.h"

static inline Vector3 V3(float x, float y, float z) { return Vector3{x, y, z}; }
static inline Vector3 Add3(const Vector3& a, const Vector3& b) { return Vector3{a.x + b.x, a.y + b.y, a.z + b.z}; }
static inline Vector3 Sub3(const Vector3& a, const Vector3& b) { return Vector3{a.x - b.x, a.y - b.y, a.z - b.z}; }
static inline Vector3 Mul3(const Vector3& v, float s) { return Vector3{v.x * s, v.y * s, v.z * s}; }
static inline float Dot3(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
static inline Vector3 Cross3(const Vector3& a, const Vector3& b) {
    return Vector3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
static inline float Length3(const Vector3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
// v * (1 / |v|), no test for zero length (callers never pass one).
static inline Vector3 Normalized3(const Vector3& v) { return Mul3(v, 1.0f / Length3(v)); }
static inline float Component3(const Vector3& v, int i) { return i == 0 ? v.x : (i == 1 ? v.y : v.z); }
