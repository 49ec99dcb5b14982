#pragma once
// What the world tells the bots and asks of them: the level starting and
// ending, the difficulty, soldiers joining, hurt, dying and leaving,
// explosive projectiles in flight, noises, vehicles going, the frame's
// step, and the player's takeover. The AI implements it (BotDirector); whoever builds a World
// hands one in, so the world knows nothing of squads or commanders.
// Threads: main thread only; the world calls it under its lock where it
// changes what the lists hold.
#include <memory>
#include <vector>

#include "core/math/types.h"

class PositionedObject;
class Projectile;
class Soldier;
class Vehicle;
class World;
struct LevelGoal;
struct SoldierBot;

// The bots' half of a soldier (Soldier::ai), freed the way its maker says:
// the world holds it without knowing what it is.
using SoldierBotPtr = std::unique_ptr<SoldierBot, void (*)(SoldierBot*)>;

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
    // A new bots' half for the soldier: at his birth, and at each set-up,
    // which makes him a new soldier to the bots.
    virtual SoldierBotPtr NewSoldierBot(Soldier* soldier) = 0;
    virtual void AddSoldier(Soldier* soldier) = 0;
    virtual void RemoveFromSideList(Soldier* soldier) = 0;
    // A soldier leaving the world: out of its squad, the spotted lists and
    // every target (before he is freed).
    virtual void ForgetSoldier(Soldier* soldier) = 0;
    // None of `soldiers` (the world's: the bots' own list may not be set up
    // yet) keeps the soldier as his target.
    virtual void ForgetTarget(Soldier* soldier, const std::vector<Soldier*>& soldiers) = 0;
    // A living soldier's think step of the frame: what the bots mark on him
    // for one frame ends (evading).
    virtual void SoldierThought(Soldier* soldier) = 0;
    // A blow from source (a projectile, a vehicle, ...) hurt a living soldier
    // whom no player controls.
    virtual void SoldierHurt(Soldier* soldier, PositionedObject* source) = 0;
    // A soldier died; source is the projectile that killed him, or null.
    virtual void SoldierDied(Soldier* soldier, const Projectile* source) = 0;
    // A sticky bomb stuck to the soldier.
    virtual void BombAttached(Soldier* soldier, Projectile* bomb) = 0;

    // --- Vehicles ----------------------------------------------------------------
    // None of `soldiers` hides behind the vehicle any more (it is about to go).
    virtual void ForgetVehicle(const Vehicle* vehicle, const std::vector<Soldier*>& soldiers) = 0;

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
