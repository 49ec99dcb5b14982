// The flag play of the bots: flag records, touching, carrying home and the
// objectives that follow a flag. Nothing adds a flag in this build, so the
// flag table stays empty and these only run in tests.
#include <cmath>

#include "ai/bot_director.h"
#include "ai/bot_soldier.h"
#include "world/weapon.h"
#include "world/world.h"

namespace {

// Squares of 50 and 2 units: a squad looks for a flag within the first, and a soldier must be
// inside the second to touch it or bring it home.
constexpr float kTouchDistanceSq = 2500.0f;
constexpr float kReachDistanceSq = 4.0f;
constexpr float kOwnFlagRadius = 15.0f;
constexpr float kEnemyFlagRadius = 1.0f;

// Compares each axis with a small tolerance, since a float position needn't match its home to the
// last bit.
bool SamePoint(const Vector3& a, const Vector3& b) {
    return std::fabs(a.x - b.x) <= 0.00001f && std::fabs(a.y - b.y) <= 0.00001f && std::fabs(a.z - b.z) <= 0.00001f;
}

// The velocity is cleared too; a flag put back while moving would otherwise drift from its home.
void PutFlagHome(Weapon* flag, const Vector3& home) {
    flag->SetPosition(&home);
    const Vector3 still{0.0f, 0.0f, 0.0f};
    flag->SetVelocity(&still);
}

}  // namespace

using namespace bot;

// Adds the record and gives each commander an objective for it: guarding for the owner, capture
// for the others. Other code uses a flag's index both as its owner's side and as its place in the
// objective lists. Flags must therefore be added in side order and before other objectives.
int BotDirector::AddFlag(int side, Vector3 home, bool createObject) {
    Weapon* flag = nullptr;
    if (createObject && world) {
        flag = world->CreateWeapon(BotWeaponKind::kFlag, 1);
        // If no weapon could be made, the record is still added with a null flag, so the indexes
        // stay in step.
        if (flag) {
            flag->SetPosition(&home);
            world->AddDroppedWeapon(flag);
        }
    }
    flags.push_back(FlagRecord{side, home, flag});
    const int index = static_cast<int>(flags.size()) - 1;
    for (SideCommander& c : commanders) {
        if (createObject) c.flags |= SideCommander::kFlagMode;
        const bool own = c.side == side;
        AddObjective(c.side, static_cast<int>(own ? ObjectiveKind::HoldArea : ObjectiveKind::CaptureFlag), 1,
                     own ? kOwnFlagRadius : kEnemyFlagRadius, home, true, index, home);
    }
    // This is the number of flags, one more than the index of the new one.
    return static_cast<int>(flags.size());
}

// Looks for the first member within reach who can settle the matter, then moves the objectives and
// replans. `ended` is that member; while it is null, nothing changed and no path is planned.
void BotDirector::TouchFlag(int index, BotSquad* squad) {
    if (index < 0 || index >= static_cast<int>(flags.size()) || !squad->commander) return;
    FlagRecord& record = flags[static_cast<size_t>(index)];
    if (!record.flag) return;
    Soldier* ended = nullptr;
    for (Soldier* m : squad->members) {
        if (DistSq(Pos(m), *record.flag->GetPosition()) >= kReachDistanceSq) continue;
        ended = m;
        if (!(squad->commander->flags & SideCommander::kFlagMode)) break;
        // The squad's own flag isn't carried: touching it sends it straight home.
        if (index == squad->commander->side) {
            PutFlagHome(record.flag, record.home);
            break;
        }
        m->SetPendingWeapon(record.flag);
        m->PickUpWeapon();
        // Picking up can fail, so the weapon in hand decides. On failure `ended` is reset and the
        // next member gets his try.
        if (m->GetCurrentWeapon() == record.flag) {
            m->ai->target = nullptr;
            // The carrier takes the lead, so the squad goes where the flag goes. The old leader
            // inherits his follow distance before the swap. A local player keeps the lead.
            if (squad->leader && !IsLocalPlayer(squad->leader) && squad->leader != m) {
                squad->leader->ai->followDistSq = m->ai->followDistSq;
                squad->leader = m;
            }
            m->ai->stateFlags &= static_cast<uint8_t>(~kBotWantsFire);
            break;
        }
        ended = nullptr;
    }
    if (!ended) return;
    // The objectives move before the path is planned, so planning starts from the new positions.
    RetargetFlagObjectives(index, ended->side);
    if (!(squad->leader && IsLocalPlayer(squad->leader))) squad->PlanPath();
}

// `side` is the side that now has the flag. If side 1 takes flag 0, its objective 0 moves to the
// home of flag 1, and a side 2 is sent to where flag 0 is. The owner's objective stays at its
// post.
void BotDirector::RetargetFlagObjectives(int index, int side) {
    if (index < 0 || index >= static_cast<int>(flags.size())) return;
    const FlagRecord& record = flags[static_cast<size_t>(index)];
    if (!record.flag) return;
    for (SideCommander& c : commanders) {
        if (c.side == record.owner || static_cast<size_t>(index) >= c.objectives.size()) continue;
        if (c.side == side) {
            if (c.side < flags.size()) c.objectives[static_cast<size_t>(index)].position = flags[c.side].home;
        } else {
            c.objectives[static_cast<size_t>(index)].position = *record.flag->GetPosition();
        }
    }
}

// Runs for each squad in each frame while flags exist. A flag lying in the world is touched when
// near; one in the leader's hands is scored at his own side's home.
void BotDirector::UpdateSquadFlags(BotSquad& squad) {
    if (!squad.leader || !world) return;
    const Vector3 p = squad.centre;
    for (size_t i = 0; i < flags.size(); ++i) {
        FlagRecord& record = flags[i];
        if (record.flag && record.flag->IsInWorld()) {
            // A squad's own flag resting at home needs nothing.
            if (record.owner == squad.commander->side && SamePoint(*record.flag->GetPosition(), record.home))
                continue;
            if (DistSq(p, *record.flag->GetPosition()) < kTouchDistanceSq) TouchFlag(static_cast<int>(i), &squad);
        } else if (record.flag && squad.leader && squad.leader->GetCurrentWeapon() == record.flag) {
            const size_t own = static_cast<size_t>(squad.leader->side);
            if (own < flags.size() && DistSq(Pos(squad.leader), flags[own].home) < kReachDistanceSq) {
                squad.leader->SwitchWeapon(true);
                PutFlagHome(record.flag, record.home);
                // Passing the owner as the side means no commander counts as the carrier, so all
                // other sides are pointed back at the flag's home.
                RetargetFlagObjectives(static_cast<int>(i), record.owner);
            }
        } else if (!record.flag && record.owner != squad.leader->side && DistSq(p, record.home) < kTouchDistanceSq) {
            TouchFlag(static_cast<int>(i), &squad);
        }
        // Touching a flag may cost the squad its leader or the squad itself, and the next round
        // reads both.
        if (squad.removed || !squad.leader) return;
    }
}
