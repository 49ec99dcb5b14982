#pragma once
// One per side: the side's squads, the enemies it has spotted and the
// objectives it sends its squads to. The director runs one think phase of
// each commander every 0.5 s: spotting (phases 0 and 2) and planning
// (phase 3).
// Threads: main thread only, under the world lock.
#include <cstdint>
#include <list>
#include <vector>

#include "ai/bot_records.h"
#include "ai/bot_squad.h"

class BotDirector;
class World;

class SideCommander {
public:
    static constexpr uint8_t kFlagMode = 0x08;
    static constexpr uint8_t kPlayerSelects = 0x80;

    SideCommander(int side, World* world);
    SideCommander(const SideCommander&) = delete;
    SideCommander& operator=(const SideCommander&) = delete;

    // Stores a copy linked to this commander; returns the stored squad.
    BotSquad* AddSquad(const BotSquad& squad);
    void RemoveSquad(BotSquad* squad);
    // Frees the squads RemoveSquad marked.
    void SweepRemovedSquads();

    // --- Spotting and squad upkeep ------------------------------------------
    void Spot();
    void DropStragglers();
    // True when the squad took in another squad's members.
    bool MergeNearbySquads(BotSquad* squad);

    // --- Objectives and planning --------------------------------------------
    void Plan();
    void AssignIdleSquads();
    void ResetAssignments();
    void ReportThreat(float x, float y, float z, float dirX, float dirY, float dirZ);
    void SplitSquad(BotSquad* squad, int count);
    void MergeIntoNearbySquad(BotSquad* squad);
    void RespawnDead();
    void SelectSquadForPlayer(unsigned n);

    // --- Seen and listed bits of a soldier's seenMask ------------------------
    uint32_t SeenBit() const { return sideBit; }
    uint32_t ListedBit() const { return sideBit << 1; }
    // The side's record of an enemy, or null.
    SpottedRecord* FindSpotted(const Soldier* soldier);
    // Lists the soldier at `position` (z dropped) or moves its record there.
    void RecordSighting(Soldier* soldier, const Vector3& position);
    BotDirector* Director() const;

    std::list<SpottedRecord> spotted;
    std::vector<SideObjective> objectives;
    float thinkTimer;
    uint32_t sideBit;
    uint8_t side;
    uint8_t thinkPhase = 0;
    uint8_t livingCount = 0;
    uint8_t flags = 0;
    std::list<BotSquad> squads;
    World* world;

private:
    // Gives the squad to objective `index` (split first by the caller).
    void AssignSquad(int index, BotSquad* squad);

    // Plan's steps: the flag-mode shares of the side's soldiers, idle
    // squads sent to the objectives, then every squad's target by its order.
    void ShareSoldiersBetweenFlags(BotDirector& director);
    void SendNearestIdleSquads();
    void SteerSquadsByOrder(BotDirector& director);
    void SteerHoldingSquad(BotDirector& director, BotSquad& squad, const SideObjective* objective);
    // `follow` is how close the squad may be to the player, grown for the next.
    void SteerFollowingSquad(BotDirector& director, BotSquad& squad, const Soldier* player, float* follow);
    void SteerInvestigatingSquad(BotDirector& director, BotSquad& squad, const SideObjective* objective);
    void SteerCapturingSquad(BotDirector& director, BotSquad& squad, const SideObjective* objective);
};
