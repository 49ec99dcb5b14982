#pragma once
// Records and shared state of the recording back end (its own files only).
#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "gfx/buffer_backend.h"
#include "gfx/render_texture_backend.h"
#include "platform/renderer.h"
#include "gfx/shader_backend.h"
#include "gfx/texture_backend.h"
#include "gfx/zeroed_bytes.h"
#include "gfx_null/null_backend.h"

// Level 0 of a texture: faces (cube) or slices one after another, 4 bytes
// a texel or 1 for alpha textures.
struct TextureDevicePart {
    int bytesPerPixel = 4;
    ZeroedBytes pixels;
};

// A buffer's bytes.
struct VertexBufferDevicePart {
    std::vector<uint8_t> bytes;
};

struct IndexBufferDevicePart {
    std::vector<uint16_t> indices;
};

struct RenderTextureDevicePart {
    bool rendering = false;
};

struct NullUniforms {
    std::map<std::string, std::vector<float>> values;
    std::map<std::string, int> samplers;
    int matrixUploads = 0;
};

struct ShaderProgramRecord {
    bool vertexStage = false;
    bool fragmentStage = false;
    std::vector<std::string> defines;
    NullUniforms uniforms;
};

struct NullImmediate {
    bool open = false;
    PrimitiveKind kind = kPrimitivePoints;
    NullVertex current{};
    std::vector<NullVertex> vertices;
};

// Everything a device holds, in one record so NullReset can renew it.
// A bound buffer handle. The pool-rebuild thread releases handles (whose
// release compares them with the binding) while the main thread binds, so
// the pointer is atomic, as in the real back ends.
template <class T>
struct NullBinding {
    std::atomic<T*> p{nullptr};
    NullBinding() = default;
    NullBinding(const NullBinding& o) : p(o.p.load()) {}
    NullBinding& operator=(const NullBinding& o) {
        p.store(o.p.load());
        return *this;
    }
    NullBinding& operator=(T* v) {
        p.store(v);
        return *this;
    }
    operator T*() const { return p.load(); }
    T* operator->() const { return p.load(); }
};

struct NullDevice {
    Setup setup;
    bool ready = false;
    bool fatal = false;
    bool sceneOpen = false;
    bool lostRequested = false;
    bool lost = false;
    bool packedArgb = true;
    int frameCount = 0;
    double frameTime = 0.0;
    int presentCount = 0;

    bool enabled[9] = {};
    CullMode cullMode = kCullBack;
    bool cullFlip = false;
    CompareFunc depthFunc = kCompareLessEqual;
    CompareFunc stencilFunc = kCompareAlways;
    int stencilRef = 0;
    StencilOp stencilOps[2][3] = {{kStencilKeep, kStencilKeep, kStencilKeep},
                                  {kStencilKeep, kStencilKeep, kStencilKeep}};
    CompareFunc alphaFunc = kCompareAlways;
    float alphaRef = 0.0f;
    BlendFactor blendSource = kBlendOne;
    BlendFactor blendDest = kBlendZero;

    Matrix4 world{}, view{}, projection{};
    Viewport viewport;

    NullImmediate immediate;
    NullBinding<VertexBuffer> boundVertexBuffer;
    NullBinding<IndexBuffer> boundIndexBuffer;
    const void* textures[kNullTextureStages] = {};
    std::string textureNames[kNullTextureStages];
    const RenderTextureRecord* renderTarget = nullptr;
    int renderTargetFace = 0;

    std::vector<NullDrawCall> draws;
    std::vector<NullClear> clears;
    NullFaults faults;
};

extern NullDevice g_Null;

// Fresh device state (identity matrices, API default states).
void NullResetDevice();
// Fills the resource and state fields of a draw record and appends it.
void NullRecordDraw(NullDrawCall call);
