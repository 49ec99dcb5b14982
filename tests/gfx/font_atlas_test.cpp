// Glyph rendering with GDI's cell metrics and the font atlases built from it.
#include <cstring>

#include <gtest/gtest.h>

#include "gfx/font_atlas.h"
#include "gfx_test_support.h"
#include "platform/fonts.h"

namespace {

struct Ink {
    int left = -1, right = -1, top = -1, bottom = -1;
};

Ink InkOf(const PlatformGlyphCanvas& canvas) {
    Ink ink;
    const int cell = canvas.Cell();
    for (int y = 0; y < cell; ++y) {
        for (int x = 0; x < cell; ++x) {
            if (!canvas.Pixels()[y * cell + x]) continue;
            if (ink.left < 0 || x < ink.left) ink.left = x;
            if (x > ink.right) ink.right = x;
            if (ink.top < 0) ink.top = y;
            ink.bottom = y;
        }
    }
    return ink;
}

TEST(GlyphCanvas, CellHeightFontsSitOnGdisBaseline) {
    ASSERT_TRUE(AddUiFont()) << "data/fonts missing: the build generates them";
    // The UI face: a font of cell height h has its baseline at 1 + ascent,
    // so the last ink row of 'H' is the ascent (Windows ascent scaled to the
    // em size that makes ascent + descent = h).
    const struct {
        int height, cell, lastRowOfH;
    } cases[] = {{11, 16, 8}, {15, 16, 12}, {31, 32, 25}, {63, 64, 50}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.height);
        auto canvas = PlatformGlyphCanvas::Create("MicroMieps", c.height, c.cell);
        ASSERT_TRUE(canvas);
        EXPECT_EQ(canvas->Cell(), c.cell);
        canvas->DrawChar('H', 1, 1);
        const Ink h = InkOf(*canvas);
        EXPECT_EQ(h.bottom, c.lastRowOfH);
        // The descender of 'g' goes below the baseline and stays in the cell.
        canvas->DrawChar('g', 1, 1);
        const Ink g = InkOf(*canvas);
        EXPECT_GT(g.bottom, h.bottom);
        EXPECT_LT(g.bottom, c.cell);
        // Moving the pen moves the ink.
        canvas->DrawChar('H', 4, 2);
        const Ink moved = InkOf(*canvas);
        EXPECT_EQ(moved.left, h.left + 3);
        EXPECT_EQ(moved.bottom, h.bottom + 1);
    }
}

TEST(GlyphCanvas, ControlCodesAndSpacesDrawNothing) {
    auto canvas = PlatformGlyphCanvas::Create("MicroMieps", 15, 16);
    ASSERT_TRUE(canvas);
    for (int code : {0, 1, 10, 31, 32}) {
        canvas->DrawChar('W', 1, 1);  // leaves ink behind that the next draw must clear
        canvas->DrawChar(static_cast<unsigned char>(code), 1, 1);
        EXPECT_EQ(InkOf(*canvas).left, -1) << code;
    }
    // Code page 1252: 0x80 is the euro sign, 0xC8 an E with a grave accent.
    for (int code : {0x80, 0xC8, 0xE9}) {
        canvas->DrawChar(static_cast<unsigned char>(code), 1, 1);
        EXPECT_GE(InkOf(*canvas).left, 0) << code;
    }
    EXPECT_FALSE(PlatformGlyphCanvas::Create("MicroMieps", 0, 16));
    EXPECT_FALSE(PlatformGlyphCanvas::Create("MicroMieps", 15, 0));
}

TEST(GlyphCanvas, UnknownFacesFallBackToADefaultFace) {
    auto canvas = PlatformGlyphCanvas::Create("Ariel", 15, 16);
    ASSERT_TRUE(canvas);
    canvas->DrawChar('A', 1, 1);
    EXPECT_GE(InkOf(*canvas).left, 0);
}

// The glyph 'W' of a face as bytes, for comparing faces.
std::string GlyphBytes(const std::string& face) {
    auto canvas = PlatformGlyphCanvas::Create(face, 31, 32);
    if (!canvas) return std::string();
    canvas->DrawChar('W', 1, 1);
    return std::string(reinterpret_cast<const char*>(canvas->Pixels()), 32 * 32);
}

TEST(FontFiles, AddedFacesAreFoundUntilRemoved) {
    const std::string root = SourceTreeRoot();
    ASSERT_FALSE(root.empty());
    const std::string file = SourceTreeFile("data/fonts/Transmetals.TTF");
    ASSERT_FALSE(file.empty()) << "data/fonts missing: the build generates them";
    const std::string fallback = GlyphBytes("No Such Face");
    ASSERT_FALSE(fallback.empty());

    ASSERT_TRUE(PlatformAddFontFile(file));
    ASSERT_TRUE(PlatformAddFontFile(file));  // added twice: needs two removals
    EXPECT_TRUE(GlyphBytes("Transmetals") != fallback);
    EXPECT_TRUE(GlyphBytes("TRANSMETALS") == GlyphBytes("Transmetals"));  // any letter case
    EXPECT_TRUE(PlatformRemoveFontFile(file));
    EXPECT_TRUE(GlyphBytes("Transmetals") != fallback);
    EXPECT_TRUE(PlatformRemoveFontFile(file));
#ifndef _WIN32
    // (Wine's GDI keeps serving a removed face from its font cache.)
    EXPECT_TRUE(GlyphBytes("Transmetals") == fallback);
#endif
    EXPECT_FALSE(PlatformRemoveFontFile(file));

    EXPECT_FALSE(PlatformAddFontFile(SourceTreeFile("CMakePresets.json")));  // not a font
    EXPECT_FALSE(PlatformAddFontFile(root + "/data/fonts/missing.ttf"));
}

class FontAtlasTest : public NullDeviceTest {};

TEST_F(FontAtlasTest, CellAndGlyphHeightBySize) {
    const struct {
        float size;
        int cell, glyphHeight;
    } cases[] = {{16.0f, 16, 16}, {22.0f, 32, 32}, {100.0f, 64, 64}, {12.0f, 16, 12}, {3.0f, 16, 5},
                 {42.0f, 32, 32}, {43.0f, 64, 64}, {1e9f, 64, 64}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        EXPECT_EQ(FontAtlasCellSize(c.size), c.cell);
        EXPECT_EQ(FontAtlasGlyphHeight(c.size), c.glyphHeight);
        FontAtlas* atlas = GetFontAtlas("MicroMieps", c.size, false);
        ASSERT_NE(atlas, nullptr);
        EXPECT_EQ(atlas->cell, c.cell);
        EXPECT_EQ(atlas->glyphHeight, c.glyphHeight);
        EXPECT_EQ(atlas->glyphs.GetWidth(), 16 * c.cell);
        EXPECT_EQ(atlas->glyphs.GetKind(), kTextureRgba);
    }
    EXPECT_EQ(GetFontAtlas("MicroMieps", 1.9f, false), nullptr);
    EXPECT_EQ(GetFontAtlas(std::string(31, 'x'), 16.0f, false), nullptr);
    EXPECT_NE(GetFontAtlas(std::string(30, 'x'), 16.0f, false), nullptr);
}

TEST_F(FontAtlasTest, AtlasesAreSharedByHeightFaceAndPitch) {
    ASSERT_TRUE(AddUiFont());
    FontAtlas* a16 = GetFontAtlas("MicroMieps", 16.0f, false);
    FontAtlas* a20 = GetFontAtlas("MicroMieps", 20.0f, false);
    EXPECT_EQ(a16, a20);
    FontAtlas* lower = GetFontAtlas("micromieps", 16.0f, false);
    EXPECT_NE(lower, a16);                          // faces are compared exactly...
    EXPECT_EQ(0, std::memcmp(lower->widths, a16->widths, sizeof a16->widths));  // ...fonts found without case
    EXPECT_NE(GetFontAtlas("MicroMieps", 16.0f, true), a16);
    EXPECT_EQ(GetFontAtlas("", 16.0f, false)->face, kDefaultFontFace);

    // The face table is used: the UI face differs from the fallback face.
    FontAtlas* fallback = GetFontAtlas("Ariel", 16.0f, false);
    EXPECT_NE(0, std::memcmp(fallback->widths, a16->widths, sizeof a16->widths));

    // The cache is emptied by the shutdown callbacks.
    EXPECT_FALSE(g_FontAtlases.empty());
    GfxShutdown();
    EXPECT_TRUE(g_FontAtlases.empty());
}

TEST_F(FontAtlasTest, WidthsAreMeasuredInk) {
    ASSERT_TRUE(AddUiFont());
    for (const float size : {16.0f, 22.0f, 64.0f}) {
        SCOPED_TRACE(size);
        FontAtlas* atlas = GetFontAtlas("MicroMieps", size, false);
        ASSERT_NE(atlas, nullptr);
        EXPECT_EQ(atlas->widths[' '], static_cast<int>(atlas->cell * 0.3f));  // 4, 9, 19
        EXPECT_EQ(atlas->widths[0], 0);
        EXPECT_EQ(atlas->widths[10], 0);
        EXPECT_GT(atlas->widths['W'], atlas->widths['i']);
        EXPECT_GE(atlas->widths['i'], 2);

        // The ink measured by the canvas, plus 2.
        auto canvas = PlatformGlyphCanvas::Create("MicroMieps", atlas->glyphHeight - 1, atlas->cell);
        ASSERT_TRUE(canvas);
        canvas->DrawChar('W', 1, 1);
        const Ink w = InkOf(*canvas);
        EXPECT_EQ(atlas->widths['W'], w.right - w.left + 2);
    }
    EXPECT_EQ(GetFontAtlas("MicroMieps", 16.0f, false)->widths[' '], 4);
    EXPECT_EQ(GetFontAtlas("MicroMieps", 32.0f, false)->widths[' '], 9);
    EXPECT_EQ(GetFontAtlas("MicroMieps", 64.0f, false)->widths[' '], 19);
}

// The alpha of the atlas texel at (x, y) of a character's cell.
int CellAlpha(FontAtlas* atlas, int code, int x, int y) {
    TextureLock lock(&atlas->glyphs, true, false);
    void* pixels = nullptr;
    int rowPitch = 0, slicePitch = 0, bits = 0, w = 0, h = 0, d = 0;
    if (!lock.GetLayout(&pixels, &rowPitch, &slicePitch, &bits, &w, &h, &d) || bits != 32) return -1;
    uint32_t texel = 0;
    const int px = (code % 16) * atlas->cell + x;
    const int py = (code / 16) * atlas->cell + y;
    std::memcpy(&texel, static_cast<char*>(pixels) + py * rowPitch + px * 4, 4);
    EXPECT_EQ(texel & 0xFFFFFF, 0xFFFFFFu);  // always white
    return static_cast<int>(texel >> 24);
}

TEST_F(FontAtlasTest, GlyphsStartAtColumnOneOrAreCentred) {
    ASSERT_TRUE(AddUiFont());
    FontAtlas* atlas = GetFontAtlas("MicroMieps", 32.0f, false);
    FontAtlas* fixed = GetFontAtlas("MicroMieps", 32.0f, true);
    ASSERT_TRUE(atlas && fixed);
    for (const int code : {65, 105, 87, 200}) {
        SCOPED_TRACE(code);
        int first = -1, last = -1, fixedFirst = -1, fixedLast = -1;
        for (int x = 0; x < atlas->cell; ++x) {
            for (int y = 0; y < atlas->cell; ++y) {
                if (CellAlpha(atlas, code, x, y) > 0) {
                    if (first < 0) first = x;
                    last = x;
                }
                if (CellAlpha(fixed, code, x, y) > 0) {
                    if (fixedFirst < 0) fixedFirst = x;
                    fixedLast = x;
                }
            }
        }
        EXPECT_EQ(first, 1);
        EXPECT_EQ(last - first + 2, atlas->widths[code]);
        // Centred: the margins differ by at most a pixel or two.
        EXPECT_LE(std::abs(fixedFirst - (atlas->cell - 1 - fixedLast)), 2);
    }
    for (int y = 0; y < atlas->cell; ++y) EXPECT_EQ(CellAlpha(atlas, ' ', 5, y), 0);
}

TEST_F(FontAtlasTest, FailuresGiveNoAtlas) {
    NullGetFaults().textureCreate = true;
    EXPECT_EQ(GetFontAtlas("MicroMieps", 18.0f, false), nullptr);
    NullGetFaults().textureCreate = false;
    // A texture that cannot be locked still measures (and is cached).
    NullGetFaults().textureLock = true;
    FontAtlas* unfilled = GetFontAtlas("MicroMieps", 40.0f, false);
    NullGetFaults().textureLock = false;
    ASSERT_NE(unfilled, nullptr);
    EXPECT_GT(unfilled->widths['W'], 0);
}

}  // namespace
