/*
 * Gives scene tests a scratch working folder, a null renderer, model node and collision pools, and
 * puts the settings back afterwards. SetUp enters the folder before starting the renderer and
 * creating the pools; TearDown clears cached models while both still exist. The pane helper works
 * on the global debug pane, so its lookups see hooks that the tested code registered.
 */
#include "scene/scene_test_support.h"

#include <cmath>

#include "core/debug/debug_pane.h"
#include "core/settings/settings.h"
#include "gfx/models/model_startup.h"
#include "physics/collision_pools.h"
#include "support/null_renderer_fixture.h"

void SceneTest::SetUp() {
    m_scratch = std::make_unique<ScratchDir>();
    m_workingDir = std::make_unique<ScopedWorkingDir>(m_scratch->Path());
    ASSERT_TRUE(m_workingDir->Active());
    ASSERT_TRUE(StartNullRenderer());
    CreateModelNodePool();
    CreateCollisionPools();
    m_settings = g_Settings;
}

void SceneTest::TearDown() {
    g_Settings = m_settings;
    // Models are cached by path: the next test's files may differ.
    ClearModelCache();
    DestroyCollisionPools();
    StopNullRenderer();
    // The working folder is left before the scratch folder is deleted, as some platforms refuse to
    // remove the current one.
    m_workingDir.reset();
    m_scratch.reset();
}

ScopedDebugPane::ScopedDebugPane(const std::string& historyFile) { CreateDebugPane(historyFile); }

ScopedDebugPane::~ScopedDebugPane() { DestroyDebugPane(); }

// Returns -1 both without a pane and without an int hook of that name.
int ScopedDebugPane::HookInt(const std::string& name) const {
    DebugPane* pane = g_DebugPane.load();
    if (!pane) return -1;
    for (const DebugHook& hook : pane->GetHooks())
        if (hook.name == name && hook.type == kDebugHookInt) return hook.value.intValue;
    return -1;
}

float ScopedDebugPane::HookFloat(const std::string& name) const {
    DebugPane* pane = g_DebugPane.load();
    if (!pane) return -1.0f;
    for (const DebugHook& hook : pane->GetHooks())
        if (hook.name == name && hook.type == kDebugHookFloat) return hook.value.floatValue;
    return -1.0f;
}

void ScopedDebugPane::Set(DebugState state, bool on) {
    if (DebugPane* pane = g_DebugPane.load()) pane->SetState(state, on);
}

::testing::AssertionResult Near(const Vector3& e, const Vector3& a, float tolerance) {
    // The tolerance is inclusive and applies per axis; a NaN fails every comparison.
    if (std::fabs(e.x - a.x) <= tolerance && std::fabs(e.y - a.y) <= tolerance && std::fabs(e.z - a.z) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "expected (" << e.x << ", " << e.y << ", " << e.z << "), got (" << a.x
                                         << ", " << a.y << ", " << a.z << ")";
}
