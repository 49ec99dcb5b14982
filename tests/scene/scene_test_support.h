#pragma once
// Shared fixture of the scene tests: a scratch working folder (caches land
// in its gen\ folder), the recording renderer, the model-node and
// collision pools; settings and cached models are put back after each test.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/debug/debug_states.h"
#include "core/settings/settings.h"
#include "core/sys/threads.h"
#include "support/fake_scene_world.h"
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

::testing::AssertionResult Near(const Vector3& expected, const Vector3& actual, float tolerance);
