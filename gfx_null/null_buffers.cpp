// Vertex and index buffers of the recording back end: the bytes live in
// memory, so every lock (also of a write-only buffer) sees what was written.
#include "core/sys/threads.h"
#include "gfx_null/null_internal.h"

namespace {

// Keeps vertex and index data in plain vectors owned by each record's device part. Create checks
// its arguments and fills the storage with zeros, Bind notes the handle in g_Null for later draws,
// and a lock hands out a pointer straight into the vector, so writes land at once and unlocking
// has nothing to upload. The binding is the address of the handle object, not of its record, so
// releasing or reassigning a bound handle must clear it.
bool ValidFormat(const VertexFormat& format) {
    for (const VertexElement& e : format) {
        if (VertexElementSize(e.type) == 0) return false;
        if (e.usage < kUsagePosition || e.usage > kUsageTexCoord) return false;
    }
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// VertexBuffer

VertexBuffer& VertexBuffer::operator=(const VertexBuffer& other) {
    // Assigning a handle that shares the same record keeps the binding, since the data behind it
    // does not change.
    if (g_Null.boundVertexBuffer == this && other.shared != shared) g_Null.boundVertexBuffer = nullptr;
    ResourceHandle<VertexBufferRecord>::operator=(other);
    return *this;
}

void VertexBuffer::Release() {
    if (g_Null.boundVertexBuffer == this) g_Null.boundVertexBuffer = nullptr;
    ReleaseData();
}

void VertexBuffer::ReleaseDeviceData() {
    // The render lock is taken before the record is examined. The record outlives its device part,
    // and a null part makes a repeated call harmless.
    ScopedLock hold(g_RenderLock);
    if (!shared) return;
    delete shared->device;
    shared->device = nullptr;
}

bool VertexBuffer::Create(int vertexCount, const VertexFormat& format, int stride, bool dynamic, bool writeOnly) {
    // The old buffer is given up first, so a failed creation leaves the handle without it;
    // IndexBuffer::Create checks first instead.
    Release();
    if (!VertexBufferSizeValid(vertexCount, stride)) return false;
    if (g_Null.faults.vertexBufferCreate || !ValidFormat(format)) return false;
    ScopedLock hold(g_RenderLock);
    VertexBufferRecord* r = NewVertexBufferRecord(*this, vertexCount, format, stride, dynamic, writeOnly);
    r->device = new VertexBufferDevicePart;
    // Widening before the multiplication keeps large products out of int. Three vertices of stride
    // 24 give 72 zero bytes.
    r->device->bytes.assign(static_cast<size_t>(vertexCount) * static_cast<size_t>(stride), 0);
    return true;
}

void VertexBuffer::Bind() {
    // A handle without device data leaves the previous binding in place.
    if (!shared || !shared->device) return;
    g_Null.boundVertexBuffer = this;
}

void GfxUnbindVertexBuffer() { g_Null.boundVertexBuffer = nullptr; }
VertexBuffer* GfxGetBoundVertexBuffer() { return g_Null.boundVertexBuffer; }

VertexBufferLock::VertexBufferLock(VertexBuffer* target, bool discard) : buffer(target) {
    (void)discard;
    if (!buffer || !buffer->shared || !buffer->shared->device) return;
    if (g_Null.faults.vertexBufferLock) return;
    ScopedLock hold(g_RenderLock);
    // The address stays good only while this device part lives; releasing or recreating the buffer
    // ends it.
    pointer = buffer->shared->device->bytes.data();
}

void VertexBufferLock::Unlock() { pointer = nullptr; }

// ---------------------------------------------------------------------------
// IndexBuffer

IndexBuffer& IndexBuffer::operator=(const IndexBuffer& other) {
    if (g_Null.boundIndexBuffer == this && other.shared != shared) g_Null.boundIndexBuffer = nullptr;
    ResourceHandle<IndexBufferRecord>::operator=(other);
    return *this;
}

void IndexBuffer::Release() {
    if (g_Null.boundIndexBuffer == this) g_Null.boundIndexBuffer = nullptr;
    ReleaseData();
}

void IndexBuffer::ReleaseDeviceData() {
    ScopedLock hold(g_RenderLock);
    if (!shared) return;
    delete shared->device;
    shared->device = nullptr;
}

bool IndexBuffer::Create(int indexCount, bool dynamic, bool writeOnly) {
    // A failed creation keeps the old record.
    if (!IndexCountValid(indexCount) || g_Null.faults.indexBufferCreate) return false;
    ScopedLock hold(g_RenderLock);
    // Reached only after the checks have passed, so the old record is dropped only when a new one
    // is about to replace it.
    Release();
    IndexBufferRecord* r = NewIndexBufferRecord(*this, indexCount, dynamic, writeOnly);
    r->device = new IndexBufferDevicePart;
    // Sized in indices, not bytes, unlike the vertex storage.
    r->device->indices.assign(static_cast<size_t>(indexCount), 0);
    return true;
}

void IndexBuffer::Bind() {
    if (!shared || !shared->device) return;
    g_Null.boundIndexBuffer = this;
}

void GfxUnbindIndexBuffer() { g_Null.boundIndexBuffer = nullptr; }
IndexBuffer* GfxGetBoundIndexBuffer() { return g_Null.boundIndexBuffer; }

IndexBufferLock::IndexBufferLock(IndexBuffer* target, bool discard) : buffer(target) {
    (void)discard;
    if (!buffer || !buffer->shared || !buffer->shared->device) return;
    // A forced fault returns before the pointer is fetched, as for a buffer without device data.
    if (g_Null.faults.indexBufferLock) return;
    ScopedLock hold(g_RenderLock);
    pointer = buffer->shared->device->indices.data();
}

void IndexBufferLock::Unlock() { pointer = nullptr; }
