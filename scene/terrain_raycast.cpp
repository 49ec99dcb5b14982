// Ray casts against the terrain's segment collision instances: the fast
// cast through the three height planes and the full cast through every
// segment.
#include <algorithm>
#include <cmath>

#include "core/math/vector.h"
#include "physics/collision_tests.h"
#include "physics/hit_record.h"
#include "scene/terrain.h"

namespace {

// The triangles of the box tree.
constexpr int kTriangleMode = 2;

struct Hit {
    Vector3 point;
    Vector3 normal;
};

}  // namespace

bool IsNearerTo::operator()(const Vector3& p, const Vector3& q) const {
    return Vector3DistanceSquared(p, origin) < Vector3DistanceSquared(q, origin);
}

bool Terrain::RayCastFast(const Ray& ray, Vector3* hitPoint, Vector3* hitNormal, int cullBackFaces) {
    const float heights[3] = {minHeight, meanHeight, maxHeight};
    int tried[3] = {-1, -1, -1};
    for (int i = 0; i < 3; ++i) {
        Plane plane{0.0f, 0.0f, 1.0f, -heights[i]};
        PlaneNormalize(&plane);
        Vector3 crossing;
        if (IntersectRayPlane(ray, plane, &crossing)) tried[i] = GetCellSegment(crossing.x, crossing.y);
    }
    for (int i = 0; i < 3; ++i) {
        const int s = tried[i];
        if (s < 0 || s >= static_cast<int>(segmentCollision.size())) continue;
        if ((i > 0 && s == tried[0]) || (i > 1 && s == tried[1])) continue;
        if (HitSegment(static_cast<size_t>(s), ray, cullBackFaces, hitPoint, hitNormal)) return true;
    }
    return false;
}

bool Terrain::HitSegment(size_t s, const Ray& ray, int cullBackFaces, Vector3* hitPoint, Vector3* hitNormal) {
    CollisionInstance& instance = segmentCollision[s];
    if (s < segmentRayIndex.size()) {
        switch (segmentRayIndex[s].Cast(ray, instance, cullBackFaces != 0, hitPoint, hitNormal)) {
        case SegmentRayIndex::Answer::kMiss: return false;
        case SegmentRayIndex::Answer::kHit: return true;
        case SegmentRayIndex::Answer::kAskTree: break;
        }
    }
    HitRecord hit;
    if (!IntersectRayCollisionInstance(ray, &instance, &hit, kTriangleMode, cullBackFaces)) return false;
    *hitPoint = hit.point;
    *hitNormal = hit.normal;
    return true;
}

bool Terrain::RayCast(const Ray& ray, Vector3* hitPoint, Vector3* hitNormal, bool tryFast, int cullBackFaces) {
    if (tryFast && RayCastFast(ray, hitPoint, hitNormal, cullBackFaces)) return true;
    // At most one hit a segment: a small list, kept in segment order.
    Hit local[SegmentCells * SegmentCells];
    std::vector<Hit> spill;
    size_t count = 0;
    for (size_t s = 0; s < segmentCollision.size(); ++s) {
        Hit h;
        if (!segmentCollision[s].IsEnabled() || !HitSegment(s, ray, cullBackFaces, &h.point, &h.normal)) continue;
        if (count < std::size(local)) local[count] = h;
        else spill.push_back(h);
        ++count;
    }
    if (count == 0) return false;
    const IsNearerTo nearer{ray.origin};
    const Hit* best = nullptr;
    // The first of equally near hits wins, as a stable sort would leave it.
    for (size_t i = 0; i < count; ++i) {
        const Hit& h = i < std::size(local) ? local[i] : spill[i - std::size(local)];
        if (!best || nearer(h.point, best->point)) best = &h;
    }
    *hitPoint = best->point;
    *hitNormal = best->normal;
    return true;
}

bool Terrain::IntersectSegment(const LineSegment& segment, Vector3* hitPoint, Vector3* hitNormal, bool tryFast,
                               int cullBackFaces) {
    Vector3 span;
    Vector3Subtract(segment.end, &span, segment.start);
    const float length = Vector3Length(span);
    if (!(length > 0.0f)) return false;
    // The instance tests want a unit direction; the hit point is the same.
    Ray ray;
    ray.SetFromSegment(segment);
    Vector3 point, normal;
    if (!RayCast(ray, &point, &normal, tryFast, cullBackFaces)) return false;
    if (std::sqrt(Vector3DistanceSquared(point, segment.start)) > length) return false;
    *hitPoint = point;
    *hitNormal = normal;
    return true;
}
