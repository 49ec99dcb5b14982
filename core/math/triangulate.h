#pragma once
// Triangulation of a closed outline in a plane.
#include <vector>

#include "core/math/primitives.h"

// Follows the outline from point 0, each time to the point that turns least,
// until it closes, then fans the closed polygon into triangles appended to
// out (opposite winding to the outline). True when the polygon of n points
// gave n - 2 triangles; false when the outline does not close.
bool TriangulateOutline(const std::vector<Vector3>& points, std::vector<Triangle>* out);
