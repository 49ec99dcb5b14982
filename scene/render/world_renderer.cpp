// The world renderer's life, its threads, its pools and its per-frame
// update.
#include "scene/render/world_renderer.h"

#include <algorithm>
#include <memory>

#include "core/debug/debug_pane.h"
#include "core/debug/debug_reload.h"
#include "core/settings/settings.h"
#include "gfx/camera/camera.h"
#include "gfx/models/model_node.h"
#include "platform/time.h"
#include "scene/lighting_manager.h"
#include "scene/sky.h"

std::atomic<WorldRenderer*> g_WorldRenderer{nullptr};

namespace {

constexpr int kPoolPeriodSeveralMs = 15;
constexpr int kPoolPeriodOneMs = 25;
constexpr float kStaticDecay = 0.5f;
constexpr float kWaverEase = 5.0f;
constexpr float kWaverFloor = 0.005f;

// Hook for the reload commands; with no running renderer it does nothing. This one rebuilds on the
// calling thread, while ReloadAsync leaves the soldiers to the pool thread.
void ReloadNow(int mask) {
    if (WorldRenderer* r = g_WorldRenderer.load(std::memory_order_acquire))
        r->RebuildPoolsNow(static_cast<uint32_t>(mask));
}

void ReloadAsync(int mask) {
    if (WorldRenderer* r = g_WorldRenderer.load(std::memory_order_acquire))
        r->RequestPoolRebuild(static_cast<uint32_t>(mask));
}

}  // namespace

WorldRenderer::WorldRenderer(SceneWorld* w) : world(w), treeBillboards(w) {
    // The lighting comes first because the shadow manager and the sky are given its pointer. The
    // threads start last, when the members they work on are ready.
    lighting = new LightingManager(world);
    CreateShadowManager();
    sky = new Sky(lighting);
    if (world) world->SetWorldRenderer(this);
    SetRenderPoolReloadHooks(ReloadNow, ReloadAsync);
    LoadShaders();
    StartThreads();
}

WorldRenderer::~WorldRenderer() {
    // The pool thread goes first, since it uses the pools, the locks and the world through this
    // object. The sky and the shadow manager go before the lighting they were given.
    delete poolThread;
    poolThread = nullptr;
    if (lighting) lighting->StopLightmapThread();
    delete sky;
    sky = nullptr;
    DestroyShadowManager();
    delete lighting;
    lighting = nullptr;
    if (world) world->SetWorldRenderer(nullptr);
    // The console must not reach a renderer that is gone.
    WorldRenderer* self = this;
    // Clears the pointer only if it still names this renderer; a newer one that has already run
    // Update keeps its place.
    g_WorldRenderer.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);
}

void WorldRenderer::StartThreads() {
    if (!poolThread) poolThread = new Thread(PoolThreadProc, "pool rebuild thread", this);
    if (lighting && g_Settings.shaderQuality != 0) lighting->StartLightmapThread();
}

void WorldRenderer::StopThreads() {
    delete poolThread;
    poolThread = nullptr;
    if (lighting) lighting->StopLightmapThread();
}

void WorldRenderer::PoolThreadProc(Thread* thread, void* user) {
    WorldRenderer* self = static_cast<WorldRenderer*>(user);
    const unsigned period = static_cast<unsigned>(ThreadPeriodMs(kPoolPeriodSeveralMs, kPoolPeriodOneMs));
    self->pendingMask.store(0, std::memory_order_release);
    while (!thread->StopRequested()) {
        if (self->pendingMask.load(std::memory_order_acquire) != 0) {
            for (int bit = 0; bit < 32; ++bit) {
                const uint32_t m = 1u << bit;
                // The mask is read again for each bit, so a pool that was rebuilt or cleared in
                // the meantime is not built a second time.
                if (self->pendingMask.load(std::memory_order_acquire) & m) self->RebuildPools(m, 1);
            }
        }
        PlatformSleep(period);
    }
}

void WorldRenderer::ClearPools(uint32_t mask) {
    ScopedLock pools(poolLock);
    // Clearing a pool also cancels a waiting rebuild of it.
    pendingMask.fetch_and(~mask, std::memory_order_acq_rel);
    if (mask & kPoolSoldiers) {
        // Emptied outside the swap lock: releases take the render lock.
        RenderPool a, b;
        {
            std::lock_guard<std::mutex> swap(soldierSwapLock);
            a.Swap(soldierPoolA);
            b.Swap(soldierPoolB);
        }
    }
    if (mask & kPoolVehicles) vehiclePool.Clear();
    if (mask & kPoolWeapons) weaponPool.Clear();
    if (mask & kPoolObjects) objectPool.Clear();
    if (mask & kPoolGrenades) grenadePool.Clear();
    if (mask & kPoolTrees) treePool.Clear();
}

void WorldRenderer::FillPool(RenderPool& pool, PoolSource source) {
    std::vector<ModelNode*> nodes;
    if (world) world->GatherPoolNodes(source, nodes);
    for (ModelNode* node : nodes) pool.Build(node);
}

// The slow gathering and building work on a local pool, so drawing waits only for the swap. If A
// is active, B receives the new contents and becomes active, and A keeps the old ones until the
// next rebuild.
void WorldRenderer::RebuildSoldierPool() {
    RenderPool fresh;
    FillPool(fresh, PoolSource::Soldiers);
    {
        std::lock_guard<std::mutex> swap(soldierSwapLock);
        RenderPool* active = activeSoldierPool.load(std::memory_order_relaxed);
        RenderPool* target = active == &soldierPoolA ? &soldierPoolB : &soldierPoolA;
        target->Swap(fresh);
        activeSoldierPool.store(target, std::memory_order_release);
    }
    // fresh now holds the old contents of the filled buffer; they are
    // released here, outside the swap lock.
}

void WorldRenderer::RebuildPools(uint32_t mask, int /*second*/) {
    ScopedLock pools(poolLock);
    ScopedLock worldLock(world ? &world->GetLock() : nullptr);
    // The soldiers are left out because their active buffer must stay drawable until the swap. The
    // other pools are emptied first, as FillPool only adds.
    ClearPools(mask & ~kPoolSoldiers);
    // The bits are cleared before the filling starts, so a request that arrives during it sets its
    // bit again and leads to another rebuild instead of being lost.
    pendingMask.fetch_and(~mask, std::memory_order_acq_rel);
    if (mask & kPoolSoldiers) RebuildSoldierPool();
    if (mask & kPoolGrenades) FillPool(grenadePool, PoolSource::Grenades);
    if (mask & kPoolWeapons) FillPool(weaponPool, PoolSource::Weapons);
    if (mask & kPoolVehicles) FillPool(vehiclePool, PoolSource::Vehicles);
    if (mask & kPoolObjects) FillPool(objectPool, PoolSource::Objects);
    if (mask & kPoolTrees) FillPool(treePool, PoolSource::Trees);
}

void WorldRenderer::RebuildPoolsNow(uint32_t mask) { RebuildPools(mask, 0); }

// Splits the mask: 0x09 rebuilds the objects (0x08) at once on the calling thread and leaves the
// soldiers (0x01) for the pool thread's next round.
void WorldRenderer::RequestPoolRebuild(uint32_t mask) {
    if (mask & ~kPoolSoldiers) RebuildPools(mask & ~kPoolSoldiers, 0);
    pendingMask.fetch_or(mask & kPoolSoldiers, std::memory_order_acq_rel);
}

void WorldRenderer::DrawSoldierPool() {
    std::lock_guard<std::mutex> swap(soldierSwapLock);
    DrawPool(*activeSoldierPool.load(std::memory_order_acquire));
    // The device must not keep pointing at handles of a buffer the pool
    // thread may free once the lock is left.
    GfxUnbindVertexBuffer();
    GfxUnbindIndexBuffer();
}

void WorldRenderer::Update(float dt) {
    g_WorldRenderer.store(this, std::memory_order_release);
    if (Camera* camera = GetCurrentCamera())
        if (g_DebugPane.load(std::memory_order_acquire)) DebugPane::SetHookVector3(*camera->GetPosition(), "campos");
    time += dt;
    if (sky) sky->Update(dt);
    treeBillboards.Update();
    if (lighting) lighting->Update(dt);
    UpdateShadowManager(dt);

    if (world) staticLevel += world->TakeCameraShake();
    // Static fades by 0.5 a second, so a full level of 1 is gone after two seconds. The clamp also
    // limits what shakes and AddStatic have piled up.
    staticLevel = std::clamp(staticLevel - dt * kStaticDecay, 0.0f, 1.0f);
    postActive = staticLevel > 0.0f;

    // Closes a share of the gap on each update: with dt 0.02 that is a tenth, so a waver of 0 with
    // a target of 1 becomes 0.1.
    waver += (waverTarget - waver) * dt * kWaverEase;
    // Easing towards 0 only gets closer and closer, so small values are cut to 0; otherwise the
    // post pass would stay on long after the effect had faded.
    if (waver < kWaverFloor) waver = 0.0f;
    if (waver > 0.0f) postActive = 1;
    // Decided anew on each update, so a Begin that failed in PreRender turns the effect off for
    // that frame only.
    postActive = postAvailable && postActive;

    SyncDebugBoxes();
}

void WorldRenderer::ClearTreeBillboards() { treeBillboards.Clear(); }
