#pragma once
// The bot half of a soldier: his squad, target, waypoint and the marks of
// what he is doing, and what a bot does with them (ai/soldier_bot_*.cpp):
// look around, choose a target, aim and fire, move, steer. Every soldier of
// a world with bots points to one (Soldier::ai); the director makes it, and
// a new one each time the soldier is set up.
// Threads: main thread only.
#include <cstdint>

#include "core/math/types.h"

class BotSquad;
class PositionedObject;
class Projectile;
class Soldier;

// Bot movement and state flag bits.
enum BotMoveFlag : uint8_t {
    kBotMoving = 0x01,
    kBotHasWaypoint = 0x02,
    kBotEvading = 0x04,
    kBotOnSquadPath = 0x08,
    kBotAlerted = 0x10,
    kBotToHideSpot = 0x20,
    kBotVehicleCover = 0x40,
    kBotCatchingUp = 0x80
};
enum BotStateFlag : uint8_t {
    kBotPeekSide = 0x01,
    kBotWantsFire = 0x02,
    kBotHurt = 0x04,
    kBotBombAttached = 0x08,
    kBotClosing = 0x10,
    kBotCollector = 0x20
};

constexpr float kBotAimError = 0.0005f;

struct SoldierBot {
    explicit SoldierBot(Soldier& owner) : soldier(owner) {}
    SoldierBot(const SoldierBot&) = delete;
    SoldierBot& operator=(const SoldierBot&) = delete;

    // --- Perception (soldier_bot_perception.cpp) ----------------------------------
    void GetLookDirection(Vector3* out) const;
    bool CanSee(const Vector3* point) const;
    bool HasLineOfSight(Soldier* other);
    void ChooseTarget();
    void LookAround();
    // A blow from source (null for none) to the living soldier.
    void ReactToAttack(PositionedObject* source);

    // --- Aim and fire (soldier_bot_aim.cpp) -------------------------------------------
    void AimAndFire(float dt);
    bool HasClearShot(const Vector3* toTarget, int weaponKind, float dirX, float dirY, float dirZ, float distance);

    // --- Moves (soldier_bot_think.cpp, soldier_bot_move.cpp, soldier_bot_steer.cpp) ---
    void BotThink(float dt);
    void CombatMovement(Vector3* move);
    void Regroup();
    bool CheckMoveBlocked(Vector3* move);
    void Steer(const Vector3* ahead, const Vector3* side, Vector3* move);
    void EvadeProjectiles(Vector3* move);
    void MoveWithAttachedBomb(Vector3* move);
    bool SeekBodyPart(Vector3* move);
    void ApproachFromBehind(Vector3* out);

    Soldier& soldier;

    // --- Bot state --------------------------------------------------------------------
    BotSquad* squad = nullptr;
    Soldier* target = nullptr;
    Vector3 waypoint{0.0f, 0.0f, 0.0f};
    uint8_t moveFlags = 0;
    uint8_t stateFlags = 0;
    float followDistSq = 0.0f;
    int pathNode = 0;
    uint32_t seenMask = 0;
    uint8_t countdown = 0;
    uint8_t dodgeWait = 0;
    Vector3 alertDir{0.0f, 0.0f, 0.0f};
    void* cover = nullptr;  // an Obstacle or a Vehicle (kBotVehicleCover)
    Projectile* threatProjectile = nullptr;
    float aimError = kBotAimError;
    float fireCooldown = 0.0f;
};
