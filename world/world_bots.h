#pragma once
// What the world tells the bots and asks of them: the level starting and
// ending, the difficulty, soldiers joining and leaving, explosive
// projectiles in flight, noises, the frame's step, and the player's
// takeover. The AI implements it (BotDirector); whoever builds a World
// hands one in, so the world knows nothing of squads or commanders.
// Threads: main thread only; the world calls it under its lock where it
// changes what the lists hold.
#include <vector>

#include "core/math/types.h"

class Projectile;
class Soldier;
class World;
struct LevelGoal;

class WorldBots {
public:
    virtual ~WorldBots() = default;

    // --- The level ------------------------------------------------------------
    // A level is in the world: grids and one commander per side, then the
    // level's goals (those of a side the world has), then idle squads take them.
    virtual void StartLevel(World* world, const std::vector<LevelGoal>& goals) = 0;
    // Everything of the level goes (World::Clear).
    virtual void ClearLevel() = 0;
    // The goals of a side as the level file keeps them (a flag's own hold
    // area comes from the flag), appended to out.
    virtual void AppendLevelGoals(int side, std::vector<LevelGoal>* out) = 0;
    // level 0..1; fixed: deaths do not move it.
    virtual void SetDifficulty(float level, bool fixed) = 0;
    // The bots' step of the frame.
    virtual void Update(float dt) = 0;

    // --- Soldiers -------------------------------------------------------------
    virtual void AddSoldier(Soldier* soldier) = 0;
    virtual void RemoveFromSideList(Soldier* soldier) = 0;
    // A soldier leaving the world: out of its squad, the spotted lists and
    // every target (before he is freed).
    virtual void ForgetSoldier(Soldier* soldier) = 0;

    // --- Projectiles and noises ---------------------------------------------------
    virtual void AddThreatProjectile(Projectile* projectile) = 0;
    virtual void RemoveThreatProjectile(Projectile* projectile) = 0;
    // Squads within radius of a noise at `at` hear it.
    virtual void AddAlert(const Vector3& at, float radius) = 0;

    // --- The player's camera ----------------------------------------------------
    // The index in side 0's list of a soldier to take over near a point, or -1.
    virtual int FindTakeoverSoldier(float x, float y, float z) = 0;
    // The soldier's squad, if any, chooses its leader again.
    virtual void ChooseSquadLeaderOf(Soldier* soldier) = 0;
};
