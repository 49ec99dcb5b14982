/*
 * Works out what to ask of Direct3D without calling it: the start-up verdict on the adapter,
 * formats, state values, vertex layouts, buffer flags and the matrices of the standard uniforms.
 * Facts come in as plain values, or through a D3d9FormatTest callback that says whether a format
 * is usable, and answers go back for the device code to apply. Compare and stencil values are
 * translated by tables read forwards when setting and backwards when getting, so a state reads
 * back as it was set. Nothing is remembered between calls; what the functions share is constant.
 */
#include "gfx_d3d9/portable/d3d9_logic.h"

#include <cctype>
#include <cstring>

#include "core/math/matrix.h"
#include "gfx/render_texture_backend.h"
#include "gfx/texels.h"

namespace {

// The texts the player sees, in the check's order.
const char* const kD3d9MissingText =
    "DirectX9.0c or greater is required to run this program.\n"
    "Older versions of DirectX (including DirectX9.0b) will not work.\n"
    "Please visit http://www.microsoft.com/directx to get the latest version of DirectX\n\n";
const char* const kD3d9DriverText =
    "It has been detected that you may be using an older driver for your video card.\n"
    "Please update it, lest things potentially not work right.\n";
const char* const kD3d9PixelShaderText =
    "Graphics Card does NOT support pixel shaders.\n Most of the graphics will be greatly diminished on this "
    "computer\n\n";
const char* const kD3d9VolumeTextureText = "Your graphics card does NOT support 3D textures.  Land will look bad...\n";

}  // namespace

// BindMatrixUniforms and GfxUploadMatrixUniforms pair these names with the writes of
// D3d9StandardUniformWrites by index, so both must keep one order. The last name asks for the
// first element of an array.
const char* const kD3d9StandardUniformNames[kStandardUniformCount] = {
    "ModelViewProjectionMatrix", "ViewProjectionMatrix", "ModelViewMatrix", "ModelMatrix", "ViewMatrix",
    "ProjectionMatrix",          "WorldRotMatrix[0]",
};

// ---------------------------------------------------------------------------
// Capability check.

bool D3d9DriverNeedsWarning(uint32_t vendorId, uint32_t driverHigh, uint32_t driverLow) {
    // A version is held in two halves, each packing two 16-bit numbers: 6.14 is 0x0006000E and
    // 10.6599 is 0x000A19C7.
    uint32_t oldestLow;
    if (vendorId == 0x1002) oldestLow = 0xA19C7;       // 6.14.10.6599
    else if (vendorId == 0x10DE) oldestLow = 0xA1E61;  // 6.14.10.7777
    else return false;
    // The low half counts only when the high half is exactly 6.14. Version 6.13 warns whatever
    // follows, 7.0 doesn't, and 6.14.10.6598 from vendor 0x1002 does.
    return driverHigh < 0x6000E || (driverHigh == 0x6000E && driverLow < oldestLow);
}

// Collects the texts to show and the settings to apply. Each set flag says that the value beside
// it was decided, so a check that ends early can be told from one that chose 0 or false.
D3d9Requirements D3d9CheckRequirements(const D3d9AdapterFacts& facts) {
    D3d9Requirements r;
    // Without Direct3D there are no further facts to judge, so the result holds just this one
    // text.
    if (!facts.direct3dCreated) {
        r.appended = kD3d9MissingText;
        r.noDirect3D = true;
        r.show = true;
        return r;
    }
    bool show = false;
    if (D3d9DriverNeedsWarning(facts.vendorId, facts.driverHigh, facts.driverLow)) {
        r.appended += kD3d9DriverText;
        show = true;
    }
    // Without the capabilities nothing is shown, not even a driver text.
    if (!facts.capsRead) return r;
    if (facts.pixelShaderMajor == 0) {
        r.appended += kD3d9PixelShaderText;
        r.clearPixelShaders = true;
        show = true;
    }
    r.setVertexProcessing = true;
    // The shader's major version picks the level: 0 gives 0, 1 and 2 give 1, and 3 or more gives
    // 2.
    if (facts.vertexShaderMajor <= 0) r.vertexProcessing = 0;
    else if (facts.vertexShaderMajor <= 2) r.vertexProcessing = 1;
    else r.vertexProcessing = 2;
    r.setVolumeTextures = true;
    r.volumeTextures = facts.volumeMaps;
    if (!facts.volumeMaps) {
        r.appended += kD3d9VolumeTextureText;
        show = true;
    }
    // Has to follow the version test, as it overrides it: without declaration types the level is 0
    // even for vertex shader 3.
    if (facts.declTypes == 0) r.vertexProcessing = 0;
    r.show = show;
    return r;
}

// ---------------------------------------------------------------------------
// Formats.

uint32_t D3d9ChooseBackBufferFormat(bool colour32, uint32_t previous, const D3d9FormatTest& usable) {
    // Each colour depth has two candidates, and with 32 bits the format with ten bits per colour
    // channel is tried first.
    const uint32_t first = colour32 ? kD3dFmtA2R10G10B10 : kD3dFmtR5G6B5;
    const uint32_t second = colour32 ? kD3dFmtX8R8G8B8 : kD3dFmtX1R5G5B5;
    if (usable(first)) return first;
    if (usable(second)) return second;
    // With neither candidate usable, the format already in use is kept if there is one. This last
    // answer isn't put to usable.
    return previous != kD3dFmtUnknown ? previous : uint32_t(kD3dFmtX8R8G8B8);
}

// *stencilWanted is both the request and the answer. When no stencil format is usable it becomes
// false, and the search goes on among formats chosen for depth alone.
uint32_t D3d9ChooseDepthFormat(bool* stencilWanted, const D3d9FormatTest& usable) {
    if (*stencilWanted) {
        if (usable(kD3dFmtD24S8)) return kD3dFmtD24S8;
        if (usable(kD3dFmtD15S1)) return kD3dFmtD15S1;
        *stencilWanted = false;
    }
    // D24S8 is listed again for callers that asked for no stencil: it still offers 24 bits of
    // depth, more than the D16 below.
    for (uint32_t f : {kD3dFmtD32, kD3dFmtD24X8, kD3dFmtD24S8})
        if (usable(f)) return f;
    // The last resort, returned without asking usable.
    return kD3dFmtD16;
}

// Formats not listed give 0, be they depth formats without stencil or no depth formats at all.
// GfxClear leaves the stencil out of a clear on that answer.
int D3d9StencilBits(uint32_t format) {
    switch (format) {
    case kD3dFmtD24S8:
    case kD3dFmtD24FS8: return 8;
    case kD3dFmtD24X4S4: return 4;
    case kD3dFmtD15S1: return 1;
    default: return 0;
    }
}

// Lists the same formats as D3d9IsAlphaFormat, so a format added to one belongs in the other too.
// DXT1 is included because its blocks can mark pixels as transparent.
bool IsAlphaFormat(uint32_t format) {
    switch (format) {
    case kD3dFmtA8R8G8B8: case kD3dFmtA1R5G5B5: case kD3dFmtA4R4G4B4: case kD3dFmtA8: case kD3dFmtA8R3G3B2:
    case kD3dFmtA2B10G10R10: case kD3dFmtA8B8G8R8: case kD3dFmtA2R10G10B10: case kD3dFmtA16B16G16R16:
    case kD3dFmtA8P8: case kD3dFmtA8L8: case kD3dFmtA4L4: case kD3dFmtA2W10V10U10: case kD3dFmtA16B16G16R16F:
    case kD3dFmtA32B32G32R32F: case kD3dFmtDxt1: case kD3dFmtDxt2: case kD3dFmtDxt3: case kD3dFmtDxt4:
    case kD3dFmtDxt5: case kD3dFmtMet1:
        return true;
    default:
        return false;
    }
}

uint32_t D3d9LoadFormat(TextureKind kind, bool colour32, uint32_t fileFormat, const D3d9FormatTest& supported) {
    switch (kind) {
    case kTextureAsFile: return fileFormat;
    case kTextureAlpha: return kD3dFmtA8;
    case kTextureRgb:
        if (colour32) return kD3dFmtX8R8G8B8;
        // The 16-bit first choice gives way to a second one that isn't tested for support.
        return supported(kD3dFmtR5G6B5) ? kD3dFmtR5G6B5 : kD3dFmtX1R5G5B5;
    case kTextureRgba:
        if (colour32) return kD3dFmtA8R8G8B8;
        // A4R4G4B4 comes first because it keeps sixteen levels of alpha, where A1R5G5B5 has only
        // on and off.
        return supported(kD3dFmtA4R4G4B4) ? kD3dFmtA4R4G4B4 : kD3dFmtA1R5G5B5;
    // Reached by kinds such as kTextureCubeRgba; D3DX then takes the format from the file.
    default: return kD3dFmtUnknown;
    }
}

// Unlike D3d9LoadFormat this ignores the colour depth setting, so colour textures made empty are
// 32-bit. The 0 for other kinds makes TextureDeviceCreate refuse.
uint32_t D3d9CreateFormat(TextureKind kind) {
    switch (kind) {
    case kTextureAlpha: return kD3dFmtA8;
    case kTextureRgb: return kD3dFmtX8R8G8B8;
    case kTextureRgba:
    case kTextureCubeRgba: return kD3dFmtA8R8G8B8;
    default: return 0;
    }
}

// Colour without alpha becomes kTextureRgb, and a single 8-bit channel, palette indexes included,
// becomes kTextureAlpha. The rest counts as kTextureRgba, compressed formats among them.
TextureKind D3d9KindOfFileFormat(uint32_t format) {
    switch (format) {
    case kD3dFmtR8G8B8:
    case kD3dFmtX8R8G8B8:
    case kD3dFmtR5G6B5:
    case kD3dFmtX1R5G5B5:
    case kD3dFmtR3G3B2:
    case kD3dFmtX4R4G4B4:
    case kD3dFmtX8B8G8R8: return kTextureRgb;
    case kD3dFmtA8:
    case kD3dFmtP8:
    case kD3dFmtL8: return kTextureAlpha;
    default: return kTextureRgba;
    }
}

// 0 means that no size per pixel is known here. The DXT formats end there, since they store blocks
// of 4 x 4 pixels.
int D3d9BitsPerPixel(uint32_t format) {
    switch (format) {
    case kD3dFmtR8G8B8: return 24;
    case kD3dFmtA8R8G8B8:
    case kD3dFmtX8R8G8B8:
    case kD3dFmtA2B10G10R10:
    case kD3dFmtA8B8G8R8:
    case kD3dFmtX8B8G8R8:
    case kD3dFmtG16R16:
    case kD3dFmtA2R10G10B10:
    case kD3dFmtV16U16:
    case kD3dFmtA2W10V10U10:
    case kD3dFmtD32:
    case kD3dFmtD24S8:
    case kD3dFmtD24X8:
    case kD3dFmtD24X4S4:
    case kD3dFmtD32FLockable:
    case kD3dFmtD24FS8:
    case kD3dFmtG16R16F:
    case kD3dFmtR32F: return 32;
    case kD3dFmtR5G6B5:
    case kD3dFmtX1R5G5B5:
    case kD3dFmtA1R5G5B5:
    case kD3dFmtA4R4G4B4:
    case kD3dFmtA8R3G3B2:
    case kD3dFmtX4R4G4B4:
    case kD3dFmtA8P8:
    case kD3dFmtA8L8:
    case kD3dFmtV8U8:
    case kD3dFmtL6V5U5:
    case kD3dFmtD16Lockable:
    case kD3dFmtD15S1:
    case kD3dFmtD16:
    case kD3dFmtL16:
    case kD3dFmtR16F:
    case kD3dFmtCxV8U8: return 16;
    case kD3dFmtR3G3B2:
    case kD3dFmtA8:
    case kD3dFmtP8:
    case kD3dFmtL8:
    case kD3dFmtA4L4: return 8;
    case kD3dFmtA16B16G16R16:
    case kD3dFmtQ16W16V16U16:
    case kD3dFmtA16B16G16R16F:
    case kD3dFmtG32R32F: return 64;
    case kD3dFmtA32B32G32R32F: return 128;
    default: return 0;
    }
}

// Must stay in step with IsAlphaFormat, which holds the same list.
bool D3d9IsAlphaFormat(uint32_t format) {
    switch (format) {
    case kD3dFmtA8R8G8B8:
    case kD3dFmtA1R5G5B5:
    case kD3dFmtA4R4G4B4:
    case kD3dFmtA8:
    case kD3dFmtA8R3G3B2:
    case kD3dFmtA2B10G10R10:
    case kD3dFmtA8B8G8R8:
    case kD3dFmtA2R10G10B10:
    case kD3dFmtA16B16G16R16:
    case kD3dFmtA8P8:
    case kD3dFmtA8L8:
    case kD3dFmtA4L4:
    case kD3dFmtA2W10V10U10:
    case kD3dFmtA16B16G16R16F:
    case kD3dFmtA32B32G32R32F:
    case kD3dFmtDxt1:
    case kD3dFmtDxt2:
    case kD3dFmtDxt3:
    case kD3dFmtDxt4:
    case kD3dFmtDxt5:
    case kD3dFmtMet1: return true;
    default: return false;
    }
}

// The loop finds the base-2 logarithm of the shorter side, rounded down; taking off 2 leaves out
// the smallest levels, with a minimum of 1. For 256 x 64 the logarithm is 6, which gives 4 levels
// with shorter sides 64, 32, 16 and 8. A shorter side of 8 or less gives 1.
int D3d9MipLevels(int width, int height, bool mipmaps) {
    if (!mipmaps) return 1;
    int smaller = width < height ? width : height;
    int log2 = -1;
    for (; smaller > 0; smaller >>= 1) ++log2;
    return log2 - 2 >= 1 ? log2 - 2 : 1;
}

// ---------------------------------------------------------------------------
// States.

D3d9StateSwitch D3d9RenderCapSwitch(RenderCap cap) {
    // Each entry reads: valid, the render state, its value for on, its value for off.
    switch (cap) {
    case kRenderCapDepthTest: return {true, kD3dRsZEnable, kD3dZbTrue, kD3dZbFalse};
    case kRenderCapDepthWrite: return {true, kD3dRsZWriteEnable, 1, 0};
    case kRenderCapBlend: return {true, kD3dRsAlphaBlendEnable, 1, 0};
    case kRenderCapAlphaTest: return {true, kD3dRsAlphaTestEnable, 1, 0};
    case kRenderCapStencil: return {true, kD3dRsStencilEnable, 1, 0};
    case kRenderCapLighting: return {true, kD3dRsLighting, 1, 0};
    case kRenderCapWireframe: return {true, kD3dRsFillMode, kD3dFillWireframe, kD3dFillSolid};
    case kRenderCapColourWrite: return {true, kD3dRsColorWriteEnable, kD3dColorWriteAll, 0};
    case kRenderCapTwoSidedStencil: return {true, kD3dRsTwoSidedStencilMode, 1, 0};
    }
    return {};
}

// Non-zero isn't enough for three caps. Solid fill is non-zero too, depth testing must have its
// plain on value, and colour writing counts as on only with all channels enabled, so a partial
// mask reads as off.
bool D3d9RenderCapIsOn(RenderCap cap, uint32_t value) {
    switch (cap) {
    case kRenderCapDepthTest: return value == kD3dZbTrue;
    case kRenderCapWireframe: return value == kD3dFillWireframe;
    case kRenderCapColourWrite: return (value & kD3dColorWriteAll) == kD3dColorWriteAll;
    default: return value != 0;
    }
}

namespace {

// Index = the interface's value, entry = Direct3D's.
constexpr uint32_t kCompareValues[8] = {1, 8, 3, 6, 2, 4, 5, 7};
// Both tables hold each of 1 to 8 once, so a Direct3D value leads back to a single index. A
// repeated entry would make a state read back as another one.
constexpr uint32_t kStencilValues[8] = {1, 2, 3, 4, 7, 5, 8, 6};

}  // namespace

// A value outside the table becomes "always", which lets the test pass.
uint32_t D3d9CompareValue(CompareFunc func) { return func >= 0 && func < 8 ? kCompareValues[func] : kD3dCmpAlways; }

// Searches the table for the value and returns its index: 4 is found at index 5. An unknown value
// reads as kCompareAlways, in line with the setter's fallback.
CompareFunc CompareFuncFromD3d9(uint32_t value) {
    for (int i = 0; i < 8; ++i)
        if (kCompareValues[i] == value) return CompareFunc(i);
    return kCompareAlways;
}

// Out-of-range operations become "keep", which leaves the stencil unchanged; StencilOpFromD3d9
// falls back the same way.
uint32_t D3d9StencilOpValue(StencilOp op) { return op >= 0 && op < 8 ? kStencilValues[op] : kD3dStencilOpKeep; }

StencilOp StencilOpFromD3d9(uint32_t value) {
    for (int i = 0; i < 8; ++i)
        if (kStencilValues[i] == value) return StencilOp(i);
    return kStencilKeep;
}

// Relies on the interface's factors running in Direct3D's order, one lower. 0 is no Direct3D blend
// value, so it can tell GfxSetBlendFunc to leave the state alone.
uint32_t D3d9BlendValue(BlendFactor factor) {
    return factor >= kBlendZero && factor <= kBlendInvDestColour ? uint32_t(factor) + 1 : 0;
}

// Direct3D names the winding to discard. Without flip, clockwise triangles are the front, so
// culling the back means discarding counter-clockwise ones.
uint32_t D3d9CullValue(CullMode mode, bool flip) {
    if (mode == kCullBack) return flip ? kD3dCullCw : kD3dCullCcw;
    if (mode == kCullFront) return flip ? kD3dCullCcw : kD3dCullCw;
    return kD3dCullNone;
}

// Undoes D3d9CullValue, provided flip is the same as when the value was set.
CullMode CullModeFromD3d9(uint32_t value, bool flip) {
    if (value == kD3dCullNone) return kCullNone;
    if (value == kD3dCullCcw) return flip ? kCullFront : kCullBack;
    if (value == kD3dCullCw) return flip ? kCullBack : kCullFront;
    return kCullFront;
}

uint32_t D3d9FilterValue(TextureFilter filter) {
    switch (filter) {
    case kFilterNone: return kD3dTexfNone;
    case kFilterPoint: return kD3dTexfPoint;
    case kFilterLinear: return kD3dTexfLinear;
    // Any filter beyond the three named ones is taken as anisotropic.
    default: return kD3dTexfAnisotropic;
    }
}

uint32_t D3d9AddressValue(bool repeat) { return repeat ? kD3dAddressWrap : kD3dAddressClamp; }

uint32_t D3d9AlphaRefValue(float ref) { return ColourByte(ref); }

// ---------------------------------------------------------------------------
// Draws.

D3d9Primitive D3d9PrimitiveOf(PrimitiveKind kind) {
    // Each entry reads: valid, the Direct3D type, the vertices per primitive, whether it is a fan.
    switch (kind) {
    case kPrimitivePoints: return {true, kD3dPtPointList, 1, false};
    case kPrimitiveLines: return {true, kD3dPtLineList, 2, false};
    case kPrimitiveTriangles: return {true, kD3dPtTriangleList, 3, false};
    case kPrimitiveTriangleFan: return {true, kD3dPtTriangleFan, 1, true};
    }
    return {};
}

// Counts whole primitives and ignores leftover vertices: 7 vertices make 2 listed triangles, or 5
// as a fan. A fan of one vertex would come to -1, which the last line turns into 0.
int D3d9PrimitiveCount(PrimitiveKind kind, int vertices) {
    const D3d9Primitive p = D3d9PrimitiveOf(kind);
    if (!p.valid || vertices <= 0) return 0;
    const int count = p.fan ? vertices - 2 : vertices / p.verticesPerPrimitive;
    return count > 0 ? count : 0;
}

// Packs the elements back to back in stream 0, so each offset is the sum of the sizes before it:
// sizes 12 and 8 give offsets 0 and 12 and a vertex of 20 bytes. The list is built locally, so a
// refused format changes neither output, and either output may be null.
bool D3d9BuildDeclaration(const VertexFormat& format, std::vector<D3d9DeclElement>* out, int* vertexSize) {
    static const uint8_t kUsages[4] = {kD3dDeclUsagePosition, kD3dDeclUsageNormal, kD3dDeclUsageColor,
                                       kD3dDeclUsageTexCoord};
    std::vector<D3d9DeclElement> elements;
    uint8_t nextIndex[4] = {0, 0, 0, 0};
    int offset = 0;
    for (const VertexElement& e : format) {
        const int size = VertexElementSize(e.type);
        // Besides refusing unknown types, this keeps e.usage within the two four-entry arrays it
        // indexes below.
        if (size == 0 || e.usage < kUsagePosition || e.usage > kUsageTexCoord) return false;
        if (offset > 0xFFFF - size) return false;  // offsets are 16 bits
        D3d9DeclElement d;
        d.offset = uint16_t(offset);
        // Works because the interface's element types run in the same order as Direct3D's,
        // starting from one float.
        d.type = uint8_t(kD3dDeclTypeFloat1 + e.type);
        d.usage = kUsages[e.usage];
        // Repeats of a usage are numbered as they appear: two texture coordinates get indexes 0
        // and 1.
        d.usageIndex = nextIndex[e.usage]++;
        d.stream = 0;
        elements.push_back(d);
        offset += size;
    }
    if (out) *out = std::move(elements);
    if (vertexSize) *vertexSize = offset;
    return true;
}

bool D3d9FormatHasColour(const VertexFormat& format) {
    for (const VertexElement& e : format)
        if (e.usage == kUsageColour) return true;
    return false;
}

D3d9DeclElement D3d9WhiteColourElement() {
    // Takes usage index 0, the one D3d9BuildDeclaration gives a format's first colour. It
    // therefore suits only formats for which D3d9FormatHasColour is false, or two elements would
    // claim the same usage.
    return D3d9DeclElement{0, kD3dDeclTypeColor, kD3dDeclUsageColor, 0, uint8_t(kD3d9WhiteColourStream)};
}

int D3d9WhiteColourCount(int vertexCount) {
    // Doubling from 1024 makes nearby requests share a size: 1000 gives 1024 and 3000 gives 4096.
    // Growth ends at 1 << 30, as the next doubling wouldn't fit in an int.
    int count = 1024;
    while (count < vertexCount && count <= (1 << 29)) count *= 2;
    return count;
}

// ---------------------------------------------------------------------------
// Buffers and locks.

bool D3d9BufferBytes(int count, int elementSize, uint32_t* bytes) {
    if (count < 0 || elementSize <= 0) return false;
    // Multiplied in 64 bits so that a size too large is noticed and doesn't wrap: 70000 elements
    // of 70000 bytes make 4.9 billion and are refused. A count of 0 passes with 0 bytes.
    const uint64_t total = uint64_t(count) * uint64_t(elementSize);
    if (total > 0xFFFFFFFFull) return false;
    if (bytes) *bytes = uint32_t(total);
    return true;
}

uint32_t D3d9BufferUsage(bool dynamic, bool writeOnly) {
    return (dynamic ? kD3dUsageDynamic : 0u) | (writeOnly ? kD3dUsageWriteOnly : 0u);
}

// Direct3D 9 doesn't allow dynamic buffers in the managed pool, so they go to the default pool.
uint32_t D3d9BufferPool(bool dynamic) { return dynamic ? kD3dPoolDefault : kD3dPoolManaged; }

// Discarding is allowed only on dynamic buffers, so the wish is ignored for others.
uint32_t D3d9BufferLockFlags(bool dynamic, bool discard) { return dynamic && discard ? kD3dLockDiscard : 0u; }

// Follows from the pool: default-pool buffers don't survive a device reset, so their contents must
// be held elsewhere to fill them again.
bool D3d9BufferKeepsCopy(bool dynamic) { return D3d9BufferPool(dynamic) == kD3dPoolDefault; }

// Read-only is claimed just for a lock that reads and doesn't write; asking for neither gives no
// flag.
uint32_t D3d9TextureLockFlags(bool read, bool write) { return read && !write ? kD3dLockReadOnly : 0u; }

// ---------------------------------------------------------------------------
// Matrices.

void D3d9StandardUniformWrites(const Matrix4& world, const Matrix4& view, const Matrix4& projection,
                               D3d9UniformWrite out[kStandardUniformCount]) {
    Matrix4 viewWorld, t;
    // world and view come in the interface's layout, projection in Direct3D's. Transposing view
    // times world gives transposed world times transposed view, which is Direct3D's layout and can
    // be multiplied by the projection.
    Matrix4Multiply(&viewWorld, view, world);
    Matrix4Transpose(&t, viewWorld);
    Matrix4Multiply(&out[kUniformModelViewProjection].matrix, t, projection);
    out[kUniformModelViewProjection].transpose = true;

    Matrix4Transpose(&t, view);
    Matrix4Multiply(&out[kUniformViewProjection].matrix, t, projection);
    out[kUniformViewProjection].transpose = true;

    // World times view here, not view times world as above.
    Matrix4Multiply(&out[kUniformModelView].matrix, world, view);
    out[kUniformModelView].transpose = true;

    out[kUniformModel] = {world, false};
    out[kUniformView] = {view, true};
    out[kUniformProjection] = {projection, true};
    // The same matrix as kUniformModel, so any translation in world is included.
    out[kUniformWorldRot] = {world, false};
}

// Applies the flag in plain arithmetic, as WriteMatrix does by its choice of D3DX call, and
// returns the matrix that results.
Matrix4 D3d9ShaderMatrix(const D3d9UniformWrite& write) {
    if (!write.transpose) return write.matrix;
    Matrix4 t;
    Matrix4Transpose(&t, write.matrix);
    return t;
}

int D3d9ApiCubeFace(CubeFace face) { return ApiCubeFace(face); }

Matrix4 D3d9CubeFaceViewMatrix(CubeFace face, const Vector3& eye) { return CubeFaceViewMatrix(kCubeFaceViews, face, eye); }

Matrix4 D3d9RenderTextureProjection(bool cube, int width, int height, float zNear, float zFar) {
    return RenderTextureProjection(cube, width, height, zNear, zFar);
}

// Looks for two fixed phrases in any letter case, then for a code such as ": E5005:". A warning
// that matches neither isn't counted as an error.
bool D3d9CompilerMessagesReportError(const std::string& s) {
    std::string lower(s);
    for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (lower.find("error x") != std::string::npos || lower.find("aborting due to") != std::string::npos) return true;
    // Searches s and not the lower-cased copy, so the E must be a capital. After a miss the search
    // moves on by one character, so a later code in the same text is still found.
    for (size_t at = s.find(": E"); at != std::string::npos; at = s.find(": E", at + 1)) {
        size_t digits = 0;
        while (at + 3 + digits < s.size() && std::isdigit(static_cast<unsigned char>(s[at + 3 + digits]))) ++digits;
        // The three characters of ": E" are skipped, then at least one digit and a closing colon
        // are required. ": Error" fails because no digit follows the E.
        if (digits > 0 && at + 3 + digits < s.size() && s[at + 3 + digits] == ':') return true;
    }
    return false;
}

// Only these two results are fatal; any other, a lost device among them, gives false.
bool D3d9ResetFailureIsFatal(uint32_t result) {
    return result == kD3dErrDriverInternalError || result == kD3dErrOutOfVideoMemory;
}
