/*
 * Holds two function pointers in atomics and forwards a pool mask to one of them. Each call loads
 * its pointer once, so the null test and the call see the same value.
 */
#include "core/debug/debug_reload.h"

#include <atomic>

namespace {
std::atomic<RenderPoolReloadHook> g_now{nullptr};
std::atomic<RenderPoolReloadHook> g_async{nullptr};
}  // namespace

void SetRenderPoolReloadHooks(RenderPoolReloadHook now, RenderPoolReloadHook async) {
    g_now.store(now, std::memory_order_release);
    g_async.store(async, std::memory_order_release);
}

void RebuildRenderPoolsNow(int mask) {
    if (RenderPoolReloadHook hook = g_now.load(std::memory_order_acquire)) hook(mask);
}

void RequestRenderPoolRebuild(int mask) {
    if (RenderPoolReloadHook hook = g_async.load(std::memory_order_acquire)) hook(mask);
}
