// Vertex and index buffers of the recording back end: the bytes live in
// memory, so every lock (also of a write-only buffer) sees what was written.
#include <climits>

#include "core/sys/threads.h"
#include "gfx_null/null_internal.h"

ResourceRegistry<VertexBufferRecord> g_VertexBufferRegistry;
ResourceRegistry<IndexBufferRecord> g_IndexBufferRegistry;

namespace {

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

VertexBuffer::VertexBuffer(const VertexBuffer& other) : ResourceHandle<VertexBufferRecord>(other) {}

VertexBuffer& VertexBuffer::operator=(const VertexBuffer& other) {
    if (g_Null.boundVertexBuffer == this && other.shared != shared) g_Null.boundVertexBuffer = nullptr;
    ResourceHandle<VertexBufferRecord>::operator=(other);
    return *this;
}

VertexBuffer::~VertexBuffer() { Release(); }

void VertexBuffer::Release() {
    if (g_Null.boundVertexBuffer == this) g_Null.boundVertexBuffer = nullptr;
    ReleaseData();
}

void VertexBuffer::ReleaseData() { ResourceHandle<VertexBufferRecord>::ReleaseData(); }

void VertexBuffer::ReleaseDeviceData() {
    ScopedLock hold(g_RenderLock);
    if (!shared) return;
    shared->bytes.clear();
    shared->bytes.shrink_to_fit();
    shared->hasDeviceData = false;
}

bool VertexBuffer::Create(int vertexCount, const VertexFormat& format, int stride, bool dynamic, bool writeOnly) {
    Release();
    if (vertexCount < 0 || stride < 0) return false;
    if (stride != 0 && vertexCount > INT_MAX / stride) return false;
    if (g_Null.faults.vertexBufferCreate || !ValidFormat(format)) return false;
    ScopedLock hold(g_RenderLock);
    VertexBufferRecord* r = NewRecord();
    r->vertexCount = vertexCount;
    r->stride = stride;
    r->format = format;
    r->dynamic = dynamic;
    r->writeOnly = writeOnly;
    r->written = false;
    r->bytes.assign(static_cast<size_t>(vertexCount) * static_cast<size_t>(stride), 0);
    r->hasDeviceData = true;
    return true;
}

void VertexBuffer::Bind() {
    if (!shared || !shared->hasDeviceData) return;
    g_Null.boundVertexBuffer = this;
}

int VertexBuffer::GetVertexCount() const { return shared ? shared->vertexCount : 0; }
int VertexBuffer::GetStride() const { return shared ? shared->stride : 0; }
const VertexFormat* VertexBuffer::GetFormat() const { return shared ? &shared->format : nullptr; }
bool VertexBuffer::IsDynamic() const { return shared && shared->dynamic; }
bool VertexBuffer::IsWriteOnly() const { return shared && shared->writeOnly; }
bool VertexBuffer::WasWritten() const { return shared && shared->written; }
int32_t VertexBuffer::RefCount() const { return shared ? shared->refCount.load() : 0; }

void GfxUnbindVertexBuffer() { g_Null.boundVertexBuffer = nullptr; }
VertexBuffer* GfxGetBoundVertexBuffer() { return g_Null.boundVertexBuffer; }

VertexBufferLock::VertexBufferLock(VertexBuffer* target, bool discard) : buffer(target) {
    (void)discard;
    if (!buffer || !buffer->shared || !buffer->shared->hasDeviceData) return;
    if (g_Null.faults.vertexBufferLock) return;
    ScopedLock hold(g_RenderLock);
    pointer = buffer->shared->bytes.data();
}

VertexBufferLock::~VertexBufferLock() { Unlock(); }

void VertexBufferLock::Unlock() { pointer = nullptr; }

bool VertexBufferLock::GetPointer(void** out) {
    if (pointer && buffer && buffer->shared) buffer->shared->written = true;
    *out = pointer;
    return pointer != nullptr;
}

// ---------------------------------------------------------------------------
// IndexBuffer

IndexBuffer::IndexBuffer(const IndexBuffer& other) : ResourceHandle<IndexBufferRecord>(other) {}

IndexBuffer& IndexBuffer::operator=(const IndexBuffer& other) {
    if (g_Null.boundIndexBuffer == this && other.shared != shared) g_Null.boundIndexBuffer = nullptr;
    ResourceHandle<IndexBufferRecord>::operator=(other);
    return *this;
}

IndexBuffer::~IndexBuffer() { Release(); }

void IndexBuffer::Release() {
    if (g_Null.boundIndexBuffer == this) g_Null.boundIndexBuffer = nullptr;
    ReleaseData();
}

void IndexBuffer::ReleaseData() { ResourceHandle<IndexBufferRecord>::ReleaseData(); }

void IndexBuffer::ReleaseDeviceData() {
    ScopedLock hold(g_RenderLock);
    if (!shared) return;
    shared->indices.clear();
    shared->indices.shrink_to_fit();
    shared->hasDeviceData = false;
}

bool IndexBuffer::Create(int indexCount, bool dynamic, bool writeOnly) {
    // A failed creation keeps the old record.
    if (indexCount < 0 || indexCount > 65535 || g_Null.faults.indexBufferCreate) return false;
    ScopedLock hold(g_RenderLock);
    Release();
    IndexBufferRecord* r = NewRecord();
    r->indexCount = indexCount;
    r->dynamic = dynamic;
    r->writeOnly = writeOnly;
    r->written = false;
    r->indices.assign(static_cast<size_t>(indexCount), 0);
    r->hasDeviceData = true;
    return true;
}

void IndexBuffer::Bind() {
    if (!shared || !shared->hasDeviceData) return;
    g_Null.boundIndexBuffer = this;
}

int IndexBuffer::GetIndexCount() const { return shared ? shared->indexCount : 0; }
bool IndexBuffer::IsDynamic() const { return shared && shared->dynamic; }
bool IndexBuffer::IsWriteOnly() const { return shared && shared->writeOnly; }
bool IndexBuffer::WasWritten() const { return shared && shared->written; }
int32_t IndexBuffer::RefCount() const { return shared ? shared->refCount.load() : 0; }

void GfxUnbindIndexBuffer() { g_Null.boundIndexBuffer = nullptr; }
IndexBuffer* GfxGetBoundIndexBuffer() { return g_Null.boundIndexBuffer; }

IndexBufferLock::IndexBufferLock(IndexBuffer* target, bool discard) : buffer(target) {
    (void)discard;
    if (!buffer || !buffer->shared || !buffer->shared->hasDeviceData) return;
    if (g_Null.faults.indexBufferLock) return;
    ScopedLock hold(g_RenderLock);
    pointer = buffer->shared->indices.data();
}

IndexBufferLock::~IndexBufferLock() { Unlock(); }

void IndexBufferLock::Unlock() { pointer = nullptr; }

bool IndexBufferLock::GetPointer(uint16_t** out) {
    if (pointer && buffer && buffer->shared) buffer->shared->written = true;
    *out = pointer;
    return pointer != nullptr;
}
