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
static bool FetchTriangle(const CollisionGeometry& g, size_t k, TriangleRef* out) {
    if (k + 2 >= g.indices.size()) return false;
    const size_t count = g.positions.size();
    const int i0 = g.indices[k], i1 = g.indices[k + 1], i2 = g.indices[k + 2];
    if (i0 < 0 || i1 < 0 || i2 < 0 || size_t(i0) >= count || size_t(i1) >= count || size_t(i2) >= count)
        return false;
    out->p0 = g.positions[i0];
    out->p1 = g.positions[i1];
    out->p2 = g.positions[i2];
    out->normal = k / 3 < g.normals.size() ? &g.normals[k / 3] : nullptr;
    return true;
}

static bool IsSkippedBackFace(const TriangleRef& tri, const Vector3& direction, bool skipBackFaces) {
    if (!skipBackFaces) return false;
    return !tri.normal || !(Dot3(*tri.normal, direction) <= -MathEpsilon);
}

bool IntersectLineTriangleSet(const Ray& line, const CollisionGeometry& geometry, Vector3* point,
                              const TriangleList& triangles, unsigned* triangle) {
    TriangleRef tri;
    for (unsigned k : triangles) {
        if (!FetchTriangle(geometry, k, &tri)) continue;
        if (IntersectLineTriangle(line, tri.p0, tri.p1, tri.p2, point)) {
            if (triangle) *triangle = k / 3;
            return true;
        }
    }
    return false;
}

bool IntersectRayTriangleSet(const Ray& ray, const CollisionGeometry& geometry, Vector3* point,
                             const TriangleList& triangles, unsigned* triangle, bool skipBackFaces) {
    TriangleRef tri;
    for (unsigned k : triangles) {
        if (!FetchTriangle(geometry, k, &tri) || IsSkippedBackFace(tri, ray.direction, skipBackFaces)) continue;
        if (IntersectRayTriangle(ray, tri.p0, tri.p1, tri.p2, point, nullptr)) {
            if (triangle) *triangle = k / 3;
            return true;
        }
    }
    return false;
}

bool IntersectSegmentTriangleSet(const LineSegment& segment, const CollisionGeometry& geometry, Vector3* point,
                                 const TriangleList& triangles, unsigned* triangle, bool skipBackFaces) {
    Ray ray;
    ray.SetFromSegment(segment);
    const Vector3 w = Sub3(segment.end, segment.start);
    const float length2 = Dot3(w, w);
    TriangleRef tri;
    for (unsigned k : triangles) {
        if (!FetchTriangle(geometry, k, &tri) || IsSkippedBackFace(tri, w, skipBackFaces)) continue;
        Vector3 hit;
        float t;
        if (IntersectRayTriangle(ray, tri.p0, tri.p1, tri.p2, &hit, &t) && length2 >= t * t) {
            *point = hit;
            if (triangle) *triangle = k / 3;
            return true;
        }
    }
    return false;
}

bool IntersectRayMesh(const Ray& ray, const CollisionGeometry& geometry, Vector3* point, float* t, int* triangle,
                      bool skipBackFaces) {
    TriangleRef tri;
    for (size_t k = 0; k + 2 < geometry.indices.size(); k += 3) {
        if (!FetchTriangle(geometry, k, &tri) || IsSkippedBackFace(tri, ray.direction, skipBackFaces)) continue;
        if (IntersectRayTriangle(ray, tri.p0, tri.p1, tri.p2, point, t)) {
            if (triangle) *triangle = static_cast<int>(k / 3);
            return true;
        }
    }
    return false;
}

bool TestLineMesh(const Ray& line, const CollisionGeometry& geometry, bool skipBackFaces) {
    TriangleRef tri;
    for (size_t k = 0; k + 2 < geometry.indices.size(); k += 3) {
        if (!FetchTriangle(geometry, k, &tri) || IsSkippedBackFace(tri, line.direction, skipBackFaces)) continue;
        if (TestLineTriangle(line, tri.p0, tri.p1, tri.p2)) return true;
    }
    return false;
}

bool IntersectSegmentMesh(const LineSegment& segment, const CollisionGeometry& geometry, Vector3* point, float* t,
                          int* triangle, bool skipBackFaces) {
    const Vector3 w = Sub3(segment.end, segment.start);
    TriangleRef tri;
    for (size_t k = 0; k + 2 < geometry.indices.size(); k += 3) {
        if (!FetchTriangle(geometry, k, &tri) || IsSkippedBackFace(tri, w, skipBackFaces)) continue;
        Vector3 hit;
        if (IntersectSegmentTriangle(segment, tri.p0, tri.p1, tri.p2, &hit, t)) {
            *point = hit;
            if (triangle) *triangle = static_cast<int>(k / 3);
            return true;
        }
    }
    return false;
}

bool TestSegmentMesh(const LineSegment& segment, const CollisionGeometry& geometry, bool skipBackFaces) {
    const Vector3 w = Sub3(segment.end, segment.start);
    TriangleRef tri;
    for (size_t k = 0; k + 2 < geometry.indices.size(); k += 3) {
        if (!FetchTriangle(geometry, k, &tri) || IsSkippedBackFace(tri, w, skipBackFaces)) continue;
        if (TestSegmentTriangle(segment, tri.p0, tri.p1, tri.p2)) return true;
    }
    return false;
}
