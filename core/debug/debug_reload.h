#pragma once
// What the console's "reload" command reaches in the world renderer.

// Mask of all six render pools.
constexpr int kAllRenderPoolsMask = 63;

// Rebuilds the masked render pools at once, when a world renderer exists.
void RebuildRenderPoolsNow(int mask);
// Asks the pool-rebuild thread for the masked pools, when a world renderer
// exists.
void RequestRenderPoolRebuild(int mask);
