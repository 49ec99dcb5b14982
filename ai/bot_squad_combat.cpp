// The squad's once-a-second combat step and the cover its weaker members
// choose against their targets.
#include <algorithm>

#include "ai/bot_director.h"
#include "ai/bot_soldier.h"
#include "ai/bot_squad.h"
#include "ai/bot_vehicles.h"
#include "ai/side_commander.h"
#include "core/math/random.h"
#include "world/world.h"

using namespace bot;

namespace {

constexpr float kLoseTargetDistanceSq = 400.0f;
constexpr float kArrivedDistanceSq = 9.0f;
constexpr float kRetargetDistanceSq = 4.0f;
constexpr uint8_t kArrivalPauseSteps = 3;
constexpr float kCollectorLevel = 0.25f;
constexpr float kPlayerCoverDistanceSq = 225.0f;
constexpr float kCoverLevel = 0.3f;
constexpr float kLookAsideAim = 100.0f;
constexpr int kSoldierTypeCollector = 1;
// Cover is sought within 50 units; a vehicle counts while the target is
// within 100 units of it, an obstacle while within 50.
constexpr float kCoverSearchSq = 2500.0f;
constexpr float kVehicleCoverTargetSq = 10000.0f;
constexpr float kObstacleCoverTargetSq = 2500.0f;
constexpr int kCoverCountdownBase = 15;
constexpr int kCoverCountdownSpread = 25;

// What the squad's side knows of the enemy squads in the buckets around:
// one of their members seen (near), or only listed (known).
struct EnemyScan {
    bool enemyNear = false;
    bool enemyKnown = false;
};

EnemyScan ScanForEnemies(const BotSquad& squad) {
    const ObstacleGrid& grid = squad.director->obstacleGrid;
    const uint32_t seenBit = squad.commander->SeenBit();
    const uint32_t listedBit = squad.commander->ListedBit();
    EnemyScan scan;
    grid.ForEachBucketAround(squad.bucketColumn, squad.bucketRow, GridEdge::kWholeGrid, [&](int c, int r) {
        const std::list<BotSquad*>* listed = grid.SquadsAt(c, r);
        if (!listed) return true;
        for (const BotSquad* other : *listed) {
            if (other->commander == squad.commander || other->members.empty()) continue;
            for (const Soldier* m : other->members) {
                if (m->ai->seenMask & seenBit) {
                    scan.enemyNear = true;
                    break;
                }
                if (m->ai->seenMask & listedBit) scan.enemyKnown = true;
            }
            if (scan.enemyNear) break;
        }
        return !scan.enemyNear;
    });
    return scan;
}

// Targets out of the side's sight and away are dropped.
void DropLostTargets(const std::vector<Soldier*>& members, uint32_t seenBit) {
    for (Soldier* m : members) {
        if (IsLocalPlayer(m) || !m->ai->target) continue;
        if (!(m->ai->target->ai->seenMask & seenBit) && DistSq(Pos(m->ai->target), Pos(m)) > kLoseTargetDistanceSq)
            m->ai->target = nullptr;
    }
}

// One member collects loose body parts: one missing its right forearm,
// else, out of contact, the last of the collector type or the first free.
// The leader in contact stays.
void ChooseCollector(const std::vector<Soldier*>& members, const Soldier* leader, bool enemyNear) {
    // Every member loses the bit before the scan, which can end early.
    for (Soldier* m : members) m->ai->stateFlags &= static_cast<uint8_t>(~kBotCollector);
    Soldier* candidate = nullptr;
    Soldier* armless = nullptr;
    for (Soldier* m : members) {
        if (IsLocalPlayer(m) || (m->ai->stateFlags & kBotClosing) || (m == leader && enemyNear)) continue;
        if (!candidate || m->type == kSoldierTypeCollector) candidate = m;
        if (!HasNode(m, "RLowerArm")) {
            armless = m;
            if (armless == candidate) break;
        }
    }
    if (armless)
        armless->ai->stateFlags |= kBotCollector;
    else if (candidate && !enemyNear)
        candidate->ai->stateFlags |= kBotCollector;
}

// The local player's squad shows him the nearest cover.
void ShowPlayerNearestCover(ObstacleGrid& grid, int column, int row, Soldier* player) {
    player->ai->cover = nullptr;
    player->ai->moveFlags &= static_cast<uint8_t>(~(kBotToHideSpot | kBotVehicleCover));
    Obstacle* best = nullptr;
    float bestD = kPlayerCoverDistanceSq;
    grid.ForEachBucketAround(column, row, GridEdge::kWholeGrid, [&](int c, int r) {
        std::list<Obstacle>* obstacles = grid.ObstaclesAt(c, r);
        if (!obstacles) return;
        for (Obstacle& o : *obstacles) {
            const float d = DistSq(Vector3{o.x, o.y, o.z}, Pos(player));
            if (d < bestD) {
                bestD = d;
                best = &o;
            }
        }
    });
    if (best) {
        player->ai->cover = best;
        player->ai->moveFlags |= kBotToHideSpot;
    }
}

}  // namespace

void BotSquad::LookAside(Soldier* member, bool aim) {
    Vector3 d;
    member->ai->GetLookDirection(&d);
    Vector3 side{d.y, -d.x, 0.0f};
    if (RandomInt() & 1) side = Scale(side, -1.0f);
    member->lookPoint = Add(Pos(member), side);
    if (aim) member->AimAt(Add(Pos(member), Scale(side, kLookAsideAim)), false);
    if (Dot(side, Heading(member)) < 0.0f) member->SetFacing(&d, false);
}

void BotSquad::Combat() {
    if (!commander || members.empty()) return;
    World* world = commander->world;
    const EnemyScan scan = ScanForEnemies(*this);
    enemyNear = scan.enemyNear ? 1 : 0;
    DropLostTargets(members, commander->SeenBit());
    // An idle squad goes to where it last saw an enemy it no longer sees.
    if (!enemyNear && leader && !IsLocalPlayer(leader) && scan.enemyKnown && arrivalPause == 0 && objectiveIndex < 0)
        GoToLastSighting();
    if ((director->level >= kCollectorLevel || commander->side == 0) && world && !world->groundParts.empty())
        ChooseCollector(members, leader, enemyNear != 0);
    if (leader && IsLocalPlayer(leader))
        ShowPlayerNearestCover(director->obstacleGrid, bucketColumn, bucketRow, leader);
    if (enemyNear) {
        FightInContact();
        return;
    }
    if (arrivalPause > 0) {
        LookAroundAfterArrival();
        return;
    }
    ActOnOrder();
}

void BotSquad::GoToLastSighting() {
    const uint32_t seenBit = commander->SeenBit();
    const uint32_t listedBit = commander->ListedBit();
    float limit = director->viewRangeSq;
    const SpottedRecord* candidate = nullptr;
    for (auto it = commander->spotted.begin(); it != commander->spotted.end(); ++it) {
        if (it->soldier->ai->seenMask & seenBit) continue;
        // Records lie at z = 0: measured in the ground plane, or a
        // squad on high ground would never arrive.
        const float d = DistSq2(Pos(leader), it->position);
        if (d >= limit) continue;
        if (d < kArrivedDistanceSq) {
            // Arrived: the squad looks around and the side forgets the enemy.
            arrivalPause = kArrivalPauseSteps;
            it->soldier->ai->seenMask &= ~listedBit;
            commander->spotted.erase(it);
            candidate = nullptr;
            break;
        }
        limit = d;
        candidate = &*it;
    }
    if (!candidate || arrivalPause != 0) return;
    if (DistSq2(candidate->position, target) > kRetargetDistanceSq) {
        target = candidate->position;
        PlanPath();
    }
    if (DistSq2(target, Pos(leader)) > kRetargetDistanceSq) leader->ai->moveFlags |= kBotMoving;
}

void BotSquad::FightInContact() {
    underFire = 0;
    // An investigation ends when it meets the enemy.
    if (order == SquadOrder::Investigate && objectiveIndex >= 0) {
        order = IdleOrderOfSide(commander->side);
        if (SideObjective* o = Objective()) o->active = 0;
    }
    // A squad without orders stops where its leader stands.
    if (order == SquadOrder::None && leader && !IsLocalPlayer(leader)) {
        target = Flat(Pos(leader));
        PlanPath();
    }
    for (Soldier* m : members) {
        if (IsLocalPlayer(m)) continue;
        m->ai->ChooseTarget();
        if (!m->ai->target) LookAside(m, false);
    }
    if (director->level > kCoverLevel) ChooseCover();
}

void BotSquad::LookAroundAfterArrival() {
    if (!(leader && IsLocalPlayer(leader)))
        for (Soldier* m : members) LookAside(m, true);
    --arrivalPause;
}

void BotSquad::ActOnOrder() {
    switch (order) {
    case SquadOrder::None:
    case SquadOrder::FollowPlayer:
        // Members standing still glance aside now and then.
        for (Soldier* m : members) {
            if (IsLocalPlayer(m) || (m->ai->moveFlags & (kBotMoving | kBotEvading))) continue;
            if (RandomInt() % 4 == 0) LookAside(m, true);
        }
        break;
    case SquadOrder::JoinSquad: {
        // Without a squad to join: the nearest other one, if any.
        if (joinTarget || !leader) break;
        order = IdleOrderOfSide(commander->side);
        JoinNearestSquad();
        break;
    }
    default: break;
    }
}

void BotSquad::ChooseCover() {
    ObstacleGrid& grid = director->obstacleGrid;
    std::vector<BotVehicleView> vehicles;
    GatherBotVehicles(commander ? commander->world : nullptr, &vehicles);
    for (Soldier* m : members) {
        Soldier* t = m->ai->target;
        if (!t || IsLocalPlayer(m) || m->health > t->health) continue;
        const void* old = m->ai->cover;
        m->ai->cover = nullptr;
        float best = kCoverSearchSq;
        bool vehicleCover = false;
        for (const BotVehicleView& v : vehicles) {
            const float dm = DistSq(Pos(m), v.position);
            const float dt = DistSq(Pos(t), v.position);
            if (dm < best && dm < dt && dt < kVehicleCoverTargetSq) {
                m->ai->cover = v.vehicle;
                best = dm;
                vehicleCover = true;
            }
        }
        int32_t ownColumn = 0, ownRow = 0;
        grid.BucketOf(Pos(m).x, Pos(m).y, &ownColumn, &ownRow);
        const auto takeObstacleCover = [&](int c, int r) {
            std::list<Obstacle>* obstacles = grid.ObstaclesAt(c, r);
            if (!obstacles) return;
            for (Obstacle& o : *obstacles) {
                const Vector3 at{o.x, o.y, o.z};
                if (!director->navGrid.IsWalkable(&Pos(m), &at, true)) continue;
                const float dm = DistSq(Pos(m), at);
                const float dt = DistSq(Pos(t), at);
                if (dm < best && dm < dt && dt < kObstacleCoverTargetSq) {
                    m->ai->cover = &o;
                    best = dm;
                    vehicleCover = false;
                }
            }
        };
        // From the soldier's own bucket's ring out to the squad's.
        grid.ForEachBucketBetween(ownColumn, ownRow, bucketColumn, bucketRow, GridEdge::kSkipLastRowAndColumn,
                                  takeObstacleCover);
        if (m->ai->cover) {
            if (vehicleCover)
                m->ai->moveFlags |= kBotVehicleCover;
            else
                m->ai->moveFlags &= static_cast<uint8_t>(~kBotVehicleCover);
            if (m->ai->cover != old) {
                m->ai->countdown = static_cast<uint8_t>(kCoverCountdownBase + RandomInt() % kCoverCountdownSpread);
                m->ai->moveFlags |= kBotToHideSpot;
            }
        } else {
            m->ai->moveFlags &= static_cast<uint8_t>(~kBotVehicleCover);
        }
    }
}
