// The world renderer: pool rebuilds (at once, deferred, double-buffered),
// the console's reload commands, the per-frame static and waver, and the
// renderer's life.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "core/debug/debug_reload.h"
#include "gfx_null/null_backend.h"
#include "scene/world_renderer_fixture.h"
#include "support/eventually.h"

namespace {

int Source(PoolSource s) { return static_cast<int>(s); }

}  // namespace

TEST_F(WorldRendererTest, RebuildFillsEachPoolFromItsSourceInOrder) {
    ModelNode* nodes[6];
    for (int i = 0; i < 6; ++i) {
        nodes[i] = Node({{i, 0, -1, -1}});
        m_world.poolNodes[i].push_back(nodes[i]);
    }
    auto renderer = MakeRenderer();
    renderer->StopThreads();
    renderer->RebuildPoolsNow(kPoolAll);
    const struct {
        RenderPool* pool;
        PoolSource source;
    } pools[] = {{renderer->GetActiveSoldierPool(), PoolSource::Soldiers}, {&renderer->vehiclePool, PoolSource::Vehicles},
                 {&renderer->weaponPool, PoolSource::Weapons},           {&renderer->objectPool, PoolSource::Objects},
                 {&renderer->grenadePool, PoolSource::Grenades},         {&renderer->treePool, PoolSource::Trees}};
    for (const auto& p : pools) {
        ASSERT_EQ(p.pool->entries.size(), 1u) << Source(p.source);
        EXPECT_EQ(p.pool->entries[0].instances, std::vector<ModelNode*>{nodes[Source(p.source)]});
    }
    // A masked rebuild touches only its pools.
    m_world.poolNodes[Source(PoolSource::Vehicles)].push_back(Node({{9, 0, -1, -1}}));
    m_world.poolNodes[Source(PoolSource::Objects)].push_back(Node({{9, 0, -1, -1}}));
    renderer->RebuildPoolsNow(kPoolVehicles);
    EXPECT_EQ(renderer->vehiclePool.entries.size(), 2u);
    EXPECT_EQ(renderer->objectPool.entries.size(), 1u);
    renderer->ClearPools(kPoolAll);
    EXPECT_TRUE(renderer->soldierPoolA.IsEmpty() && renderer->soldierPoolB.IsEmpty());
    EXPECT_TRUE(renderer->vehiclePool.IsEmpty() && renderer->treePool.IsEmpty());
}

TEST_F(WorldRendererTest, SoldierRebuildsAlternateTheBuffers) {
    m_world.poolNodes[Source(PoolSource::Soldiers)].push_back(Node({{0, 0, -1, -1}}));
    auto renderer = MakeRenderer();
    renderer->StopThreads();
    ASSERT_EQ(renderer->GetActiveSoldierPool(), &renderer->soldierPoolA);
    renderer->RebuildPools(kPoolSoldiers, 0);
    EXPECT_EQ(renderer->GetActiveSoldierPool(), &renderer->soldierPoolB);
    EXPECT_EQ(renderer->soldierPoolB.InstanceCount(), 1u);
    EXPECT_TRUE(renderer->soldierPoolA.IsEmpty());
    // The first buffer is refilled by the second rebuild; the other keeps
    // what it had until it is chosen again.
    m_world.poolNodes[Source(PoolSource::Soldiers)].push_back(Node({{1, 0, -1, -1}}));
    renderer->RebuildPools(kPoolSoldiers, 0);
    EXPECT_EQ(renderer->GetActiveSoldierPool(), &renderer->soldierPoolA);
    EXPECT_EQ(renderer->soldierPoolA.InstanceCount(), 2u);
    EXPECT_EQ(renderer->soldierPoolB.InstanceCount(), 1u);
    renderer->RebuildPools(kPoolSoldiers, 0);
    EXPECT_EQ(renderer->GetActiveSoldierPool(), &renderer->soldierPoolB);
    EXPECT_EQ(renderer->soldierPoolB.InstanceCount(), 2u);
}

TEST_F(WorldRendererTest, RequestDefersOnlyTheSoldierPool) {
    m_world.poolNodes[Source(PoolSource::Soldiers)].push_back(Node({{0, 0, -1, -1}}));
    m_world.poolNodes[Source(PoolSource::Grenades)].push_back(Node({{1, 0, -1, -1}}));
    auto renderer = MakeRenderer();
    renderer->StopThreads();
    renderer->RequestPoolRebuild(kPoolSoldiers | kPoolGrenades);
    EXPECT_EQ(renderer->grenadePool.InstanceCount(), 1u);
    EXPECT_EQ(renderer->GetActiveSoldierPool()->InstanceCount(), 0u);
    EXPECT_EQ(renderer->GetPendingMask(), kPoolSoldiers);
    // A thread starting afresh begins with nothing pending (the level load
    // rebuilds every pool before it starts the thread).
    renderer->StartThreads();
    EXPECT_TRUE(Eventually([&] { return renderer->GetPendingMask() == 0u; }));
    EXPECT_EQ(renderer->GetActiveSoldierPool()->InstanceCount(), 0u);
    // The running thread picks a request up on its next pass.
    renderer->RequestPoolRebuild(kPoolSoldiers);
    EXPECT_TRUE(Eventually([&] { return renderer->GetActiveSoldierPool()->InstanceCount() == 1u; }));
    EXPECT_TRUE(Eventually([&] { return renderer->GetPendingMask() == 0u; }));
    // A clear drops a pending request.
    renderer->StopThreads();
    renderer->RequestPoolRebuild(kPoolSoldiers);
    renderer->ClearPools(kPoolSoldiers);
    EXPECT_EQ(renderer->GetPendingMask(), 0u);
}

TEST_F(WorldRendererTest, ConsoleReloadReachesTheRunningRendererOnly) {
    m_world.poolNodes[Source(PoolSource::Trees)].push_back(Node({{0, 0, -1, -1}}));
    {
        auto renderer = MakeRenderer();
        renderer->StopThreads();
        renderer->Update(0.0f);
        EXPECT_EQ(g_WorldRenderer.load(), renderer.get());
        RebuildRenderPoolsNow(kAllRenderPoolsMask);
        EXPECT_EQ(renderer->treePool.InstanceCount(), 1u);
        RequestRenderPoolRebuild(kAllRenderPoolsMask);
        EXPECT_EQ(renderer->GetPendingMask(), kPoolSoldiers);
        EXPECT_EQ(m_world.renderer, renderer.get());
    }
    EXPECT_EQ(g_WorldRenderer.load(), nullptr);
    EXPECT_EQ(m_world.renderer, nullptr);
    RebuildRenderPoolsNow(kAllRenderPoolsMask);  // no renderer: nothing happens
}

TEST_F(WorldRendererTest, PoolThreadRunsOnlyBetweenStartAndStop) {
    auto renderer = MakeRenderer();
    // The renderer owns the shadows, which draw the volume pass through it.
    ASSERT_NE(renderer->shadows, nullptr);
    EXPECT_EQ(renderer->shadows->owner, renderer.get());
    EXPECT_EQ(renderer->shadows->lighting, renderer->lighting);
    EXPECT_TRUE(renderer->IsPoolThreadRunning());
    renderer->StopThreads();
    EXPECT_FALSE(renderer->IsPoolThreadRunning());
    renderer->StartThreads();
    renderer->StartThreads();
    EXPECT_TRUE(renderer->IsPoolThreadRunning());
}

namespace {

// One step of Update: set the inputs, run dt, check the outputs.
struct UpdateStep {
    float shake;
    float waverTarget;
    float dt;
    float staticLevel;
    float waver;  // < 0: only > 0 checked
    bool postActive;
};

struct UpdateCase {
    const char* name;
    bool postAvailable;
    std::vector<UpdateStep> steps;
};

const UpdateCase kUpdateCases[] = {
    {"idle", true, {{0, 0, 0.016f, 0, 0, false}}},
    // A shake of 0.2 keeps the post effect on for 0.4 s.
    {"shake", true, {{0.2f, 0, 0.1f, 0.15f, 0, true}, {0, 0, 0.25f, 0.025f, 0, true}, {0, 0, 0.1f, 0, 0, false}}},
    {"static clamps", true, {{5.0f, 0, 0.0f, 1.0f, 0, true}}},
    {"waver eases in", true, {{0, 0.5f, 0.1f, 0, 0.25f, true}}},
    {"not available", false, {{0.2f, 0.5f, 0.1f, 0.15f, 0.25f, false}}},
};

class UpdateTable : public WorldRendererTest, public ::testing::WithParamInterface<UpdateCase> {};

}  // namespace

TEST_P(UpdateTable, StaticAndWaver) {
    const UpdateCase& c = GetParam();
    auto renderer = MakeRenderer();
    renderer->postAvailable = c.postAvailable;
    for (const UpdateStep& s : c.steps) {
        m_world.cameraShake = s.shake;
        renderer->SetWaverTarget(s.waverTarget);
        renderer->Update(s.dt);
        EXPECT_NEAR(renderer->staticLevel, s.staticLevel, 1e-5f) << c.name;
        EXPECT_NEAR(renderer->waver, s.waver, 1e-5f) << c.name;
        EXPECT_EQ(renderer->postActive != 0, s.postActive) << c.name;
        EXPECT_EQ(m_world.cameraShake, 0.0f) << c.name << ": the shake is taken";
    }
}

INSTANTIATE_TEST_SUITE_P(Table, UpdateTable, ::testing::ValuesIn(kUpdateCases));

TEST_F(WorldRendererTest, WaverReachesTargetInASecondAndSnapsToZero) {
    CopyShaders();
    auto renderer = MakeRenderer();
    renderer->SetWaverTarget(0.5f);
    for (int i = 0; i < 60; ++i) renderer->Update(1.0f / 60.0f);
    EXPECT_NEAR(renderer->waver, 0.5f, 0.005f);
    EXPECT_TRUE(renderer->postActive);
    renderer->SetWaverTarget(0.0f);
    int frames = 0;
    while (renderer->waver > 0.0f && frames < 1000) {
        renderer->Update(1.0f / 60.0f);
        ++frames;
        if (renderer->waver > 0.0f) {
            EXPECT_GE(renderer->waver, 0.005f);
        }
    }
    EXPECT_EQ(renderer->waver, 0.0f);
    EXPECT_FALSE(renderer->postActive);
    renderer->AddStatic(0.3f);
    EXPECT_FLOAT_EQ(renderer->staticLevel, 0.3f);
}

// The pool thread refills the soldier pool while the main thread draws and
// changes the soldier list under the world lock (run under the thread
// sanitizer too).
TEST_F(WorldRendererTest, DrawingWhileThePoolThreadRebuildsSoldiers) {
    std::vector<ModelNode*> soldiers;
    for (int i = 0; i < 16; ++i) soldiers.push_back(Node({{i % 3, 0, i % 2, -1}}));
    auto renderer = MakeRenderer();
    // The thread drops what is pending when it starts; a request it has
    // taken shows that it has (Wine may start it late on a busy machine).
    renderer->RequestPoolRebuild(kPoolSoldiers);
    ASSERT_TRUE(Eventually([&] { return renderer->GetPendingMask() == 0u; }));
    auto& list = m_world.poolNodes[Source(PoolSource::Soldiers)];
    for (int frame = 0; frame < 150; ++frame) {
        {
            ScopedLock world(m_world.lock);
            list.assign(soldiers.begin(), soldiers.begin() + 1 + frame % 16);
        }
        renderer->RequestPoolRebuild(kPoolSoldiers);
        ScopedLock render(g_RenderLock);
        NullClearLog();
        renderer->RenderScene(0, false, false);
        const size_t drawn = static_cast<size_t>(renderer->poolDrawCalls);
        EXPECT_LE(drawn, soldiers.size());
        if (frame % 10 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(Eventually([&] { return renderer->GetPendingMask() == 0u; }));
    renderer->StopThreads();
    EXPECT_EQ(renderer->GetActiveSoldierPool()->InstanceCount(), list.size());
}
