#pragma once
// What the console's "reload" command reaches in the world renderer. The
// renderer lives above the console, so it hands the console two hooks when
// it is made; without them the commands do nothing.

// Mask of all six render pools.
constexpr int kAllRenderPoolsMask = 63;

using RenderPoolReloadHook = void (*)(int mask);

// Both may be null.
void SetRenderPoolReloadHooks(RenderPoolReloadHook now, RenderPoolReloadHook async);

// Rebuilds the masked render pools at once, when a world renderer exists.
void RebuildRenderPoolsNow(int mask);
// Asks the pool-rebuild thread for the masked pools, when a world renderer
// exists.
void RequestRenderPoolRebuild(int mask);
