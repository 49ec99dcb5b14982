// The world's calls on its attached renderer. Each does nothing for a null
// renderer, so a world without one (tests, the dedicated tools) runs alike.
#include "world/world_renderer_link.h"

#include "scene/lighting_manager.h"
#include "scene/render/world_renderer.h"
#include "scene/shadows/shadow_manager.h"

void RendererStopThreads(WorldRenderer* renderer) {
    if (renderer) renderer->StopThreads();
}

void RendererStartThreads(WorldRenderer* renderer) {
    if (renderer) renderer->StartThreads();
}

bool RendererThreadsRunning(WorldRenderer* renderer) { return renderer && renderer->IsPoolThreadRunning(); }

void RendererClearPools(WorldRenderer* renderer, unsigned mask) {
    if (renderer) renderer->ClearPools(mask);
}

void RendererClearTreeBillboards(WorldRenderer* renderer) {
    if (renderer) renderer->ClearTreeBillboards();
}

void RendererRequestPoolRebuild(WorldRenderer* renderer, unsigned mask) {
    if (renderer) renderer->RequestPoolRebuild(mask);
}

void RendererRebuildPoolsNow(WorldRenderer* renderer, unsigned mask) {
    if (renderer) renderer->RebuildPoolsNow(mask);
}

void RendererUpdate(WorldRenderer* renderer, float dt) {
    if (renderer) renderer->Update(dt);
}

void RendererSetWaverTarget(WorldRenderer* renderer, float target) {
    if (renderer) renderer->SetWaverTarget(target);
}

LightingManager* RendererGetLightingManager(WorldRenderer* renderer) {
    return renderer ? renderer->lighting : nullptr;
}

void RendererDetachWorld(WorldRenderer* renderer) {
    if (!renderer) return;
    // Every part of the renderer that reads the world forgets it, so a
    // renderer outliving its world draws nothing of it.
    renderer->StopThreads();
    renderer->world = nullptr;
    renderer->treeBillboards.world = nullptr;
    if (renderer->lighting) renderer->lighting->world = nullptr;
    if (renderer->shadows) renderer->shadows->world = nullptr;
}
