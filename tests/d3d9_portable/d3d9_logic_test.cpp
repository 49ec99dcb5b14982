// The Direct3D 9 back end's device-free decisions.
#include "gfx_d3d9/portable/d3d9_logic.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <vector>

#include "core/math/matrix.h"
#include "gfx/texels.h"

namespace {

// Packs four version parts into two words, two parts of 16 bits in each. 6.14.10.7777 gives the
// high word 0x0006000E and the low word 0x000A1E61. Each part has to fit in 16 bits, or it would
// spill into its neighbour.
uint32_t Version(int product, int version, int subVersion, int build, uint32_t* low) {
    *low = uint32_t(subVersion) << 16 | uint32_t(build);
    return uint32_t(product) << 16 | uint32_t(version);
}

// The baseline that gives no warnings. Each test changes just the facts it is about, so any
// difference in the result comes from them. The vendor is one for which the driver table below
// expects no warning, and the version fields are left at their defaults.
D3d9AdapterFacts CapableAdapter() {
    D3d9AdapterFacts f;
    f.vendorId = 0x8086;
    f.pixelShaderMajor = 2;
    f.vertexShaderMajor = 2;
    f.volumeMaps = true;
    f.declTypes = 0x30F;
    return f;
}

// The tolerance grows with the expected value: 0.001 for an element of 0, about 0.011 for 9.9.
void ExpectMatrixNear(const Matrix4& expected, const Matrix4& actual) {
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(expected.m[i], actual.m[i], 1e-3f * (1.0f + std::fabs(expected.m[i]))) << i;
}

}  // namespace

// ---------------------------------------------------------------------------
// Capability check.

TEST(D3d9Requirements, DriverVersionsOfBothVendors) {
    struct Case {
        uint32_t vendor;
        int product, version, sub, build;
        bool warn;
    };
    const Case cases[] = {
        {0x10DE, 6, 14, 10, 7777, false}, {0x10DE, 6, 14, 10, 7776, true}, {0x10DE, 6, 14, 11, 0, false},
        {0x10DE, 6, 13, 99, 9999, true},  {0x10DE, 7, 0, 0, 0, false},     {0x1002, 6, 14, 10, 6599, false},
        {0x1002, 6, 14, 10, 6598, true},  {0x1002, 5, 20, 20, 9000, true}, {0x8086, 1, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        uint32_t low = 0;
        // Version runs in a statement of its own so that low is filled before it is passed on.
        // Inside one call the order in which arguments are evaluated is not fixed.
        const uint32_t high = Version(c.product, c.version, c.sub, c.build, &low);
        EXPECT_EQ(c.warn, D3d9DriverNeedsWarning(c.vendor, high, low))
            << std::hex << c.vendor << std::dec << " " << c.product << "." << c.version << "." << c.sub << "."
            << c.build;
    }
}

namespace {

// The driver warning, as the player reads it.
const std::string kDriverText =
    "It has been detected that you may be using an older driver for your video card.\n"
    "Please update it, lest things potentially not work right.\n";

}  // namespace

// Without Direct3D there are no adapter facts to judge, so the result carries the requirement text
// alone and leaves the vertex processing setting untouched.
TEST(D3d9Requirements, MissingDirect3DGivesOnlyTheRequirementText) {
    D3d9AdapterFacts f;
    f.direct3dCreated = false;
    const D3d9Requirements r = D3d9CheckRequirements(f);
    EXPECT_TRUE(r.show);
    EXPECT_TRUE(r.noDirect3D);
    EXPECT_FALSE(r.setVertexProcessing);
    // Three lines, the third naming a download address of our choice.
    const std::string head =
        "DirectX9.0c or greater is required to run this program.\n"
        "Older versions of DirectX (including DirectX9.0b) will not work.\nPlease visit ";
    const std::string tail = " to get the latest version of DirectX\n\n";
    // This guard comes first because the sizes are unsigned. With a shorter text the subtractions
    // below would wrap round to huge positions.
    ASSERT_GT(r.appended.size(), head.size() + tail.size());
    EXPECT_EQ(head, r.appended.substr(0, head.size()));
    EXPECT_EQ(tail, r.appended.substr(r.appended.size() - tail.size()));
    // What is left between head and tail is the address. It must be a single word, so a space or
    // newline means that the surrounding text has changed.
    const std::string address = r.appended.substr(head.size(), r.appended.size() - head.size() - tail.size());
    EXPECT_EQ(std::string::npos, address.find_first_of(" \n")) << address;
}

// A flag whose name starts with set says whether the value beside it should be stored. A capable
// adapter stores both its vertex processing mode and its volume texture support.
TEST(D3d9Requirements, CapableAdapterWarnsOfNothing) {
    const D3d9Requirements r = D3d9CheckRequirements(CapableAdapter());
    EXPECT_FALSE(r.show);
    EXPECT_TRUE(r.appended.empty());
    EXPECT_TRUE(r.setVertexProcessing);
    EXPECT_EQ(1, r.vertexProcessing);
    EXPECT_TRUE(r.setVolumeTextures);
    EXPECT_TRUE(r.volumeTextures);
    EXPECT_FALSE(r.clearPixelShaders);
}

TEST(D3d9Requirements, WarningsComeInOrderAfterTheDriverText) {
    D3d9AdapterFacts f = CapableAdapter();
    f.vendorId = 0x1002;
    // Build 6000 is below this vendor's 6599, so the driver text comes first, followed by the
    // pixel shader and volume texture warnings.
    f.driverHigh = Version(6, 14, 10, 6000, &f.driverLow);
    f.pixelShaderMajor = 0;
    f.volumeMaps = false;
    const D3d9Requirements r = D3d9CheckRequirements(f);
    EXPECT_TRUE(r.show);
    EXPECT_EQ(std::string(kDriverText) +
                  "Graphics Card does NOT support pixel shaders.\n Most of the graphics will be greatly diminished on "
                  "this computer\n\n"
                  "Your graphics card does NOT support 3D textures.  Land will look bad...\n",
              r.appended);
    EXPECT_TRUE(r.clearPixelShaders);
    // The setting is still stored, with the value false. Leaving it alone would keep whatever was
    // there before.
    EXPECT_TRUE(r.setVolumeTextures);
    EXPECT_FALSE(r.volumeTextures);
}

TEST(D3d9Requirements, UnreadableCapsShowNothingAndTouchNothing) {
    D3d9AdapterFacts f = CapableAdapter();
    f.vendorId = 0x10DE;
    // Build 1 is old enough for the driver warning. That check does not need the capabilities, so
    // its text is appended even though they could not be read.
    f.driverHigh = Version(6, 14, 10, 1, &f.driverLow);
    f.capsRead = false;
    const D3d9Requirements r = D3d9CheckRequirements(f);
    EXPECT_FALSE(r.show);
    EXPECT_EQ(kDriverText, r.appended);  // appended, but not shown
    // With unread capabilities the other facts mean nothing, so no setting may be changed because
    // of them.
    EXPECT_FALSE(r.setVertexProcessing);
    EXPECT_FALSE(r.setVolumeTextures);
    EXPECT_FALSE(r.clearPixelShaders);
}

TEST(D3d9Requirements, VertexProcessingFromShaderVersionAndDeclarationTypes) {
    struct Case {
        int vsMajor;
        uint32_t declTypes;
        int mode;
    };
    // Shader version 0 gives mode 0, versions 1 and 2 give mode 1, and 3 or higher gives mode 2.
    // Without the declaration types the mode is 0 whatever the version, as the last two rows show.
    const Case cases[] = {{0, 0x30F, 0}, {1, 0x30F, 1}, {2, 0x30F, 1}, {3, 0x30F, 2},
                          {4, 0x30F, 2}, {3, 0, 0},     {1, 0, 0}};
    for (const Case& c : cases) {
        D3d9AdapterFacts f = CapableAdapter();
        f.vertexShaderMajor = c.vsMajor;
        f.declTypes = c.declTypes;
        EXPECT_EQ(c.mode, D3d9CheckRequirements(f).vertexProcessing) << c.vsMajor << " " << c.declTypes;
    }
}

// ---------------------------------------------------------------------------
// Formats.

TEST(D3d9Formats, BackBufferChoiceAndFallbacks) {
    // Builds a format check that accepts just the listed formats, in place of asking an adapter.
    // The set is captured by copy, because the returned function outlives the parameter.
    auto only = [](std::set<uint32_t> ok) { return [ok](uint32_t f) { return ok.count(f) != 0; }; };
    EXPECT_EQ(uint32_t(kD3dFmtA2R10G10B10),
              D3d9ChooseBackBufferFormat(true, 0, only({kD3dFmtA2R10G10B10, kD3dFmtX8R8G8B8})));
    // The first argument asks for deep colour. The 10-bit format is preferred, and X8R8G8B8 is
    // next when that one is refused.
    EXPECT_EQ(uint32_t(kD3dFmtX8R8G8B8), D3d9ChooseBackBufferFormat(true, 0, only({kD3dFmtX8R8G8B8})));
    EXPECT_EQ(uint32_t(kD3dFmtR5G6B5), D3d9ChooseBackBufferFormat(false, 0, only({kD3dFmtR5G6B5, kD3dFmtX1R5G5B5})));
    EXPECT_EQ(uint32_t(kD3dFmtX1R5G5B5), D3d9ChooseBackBufferFormat(false, 0, only({kD3dFmtX1R5G5B5})));
    // 16-bit colour with neither 16-bit format: X8R8G8B8, or an earlier choice.
    EXPECT_EQ(uint32_t(kD3dFmtX8R8G8B8), D3d9ChooseBackBufferFormat(false, 0, only({kD3dFmtX8R8G8B8})));
    // No format passes here, so the earlier choice handed in as the second argument comes back.
    EXPECT_EQ(uint32_t(kD3dFmtR5G6B5), D3d9ChooseBackBufferFormat(false, kD3dFmtR5G6B5, only({})));
}

TEST(D3d9Formats, DepthChoiceClearsTheStencilWishWhenNoStencilFormatPasses) {
    auto only = [](std::set<uint32_t> ok) { return [ok](uint32_t f) { return ok.count(f) != 0; }; };
    // The flag goes in as a wish and comes out as the answer, so it carries over from one call to
    // the next in this test.
    bool stencil = true;
    EXPECT_EQ(uint32_t(kD3dFmtD24S8), D3d9ChooseDepthFormat(&stencil, only({kD3dFmtD24S8, kD3dFmtD32})));
    EXPECT_TRUE(stencil);
    EXPECT_EQ(uint32_t(kD3dFmtD15S1), D3d9ChooseDepthFormat(&stencil, only({kD3dFmtD15S1, kD3dFmtD32})));
    EXPECT_TRUE(stencil);
    // Neither stencil format is offered. The choice falls back to plain depth, with D32 taken
    // before D16, and the flag is cleared so that the caller does not count on a stencil.
    EXPECT_EQ(uint32_t(kD3dFmtD32), D3d9ChooseDepthFormat(&stencil, only({kD3dFmtD32, kD3dFmtD16})));
    EXPECT_FALSE(stencil);
    stencil = false;
    // Without the wish D24X8 is preferred. D24S8 is still taken when it is the one format on
    // offer, and the flag stays false.
    EXPECT_EQ(uint32_t(kD3dFmtD24X8), D3d9ChooseDepthFormat(&stencil, only({kD3dFmtD24X8, kD3dFmtD24S8})));
    EXPECT_EQ(uint32_t(kD3dFmtD24S8), D3d9ChooseDepthFormat(&stencil, only({kD3dFmtD24S8})));
    // D16 is the last resort and is returned even though the check refuses it.
    EXPECT_EQ(uint32_t(kD3dFmtD16), D3d9ChooseDepthFormat(&stencil, only({})));
    EXPECT_EQ(8, D3d9StencilBits(kD3dFmtD24S8));
    EXPECT_EQ(1, D3d9StencilBits(kD3dFmtD15S1));
    EXPECT_EQ(0, D3d9StencilBits(kD3dFmtD24X8));
    EXPECT_EQ(0, D3d9StencilBits(kD3dFmtD16));
}

TEST(D3d9Formats, LoadFormatTable) {
    // The checks refuse or accept everything. A format that comes back under none is therefore
    // chosen without the adapter's consent, or is the last fallback.
    auto none = [](uint32_t) { return false; };
    auto all = [](uint32_t) { return true; };
    // The arguments are the kind, whether 32-bit texels are wanted, the file's own format and the
    // adapter check. This kind keeps the file's format, here the palette one.
    EXPECT_EQ(uint32_t(kD3dFmtP8), D3d9LoadFormat(kTextureAsFile, true, kD3dFmtP8, all));
    EXPECT_EQ(uint32_t(kD3dFmtA8), D3d9LoadFormat(kTextureAlpha, false, kD3dFmtA8R8G8B8, all));
    EXPECT_EQ(uint32_t(kD3dFmtX8R8G8B8), D3d9LoadFormat(kTextureRgb, true, kD3dFmtA8R8G8B8, none));
    // With 16-bit texels the adapter decides between 5-6-5 and 5-5-5. The rgba kind below chooses
    // between 4-4-4-4 and 1-5-5-5 in the same way.
    EXPECT_EQ(uint32_t(kD3dFmtR5G6B5), D3d9LoadFormat(kTextureRgb, false, kD3dFmtA8R8G8B8, all));
    EXPECT_EQ(uint32_t(kD3dFmtX1R5G5B5), D3d9LoadFormat(kTextureRgb, false, kD3dFmtA8R8G8B8, none));
    EXPECT_EQ(uint32_t(kD3dFmtA8R8G8B8), D3d9LoadFormat(kTextureRgba, true, kD3dFmtX8R8G8B8, none));
    EXPECT_EQ(uint32_t(kD3dFmtA4R4G4B4), D3d9LoadFormat(kTextureRgba, false, kD3dFmtX8R8G8B8, all));
    EXPECT_EQ(uint32_t(kD3dFmtA1R5G5B5), D3d9LoadFormat(kTextureRgba, false, kD3dFmtX8R8G8B8, none));
    // Cubes have no format for loading from a file, although CreateFormat below has one for them.
    EXPECT_EQ(uint32_t(kD3dFmtUnknown), D3d9LoadFormat(kTextureCubeRgba, true, kD3dFmtX8R8G8B8, all));

    EXPECT_EQ(uint32_t(kD3dFmtA8), D3d9CreateFormat(kTextureAlpha));
    EXPECT_EQ(uint32_t(kD3dFmtX8R8G8B8), D3d9CreateFormat(kTextureRgb));
    EXPECT_EQ(uint32_t(kD3dFmtA8R8G8B8), D3d9CreateFormat(kTextureRgba));
    EXPECT_EQ(uint32_t(kD3dFmtA8R8G8B8), D3d9CreateFormat(kTextureCubeRgba));
    // 0 means that there is no format to create. The kind that follows its file has none, because
    // no file is involved here.
    EXPECT_EQ(0u, D3d9CreateFormat(kTextureAsFile));
    EXPECT_EQ(0u, D3d9CreateFormat(TextureKind(9)));
}

TEST(D3d9Formats, KindBitsAndAlphaOfFileFormats) {
    struct Case {
        uint32_t format;
        TextureKind kind;
        int bits;
        bool alpha;
    };
    // The three answers are independent. P8 and L8 count as the single-channel kind but have no
    // alpha, and D24S8 gets the rgba kind without alpha. Dxt1 reports 0 bits because it is stored
    // in blocks and not by texel. The unknown 12345 falls back to rgba, 0 bits and no alpha.
    const Case cases[] = {
        {kD3dFmtR8G8B8, kTextureRgb, 24, false},
        {kD3dFmtX8R8G8B8, kTextureRgb, 32, false},
        {kD3dFmtR5G6B5, kTextureRgb, 16, false},
        {kD3dFmtR3G3B2, kTextureRgb, 8, false},
        {kD3dFmtX8B8G8R8, kTextureRgb, 32, false},
        {kD3dFmtA8R8G8B8, kTextureRgba, 32, true},
        {kD3dFmtA1R5G5B5, kTextureRgba, 16, true},
        {kD3dFmtA16B16G16R16, kTextureRgba, 64, true},
        {kD3dFmtA8, kTextureAlpha, 8, true},
        {kD3dFmtP8, kTextureAlpha, 8, false},
        {kD3dFmtL8, kTextureAlpha, 8, false},
        {kD3dFmtA8L8, kTextureRgba, 16, true},
        {kD3dFmtA32B32G32R32F, kTextureRgba, 128, true},
        {kD3dFmtDxt1, kTextureRgba, 0, true},
        {kD3dFmtD24S8, kTextureRgba, 32, false},
        {kD3dFmtD16, kTextureRgba, 16, false},
        {12345, kTextureRgba, 0, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.kind, D3d9KindOfFileFormat(c.format)) << c.format;
        EXPECT_EQ(c.bits, D3d9BitsPerPixel(c.format)) << c.format;
        EXPECT_EQ(c.alpha, D3d9IsAlphaFormat(c.format)) << c.format;
    }
}

TEST(D3d9Formats, MipLevelsStopAtASmallerSideOfEight) {
    // Both sides are halved until the smaller one is 8. For 256 x 128 the smaller side goes 128,
    // 64, 32, 16, 8, which is 5 levels; for 16 x 1024 it goes 16, 8, which is 2.
    EXPECT_EQ(5, D3d9MipLevels(256, 128, true));
    EXPECT_EQ(1, D3d9MipLevels(4, 4, true));
    EXPECT_EQ(1, D3d9MipLevels(8, 8, true));
    EXPECT_EQ(2, D3d9MipLevels(16, 1024, true));
    // Without mipmaps there is one level, whatever the size.
    EXPECT_EQ(1, D3d9MipLevels(256, 256, false));
    EXPECT_TRUE(TexelSizeIsPowerOfTwo(1));
    EXPECT_TRUE(TexelSizeIsPowerOfTwo(1 << 30));
    // Zero needs a check of its own, because the usual test n & (n - 1) also gives 0 for it.
    EXPECT_FALSE(TexelSizeIsPowerOfTwo(0));
    EXPECT_FALSE(TexelSizeIsPowerOfTwo(100));
    EXPECT_FALSE(TexelSizeIsPowerOfTwo(-64));
}

// ---------------------------------------------------------------------------
// States.

TEST(D3d9States, RenderCapSwitchesAndReadBack) {
    // Wireframe chooses between two fill modes, so a switch carries separate on and off values
    // instead of assuming 1 and 0.
    const D3d9StateSwitch wire = D3d9RenderCapSwitch(kRenderCapWireframe);
    EXPECT_EQ(uint32_t(kD3dRsFillMode), wire.state);
    EXPECT_EQ(kD3dFillWireframe, wire.on);
    EXPECT_EQ(kD3dFillSolid, wire.off);
    EXPECT_TRUE(D3d9RenderCapIsOn(kRenderCapWireframe, kD3dFillWireframe));
    EXPECT_FALSE(D3d9RenderCapIsOn(kRenderCapWireframe, kD3dFillSolid));
    // On means exactly the wireframe value. Point fill is neither solid nor wireframe and must
    // read as off.
    EXPECT_FALSE(D3d9RenderCapIsOn(kRenderCapWireframe, 1));  // point fill

    const D3d9StateSwitch colour = D3d9RenderCapSwitch(kRenderCapColourWrite);
    EXPECT_EQ(15u, colour.on);
    EXPECT_EQ(0u, colour.off);
    EXPECT_TRUE(D3d9RenderCapIsOn(kRenderCapColourWrite, 15));
    // 7 lacks one of the four channel bits, and colour writing counts as on with all of them set.
    EXPECT_FALSE(D3d9RenderCapIsOn(kRenderCapColourWrite, 7));

    EXPECT_TRUE(D3d9RenderCapIsOn(kRenderCapDepthTest, kD3dZbTrue));
    EXPECT_FALSE(D3d9RenderCapIsOn(kRenderCapDepthTest, 2));  // D3DZB_USEW
    // Depth testing needs the exact value, so 2 is off above. Blending takes any non-zero value as
    // on, so 5 counts.
    EXPECT_TRUE(D3d9RenderCapIsOn(kRenderCapBlend, 5));

    const RenderCap caps[] = {kRenderCapDepthTest, kRenderCapDepthWrite,  kRenderCapBlend,
                              kRenderCapAlphaTest, kRenderCapStencil,     kRenderCapLighting,
                              kRenderCapWireframe, kRenderCapColourWrite, kRenderCapTwoSidedStencil};
    // These are the API's raw state numbers, in the same order as caps. The two arrays are read by
    // one index and have to be kept in step.
    const uint32_t states[] = {7, 14, 27, 15, 52, 137, 8, 168, 185};
    for (int i = 0; i < 9; ++i) {
        const D3d9StateSwitch s = D3d9RenderCapSwitch(caps[i]);
        EXPECT_TRUE(s.valid);
        EXPECT_EQ(states[i], s.state);
        // The on and off values of each switch must be read back as on and off by the matching
        // query, which ties the two functions together.
        EXPECT_TRUE(D3d9RenderCapIsOn(caps[i], s.on));
        EXPECT_FALSE(D3d9RenderCapIsOn(caps[i], s.off));
    }
    EXPECT_FALSE(D3d9RenderCapSwitch(RenderCap(9)).valid);
}

TEST(D3d9States, CompareStencilAndBlendTables) {
    // The engine's order differs from the API's numbering, so a cast cannot replace the table.
    // CompareFunc(3), not equal, is 6 in the API, and 6 must lead back to 3.
    const uint32_t compare[8] = {1, 8, 3, 6, 2, 4, 5, 7};  // never always equal notequal less lessequal greater gequal
    // StencilOp(4) is the wrapping increment, 7 in the API, while the clamping one at index 3 is
    // 4. Mixing them up would change what happens when a count overflows.
    const uint32_t stencil[8] = {1, 2, 3, 4, 7, 5, 8, 6};  // keep zero replace incrsat incr decrsat decr invert
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(compare[i], D3d9CompareValue(CompareFunc(i)));
        EXPECT_EQ(CompareFunc(i), CompareFuncFromD3d9(compare[i]));
        EXPECT_EQ(stencil[i], D3d9StencilOpValue(StencilOp(i)));
        EXPECT_EQ(StencilOp(i), StencilOpFromD3d9(stencil[i]));
    }
    // Values outside the enum fall back to settings that do nothing: a comparison that lets
    // everything pass and an operation that keeps the stencil.
    EXPECT_EQ(kD3dCmpAlways, D3d9CompareValue(CompareFunc(8)));
    EXPECT_EQ(kD3dStencilOpKeep, D3d9StencilOpValue(StencilOp(-1)));
    // Blend factors are the API's values less one, so 0 to 9 become 1 to 10. The API has no factor
    // 0, which leaves 0 free to mark an invalid one.
    for (int f = 0; f <= 9; ++f) EXPECT_EQ(uint32_t(f + 1), D3d9BlendValue(BlendFactor(f)));
    EXPECT_EQ(0u, D3d9BlendValue(BlendFactor(10)));
    EXPECT_EQ(0u, D3d9BlendValue(BlendFactor(-1)));
}

TEST(D3d9States, CullModesHonourTheWindingFlip) {
    // Without the flip, back faces are culled as CCW and front faces as CW. The flip swaps the
    // two, and culling nothing is not affected.
    EXPECT_EQ(kD3dCullCcw, D3d9CullValue(kCullBack, false));
    EXPECT_EQ(kD3dCullCw, D3d9CullValue(kCullFront, false));
    EXPECT_EQ(kD3dCullNone, D3d9CullValue(kCullNone, false));
    EXPECT_EQ(kD3dCullCw, D3d9CullValue(kCullBack, true));
    EXPECT_EQ(kD3dCullCcw, D3d9CullValue(kCullFront, true));
    // Encoding and decoding with the same flip must give the mode back, for every mode and both
    // flips.
    for (bool flip : {false, true})
        for (CullMode m : {kCullBack, kCullFront, kCullNone})
            EXPECT_EQ(m, CullModeFromD3d9(D3d9CullValue(m, flip), flip));
    // Culling front faces, then flipping: the API culls counter-clockwise
    // faces and the logical mode stays "front".
    const uint32_t api = D3d9CullValue(CullModeFromD3d9(D3d9CullValue(kCullFront, false), false), true);
    EXPECT_EQ(kD3dCullCcw, api);
    EXPECT_EQ(kCullFront, CullModeFromD3d9(api, true));
    // An API value that is not a cull mode reads as front.
    EXPECT_EQ(kCullFront, CullModeFromD3d9(99, false));
}

TEST(D3d9States, FiltersAddressesColoursAndAlphaReference) {
    EXPECT_EQ(kD3dTexfNone, D3d9FilterValue(kFilterNone));
    EXPECT_EQ(kD3dTexfPoint, D3d9FilterValue(kFilterPoint));
    EXPECT_EQ(kD3dTexfLinear, D3d9FilterValue(kFilterLinear));
    EXPECT_EQ(kD3dTexfAnisotropic, D3d9FilterValue(kFilterAnisotropic));
    // An unknown filter falls back to anisotropic, as the sampler test on the device also expects.
    EXPECT_EQ(kD3dTexfAnisotropic, D3d9FilterValue(TextureFilter(7)));
    EXPECT_EQ(kD3dAddressWrap, D3d9AddressValue(true));
    EXPECT_EQ(kD3dAddressClamp, D3d9AddressValue(false));
    // The reference is scaled by 255 and cut, not rounded: 0.5 gives 127.5 and then 127.
    EXPECT_EQ(127u, D3d9AlphaRefValue(0.5f));
    EXPECT_EQ(255u, D3d9AlphaRefValue(1.0f));
}

// ---------------------------------------------------------------------------
// Draws.

TEST(D3d9Draws, PrimitiveCounts) {
    struct Case {
        PrimitiveKind kind;
        int vertices, primitives;
    };
    // Triangles use 3 vertices each, so 7 make 2 and the spare one is dropped. Lines use 2, so 3
    // make 1. A fan of n vertices makes n - 2, so 6 make 4, and with fewer than 3 the count must
    // be 0 and not negative. An unknown kind or a negative vertex count gives 0 too.
    const Case cases[] = {
        {kPrimitiveTriangles, 7, 2},   {kPrimitiveTriangles, 2, 0}, {kPrimitiveTriangleFan, 2, 0},
        {kPrimitiveTriangleFan, 6, 4}, {kPrimitiveLines, 3, 1},     {kPrimitivePoints, 5, 5},
        {kPrimitiveTriangleFan, 0, 0}, {PrimitiveKind(4), 9, 0},    {kPrimitiveLines, -4, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.primitives, D3d9PrimitiveCount(c.kind, c.vertices)) << c.kind << " " << c.vertices;
    EXPECT_EQ(kD3dPtTriangleFan, D3d9PrimitiveOf(kPrimitiveTriangleFan).type);
    EXPECT_EQ(kD3dPtLineList, D3d9PrimitiveOf(kPrimitiveLines).type);
    // An unknown kind is marked invalid, so the caller can tell it from a real primitive type.
    EXPECT_FALSE(D3d9PrimitiveOf(PrimitiveKind(-1)).valid);
}

TEST(D3d9Draws, DeclarationOffsetsTypesAndUsages) {
    const VertexFormat mesh = {{kElementFloat3, kUsagePosition},
                               {kElementFloat3, kUsageNormal},
                               {kElementPackedColour, kUsageColour},
                               {kElementFloat2, kUsageTexCoord}};
    std::vector<D3d9DeclElement> d;
    int size = 0;
    ASSERT_TRUE(D3d9BuildDeclaration(mesh, &d, &size));
    ASSERT_EQ(4u, d.size());
    EXPECT_EQ(36, size);
    // Each offset is the sum of the sizes before it: two float3 elements of 12 bytes, then a
    // packed colour of 4. The texture coordinate at 28 adds 8, which gives the 36 bytes checked
    // above.
    const uint16_t offsets[] = {0, 12, 24, 28};
    // These are the API's raw type numbers: 2 for three floats, 4 for a packed colour and 1 for
    // two floats.
    const uint8_t types[] = {2, 2, 4, 1};
    const uint8_t usages[] = {kD3dDeclUsagePosition, kD3dDeclUsageNormal, kD3dDeclUsageColor, kD3dDeclUsageTexCoord};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(offsets[i], d[i].offset);
        EXPECT_EQ(types[i], d[i].type);
        EXPECT_EQ(usages[i], d[i].usage);
        EXPECT_EQ(0, d[i].usageIndex);
        EXPECT_EQ(0, d[i].stream);
    }

    // The immediate vertex: 44 bytes.
    const VertexFormat immediate = {{kElementFloat3, kUsagePosition},
                                    {kElementFloat3, kUsageNormal},
                                    {kElementPackedColour, kUsageColour},
                                    {kElementFloat4, kUsageTexCoord}};
    // The element list may be null when just the size is wanted: 12 + 12 + 4 + 16 = 44.
    ASSERT_TRUE(D3d9BuildDeclaration(immediate, nullptr, &size));
    EXPECT_EQ(44, size);

    // A second texture coordinate is TEXCOORD1, not a duplicate TEXCOORD0.
    const VertexFormat twoUv = {
        {kElementFloat3, kUsagePosition}, {kElementFloat2, kUsageTexCoord}, {kElementFloat2, kUsageTexCoord}};
    // The usage index counts earlier elements of the same usage, so the second coordinate gets 1.
    // Its offset is 12 + 8 = 20.
    ASSERT_TRUE(D3d9BuildDeclaration(twoUv, &d, &size));
    EXPECT_EQ(0, d[1].usageIndex);
    EXPECT_EQ(1, d[2].usageIndex);
    EXPECT_EQ(20, d[2].offset);

    // The first element is valid, so the builder has to check every element and not just the
    // first.
    const VertexFormat badType = {{kElementFloat3, kUsagePosition}, {VertexElementType(5), kUsageNormal}};
    EXPECT_FALSE(D3d9BuildDeclaration(badType, &d, &size));
    const VertexFormat badUsage = {{kElementFloat3, VertexElementUsage(4)}};
    EXPECT_FALSE(D3d9BuildDeclaration(badUsage, &d, &size));
    // An empty format is accepted and has size 0; it is not an error.
    ASSERT_TRUE(D3d9BuildDeclaration(VertexFormat(), &d, &size));
    EXPECT_EQ(0, size);
}

TEST(D3d9Draws, FormatsWithoutColoursReadWhiteFromTheirOwnStream) {
    const VertexFormat textured = {
        {kElementFloat3, kUsagePosition}, {kElementFloat3, kUsageNormal}, {kElementFloat2, kUsageTexCoord}};
    const VertexFormat coloured = {{kElementFloat3, kUsagePosition}, {kElementPackedColour, kUsageColour}};
    EXPECT_FALSE(D3d9FormatHasColour(textured));
    EXPECT_FALSE(D3d9FormatHasColour(VertexFormat()));
    EXPECT_TRUE(D3d9FormatHasColour(coloured));
    // A buffer without colours gets this element as an addition to its declaration. It reads from
    // a separate stream of white values, so the buffer's own layout and stride stay as they are.
    const D3d9DeclElement white = D3d9WhiteColourElement();
    EXPECT_EQ(kD3d9WhiteColourStream, white.stream);
    EXPECT_NE(0, white.stream) << "the buffer's own stream is 0";
    EXPECT_EQ(0, white.offset);
    EXPECT_EQ(kD3dDeclTypeColor, white.type);
    EXPECT_EQ(kD3dDeclUsageColor, white.usage);
    EXPECT_EQ(0, white.usageIndex);
    // One white a vertex, for the largest buffer so far, in few sizes.
    EXPECT_EQ(1024, D3d9WhiteColourCount(0));
    EXPECT_EQ(1024, D3d9WhiteColourCount(1024));
    EXPECT_EQ(2048, D3d9WhiteColourCount(1025));
    EXPECT_EQ(65536, D3d9WhiteColourCount(40000));
    // 1 << 30 is the largest power of two in an int. Doubling once more would overflow, so the
    // loop has to stop there although the request is larger.
    EXPECT_GE(D3d9WhiteColourCount(0x7FFFFFFF), 1 << 30) << "no endless doubling";
}

// ---------------------------------------------------------------------------
// Buffers and locks.

TEST(D3d9Buffers, SizesRefuseOverflowAndNegativeCounts) {
    // Starts at 7, so that the 0 expected for an empty buffer has to be written by the call.
    uint32_t bytes = 7;
    EXPECT_TRUE(D3d9BufferBytes(100, 36, &bytes));
    EXPECT_EQ(3600u, bytes);
    EXPECT_TRUE(D3d9BufferBytes(0, 36, &bytes));
    EXPECT_EQ(0u, bytes);
    // 0x7FFFFFFF * 2 is 0xFFFFFFFE, which just fits in 32 bits. The same count times 3 does not
    // and must be refused, not wrapped.
    EXPECT_TRUE(D3d9BufferBytes(0x7FFFFFFF, 2, &bytes));
    EXPECT_EQ(0xFFFFFFFEu, bytes);
    EXPECT_FALSE(D3d9BufferBytes(0x7FFFFFFF, 3, &bytes));
    // Cut to 32 bits this product would be 985032704, a believable size for a buffer far too small
    // for its vertices.
    EXPECT_FALSE(D3d9BufferBytes(120000000, 44, &bytes));  // 5.28e9 bytes
    EXPECT_FALSE(D3d9BufferBytes(-1, 4, &bytes));
    // A count of 0 is allowed, but an element size of 0 or less is refused.
    EXPECT_FALSE(D3d9BufferBytes(10, 0, &bytes));
    EXPECT_FALSE(D3d9BufferBytes(10, -4, &bytes));
}

TEST(D3d9Buffers, UsagePoolAndLockFlags) {
    // The arguments are dynamic and write-only, and each adds its own flag.
    EXPECT_EQ(kD3dUsageDynamic | kD3dUsageWriteOnly, D3d9BufferUsage(true, true));
    EXPECT_EQ(kD3dUsageWriteOnly, D3d9BufferUsage(false, true));
    EXPECT_EQ(0u, D3d9BufferUsage(false, false));
    // Dynamic buffers go to the default pool because Direct3D 9 does not allow dynamic usage in
    // the managed one. The others are managed, so the runtime restores them after a device reset.
    EXPECT_EQ(kD3dPoolDefault, D3d9BufferPool(true));
    EXPECT_EQ(kD3dPoolManaged, D3d9BufferPool(false));
    EXPECT_EQ(kD3dLockDiscard, D3d9BufferLockFlags(true, true));
    // Discard is valid just for dynamic buffers, so the request is dropped for a static one and
    // its old contents stay.
    EXPECT_EQ(0u, D3d9BufferLockFlags(false, true));  // no discard on a static buffer
    EXPECT_EQ(0u, D3d9BufferLockFlags(true, false));
    // Only the default pool's buffers are filled through a kept copy.
    EXPECT_TRUE(D3d9BufferKeepsCopy(true));
    EXPECT_FALSE(D3d9BufferKeepsCopy(false));
    // A lock is read-only when reading is asked for without writing. Any wish to write has to
    // clear the flag.
    EXPECT_EQ(kD3dLockReadOnly, D3d9TextureLockFlags(true, false));
    EXPECT_EQ(0u, D3d9TextureLockFlags(true, true));
    EXPECT_EQ(0u, D3d9TextureLockFlags(false, true));
}

// ---------------------------------------------------------------------------
// Matrices.

// A world turned a quarter about z (x to y) and moved by (1, 2, 3), a view
// moved by (-1, -2, 7), both in engine layout, and a perspective in API
// layout (x scale 2, y scale 3, near 1, far 11). The model point
// (0.5, -0.25, 0) is (1.25, 2.5, 3) in the world, (0.25, 0.5, 10) in the
// view and (0.5, 1.5, 9.9, 10) in clip space; every matrix below is worked
// out by hand as the float4x4 the shader holds.
TEST(D3d9Matrices, StandardUniformsTakeAKnownPointToClipSpace) {
    // In engine layout the move is in elements 3, 7 and 11, the last column. In the projection
    // below element 11 is the 1 that copies view z into w, and -1.1 in element 14 is the depth
    // offset.
    const Matrix4 world = {{0, -1, 0, 1, 1, 0, 0, 2, 0, 0, 1, 3, 0, 0, 0, 1}};
    const Matrix4 view = {{1, 0, 0, -1, 0, 1, 0, -2, 0, 0, 1, 7, 0, 0, 0, 1}};
    const Matrix4 projection = {{2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 1.1f, 1, 0, 0, -1.1f, 0}};
    D3d9UniformWrite u[kStandardUniformCount];
    D3d9StandardUniformWrites(world, view, projection, u);
    // The view's move cancels the world's in x and y and adds up in z: 1 - 1, 2 - 2 and 3 + 7 give
    // (0, 0, 10). Depth row of the first matrix: 1.1 * 10 - 1.1 = 9.9. The model-view entry
    // multiplies in the other order: the quarter turn takes (-1, -2, 7) to (2, -1, 7), and adding
    // (1, 2, 3) gives its move (3, 1, 10).
    const struct {
        D3d9StandardUniform uniform;
        Matrix4 shader;
    } cases[] = {
        {kUniformModelViewProjection, {{0, -2, 0, 0, 3, 0, 0, 0, 0, 0, 1.1f, 9.9f, 0, 0, 1, 10}}},
        {kUniformViewProjection, {{2, 0, 0, -2, 0, 3, 0, -6, 0, 0, 1.1f, 6.6f, 0, 0, 1, 7}}},
        // World times view, transposed: not the model-view part of the
        // first, whose move is (0, 0, 10).
        {kUniformModelView, {{0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 3, 1, 10, 1}}},
        {kUniformModel, world},
        {kUniformView, {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -1, -2, 7, 1}}},
        {kUniformProjection, {{2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 1.1f, -1.1f, 0, 0, 1, 0}}},
        {kUniformWorldRot, world},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(kD3d9StandardUniformNames[c.uniform]);
        // The write is turned into the matrix the shader ends up with, so both the values and the
        // way they are uploaded are covered.
        ExpectMatrixNear(c.shader, D3d9ShaderMatrix(u[c.uniform]));
    }
    // mul(matrix, point) as the vertex shaders write it.
    auto apply = [](const Matrix4& m, const float p[4], float out[4]) {
        // Each output is a matrix row times the point as a column. With rows and columns exchanged
        // the move would end up in w instead of x, y and z.
        for (int row = 0; row < 4; ++row)
            out[row] = m.m[4 * row] * p[0] + m.m[4 * row + 1] * p[1] + m.m[4 * row + 2] * p[2] + m.m[4 * row + 3] * p[3];
    };
    const float model[4] = {0.5f, -0.25f, 0, 1}, inWorld[4] = {1.25f, 2.5f, 3, 1}, clip[4] = {0.5f, 1.5f, 9.9f, 10};
    float fromModel[4], fromWorld[4];
    // One path starts from the model point and the other from the same point in the world. Both
    // have to reach the same clip position, so the two uniforms are checked against each other as
    // well.
    apply(D3d9ShaderMatrix(u[kUniformModelViewProjection]), model, fromModel);
    apply(D3d9ShaderMatrix(u[kUniformViewProjection]), inWorld, fromWorld);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(clip[i], fromModel[i], 1e-4f) << i;
        EXPECT_NEAR(clip[i], fromWorld[i], 1e-4f) << i;
    }
    EXPECT_STREQ("WorldRotMatrix[0]", kD3d9StandardUniformNames[kUniformWorldRot]);
    EXPECT_STREQ("ModelViewMatrix", kD3d9StandardUniformNames[kUniformModelView]);
}

TEST(D3d9Matrices, IdentityWorldAndViewMakeTheFirstUniformTheProjection) {
    Matrix4 identity;
    Matrix4Identity(&identity);
    // The picture is wider than high, so the x and y scales differ and a swap of the two would be
    // noticed.
    const Matrix4 p = D3d9RenderTextureProjection(false, 640, 480, 1.0f, 100.0f);
    D3d9UniformWrite u[kStandardUniformCount];
    D3d9StandardUniformWrites(identity, identity, p, u);
    // With nothing to multiply in, the combined matrix must equal the projection. This also fails
    // if one of the two is uploaded transposed and the other is not.
    ExpectMatrixNear(D3d9ShaderMatrix(u[kUniformProjection]), D3d9ShaderMatrix(u[kUniformModelViewProjection]));
}

TEST(D3d9Matrices, CubeFacesLookAlongTheirAxes) {
    const Vector3 eye{1, 2, 3};
    // Entries 4 and 5 look along -z and then +z, the reverse of the API's face order.
    // D3d9ApiCubeFace makes up for that below.
    const float forward[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, -1}, {0, 0, 1}};
    // The faces that look along y need an up vector on the z axis, since up must not be parallel
    // to the view direction.
    const float up[6][3] = {{0, 1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}, {0, 1, 0}, {0, 1, 0}};
    for (int face = 0; face < 6; ++face) {
        const Matrix4 m = D3d9CubeFaceViewMatrix(CubeFace(face), eye);
        // The rows of the matrix are the camera's axes: forward starts at element 8 and up at
        // element 4.
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(forward[face][k], m.m[8 + k], 1e-6f) << face;
            EXPECT_NEAR(up[face][k], m.m[4 + k], 1e-6f) << face;
        }
        // The eye maps to the origin.
        for (int row = 0; row < 3; ++row)
            EXPECT_NEAR(0.0f,
                        m.m[4 * row] * eye.x + m.m[4 * row + 1] * eye.y + m.m[4 * row + 2] * eye.z + m.m[4 * row + 3],
                        1e-5f);
    }
    // A face outside the six gives a matrix of zeros, not an identity or a neighbouring face.
    const Matrix4 zero = D3d9CubeFaceViewMatrix(CubeFace(6), eye);
    for (float f : zero.m) EXPECT_EQ(0.0f, f);

    EXPECT_EQ(0, D3d9ApiCubeFace(kCubeFacePosX));
    EXPECT_EQ(3, D3d9ApiCubeFace(kCubeFaceNegY));
    // The engine's two z faces change places on the way to the API, whose order is +Z as 4 and -Z
    // as 5. The x and y faces keep their numbers.
    EXPECT_EQ(5, D3d9ApiCubeFace(kCubeFaceNegZ));  // the API's -Z
    EXPECT_EQ(4, D3d9ApiCubeFace(kCubeFacePosZ));
    EXPECT_EQ(-1, D3d9ApiCubeFace(CubeFace(6)));
}

TEST(D3d9Matrices, RenderTextureProjections) {
    const Matrix4 flat = D3d9RenderTextureProjection(false, 512, 256, 2.0f, 50.0f);
    // The angle is half of a 45 degree vertical field, so the y scale is 1 / tan(22.5 degrees),
    // about 2.414. A target of 512 x 256 is twice as wide as high, which halves the x scale to
    // about 1.207.
    EXPECT_NEAR(0.5f / std::tan(3.14159265f / 8), flat.m[0], 1e-5f);
    EXPECT_NEAR(1.0f / std::tan(3.14159265f / 8), flat.m[5], 1e-5f);
    // With near 2 and far 50 the depth scale is 50 / 48 and the offset -100 / 48. Depth 2 then
    // maps to 0, and depth 50 maps to 50, which is 1 after the division by w.
    EXPECT_NEAR(50.0f / 48.0f, flat.m[10], 1e-6f);
    EXPECT_EQ(1.0f, flat.m[11]);
    EXPECT_NEAR(2.0f * 50.0f / -48.0f, flat.m[14], 1e-5f);
    EXPECT_EQ(0.0f, flat.m[15]);
    const Matrix4 cube = D3d9RenderTextureProjection(true, 512, 256, 2.0f, 50.0f);
    // A cube face spans 90 degrees both ways, and tan(45 degrees) is 1. The 512 x 256 size is
    // passed on purpose: it must not change the scales.
    EXPECT_NEAR(1.0f, cube.m[0], 1e-5f);
    EXPECT_NEAR(1.0f, cube.m[5], 1e-5f);
}

TEST(D3d9Frames, OnlyDriverAndMemoryFailuresOfAResetAreFatal) {
    EXPECT_TRUE(D3d9ResetFailureIsFatal(kD3dErrDriverInternalError));
    EXPECT_TRUE(D3d9ResetFailureIsFatal(kD3dErrOutOfVideoMemory));
    // A lost device is a passing state, in which Reset fails until the device can be had back, so
    // the caller may try again later.
    EXPECT_FALSE(D3d9ResetFailureIsFatal(kD3dErrDeviceLost));
    EXPECT_FALSE(D3d9ResetFailureIsFatal(0x8876086Cu));  // invalid call
}

TEST(D3d9Shaders, CompilerMessagesThatMeanFailure) {
    struct Case {
        const char* messages;
        bool error;
    };
    // Two signs mean failure: the word error in either case, or a code made of E, digits and a
    // colon. The second is needed because some compilers write just the code, at the start of the
    // text or after a file position. A warning with a code such as X3206 must not count.
    const Case cases[] = {
        {"", false},
        {"shader.hlsl_v(4,5): warning X3206: implicit truncation of vector type", false},
        {"shader.hlsl_v(4,5): error X3004: undeclared identifier 'foo'", true},
        {"shader.hlsl_v(4,5): ERROR X3000: syntax error", true},
        {"E5017: Aborting due to not yet implemented feature: SM1 \"dot\" expression.", true},
        {"shader.hlsl_v:3:1: E5002: unknown type", true},
        {"value: E12 is not a code", false},       // no colon after the digits
        {"Note: Everything compiled: E", false},   // no digits at the end
        {"line 3: EXTRA: nothing wrong", false},  // a letter, not a number
    };
    for (const Case& c : cases) EXPECT_EQ(c.error, D3d9CompilerMessagesReportError(c.messages)) << c.messages;
}

TEST(D3d9Formats, AlphaFormatsAreThoseWithAnAlphaChannel) {
    // These go through IsAlphaFormat, while the file format table above uses D3d9IsAlphaFormat.
    // For the formats found in both tests the expected answers agree, so a change to one function
    // should be checked against the other. Dxt1 is listed because its blocks can hold one-bit
    // transparency.
    const uint32_t alpha[] = {kD3dFmtA8R8G8B8, kD3dFmtA1R5G5B5, kD3dFmtA4R4G4B4, kD3dFmtA8, kD3dFmtA8R3G3B2,
                              kD3dFmtA2B10G10R10, kD3dFmtA8B8G8R8, kD3dFmtA2R10G10B10, kD3dFmtA16B16G16R16,
                              kD3dFmtA8P8, kD3dFmtA8L8, kD3dFmtA4L4, kD3dFmtA2W10V10U10, kD3dFmtA16B16G16R16F,
                              kD3dFmtA32B32G32R32F, kD3dFmtDxt1, kD3dFmtDxt2, kD3dFmtDxt3, kD3dFmtDxt4,
                              kD3dFmtDxt5, kD3dFmtMet1};
    // X formats have unused bits where alpha would be, so they count as opaque. So do the palette,
    // luminance, depth, bump and red or red-green float formats.
    const uint32_t opaque[] = {kD3dFmtUnknown, kD3dFmtR8G8B8, kD3dFmtX8R8G8B8, kD3dFmtR5G6B5, kD3dFmtX1R5G5B5,
                               kD3dFmtX4R4G4B4, kD3dFmtX8B8G8R8, kD3dFmtP8, kD3dFmtL8, kD3dFmtD24S8,
                               kD3dFmtR32F, kD3dFmtG16R16F, kD3dFmtV8U8};
    for (uint32_t f : alpha) EXPECT_TRUE(IsAlphaFormat(f)) << f;
    for (uint32_t f : opaque) EXPECT_FALSE(IsAlphaFormat(f)) << f;
}
