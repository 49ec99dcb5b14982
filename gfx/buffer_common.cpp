// What every back end's vertex and index buffers do alike: the handle's
// copy and release, the record's settings, and the written mark a lock
// leaves. Binding, creating and locking are the back end's.
#include "gfx/buffer_backend.h"

#include <climits>

ResourceRegistry<VertexBufferRecord> g_VertexBufferRegistry;
ResourceRegistry<IndexBufferRecord> g_IndexBufferRegistry;

bool VertexBufferSizeValid(int vertexCount, int stride) {
    if (vertexCount < 0 || stride < 0) return false;
    // Dividing avoids the overflow that vertexCount * stride could hit. With stride 32 the limit
    // is 2147483647 / 32 = 67108863 vertices; one more would need 2147483648 bytes. A stride of 0
    // passes first, which keeps it out of the division.
    return stride == 0 || vertexCount <= INT_MAX / stride;
}

// Zero is allowed. 65536 is the first count refused, as 16 bits would wrap it to 0.
bool IndexCountValid(int indexCount) { return indexCount >= 0 && indexCount <= 65535; }

VertexBufferRecord* NewVertexBufferRecord(VertexBuffer& buffer, int vertexCount, const VertexFormat& format,
                                          int stride, bool dynamic, bool writeOnly) {
    // Stores the sizes unchecked, so test them with VertexBufferSizeValid first.
    VertexBufferRecord* r = buffer.NewRecord();
    r->vertexCount = vertexCount;
    r->stride = stride;
    r->format = format;
    r->dynamic = dynamic;
    r->writeOnly = writeOnly;
    r->written = false;
    return r;
}

IndexBufferRecord* NewIndexBufferRecord(IndexBuffer& buffer, int indexCount, bool dynamic, bool writeOnly) {
    IndexBufferRecord* r = buffer.NewRecord();
    r->indexCount = indexCount;
    r->dynamic = dynamic;
    r->writeOnly = writeOnly;
    r->written = false;
    return r;
}

// ---------------------------------------------------------------------------
// VertexBuffer

VertexBuffer::VertexBuffer(const VertexBuffer& other) : ResourceHandle<VertexBufferRecord>(other) {}

VertexBuffer::~VertexBuffer() { Release(); }

void VertexBuffer::ReleaseData() { ResourceHandle<VertexBufferRecord>::ReleaseData(); }

// A handle without a record answers 0, null or false from these getters.
int VertexBuffer::GetVertexCount() const { return shared ? shared->vertexCount : 0; }
int VertexBuffer::GetStride() const { return shared ? shared->stride : 0; }
// Points into the shared record, so it must not be used once that record is gone.
const VertexFormat* VertexBuffer::GetFormat() const { return shared ? &shared->format : nullptr; }
bool VertexBuffer::IsDynamic() const { return shared && shared->dynamic; }
bool VertexBuffer::IsWriteOnly() const { return shared && shared->writeOnly; }
bool VertexBuffer::WasWritten() const { return shared && shared->written; }
// A snapshot: another thread may release a handle right after the load.
int32_t VertexBuffer::RefCount() const { return shared ? shared->refCount.load() : 0; }

// Ends the lock with the scope, so a pointer from GetPointer must not be used after this object.
VertexBufferLock::~VertexBufferLock() { Unlock(); }

bool VertexBufferLock::GetPointer(void** out) {
    // Marks the record once a valid pointer is asked for, whether or not the caller writes through
    // it. A failed lock leaves the mark alone. The flag sits in the shared record, so other
    // handles on it see it too.
    if (pointer && buffer && buffer->shared) buffer->shared->written = true;
    if (out) *out = pointer;
    return pointer != nullptr;
}

// ---------------------------------------------------------------------------
// IndexBuffer

IndexBuffer::IndexBuffer(const IndexBuffer& other) : ResourceHandle<IndexBufferRecord>(other) {}

IndexBuffer::~IndexBuffer() { Release(); }

void IndexBuffer::ReleaseData() { ResourceHandle<IndexBufferRecord>::ReleaseData(); }

int IndexBuffer::GetIndexCount() const { return shared ? shared->indexCount : 0; }
bool IndexBuffer::IsDynamic() const { return shared && shared->dynamic; }
bool IndexBuffer::IsWriteOnly() const { return shared && shared->writeOnly; }
bool IndexBuffer::WasWritten() const { return shared && shared->written; }
int32_t IndexBuffer::RefCount() const { return shared ? shared->refCount.load() : 0; }

IndexBufferLock::~IndexBufferLock() { Unlock(); }

bool IndexBufferLock::GetPointer(uint16_t** out) {
    if (pointer && buffer && buffer->shared) buffer->shared->written = true;
    if (out) *out = pointer;
    return pointer != nullptr;
}
