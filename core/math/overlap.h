#pragma once
// Overlap tests between solids, with contact values for some. Touching
// counts as overlapping unless a comment says otherwise.
#include "core/math/primitives.h"

bool TestSphereSphere(const Sphere& a, const Sphere& b);
// Squared distance from the sphere's centre to the box at most r^2.
bool TestBoxSphere(const OrientedBox& box, const Sphere& sphere);
// The same decision with contact values: the face or edge/corner normal,
// the distance from the box centre along it and the penetration depth.
// Outputs are written whether or not the result is true; any may be null.
bool IntersectBoxSphere(const OrientedBox& box, const Sphere& sphere, Vector3* normal, float* distance,
                        float* depth);
// Separating-axis test on the 15 axes (the 9 edge axes are skipped when
// a pair of axes is nearly parallel).
bool TestBoxBox(const OrientedBox& a, const OrientedBox& b);
bool TestPlaneOrientedBox(const OrientedBox& box, const Plane& plane);
// Only the half-lengths: the box centred at the origin on the world axes.
bool TestPlaneBoxLocal(const OrientedBox& box, const Plane& plane);
// True when the triangle straddles the plane (a corner on the plane is not
// positive); otherwise *side (optional) = all three positive.
bool TestTrianglePlane(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Plane& plane, bool* side);
// Plane with a unit normal; the intersection circle's centre and radius,
// and the depth r - |distance| (optional).
bool IntersectSpherePlane(const Sphere& sphere, const Plane& plane, Vector3* centre, float* radius, float* depth);
// depth (optional) is written whenever the sphere reaches the plane.
bool IntersectSphereTriangle(const Sphere& sphere, const Vector3& p0, const Vector3& p1, const Vector3& p2,
                             const Vector3& normal, float* depth);
// A circle in the triangle's plane against the triangle (six axes).
bool TestCircleTriangle(const Vector3& centre, float radius, const Vector3& p0, const Vector3& p1,
                        const Vector3& p2);
// Separating-axis test in the box's frame (13 axes); on overlap *depth =
// how far the box reaches below the triangle's plane.
bool IntersectBoxTriangle(const OrientedBox& box, const Vector3& p0, const Vector3& p1, const Vector3& p2,
                          const Vector3& normal, float* depth);
// x and y only; may report overlap for a rectangle just beyond a long
// edge (it collects candidate triangles for grid cells).
bool TestTriangleRect2D(const float rectMin[2], const float rectMax[2], const Vector3& p0, const Vector3& p1,
                        const Vector3& p2);
