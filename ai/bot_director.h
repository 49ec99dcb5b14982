#pragma once
// The top of the bot AI, one per World: a commander per side, the alert
// queue, the flag table, the obstacle and navigation grids, the explosive
// projectiles in flight, the difficulty and the weapon threat table. Once
// a frame it drives the commanders' think phases, the squads' combat and
// upkeep steps and the single bots' think, and pulls the bots' triggers.
// The world owns it and reaches it as its WorldBots.
// Threads: main thread only; Update runs under the world lock.
#include <list>
#include <memory>
#include <vector>

#include "ai/bot_grid_level.h"
#include "ai/bot_records.h"
#include "ai/bot_tables.h"
#include "ai/nav_grid.h"
#include "ai/obstacle_grid.h"
#include "ai/side_commander.h"
#include "ai/world_grid_level.h"
#include "world/world_bots.h"

class PositionedObject;
class Projectile;
class Soldier;
class Vehicle;
class World;

class BotDirector : public WorldBots {
public:
    BotDirector();
    ~BotDirector() override;
    BotDirector(const BotDirector&) = delete;
    BotDirector& operator=(const BotDirector&) = delete;

    // Grids, obstacles and one commander per side for a loaded level;
    // returns the number of sides.
    int SetUpLevel(World* world);
    // The same with the grids built from `level` instead of the world's
    // terrain and objects; `level` must outlive the grids.
    int SetUpLevel(World* world, const BotGridLevel& level);
    void StartLevel(World* world, const std::vector<LevelGoal>& goals) override;
    void AppendLevelGoals(int side, std::vector<LevelGoal>* out) override;
    void SetDifficulty(float level, bool fixed) override;
    void Update(float dt) override;

    // A new SoldierBot for the soldier, freed by the AI's own code.
    SoldierBotPtr NewSoldierBot(Soldier* soldier) override;
    void AddSoldier(Soldier* soldier) override;
    void RemoveFromSideList(Soldier* soldier) override;
    void AddAlert(float x, float y, float z, float radius, SideCommander* source);
    // A noise of no side.
    void AddAlert(const Vector3& at, float radius) override { AddAlert(at.x, at.y, at.z, radius, nullptr); }
    // target: the flag record's index for a flag objective, else -1.
    void AddObjective(int side, int kind, int wanted, float radius, Vector3 position, bool active, int target,
                      Vector3 direction);
    void SetObjectiveActive(int side, int index, bool active);
    // A hold-area objective of a side's commander; null for a side without one.
    SideObjective* AddGoal(int side, const Vector3& position, int minimum, float radius);
    std::list<SideCommander>& GetSideCommanders() { return commanders; }
    // The commander of a side, or null.
    SideCommander* CommanderOf(int side);
    int FindTakeoverSoldier(float x, float y, float z) override;
    void ChooseSquadLeaderOf(Soldier* soldier) override;
    // The soldier bot reacts to the blow (SoldierBot::ReactToAttack).
    void SoldierHurt(Soldier* soldier, PositionedObject* source) override;
    // A death: the difficulty moves unless fixed, every record of him and
    // target on him goes, and his squad loses him.
    void SoldierDied(Soldier* soldier, const Projectile* source) override;
    // Evading ends.
    void SoldierThought(Soldier* soldier) override;
    // He carries the bomb, and it is the projectile he heeds.
    void BombAttached(Soldier* soldier, Projectile* bomb) override;

    // --- The flag play of the bots --------------------------------------------
    int AddFlag(int side, Vector3 home, bool createObject);
    void TouchFlag(int index, BotSquad* squad);
    void RetargetFlagObjectives(int index, int side);

    // A soldier leaving the world: out of its squad, the spotted lists and
    // every target (World::RemoveSoldier calls it before freeing one).
    void ForgetSoldier(Soldier* soldier) override;
    void ForgetTarget(Soldier* soldier, const std::vector<Soldier*>& soldiers) override;
    // Everything of the level goes (World::Clear): commanders, squads,
    // alerts, flags and the projectiles in flight.
    void ClearLevel() override;

    void ReplanAll();
    void RemoveSoldierFromSquad(Soldier* soldier);

    // The projectile manager's list of explosive projectiles in flight.
    void AddThreatProjectile(Projectile* projectile) override;
    // Also clears every soldier's threatProjectile that points at it.
    void RemoveThreatProjectile(Projectile* projectile) override;
    // Forgets every vehicle cover of the soldiers on the vehicle that goes.
    void ForgetVehicle(const Vehicle* vehicle, const std::vector<Soldier*>& soldiers) override;

    // A fresh id for a squad path entry (ids stay unique across squads).
    BotPathNode NewPathId() { return ++lastPathId == kPathEnd ? ++lastPathId : lastPathId; }

    float originX = 0.0f;
    float originY = 0.0f;
    std::list<Projectile*> threatProjectiles;
    float aimSettleFactor = 0.99f;
    float machineGunDelay = 0.2f;
    float grenadeLauncherDelay = 3.0f;
    float rocketLauncherDelay = 5.0f;
    float viewRangeSq = 4225.0f;
    float level = 0.0f;
    bool fixed = true;
    std::list<SideCommander> commanders;
    std::vector<BotAlert> alerts;
    std::vector<FlagRecord> flags;
    ObstacleGrid obstacleGrid;
    NavGrid navGrid;
    WeaponThreatTable threats;
    World* world = nullptr;

private:
    void ProcessAlerts();
    void UpdateSquad(SideCommander& commander, BotSquad& squad, float dt);
    void UpdateSquadFlags(BotSquad& squad);

    // The grids read the origin through this; it mirrors originX/originY.
    BotGridOrigin gridOrigin;
    // The world as the grids see it; the navigation grid samples through it.
    WorldGridLevel gridLevel;
    BotPathNode lastPathId = kPathEnd;
};

// A director for a new World to own.
std::unique_ptr<WorldBots> MakeBotDirector();
// The director of a world, or null for a world without bots. Every world
// the AI runs in was handed a BotDirector (MakeBotDirector).
BotDirector* BotsOf(World* world);
