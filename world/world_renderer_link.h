#pragma once
// The calls the world makes on its attached world renderer, in one place,
// so world code needs none of the renderer's headers. Each does nothing for
// a null renderer.
#include <cstdint>

class LightingManager;
class WorldRenderer;

// The six render pools: soldiers, vehicles, weapons, objects, grenades and
// the sixth pool; 63 selects all.
constexpr unsigned kAllRenderPools = 63;

void RendererStopThreads(WorldRenderer* renderer);
void RendererStartThreads(WorldRenderer* renderer);
// Whether the pool rebuild thread runs.
bool RendererThreadsRunning(WorldRenderer* renderer);
void RendererClearPools(WorldRenderer* renderer, unsigned mask);
void RendererClearTreeBillboards(WorldRenderer* renderer);
void RendererRequestPoolRebuild(WorldRenderer* renderer, unsigned mask);
void RendererRebuildPoolsNow(WorldRenderer* renderer, unsigned mask);
void RendererUpdate(WorldRenderer* renderer, float dt);
void RendererSetWaverTarget(WorldRenderer* renderer, float target);
LightingManager* RendererGetLightingManager(WorldRenderer* renderer);
// The renderer forgets the world (it is going away).
void RendererDetachWorld(WorldRenderer* renderer);

