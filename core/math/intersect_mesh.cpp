// Lines, rays and segments against the triangles of a collision model.
// The first triangle that reports a hit wins.
#include <cmath>

#include "core/math/intersect.h"
#include "core/math/math_internal.h"

namespace {
struct TriangleRef {
    Vector3 p0, p1, p2;
    const Vector3* normal;
};
}  // namespace

// The triangle whose first index sits at offset k; false (the triangle is
// skipped) when the offset or an index lies outside the arrays. The normal
// is null when the normal array is too short.
static bool FetchTriangle(const CollisionMesh& g, size_t k, TriangleRef* out) {
    if (k + 2 >= g.indices.size()) return false;
    const size_t count = g.vertices.size();
    const int i0 = g.indices[k], i1 = g.indices[k + 1], i2 = g.indices[k + 2];
    if (i0 < 0 || i1 < 0 || i2 < 0 || size_t(i0) >= count || size_t(i1) >= count || size_t(i2) >= count)
        return false;
    out->p0 = g.vertices[i0];
    out->p1 = g.vertices[i1];
    out->p2 = g.vertices[i2];
    out->normal = k / 3 < g.normals.size() ? &g.normals[k / 3] : nullptr;
    return true;
}

static bool IsSkippedBackFace(const TriangleRef& tri, const Vector3& direction, bool skipBackFaces) {
    if (!skipBackFaces) return false;
    return !tri.normal || !(Dot3(*tri.normal, direction) <= -MathEpsilon);
}

// The triangle at index offset k exists, is not a skipped back face (seen
// along direction) and reports a hit.
template <typename Test>
static bool Hits(const CollisionMesh& g, size_t k, const Vector3& direction, bool skipBackFaces, Test& test) {
    TriangleRef tri;
    return FetchTriangle(g, k, &tri) && !IsSkippedBackFace(tri, direction, skipBackFaces) && test(tri);
}

// The triangle number (offset / 3) of the first triangle that hits: of the
// listed offsets in list order, or of the whole index array in order; -1
// when none does.
template <typename Test>
static long long FirstListedHit(const CollisionMesh& g, const TriangleList& offsets, const Vector3& direction,
                                bool skipBackFaces, Test test) {
    for (unsigned k : offsets)
        if (Hits(g, k, direction, skipBackFaces, test)) return static_cast<long long>(k / 3);
    return -1;
}

template <typename Test>
static long long FirstMeshHit(const CollisionMesh& g, const Vector3& direction, bool skipBackFaces, Test test) {
    for (size_t k = 0; k + 2 < g.indices.size(); k += 3)
        if (Hits(g, k, direction, skipBackFaces, test)) return static_cast<long long>(k / 3);
    return -1;
}

template <typename Number>
static bool Found(long long hit, Number* triangle) {
    if (hit < 0) return false;
    if (triangle) *triangle = static_cast<Number>(hit);
    return true;
}

bool IntersectLineTriangleSet(const Ray& line, const CollisionMesh& geometry, Vector3* point,
                              const TriangleList& triangles, unsigned* triangle) {
    const long long hit = FirstListedHit(geometry, triangles, line.direction, false, [&](const TriangleRef& tri) {
        return IntersectLineTriangle(line, tri.p0, tri.p1, tri.p2, point);
    });
    return Found(hit, triangle);
}

bool IntersectRayTriangleSet(const Ray& ray, const CollisionMesh& geometry, Vector3* point,
                             const TriangleList& triangles, unsigned* triangle, bool skipBackFaces) {
    const long long hit = FirstListedHit(
        geometry, triangles, ray.direction, skipBackFaces,
        [&](const TriangleRef& tri) { return IntersectRayTriangle(ray, tri.p0, tri.p1, tri.p2, point, nullptr); });
    return Found(hit, triangle);
}

bool IntersectSegmentTriangleSet(const LineSegment& segment, const CollisionMesh& geometry, Vector3* point,
                                 const TriangleList& triangles, unsigned* triangle, bool skipBackFaces) {
    Ray ray;
    ray.SetFromSegment(segment);
    const Vector3 w = Sub3(segment.end, segment.start);
    const float length2 = Dot3(w, w);
    const long long hit = FirstListedHit(geometry, triangles, w, skipBackFaces, [&](const TriangleRef& tri) {
        Vector3 at;
        float t;
        if (!IntersectRayTriangle(ray, tri.p0, tri.p1, tri.p2, &at, &t) || !(length2 >= t * t)) return false;
        *point = at;
        return true;
    });
    return Found(hit, triangle);
}

bool IntersectRayMesh(const Ray& ray, const CollisionMesh& geometry, Vector3* point, float* t, int* triangle,
                      bool skipBackFaces) {
    const long long hit = FirstMeshHit(geometry, ray.direction, skipBackFaces, [&](const TriangleRef& tri) {
        return IntersectRayTriangle(ray, tri.p0, tri.p1, tri.p2, point, t);
    });
    return Found(hit, triangle);
}

bool TestLineMesh(const Ray& line, const CollisionMesh& geometry, bool skipBackFaces) {
    return FirstMeshHit(geometry, line.direction, skipBackFaces,
                        [&](const TriangleRef& tri) { return TestLineTriangle(line, tri.p0, tri.p1, tri.p2); }) >= 0;
}

bool IntersectSegmentMesh(const LineSegment& segment, const CollisionMesh& geometry, Vector3* point, float* t,
                          int* triangle, bool skipBackFaces) {
    const Vector3 w = Sub3(segment.end, segment.start);
    const long long hit = FirstMeshHit(geometry, w, skipBackFaces, [&](const TriangleRef& tri) {
        Vector3 at;
        if (!IntersectSegmentTriangle(segment, tri.p0, tri.p1, tri.p2, &at, t)) return false;
        *point = at;
        return true;
    });
    return Found(hit, triangle);
}

bool TestSegmentMesh(const LineSegment& segment, const CollisionMesh& geometry, bool skipBackFaces) {
    const Vector3 w = Sub3(segment.end, segment.start);
    return FirstMeshHit(geometry, w, skipBackFaces, [&](const TriangleRef& tri) {
               return TestSegmentTriangle(segment, tri.p0, tri.p1, tri.p2);
           }) >= 0;
}
