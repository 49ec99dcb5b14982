/*
 * Answers scene queries from public fields that a test writes directly. The Gather calls that have
 * a list behind them append to the caller's vector and keep what it already holds, while the
 * pointer getters expose the live fields or objects set by the test. No query takes the lock
 * itself, so code that changes a list while another thread may gather it has to agree with that
 * thread on holding the lock. Some calls also change the fake: pool gathers are counted, the
 * camera shake is used up and the renderer is remembered.
 */
#pragma once
// A world for the scene code in tests: it hands the scene the lists and
// values a test gives it (terrain, lighting, time of day, viewer, water
// level, the visibility lists). Tests that need more derive from it; what
// no test sets answers as an empty world would.
#include <atomic>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "core/sys/threads.h"
#include "scene/scene_world.h"
#include "scene/trees/tree.h"

class FakeWorld : public SceneWorld {
public:
    CriticalSection& GetLock() override { return lock; }
    Terrain* GetTerrain() override { return terrain; }
    float GetTimeOfDay() const override { return timeOfDay; }
    const Vector3* GetViewerPosition() override { return &viewer; }
    LightingManager* GetLightingManager() override { return lighting; }
    // A point exactly at the water level counts as above it. The depth output is left unwritten
    // whatever the answer.
    bool IsUnderWater(const Vector3& point, float* depth) override { return point.z < waterLevel; }
    VisibilityUpdater* GetVisibilityUpdater() override { return visibility; }
    void GatherShadowCasters(ShadowCasterList list, std::vector<ShadowCaster>& out) override {}
    // The tree passed in is destroyed with the parameter; the null result tells the caller that
    // nothing was kept.
    Tree* AddTree(std::unique_ptr<Tree> tree) override { return nullptr; }
    Model* CreateGenericObject(const std::string& path, const Vector3& position, float yaw) override {
        return nullptr;
    }
    void GatherTrees(std::vector<CullTree>& out) override { out.insert(out.end(), trees.begin(), trees.end()); }
    void GatherModels(CullModelList list, std::vector<CullModelEntry>& out) override {
        const auto& from = models[static_cast<int>(list)];
        out.insert(out.end(), from.begin(), from.end());
    }
    void GatherScraps(CullScrapList list, std::vector<CullScrap>& out) override {
        const auto& from = scraps[static_cast<int>(list)];
        out.insert(out.end(), from.begin(), from.end());
    }

    void GatherPoolNodes(PoolSource source, std::vector<ModelNode*>& out) override {
        const auto& from = poolNodes[static_cast<int>(source)];
        out.insert(out.end(), from.begin(), from.end());
        // Counted after the nodes are appended, and also when the source's list is empty.
        ++poolGathers[static_cast<int>(source)];
    }
    void GatherProjectiles(std::vector<SceneProjectile>& out) override {
        out.insert(out.end(), projectiles.begin(), projectiles.end());
    }
    void GatherWaterQuads(std::vector<SceneWaterQuad>& out) override {
        out.insert(out.end(), water.begin(), water.end());
    }
    // With no trees the answer is null, not a pointer to an empty list.
    const std::list<Tree*>* GetTrees() override { return drawnTrees.empty() ? nullptr : &drawnTrees; }
    ParticleManager* GetParticleManager() override { return particles; }
    // Reading uses the shake up: after a test sets 0.2, the first call returns 0.2 and the next
    // returns 0.
    float TakeCameraShake() override {
        const float value = cameraShake;
        cameraShake = 0.0f;
        return value;
    }
    void DrawGlobalModel() override {}
    bool GetLocalPlayerSphere(Vector3* position, float* radius) override { return false; }
    bool GetShooterMuzzlePoint(Soldier* shooter, Vector3* out) override { return false; }
    void SetWorldRenderer(WorldRenderer* r) override { renderer = r; }

    CriticalSection lock;
    // These pointers are not owned: the test keeps the objects alive and frees them.
    Terrain* terrain = nullptr;
    LightingManager* lighting = nullptr;
    VisibilityUpdater* visibility = nullptr;
    float timeOfDay = 0.5f;
    // So far down that no point at ordinary heights is under water until a test raises it.
    float waterLevel = -1e9f;
    Vector3 viewer{0.0f, 0.0f, 0.0f};
    std::vector<CullTree> trees;
    std::vector<CullModelEntry> models[5];
    std::vector<CullScrap> scraps[3];
    std::vector<ModelNode*> poolNodes[6];    // by PoolSource
    // Atomic, so a test can read a count while another thread gathers.
    std::atomic<int> poolGathers[6] = {};
    std::vector<SceneProjectile> projectiles;
    std::vector<SceneWaterQuad> water;
    std::list<Tree*> drawnTrees;
    ParticleManager* particles = nullptr;
    float cameraShake = 0.0f;
    WorldRenderer* renderer = nullptr;
};

