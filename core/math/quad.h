#pragma once
// Four-corner quads (water areas, editor quad objects). Yaw follows the
// placed-object convention: yaw a turns the local x axis to (cos a, -sin a, 0).
#include "core/math/primitives.h"

Vector3* QuadCenter(const Quad& quad, Vector3* out);
// Moves the centre to p and flattens the quad at p's height.
void QuadMoveTo(Quad* quad, const Vector3& p);
// a = |c0 - c1|, b = |c0 - c3|; either may be null.
void QuadGetSideLengths(const Quad& quad, float* a, float* b);
// The signed angle of c0 - c1 against +x; 0 within 0.001 rad.
float QuadGetYaw(const Quad& quad);
// Turns the quad about its centre so that QuadGetYaw returns yaw.
void QuadSetYaw(Quad* quad, float yaw);
// Drags corner c0 toward p along the quad's own edge directions.
void QuadResizeToPoint(Quad* quad, const Vector3& p);
