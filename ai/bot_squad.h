#pragma once
// A group of soldiers of one side that moves behind a leader along a path
// of navigation cells, with its 0.1 s upkeep (membership, leader, paths)
// and its 1 s combat step (enemy scan, investigation, cover).
//
// Squads live by value in their commander's list. A squad whose last
// member leaves is marked removed and unlinked at once, and its commander
// frees it at the end of the pass that emptied it (SweepRemovedSquads), so
// loops over squads and members survive it.
// Threads: main thread only, under the world lock.
#include <cstdint>
#include <vector>

#include "ai/bot_records.h"
#include "core/math/types.h"

class BotDirector;
class SideCommander;
class Soldier;

// One cell of a squad path, with the id members hold as their pathNode.
struct BotPathCell {
    int32_t cell;
    BotPathNode id;
};

class BotSquad {
public:
    explicit BotSquad(BotDirector* director);

    // Every change of the members is counted by the squad's objective.
    void AddMember(Soldier* soldier);
    // Returns true when the squad lost its last member and was removed:
    // the caller must not touch it again.
    bool RemoveMember(Soldier* soldier);
    void TakeMember(Soldier* soldier);
    // Takes the first `count` members (every one when count is negative)
    // out of the list for a split or a merge to place elsewhere. The squad
    // keeps its objective link; the caller chooses a new leader or lets the
    // emptied squad be removed.
    std::vector<Soldier*> ReleaseMembers(int count);
    void ChooseLeader();
    void SetFollowDistances();
    // Without a member: the leader's path to the target. With one: that
    // member's way back to the leader (its waypoint).
    void PlanPath(Soldier* member = nullptr);
    void TrackPlayerTrail();
    void Upkeep();
    void LeaveObjective();
    void MoveTo(float x, float y);
    void GatherNearby();
    void SetTargetForAll(Soldier* enemy);

    // The combat step (once a second) and the cover choice it makes.
    void Combat();
    void ChooseCover();

    // --- The path --------------------------------------------------------
    // Position of the entry with this id, or -1 (also for kPathEnd).
    int PathIndexOf(BotPathNode id) const;
    bool InPath(BotPathNode id) const { return PathIndexOf(id) >= 0; }
    // The id of the last entry, or kPathEnd for an empty path.
    BotPathNode LastPathId() const { return path.empty() ? kPathEnd : path.back().id; }
    void AppendPathCell(int32_t cell);
    // The id after `id` in the path, kPathEnd at its end or when id is gone.
    BotPathNode NextPathId(BotPathNode id) const;
    int MemberCount() const { return static_cast<int>(members.size()); }
    bool IsMember(const Soldier* soldier) const;

    BotSquad* joinTarget = nullptr;
    Soldier* leader = nullptr;
    Vector3 target{0.0f, 0.0f, 0.0f};
    Vector3 centre{0.0f, 0.0f, 0.0f};
    std::vector<BotPathCell> path;
    int32_t bucketColumn = 0;
    int32_t bucketRow = 0;
    uint8_t connected = 0;
    uint8_t enemyNear = 0;
    float upkeepTimer = 0.0f;
    float combatTimer = 0.0f;
    SideCommander* commander = nullptr;
    SquadOrder order = SquadOrder::None;
    int32_t objectiveIndex = -1;
    uint8_t arrivalPause = 0;
    uint8_t underFire = 0;
    std::vector<Soldier*> members;
    BotDirector* director;
    // Emptied and unlinked; freed by the commander's next sweep.
    bool removed = false;

private:
    // A member looks to one side (the combat step's idle glance); with
    // aim, it also aims 100 units that way.
    void LookAside(Soldier* member, bool aim);
    SideObjective* Objective() const;
    // The objective's count follows members joining (+) and leaving (-).
    void CountForObjective(int change);
    // Sets out to join the side's nearest other squad with a leader: the
    // join order, that squad's centre as the target, a path there. False,
    // changing nothing, when there is none.
    bool JoinNearestSquad();

    // Combat's steps that act on the squad itself.
    void GoToLastSighting();
    // Members choose targets (or glance aside) and the weaker take cover.
    void FightInContact();
    // Just arrived: the members look around for a while.
    void LookAroundAfterArrival();
    // Out of contact: glances while idle or following, the join order's
    // fallback.
    void ActOnOrder();
};

// The idle order of a side: side 0 (the player's) follows the player.
SquadOrder IdleOrderOfSide(int side);
