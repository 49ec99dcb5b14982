// The director: set-up for a level, difficulty, soldier registration and
// the per-frame step that drives commanders, squads and single bots.
#include "ai/bot_director.h"

#include <algorithm>
#include <cmath>

#include "ai/bot_soldier.h"
#include "core/math/random.h"
#include "world/local_player.h"
#include "world/projectile.h"
#include "world/weapon.h"
#include "world/world.h"

namespace {

// Each commander walks four phases, one per period: spot, rest, spot, plan. At 0.5 s a phase it
// spots about once a second and plans about once in two seconds.
constexpr float kCommanderThinkPeriod = 0.5f;
constexpr float kSquadCombatPeriod = 1.0f;
constexpr float kSquadUpkeepPeriod = 0.1f;
// A soldier joins a squad whose centre is nearer than sqrt(3) units.
constexpr float kJoinDistanceSq = 3.0f;
// Tested with a greater-than before the newcomer is added, so a squad of four still takes a fifth
// and one of five takes nobody.
constexpr int kJoinMaxMembers = 4;
constexpr float kDrivingAlertRadius = 30.0f;
// From level 0, seven kills by the local player reach the top: six give 0.9 and the seventh is
// clamped to 1.
constexpr float kDifficultyStepOnDeath = 0.15f;

}  // namespace

using namespace bot;

// The grid keeps a pointer to the gridOrigin member, so a director must stay where it was built;
// its copy operations are deleted.
BotDirector::BotDirector() : threats(WeaponThreatTable::Default()) {
    obstacleGrid.SetOrigin(&gridOrigin);
}

BotDirector::~BotDirector() {
    navGrid.Release();
    // Members are destroyed in reverse order, which would take the obstacle grid before the
    // commanders. Clearing them here lets the squads, which hold a pointer to this director, go
    // while everything else still exists.
    commanders.clear();
}

void BotDirector::SetDifficulty(float newLevel, bool newFixed) {
    fixed = newFixed;
    if (!(newLevel >= 0.0f)) newLevel = 0.0f;  // also NaN
    level = std::min(newLevel, 1.0f);
    const float x = level * level;
    aimSettleFactor = 0.99f - 0.3f * x;
    // This one follows the fourth power: 0.2 s at level 0, still 0.1875 s at 0.5, and no delay at
    // 1.
    machineGunDelay = 0.2f - 0.2f * x * x;
    grenadeLauncherDelay = 3.0f - 2.0f * x;
    rocketLauncherDelay = 5.0f - 4.0f * x;
    const float range = 85.0f * x + 65.0f;
    viewRangeSq = range * range;
}

int BotDirector::SetUpLevel(World* newWorld) {
    // The member is passed on and not a local, because the navigation grid goes on reading the
    // level after this call returns.
    gridLevel.SetWorld(newWorld);
    return SetUpLevel(newWorld, gridLevel);
}

// The parameter `level` is the source of the grids and hides the difficulty field of the same
// name. The steps are ordered: soldiers drop their old pointers, the grids are rebuilt, the old
// commanders go, and only then are new squads formed and entered in the buckets.
int BotDirector::SetUpLevel(World* newWorld, const BotGridLevel& level) {
    flags.clear();
    world = newWorld;
    // Difficulty starts out fixed, so deaths don't move it until SetDifficulty is called again
    // with false.
    SetDifficulty(world ? world->GetBotDifficulty() : 0.0f, true);

    // Every cover and threat pointer refers to the grids and objects of
    // the last set-up.
    if (world)
        for (Soldier* s : world->soldiers) {
            s->ai->cover = nullptr;
            s->ai->moveFlags &= static_cast<uint8_t>(~(kBotToHideSpot | kBotVehicleCover));
            s->ai->squad = nullptr;
        }

    SetUpBotGrids(level, &gridOrigin, &obstacleGrid, &navGrid);
    originX = gridOrigin.originX;
    originY = gridOrigin.originY;

    commanders.clear();
    // The buckets hold pointers to squads of the commanders just destroyed, so they must be
    // emptied before AddSoldier enters new ones.
    for (auto& bucket : obstacleGrid.squadBuckets) bucket.clear();
    const int sides = world ? world->GetSideCount() : 0;
    for (int i = 0; i < sides; ++i) {
        // The commander must be in the list before its soldiers are added, since AddSoldier looks
        // it up by side. A std::list keeps the addresses of earlier commanders valid as it grows.
        commanders.emplace_back(i, world);
        for (Soldier* s : *world->GetSideSoldiers(i)) AddSoldier(s);
        commanders.back().AssignIdleSquads();
        commanders.back().SweepRemovedSquads();
    }
    return sides;
}

SideCommander* BotDirector::CommanderOf(int side) {
    if (side < 0) return nullptr;
    for (SideCommander& c : commanders)
        if (c.side == side) return &c;
    return nullptr;
}

// Puts the soldier in the nearest squad of his side with room, or founds a new one for him. A
// soldier whose side has no commander is ignored and not counted.
void BotDirector::AddSoldier(Soldier* soldier) {
    SideCommander* commander = CommanderOf(soldier->side);
    if (!commander) return;
    // The matching decrements are in SoldierDied and ForgetSoldier.
    ++commander->livingCount;

    BotSquad* nearest = nullptr;
    float best = kJoinDistanceSq;
    for (BotSquad& squad : commander->squads) {
        if (squad.removed || squad.MemberCount() > kJoinMaxMembers) continue;
        const float d = DistSq(squad.centre, Pos(soldier));
        // Starting from the join limit, the strict comparison makes one test serve for both "near
        // enough" and "nearest"; on a tie the earlier squad stays.
        if (d < best) {
            best = d;
            nearest = &squad;
        }
    }
    if (nearest) {
        nearest->AddMember(soldier);
        return;
    }
    // The squad is stored with the commander first, and the pointer to the stored one goes to the
    // member and the grid. The local BotSquad passed in is gone after this statement.
    BotSquad* squad = commander->AddSquad(BotSquad(this));
    squad->AddMember(soldier);
    obstacleGrid.AddSquad(squad, &Pos(soldier), &squad->bucketColumn, &squad->bucketRow);
    if (commander->side == 0) squad->order = SquadOrder::FollowPlayer;
}

// Fills the gap with the last entry, so the order of the list changes. An index from
// FindTakeoverSoldier may name another soldier after this call.
void BotDirector::RemoveFromSideList(Soldier* soldier) {
    if (!world) return;
    std::vector<Soldier*>* list = world->GetSideSoldiers(static_cast<unsigned>(soldier->side));
    if (!list) return;
    auto it = std::find(list->begin(), list->end(), soldier);
    if (it == list->end()) return;
    *it = list->back();
    list->pop_back();
}

// Only queues the noise; ProcessAlerts handles it at the start of the next Update. A null source
// matches no commander, so every side can hear it.
void BotDirector::AddAlert(float x, float y, float z, float radius, SideCommander* source) {
    alerts.push_back(BotAlert{Vector3{x, y, z}, radius, source});
}

void BotDirector::AddObjective(int side, int kind, int wanted, float radius, Vector3 position, bool active,
                               int target, Vector3 direction) {
    SideCommander* commander = CommanderOf(side);
    if (!commander) return;
    SideObjective objective;
    objective.position = position;
    objective.direction = direction;
    objective.kind = static_cast<ObjectiveKind>(kind);
    // The count is kept in a byte, so 300 becomes 255 and a negative number becomes 0.
    objective.wanted = static_cast<uint8_t>(std::clamp(wanted, 0, 255));
    objective.radius = radius;
    objective.target = target;
    objective.active = active ? 1 : 0;
    commander->objectives.push_back(objective);
}

// Switching on only sets the mark. Switching off also frees the squads on the objective and gives
// them their side's idle order, so that none keeps an index to an inactive objective.
void BotDirector::SetObjectiveActive(int side, int index, bool active) {
    SideCommander* commander = CommanderOf(side);
    if (!commander || index < 0 || index >= static_cast<int>(commander->objectives.size())) return;
    SideObjective& objective = commander->objectives[static_cast<size_t>(index)];
    objective.active = active ? 1 : 0;
    if (active) return;
    for (BotSquad* squad : objective.squads) {
        squad->objectiveIndex = -1;
        squad->order = IdleOrderOfSide(side);
        // Squads may have changed size since they were assigned, so the result is held at zero.
        // With 5 assigned, squads of 3 and 2 bring it to 2 and then 0.
        objective.assigned = static_cast<uint8_t>(std::max(0, objective.assigned - squad->MemberCount()));
    }
    objective.squads.clear();
}

// Returns an index into side 0's soldier list, or -1 when nobody living and controllable is there.
// The lowest score wins; the first of equals is kept.
int BotDirector::FindTakeoverSoldier(float x, float y, float z) {
    if (!world) return -1;
    const std::vector<Soldier*>* list = world->GetSideSoldiers(0);
    if (!list) return -1;
    const Vector3 point{x, y, z};
    int best = -1;
    float bestScore = 0.0f;
    for (size_t i = 0; i < list->size(); ++i) {
        const Soldier* s = (*list)[i];
        if (!(s->health > 0.0f) || !s->controllable) continue;
        const float d = DistSq(Pos(s), point);
        float score = d;
        // Within 25 units, condition counts more than distance. Health 100 at 5 units scores 25;
        // health 40 at 15 units scores 85 + 50 = 135. The worst near score is 625 less his health,
        // so a near soldier beats anyone farther off, whose score is at least 625.
        if (d < 625.0f) {
            score = 125.0f - s->health;
            if ((s->ai->stateFlags & kBotBombAttached) || s->ai->threatProjectile) score += 400.0f;
            if (s->ai->seenMask != 0) score += 50.0f;
            if (d > 100.0f) score += 50.0f;
        }
        if (best < 0 || score < bestScore) {
            best = static_cast<int>(i);
            bestScore = score;
        }
    }
    return best;
}

// Without a source projectile the difficulty stays put, but the cleanup still runs. The local
// player's own death is tested first, so a player killed by his own projectile lowers the level.
void BotDirector::SoldierDied(Soldier* soldier, const Projectile* source) {
    if (source && !fixed) {
        if (soldier == g_LocalPlayer)
            SetDifficulty(level - kDifficultyStepOnDeath, false);
        else if (source->owner && source->owner == g_LocalPlayer)
            SetDifficulty(level + kDifficultyStepOnDeath, false);
    }
    soldier->ai->countdown = 5;
    soldier->ai->target = nullptr;
    for (SideCommander& c : commanders) {
        // The mask holds bits for each commander that knows him. Once it is empty, the remaining
        // lists need no search.
        if (soldier->ai->seenMask == 0) break;
        if (!(soldier->ai->seenMask & c.ListedBit())) continue;
        c.spotted.remove_if([soldier](const SpottedRecord& r) { return r.soldier == soldier; });
        soldier->ai->seenMask &= ~(c.ListedBit() | c.SeenBit());
    }
    if (world)
        for (Soldier* s : world->soldiers)
            if (s->ai->target == soldier) s->ai->target = nullptr;
    if (BotSquad* squad = soldier->ai->squad) {
        // The count goes down while the squad still leads to its commander, and it stops at zero.
        if (squad->commander && squad->commander->livingCount > 0) --squad->commander->livingCount;
        squad->RemoveMember(soldier);
    }
    soldier->ai->squad = nullptr;
}

// Unlike SoldierDied, this searches all spotted lists whatever the mask says, because no record
// may keep a pointer to a soldier about to be freed.
void BotDirector::ForgetSoldier(Soldier* soldier) {
    for (SideCommander& c : commanders)
        c.spotted.remove_if([soldier](const SpottedRecord& r) { return r.soldier == soldier; });
    soldier->ai->seenMask = 0;
    if (world)
        for (Soldier* s : world->soldiers)
            if (s->ai->target == soldier) s->ai->target = nullptr;
    if (BotSquad* squad = soldier->ai->squad) {
        // Only a living soldier is deducted here; SoldierDied does it for the dead.
        if (squad->commander && squad->commander->livingCount > 0 && soldier->health > 0.0f)
            --squad->commander->livingCount;
        squad->RemoveMember(soldier);
    }
    soldier->ai->squad = nullptr;
}

// The soldiers outlive the squads, so their pointers are cleared before the commanders that own
// the squads are destroyed.
void BotDirector::ClearLevel() {
    if (world)
        for (Soldier* s : world->soldiers) {
            s->ai->squad = nullptr;
            s->ai->cover = nullptr;
            s->ai->threatProjectile = nullptr;
        }
    commanders.clear();
    for (auto& bucket : obstacleGrid.squadBuckets) bucket.clear();
    alerts.clear();
    flags.clear();
    threatProjectiles.clear();
}

void BotDirector::AddThreatProjectile(Projectile* projectile) { threatProjectiles.push_back(projectile); }

void BotDirector::RemoveThreatProjectile(Projectile* projectile) {
    threatProjectiles.remove(projectile);
    if (!world) return;
    for (Soldier* s : world->soldiers)
        if (s->ai->threatProjectile == projectile) {
            s->ai->threatProjectile = nullptr;
            // The bomb stuck to him has gone off: he stops carrying it (and
            // running with it, for the rest of his life).
            s->ai->stateFlags &= static_cast<uint8_t>(~kBotBombAttached);
        }
}

// --- The frame -------------------------------------------------------------

void BotDirector::Update(float dt) {
    if (!world) return;
    // Alerts come first, so a noise made by a driving player in this frame is heard in the next.
    ProcessAlerts();
    // Living soldiers without a squad are taken in here, before any squad is stepped.
    for (Soldier* s : world->soldiers)
        if (!s->ai->squad && s->health > 0.0f) AddSoldier(s);

    for (SideCommander& commander : commanders) {
        commander.thinkTimer += dt;
        if (commander.thinkTimer >= kCommanderThinkPeriod) {
            switch (commander.thinkPhase) {
            case 0:
            case 2:
                commander.Spot();
                ++commander.thinkPhase;
                break;
            case 1: ++commander.thinkPhase; break;
            default:
                commander.Plan();
                commander.thinkPhase = 0;
                break;
            }
            // The timer restarts from zero and drops the excess, so a long frame runs one phase
            // and not several.
            commander.thinkTimer = 0.0f;
            commander.SweepRemovedSquads();
        }
        for (BotSquad& squad : commander.squads) {
            if (squad.removed || squad.members.empty()) continue;
            UpdateSquad(commander, squad, dt);
        }
        // Squads emptied during the walk are only marked as removed, which keeps the loop's
        // iterator valid. They are erased here, after it.
        commander.SweepRemovedSquads();
    }
}

void BotDirector::UpdateSquad(SideCommander& commander, BotSquad& squad, float dt) {
    if (!flags.empty()) UpdateSquadFlags(squad);
    // The flag step can remove the squad or its members, and the centre below divides by the
    // member count.
    if (squad.removed || squad.members.empty()) return;

    // Centre, and the triggers of the members whose cooldown ran out.
    Vector3 sum{0.0f, 0.0f, 0.0f};
    for (Soldier* m : squad.members) sum = Add(sum, Pos(m));
    squad.centre = Scale(sum, 1.0f / static_cast<float>(squad.members.size()));
    for (Soldier* m : squad.members) {
        m->ai->fireCooldown -= dt;
        if (IsLocalPlayer(m) || !(m->ai->stateFlags & kBotWantsFire) || m->ai->fireCooldown > 0.0f) continue;
        // A shot that fails leaves the cooldown run out, so the bot tries again next frame. Weapon
        // kinds not listed below get no delay from here.
        if (!m->Fire()) continue;
        switch (RawWeaponKind(m)) {
        case BotWeaponKind::kMachineGun: m->ai->fireCooldown = machineGunDelay; break;
        case BotWeaponKind::kRocketLauncher: m->ai->fireCooldown = rocketLauncherDelay; break;
        case BotWeaponKind::kGrenadeLauncher: m->ai->fireCooldown = grenadeLauncherDelay; break;
        default: break;
        }
    }

    squad.combatTimer += dt;
    if (squad.combatTimer > kSquadCombatPeriod) {
        squad.combatTimer = 0.0f;
        squad.Combat();
        if (squad.removed) return;
    }

    squad.upkeepTimer += dt;
    if (squad.upkeepTimer < kSquadUpkeepPeriod) return;
    squad.upkeepTimer = 0.0f;
    squad.Upkeep();
    // Thinking may move members between squads: walk a copy.
    const std::vector<Soldier*> members = squad.members;
    for (Soldier* m : members) {
        // An earlier member's thinking may have killed this one or left him without a squad.
        if (!(m->health > 0.0f) || !m->ai->squad) continue;
        if (IsLocalPlayer(m)) {
            m->ai->squad->TrackPlayerTrail();
            if (m->vehicleMode == kDriving)
                AddAlert(Pos(m).x, Pos(m).y, Pos(m).z, kDrivingAlertRadius, &commander);
        } else if (m->controllable) {
            m->ai->AimAndFire(dt);
            m->ai->BotThink(dt);
        }
    }
}

// Turns queued noises into an alert direction for squads that have no enemy near. Only ground
// distance counts, measured from the squad's centre, so a whole squad is alerted or none of it.
void BotDirector::ProcessAlerts() {
    for (const BotAlert& alert : alerts) {
        const float r2 = alert.radius * alert.radius;
        for (SideCommander& commander : commanders) {
            if (&commander == alert.source) continue;
            for (BotSquad& squad : commander.squads) {
                if (squad.removed || squad.enemyNear) continue;
                const Vector3 d = Flat(Sub(alert.position, squad.centre));
                const float q = LengthSq(d);
                // Within 1 unit the squad is where the noise is: not alerted.
                if (q <= 1.0f || q > 2.0f * r2) continue;
                const Vector3 dir = Normalized(d);
                for (Soldier* m : squad.members) {
                    // The first alert wins: a member already alerted keeps his direction when a
                    // later noise comes from elsewhere.
                    if ((m->ai->moveFlags & kBotAlerted) || IsLocalPlayer(m)) continue;
                    m->ai->moveFlags |= kBotAlerted;
                    m->ai->alertDir = dir;
                }
            }
        }
    }
    alerts.clear();
}

// Assignments are reset for the whole side first, so that its squads count as idle when they are
// handed out again.
void BotDirector::ReplanAll() {
    for (SideCommander& c : commanders) {
        c.ResetAssignments();
        c.AssignIdleSquads();
        c.SweepRemovedSquads();
    }
}

void BotDirector::RemoveSoldierFromSquad(Soldier* soldier) {
    if (!soldier->ai->squad || !CommanderOf(soldier->side)) return;
    soldier->ai->squad->RemoveMember(soldier);
}
