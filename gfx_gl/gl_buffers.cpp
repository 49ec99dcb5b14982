// Vertex and index buffers on OpenGL buffer objects, each with a copy of its
// bytes in memory that locks hand out and unlocks upload. The vertex format
// turns into client-array pointers when the buffer is bound. Work asked for
// off the context thread waits for it (gl_deferred.h).
#include <atomic>

#include "core/sys/threads.h"
#include "gfx/device_callbacks.h"
#include "gfx_gl/gl_deferred.h"
#include "gfx_gl/gl_internal.h"
#include "gfx_gl/gl_logic.h"

namespace {

// Written on the context thread; a release on any thread forgets its own
// handle, so both are atomic.
std::atomic<VertexBuffer*> g_boundVertexBuffer{nullptr};
std::atomic<IndexBuffer*> g_boundIndexBuffer{nullptr};

void NoDeviceWork() {}

// All client arrays off: texture coordinates of units 3..0, then colour,
// normal and vertex arrays.
void DisableClientArrays() {
    if (g_GlEntry.glClientActiveTextureARB) {
        for (int unit = 3; unit >= 0; --unit) {
            g_GlEntry.glClientActiveTextureARB(GL_TEXTURE0_ARB + unit);
            glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        }
    } else {
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
}

void MarkPending(GlBufferPart* part) {
    if (!part->pending) {
        part->pending = true;
        g_GlPendingBuffers.fetch_add(1, std::memory_order_acq_rel);
    }
}

// Fills the OpenGL buffer from the copy, making the buffer first when there
// is none (context thread). False when no name could be obtained. Leaves
// nothing bound to the target.
bool Realize(GlBufferPart* part, GLenum target) {
    if (!part->pending) return part->name != 0;
    if (part->name == 0) g_GlEntry.glGenBuffersARB(1, &part->name);
    if (part->name == 0) return false;
    g_GlEntry.glBindBufferARB(target, part->name);
    const void* bytes = part->copy.empty() ? nullptr : part->copy.data();
    g_GlEntry.glBufferDataARB(target, GLsizeiptrARB(part->copy.size()), bytes, part->usage);
    g_GlEntry.glBindBufferARB(target, 0);
    part->pending = false;
    g_GlPendingBuffers.fetch_sub(1, std::memory_order_acq_rel);
    return true;
}

template <typename Part>
void FreePart(Part*& part) {
    if (!part) return;
    if (part->pending) g_GlPendingBuffers.fetch_sub(1, std::memory_order_acq_rel);
    if (part->name != 0) {
        if (GlOnContextThread()) g_GlEntry.glDeleteBuffersARB(1, &part->name);
        else GlQueueBufferDelete(part->name);
    }
    delete part;
    part = nullptr;
}

// A new part of zeroed bytes; its OpenGL buffer is made at once on the
// context thread, else when the context thread next realises it. Null when
// that failed.
template <typename Part>
Part* NewPart(GLenum target, size_t bytes, GLenum usage) {
    Part* part = new Part;
    part->usage = usage;
    part->copy.assign(bytes, 0);
    MarkPending(part);
    if (GlOnContextThread() && !Realize(part, target)) FreePart(part);
    return part;
}

// The written copy goes to OpenGL at once on the context thread; elsewhere
// it waits for the context thread.
void UnlockPart(GlBufferPart* part, GLenum target) {
    MarkPending(part);
    if (GlOnContextThread()) Realize(part, target);
}

}  // namespace

void GlForgetBoundBuffers() {
    g_boundVertexBuffer = nullptr;
    g_boundIndexBuffer = nullptr;
}

void GlRealizePendingBuffers() {
    g_VertexBufferRegistry.ForEach([](VertexBufferRecord& r) {
        if (r.device && r.device->pending) Realize(r.device, GL_ARRAY_BUFFER_ARB);
    });
    g_IndexBufferRegistry.ForEach([](IndexBufferRecord& r) {
        if (r.device && r.device->pending) Realize(r.device, GL_ELEMENT_ARRAY_BUFFER_ARB);
    });
    // Realising binds and unbinds; the next Bind must really bind.
    GlForgetBoundBuffers();
}

namespace {

// The copy stays, so a later context gets the contents back.
void ForgetPart(GlBufferPart* part) {
    if (!part || part->name == 0) return;
    g_GlEntry.glDeleteBuffersARB(1, &part->name);
    part->name = 0;
    MarkPending(part);
}

}  // namespace

void GlForgetBufferObjects() {
    g_VertexBufferRegistry.ForEach([](VertexBufferRecord& r) { ForgetPart(r.device); });
    g_IndexBufferRegistry.ForEach([](IndexBufferRecord& r) { ForgetPart(r.device); });
    GlForgetBoundBuffers();
}

// ---------------------------------------------------------------------------
// VertexBuffer

VertexBuffer& VertexBuffer::operator=(const VertexBuffer& other) {
    ForgetIfBound(g_boundVertexBuffer, this);
    ResourceHandle<VertexBufferRecord>::operator=(other);
    return *this;
}

void VertexBuffer::Release() {
    ForgetIfBound(g_boundVertexBuffer, this);
    ReleaseData();
}

void VertexBuffer::ReleaseDeviceData() {
    ScopedLock hold(g_RenderLock);
    if (shared) FreePart(shared->device);
}

bool VertexBuffer::Create(int vertexCount, const VertexFormat& format, int stride, bool dynamic, bool writeOnly) {
    // Once, whichever thread makes the first buffer.
    static const bool callbacksAdded = [] {
        AddDeviceLostCallback(NoDeviceWork);  // OpenGL buffers are never lost
        AddDeviceRestoredCallback(NoDeviceWork);
        return true;
    }();
    (void)callbacksAdded;
    ScopedLock hold(g_RenderLock);
    Release();
    if (!VertexBufferSizeValid(vertexCount, stride)) return false;
    if (GlOnContextThread()) {
        g_GlEntry.glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
        DisableClientArrays();
        g_boundVertexBuffer = nullptr;
    }
    VertexBufferDevicePart* part = NewPart<VertexBufferDevicePart>(
        GL_ARRAY_BUFFER_ARB, size_t(vertexCount) * size_t(stride), GlBufferUsage(dynamic, writeOnly));
    if (!part) return false;
    NewVertexBufferRecord(*this, vertexCount, format, stride, dynamic, writeOnly)->device = part;
    return true;
}

void VertexBuffer::Bind() {
    if (!shared || !GlOnContextThread()) return;
    ScopedLock hold(g_RenderLock);
    if (!shared->device) return;
    // Contents given on a worker since the last bind must be uploaded first.
    const bool pending = shared->device->pending;
    if (g_boundVertexBuffer == this && !pending) return;
    if (!Realize(shared->device, GL_ARRAY_BUFFER_ARB)) return;
    g_GlEntry.glBindBufferARB(GL_ARRAY_BUFFER_ARB, shared->device->name);
    DisableClientArrays();
    const GLsizei stride = shared->stride;
    for (const GlArraySetup& a : GlArraysForFormat(shared->format)) {
        const void* offset = reinterpret_cast<const void*>(static_cast<uintptr_t>(a.offset));
        switch (a.usage) {
        case kUsagePosition:
            glVertexPointer(a.components, a.type, stride, offset);
            glEnableClientState(GL_VERTEX_ARRAY);
            break;
        case kUsageNormal:
            glNormalPointer(a.type, stride, offset);
            glEnableClientState(GL_NORMAL_ARRAY);
            break;
        case kUsageColour:
            glColorPointer(a.components, a.type, stride, offset);
            glEnableClientState(GL_COLOR_ARRAY);
            break;
        case kUsageTexCoord:
            if (g_GlEntry.glClientActiveTextureARB) g_GlEntry.glClientActiveTextureARB(GL_TEXTURE0_ARB + a.textureUnit);
            else if (a.textureUnit != 0) break;
            glTexCoordPointer(a.components, a.type, stride, offset);
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            break;
        }
    }
    g_boundVertexBuffer = this;
}

void GfxUnbindVertexBuffer() {
    if (GlOnContextThread()) {
        g_GlEntry.glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
        DisableClientArrays();
    }
    g_boundVertexBuffer = nullptr;
}

VertexBuffer* GfxGetBoundVertexBuffer() { return g_boundVertexBuffer; }

VertexBufferLock::VertexBufferLock(VertexBuffer* target, bool discard) : buffer(target) {
    (void)discard;
    if (!buffer || !buffer->shared || !buffer->shared->device) return;
    ScopedLock hold(g_RenderLock);
    GlBufferPart* part = buffer->shared->device;
    pointer = part->copy.empty() ? nullptr : part->copy.data();
    if (pointer) locked = part;
}

void VertexBufferLock::Unlock() {
    if (!locked) return;
    ScopedLock hold(g_RenderLock);
    if (buffer && buffer->shared && buffer->shared->device == locked)
        UnlockPart(buffer->shared->device, GL_ARRAY_BUFFER_ARB);
    pointer = nullptr;
    locked = nullptr;
    // The upload unbinds the array buffer: the next Bind must really bind.
    if (GlOnContextThread()) g_boundVertexBuffer = nullptr;
}

// ---------------------------------------------------------------------------
// IndexBuffer

IndexBuffer& IndexBuffer::operator=(const IndexBuffer& other) {
    ForgetIfBound(g_boundIndexBuffer, this);
    ResourceHandle<IndexBufferRecord>::operator=(other);
    return *this;
}

void IndexBuffer::Release() {
    ForgetIfBound(g_boundIndexBuffer, this);
    ReleaseData();
}

void IndexBuffer::ReleaseDeviceData() {
    ScopedLock hold(g_RenderLock);
    if (shared) FreePart(shared->device);
}

bool IndexBuffer::Create(int indexCount, bool dynamic, bool writeOnly) {
    if (!IndexCountValid(indexCount)) return false;
    ScopedLock hold(g_RenderLock);
    Release();
    if (GlOnContextThread()) {
        glDisableClientState(GL_INDEX_ARRAY);
        g_GlEntry.glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
        g_boundIndexBuffer = nullptr;
    }
    IndexBufferDevicePart* part = NewPart<IndexBufferDevicePart>(
        GL_ELEMENT_ARRAY_BUFFER_ARB, size_t(indexCount) * 2, GlBufferUsage(dynamic, writeOnly));
    if (!part) return false;
    NewIndexBufferRecord(*this, indexCount, dynamic, writeOnly)->device = part;
    return true;
}

void IndexBuffer::Bind() {
    if (!shared || !GlOnContextThread()) return;
    ScopedLock hold(g_RenderLock);
    if (!shared->device) return;
    const bool pending = shared->device->pending;
    if (g_boundIndexBuffer == this && !pending) return;
    if (!Realize(shared->device, GL_ELEMENT_ARRAY_BUFFER_ARB)) return;
    g_GlEntry.glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, shared->device->name);
    g_boundIndexBuffer = this;
}

void GfxUnbindIndexBuffer() {
    if (GlOnContextThread()) {
        glDisableClientState(GL_INDEX_ARRAY);
        g_GlEntry.glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
    }
    g_boundIndexBuffer = nullptr;
}

IndexBuffer* GfxGetBoundIndexBuffer() { return g_boundIndexBuffer; }

IndexBufferLock::IndexBufferLock(IndexBuffer* target, bool discard) : buffer(target) {
    (void)discard;
    if (!buffer || !buffer->shared || !buffer->shared->device) return;
    ScopedLock hold(g_RenderLock);
    GlBufferPart* part = buffer->shared->device;
    pointer = part->copy.empty() ? nullptr : reinterpret_cast<uint16_t*>(part->copy.data());
    if (pointer) locked = part;
}

void IndexBufferLock::Unlock() {
    if (!locked) return;
    ScopedLock hold(g_RenderLock);
    if (buffer && buffer->shared && buffer->shared->device == locked)
        UnlockPart(buffer->shared->device, GL_ELEMENT_ARRAY_BUFFER_ARB);
    pointer = nullptr;
    locked = nullptr;
    if (GlOnContextThread()) g_boundIndexBuffer = nullptr;
}
