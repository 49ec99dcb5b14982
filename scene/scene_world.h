#pragma once
// What the scene code reads of the world it draws, lights and culls. The
// world container implements this; the scene keeps a pointer to it that
// may be null (no world: nothing to walk, no terrain, default values).
//
// Threads: the visibility thread calls the Gather functions with the lock
// held; everything else is called on the main thread.
#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "core/math/types.h"

class CollisionBody;
class CollisionInstance;
class CriticalSection;
class Soldier;
class LightingManager;
class Model;
class ModelNode;
class Terrain;
class Tree;
class ParticleManager;
class VisibilityUpdater;
class WorldRenderer;

// The lists the visibility passes walk, one entry per world object.
struct CullTree {
    const CollisionBody* body;       // its bounding sphere is tested
    std::atomic<uint8_t>* culled;    // 1 outside the view
};

struct CullModelEntry {
    CollisionBody* body;
    Model* model;
};

struct CullScrap {
    ModelNode* node;
    CollisionInstance* collision;
};

// One object that darkens the ground under it (see the shadow manager).
struct ShadowCaster {
    Vector3 position{0.0f, 0.0f, 0.0f};
    float health = 1.0f;                  // soldiers: at or below 0, no blob in mode 1
    ModelNode* root = nullptr;            // its model's root (scraps: the scrap's node)
    const CollisionBody* body = nullptr;  // generic objects: their collision body
};

// Soldiers, then each soldier's carried weapons in soldier order, and so on.
enum class ShadowCasterList { Soldiers, SoldierScraps, CarriedWeapons, Weapons, Objects, Vehicles };

enum class CullModelList { Soldiers, Vehicles, Objects, Grenades, Weapons };
enum class CullScrapList { Soldiers, Vehicles, Objects };

// The sources of the six render pools.
enum class PoolSource { Soldiers, Vehicles, Weapons, Objects, Grenades, Trees };

// A projectile as the scene pass draws it.
struct SceneProjectile {
    Model* model;
    Vector3 position;
};

// One water area: four corners in their stored order.
struct SceneWaterQuad {
    Vector3 corners[4];
};

// Every hook is pure: a world that leaves one unanswered does not build.
// Tests' worlds start from tests/support/fake_scene_world.h.
class SceneWorld {
public:
    virtual ~SceneWorld() = default;

    // The world lock: whatever changes the object lists holds it.
    virtual CriticalSection& GetLock() = 0;

    virtual Terrain* GetTerrain() = 0;
    // 0..1: 0 midnight, 0.5 noon.
    virtual float GetTimeOfDay() const = 0;
    // The local player's position, else the world's last viewer position.
    virtual const Vector3* GetViewerPosition() = 0;
    // The lighting manager of the world's renderer; null without one.
    virtual LightingManager* GetLightingManager() = 0;
    // Below the surface of one of the world's water areas.
    virtual bool IsUnderWater(const Vector3& point, float* depth) = 0;
    // The world's visibility updater; null when it has none.
    virtual VisibilityUpdater* GetVisibilityUpdater() = 0;
    // The world's trees in creation order (main thread); null for none.
    virtual const std::list<Tree*>* GetTrees() = 0;

    // Main thread: append the casters of that list, in list order.
    virtual void GatherShadowCasters(ShadowCasterList list, std::vector<ShadowCaster>& out) = 0;

    // Scenery. The world takes the tree into its list under its lock and
    // returns it; a world that keeps no trees returns null (the tree goes).
    virtual Tree* AddTree(std::unique_ptr<Tree> tree) = 0;
    // A generic object from a model file, placed and turned; its model, or
    // null when the world made none.
    virtual Model* CreateGenericObject(const std::string& path, const Vector3& position, float yaw) = 0;

    // Called with the lock held: append the entries of that list to out.
    virtual void GatherTrees(std::vector<CullTree>& out) = 0;
    virtual void GatherModels(CullModelList list, std::vector<CullModelEntry>& out) = 0;
    virtual void GatherScraps(CullScrapList list, std::vector<CullScrap>& out) = 0;

    // The render pools and the scene pass. GatherPoolNodes does not lock:
    // pool rebuilds call it with the lock held (on the pool-rebuild thread
    // too); the scene pass's shadow form calls it on the main thread without
    // the lock, as the lists change on that thread only. It appends, in
    // order:
    // Soldiers: every soldier's model root, then every soldier scrap's node;
    // Vehicles: every vehicle's root, then every vehicle scrap's node;
    // Weapons: for every soldier the roots of the weapons it carries, then
    //   the roots of the weapons lying in the world;
    // Objects: every generic object's root, then every object scrap's node;
    // Grenades: the root of every grenade; Trees: the root of every tree.
    // A world that frees soldier or scrap nodes rebuilds pool bit 0x01 at
    // once (WorldRenderer::RebuildPoolsNow) before the next draw.
    virtual void GatherPoolNodes(PoolSource source, std::vector<ModelNode*>& out) = 0;
    // Main thread: projectiles of the projectile manager, in list order.
    virtual void GatherProjectiles(std::vector<SceneProjectile>& out) = 0;
    // Main thread: the level's water areas in list order.
    virtual void GatherWaterQuads(std::vector<SceneWaterQuad>& out) = 0;
    // The world's particle manager; null without one.
    virtual ParticleManager* GetParticleManager() = 0;
    // Draws the world's global model (after the soldier pool).
    virtual void DrawGlobalModel() = 0;
    // Reads the game camera's shake and sets it to 0.
    virtual float TakeCameraShake() = 0;
    // The local player's position and collision radius; false without one.
    virtual bool GetLocalPlayerSphere(Vector3* position, float* radius) = 0;
    // Where the shooter's current weapon fires from; false when it has none.
    virtual bool GetShooterMuzzlePoint(Soldier* shooter, Vector3* out) = 0;
    // The renderer drawing this world (null when it goes away).
    virtual void SetWorldRenderer(WorldRenderer* renderer) = 0;
};
