#pragma once
// The Direct3D 9 back end's decisions that need no device: the capability
// check, format choices and tables, enumeration mappings, primitive counts,
// vertex declarations, buffer sizes and flags, the standard
// shader matrices and the cube-face views. Built on every platform and
// tested natively; the Windows build checks every number below against the
// Direct3D headers.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/renderer.h"

// ---------------------------------------------------------------------------
// Direct3D 9's numbers for what the back end chooses between.

constexpr uint32_t D3d9FourCc(char a, char b, char c, char d) {
    return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 | uint32_t(uint8_t(d)) << 24;
}

enum D3d9Format : uint32_t {
    kD3dFmtUnknown = 0,
    kD3dFmtR8G8B8 = 20,
    kD3dFmtA8R8G8B8 = 21,
    kD3dFmtX8R8G8B8 = 22,
    kD3dFmtR5G6B5 = 23,
    kD3dFmtX1R5G5B5 = 24,
    kD3dFmtA1R5G5B5 = 25,
    kD3dFmtA4R4G4B4 = 26,
    kD3dFmtR3G3B2 = 27,
    kD3dFmtA8 = 28,
    kD3dFmtA8R3G3B2 = 29,
    kD3dFmtX4R4G4B4 = 30,
    kD3dFmtA2B10G10R10 = 31,
    kD3dFmtA8B8G8R8 = 32,
    kD3dFmtX8B8G8R8 = 33,
    kD3dFmtG16R16 = 34,
    kD3dFmtA2R10G10B10 = 35,
    kD3dFmtA16B16G16R16 = 36,
    kD3dFmtA8P8 = 40,
    kD3dFmtP8 = 41,
    kD3dFmtL8 = 50,
    kD3dFmtA8L8 = 51,
    kD3dFmtA4L4 = 52,
    kD3dFmtV8U8 = 60,
    kD3dFmtL6V5U5 = 61,
    kD3dFmtV16U16 = 64,
    kD3dFmtA2W10V10U10 = 67,
    kD3dFmtD16Lockable = 70,
    kD3dFmtD32 = 71,
    kD3dFmtD15S1 = 73,
    kD3dFmtD24S8 = 75,
    kD3dFmtD24X8 = 77,
    kD3dFmtD24X4S4 = 79,
    kD3dFmtD16 = 80,
    kD3dFmtL16 = 81,
    kD3dFmtD32FLockable = 82,
    kD3dFmtD24FS8 = 83,
    kD3dFmtQ16W16V16U16 = 110,
    kD3dFmtR16F = 111,
    kD3dFmtG16R16F = 112,
    kD3dFmtA16B16G16R16F = 113,
    kD3dFmtR32F = 114,
    kD3dFmtG32R32F = 115,
    kD3dFmtA32B32G32R32F = 116,
    kD3dFmtCxV8U8 = 117,
    kD3dFmtDxt1 = D3d9FourCc('D', 'X', 'T', '1'),
    kD3dFmtDxt2 = D3d9FourCc('D', 'X', 'T', '2'),
    kD3dFmtDxt3 = D3d9FourCc('D', 'X', 'T', '3'),
    kD3dFmtDxt4 = D3d9FourCc('D', 'X', 'T', '4'),
    kD3dFmtDxt5 = D3d9FourCc('D', 'X', 'T', '5'),
    kD3dFmtMet1 = D3d9FourCc('M', 'E', 'T', '1'),
};

// Render states (D3DRS_*) and their values.
enum D3d9RenderStateId : uint32_t {
    kD3dRsZEnable = 7,
    kD3dRsFillMode = 8,
    kD3dRsZWriteEnable = 14,
    kD3dRsAlphaTestEnable = 15,
    kD3dRsAlphaBlendEnable = 27,
    kD3dRsStencilEnable = 52,
    kD3dRsLighting = 137,
    kD3dRsColorWriteEnable = 168,
    kD3dRsTwoSidedStencilMode = 185,
};
constexpr uint32_t kD3dZbFalse = 0;
constexpr uint32_t kD3dZbTrue = 1;
constexpr uint32_t kD3dFillWireframe = 2;
constexpr uint32_t kD3dFillSolid = 3;
constexpr uint32_t kD3dColorWriteAll = 15;

constexpr uint32_t kD3dCullNone = 1;
constexpr uint32_t kD3dCullCw = 2;
constexpr uint32_t kD3dCullCcw = 3;

// D3DCMP_*: never 1, less 2, equal 3, less-equal 4, greater 5, not-equal 6,
// greater-equal 7, always 8. D3DSTENCILOP_*: keep 1, zero 2, replace 3,
// incrsat 4, decrsat 5, invert 6, incr 7, decr 8.
constexpr uint32_t kD3dCmpAlways = 8;
constexpr uint32_t kD3dStencilOpKeep = 1;

constexpr uint32_t kD3dTexfNone = 0;
constexpr uint32_t kD3dTexfPoint = 1;
constexpr uint32_t kD3dTexfLinear = 2;
constexpr uint32_t kD3dTexfAnisotropic = 3;
constexpr uint32_t kD3dAddressWrap = 1;
constexpr uint32_t kD3dAddressClamp = 3;

constexpr uint32_t kD3dPtPointList = 1;
constexpr uint32_t kD3dPtLineList = 2;
constexpr uint32_t kD3dPtTriangleList = 4;
constexpr uint32_t kD3dPtTriangleFan = 6;

// Declaration types (D3DDECLTYPE_*) and usages (D3DDECLUSAGE_*).
constexpr uint8_t kD3dDeclTypeFloat1 = 0;
constexpr uint8_t kD3dDeclTypeColor = 4;
constexpr uint8_t kD3dDeclTypeUnused = 17;
constexpr uint8_t kD3dDeclUsagePosition = 0;
constexpr uint8_t kD3dDeclUsageNormal = 3;
constexpr uint8_t kD3dDeclUsageTexCoord = 5;
constexpr uint8_t kD3dDeclUsageColor = 10;

constexpr uint32_t kD3dUsageWriteOnly = 0x8;
constexpr uint32_t kD3dUsageDynamic = 0x200;
constexpr uint32_t kD3dPoolDefault = 0;
constexpr uint32_t kD3dPoolManaged = 1;
constexpr uint32_t kD3dLockReadOnly = 0x10;
constexpr uint32_t kD3dLockDiscard = 0x2000;

constexpr uint32_t kD3dErrDeviceLost = 0x88760868u;
constexpr uint32_t kD3dErrDeviceNotReset = 0x88760869u;
constexpr uint32_t kD3dErrDriverInternalError = 0x88760827u;
constexpr uint32_t kD3dErrOutOfVideoMemory = 0x8876017Cu;

// ---------------------------------------------------------------------------
// Capability check.

// What the check reads from Direct3D about adapter 0.
struct D3d9AdapterFacts {
    bool direct3dCreated = true;
    uint32_t vendorId = 0;
    uint32_t driverHigh = 0;  // product << 16 | version
    uint32_t driverLow = 0;   // sub-version << 16 | build
    bool capsRead = true;
    int pixelShaderMajor = 0;
    int vertexShaderMajor = 0;
    bool volumeMaps = false;
    uint32_t declTypes = 0;
};

// What the check decides. Flags the check leaves alone are marked unchanged.
struct D3d9Requirements {
    bool show = false;     // the return value
    std::string appended;  // appended to the warnings
    bool noDirect3D = false;
    bool setVertexProcessing = false;  // else *vertexProcessing untouched
    int vertexProcessing = 0;
    bool clearPixelShaders = false;
    bool setVolumeTextures = false;  // else the flag is untouched
    bool volumeTextures = false;
};

// Drivers of ATI (0x1002) and NVIDIA (0x10DE) older than the ones the game
// was tested on; other vendors are never warned about.
bool D3d9DriverNeedsWarning(uint32_t vendorId, uint32_t driverHigh, uint32_t driverLow);
D3d9Requirements D3d9CheckRequirements(const D3d9AdapterFacts& facts);

// ---------------------------------------------------------------------------
// Formats.

using D3d9FormatTest = std::function<bool(uint32_t format)>;

// 32-bit colour: A2R10G10B10, else X8R8G8B8; 16-bit: R5G6B5, else X1R5G5B5;
// when neither passes the previous choice (kD3dFmtUnknown for none), else
// X8R8G8B8.
uint32_t D3d9ChooseBackBufferFormat(bool colour32, uint32_t previous, const D3d9FormatTest& usable);
// With a stencil wanted: D24S8, else D15S1; when neither passes,
// *stencilWanted is cleared and the list without stencil is tried: D32,
// D24X8, D24S8, D16 (D16 also when nothing passes).
uint32_t D3d9ChooseDepthFormat(bool* stencilWanted, const D3d9FormatTest& usable);
// Stencil bits of a depth-stencil format (0 for others).
int D3d9StencilBits(uint32_t format);
// Formats that carry an alpha channel (the compressed ones count).
bool IsAlphaFormat(uint32_t format);

// The format a file of that kind is loaded into (kind 1: the file's own);
// kinds outside 1..4 leave the choice to the loader (kD3dFmtUnknown).
uint32_t D3d9LoadFormat(TextureKind kind, bool colour32, uint32_t fileFormat, const D3d9FormatTest& supported);
// Texture::Create's format: 2 A8, 3 X8R8G8B8, 4 and 5 A8R8G8B8; 0 for others.
uint32_t D3d9CreateFormat(TextureKind kind);
TextureKind D3d9KindOfFileFormat(uint32_t format);
int D3d9BitsPerPixel(uint32_t format);
bool D3d9IsAlphaFormat(uint32_t format);

// 1 without mipmaps; else log2 of the smaller side - 2, at least 1.
int D3d9MipLevels(int width, int height, bool mipmaps);

// ---------------------------------------------------------------------------
// States.

struct D3d9StateSwitch {
    bool valid = false;
    uint32_t state = 0;
    uint32_t on = 0;
    uint32_t off = 0;
};
D3d9StateSwitch D3d9RenderCapSwitch(RenderCap cap);
// The state value read back as the switch's on/off.
bool D3d9RenderCapIsOn(RenderCap cap, uint32_t value);

uint32_t D3d9CompareValue(CompareFunc func);      // unknown: always
CompareFunc CompareFuncFromD3d9(uint32_t value);  // unknown: always
uint32_t D3d9StencilOpValue(StencilOp op);        // unknown: keep
StencilOp StencilOpFromD3d9(uint32_t value);      // unknown: keep
// Factor + 1; 0 (no call) for factors outside 0..9.
uint32_t D3d9BlendValue(BlendFactor factor);
uint32_t D3d9CullValue(CullMode mode, bool flip);  // modes outside 0, 1: none
CullMode CullModeFromD3d9(uint32_t value, bool flip);
uint32_t D3d9FilterValue(TextureFilter filter);
uint32_t D3d9AddressValue(bool repeat);
// The reference as a byte (ColourByte, gfx/texels.h).
uint32_t D3d9AlphaRefValue(float ref);

// ---------------------------------------------------------------------------
// Draws.

struct D3d9Primitive {
    bool valid = false;
    uint32_t type = 0;
    int verticesPerPrimitive = 1;
    bool fan = false;
};
D3d9Primitive D3d9PrimitiveOf(PrimitiveKind kind);
// Primitives for n vertices (fans n - 2, others n / vertices per
// primitive); never negative.
int D3d9PrimitiveCount(PrimitiveKind kind, int vertices);

// One element of a vertex declaration (default method).
struct D3d9DeclElement {
    uint16_t offset;
    uint8_t type;
    uint8_t usage;
    uint8_t usageIndex;
    uint8_t stream;
};
// The elements of a format in order (stream 0), plus the vertex size; false
// for a type or usage outside the tables. A usage that repeats gets the
// next usage index (two texture coordinates are TEXCOORD0 and TEXCOORD1).
bool D3d9BuildDeclaration(const VertexFormat& format, std::vector<D3d9DeclElement>* out, int* vertexSize);

// A buffer without colours gives a vertex program that reads COLOR0 opaque
// white, as OpenGL's current colour (which the GL back end keeps white)
// and Direct3D's own fixed stage do; otherwise the program reads zero and
// a textured model drawn with it comes out black. The colour comes from a
// stream of its own: a buffer of white colours, one a vertex.
constexpr int kD3d9WhiteColourStream = 1;
bool D3d9FormatHasColour(const VertexFormat& format);
D3d9DeclElement D3d9WhiteColourElement();
// Colours the shared white buffer holds to serve a buffer of vertexCount
// vertices: a power of two, at least 1024, so it is seldom made again.
int D3d9WhiteColourCount(int vertexCount);

// ---------------------------------------------------------------------------
// Buffers and locks.

// count x elementSize in bytes; false when either is negative, the element
// size is 0, or the product does not fit the API's 32-bit length.
bool D3d9BufferBytes(int count, int elementSize, uint32_t* bytes);
uint32_t D3d9BufferUsage(bool dynamic, bool writeOnly);
uint32_t D3d9BufferPool(bool dynamic);
// Discard only for dynamic buffers.
uint32_t D3d9BufferLockFlags(bool dynamic, bool discard);
// A default-pool buffer is filled through a copy the back end keeps: it is
// written only (never read back), and its contents are undefined once the
// device is lost, so the copy is what comes back after a reset.
bool D3d9BufferKeepsCopy(bool dynamic);
uint32_t D3d9TextureLockFlags(bool read, bool write);

// ---------------------------------------------------------------------------
// Matrices.

// The standard matrix uniforms in their lookup order.
enum D3d9StandardUniform : int {
    kUniformModelViewProjection = 0,
    kUniformViewProjection,
    kUniformModelView,
    kUniformModel,
    kUniformView,
    kUniformProjection,
    kUniformWorldRot,
    kStandardUniformCount
};
// The names the shaders declare (WorldRotMatrix as its first element).
extern const char* const kD3d9StandardUniformNames[kStandardUniformCount];

// What is written for one uniform: the matrix, and whether it goes
// through the transposing setter.
struct D3d9UniformWrite {
    Matrix4 matrix;
    bool transpose;
};
// From world and view in engine layout and the projection in API layout.
void D3d9StandardUniformWrites(const Matrix4& world, const Matrix4& view, const Matrix4& projection,
                               D3d9UniformWrite out[kStandardUniformCount]);
// The float4x4 the shader then holds (row i, column j at 4i + j).
Matrix4 D3d9ShaderMatrix(const D3d9UniformWrite& write);

// The API face of a cube face (4 and 5 exchanged); -1 outside 0..5.
int D3d9ApiCubeFace(CubeFace face);
// Engine-layout view of a cube face from eye; all zero outside 0..5.
Matrix4 D3d9CubeFaceViewMatrix(CubeFace face, const Vector3& eye);
// Left-handed perspective in API layout: 45 degrees vertically for a 2D
// target, 90 for a cube, aspect height / width of the area (1 for a cube).
Matrix4 D3d9RenderTextureProjection(bool cube, int width, int height, float zNear, float zFar);

// ---------------------------------------------------------------------------
// Shaders.

// Whether a shader compiler's messages report an error: "error X3000: ..."
// from the platform's compiler, or Wine's "Aborting due to ..." and
// numbered ": E5017:" codes. Wine's compiler returns success for code it
// could not translate, leaving instructions out; such a stage must count as
// failed so the program falls back to the fixed-function pipeline.
bool D3d9CompilerMessagesReportError(const std::string& messages);

// ---------------------------------------------------------------------------
// Frames.

// A reset that fails this way ends the game.
bool D3d9ResetFailureIsFatal(uint32_t result);
