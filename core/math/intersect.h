#pragma once
// Lines, rays and segments against triangles, spheres, boxes and the
// triangle lists of collision models. Outputs are written only on success,
// except that the segment forms' ray test writes the point before the
// length check. Optional outputs may be null.
#include "core/math/primitives.h"

// Against one triangle (both faces count; hits on an edge or corner count).
bool IntersectLineTriangle(const Ray& line, const Vector3& p0, const Vector3& p1, const Vector3& p2,
                           Vector3* point);
bool IntersectRayTriangle(const Ray& ray, const Vector3& p0, const Vector3& p1, const Vector3& p2, Vector3* point,
                          float* t);
bool TestLineTriangle(const Ray& line, const Vector3& p0, const Vector3& p1, const Vector3& p2);
bool IntersectLineTriangleBarycentric(const Ray& line, const Vector3& p0, const Vector3& p1, const Vector3& p2,
                                      float uv[2], float* t);
bool IntersectSegmentTriangle(const LineSegment& segment, const Vector3& p0, const Vector3& p1, const Vector3& p2,
                              Vector3* point, float* t);
bool TestSegmentTriangle(const LineSegment& segment, const Vector3& p0, const Vector3& p1, const Vector3& p2);

// Against a sphere (the direction must be unit length).
bool IntersectLineSphere(const Ray& line, const Sphere& sphere, Vector3* point, float* t);
bool TestLineSphere(const Ray& line, const Sphere& sphere);
bool IntersectRaySphere(const Ray& ray, const Sphere& sphere, Vector3* point, float* t);
bool TestRaySphere(const Ray& ray, const Sphere& sphere);
bool IntersectSegmentSphere(const LineSegment& segment, const Sphere& sphere, Vector3* point, float* t);
bool TestSegmentSphere(const LineSegment& segment, const Sphere& sphere);

// Against an oriented box (slab test; from inside, the exit).
bool IntersectLineBox(const Ray& line, const OrientedBox& box, Vector3* point, float* t);
bool TestLineBox(const Ray& line, const OrientedBox& box);
bool IntersectRayBox(const Ray& ray, const OrientedBox& box, Vector3* point, float* t);
bool TestRayBox(const Ray& ray, const OrientedBox& box);
bool IntersectSegmentBox(const LineSegment& segment, const OrientedBox& box, Vector3* point, float* t);
bool TestSegmentBox(const LineSegment& segment, const OrientedBox& box);
// The number of faces (0..2) the segment crosses, with the crossing points
// and the faces' planes; null arrays are replaced by scratch arrays.
int IntersectSegmentAxisBoxFaces(const LineSegment& segment, const AxisBox& box, Vector3 points[2],
                                 Plane planes[2]);

// Against the triangles of a collision model: the first triangle that
// reports a hit wins (in list or index order), not the nearest. With
// skipBackFaces a triangle counts only when normal . direction <= -MathEpsilon.
// Offsets or indices outside the arrays are skipped.
bool IntersectLineTriangleSet(const Ray& line, const CollisionMesh& geometry, Vector3* point,
                              const TriangleList& triangles, unsigned* triangle);
bool IntersectRayTriangleSet(const Ray& ray, const CollisionMesh& geometry, Vector3* point,
                             const TriangleList& triangles, unsigned* triangle, bool skipBackFaces);
bool IntersectSegmentTriangleSet(const LineSegment& segment, const CollisionMesh& geometry, Vector3* point,
                                 const TriangleList& triangles, unsigned* triangle, bool skipBackFaces);
bool IntersectRayMesh(const Ray& ray, const CollisionMesh& geometry, Vector3* point, float* t, int* triangle,
                      bool skipBackFaces);
bool TestLineMesh(const Ray& line, const CollisionMesh& geometry, bool skipBackFaces);
bool IntersectSegmentMesh(const LineSegment& segment, const CollisionMesh& geometry, Vector3* point, float* t,
                          int* triangle, bool skipBackFaces);
bool TestSegmentMesh(const LineSegment& segment, const CollisionMesh& geometry, bool skipBackFaces);
