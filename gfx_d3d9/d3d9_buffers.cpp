// Vertex and index buffers on Direct3D 9, and the vertex declarations of
// their formats. Static buffers live in the managed pool, which survives a
// device reset; dynamic ones live in the default pool and are filled
// through a copy kept here (a write-only buffer is never read back, and a
// lost device's default pool holds nothing defined): the device-lost
// callback releases them, and the device-restored callback makes them
// again and fills them from their copies.
#include <atomic>
#include <cstring>

#include "core/sys/threads.h"
#include "gfx/device_callbacks.h"
#include "gfx_d3d9/d3d9_internal.h"
#include "gfx_d3d9/portable/d3d9_logic.h"

namespace {

// Eight stream slots; only slot 0 is ever set (stream 1 only ever holds
// the white colour).
// Set by Bind on the main thread; a release on any thread clears its own
// handle's slot under the render lock, so the slots are atomic.
std::atomic<VertexBuffer*> g_boundVertexBuffer[8] = {};
std::atomic<IndexBuffer*> g_boundIndexBuffer{nullptr};
bool g_callbacksRegistered = false;

struct CachedDeclaration {
    VertexFormat format;
    IDirect3DVertexDeclaration9* declaration;
    int vertexSize;
};
std::vector<CachedDeclaration> g_declarationCache;

bool SameFormat(const VertexFormat& a, const VertexFormat& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].type != b[i].type || a[i].usage != b[i].usage) return false;
    return true;
}

// The white colours a buffer without colours gives vertex programs (see
// D3d9WhiteColourElement): one white per vertex of the largest such buffer
// bound so far, shared by all. A stride of 0 would need one colour only,
// but OpenGL has no such stride and Wine then draws vertex by vertex.
// Managed, so a reset keeps it.
IDirect3DVertexBuffer9* g_whiteColour = nullptr;
int g_whiteColourCount = 0;

IDirect3DVertexBuffer9* WhiteColourBuffer(int vertexCount) {
    if (!g_D3DDevice) return nullptr;
    if (g_whiteColour && vertexCount <= g_whiteColourCount) return g_whiteColour;
    D3d9Release(g_whiteColour);
    g_whiteColourCount = 0;
    const int count = D3d9WhiteColourCount(vertexCount);
    uint32_t bytes = 0;
    if (!D3d9BufferBytes(count, 4, &bytes)) return nullptr;
    IDirect3DVertexBuffer9* buffer = nullptr;
    if (FAILED(g_D3DDevice->CreateVertexBuffer(bytes, D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED, &buffer, nullptr)))
        return nullptr;
    void* p = nullptr;
    if (FAILED(buffer->Lock(0, 0, &p, 0)) || !p) {
        D3d9Release(buffer);
        return nullptr;
    }
    std::memset(p, 0xFF, bytes);
    buffer->Unlock();
    g_whiteColour = buffer;
    g_whiteColourCount = count;
    return g_whiteColour;
}

// whiteColour: a format without colours reads white from its own stream.
IDirect3DVertexDeclaration9* BuildDeclaration(const VertexFormat& format, int* vertexSize, bool whiteColour) {
    std::vector<D3d9DeclElement> elements;
    if (!g_D3DDevice || !D3d9BuildDeclaration(format, &elements, vertexSize)) return nullptr;
    if (whiteColour && !D3d9FormatHasColour(format)) elements.push_back(D3d9WhiteColourElement());
    std::vector<D3DVERTEXELEMENT9> api;
    api.reserve(elements.size() + 1);
    for (const D3d9DeclElement& e : elements)
        api.push_back({e.stream, e.offset, BYTE(e.type), D3DDECLMETHOD_DEFAULT, BYTE(e.usage), BYTE(e.usageIndex)});
    const D3DVERTEXELEMENT9 end = D3DDECL_END();
    api.push_back(end);
    IDirect3DVertexDeclaration9* declaration = nullptr;
    if (FAILED(g_D3DDevice->CreateVertexDeclaration(api.data(), &declaration))) return nullptr;
    return declaration;
}

void FreeDeclarationCache() {
    for (CachedDeclaration& c : g_declarationCache) D3d9Release(c.declaration);
    g_declarationCache.clear();
    D3d9Release(g_whiteColour);
    g_whiteColourCount = 0;
}

// Writes a default-pool buffer whole from its copy (render lock held).
template <typename Buffer>
void FillFromCopy(Buffer* buffer, const std::vector<uint8_t>& copy) {
    void* p = nullptr;
    if (!buffer || copy.empty() || FAILED(buffer->Lock(0, 0, &p, D3d9BufferLockFlags(true, true))) || !p) return;
    std::memcpy(p, copy.data(), copy.size());
    buffer->Unlock();
}

// A lock of a buffer filled through its copy hands out the copy itself and
// marks that with locked == pointer (an API lock keeps the API object).
bool LocksCopy(const void* locked, const void* pointer) { return locked && locked == pointer; }

IDirect3DVertexBuffer9* CreateVertexBufferObject(uint32_t bytes, bool dynamic, bool writeOnly) {
    IDirect3DVertexBuffer9* buffer = nullptr;
    if (!g_D3DDevice || FAILED(g_D3DDevice->CreateVertexBuffer(bytes, D3d9BufferUsage(dynamic, writeOnly), 0,
                                                               D3DPOOL(D3d9BufferPool(dynamic)), &buffer, nullptr)))
        return nullptr;
    return buffer;
}

IDirect3DIndexBuffer9* CreateIndexBufferObject(uint32_t bytes, bool dynamic, bool writeOnly) {
    IDirect3DIndexBuffer9* buffer = nullptr;
    if (!g_D3DDevice ||
        FAILED(g_D3DDevice->CreateIndexBuffer(bytes, D3d9BufferUsage(dynamic, writeOnly), D3DFMT_INDEX16,
                                              D3DPOOL(D3d9BufferPool(dynamic)), &buffer, nullptr)))
        return nullptr;
    return buffer;
}

// Device lost: default-pool buffers go; their copies stay.
void OnDeviceLost() {
    ScopedLock hold(g_RenderLock);
    g_VertexBufferRegistry.ForEach([](VertexBufferRecord& r) {
        if (D3d9BufferKeepsCopy(r.dynamic) && r.device) D3d9Release(r.device->buffer);
    });
    g_IndexBufferRegistry.ForEach([](IndexBufferRecord& r) {
        if (D3d9BufferKeepsCopy(r.dynamic) && r.device) D3d9Release(r.device->buffer);
    });
    D3d9ForgetBoundBuffers();
}

// Device restored: the released buffers come back, filled from their copies.
void OnDeviceRestored() {
    ScopedLock hold(g_RenderLock);
    g_VertexBufferRegistry.ForEach([](VertexBufferRecord& r) {
        VertexBufferDevicePart* d = r.device;
        if (!d || d->buffer) return;
        d->buffer = CreateVertexBufferObject(d->bytes, r.dynamic, r.writeOnly);
        FillFromCopy(d->buffer, d->copy);
    });
    g_IndexBufferRegistry.ForEach([](IndexBufferRecord& r) {
        IndexBufferDevicePart* d = r.device;
        if (!d || d->buffer) return;
        d->buffer = CreateIndexBufferObject(d->bytes, r.dynamic, r.writeOnly);
        FillFromCopy(d->buffer, d->copy);
    });
}

void RegisterCallbacks() {
    if (g_callbacksRegistered) return;
    g_callbacksRegistered = true;
    AddDeviceLostCallback(OnDeviceLost);
    AddDeviceRestoredCallback(OnDeviceRestored);
    AddShutdownCallback(FreeDeclarationCache);
}

// A default-pool buffer asked for while the device is lost is made when it
// is restored (a reset needs the default pool empty).
bool DeferToRestore(bool dynamic) { return dynamic && IsDeviceLost(); }

}  // namespace

void D3d9SelectImmediateDeclaration(const VertexFormat& format) {
    RegisterCallbacks();
    if (!g_D3DDevice) return;
    IDirect3DVertexDeclaration9* declaration = nullptr;
    for (const CachedDeclaration& c : g_declarationCache) {
        if (SameFormat(c.format, format) && c.declaration) {
            declaration = c.declaration;
            break;
        }
    }
    if (!declaration) {
        int size = 0;
        // DrawPrimitiveUP feeds stream 0 alone: no white colour stream.
        declaration = BuildDeclaration(format, &size, false);
        if (!declaration) return;
        g_declarationCache.push_back({format, declaration, size});
    }
    g_D3DDevice->SetVertexDeclaration(declaration);
}

int D3d9GetImmediateDeclarationCount() { return int(g_declarationCache.size()); }

void D3d9ForgetBoundBuffers() {
    for (std::atomic<VertexBuffer*>& slot : g_boundVertexBuffer) slot = nullptr;
    g_boundIndexBuffer = nullptr;
}

void D3d9ReleaseAllBufferObjects() {
    g_VertexBufferRegistry.ForEach([](VertexBufferRecord& r) {
        if (!r.device) return;
        D3d9Release(r.device->buffer);
        D3d9Release(r.device->declaration);
        std::vector<uint8_t>().swap(r.device->copy);
    });
    g_IndexBufferRegistry.ForEach([](IndexBufferRecord& r) {
        if (!r.device) return;
        D3d9Release(r.device->buffer);
        std::vector<uint8_t>().swap(r.device->copy);
    });
    FreeDeclarationCache();
    D3d9ForgetBoundBuffers();
}

IDirect3DVertexBuffer9* D3d9GetVertexBufferObject(const VertexBuffer& buffer) {
    return buffer.shared && buffer.shared->device ? buffer.shared->device->buffer : nullptr;
}

IDirect3DIndexBuffer9* D3d9GetIndexBufferObject(const IndexBuffer& buffer) {
    return buffer.shared && buffer.shared->device ? buffer.shared->device->buffer : nullptr;
}

// ---------------------------------------------------------------------------
// VertexBuffer

namespace {

// A released handle leaves the binding slots that hold it; under the render
// lock, so a release on a worker thread never races a bind.
void ForgetVertexBinding(VertexBuffer* handle) {
    ScopedLock hold(g_RenderLock);
    for (std::atomic<VertexBuffer*>& slot : g_boundVertexBuffer) ForgetIfBound(slot, handle);
}

void ForgetIndexBinding(IndexBuffer* handle) {
    ScopedLock hold(g_RenderLock);
    ForgetIfBound(g_boundIndexBuffer, handle);
}

}  // namespace

VertexBuffer& VertexBuffer::operator=(const VertexBuffer& other) {
    if (this != &other) ForgetVertexBinding(this);
    ResourceHandle<VertexBufferRecord>::operator=(other);
    return *this;
}

void VertexBuffer::Release() {
    ForgetVertexBinding(this);
    ReleaseData();
}

void VertexBuffer::ReleaseDeviceData() {
    ScopedLock hold(g_RenderLock);
    if (!shared || !shared->device) return;
    D3d9Release(shared->device->buffer);
    D3d9Release(shared->device->declaration);
    delete shared->device;
    shared->device = nullptr;
}

bool VertexBuffer::Create(int vertexCount, const VertexFormat& format, int stride, bool dynamic, bool writeOnly) {
    RegisterCallbacks();
    Release();
    uint32_t bytes = 0;
    if (!D3d9BufferBytes(vertexCount, stride, &bytes)) return false;
    ScopedLock hold(g_RenderLock);
    if (!g_D3DDevice) return false;
    IDirect3DVertexBuffer9* buffer = nullptr;
    if (!DeferToRestore(dynamic)) {
        buffer = CreateVertexBufferObject(bytes, dynamic, writeOnly);
        if (!buffer) return false;
    }
    VertexBufferRecord* r = NewVertexBufferRecord(*this, vertexCount, format, stride, dynamic, writeOnly);
    r->device = new VertexBufferDevicePart;
    r->device->buffer = buffer;
    r->device->bytes = bytes;
    if (D3d9BufferKeepsCopy(dynamic)) r->device->copy.assign(bytes, 0);
    r->device->whiteColour = !D3d9FormatHasColour(format);
    r->device->declaration = BuildDeclaration(format, &r->device->vertexSize, true);
    if (!r->device->declaration) {
        Release();
        return false;
    }
    D3d9NoteTextureMemory();
    return true;
}

void VertexBuffer::Bind() {
    if (!shared || !shared->device || !shared->device->buffer || !g_D3DDevice) return;
    ScopedLock hold(g_RenderLock);
    g_D3DDevice->SetStreamSource(0, shared->device->buffer, 0, UINT(shared->stride));
    if (shared->device->whiteColour)
        g_D3DDevice->SetStreamSource(kD3d9WhiteColourStream, WhiteColourBuffer(shared->vertexCount), 0, 4);
    g_D3DDevice->SetVertexDeclaration(shared->device->declaration);
    g_boundVertexBuffer[0] = this;
}

void GfxUnbindVertexBuffer() {
    if (g_D3DDevice) g_D3DDevice->SetStreamSource(0, nullptr, 0, 0);
    g_boundVertexBuffer[0] = nullptr;
}

VertexBuffer* GfxGetBoundVertexBuffer() { return g_boundVertexBuffer[0]; }

VertexBufferLock::VertexBufferLock(VertexBuffer* target, bool discard) : buffer(target) {
    if (!buffer || !buffer->shared) return;
    ScopedLock hold(g_RenderLock);
    VertexBufferRecord* r = buffer->shared;
    if (!r->device || !r->device->buffer) return;
    if (D3d9BufferKeepsCopy(r->dynamic)) {
        if (r->device->copy.empty()) return;
        pointer = locked = r->device->copy.data();
        return;
    }
    IDirect3DVertexBuffer9* api = r->device->buffer;
    void* p = nullptr;
    if (FAILED(api->Lock(0, 0, &p, D3d9BufferLockFlags(r->dynamic, discard))) || !p) return;
    // The lock keeps its own reference, so the unlock is safe whatever
    // happens to the record meanwhile.
    api->AddRef();
    locked = api;
    pointer = p;
}

void VertexBufferLock::Unlock() {
    if (!locked) return;
    ScopedLock hold(g_RenderLock);
    if (LocksCopy(locked, pointer)) {
        VertexBufferDevicePart* d = buffer && buffer->shared ? buffer->shared->device : nullptr;
        if (d && d->copy.data() == locked) FillFromCopy(d->buffer, d->copy);
        locked = nullptr;
        pointer = nullptr;
        return;
    }
    IDirect3DVertexBuffer9* api = static_cast<IDirect3DVertexBuffer9*>(locked);
    api->Unlock();
    api->Release();
    locked = nullptr;
    pointer = nullptr;
}

// ---------------------------------------------------------------------------
// IndexBuffer

IndexBuffer& IndexBuffer::operator=(const IndexBuffer& other) {
    if (this != &other) ForgetIndexBinding(this);
    ResourceHandle<IndexBufferRecord>::operator=(other);
    return *this;
}

void IndexBuffer::Release() {
    ForgetIndexBinding(this);
    ReleaseData();
}

void IndexBuffer::ReleaseDeviceData() {
    ScopedLock hold(g_RenderLock);
    if (!shared || !shared->device) return;
    D3d9Release(shared->device->buffer);
    delete shared->device;
    shared->device = nullptr;
}

bool IndexBuffer::Create(int indexCount, bool dynamic, bool writeOnly) {
    if (!IndexCountValid(indexCount)) return false;
    RegisterCallbacks();
    uint32_t bytes = 0;
    if (!D3d9BufferBytes(indexCount, 2, &bytes)) return false;
    ScopedLock hold(g_RenderLock);
    if (!g_D3DDevice) return false;
    IDirect3DIndexBuffer9* api = nullptr;
    if (!DeferToRestore(dynamic)) {
        api = CreateIndexBufferObject(bytes, dynamic, writeOnly);
        // The handle keeps its old record.
        if (!api) return false;
    }
    Release();
    IndexBufferRecord* r = NewIndexBufferRecord(*this, indexCount, dynamic, writeOnly);
    r->device = new IndexBufferDevicePart;
    r->device->buffer = api;
    r->device->bytes = bytes;
    if (D3d9BufferKeepsCopy(dynamic)) r->device->copy.assign(bytes, 0);
    return true;
}

void IndexBuffer::Bind() {
    if (!shared || !shared->device || !shared->device->buffer || !g_D3DDevice) return;
    g_D3DDevice->SetIndices(shared->device->buffer);
    g_boundIndexBuffer = this;
}

void GfxUnbindIndexBuffer() {
    if (g_D3DDevice) g_D3DDevice->SetIndices(nullptr);
    g_boundIndexBuffer = nullptr;
}

IndexBuffer* GfxGetBoundIndexBuffer() { return g_boundIndexBuffer; }

IndexBufferLock::IndexBufferLock(IndexBuffer* target, bool discard) : buffer(target) {
    if (!buffer || !buffer->shared) return;
    ScopedLock hold(g_RenderLock);
    IndexBufferRecord* r = buffer->shared;
    if (!r->device || !r->device->buffer) return;
    if (D3d9BufferKeepsCopy(r->dynamic)) {
        if (r->device->copy.empty()) return;
        locked = r->device->copy.data();
        pointer = static_cast<uint16_t*>(locked);
        return;
    }
    IDirect3DIndexBuffer9* api = r->device->buffer;
    void* p = nullptr;
    if (FAILED(api->Lock(0, 0, &p, D3d9BufferLockFlags(r->dynamic, discard))) || !p) return;
    api->AddRef();
    locked = api;
    pointer = static_cast<uint16_t*>(p);
}

void IndexBufferLock::Unlock() {
    if (!locked) return;
    ScopedLock hold(g_RenderLock);
    if (LocksCopy(locked, pointer)) {
        IndexBufferDevicePart* d = buffer && buffer->shared ? buffer->shared->device : nullptr;
        if (d && d->copy.data() == locked) FillFromCopy(d->buffer, d->copy);
        locked = nullptr;
        pointer = nullptr;
        return;
    }
    IDirect3DIndexBuffer9* api = static_cast<IDirect3DIndexBuffer9*>(locked);
    api->Unlock();
    api->Release();
    locked = nullptr;
    pointer = nullptr;
}
