#pragma once
// Triangle-triangle tests.
#include "core/math/primitives.h"

// Plane rejection, then the edges of each triangle shot at the other. With
// points, the first two edge hits are stored and the second returns true;
// without, the first hit returns true.
bool IntersectTriangleTriangleByEdges(const Triangle& a, const Triangle& b, Vector3 points[2]);
// The interval overlap test (division-free form); na and nb are the
// triangles' normals.
bool TestTriangleTriangle(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& na,
                          const Vector3& q0, const Vector3& q1, const Vector3& q2, const Vector3& nb);
// The same, returning the intersection segment of non-coplanar triangles
// in segment[0..1] and whether the triangles are coplanar.
bool IntersectTriangleTriangle(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& na,
                               const Vector3& q0, const Vector3& q1, const Vector3& q2, const Vector3& nb,
                               Vector3 segment[2], bool* coplanar);
