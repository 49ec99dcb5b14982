// Squad membership, leader choice, the squad path and the 0.1 s upkeep.
#include "ai/bot_squad.h"

#include <algorithm>
#include <cmath>

#include "ai/bot_director.h"
#include "ai/bot_soldier.h"
#include "ai/side_commander.h"
#include "core/math/random.h"
#include "world/world.h"

namespace {

// A leg of a long way: planned toward the point this far along it.
constexpr float kPathLegLength = 100.0f;
constexpr float kPathLegLengthSq = kPathLegLength * kPathLegLength;
constexpr int kTimerSteps = 1000;

}  // namespace

using namespace bot;

SquadOrder IdleOrderOfSide(int side) { return side == 0 ? SquadOrder::FollowPlayer : SquadOrder::None; }

BotSquad::BotSquad(BotDirector* owner) : director(owner) {
    // Both timers start at a random phase, 0 to 0.0999 s for upkeep and 0 to 0.999 s for combat,
    // so squads made together do not all plan and scan in the same frame.
    upkeepTimer = static_cast<float>(RandomInt() % kTimerSteps) * 0.0001f;
    combatTimer = static_cast<float>(RandomInt() % kTimerSteps) * 0.001f;
}

SideObjective* BotSquad::Objective() const {
    if (!commander || objectiveIndex < 0 || objectiveIndex >= static_cast<int>(commander->objectives.size()))
        return nullptr;
    return &commander->objectives[static_cast<size_t>(objectiveIndex)];
}

void BotSquad::CountForObjective(int change) {
    // The sum is made as an int and clamped before it goes back into 8 bits: 0 - 1 stays 0 instead
    // of wrapping to 255.
    if (SideObjective* o = Objective()) o->assigned = static_cast<uint8_t>(std::clamp(o->assigned + change, 0, 255));
}

bool BotSquad::IsMember(const Soldier* soldier) const {
    return std::find(members.begin(), members.end(), soldier) != members.end();
}

// --- Membership ------------------------------------------------------------

void BotSquad::AddMember(Soldier* soldier) {
    // A running mean, so no walk over the members is needed: four members centred at x = 10 and a
    // newcomer at x = 20 give (40 + 20) / 5 = 12. The first member's position becomes the centre.
    const float oldCount = static_cast<float>(members.size());
    const float newCount = oldCount + 1.0f;
    centre = Scale(Add(Scale(centre, oldCount), Pos(soldier)), 1.0f / newCount);
    soldier->ai->squad = this;
    members.push_back(soldier);
    CountForObjective(1);
    if (leader) {
        // The second member gets 1.5 * 2 + 5 = 8 units, kept as 64. The next ChooseLeader replaces
        // this with the closer spacing of SetFollowDistances.
        const float d = 1.5f * newCount + 5.0f;
        soldier->ai->followDistSq = d * d;
    } else {
        // A founder stops walking the way it went in its old squad (as a
        // chosen leader does), or it would walk on along its heading.
        leader = soldier;
        soldier->ai->pathNode = kPathEnd;
        soldier->ai->moveFlags &=
            static_cast<uint8_t>(~(kBotMoving | kBotCatchingUp | kBotHasWaypoint | kBotOnSquadPath));
    }
}

void BotSquad::ChooseLeader() {
    // The old leader pointer survives this return, so RemoveMember and TakeMember clear it
    // themselves when a squad empties.
    if (members.empty()) return;
    Soldier* choice = members.front();
    for (size_t i = 1; i < members.size(); ++i) {
        // A living local player leads whatever his health; without this break a healthier member
        // later in the list would replace him. Among the others the highest health wins, and the
        // earlier one on a tie.
        if (IsLocalPlayer(choice) && choice->health > 0.0f) break;
        Soldier* m = members[i];
        if (m->health > choice->health || (IsLocalPlayer(m) && m->health > 0.0f)) choice = m;
    }
    leader = choice;
    leader->ai->pathNode = kPathEnd;
    // A leader walks the squad path, not a way back to itself: a member
    // promoted while regrouping would circle its old waypoint.
    leader->ai->moveFlags &= static_cast<uint8_t>(~(kBotMoving | kBotCatchingUp | kBotHasWaypoint | kBotOnSquadPath));
    SetFollowDistances();
}

void BotSquad::SetFollowDistances() {
    // The rank counts followers only, so the leader leaves no gap: 4.5, 6 and 7.5 units for the
    // first three, stored as 20.25, 36 and 56.25.
    int i = 1;
    for (Soldier* m : members) {
        if (m == leader) continue;
        const float d = 1.5f * static_cast<float>(i) + 3.0f;
        m->ai->followDistSq = d * d;
        ++i;
    }
}

bool BotSquad::RemoveMember(Soldier* soldier) {
    auto it = std::find(members.begin(), members.end(), soldier);
    if (it == members.end()) {
        soldier->ai->squad = nullptr;
        return false;
    }
    members.erase(it);
    soldier->ai->squad = nullptr;
    // A count that kept the dead would leave the goal full, and the
    // soldiers who come back would stand idle where they spawn.
    CountForObjective(-1);
    if (soldier != leader) return false;

    leader = nullptr;
    if (members.empty()) {
        if (commander) commander->RemoveSquad(this);
        return true;
    }
    ChooseLeader();
    // A squad cut down to one or two members merges into a neighbour, unless it is already
    // joining, has the local player as leader, or holds an area or a flag task. This is tested
    // only when the leader was the one who left.
    if (order != SquadOrder::JoinSquad && !IsLocalPlayer(leader) && members.size() < 3 &&
        order != SquadOrder::HoldArea && order != SquadOrder::CaptureFlag)
        JoinNearestSquad();
    return false;
}

bool BotSquad::JoinNearestSquad() {
    if (!commander || !leader) return false;
    BotSquad* nearest = nullptr;
    float best = 0.0f;
    for (BotSquad& other : commander->squads) {
        // Removed squads stay in the commander's list until its sweep and must be passed over
        // here; a squad without a leader has no position to measure to.
        if (&other == this || other.removed || other.members.empty() || !other.leader) continue;
        const float d = DistSq(Pos(other.leader), Pos(leader));
        if (!nearest || d < best) {
            nearest = &other;
            best = d;
        }
    }
    if (!nearest) return false;
    order = SquadOrder::JoinSquad;
    joinTarget = nearest;
    // A copy of the centre as it is now: the path does not follow the other squad when it moves
    // on.
    target = nearest->centre;
    PlanPath();
    return true;
}

void BotSquad::TakeMember(Soldier* soldier) {
    // Read before the next line overwrites it, or the old squad could not be found to take the
    // soldier out.
    BotSquad* old = soldier->ai->squad;
    soldier->ai->squad = this;
    members.push_back(soldier);
    CountForObjective(1);
    ChooseLeader();
    if (!old || old == this) return;
    // A soldier from ReleaseMembers still names its old squad but is no longer in its list and was
    // already counted out there. Subtracting only when it is found keeps it from being counted out
    // twice.
    auto it = std::find(old->members.begin(), old->members.end(), soldier);
    if (it != old->members.end()) {
        old->members.erase(it);
        old->CountForObjective(-1);
    }
    if (!old->members.empty()) {
        if (old->leader == soldier) old->ChooseLeader();
    } else {
        old->leader = nullptr;
        if (old->commander) old->commander->RemoveSquad(old);
    }
}

std::vector<Soldier*> BotSquad::ReleaseMembers(int count) {
    const size_t n = count < 0 ? members.size() : std::min(members.size(), static_cast<size_t>(count));
    std::vector<Soldier*> released(members.begin(), members.begin() + static_cast<std::ptrdiff_t>(n));
    members.erase(members.begin(), members.begin() + static_cast<std::ptrdiff_t>(n));
    // The released soldiers' ai->squad still points here until they are placed elsewhere, for
    // instance by TakeMember.
    CountForObjective(-static_cast<int>(n));
    if (std::find(released.begin(), released.end(), leader) != released.end()) leader = nullptr;
    return released;
}

void BotSquad::LeaveObjective() {
    SideObjective* o = Objective();
    if (o) {
        // Must come before the index is reset, since Objective() finds the record through it. The
        // order is left alone, so the caller sets the next one.
        o->assigned = static_cast<uint8_t>(std::max(0, o->assigned - MemberCount()));
        o->squads.remove(this);
    }
    objectiveIndex = -1;
}

// --- The path --------------------------------------------------------------

int BotSquad::PathIndexOf(BotPathNode id) const {
    if (id == kPathEnd) return -1;
    for (size_t i = 0; i < path.size(); ++i)
        if (path[i].id == id) return static_cast<int>(i);
    return -1;
}

BotPathNode BotSquad::NextPathId(BotPathNode id) const {
    const int i = PathIndexOf(id);
    // Ids need not be consecutive: in a path with ids 5, 6, 9, the one after 6 is 9, and after 9
    // comes kPathEnd.
    if (i < 0 || i + 1 >= static_cast<int>(path.size())) return kPathEnd;
    return path[static_cast<size_t>(i) + 1].id;
}

// Each entry gets its own id rather than using the cell number, so a path may cross the same cell
// twice and members still know which entry they head for.
void BotSquad::AppendPathCell(int32_t cell) { path.push_back(BotPathCell{cell, director->NewPathId()}); }

void BotSquad::PlanPath(Soldier* member) {
    NavGrid& nav = director->navGrid;
    if (member) {
        if (!leader) return;
        const int from = nav.CellIndexAt(Pos(member).x, Pos(member).y);
        const int to = nav.CellIndexAt(Pos(leader).x, Pos(leader).y);
        // FindPath stores its cells goal first, so the last one is the member's next step. Without
        // a way, the member heads straight for the leader.
        if (nav.FindPath(from, to, false) && !nav.path.empty())
            member->ai->waypoint = nav.CellPoint(nav.path.back());
        else
            member->ai->waypoint = Flat(Pos(leader));
        return;
    }

    if (!leader) return;
    target.z = 0.0f;
    const Vector3& from = Pos(leader);
    const int l = nav.CellIndexAt(from.x, from.y);
    // When each member can walk straight to the leader, nobody needs the old cells and the path
    // starts afresh. Otherwise the cells that stragglers still follow must stay.
    if (connected) {
        path.clear();
        AppendPathCell(l);
    } else {
        // Keep the path from the first cell a member on it walks toward.
        size_t keepFrom = path.size();
        // The break leaves only the inner loop; the test on keepFrom ends the outer one. With ids
        // 4, 5, 6, 7 and a member heading for 6, entries 4 and 5 are cut; with nobody on the path,
        // all of it goes.
        for (size_t i = 0; i < path.size() && keepFrom == path.size(); ++i)
            for (const Soldier* m : members)
                if ((m->ai->moveFlags & kBotOnSquadPath) && m->ai->pathNode == path[i].id) {
                    keepFrom = i;
                    break;
                }
        path.erase(path.begin(), path.begin() + static_cast<std::ptrdiff_t>(keepFrom));
    }

    const int t = nav.CellIndexAt(target.x, target.y);
    if (nav.IsWalkable(&from, &target, false)) {
        AppendPathCell(t);
        leader->ai->pathNode = path.back().id;
        leader->ai->waypoint = nav.CellPoint(t);
        return;
    }

    const Vector3 d = Sub(target, from);
    int goal = t;
    bool nearGoal = false;
    // A far target is approached by a leg: from (0, 0) to (300, 400) is 500 units, so the goal
    // becomes the cell at (60, 80) and the path ends short of the target.
    if (d.x * d.x + d.y * d.y > kPathLegLengthSq) {
        const Vector3 step = Scale(Normalized2(d), kPathLegLength);
        goal = nav.CellIndexAt(from.x + step.x, from.y + step.y);
        nearGoal = true;
    }
    // Marks where the new cells begin. Those before it are kept for the members behind, and the
    // leader must start at path[before], not at the front.
    const size_t before = path.size();
    if (nav.FindPath(l, goal, nearGoal))
        for (auto it = nav.path.rbegin(); it != nav.path.rend(); ++it) AppendPathCell(*it);
    if (path.size() > before) {
        leader->ai->pathNode = path[before].id;
        leader->ai->waypoint = nav.CellPoint(path[before].cell);
    } else {
        // No way was found: the leader has no path entry to walk to, while any kept cells still
        // serve the others.
        leader->ai->pathNode = kPathEnd;
    }
}

void BotSquad::TrackPlayerTrail() {
    if (!leader) return;
    NavGrid& nav = director->navGrid;
    const int l = nav.CellIndexAt(Pos(leader).x, Pos(leader).y);
    // The path is a trail of the cells the leader has passed, needed only while some member cannot
    // walk straight to him.
    if (connected) path.clear();
    AppendPathCell(l);
    leader->ai->pathNode = kPathEnd;
    if (path.size() <= 2) return;
    const Vector3 a = nav.CellPoint(l);
    // The entry between this one and the newest is dropped when the two are joined by a straight
    // walk. With five entries, 4 is checked against 2 and entry 3 goes.
    const Vector3 b = nav.CellPoint(path[path.size() - 3].cell);
    if (!nav.IsWalkable(&a, &b, false)) return;
    const BotPathCell redundant = path[path.size() - 2];
    const BotPathNode next = path.back().id;
    // Members heading for the dropped entry are moved on to the next before the erase; afterwards
    // their id would no longer be found in the path.
    for (Soldier* m : members)
        if ((m->ai->moveFlags & kBotOnSquadPath) && m->ai->pathNode == redundant.id) m->ai->pathNode = next;
    path.erase(path.end() - 2);
}

// --- Upkeep ------------------------------------------------------------------

void BotSquad::Upkeep() {
    if (!leader) return;
    ObstacleGrid& grid = director->obstacleGrid;
    const float s = static_cast<float>(grid.bucketSize);
    const Vector3& p = Pos(leader);
    // The bucket moves by at most one column and one row a call. With buckets of 10 and the origin
    // at 0, a leader at x = 47 in column 2 reaches column 3 now and 4 on the next call.
    int column = bucketColumn, row = bucketRow;
    if (p.x < static_cast<float>(column) * s + director->originX && column > 0)
        --column;
    else if (p.x > static_cast<float>(column + 1) * s + director->originX && column < grid.columns - 1)
        ++column;
    if (p.y < static_cast<float>(row) * s + director->originY && row > 0)
        --row;
    else if (p.y > static_cast<float>(row + 1) * s + director->originY && row < grid.rows - 1)
        ++row;
    if (column != bucketColumn || row != bucketRow) grid.MoveSquad(this, &bucketColumn, &bucketRow, column, row);

    // Assumed true until one member has no straight walk to the leader; PlanPath and
    // TrackPlayerTrail read it to decide whether old cells may go.
    connected = 1;
    // Regroup may plan and never changes membership; a copy still guards it.
    const std::vector<Soldier*> walk = members;
    for (Soldier* m : walk) {
        if (m == leader) continue;
        if (director->navGrid.IsWalkable(&Pos(m), &Pos(leader), false)) continue;
        connected = 0;
        // A member that already has a waypoint is on its way, so its route is not planned again at
        // each step.
        if (!(m->ai->moveFlags & kBotHasWaypoint)) m->ai->Regroup();
    }
}

// --- Operations no one calls in this build ----------------------------------

void BotSquad::MoveTo(float x, float y) {
    // Done first, while the member list is whole. With the index at -1, the transfers below leave
    // that objective's count alone.
    LeaveObjective();
    BotSquad* movers = this;
    if (commander && joinTarget && joinTarget->leader && IsLocalPlayer(joinTarget->leader) && members.size() > 1) {
        movers = commander->AddSquad(BotSquad(director));
        // A copy, because TakeMember erases from the list being walked.
        const std::vector<Soldier*> walk = members;
        for (Soldier* m : walk)
            if (!IsLocalPlayer(m)) movers->TakeMember(m);
        // TakeMember does not enter a squad in the grid, so the new one is added here, at its
        // leader's position. If nobody moved over, it has no leader and no place.
        if (movers->leader)
            director->obstacleGrid.AddSquad(movers, &Pos(movers->leader), &movers->bucketColumn,
                                            &movers->bucketRow);
    }
    movers->target = Vector3{x, y, 0.0f};
    movers->order = SquadOrder::MoveTo;
    movers->PlanPath();
}

void BotSquad::GatherNearby() {
    if (!commander || !leader || !IsLocalPlayer(leader) || members.size() > 5) return;
    for (BotSquad& other : commander->squads) {
        if (&other == this || other.removed) continue;
        // A coarse test on the squad's centre, 80 units, before each member is measured against
        // 60. Taking stops at six members, the local player included.
        if (DistSq(other.centre, Pos(leader)) > 80.0f * 80.0f) continue;
        const std::vector<Soldier*> walk = other.members;
        for (Soldier* m : walk) {
            if (members.size() >= 6) return;
            if (DistSq(Pos(m), Pos(leader)) <= 60.0f * 60.0f) TakeMember(m);
        }
    }
}

void BotSquad::SetTargetForAll(Soldier* enemy) {
    if (!enemy || !(enemy->health > 0.0f)) return;
    for (Soldier* m : members) m->ai->target = enemy;
}
