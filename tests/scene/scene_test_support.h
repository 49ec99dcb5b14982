#pragma once
// Shared fixture of the scene tests: a scratch working folder (caches land
// in its gen\ folder), the model-node and collision pools, and a fake world
// that hands the scene the lists and values a test gives it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/debug/debug_states.h"
#include "core/settings/settings.h"
#include "core/sys/threads.h"
#include "scene/scene_world.h"
#include "support/scratch_dir.h"

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::unique_ptr<ScratchDir> m_scratch;
    std::unique_ptr<ScopedWorkingDir> m_workingDir;
    Settings m_settings{};  // put back after each test
};

// A console exists for the scope, so that debug states can be switched
// and watched values read.
class ScopedDebugPane {
public:
    explicit ScopedDebugPane(const std::string& historyFile);
    ~ScopedDebugPane();
    ScopedDebugPane(const ScopedDebugPane&) = delete;
    ScopedDebugPane& operator=(const ScopedDebugPane&) = delete;
    // The int value of a watched value; -1 when there is none.
    int HookInt(const std::string& name) const;
    float HookFloat(const std::string& name) const;
    void Set(DebugState state, bool on);
};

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

::testing::AssertionResult Near(const Vector3& expected, const Vector3& actual, float tolerance);
