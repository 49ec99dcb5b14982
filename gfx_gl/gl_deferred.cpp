// Resource work that waits for the context thread (see gl_deferred.h).
#include "gfx_gl/gl_deferred.h"

#include <mutex>
#include <thread>
#include <vector>

#include "core/sys/threads.h"

std::atomic<int> g_GlPendingBuffers{0};

namespace {

std::atomic<bool> g_contextAlive{false};
std::thread::id g_contextThread;
// A leaf lock: nothing else is taken while it is held. It also orders the
// queueing against the context's end, so no name of a dead context can be
// queued (and later deleted under a new context that reused it).
std::mutex g_queueLock;
std::vector<GLuint> g_buffersToDelete;
std::vector<GLuint> g_texturesToDelete;

void Queue(std::vector<GLuint>& queue, GLuint name) {
    if (name == 0) return;
    std::lock_guard<std::mutex> hold(g_queueLock);
    if (g_contextAlive.load(std::memory_order_relaxed)) queue.push_back(name);
}

}  // namespace

bool GlOnContextThread() {
    return g_contextAlive.load(std::memory_order_acquire) && std::this_thread::get_id() == g_contextThread;
}

void GlSetContextThread(bool owned) {
    std::lock_guard<std::mutex> hold(g_queueLock);
    // Either way the queued names belong to no live context.
    g_buffersToDelete.clear();
    g_texturesToDelete.clear();
    if (owned) g_contextThread = std::this_thread::get_id();
    g_contextAlive.store(owned, std::memory_order_release);
}

void GlQueueBufferDelete(GLuint name) { Queue(g_buffersToDelete, name); }

void GlQueueTextureDelete(GLuint name) { Queue(g_texturesToDelete, name); }

void GlRunDeferredWork() {
    if (!GlOnContextThread()) return;
    ScopedLock render(g_RenderLock);
    std::vector<GLuint> buffers, textures;
    {
        std::lock_guard<std::mutex> hold(g_queueLock);
        buffers.swap(g_buffersToDelete);
        textures.swap(g_texturesToDelete);
    }
    if (!buffers.empty() && g_GlEntry.glDeleteBuffersARB)
        g_GlEntry.glDeleteBuffersARB(static_cast<GLsizei>(buffers.size()), buffers.data());
    if (!textures.empty()) glDeleteTextures(static_cast<GLsizei>(textures.size()), textures.data());
    if (g_GlPendingBuffers.load(std::memory_order_acquire) > 0) GlRealizePendingBuffers();
}
