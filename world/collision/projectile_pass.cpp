// Pass 0: what every projectile in flight has hit since its last test. Only
// the nearest thing hit is handled; a flame's burn on the soldiers it
// envelops comes on top.
#include <algorithm>
#include <list>
#include <vector>

#include "audio/synth/synth_sounds.h"
#include "core/math/vector.h"
#include "physics/collision_body.h"
#include "physics/collision_tests.h"
#include "scene/terrain_tests.h"
#include "scene/trees/tree.h"
#include "scene/visibility_updater.h"
#include "world/collision/collision_manager.h"
#include "world/collision/projectile_hit_table.h"
#include "world/collision/projectile_hits.h"
#include "world/generic_object.h"
#include "world/grenade.h"
#include "world/projectile.h"
#include "world/soldier.h"
#include "world/unit_type_tables.h"
#include "world/vehicle.h"
#include "world/weapon.h"
#include "world/world.h"

namespace {

// A projectile closer than this to where it was last tested has not moved.
constexpr float kUnmovedTolerance = 0.00001f;
// A flame puff's sphere grows from nothing over its life.
constexpr float kFlameLifeSpan = 1.5f;
// Precision of the segment tests: box level, triangle level.
constexpr int kBoxPrecision = 2;
constexpr int kTrianglePrecision = 3;
// A bullet passing a loose part keeps it from being picked up this long.
constexpr float kPassedPartDelay = 1.0f;

struct Candidate {
    HitRecord hit;
    float distanceSquared;
};

bool Nearer(const Candidate& a, const Candidate& b) { return a.distanceSquared < b.distanceSquared; }

class CandidateList {
public:
    explicit CandidateList(const LineSegment& segment) : segment(segment) {}

    void Add(HitRecord hit, void* object, int kind) {
        hit.object = object;
        hit.kind = kind;
        items.push_back(Candidate{hit, Vector3DistanceSquared(segment.start, hit.point)});
    }
    // The body lists; a fresh record per test, so no detail of an earlier
    // body rides along.
    void TestBody(CollisionBody* body, void* object, int kind, int mode) {
        HitRecord hit;
        if (IntersectSegmentBody(segment, body, &hit, mode, 1)) Add(hit, object, kind);
    }

    const LineSegment segment;
    std::vector<Candidate> items;
};

int ItemPrecision(int kind) {
    return kind == kProjectileRocket || kind == kProjectileShell ? kBoxPrecision : kTrianglePrecision;
}

// The vehicle the shooter sits in: his own shots leave it alone.
const Vehicle* RiddenVehicle(const Soldier* owner) {
    if (!owner || (owner->vehicleMode != kDriving && owner->vehicleMode != kPassenger)) return nullptr;
    return owner->nearbyVehicle;
}

float FlameRadius(const Projectile& p) {
    const ProjectileType* type = ProjectileTypeTable::Get(p.type);
    const float radius = (kFlameLifeSpan - p.timer) * (type ? type->flameGrowth : 0.0f);
    return radius > 0.0f ? radius : 0.0f;
}

}  // namespace

bool CollisionManager::UpdateProjectiles() {
    if (!world) return CheckBudget();
    World& w = *world;
    // The burning flag: a soldier burns under one flame at a time, so
    // overlapping puffs do not multiply the damage per second.
    std::vector<Soldier*> burning;
    for (Projectile& p : w.projectiles.GetProjectiles()) {
        ProjectileMotion& m = p.motion;
        if (m.frozen || Vector3Equals(m.position, m.previousPosition, kUnmovedTolerance)) continue;
        const int kind = ProjectileKindOf(p);
        // A stuck shell rides on what it hit; it is never tested again, so it
        // cannot mark the soldiers it is carried past.
        if (kind == kProjectileShell && p.stuck) continue;
        m.recordPrevious = true;
        CandidateList candidates(LineSegment{m.previousPosition, m.position});

        if (kind == kProjectileFlame) {
            const Sphere flame{m.position, FlameRadius(p)};
            for (size_t i = 0; i < w.soldiers.size(); ++i) {
                Soldier* soldier = w.soldiers[i];
                if (soldier == p.owner || !(soldier->health > 0.0f)) continue;
                if (std::find(burning.begin(), burning.end(), soldier) != burning.end()) continue;
                std::list<HitRecord> contacts;
                if (!CollectSphereBodyHits(flame, &soldier->collision, contacts)) continue;
                burning.push_back(soldier);
                OnFlameHitSoldier(&p, soldier, contacts);
            }
        } else {
            const int soldierMode = ItemPrecision(kind);
            for (Soldier* soldier : w.soldiers)
                if (soldier != p.owner && soldier->health > 0.0f)
                    candidates.TestBody(&soldier->collision, soldier, kHitSoldier, soldierMode);
            for (LooseBodyPart* part : w.groundParts) {
                HitRecord hit;
                if (!part->collision ||
                    !IntersectSegmentCollisionInstance(candidates.segment, part->collision, &hit, kBoxPrecision))
                    continue;
                if (kind != kProjectileRocket && kind != kProjectileShell) part->burnTime = kPassedPartDelay;
                candidates.Add(hit, part, kHitLooseBodyPart);
            }
            for (Grenade* grenade : w.groundGrenades)
                candidates.TestBody(&grenade->collision, grenade, kHitGrenade, soldierMode);
            for (Weapon* weapon : w.groundWeapons)
                candidates.TestBody(&weapon->collision, weapon, kHitWeapon, soldierMode);
        }
        const Vehicle* ridden = w.vehicles.empty() ? nullptr : RiddenVehicle(p.owner);
        for (Vehicle* vehicle : w.vehicles)
            if (vehicle != ridden) candidates.TestBody(&vehicle->collision, vehicle, kHitVehicle, kTrianglePrecision);
        for (GenericObject* object : w.genericObjects)
            candidates.TestBody(&object->collision, object, kHitGenericObject, kTrianglePrecision);
        for (Tree* tree : w.trees) candidates.TestBody(&tree->collision, tree, kHitTree, kTrianglePrecision);
        for (GenericObject* object : w.staticObjects)
            candidates.TestBody(&object->collision, object, kHitStaticObject, kTrianglePrecision);

        std::stable_sort(candidates.items.begin(), candidates.items.end(), Nearer);

        HitRecord ground;
        const bool groundHit = IntersectSegmentTerrain(candidates.segment, w.terrain, &ground, 0);
        const bool groundFirst =
            groundHit && (candidates.items.empty() ||
                          candidates.items.front().distanceSquared >
                              Vector3DistanceSquared(candidates.segment.start, ground.point));
        if (groundFirst) {
            ground.kind = kHitTerrain;
            ground.object = &w.terrain;
            switch (kind) {
            case kProjectileBullet:
                if (!w.visibility || !w.visibility->IsPointCulled(ground.point))
                    ProjectileImpact(&p, &w, ground, &w.terrain, nullptr);
                p.alive = false;
                PlayBulletGroundHitSound(ground.point, ground.normal, m.direction);
                break;
            case kProjectileRocket:
                ProjectileImpact(&p, &w, ground, &w.terrain, nullptr);
                p.alive = false;
                break;
            case kProjectileShell:
                StickProjectile(&p, &w.terrain, ground);
                break;
            case kProjectileHandGrenade:
                p.stuck = true;
                BounceProjectileOnTerrain(&p, ground);
                break;
            default: break;
            }
        } else if (!candidates.items.empty()) {
            DispatchProjectileHit(&p, candidates.items.front().hit);
        }
    }
    return CheckBudget();
}
