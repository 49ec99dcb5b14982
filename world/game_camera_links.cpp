#include "world/game_camera_links.h"

#include <cmath>

#include "core/math/primitives.h"
#include "core/math/vector.h"
#include "world/player_body.h"
#include "world/world.h"

bool CastAimRay(World* world, const Vector3& from, const Vector3& far, const Soldier*, Vector3* hit,
                Soldier** soldierHit) {
    *soldierHit = nullptr;
    return CastTerrainSegment(world, from, far, hit);
}

bool CastTerrainSegment(World* world, const Vector3& from, const Vector3& to, Vector3* hit) {
    if (!world) return false;
    const LineSegment segment{from, to};
    Vector3 normal;
    return world->terrain.IntersectSegment(segment, hit, &normal, true, 1);
}

Soldier* FindTakeoverSoldier(World* world, const Vector3& near) {
    if (!world) return nullptr;
    std::vector<Soldier*>* side = world->GetSideSoldiers(0);
    if (!side) return nullptr;
    Soldier* best = nullptr;
    float bestDistance = 0.0f;
    for (Soldier* soldier : *side) {
        const std::unique_ptr<PlayerBody> body = MakePlayerBody(soldier);
        if (!body || body->GetHealth() <= 0.0f) continue;
        const float d = Vector3DistanceSquared(body->GetPosition(), near);
        if (!best || d < bestDistance) {
            best = soldier;
            bestDistance = d;
        }
    }
    return best;
}

void ChooseSquadLeaderOf(Soldier*) {}

int SoldierSideOf(Soldier* soldier) {
    const std::unique_ptr<PlayerBody> body = MakePlayerBody(soldier);
    return body ? body->GetSide() : -1;
}
