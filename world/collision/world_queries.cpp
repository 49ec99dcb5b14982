// What a ray or segment hits in the world, which items a sphere touches,
// and whether a point is under water.
#include <algorithm>
#include <list>
#include <vector>

#include "core/math/vector.h"
#include "core/sys/threads.h"
#include "physics/collision_tests.h"
#include "scene/terrain_tests.h"
#include "scene/trees/tree.h"
#include "world/collision/collision_manager.h"
#include "world/collision/world_query_lists.h"
#include "world/generic_object.h"
#include "world/world.h"

namespace {

// A hit kept with its sort key. The squared distance orders hits the same way as the distance
// itself, so no square root is taken.
struct Candidate {
    HitRecord hit;
    float distanceSquared;
};

// One query's walk: the masked lists in their fixed order, every hit kept
// with its distance from the start, the nearest returned.
template <typename Probe>
bool RunQuery(World& world, const Vector3& start, int mask, HitRecord* out, const void* ignore, const Probe& probe) {
    // Testing a body brings its part spheres up to its nodes: a write the
    // visibility thread must not see half done.
    ScopedLock hold(world.lock);
    // Each test that succeeds adds one entry, so the list can hold hits of several kinds before
    // the sort picks one.
    std::list<Candidate> candidates;
    // Each test starts from a record without detail, so a terrain or
    // loose-part hit never carries the bone of an earlier body hit.
    auto consider = [&](const void* element, int kind, auto&& test) {
        // Compared by address: ignore has to point to the listed object itself, not to its
        // collision body. With a null ignore, a null list entry also stops here.
        if (element == ignore) return;
        // A copy, so a failed test cannot disturb the caller's record or a later test. Fields not
        // reset below start with whatever the caller put in *out.
        HitRecord hit = *out;
        hit.detail = nullptr;
        hit.detailKind = 0;
        hit.object = nullptr;
        hit.kind = kHitNone;
        // Object and kind are set only after the test passes, so they describe the listed element
        // whatever the test wrote there.
        if (!test(&hit)) return;
        hit.object = const_cast<void*>(element);
        hit.kind = kind;
        // The test must have filled in the point by now. From a start at the origin, hits at
        // (3,0,0) and (0,2,0) get 9 and 4, so the second one wins.
        candidates.push_back(Candidate{hit, Vector3DistanceSquared(start, hit.point)});
    };
    auto bodies = [&](const auto& list, int bit, int kind) {
        if (!(mask & bit)) return;
        // The element's static type picks the QueryBodyOf overload, so a new kind of list needs an
        // overload of its own.
        for (auto* element : list)
            consider(element, kind, [&](HitRecord* hit) { return probe.Body(QueryBodyOf(element), hit); });
    };
    bodies(world.staticObjects, QueryMask::kStaticObjects, kHitStaticObject);
    bodies(world.genericObjects, QueryMask::kGenericObjects, kHitGenericObject);
    bodies(world.soldiers, QueryMask::kSoldiers, kHitSoldier);
    bodies(world.vehicles, QueryMask::kVehicles, kHitVehicle);
    bodies(world.groundGrenades, QueryMask::kGrenades, kHitGrenade);
    bodies(world.groundWeapons, QueryMask::kWeapons, kHitWeapon);
    // The terrain is a single element: passing its address as ignore leaves it out.
    if (mask & QueryMask::kTerrain)
        consider(&world.terrain, kHitTerrain, [&](HitRecord* hit) { return probe.Terrain(world.terrain, hit); });
    bodies(world.trees, QueryMask::kTrees, kHitTree);
    // Loose parts carry a collision instance instead of a body, so they go through the probe's
    // Instance test; a part without one counts as a miss.
    if (mask & QueryMask::kLooseParts)
        for (LooseBodyPart* part : world.groundParts)
            consider(part, kHitLooseBodyPart,
                     [&](HitRecord* hit) { return part->collision && probe.Instance(part->collision, hit); });
    // Nothing has been written to *out so far, so a miss leaves the caller's record as it was.
    if (candidates.empty()) return false;
    // Stable: at equal distance the list tested first wins.
    candidates.sort(
        [](const Candidate& a, const Candidate& b) { return a.distanceSquared < b.distanceSquared; });
    *out = candidates.front().hit;
    return true;
}

// Holds the ray by reference, so a probe must not outlive the query call it is built for. RunQuery
// relies on the same three methods in each probe type.
struct RayProbe {
    const Ray& ray;
    int mode;
    int extra;
    bool Body(CollisionBody* body, HitRecord* hit) const {
        return body && IntersectRayBody(ray, body, hit, mode, extra);
    }
    bool Instance(CollisionInstance* instance, HitRecord* hit) const {
        return IntersectRayCollisionInstance(ray, instance, hit, mode, extra);
    }
    bool Terrain(::Terrain& terrain, HitRecord* hit) const {
        // Only the point and normal are handed over, so the detail fields keep the cleared values
        // from consider. The mode plays no part here.
        return terrain.RayCast(ray, &hit->point, &hit->normal, false, extra);
    }
};

struct SegmentProbe {
    const LineSegment& segment;
    int mode;
    int extra;
    bool Body(CollisionBody* body, HitRecord* hit) const {
        return body && IntersectSegmentBody(segment, body, hit, mode, extra);
    }
    bool Instance(CollisionInstance* instance, HitRecord* hit) const {
        return IntersectSegmentCollisionInstance(segment, instance, hit, mode, extra);
    }
    bool Terrain(::Terrain& terrain, HitRecord* hit) const {
        return IntersectSegmentTerrain(segment, terrain, hit, extra);
    }
};

// Compares squares and counts bare contact as touching: radii 1 and 2 with centres 3 apart give 9
// <= 9, which is true.
bool SpheresTouch(const Sphere& a, const Vector3& centre, float radius) {
    const float sum = a.radius + radius;
    return Vector3DistanceSquared(a.centre, centre) <= sum * sum;
}

}  // namespace

// The record is input as well as output: its values seed each test's copy.
bool CollisionManager::RayQuery(const Ray& ray, int mask, HitRecord* hit, const void* ignore, int mode, int extra) {
    if (!world || !hit) return false;
    return RunQuery(*world, ray.origin, mask, hit, ignore, RayProbe{ray, mode, extra});
}

bool CollisionManager::SegmentQuery(const LineSegment& segment, int mask, HitRecord* hit, const void* ignore,
                                    int mode, int extra) {
    if (!world || !hit) return false;
    // Nearest means nearest to segment.start, so swapping the ends can change which hit comes
    // back.
    return RunQuery(*world, segment.start, mask, hit, ignore, SegmentProbe{segment, mode, extra});
}

// Appends without clearing *out. Each index is a position in its own world list, so it stops
// matching once entries before it are removed.
void CollisionManager::FindItemsTouching(const Sphere& sphere, std::vector<ItemRef>* out) {
    if (!world || !out) return;
    for (size_t i = 0; i < world->groundGrenades.size(); ++i) {
        const CollisionBody* body = QueryBodyOf(world->groundGrenades[i]);
        // Only the bounding spheres are compared, not the detailed shape. A skipped entry still
        // uses up its index.
        if (body && SpheresTouch(sphere, body->sphereCentre, body->sphereRadius))
            out->push_back(ItemRef{static_cast<int32_t>(i), kItemRefGrenade});
    }
    for (size_t i = 0; i < world->groundWeapons.size(); ++i) {
        const CollisionBody* body = QueryBodyOf(world->groundWeapons[i]);
        if (body && SpheresTouch(sphere, body->sphereCentre, body->sphereRadius))
            out->push_back(ItemRef{static_cast<int32_t>(i), kItemRefWeapon});
    }
    for (size_t i = 0; i < world->groundParts.size(); ++i) {
        const LooseBodyPart* part = world->groundParts[i];
        // A part with burn time left is never reported, however close it is.
        if (part->burnTime > 0.0f || !part->collision) continue;
        if (SpheresTouch(sphere, part->collision->sphereCentre, part->collision->sphereRadius))
            out->push_back(ItemRef{static_cast<int32_t>(i), kItemRefLoosePart});
    }
}

// Without a world the answer is false and *depth is not written.
bool CollisionManager::IsUnderWater(Vector3 point, float* depth) {
    return world && IsPointInWater(world->waterQuads, point, depth);
}
