#pragma once
// Reflection of a vector about a surface, for bounces.
#include "core/math/types.h"

// out := v - 2 (v . n) n, n a unit normal; returns out, which may alias v.
Vector3* Vector3Reflect(Vector3* out, const Vector3& v, const Vector3& n);
