#pragma once
// Vector3 operations. Results go through an out pointer, which is also
// returned; every function reads its inputs first, so out may alias one.
#include "core/math/types.h"

inline float Vector3Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

Vector3* Vector3Add(const Vector3& a, Vector3* out, const Vector3& b);
Vector3* Vector3Subtract(const Vector3& a, Vector3* out, const Vector3& b);
// The factor is passed by pointer.
Vector3* Vector3Scale(const Vector3& v, Vector3* out, const float* s);
Vector3* Vector3Negate(const Vector3& v, Vector3* out);
// In place; no test for a zero-length vector.
Vector3* Vector3Normalize(Vector3* v);
Vector3* Vector3NormalizeTo(Vector3* dst, const Vector3& src);
float Vector3Length(const Vector3& v);
inline float Vector3DistanceSquared(const Vector3& a, const Vector3& b) {
    const float x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
    return x * x + y * y + z * z;
}
float Vector3Distance(const Vector3& a, const Vector3& b);
// t is not clamped.
Vector3* Vector3Lerp(Vector3* out, const Vector3& a, const Vector3& b, float t);
Vector3* Vector3Cross(Vector3* out, const Vector3& a, const Vector3& b);
// Radians in 0..pi; 0 when either vector has zero length.
float Vector3AngleBetween(const Vector3& a, const Vector3& b);
// True when every component differs by at most epsilon.
bool Vector3Equals(const Vector3& a, const Vector3& b, float epsilon);
