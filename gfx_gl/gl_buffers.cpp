// Vertex and index buffers on OpenGL buffer objects, each with a copy of its
// bytes in memory that locks hand out and unlocks upload. The vertex format
// turns into client-array pointers when the buffer is bound. Work asked for
// off the context thread waits for it (gl_deferred.h).
#include <atomic>
#include <climits>
#include <memory>

#include "core/sys/threads.h"
#include "gfx/device_callbacks.h"
#include "gfx_gl/gl_deferred.h"
#include "gfx_gl/gl_internal.h"
#include "gfx_gl/gl_logic.h"

ResourceRegistry<VertexBufferRecord> g_VertexBufferRegistry;
ResourceRegistry<IndexBufferRecord> g_IndexBufferRegistry;

namespace {

// Written on the context thread; a release on any thread forgets its own
// handle, so both are atomic.
std::atomic<VertexBuffer*> g_boundVertexBuffer{nullptr};
std::atomic<IndexBuffer*> g_boundIndexBuffer{nullptr};

template <typename T>
void ForgetIfBound(std::atomic<T*>& bound, T* handle) {
    T* expected = handle;
    bound.compare_exchange_strong(expected, nullptr);
}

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

void FreePart(std::unique_ptr<GlBufferPart>& part) {
    if (!part) return;
    if (part->pending) g_GlPendingBuffers.fetch_sub(1, std::memory_order_acq_rel);
    if (part->name != 0) {
        if (GlOnContextThread()) g_GlEntry.glDeleteBuffersARB(1, &part->name);
        else GlQueueBufferDelete(part->name);
    }
    part.reset();
}

// A new part of zeroed bytes; its OpenGL buffer is made at once on the
// context thread, else when the context thread next realises it.
std::unique_ptr<GlBufferPart> NewPart(GLenum target, size_t bytes, GLenum usage) {
    auto part = std::make_unique<GlBufferPart>();
    part->usage = usage;
    part->copy.assign(bytes, 0);
    MarkPending(part.get());
    if (GlOnContextThread() && !Realize(part.get(), target)) FreePart(part);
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
        if (r.gl && r.gl->pending) Realize(r.gl.get(), GL_ARRAY_BUFFER_ARB);
    });
    g_IndexBufferRegistry.ForEach([](IndexBufferRecord& r) {
        if (r.gl && r.gl->pending) Realize(r.gl.get(), GL_ELEMENT_ARRAY_BUFFER_ARB);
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
    g_VertexBufferRegistry.ForEach([](VertexBufferRecord& r) { ForgetPart(r.gl.get()); });
    g_IndexBufferRegistry.ForEach([](IndexBufferRecord& r) { ForgetPart(r.gl.get()); });
    GlForgetBoundBuffers();
}

// ---------------------------------------------------------------------------
// VertexBuffer

VertexBuffer::VertexBuffer(const VertexBuffer& other) : ResourceHandle<VertexBufferRecord>(other) {}

VertexBuffer& VertexBuffer::operator=(const VertexBuffer& other) {
    ForgetIfBound(g_boundVertexBuffer, this);
    ResourceHandle<VertexBufferRecord>::operator=(other);
    return *this;
}

VertexBuffer::~VertexBuffer() { Release(); }

void VertexBuffer::Release() {
    ForgetIfBound(g_boundVertexBuffer, this);
    ReleaseData();
}

void VertexBuffer::ReleaseData() { ResourceHandle<VertexBufferRecord>::ReleaseData(); }

void VertexBuffer::ReleaseDeviceData() {
    ScopedLock hold(g_RenderLock);
    if (shared) FreePart(shared->gl);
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
    if (vertexCount < 0 || stride < 0 || (stride != 0 && vertexCount > INT_MAX / stride)) return false;
    if (GlOnContextThread()) {
        g_GlEntry.glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
        DisableClientArrays();
        g_boundVertexBuffer = nullptr;
    }
    std::unique_ptr<GlBufferPart> part =
        NewPart(GL_ARRAY_BUFFER_ARB, size_t(vertexCount) * size_t(stride), GlBufferUsage(dynamic, writeOnly));
    if (!part) return false;
    VertexBufferRecord* r = NewRecord();
    r->dynamic = dynamic;
    r->format = format;
    r->vertexCount = vertexCount;
    r->stride = stride;
    r->writeOnly = writeOnly;
    r->modified = false;
    r->gl = std::move(part);
    return true;
}

void VertexBuffer::Bind() {
    if (!shared || !GlOnContextThread()) return;
    ScopedLock hold(g_RenderLock);
    if (!shared->gl) return;
    // Contents given on a worker since the last bind must be uploaded first.
    const bool pending = shared->gl->pending;
    if (g_boundVertexBuffer == this && !pending) return;
    if (!Realize(shared->gl.get(), GL_ARRAY_BUFFER_ARB)) return;
    g_GlEntry.glBindBufferARB(GL_ARRAY_BUFFER_ARB, shared->gl->name);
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

int VertexBuffer::GetVertexCount() const { return shared ? shared->vertexCount : 0; }
int VertexBuffer::GetStride() const { return shared ? shared->stride : 0; }
const VertexFormat* VertexBuffer::GetFormat() const { return shared ? &shared->format : nullptr; }
bool VertexBuffer::IsDynamic() const { return shared && shared->dynamic; }
bool VertexBuffer::IsWriteOnly() const { return shared && shared->writeOnly; }
bool VertexBuffer::WasWritten() const { return shared && shared->modified; }
int32_t VertexBuffer::RefCount() const { return shared ? shared->refCount.load() : 0; }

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
    if (!buffer || !buffer->shared || !buffer->shared->gl) return;
    ScopedLock hold(g_RenderLock);
    GlBufferPart* part = buffer->shared->gl.get();
    pointer = part->copy.empty() ? nullptr : part->copy.data();
    if (pointer) locked = part;
}

VertexBufferLock::~VertexBufferLock() { Unlock(); }

void VertexBufferLock::Unlock() {
    if (!locked) return;
    ScopedLock hold(g_RenderLock);
    if (buffer && buffer->shared && buffer->shared->gl.get() == locked)
        UnlockPart(buffer->shared->gl.get(), GL_ARRAY_BUFFER_ARB);
    pointer = nullptr;
    locked = nullptr;
    // The upload unbinds the array buffer: the next Bind must really bind.
    if (GlOnContextThread()) g_boundVertexBuffer = nullptr;
}

bool VertexBufferLock::GetPointer(void** out) {
    if (pointer && buffer && buffer->shared) buffer->shared->modified = true;
    *out = pointer;
    return pointer != nullptr;
}

// ---------------------------------------------------------------------------
// IndexBuffer

IndexBuffer::IndexBuffer(const IndexBuffer& other) : ResourceHandle<IndexBufferRecord>(other) {}

IndexBuffer& IndexBuffer::operator=(const IndexBuffer& other) {
    ForgetIfBound(g_boundIndexBuffer, this);
    ResourceHandle<IndexBufferRecord>::operator=(other);
    return *this;
}

IndexBuffer::~IndexBuffer() { Release(); }

void IndexBuffer::Release() {
    ForgetIfBound(g_boundIndexBuffer, this);
    ReleaseData();
}

void IndexBuffer::ReleaseData() { ResourceHandle<IndexBufferRecord>::ReleaseData(); }

void IndexBuffer::ReleaseDeviceData() {
    ScopedLock hold(g_RenderLock);
    if (shared) FreePart(shared->gl);
}

bool IndexBuffer::Create(int indexCount, bool dynamic, bool writeOnly) {
    // The count crosses the interface as 16 bits in the other build; larger
    // counts are refused rather than wrapped.
    if (indexCount < 0 || indexCount > 65535) return false;
    ScopedLock hold(g_RenderLock);
    Release();
    if (GlOnContextThread()) {
        glDisableClientState(GL_INDEX_ARRAY);
        g_GlEntry.glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
        g_boundIndexBuffer = nullptr;
    }
    std::unique_ptr<GlBufferPart> part =
        NewPart(GL_ELEMENT_ARRAY_BUFFER_ARB, size_t(indexCount) * 2, GlBufferUsage(dynamic, writeOnly));
    if (!part) return false;
    IndexBufferRecord* r = NewRecord();
    r->dynamic = dynamic;
    r->indexCount = indexCount;
    r->writeOnly = writeOnly;
    r->modified = false;
    r->gl = std::move(part);
    return true;
}

void IndexBuffer::Bind() {
    if (!shared || !GlOnContextThread()) return;
    ScopedLock hold(g_RenderLock);
    if (!shared->gl) return;
    const bool pending = shared->gl->pending;
    if (g_boundIndexBuffer == this && !pending) return;
    if (!Realize(shared->gl.get(), GL_ELEMENT_ARRAY_BUFFER_ARB)) return;
    g_GlEntry.glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, shared->gl->name);
    g_boundIndexBuffer = this;
}

int IndexBuffer::GetIndexCount() const { return shared ? shared->indexCount : 0; }
bool IndexBuffer::IsDynamic() const { return shared && shared->dynamic; }
bool IndexBuffer::IsWriteOnly() const { return shared && shared->writeOnly; }
bool IndexBuffer::WasWritten() const { return shared && shared->modified; }
int32_t IndexBuffer::RefCount() const { return shared ? shared->refCount.load() : 0; }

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
    if (!buffer || !buffer->shared || !buffer->shared->gl) return;
    ScopedLock hold(g_RenderLock);
    GlBufferPart* part = buffer->shared->gl.get();
    pointer = part->copy.empty() ? nullptr : reinterpret_cast<uint16_t*>(part->copy.data());
    if (pointer) locked = part;
}

IndexBufferLock::~IndexBufferLock() { Unlock(); }

void IndexBufferLock::Unlock() {
    if (!locked) return;
    ScopedLock hold(g_RenderLock);
    if (buffer && buffer->shared && buffer->shared->gl.get() == locked)
        UnlockPart(buffer->shared->gl.get(), GL_ELEMENT_ARRAY_BUFFER_ARB);
    pointer = nullptr;
    locked = nullptr;
    if (GlOnContextThread()) g_boundIndexBuffer = nullptr;
}

bool IndexBufferLock::GetPointer(uint16_t** out) {
    if (pointer && buffer && buffer->shared) buffer->shared->modified = true;
    *out = pointer;
    return pointer != nullptr;
}
