#pragma once
// A world for the scene code in tests: it hands the scene the lists and
// values a test gives it (terrain, lighting, time of day, viewer, water
// level, the visibility lists).
#include <vector>

#include "core/sys/threads.h"
#include "scene/scene_world.h"

class FakeWorld : public SceneWorld {
public:
    CriticalSection& GetLock() override { return lock; }
    Terrain* GetTerrain() override { return terrain; }
    float GetTimeOfDay() const override { return timeOfDay; }
    const Vector3* GetViewerPosition() override { return &viewer; }
    LightingManager* GetLightingManager() override { return lighting; }
    bool IsUnderWater(const Vector3& point, float* depth) override { return point.z < waterLevel; }
    void GatherTrees(std::vector<CullTree>& out) override { out.insert(out.end(), trees.begin(), trees.end()); }
    void GatherModels(CullModelList list, std::vector<CullModelEntry>& out) override {
        const auto& from = models[static_cast<int>(list)];
        out.insert(out.end(), from.begin(), from.end());
    }
    void GatherScraps(CullScrapList list, std::vector<CullScrap>& out) override {
        const auto& from = scraps[static_cast<int>(list)];
        out.insert(out.end(), from.begin(), from.end());
    }

    CriticalSection lock;
    Terrain* terrain = nullptr;
    LightingManager* lighting = nullptr;
    float timeOfDay = 0.5f;
    float waterLevel = -1e9f;
    Vector3 viewer{0.0f, 0.0f, 0.0f};
    std::vector<CullTree> trees;
    std::vector<CullModelEntry> models[5];
    std::vector<CullScrap> scraps[3];
};

