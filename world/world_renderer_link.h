#pragma once
// The calls the world makes on its attached world renderer and on the
// procedural scenery scatter, in one place. Each does nothing for a null
// renderer.
#include <cstdint>

class LightingManager;
class World;
class WorldRenderer;

// The six render pools: soldiers, vehicles, weapons, objects, grenades and
// the sixth pool; 63 selects all.
constexpr unsigned kAllRenderPools = 63;

void RendererStopThreads(WorldRenderer* renderer);
void RendererStartThreads(WorldRenderer* renderer);
void RendererClearPools(WorldRenderer* renderer, unsigned mask);
void RendererClearTreeBillboards(WorldRenderer* renderer);
void RendererRequestPoolRebuild(WorldRenderer* renderer, unsigned mask);
void RendererRebuildPoolsNow(WorldRenderer* renderer, unsigned mask);
void RendererUpdate(WorldRenderer* renderer, float dt);
void RendererSetWaverTarget(WorldRenderer* renderer, float target);
LightingManager* RendererGetLightingManager(WorldRenderer* renderer);
// The renderer forgets the world (it is going away).
void RendererDetachWorld(WorldRenderer* renderer);

// Procedural trees and boulders over the whole terrain, and their removal.
void ScatterScenery(World* world, float treeDensity, float rockDensity, float grassValue);
void ClearScenery(World* world);
