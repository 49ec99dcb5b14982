// The commander's objectives: the planning pass, assignment of idle
// squads, threat reports, and the splits and merges the planner makes.
#include <algorithm>
#include <cmath>

#include "ai/bot_director.h"
#include "ai/bot_soldier.h"
#include "ai/side_commander.h"
#include "core/math/random.h"
#include "world/local_player.h"
#include "world/weapon.h"
#include "world/world.h"

using namespace bot;

namespace {

// Turns a side's objectives into squad targets and paths. Plan runs its steps in a fixed order:
// flag-mode shares set how many soldiers an objective wants, idle squads fill the gaps, squads not
// led by the player are steered by their order, and removed squads are swept. An assignment is
// held twice, in the objective's squad list and in the squad's objectiveIndex, and both must
// change together. ReportThreat, RespawnDead and SelectSquadForPlayer are separate entries that
// leave an objective, squad members or a join target for later passes.
constexpr float kFollowFirstDistance = 7.0f;
constexpr float kFollowStep = 10.0f;
// The Sq limits are squared distances: 1600 is 40 units, 25 is 5, 3600 is 60, 900 is 30 and 2500
// is 50.
constexpr float kJoinArrivedSq = 1600.0f;
constexpr float kInvestigateNearSq = 25.0f;
constexpr float kInvestigateLook = 20.0f;
constexpr float kInvestigateGiveUpSq = 3600.0f;
constexpr float kThreatKnownSq = 900.0f;
constexpr int kThreatWanted = 2;
constexpr float kThreatRadius = 100.0f;
constexpr float kMergeIntoDistanceSq = 1600.0f;
constexpr int kMergeIntoMaxMembers = 6;
constexpr float kRespawnJoinSq = 2500.0f;
// The random point of a held area is drawn in steps of 0.1 units; this
// bounds the step count a level's radius can ask for.
constexpr float kMaxHoldSteps = 1.0e6f;

bool AtHome(const Vector3& a, const Vector3& b) {
    return std::fabs(a.x - b.x) <= 0.00001f && std::fabs(a.y - b.y) <= 0.00001f && std::fabs(a.z - b.z) <= 0.00001f;
}

// True when the flag of that index stands away from its base.
bool FlagAwayFromHome(const BotDirector& director, int index) {
    // An index with no flag record, such as -1, and a record without a flag both read as not away.
    if (index < 0 || index >= static_cast<int>(director.flags.size())) return false;
    const FlagRecord& f = director.flags[static_cast<size_t>(index)];
    return f.flag && !AtHome(*f.flag->GetPosition(), f.home);
}

// The squad with a leader and no objective nearest to `at`, or null.
BotSquad* NearestIdleSquad(std::list<BotSquad>& squads, const Vector3& at) {
    BotSquad* nearest = nullptr;
    float best = 0.0f;
    for (BotSquad& squad : squads) {
        if (squad.removed || !squad.leader || squad.objectiveIndex != -1 || IsLocalPlayer(squad.leader)) continue;
        const float d = DistSq(squad.centre, at);
        if (!nearest || d < best) {
            nearest = &squad;
            best = d;
        }
    }
    return nearest;
}

// A random point of the held area, x drawn before y.
Vector3 RandomPointOfArea(const SideObjective& objective) {
    // The area is a square two radii wide: a radius of 30 gives 600 steps, so an offset runs from
    // -30 to 29.9. The clamp also turns a negative radius into 0 steps, which leaves the
    // objective's own position.
    const float steps = std::clamp(objective.radius * 20.0f, 0.0f, kMaxHoldSteps);
    const int w = static_cast<int>(steps);
    Vector3 point = objective.position;
    if (w > 0) {
        point.x += static_cast<float>(RandomInt() % w) * 0.1f - static_cast<float>(w) * 0.05f;
        point.y += static_cast<float>(RandomInt() % w) * 0.1f - static_cast<float>(w) * 0.05f;
    }
    return point;
}

// True when the leader is on the squad's path and the path's last cell has
// a clear walk to `to`: the path may stay.
bool PathEndWalksTo(const NavGrid& grid, const BotSquad& squad, const Vector3& to) {
    // The empty test has to come before back(), which is undefined on an empty path. The leader
    // must exist; SteerSquadsByOrder skips squads without one.
    if (squad.path.empty() || !squad.InPath(squad.leader->ai->pathNode)) return false;
    const Vector3 last = grid.CellPoint(squad.path.back().cell);
    return grid.IsWalkable(&last, &to, false);
}

// Toward a flag not in the leader's hands. Within reach of a carried flag,
// with a clear walk to it, the squad stands; a path that still ends in a
// clear walk to the flag is kept.
void ChaseFlag(const NavGrid& grid, BotSquad& squad, const Vector3& flagAt, bool carried) {
    // Squared, so 10 units for a carried flag. With 0 the distance test below cannot pass, and the
    // squad goes right up to a flag lying in the world.
    const float limit = carried ? 100.0f : 0.0f;
    const bool keep = PathEndWalksTo(grid, squad, flagAt);
    if (DistSq(Pos(squad.leader), flagAt) < limit && grid.IsWalkable(&Pos(squad.leader), &flagAt, false))
        squad.target = Pos(squad.leader);
    else if (keep)
        return;
    else
        squad.target = Flat(flagAt);
    squad.PlanPath();
}

}  // namespace

// The squad must have no objective yet: nothing here takes it off an earlier one's list or count.
// The callers here pass only idle squads.
void SideCommander::AssignSquad(int index, BotSquad* squad) {
    SideObjective& objective = objectives[static_cast<size_t>(index)];
    objective.squads.push_back(squad);
    squad->objectiveIndex = index;
    // Kept within a byte: 250 assigned plus 8 members is stored as 255 rather than wrapping to 2.
    objective.assigned = static_cast<uint8_t>(std::min(255, objective.assigned + squad->MemberCount()));
    // The cast relies on an objective kind having the same number as the squad order that serves
    // it.
    squad->order = static_cast<SquadOrder>(objective.kind);
    squad->target = objective.position;
    squad->PlanPath();
}

// Shares come first so that the wanted counts are current when idle squads are sent, and newly
// assigned squads are steered in the same pass. The sweep is last because a merge during steering
// can empty a squad while the list is still being walked.
void SideCommander::Plan() {
    BotDirector* director = Director();
    if (!director) return;
    if (flags & kFlagMode) ShareSoldiersBetweenFlags(*director);
    SendNearestIdleSquads();
    SteerSquadsByOrder(*director);
    SweepRemovedSquads();
}

void SideCommander::ShareSoldiersBetweenFlags(BotDirector& director) {
    // At most three defenders, never over half the side; half the side
    // while its own flag is away from home.
    int defenders = std::min(livingCount / 2, 3);
    if (FlagAwayFromHome(director, side)) defenders = livingCount / 2;
    const int attackers = livingCount - defenders;
    for (size_t i = 0; i < objectives.size(); ++i) {
        SideObjective& o = objectives[i];
        int share = -1;
        if (o.kind == ObjectiveKind::HoldArea && o.target == side) share = defenders;
        if (o.kind == ObjectiveKind::CaptureFlag && o.target >= 0) share = attackers;
        if (share < 0) continue;
        // When the flag is taken from a side of 10, attackers fall from 7 to 5 and are released,
        // while defenders rise from 3 to 5 and keep their squads.
        if (share < o.wanted) {
            // A smaller share lets the objective's squads go, to be assigned anew.
            director.SetObjectiveActive(side, static_cast<int>(i), false);
            director.SetObjectiveActive(side, static_cast<int>(i), true);
        }
        o.wanted = static_cast<uint8_t>(share);
    }
}

void SideCommander::SendNearestIdleSquads() {
    // At most one idle squad for each objective that wants soldiers.
    for (size_t i = 0; i < objectives.size(); ++i) {
        const SideObjective& o = objectives[i];
        if (!o.active || o.assigned >= o.wanted) continue;
        BotSquad* nearest = NearestIdleSquad(squads, o.position);
        if (!nearest) continue;
        // Since assigned is below wanted, the excess is smaller than the squad and a split leaves
        // at least one member. With 1 assigned, 4 wanted and a squad of 6 it is 3, and three are
        // split off.
        const int excess = o.assigned + nearest->MemberCount() - o.wanted;
        if (excess > 2 || (excess > 0 && (flags & kFlagMode))) SplitSquad(nearest, excess);
        // Done after the split, so that only the members who stay are counted as assigned.
        AssignSquad(static_cast<int>(i), nearest);
    }
}

void SideCommander::SteerSquadsByOrder(BotDirector& director) {
    // The player's own side's following squads keep back from him in steps:
    // each one that sets out leaves the next farther behind.
    float follow = kFollowFirstDistance;
    const Soldier* player = world ? world->GetLocalPlayer() : nullptr;
    for (BotSquad& squad : squads) {
        if (squad.removed || !squad.leader || IsLocalPlayer(squad.leader)) continue;
        const SideObjective* objective = nullptr;
        if (squad.objectiveIndex >= 0 && squad.objectiveIndex < static_cast<int>(objectives.size()))
            objective = &objectives[static_cast<size_t>(squad.objectiveIndex)];
        switch (squad.order) {
        case SquadOrder::HoldArea: SteerHoldingSquad(director, squad, objective); break;
        case SquadOrder::JoinSquad:
            if (DistSq(squad.target, squad.centre) < kJoinArrivedSq) MergeIntoNearbySquad(&squad);
            break;
        case SquadOrder::FollowPlayer: SteerFollowingSquad(director, squad, player, &follow); break;
        case SquadOrder::Investigate: SteerInvestigatingSquad(director, squad, objective); break;
        case SquadOrder::CaptureFlag: SteerCapturingSquad(director, squad, objective); break;
        default: break;
        }
    }
}

void SideCommander::SteerHoldingSquad(BotDirector& director, BotSquad& squad, const SideObjective* objective) {
    // While the held flag is away from its base the squad heads for the
    // objective's own point.
    if ((flags & kFlagMode) && objective && FlagAwayFromHome(director, objective->target)) {
        squad.target = objective->position;
        squad.PlanPath();
        return;
    }
    // A new point is drawn only once the leader has stopped and the arrival pause is over;
    // otherwise the squad would change course on every pass.
    if ((squad.leader->ai->moveFlags & kBotMoving) || !objective || squad.arrivalPause != 0) return;
    squad.target = RandomPointOfArea(*objective);
    squad.PlanPath();
}

void SideCommander::SteerFollowingSquad(BotDirector& director, BotSquad& squad, const Soldier* player,
                                        float* follow) {
    if (squad.enemyNear || !player) return;
    const Soldier* leader = squad.leader;
    const float s = DistSq(Pos(leader), Pos(player));
    const bool walk = director.navGrid.IsWalkable(&Pos(leader), &Pos(player), false);
    if (walk && s <= *follow * *follow)
        squad.target = Pos(leader);
    else if (walk || !PathEndWalksTo(director.navGrid, squad, Pos(player)))
        squad.target = Flat(Pos(player));
    else
        return;  // the path already ends in a clear walk to the player
    squad.PlanPath();
    // On side 0 the standing distance goes 7, 17, 27 units. A squad that stands or sets out uses
    // up a step; one that keeps its path returned above and does not.
    if (side == 0) *follow += kFollowStep;
}

void SideCommander::SteerInvestigatingSquad(BotDirector& director, BotSquad& squad, const SideObjective* objective) {
    const Soldier* leader = squad.leader;
    if (!objective || DistSq2(squad.target, Pos(leader)) >= kInvestigateNearSq) return;
    // Near its target the squad looks on along the threat's direction; too
    // far from the report, or with no walk that way, it gives up.
    const Vector3 look = Add(Pos(leader), Scale(objective->direction, kInvestigateLook));
    if (DistSq2(objective->position, Pos(leader)) > kInvestigateGiveUpSq ||
        !director.navGrid.IsWalkable(&Pos(leader), &look, true)) {
        squad.target = objective->position;
        director.SetObjectiveActive(side, squad.objectiveIndex, false);
    } else {
        squad.target = look;
    }
    squad.PlanPath();
}

void SideCommander::SteerCapturingSquad(BotDirector& director, BotSquad& squad, const SideObjective* objective) {
    if (!(flags & kFlagMode) || !objective || objective->target < 0 ||
        objective->target >= static_cast<int>(director.flags.size()))
        return;
    const FlagRecord& f = director.flags[static_cast<size_t>(objective->target)];
    if (!f.flag) return;
    const bool carried = !f.flag->IsInWorld();
    const Vector3 flagAt = *f.flag->GetPosition();
    // Only the leader's own hands count. A flag carried by anyone else, a squad member included,
    // goes on to ChaseFlag.
    if (carried && squad.leader->GetCurrentWeapon() == f.flag) {
        // The leader has it: home to the own flag's base.
        if (side < director.flags.size()) {
            // Flattened because AtHome compares z as well; the target stored here then matches on
            // the next pass and the path is not planned again.
            const Vector3 home = Flat(director.flags[side].home);
            if (!AtHome(squad.target, home)) {
                squad.target = home;
                squad.PlanPath();
            }
        }
        return;
    }
    ChaseFlag(director.navGrid, squad, flagAt, carried);
}

// Starts from the squads where SendNearestIdleSquads starts from the objectives. AssignSquad
// raises the assigned count at once, so the next squad in the loop sees what is still wanted.
void SideCommander::AssignIdleSquads() {
    for (BotSquad& squad : squads) {
        if (squad.removed || !squad.leader || IsLocalPlayer(squad.leader) || squad.objectiveIndex >= 0) continue;
        int nearest = -1;
        float best = 0.0f;
        for (size_t i = 0; i < objectives.size(); ++i) {
            const SideObjective& o = objectives[i];
            if (o.assigned >= o.wanted) continue;
            const float d = DistSq(o.position, squad.centre);
            if (nearest < 0 || d < best) {
                nearest = static_cast<int>(i);
                best = d;
            }
        }
        if (nearest < 0) continue;
        const SideObjective& o = objectives[static_cast<size_t>(nearest)];
        const int excess = o.assigned + squad.MemberCount() - o.wanted;
        // The split-off squad is appended to the list being walked, so this loop reaches it too.
        if (excess > 2) SplitSquad(&squad, excess);
        AssignSquad(nearest, &squad);
    }
}

// Both halves of the link are cleared together, so no squad keeps an index to an objective that no
// longer lists it. Targets and paths stay as they are.
void SideCommander::ResetAssignments() {
    for (BotSquad& squad : squads) {
        squad.objectiveIndex = -1;
        squad.order = IdleOrderOfSide(side);
    }
    for (SideObjective& o : objectives) {
        o.squads.clear();
        o.assigned = 0;
    }
}

void SideCommander::ReportThreat(float x, float y, float z, float dirX, float dirY, float dirZ) {
    (void)z;
    (void)dirZ;
    if (dirX == 0.0f && dirY == 0.0f) return;
    int activeIndex = -1, inactiveIndex = -1;
    for (size_t i = 0; i < objectives.size(); ++i) {
        const SideObjective& o = objectives[i];
        if (o.kind != ObjectiveKind::Investigate) continue;
        if (o.active) {
            // A second active investigation ends the search: with two running, new reports are
            // ignored.
            if (activeIndex >= 0) return;
            activeIndex = static_cast<int>(i);
        } else {
            inactiveIndex = static_cast<int>(i);
        }
    }
    const Vector3 at{x, y, 0.0f};
    // Reversed, so a report with direction (1, 0) sends squads looking toward (-1, 0).
    const Vector3 direction{-dirX, -dirY, 0.0f};
    if (activeIndex >= 0) {
        const SideObjective& o = objectives[static_cast<size_t>(activeIndex)];
        // Within 30 units and less than 90 degrees apart counts as the same threat. One from the
        // opposite direction at the same spot has a negative dot product and gets its own
        // objective.
        if (DistSq(o.position, at) <= kThreatKnownSq && Dot(o.direction, direction) > 0.0f) return;
    }
    // An inactive entry is reused, so the list does not grow and the indices squads hold stay
    // valid.
    if (inactiveIndex >= 0) {
        SideObjective& o = objectives[static_cast<size_t>(inactiveIndex)];
        o.active = 1;
        o.wanted = kThreatWanted;
        o.position = at;
        o.direction = direction;
        return;
    }
    if (BotDirector* director = Director())
        director->AddObjective(side, static_cast<int>(ObjectiveKind::Investigate), kThreatWanted, kThreatRadius, at,
                               true, -1, direction);
}

void SideCommander::SplitSquad(BotSquad* squad, int count) {
    BotDirector* director = Director();
    // At least one member must stay behind: a squad of 4 can give up 1 to 3.
    if (!director || count >= squad->MemberCount() || count <= 0) return;
    BotSquad* split = AddSquad(BotSquad(director));
    for (Soldier* m : squad->ReleaseMembers(count)) split->AddMember(m);
    // The old leader may be among those released.
    squad->ChooseLeader();
    // Comes after the members are added, because the bucket is found from the new squad's leader.
    director->obstacleGrid.AddSquad(split, &Pos(split->leader), &split->bucketColumn, &split->bucketRow);
}

void SideCommander::MergeIntoNearbySquad(BotSquad* d) {
    BotDirector* director = Director();
    if (!director || d->MemberCount() > 2 || !d->leader) return;
    for (BotSquad& q : squads) {
        if (&q == d || q.removed || q.members.empty()) continue;
        if (DistSq(q.centre, d->centre) >= kMergeIntoDistanceSq) continue;
        if (!director->navGrid.IsWalkable(&Pos(d->leader), &q.centre, false)) continue;
        // Checked before the move: a squad of 5 can take in two and reach 7. The first squad that
        // fits is taken, not the nearest.
        if (q.MemberCount() >= kMergeIntoMaxMembers) continue;
        // RemoveMember frees nothing until the sweep, so d stays readable.
        const std::vector<Soldier*> moving = d->members;
        for (Soldier* m : moving) {
            d->RemoveMember(m);
            q.AddMember(m);
        }
        return;
    }
}

void SideCommander::RespawnDead() {
    BotDirector* director = Director();
    if (!world || !director) return;
    std::vector<Soldier*>* list = world->GetSideSoldiers(side);
    if (!list) return;
    for (Soldier* s : *list) {
        if (s->health > 0.0f) continue;
        // Counts calls, not seconds: a countdown of 3 brings the soldier back on the third call,
        // and 0 brings him back on the next.
        if (s->ai->countdown > 0) --s->ai->countdown;
        if (s->ai->countdown > 0) continue;
        s->Setup(s->type, side);
        const float r1 = static_cast<float>(RandomInt() % 20);
        const float r2 = static_cast<float>(RandomInt() % 20);
        // The draws run from 0 to 19, so side 0 returns within x and y 0 to 19, and other sides
        // within x 200 to 219 and y 50 to 69.
        const Vector3 at = side != 0 ? Vector3{200.0f + r2, 50.0f + r1, 0.0f} : Vector3{r2, r1, 0.0f};
        s->SetPosition(&at);
        BotSquad* nearest = nullptr;
        float best = kRespawnJoinSq;
        for (BotSquad& squad : squads) {
            if (squad.removed || squad.MemberCount() > 4) continue;
            const float d = DistSq(squad.centre, at);
            if (d < best) {
                best = d;
                nearest = &squad;
            }
        }
        if (!nearest) {
            nearest = AddSquad(BotSquad(director));
            nearest->AddMember(s);
            // The commander's AddSquad only stores the squad, so it has to be listed in the grid
            // here.
            director->obstacleGrid.AddSquad(nearest, &at, &nearest->bucketColumn, &nearest->bucketRow);
            if (side == 0) nearest->order = SquadOrder::FollowPlayer;
        } else {
            nearest->AddMember(s);
        }
    }
}

void SideCommander::SelectSquadForPlayer(unsigned n) {
    Soldier* player = world ? world->GetLocalPlayer() : nullptr;
    BotSquad* own = player ? player->ai->squad : nullptr;
    if (n == 0) {
        flags |= kPlayerSelects;
        if (own) own->joinTarget = nullptr;
        return;
    }
    flags &= static_cast<uint8_t>(~kPlayerSelects);
    if (!own) return;
    own->joinTarget = nullptr;
    unsigned i = 0;
    for (BotSquad& squad : squads) {
        if (&squad == own || squad.removed) continue;
        // Counts from 1 in list order, passing over the player's own squad and removed ones: with
        // own, A, removed, B, the number 2 picks B. A number past the end leaves no join target.
        if (++i == n) {
            own->joinTarget = &squad;
            return;
        }
    }
}
