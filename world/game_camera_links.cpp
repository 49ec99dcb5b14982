/*
 * Turns the camera's questions into collision queries and bot calls, and gives a plain negative
 * answer when the world or bots are absent. The two casts write the hit point only when they
 * return true. The aim cast also reports a soldier, while the terrain cast tests ground alone
 * between two points.
 */
#include "world/game_camera_links.h"

#include <cmath>

#include "core/math/primitives.h"
#include "core/math/vector.h"
#include "physics/hit_record.h"
#include "world/collision/collision_manager.h"
#include "world/player_body.h"
#include "world/soldier.h"
#include "world/world.h"

namespace {
// Every list a query can test.
constexpr int kAllLists = 0x1ff;
constexpr int kQueryMode = 3;
}  // namespace

bool CastAimRay(World* world, const Vector3& from, const Vector3& far, const Soldier* ignore, Vector3* hit,
                Soldier** soldierHit) {
    *soldierHit = nullptr;
    if (!world) return false;
    Vector3 direction{far.x - from.x, far.y - from.y, far.z - from.z};
    // Equal points give no direction to normalise. The far point sets only the direction, not the
    // ray's length.
    if (Vector3Length(direction) <= 0.0f) return false;
    Vector3Normalize(&direction);
    HitRecord record;
    if (!world->collision.RayQuery(Ray{from, direction}, kAllLists, &record, ignore, kQueryMode, 1)) return false;
    *hit = record.point;
    if (record.kind == kHitSoldier) *soldierHit = static_cast<Soldier*>(record.object);
    return true;
}

bool CastTerrainSegment(World* world, const Vector3& from, const Vector3& to, Vector3* hit) {
    if (!world) return false;
    HitRecord record;
    if (!world->collision.SegmentQuery(LineSegment{from, to}, QueryMask::kTerrain, &record, nullptr, kQueryMode, 1))
        return false;
    *hit = record.point;
    return true;
}

Soldier* FindTakeoverSoldier(World* world, const Vector3& near) {
    if (!world) return nullptr;
    // The bots answer with an index into side 0's list, or a negative number for nobody. It is
    // checked against the list's present size before use.
    const int index = world->bots ? world->bots->FindTakeoverSoldier(near.x, near.y, near.z) : -1;
    std::vector<Soldier*>* side = world->GetSideSoldiers(0);
    if (index < 0 || !side || index >= static_cast<int>(side->size())) return nullptr;
    return (*side)[static_cast<size_t>(index)];
}

void ChooseSquadLeaderOf(Soldier* soldier) {
    if (soldier && soldier->world && soldier->world->bots) soldier->world->bots->ChooseSquadLeaderOf(soldier);
}

int SoldierSideOf(Soldier* soldier) {
    const std::unique_ptr<PlayerBody> body = MakePlayerBody(soldier);
    return body ? body->GetSide() : -1;
}
