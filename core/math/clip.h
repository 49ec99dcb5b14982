#pragma once
// Clipping of triangles by planes and by axis-aligned boxes.
#include <vector>

#include "core/math/primitives.h"

// Keeps the positive side (n . p + d > 0; a corner on the plane counts as
// outside): 0, 1 or 2 fragments in out, winding kept. A fragment cut from the
// triangle carries the triangle's normal.
int ClipTriangleByPlane(const Triangle& triangle, const Plane& plane, Triangle out[2]);
// When all three corners lie inside the box (faces included): true, and the
// list stays empty (the caller uses the whole triangle). Without a list:
// whether a triangle corner lies in the box or a box corner projects into
// the triangle along its normal (distance along the normal is ignored).
// With a list: the fragments inside the box's six planes; false when nothing
// is left (the list is then empty).
bool ClipTriangleToBox(const Triangle& triangle, const AxisBox& box, std::vector<Triangle>* out);
