#pragma once
// Records and shared state of the Direct3D 9 back end (its own files only).
// The platform headers come first: platform/renderer.h undoes their LoadImage
// macro.
#include "gfx_d3d9/d3d9_api.h"

#include <d3dx9.h>

#include <cstdint>
#include <string>
#include <vector>

#include "gfx/buffer_backend.h"
#include "gfx/render_texture_backend.h"
#include "platform/renderer.h"
#include "gfx/shader_backend.h"
#include "gfx/texture_backend.h"
#include "gfx_d3d9/d3d9_backend.h"

// ---------------------------------------------------------------------------
// The device.

extern IDirect3D9* g_D3D;
extern IDirect3DDevice9* g_D3DDevice;
extern Setup g_GfxSetup;
extern D3DPRESENT_PARAMETERS g_PresentParameters;
extern D3DFORMAT g_BackBufferFormat;
extern bool g_GfxDeviceReady;
extern bool g_GfxFatalError;
extern bool g_GfxSceneOpen;
extern bool g_NoDirect3D;
extern bool g_GfxPixelShaders;
extern bool g_GfxVolumeTextures;

// The device exists and is not lost: state, draw and clear calls go through.
bool D3d9CanDraw();
// After a texture or vertex buffer creation: keeps the smallest available
// texture memory seen.
void D3d9NoteTextureMemory();
// Whether a texture of this format can be made on the current adapter.
bool D3d9TextureFormatSupported(D3DFORMAT format);

// ---------------------------------------------------------------------------
// Textures.

struct TextureDevicePart {
    IDirect3DTexture9* tex2D = nullptr;
    IDirect3DVolumeTexture9* volume = nullptr;
    IDirect3DCubeTexture9* cube = nullptr;
    // The format recorded for the texture: the file's for loaded files.
    D3DFORMAT format = D3DFMT_UNKNOWN;
};

// Releases the API objects of every texture (shutdown).
void D3d9ReleaseAllTextureObjects();

// ---------------------------------------------------------------------------
// Buffers.

struct VertexBufferDevicePart {
    IDirect3DVertexBuffer9* buffer = nullptr;
    IDirect3DVertexDeclaration9* declaration = nullptr;
    int vertexSize = 0;
    bool whiteColour = false;  // no colours of its own: stream 1 gives white
    uint32_t bytes = 0;
    // A default-pool buffer's contents as the game last filled them: its
    // locks hand this out and the unlock writes it to the device buffer,
    // and a restored device gets it back (D3d9BufferKeepsCopy).
    std::vector<uint8_t> copy;
};

struct IndexBufferDevicePart {
    IDirect3DIndexBuffer9* buffer = nullptr;
    uint32_t bytes = 0;
    std::vector<uint8_t> copy;  // as for vertex buffers
};

// Sets the declaration of an immediate-mode format through the cache.
void D3d9SelectImmediateDeclaration(const VertexFormat& format);
// The device has no stream or index source any more (reset, immediate
// draws): the recorded bindings are forgotten.
void D3d9ForgetBoundBuffers();
// Releases the API objects of every buffer and the declaration cache
// (shutdown).
void D3d9ReleaseAllBufferObjects();

// ---------------------------------------------------------------------------
// Render textures.

struct RenderTextureDevicePart {
    ID3DXRenderToSurface* surface = nullptr;
    ID3DXRenderToEnvMap* envMap = nullptr;
    IDirect3DTexture9* target = nullptr;
    IDirect3DCubeTexture9* cubeTarget = nullptr;
    bool rendering = false;
};

void D3d9ReleaseAllRenderTextureObjects();

// ---------------------------------------------------------------------------
// Shader programs.

struct ShaderProgramRecord {
    ID3DXConstantTable* vertexConstants = nullptr;
    ID3DXConstantTable* pixelConstants = nullptr;
    IDirect3DVertexShader9* vertexShader = nullptr;
    IDirect3DPixelShader9* pixelShader = nullptr;
    struct Uniform {
        bool found = false;
        ID3DXConstantTable* table = nullptr;
        D3DXHANDLE handle = nullptr;
    };
    Uniform uniforms[7];
};

// Releases a COM object and nulls the pointer.
template <typename T>
void D3d9Release(T*& object) {
    if (object) {
        object->Release();
        object = nullptr;
    }
}
