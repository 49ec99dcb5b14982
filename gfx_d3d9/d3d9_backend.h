#pragma once
// What the Direct3D 9 back end offers beyond platform/renderer.h: the device
// itself, and the seams its own tests use to reach states that a windowed
// device under test never enters by itself (device loss, a fatal flag).
#include <cstdint>
#include <vector>

struct IDirect3DDevice9;
struct IDirect3DBaseTexture9;
struct IDirect3DVertexBuffer9;
struct IDirect3DIndexBuffer9;
class Texture;
class RenderTexture;
class VertexBuffer;
class IndexBuffer;

// The device (null before GfxInit and after GfxShutdown).
IDirect3DDevice9* GfxGetDevice();

// Frame statistics: counted frames and the sum of their dt.
struct D3d9FrameStatistics {
    uint32_t frames = 0;
    double seconds = 0.0;
};
D3d9FrameStatistics D3d9GetFrameStatistics();
// The smallest available texture memory seen after creations (bytes).
uint32_t D3d9GetTextureMemoryLowWater();
// How often GfxBeginFrame slept because the device was lost.
int D3d9GetLostSleepCount();

// Test seams: the next GfxBeginFrame calls see these cooperative-level
// results (HRESULTs) in turn instead of asking the device; an empty list
// goes back to the device. A forced D3DERR_DEVICENOTRESET resets the real
// device.
void D3d9ForceCooperativeLevels(const std::vector<long>& results);
// Clears the fatal-error flag (a test that provoked it on purpose).
void D3d9ClearFatalErrorForTests();

// The API objects behind handles (null for empty handles or released
// objects), for read-back in tests.
IDirect3DBaseTexture9* D3d9GetTextureObject(const Texture& texture);
IDirect3DBaseTexture9* D3d9GetRenderTextureObject(const RenderTexture& target);
IDirect3DVertexBuffer9* D3d9GetVertexBufferObject(const VertexBuffer& buffer);
IDirect3DIndexBuffer9* D3d9GetIndexBufferObject(const IndexBuffer& buffer);
// Entries of the immediate-mode declaration cache.
int D3d9GetImmediateDeclarationCount();
