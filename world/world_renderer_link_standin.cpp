// Stand-in for the world renderer and the scenery scatter until they are
// built: the world runs without render pools, threads or procedural
// scenery.
#include "world/world_renderer_link.h"

void RendererStopThreads(WorldRenderer*) {}
void RendererStartThreads(WorldRenderer*) {}
void RendererClearPools(WorldRenderer*, unsigned) {}
void RendererClearTreeBillboards(WorldRenderer*) {}
void RendererRequestPoolRebuild(WorldRenderer*, unsigned) {}
void RendererRebuildPoolsNow(WorldRenderer*, unsigned) {}
void RendererUpdate(WorldRenderer*, float) {}
void RendererSetWaverTarget(WorldRenderer*, float) {}
LightingManager* RendererGetLightingManager(WorldRenderer*) { return nullptr; }
void RendererDetachWorld(WorldRenderer*) {}
void ScatterScenery(World*, float, float, float) {}
void ClearScenery(World*) {}
