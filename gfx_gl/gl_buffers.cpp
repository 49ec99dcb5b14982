// Vertex and index buffers on OpenGL buffer objects. The vertex format turns
// into client-array pointers when the buffer is bound. Work asked for off
// the context thread waits for it (gl_deferred.h).
#include <atomic>
#include <climits>
#include <cstring>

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
bool g_callbacksRegistered = false;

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

// Creates the OpenGL buffer of a part and uploads its shadow (context
// thread). False when no name could be obtained.
bool Realize(GlBufferPart* part, GLenum target, size_t bytes) {
    if (!part->pending) return part->name != 0;
    if (part->name == 0) g_GlEntry.glGenBuffersARB(1, &part->name);
    if (part->name == 0) return false;
    g_GlEntry.glBindBufferARB(target, part->name);
    g_GlEntry.glBufferDataARB(target, GLsizeiptrARB(bytes), part->shadow.empty() ? nullptr : part->shadow.data(),
                              part->usage);
    g_GlEntry.glBindBufferARB(target, 0);
    part->shadow.clear();
    part->shadow.shrink_to_fit();
    part->pending = false;
    g_GlPendingRecords.fetch_sub(1, std::memory_order_acq_rel);
    return true;
}

void MarkPending(GlBufferPart* part) {
    if (!part->pending) {
        part->pending = true;
        g_GlPendingRecords.fetch_add(1, std::memory_order_acq_rel);
    }
}

size_t VertexBytes(const VertexBufferRecord& r) { return size_t(r.vertexCount) * size_t(r.stride); }
size_t IndexBytes(const IndexBufferRecord& r) { return size_t(r.indexCount) * 2; }

// A new part: an OpenGL buffer on the context thread, else a pending shadow.
GlBufferPart* NewPart(GLenum target, size_t bytes, GLenum usage) {
    GlBufferPart* part = new GlBufferPart;
    part->usage = usage;
    if (GlOnContextThread()) {
        g_GlEntry.glGenBuffersARB(1, &part->name);
        if (part->name == 0) {
            delete part;
            return nullptr;
        }
        g_GlEntry.glBindBufferARB(target, part->name);
        g_GlEntry.glBufferDataARB(target, GLsizeiptrARB(bytes), nullptr, usage);
    } else {
        part->shadow.assign(bytes, 0);
        MarkPending(part);
    }
    return part;
}

void FreePart(GlBufferPart*& part) {
    if (!part) return;
    if (part->pending) g_GlPendingRecords.fetch_sub(1, std::memory_order_acq_rel);
    if (part->name != 0) {
        if (GlOnContextThread()) g_GlEntry.glDeleteBuffersARB(1, &part->name);
        else GlQueueBufferDelete(part->name);
    }
    delete part;
    part = nullptr;
}

// Hands out memory for a lock: the mapped buffer on the context thread,
// the shadow elsewhere.
void* LockPart(GlBufferPart* part, GLenum target, size_t bytes, bool writeOnly) {
    if (GlOnContextThread()) {
        if (!Realize(part, target, bytes)) return nullptr;
        g_GlEntry.glBindBufferARB(target, part->name);
        return g_GlEntry.glMapBufferARB(target, writeOnly ? GL_WRITE_ONLY_ARB : GL_READ_WRITE_ARB);
    }
    if (part->shadow.size() != bytes) part->shadow.assign(bytes, 0);
    return part->shadow.data();
}

void UnlockPart(GlBufferPart* part, GLenum target) {
    if (GlOnContextThread() && !part->pending) {
        g_GlEntry.glBindBufferARB(target, part->name);
        g_GlEntry.glUnmapBufferARB(target);
        return;
    }
    MarkPending(part);
}

}  // namespace

void GlForgetBoundBuffers() {
    g_boundVertexBuffer = nullptr;
    g_boundIndexBuffer = nullptr;
}

void GlRealizePendingBuffers() {
    g_VertexBufferRegistry.ForEach([](VertexBufferRecord& r) {
        if (r.gl && r.gl->pending) Realize(r.gl, GL_ARRAY_BUFFER_ARB, VertexBytes(r));
    });
    g_IndexBufferRegistry.ForEach([](IndexBufferRecord& r) {
        if (r.gl && r.gl->pending) Realize(r.gl, GL_ELEMENT_ARRAY_BUFFER_ARB, IndexBytes(r));
    });
    // Realising binds and unbinds; the next Bind must really bind.
    GlForgetBoundBuffers();
}

namespace {

void ForgetPart(GlBufferPart* part, GLenum target, size_t bytes) {
    if (!part || part->name == 0) return;
    if (!part->pending) {
        part->shadow.assign(bytes, 0);
        g_GlEntry.glBindBufferARB(target, part->name);
        if (bytes > 0) g_GlEntry.glGetBufferSubDataARB(target, 0, GLsizeiptrARB(bytes), part->shadow.data());
        g_GlEntry.glBindBufferARB(target, 0);
        MarkPending(part);
    }
    g_GlEntry.glDeleteBuffersARB(1, &part->name);
    part->name = 0;
}

}  // namespace

void GlForgetBufferObjects() {
    g_VertexBufferRegistry.ForEach(
        [](VertexBufferRecord& r) { ForgetPart(r.gl, GL_ARRAY_BUFFER_ARB, VertexBytes(r)); });
    g_IndexBufferRegistry.ForEach(
        [](IndexBufferRecord& r) { ForgetPart(r.gl, GL_ELEMENT_ARRAY_BUFFER_ARB, IndexBytes(r)); });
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
    if (!g_callbacksRegistered) {
        g_callbacksRegistered = true;
        AddDeviceLostCallback(NoDeviceWork);  // OpenGL buffers are never lost
        AddDeviceRestoredCallback(NoDeviceWork);
    }
    ScopedLock hold(g_RenderLock);
    Release();
    if (vertexCount < 0 || stride < 0 || (stride != 0 && vertexCount > INT_MAX / stride)) return false;
    if (GlOnContextThread()) {
        g_GlEntry.glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
        DisableClientArrays();
        g_boundVertexBuffer = nullptr;
    }
    GlBufferPart* part = NewPart(GL_ARRAY_BUFFER_ARB, size_t(vertexCount) * size_t(stride),
                                 GlBufferUsage(dynamic, writeOnly));
    if (!part) return false;
    VertexBufferRecord* r = NewRecord();
    r->dynamic = dynamic;
    r->format = format;
    r->vertexCount = vertexCount;
    r->stride = stride;
    r->writeOnly = writeOnly;
    r->modified = false;
    r->gl = part;
    return true;
}

void VertexBuffer::Bind() {
    if (!shared || !GlOnContextThread()) return;
    ScopedLock hold(g_RenderLock);
    if (!shared->gl) return;
    // Contents given on a worker since the last bind must be uploaded first.
    const bool pending = shared->gl->pending;
    if (g_boundVertexBuffer == this && !pending) return;
    if (!Realize(shared->gl, GL_ARRAY_BUFFER_ARB, VertexBytes(*shared))) return;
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
    VertexBufferRecord* r = buffer->shared;
    pointer = LockPart(r->gl, GL_ARRAY_BUFFER_ARB, VertexBytes(*r), r->writeOnly);
    if (pointer) locked = r->gl;
    if (GlOnContextThread()) g_boundVertexBuffer = nullptr;  // the lock rebinds the array buffer
}

VertexBufferLock::~VertexBufferLock() { Unlock(); }

void VertexBufferLock::Unlock() {
    if (!locked) return;
    ScopedLock hold(g_RenderLock);
    if (buffer && buffer->shared && buffer->shared->gl == locked) UnlockPart(buffer->shared->gl, GL_ARRAY_BUFFER_ARB);
    pointer = nullptr;
    locked = nullptr;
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
    GlBufferPart* part = NewPart(GL_ELEMENT_ARRAY_BUFFER_ARB, size_t(indexCount) * 2, GlBufferUsage(dynamic, writeOnly));
    if (!part) return false;
    IndexBufferRecord* r = NewRecord();
    r->dynamic = dynamic;
    r->indexCount = indexCount;
    r->writeOnly = writeOnly;
    r->modified = false;
    r->gl = part;
    return true;
}

void IndexBuffer::Bind() {
    if (!shared || !GlOnContextThread()) return;
    ScopedLock hold(g_RenderLock);
    if (!shared->gl) return;
    const bool pending = shared->gl->pending;
    if (g_boundIndexBuffer == this && !pending) return;
    if (!Realize(shared->gl, GL_ELEMENT_ARRAY_BUFFER_ARB, IndexBytes(*shared))) return;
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
    IndexBufferRecord* r = buffer->shared;
    pointer = static_cast<uint16_t*>(LockPart(r->gl, GL_ELEMENT_ARRAY_BUFFER_ARB, IndexBytes(*r), r->writeOnly));
    if (pointer) locked = r->gl;
    if (GlOnContextThread()) g_boundIndexBuffer = nullptr;
}

IndexBufferLock::~IndexBufferLock() { Unlock(); }

void IndexBufferLock::Unlock() {
    if (!locked) return;
    ScopedLock hold(g_RenderLock);
    if (buffer && buffer->shared && buffer->shared->gl == locked)
        UnlockPart(buffer->shared->gl, GL_ELEMENT_ARRAY_BUFFER_ARB);
    pointer = nullptr;
    locked = nullptr;
    if (GlOnContextThread()) g_boundIndexBuffer = nullptr;
}

bool IndexBufferLock::GetPointer(uint16_t** out) {
    if (pointer && buffer && buffer->shared) buffer->shared->modified = true;
    *out = pointer;
    return pointer != nullptr;
}
