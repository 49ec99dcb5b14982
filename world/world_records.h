#pragma once
// The plain records a world owns beside its objects: torn-off body parts,
// spawn records, the per-side scores and the level's areas.
#include <cstdint>
#include <list>
#include <vector>

#include "core/math/types.h"
#include "physics/rigid_body.h"

class ModelNode;
class Soldier;
class CollisionInstance;

// The bits of the section mask World::LoadLevel takes.
namespace LevelLoadMask {
constexpr uint8_t kAll = 255;
constexpr uint8_t kTerrain = 1;
constexpr uint8_t kSoldiers = 2;
constexpr uint8_t kGeneric = 4;
constexpr uint8_t kDroppedItems = 8;
constexpr uint8_t kVehicles = 16;
constexpr uint8_t kSpawns = 32;
}  // namespace LevelLoadMask

// A body part torn off a soldier. While burnTime is above 0 the part smokes
// and cannot be picked up.
struct LooseBodyPart {
    ModelNode* node = nullptr;  // a subtree of the soldier's model
    RigidBody body;             // body.position is the part's position
    CollisionInstance* collision = nullptr;
    int soldierType = 0;  // of its former owner
    float burnTime = 3.0f;
};

struct PendingSpawn {
    float timeLeft = 0.0f;
    Soldier* soldier = nullptr;
};

struct SpawnRecord {
    std::vector<Vector3> points;  // at least one
    int side = 0;
    float interval = 0.0f;  // seconds
    int remaining = 0;      // never below 0
    std::list<PendingSpawn> pending;
};

// One entry per side in each. A team kill is a kill whose killer is on the
// victim's side, killing oneself included.
struct ScoreRecord {
    std::vector<int> kills;
    std::vector<int> deaths;
    std::vector<int> teamKills;
};

struct WaterQuad {
    Vector3 corners[4];
};
// The density is kept only so that a saved level writes it back.
struct GrassArea {
    Vector3 corners[4];
    float density = 0.0f;
};
struct TreeArea {
    Vector3 corners[4];
    float density = 0.0f;
};

// Below the surface of one of the quads: strictly lower than the quad's
// centre and strictly inside its rectangle (turned by the yaw of its first
// edge). depth, when given, gets the smallest depth below such a quad.
bool IsPointInWater(const std::vector<WaterQuad*>& quads, const Vector3& point, float* depth);
