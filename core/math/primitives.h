#pragma once
// The geometric records of the math library and the plane, point and box
// helpers built on them.
#include <vector>

#include "core/math/types.h"

// start -> end. Segment tests turn it into a ray with a unit direction and
// accept hits whose parameter does not exceed the segment's length.
struct LineSegment {
    Vector3 start;
    Vector3 end;
};

// origin + direction * t. Line tests accept any t, ray tests t >= 0. Sphere
// tests need a unit direction.
struct Ray {
    Vector3 origin;
    Vector3 direction;

    // origin = start, direction = normalise(end - start) (not for a
    // zero-length segment).
    Ray& SetFromSegment(const LineSegment& segment);
};

// a x + b y + c z + d; the positive side is where that value is > 0 (a
// point on the plane counts as outside).
struct Plane {
    float a, b, c, d;
};

struct Sphere {
    Vector3 centre;
    float radius;
};

// Three unit, mutually perpendicular axes with a half-length along each.
struct OrientedBox {
    Vector3 centre;
    Vector3 axis[3];
    float half[3];

    // |(p - centre) . axis| <= half-length along each of the three axes.
    bool ContainsPoint(const Vector3& p) const;
};

struct AxisBox {
    Vector3 min;
    Vector3 max;
};

struct Triangle {
    Vector3 p0{}, p1{}, p2{};
    Vector3 normal{};

    Triangle() = default;
    // Copies the corners and computes the normal.
    Triangle(const Vector3& a, const Vector3& b, const Vector3& c);

    // normal = normalise((p1 - p0) x (p2 - p0)), no test for a degenerate
    // triangle.
    void ComputeNormal();
    // Whether p, moved along the normal, lands inside the triangle or on
    // its border.
    bool ContainsProjection(const Vector3& p) const;
    // Weights of p against p0, p1, p2 from its distances to the opposite
    // edges' lines: 1 at its own corner, 0 on the opposite edge (not the
    // area-based barycentric coordinates). A triangle without area gives
    // (1, 0, 0).
    void GetPointWeights(const Vector3& p, float* w0, float* w1, float* w2) const;
};

// Four corners in order around the quad (water areas, editor quads).
struct Quad {
    Vector3 corners[4];
};

// The welded triangles of a collision model, built and owned by the
// collision code. A triangle is named by the offset k of its first index:
// corners vertices[indices[k + 0..2]], normal normals[k / 3], number k / 3.
struct CollisionMesh {
    std::vector<int> indices;
    std::vector<Vector3> vertices;
    std::vector<Vector3> normals;
};

// Index offsets into a CollisionMesh, one per triangle.
using TriangleList = std::vector<unsigned>;

// Divides the plane by the length of its normal.
void PlaneNormalize(Plane* plane);
// |n . p + d| / L with L = 1 when *isNormalised, else |n|; 0 when L is 0.
float DistancePointPlane(const Vector3& p, const Plane& plane, const bool* isNormalised);
// Crossing parameter of the infinite line (any sign); false when the line
// is parallel to the plane.
bool IntersectLinePlane(const Ray& line, const Plane& plane, float* t);
bool TestLinePlane(const Ray& line, const Plane& plane);
// True whenever the segment is not parallel to the plane; *point is written
// only when the crossing lies on the segment (0 <= t <= 1).
bool IntersectSegmentPlane(const LineSegment& segment, const Plane& plane, Vector3* point);
float DistancePointLine(const Vector3& p, const Ray& line);
// The ray's crossing with the plane (t = 0 counts); false when parallel or
// behind the origin.
bool IntersectRayPlane(const Ray& ray, const Plane& plane, Vector3* point);
// Whether p lies on the ray (beyond its origin); t is optional.
bool TestPointOnRay(const Ray& ray, const Vector3& p, float* t);
// The signed box axis of the face nearest p (ties go to the later axis).
Vector3* OrientedBoxFaceNormal(const OrientedBox& box, const Vector3& p, Vector3* normal);
void AxisBoxFromPoints(AxisBox* out, const Vector3& a, const Vector3& b, const Vector3& c);
bool AxisBoxContainsPoint(const AxisBox& box, const Vector3& p);
// Touching boxes overlap.
bool TestAxisBoxAxisBox(const AxisBox& a, const AxisBox& b);
bool TestPointProjectsIntoTriangle(const Vector3& p, const Vector3& p0, const Vector3& p1, const Vector3& p2,
                                   const Vector3& n);
