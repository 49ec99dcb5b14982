// The world's timed spawns: the level's spawn records bring the dead of
// their side back at their points, each after the record's interval, until
// the record's count is spent.
#include <algorithm>

#include "core/math/random.h"
#include "world/soldier.h"
#include "world/soldier_links.h"
#include "world/world.h"
#include "world/world_renderer_link.h"

namespace {

bool IsPending(const std::vector<SpawnRecord*>& spawns, const Soldier* soldier) {
    for (const SpawnRecord* spawn : spawns)
        for (const PendingSpawn& entry : spawn->pending)
            if (entry.soldier == soldier) return true;
    return false;
}

}  // namespace

void World::UpdateSpawns(float dt) {
    bool served = false;
    {
        ScopedLock hold(lock);
        QueueSpawnDeaths();
        for (size_t i = 0; i < spawns.size();) {
            SpawnRecord* spawn = spawns[i];
            if (spawn->remaining <= 0 && spawn->pending.empty()) {
                RemoveSpawn(spawn);
                continue;
            }
            for (auto it = spawn->pending.begin(); it != spawn->pending.end();) {
                it->timeLeft -= dt;
                if (it->timeLeft < 0.0f) {
                    ServeSpawn(*spawn, it->soldier);
                    served = true;
                    it = spawn->pending.erase(it);
                } else {
                    ++it;
                }
            }
            ++i;
        }
    }
    // The set-up freed the served soldiers' old nodes.
    if (served) RebuildPoolNow(static_cast<int>(kAllRenderPools));
}

void World::QueueSpawnDeaths() {
    for (SpawnRecord* spawn : spawns) {
        const std::vector<Soldier*>* side = GetSideSoldiers(static_cast<unsigned>(spawn->side));
        if (!side) continue;
        for (Soldier* soldier : *side) {
            // A spent record serves no more deaths (its count would pass
            // below 0 and the record never go); a soldier waits in one list
            // only, or a second record would set him up again alive.
            if (spawn->remaining <= 0) break;
            if (soldier->health > 0.0f || IsPending(spawns, soldier)) continue;
            spawn->pending.push_back(PendingSpawn{spawn->interval, soldier});
            --spawn->remaining;
        }
    }
}

void World::ServeSpawn(const SpawnRecord& spawn, Soldier* soldier) {
    const size_t count = spawn.points.size();
    if (count > 0) {
        const Vector3 at = spawn.points[static_cast<size_t>(RandomInt()) % count];
        soldier->SetPosition(&at);
    }
    soldier->Setup(soldier->type, spawn.side, 1, 1);
    SoldierJoinBots(this, soldier);
}
