#pragma once
// The records behind VertexBuffer and IndexBuffer handles and what the
// buffer code all back ends share (gfx/buffer_common.cpp). A record holds
// what every back end keeps; `device` points at the back end's own part
// (its API buffer or memory), which the back end defines, makes and frees.
// Only the back ends and the shared buffer code include this header.
#include <atomic>

#include "platform/renderer.h"

struct VertexBufferDevicePart;  // defined by the back end
struct IndexBufferDevicePart;

struct VertexBufferRecord : ResourceRecord {
    static ResourceRegistry<VertexBufferRecord>& Registry() { return g_VertexBufferRegistry; }

    int vertexCount = 0;
    int stride = 0;
    VertexFormat format;
    bool dynamic = false;
    bool writeOnly = true;
    bool written = false;  // a lock handed out its pointer
    // Null when nothing is on the device (not made, or released).
    VertexBufferDevicePart* device = nullptr;
};

struct IndexBufferRecord : ResourceRecord {
    static ResourceRegistry<IndexBufferRecord>& Registry() { return g_IndexBufferRegistry; }

    int indexCount = 0;
    bool dynamic = false;
    bool writeOnly = true;
    bool written = false;
    IndexBufferDevicePart* device = nullptr;
};

// Sizes every back end refuses: negative ones, and vertex bytes beyond an
// int. Index counts are 16 bits: larger ones are refused, never wrapped.
bool VertexBufferSizeValid(int vertexCount, int stride);
bool IndexCountValid(int indexCount);

// Starts a fresh record on the handle with the asked settings, not yet
// written and with no device part.
VertexBufferRecord* NewVertexBufferRecord(VertexBuffer& buffer, int vertexCount, const VertexFormat& format,
                                          int stride, bool dynamic, bool writeOnly);
IndexBufferRecord* NewIndexBufferRecord(IndexBuffer& buffer, int indexCount, bool dynamic, bool writeOnly);

// A released or reassigned handle leaves the binding that holds it; the
// binding is atomic because handles are released on worker threads.
template <typename T>
void ForgetIfBound(std::atomic<T*>& binding, T* handle) {
    T* expected = handle;
    binding.compare_exchange_strong(expected, nullptr);
}
