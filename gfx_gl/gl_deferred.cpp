// Resource work that waits for the context thread (see gl_deferred.h).
#include "gfx_gl/gl_deferred.h"

#include <mutex>
#include <thread>
#include <vector>

#include "core/sys/threads.h"

std::atomic<int> g_GlPendingRecords{0};

namespace {

std::atomic<bool> g_contextAlive{false};
std::thread::id g_contextThread;
std::mutex g_queueLock;  // a leaf lock: nothing else is taken while held
std::vector<GLuint> g_buffersToDelete;
std::vector<GLuint> g_texturesToDelete;

}  // namespace

bool GlOnContextThread() {
    return g_contextAlive.load(std::memory_order_acquire) && std::this_thread::get_id() == g_contextThread;
}

void GlSetContextThread(bool owned) {
    if (owned) {
        g_contextThread = std::this_thread::get_id();
        g_contextAlive.store(true, std::memory_order_release);
    } else {
        g_contextAlive.store(false, std::memory_order_release);
        // The context and its objects are gone; the names mean nothing now.
        std::lock_guard<std::mutex> hold(g_queueLock);
        g_buffersToDelete.clear();
        g_texturesToDelete.clear();
    }
}

void GlQueueBufferDelete(GLuint name) {
    if (name == 0 || !g_contextAlive.load(std::memory_order_acquire)) return;
    std::lock_guard<std::mutex> hold(g_queueLock);
    g_buffersToDelete.push_back(name);
}

void GlQueueTextureDelete(GLuint name) {
    if (name == 0 || !g_contextAlive.load(std::memory_order_acquire)) return;
    std::lock_guard<std::mutex> hold(g_queueLock);
    g_texturesToDelete.push_back(name);
}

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
    if (g_GlPendingRecords.load(std::memory_order_acquire) > 0) {
        GlRealizePendingBuffers();
        GlRealizePendingTextures();
    }
}
