#pragma once
// The recording back end's own interface, for tests: what was drawn and
// cleared, with which buffers, textures, program, states and matrices; ways
// to make operations fail; and the packed-colour order to pretend.
//
// Everything else is the ordinary renderer interface (platform/renderer.h):
// buffers and textures keep their bytes in memory, so locks read back what
// was written (write-only buffers too), and every state setter is readable
// through its getter.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/renderer.h"

constexpr int kNullTextureStages = 8;

struct NullVertex {
    Vector3 position;
    Vector3 normal;
    uint32_t colour;
    float texCoord[4];
};

enum class NullDrawKind { Immediate, Triangles, IndexedTriangles, Lines, Points };

struct NullDrawCall {
    NullDrawKind kind = NullDrawKind::Immediate;
    PrimitiveKind primitive = kPrimitiveTriangles;
    int primitiveCount = 0;  // primitives the call draws
    int firstVertex = 0;
    std::vector<NullVertex> vertices;  // immediate mode: every vertex given
    // Identity of the bound resources (records; null when none).
    const void* vertexBuffer = nullptr;
    const void* indexBuffer = nullptr;
    const ShaderProgram* program = nullptr;
    const void* textures[kNullTextureStages] = {};       // texture or render-texture records
    std::string textureNames[kNullTextureStages];        // file names ("" for created ones)
    const void* renderTarget = nullptr;                  // render texture being drawn into
    int renderTargetFace = 0;
    Matrix4 world, view, projection;                     // as the getters return them
    bool wireframe = false;
    bool blend = false;
    bool depthTest = false;
    CullMode cullMode = kCullBack;
};

struct NullClear {
    uint32_t colour = 0;
    bool colourCleared = false;
    bool depthCleared = false;
    bool stencilCleared = false;
    int stencilValue = 0;
    const void* renderTarget = nullptr;
};

// Each flag makes every later operation of that kind fail until cleared.
struct NullFaults {
    bool init = false;
    bool textureCreate = false;  // Create and loads
    bool textureLock = false;
    bool vertexBufferCreate = false;
    bool vertexBufferLock = false;
    bool indexBufferCreate = false;
    bool indexBufferLock = false;
    bool renderTextureCreate = false;
    bool shaderLoad = false;
    bool displayMode = false;  // GfxSetDisplayMode
};

const std::vector<NullDrawCall>& NullGetDrawCalls();
const std::vector<NullClear>& NullGetClears();
// Empties the draw and clear logs.
void NullClearLog();

NullFaults& NullGetFaults();

// Default true (0xAARRGGBB); false pretends the OpenGL order.
void NullSetPackedColorIsArgb(bool argb);

// While set, GfxBeginFrame reports the device lost (fires the device-lost
// callbacks once and returns false); clearing it restores the device on the
// next GfxBeginFrame (restored callbacks, frame drawn).
void NullSetDeviceLost(bool lost);
void NullSetFatalError(bool fatal);

int NullGetFrameCount();     // frames counted by GfxBeginFrame
int NullGetPresentCount();
bool NullIsSceneOpen();

// Texture or render-texture record bound to a stage (null when none).
const void* NullGetBoundTexture(int stage);

// The last values written to a uniform of the program (empty when never
// written); the stage a sampler was bound to (-1 when never).
std::vector<float> NullGetUniform(const ShaderProgram& program, const std::string& name);
int NullGetSampler(const ShaderProgram& program, const std::string& name);
// How many times GfxUploadMatrixUniforms wrote the program's matrices.
int NullGetMatrixUploads(const ShaderProgram& program);
// The defines the program was loaded with.
std::vector<std::string> NullGetDefines(const ShaderProgram& program);

// NullReset, then GfxInit (no window) with a windowed Setup of that size:
// the one line a test needs for a ready device. False when init failed.
bool NullStartDevice(int width, int height);

// Back to the power-on state: device shut down (without callbacks), states,
// logs and faults reset, colour order ARGB. Live resources are kept.
void NullReset();
