#pragma once
// Immediate-mode debug drawings in the current 3D transform.
#include <cstdint>

#include "core/math/types.h"

// One line segment with a packed colour at each end.
void DrawLine3D(float x1, float y1, float z1, uint32_t colour1, float x2, float y2, float z2, uint32_t colour2);

// A solid box of twelve triangles around centre, its axes the unit axes
// transformed as points by orientation and scaled by halfSize; the faces
// across x are red, across y green, across z blue.
void DrawDebugBox(const Vector3& centre, float halfSize, const Matrix4& orientation);
