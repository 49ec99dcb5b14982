#pragma once
// The renderer interface: the Gfx free functions and the handle classes
// through which all drawing code reaches the graphics device. Each program
// links exactly one back end (gfx_gl, gfx_d3d9, or gfx_null in tests), which
// defines everything declared here; the record types behind the handles are
// the back end's own.
//
// Where the two real back ends name one thing differently, this header keeps
// one name (noted at the declaration) and, where cheap, an inline alias.
//
// Matrices: world and view cross the interface in engine layout (Matrix4,
// row-major for column vectors); projections in the graphics API's memory
// layout (translation in elements 12..14, the perspective's 1 in element 11),
// passed through unchanged.
#include <cstdint>
#include <string>
#include <vector>

#include "core/math/types.h"
#include "core/sys/resource_handle.h"

// <windows.h> maps LoadImage to LoadImageA; the texture method keeps its name.
#ifdef LoadImage
#undef LoadImage
#endif

struct PlatformWindow;

// ---------------------------------------------------------------------------
// Records and enumerations (32-bit signed at the interface; values outside
// the listed ones can reach the back ends and are handled there).

// Filled by start-up, copied by GfxInit; GfxGetSetup hands out the copy.
struct Setup {
    int32_t adapter = 0;           // display adapter (0 = primary)
    bool fullScreen = false;       // false = windowed
    bool colour32 = true;          // 32-bit colour, else 16-bit
    int32_t width = 0;             // back buffer / screen size in pixels
    int32_t height = 0;
    bool extraBackBuffer = false;  // two back buffers instead of one
    int32_t vertexProcessing = 1;  // 2 hardware, 1 mixed, else software
    bool multithreaded = true;
    bool vsync = true;
    bool stencilWanted = true;     // cleared in the copy when none exists
};

// Pixels, y measured from the top of the screen; depth range always 0..1.
struct Viewport {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
};

enum RenderCap : int32_t {
    kRenderCapDepthTest = 0,
    kRenderCapDepthWrite = 1,
    kRenderCapBlend = 2,
    kRenderCapAlphaTest = 3,
    kRenderCapStencil = 4,
    kRenderCapLighting = 5,
    kRenderCapWireframe = 6,
    kRenderCapColourWrite = 7,
    kRenderCapTwoSidedStencil = 8,
};

enum CompareFunc : int32_t {
    kCompareNever = 0,
    kCompareAlways = 1,
    kCompareEqual = 2,
    kCompareNotEqual = 3,
    kCompareLess = 4,
    kCompareLessEqual = 5,
    kCompareGreater = 6,
    kCompareGreaterEqual = 7,
};

enum StencilOp : int32_t {
    kStencilKeep = 0,
    kStencilZero = 1,
    kStencilReplace = 2,
    kStencilIncrSat = 3,
    kStencilIncrWrap = 4,
    kStencilDecrSat = 5,
    kStencilDecrWrap = 6,
    kStencilInvert = 7,
};

enum BlendFactor : int32_t {
    kBlendZero = 0,
    kBlendOne = 1,
    kBlendSrcColour = 2,
    kBlendInvSrcColour = 3,
    kBlendSrcAlpha = 4,
    kBlendInvSrcAlpha = 5,
    kBlendDestAlpha = 6,
    kBlendInvDestAlpha = 7,
    kBlendDestColour = 8,
    kBlendInvDestColour = 9,
};

// Front faces are those wound clockwise on screen. The winding-flip flag
// (GfxSetCullFlip) exchanges what 0 and 1 cull.
enum CullMode : int32_t {
    kCullBack = 0,   // counter-clockwise triangles are dropped
    kCullFront = 1,  // clockwise triangles are dropped
    kCullNone = 2,
};

// 0 is no kind: loads of kind 0 fail.
enum TextureKind : int32_t {
    kTextureAsFile = 1,
    kTextureAlpha = 2,
    kTextureRgb = 3,
    kTextureRgba = 4,
    kTextureCubeRgba = 5,
};

enum TextureFilter : int32_t {
    kFilterNone = 0,
    kFilterPoint = 1,
    kFilterLinear = 2,
    kFilterAnisotropic = 3,
};

enum PrimitiveKind : int32_t {
    kPrimitivePoints = 0,
    kPrimitiveLines = 1,
    kPrimitiveTriangles = 2,
    kPrimitiveTriangleFan = 3,
};

enum VertexElementType : int32_t {
    kElementFloat1 = 0,
    kElementFloat2 = 1,
    kElementFloat3 = 2,
    kElementFloat4 = 3,
    kElementPackedColour = 4,  // 4 bytes in the back end's colour order
};

enum VertexElementUsage : int32_t {
    kUsagePosition = 0,
    kUsageNormal = 1,
    kUsageColour = 2,
    kUsageTexCoord = 3,
};

struct VertexElement {
    VertexElementType type;
    VertexElementUsage usage;
};

// Elements in vertex order; each element's offset is the sum of the sizes
// of the elements before it.
using VertexFormat = std::vector<VertexElement>;

// Size in bytes of one element; 0 for a type outside the table.
inline int VertexElementSize(VertexElementType type) {
    switch (type) {
    case kElementFloat1: return 4;
    case kElementFloat2: return 8;
    case kElementFloat3: return 12;
    case kElementFloat4: return 16;
    case kElementPackedColour: return 4;
    }
    return 0;
}

// Faces 4 and 5 are -Z then +Z (the reverse of the graphics APIs' order).
enum CubeFace : int32_t {
    kCubeFacePosX = 0,
    kCubeFaceNegX = 1,
    kCubeFacePosY = 2,
    kCubeFaceNegY = 3,
    kCubeFaceNegZ = 4,
    kCubeFacePosZ = 5,
};

// ---------------------------------------------------------------------------
// Device, frame and capabilities.

// Packed colours are 32 bits in the linked back end's byte order:
// true for 0xAARRGGBB (Direct3D), false for 0xAABBGGRR (OpenGL).
bool GfxPackedColorIsArgb();

// Called once before GfxInit. Appends warning texts, fills the vertex
// processing mode for the Setup, and returns true when the warnings must be
// shown. (Pointers as in the Direct3D signature; the OpenGL one took
// references.)
bool GfxCheckRequirements(int* vertexProcessing, std::string* warnings);
// The Direct3D capability check could not create Direct3D 9 (always false
// elsewhere); start-up then skips GfxInit.
bool IsDirect3DMissing();
// False with "Invalid pointer passed for Setup struct." for a null record.
bool ValidateSetup(const Setup* setup, std::string* error);

bool GfxInit(PlatformWindow* window, const Setup* setup);
// False when nothing may be drawn this frame (then no GfxEndScene and no
// GfxPresent either).
bool GfxBeginFrame(float dt, bool countFrame, bool allowReset);
void GfxEndScene();
void GfxPresent();
// Fires the shutdown callbacks, then releases the device. Safe to call when
// nothing was created.
void GfxShutdown();
// Applies the device defaults (also after a reset); nothing while the
// device is not ready or lost.
void GfxApplyDeviceDefaults();
// Changes the display resolution while running; false when impossible.
bool GfxSetDisplayMode(int width, int height);
// The options page's predicate for a resolution drop-down entry.
bool IsResolutionSelectable(int index);

bool GfxHasFatalError();
bool GfxIsDeviceReady();
bool GfxHasStencil();
bool GfxHasTwoSidedStencil();
// The copy's colour32. (Named GfxIs32BitColor by the OpenGL side.)
bool GfxIs32BitColour();
inline bool GfxIs32BitColor() { return GfxIs32BitColour(); }
// The back end's copy; callers read width and height as the screen size.
Setup* GfxGetSetup();

// ---------------------------------------------------------------------------
// States.

void GfxSetEnabled(RenderCap cap, bool on);
bool GfxIsEnabled(RenderCap cap);

void GfxSetCullMode(CullMode mode);
CullMode GfxGetCullMode();
// Keeps the logical cull mode and flips the API winding.
void GfxSetCullFlip(bool flip);

void GfxSetDepthFunc(CompareFunc func);
CompareFunc GfxGetDepthFunc();
// Same function for both faces; masks all ones.
void GfxSetStencilFunc(CompareFunc func, int reference);
void GfxSetStencilOps(bool backFaces, StencilOp fail, StencilOp depthFail, StencilOp pass);
// Getters without callers. The face argument serves both back ends (the
// OpenGL reference getter takes one, the Direct3D one does not).
CompareFunc GfxGetStencilFunc(bool backFaces = false);
int GfxGetStencilRef(bool backFaces = false);
StencilOp GfxGetStencilFailOp(bool backFaces = false);
StencilOp GfxGetStencilDepthFailOp(bool backFaces = false);
StencilOp GfxGetStencilPassOp(bool backFaces = false);

void GfxSetAlphaFunc(CompareFunc func);  // keeps the reference
CompareFunc GfxGetAlphaFunc();
void GfxSetAlphaRef(float ref);          // 0..1, keeps the function
float GfxGetAlphaRef();

void GfxSetBlendFunc(BlendFactor source, BlendFactor destination);

// ---------------------------------------------------------------------------
// Transforms, viewport, clearing. Setting a transform does not update shader
// uniforms: call GfxUploadMatrixUniforms before drawing with a program.

void GfxSetWorldMatrix(const Matrix4* m);        // engine layout
void GfxGetWorldMatrix(Matrix4* out);
void GfxSetViewMatrix(const Matrix4* m);         // engine layout
void GfxGetViewMatrix(Matrix4* out);
void GfxSetProjectionMatrix(const Matrix4* m);   // API layout, unchanged
void GfxGetProjectionMatrix(Matrix4* out);
inline void GfxSetWorldMatrix(const Matrix4& m) { GfxSetWorldMatrix(&m); }
inline void GfxSetViewMatrix(const Matrix4& m) { GfxSetViewMatrix(&m); }
inline void GfxSetProjectionMatrix(const Matrix4& m) { GfxSetProjectionMatrix(&m); }

void GfxSetViewport(const Viewport* viewport);
void GfxGetViewport(Viewport* out);

// Nothing unless the device is ready and not lost. Depth clears to 1.0; the
// stencil only when a stencil buffer exists and no render texture is bound
// as a texture.
void GfxClear(uint32_t colour, bool clearColour, bool clearDepth, bool clearStencil, int stencilValue);

// ---------------------------------------------------------------------------
// Immediate mode. GfxBegin ignores a nested call and kinds outside 0..3;
// it resets the current colour to opaque white.

void GfxBegin(PrimitiveKind kind);
void GfxEnd();

void GfxColorPacked(uint32_t colour);  // back-end byte order, unchanged
void GfxColor3f(float r, float g, float b);
void GfxColor3fv(const float* rgb);
void GfxColor4f(float r, float g, float b, float a);
void GfxColor4fv(const Vector4* colour);

void GfxNormal3f(float x, float y, float z);
void GfxNormal3fv(const Vector3* normal);

void GfxTexCoord1f(float u);
void GfxTexCoord2f(float u, float v);
void GfxTexCoord2fv(const float* uv);
void GfxTexCoord3f(float u, float v, float w);
void GfxTexCoord3fv(const Vector3* uvw);
void GfxTexCoord4f(float u, float v, float w, float q);
void GfxTexCoord4fv(const Vector4* uvwq);

void GfxVertex2f(float x, float y);
void GfxVertex2fv(const float* xy);
void GfxVertex3f(float x, float y, float z);
void GfxVertex3fv(const Vector3* position);
void GfxVertex4f(float x, float y, float z, float w);
void GfxVertex4fv(const Vector4* position);

// Buffered draws from the vertex buffer bound to stream 0 (and the bound
// index buffer for the indexed form).
void GfxDrawTriangles(int triangleCount, int firstVertex);
void GfxDrawIndexedTriangles(int triangleCount);
void GfxDrawLines(int lineCount);
void GfxDrawPoints(int pointCount);

// ---------------------------------------------------------------------------
// Resource handles (core/sys/resource_handle.h). Each handle class below
// re-declares ReleaseData and RefCount so that callers use the back end's
// out-of-line versions: the template's inline ones need the complete record.

// Textures: shared, reference-counted handles over records kept in a
// registry by file name (compared without regard to case).

struct TextureRecord;  // defined by the back end
extern ResourceRegistry<TextureRecord> g_TextureRegistry;

class Texture : public ResourceHandle<TextureRecord> {
public:
    Texture() = default;
    Texture(const Texture& other);
    Texture& operator=(const Texture& other);
    ~Texture() override;

    // LoadFromFile(name, false, kind, mipmaps, smooth).
    bool Load(const std::string& name, TextureKind kind, bool mipmaps, bool smooth);
    // User-interface images: black transparent, no mipmaps, clamped u and v.
    bool LoadImage(const std::string& name);
    bool LoadFromFile(const std::string& name, bool blackTransparent, TextureKind kind, bool mipmaps,
                      bool smooth);
    // Power-of-two sizes; a cube map (kind 5) is square with depth 1; depth
    // above 1 makes a volume texture.
    bool Create(int width, int height, TextureKind kind, int depth, bool mipmaps);

    void Bind(int stage) const;
    // true repeats, false clamps; in the shared record.
    void SetWrap(bool u, bool v, bool w);
    void SetFilter(TextureFilter filter);

    // Drop this handle's reference; the last one frees the record.
    void Release();
    void ReleaseData();
    void ReleaseDeviceData() override;
    bool Restore();
    bool HasNoDeviceObjects() const;

    // "" for an empty handle.
    std::string GetName() const;
    // The image size 2D drawing uses (0 x 0 for an empty handle).
    int GetWidth() const;
    int GetHeight() const;
    int GetDepth() const;
    TextureKind GetKind() const;
    // The mipmap flag the texture was made with.
    bool HasMipmaps() const;
    int32_t RefCount() const;
};

// Unbinds whatever texture is on the stage.
void GfxUnbindTexture(int stage);

// Locks level 0 of every face or slice for CPU access; unlocks when
// destroyed.
class TextureLock {
public:
    TextureLock(Texture* texture, bool read, bool write);
    ~TextureLock();
    TextureLock(const TextureLock&) = delete;
    TextureLock& operator=(const TextureLock&) = delete;

    void Unlock();
    bool IsLocked() const;
    // Writes the pixel pointer in every case; false when not locked (a cube
    // lock counts as not locked here).
    bool GetLayout(void** pixels, int* rowPitch, int* slicePitch, int* bitsPerPixel, int* width,
                   int* height, int* depth);
    // For a locked cube map: one face (API face order).
    bool GetFace(int face, void** pixels, int* pitch, int* bitsPerPixel, int* width, int* height);

    // Texel access on the first slice; outside the texture or unlocked:
    // read 0, write nothing.
    uint32_t GetPixel(int x, int y) const;
    void SetPixel(int x, int y, uint32_t value);
    Vector4 GetPixelColour(int x, int y) const;
    void SetPixelColour(int x, int y, const Vector4& colour);
    Vector4 SampleColour(float u, float v) const;

    void* pixels = nullptr;
    int rowPitch = 0;
    int slicePitch = 0;
    int bitsPerPixel = 0;
    Texture* texture = nullptr;
    void* locked = nullptr;      // back-end lock state
    bool written = false;
    bool faceDirty[6] = {};
};

// ---------------------------------------------------------------------------
// Vertex and index buffers.

struct VertexBufferRecord;  // defined by the back end
struct IndexBufferRecord;
extern ResourceRegistry<VertexBufferRecord> g_VertexBufferRegistry;
extern ResourceRegistry<IndexBufferRecord> g_IndexBufferRegistry;

class VertexBuffer : public ResourceHandle<VertexBufferRecord> {
public:
    VertexBuffer() = default;
    VertexBuffer(const VertexBuffer& other);
    VertexBuffer& operator=(const VertexBuffer& other);
    ~VertexBuffer() override;

    // False when the size overflows or the device buffer cannot be made.
    bool Create(int vertexCount, const VertexFormat& format, int stride, bool dynamic, bool writeOnly);
    // Stream 0 with its format; nothing for an empty handle.
    void Bind();

    // Also clear a binding that points at this handle.
    void Release();
    void ReleaseData();
    void ReleaseDeviceData() override;

    int GetVertexCount() const;
    int GetStride() const;
    // Null for an empty handle.
    const VertexFormat* GetFormat() const;
    bool IsDynamic() const;
    bool IsWriteOnly() const;
    // A lock handed out its pointer.
    bool WasWritten() const;
    int32_t RefCount() const;
};

void GfxUnbindVertexBuffer();
VertexBuffer* GfxGetBoundVertexBuffer();

class VertexBufferLock {
public:
    // discard only matters for dynamic buffers.
    VertexBufferLock(VertexBuffer* buffer, bool discard);
    ~VertexBufferLock();
    VertexBufferLock(const VertexBufferLock&) = delete;
    VertexBufferLock& operator=(const VertexBufferLock&) = delete;

    void Unlock();
    // The locked memory (null and false when the lock failed); marks the
    // buffer written.
    bool GetPointer(void** out);
    template <typename T>
    bool GetPointer(T** out) {
        void* p = nullptr;
        const bool ok = GetPointer(&p);
        *out = static_cast<T*>(p);
        return ok;
    }

    void* pointer = nullptr;
    VertexBuffer* buffer = nullptr;
    void* locked = nullptr;  // back-end lock state
};

// 16-bit indices.
class IndexBuffer : public ResourceHandle<IndexBufferRecord> {
public:
    IndexBuffer() = default;
    IndexBuffer(const IndexBuffer& other);
    IndexBuffer& operator=(const IndexBuffer& other);
    ~IndexBuffer() override;

    // The count is an int here (the Direct3D signature took 16 bits and
    // silently wrapped larger counts): negative counts and counts above
    // 65535 fail.
    bool Create(int indexCount, bool dynamic, bool writeOnly);
    void Bind();

    // Also forget a binding that points at this handle.
    void Release();
    void ReleaseData();
    void ReleaseDeviceData() override;

    int GetIndexCount() const;
    bool IsDynamic() const;
    bool IsWriteOnly() const;
    bool WasWritten() const;
    int32_t RefCount() const;
};

void GfxUnbindIndexBuffer();
IndexBuffer* GfxGetBoundIndexBuffer();

class IndexBufferLock {
public:
    IndexBufferLock(IndexBuffer* buffer, bool discard);
    ~IndexBufferLock();
    IndexBufferLock(const IndexBufferLock&) = delete;
    IndexBufferLock& operator=(const IndexBufferLock&) = delete;

    void Unlock();
    // Marks the buffer written when locked; false when not.
    bool GetPointer(uint16_t** out);

    uint16_t* pointer = nullptr;
    IndexBuffer* buffer = nullptr;
    void* locked = nullptr;  // back-end lock state
};

// ---------------------------------------------------------------------------
// Shader programs: a vertex and a fragment stage compiled at run time from
// data\shaders (each back end adds its own file extensions); either base may
// be empty. Not copyable.

struct ShaderProgramRecord;  // defined by the back end

class ShaderProgram {
public:
    ShaderProgram();
    ~ShaderProgram();
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;

    // Each of defines is defined (as 1) ahead of both stages' own text, so
    // one file can give several programs.
    bool Load(const std::string& vertexBase, const std::string& fragmentBase,
              const std::vector<std::string>& defines = {});
    void Release();
    // Loaded: makes it current and uploads the matrices; not loaded:
    // back to the fixed-function pipeline.
    void Use();
    void BindMatrixUniforms();
    bool IsLoaded() const { return loaded; }

    // -1 when the program has no such uniform (the Direct3D back end answers
    // 0 or 1 for found or not).
    int GetUniformLocation(const std::string& name);
    // Uniforms go to the program in use: set them after Use. Unknown names
    // are ignored.
    void SetUniform1fv(const std::string& name, const float* value);
    void SetUniform2fv(const std::string& name, const float* value);
    void SetUniform3fv(const std::string& name, const float* value);
    void SetUniform4fv(const std::string& name, const float* value);
    void SetUniform1i(const std::string& name, const int* value);
    // Both back ends' matrix setters, none with a caller.
    void SetUniformMatrix(const std::string& name, const Matrix4* m, bool transpose);
    void SetUniformMatrix2fv(const std::string& name, const float* value, bool transpose);
    void SetUniformMatrix3fv(const std::string& name, const float* value, bool transpose);
    void SetUniformMatrix4fv(const std::string& name, const float* value, bool transpose);
    // Binds a sampler uniform to a texture stage (nothing under Direct3D,
    // where samplers are bound by register).
    void SetSampler(const std::string& name, int stage);

    ShaderProgramRecord* data = nullptr;
    bool loaded = false;
};

// The program in use, null for the fixed-function pipeline.
extern ShaderProgram* g_CurrentShaderProgram;

void GfxUnbindShaderProgram();
// Writes the current program's standard matrix uniforms from the current
// transforms; nothing when no program is current.
void GfxUploadMatrixUniforms();

// ---------------------------------------------------------------------------
// Render textures: 2D or cube targets rendered into and then sampled.

struct RenderTextureRecord;  // defined by the back end
extern ResourceRegistry<RenderTextureRecord> g_RenderTextureRegistry;

class RenderTexture : public ResourceHandle<RenderTextureRecord> {
public:
    RenderTexture() = default;
    RenderTexture(const RenderTexture& other);
    RenderTexture& operator=(const RenderTexture& other);
    ~RenderTexture() override;

    // A cube map must be square. The fallback flag lets the OpenGL back end
    // try a framebuffer without a stencil attachment.
    bool Create(int width, int height, bool cube, bool fallback);
    // Starts rendering into the target (one call per cube face between one
    // first Begin and one End). Saves nothing: the caller restores its
    // viewport, projection and view afterwards.
    bool Begin(bool setProjection, float zNear, float zFar, const Viewport* area, CubeFace face);
    void End();
    // Samples the target; ignored while rendering into it; an empty handle
    // unbinds the stage.
    void Bind(int stage);

    void Release();
    void ReleaseData();
    // Frees the target objects; takes no lock.
    void ReleaseDeviceData() override;

    int GetWidth() const;
    int GetHeight() const;
    bool IsCube() const;
    int32_t RefCount() const;
};

// Set while a render texture is bound as a texture; GfxClear then leaves the
// stencil buffer alone. Cleared by RenderTexture::End.
extern bool g_RenderTextureBound;

// The engine-layout view matrix for one cube face seen from eye.
void GfxBuildCubeFaceViewMatrix(Matrix4* out, CubeFace face, const Vector3* eye);
// Back to the frame buffer (OpenGL framebuffer 0; nothing elsewhere).
void GfxUnbindFramebuffer();
