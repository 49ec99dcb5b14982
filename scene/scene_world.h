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
class LightingManager;
class Model;
class ModelNode;
class Terrain;
class Tree;
class VisibilityUpdater;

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

class SceneWorld {
public:
    virtual ~SceneWorld() = default;

    // The world lock: whatever changes the object lists holds it.
    virtual CriticalSection& GetLock() = 0;

    virtual Terrain* GetTerrain() { return nullptr; }
    // 0..1, 0.5 at noon.
    virtual float GetTimeOfDay() const { return 0.5f; }
    // The local player's position, else the world's listener position.
    virtual const Vector3* GetViewerPosition() { return &m_origin; }
    // The lighting manager of the world's renderer; null without one.
    virtual LightingManager* GetLightingManager() { return nullptr; }
    // Below the surface of one of the world's water areas.
    virtual bool IsUnderWater(const Vector3& point, float* depth) { return false; }
    // The world's visibility updater; null when it has none.
    virtual VisibilityUpdater* GetVisibilityUpdater() { return nullptr; }
    // The world's trees in creation order (main thread); null for none.
    virtual const std::list<Tree*>* GetTrees() { return nullptr; }

    // Main thread: append the casters of that list, in list order.
    virtual void GatherShadowCasters(ShadowCasterList list, std::vector<ShadowCaster>& out) {}

    // Scenery. The world takes the tree into its list under its lock and
    // returns it; a world that keeps no trees returns null (the tree goes).
    virtual Tree* AddTree(std::unique_ptr<Tree> tree);
    // A generic object from a model file, placed and turned; its model, or
    // null when the world made none.
    virtual Model* CreateGenericObject(const std::string& path, const Vector3& position, float yaw) {
        return nullptr;
    }

    // Called with the lock held: append the entries of that list to out.
    virtual void GatherTrees(std::vector<CullTree>& out) {}
    virtual void GatherModels(CullModelList list, std::vector<CullModelEntry>& out) {}
    virtual void GatherScraps(CullScrapList list, std::vector<CullScrap>& out) {}

private:
    Vector3 m_origin{0.0f, 0.0f, 0.0f};
};
