/*
 * Builds glyph textures on demand and keeps them in a list that owns them. GetFontAtlas looks for
 * a match on face, glyph height and pitch; failing that, it draws each character code once to
 * measure its ink and, when the texture can be filled, again at its final position to copy it into
 * its cell. An atlas joins the list only when complete. The returned pointers stay valid until
 * ReleaseFontAtlases empties the list.
 */
#include "gfx/font_atlas.h"

#include <cstdint>
#include <cstring>

#include "core/sys/string_utils.h"
#include "gfx/device_callbacks.h"
#include "platform/fonts.h"

std::list<std::unique_ptr<FontAtlas>> g_FontAtlases;

const char* const kDefaultFontFace = "Ariel";

namespace {

// Keeps the shutdown callback from being added once per request, as the callback list accepts
// duplicates.
bool g_ShutdownRegistered = false;

// Ink columns of the canvas: false when nothing is set.
bool InkColumns(const PlatformGlyphCanvas& canvas, int* left, int* right) {
    const int cell = canvas.Cell();
    const uint8_t* pixels = canvas.Pixels();
    *left = cell;
    *right = -1;
    for (int y = 0; y < cell; ++y) {
        for (int x = 0; x < cell; ++x) {
            if (pixels[y * cell + x] == 0) continue;
            if (x < *left) *left = x;
            if (x > *right) *right = x;
        }
    }
    // The right edge starts at -1 and the left at cell, so the first ink pixel sets both; a right
    // edge still negative means a blank canvas.
    if (*right < 0) {
        *left = *right = 0;
        return false;
    }
    return true;
}

// Code 65 goes to column 1, row 4; with 32-texel cells its origin is (32, 128).
void CopyCell(const PlatformGlyphCanvas& canvas, int code, uint8_t* pixels, int rowPitch,
              int bitsPerPixel) {
    const int cell = canvas.Cell();
    const uint8_t* source = canvas.Pixels();
    const int bytesPerTexel = bitsPerPixel / 8;
    const int originX = (code % 16) * cell;
    const int originY = (code / 16) * cell;
    for (int y = 0; y < cell; ++y) {
        uint8_t* row = pixels + static_cast<size_t>(originY + y) * rowPitch +
                       static_cast<size_t>(originX) * bytesPerTexel;
        for (int x = 0; x < cell; ++x) {
            const uint32_t coverage = source[y * cell + x];
            if (bitsPerPixel == 32) {
                const uint32_t texel = (coverage << 24) | 0xFFFFFFu;
                std::memcpy(row + x * 4, &texel, 4);
            } else {
                // Four bits are left for alpha, so the low half of the coverage is dropped: 0xAB
                // becomes texel 0xAFFF.
                const uint16_t texel = static_cast<uint16_t>(((coverage >> 4) << 12) | 0x0FFF);
                std::memcpy(row + x * 2, &texel, 2);
            }
        }
    }
}

}  // namespace

// Rounds the scaled size down to a power of two within 16 to 64: size 24 scales to 36.1 and gives
// 32.
int FontAtlasCellSize(float size) {
    const float scaled = size * 1.5f + 0.1f;
    // Written as a negation so that NaN also ends here and never reaches the integer conversion.
    if (!(scaled < 128.0f)) return 64;
    int cell = 1 << HighestSetBit(static_cast<uint32_t>(scaled > 1.0f ? scaled : 1.0f));
    if (cell > 64) cell = 64;
    if (cell < 16) cell = 16;
    return cell;
}

// From size 16 up the height is the cell size, so sizes 24 and 40 both give 32. Below that the
// size is cut to a whole number, at least 5: 12.7 gives 12.
int FontAtlasGlyphHeight(float size) {
    int height = FontAtlasCellSize(size);
    if (size < 16.0f) height = static_cast<int>(size);
    if (height < 5) height = 5;
    return height;
}

void ReleaseFontAtlases() {
    for (auto& atlas : g_FontAtlases) atlas->glyphs.Release();
    g_FontAtlases.clear();
}

FontAtlas* GetFontAtlas(const std::string& requestedFace, float size, bool fixedPitch) {
    // The negated test rejects NaN as well as small sizes.
    if (!(size >= 2.0f) || requestedFace.size() >= 31) return nullptr;
    const std::string face = requestedFace.empty() ? std::string(kDefaultFontFace) : requestedFace;
    if (!g_ShutdownRegistered) {
        g_ShutdownRegistered = true;
        AddShutdownCallback(&ReleaseFontAtlases);
    }

    const int cell = FontAtlasCellSize(size);
    const int glyphHeight = FontAtlasGlyphHeight(size);
    for (auto& atlas : g_FontAtlases) {
        // The cell size needs no comparison because the glyph height settles it: heights up to 16
        // use 16-texel cells, 32 uses 32 and 64 uses 64.
        if (atlas->glyphHeight == glyphHeight && atlas->face == face && atlas->fixedPitch == fixedPitch) {
            return atlas.get();
        }
    }

    auto atlas = std::make_unique<FontAtlas>();
    atlas->face = face;
    atlas->glyphHeight = glyphHeight;
    atlas->fixedPitch = fixedPitch;
    atlas->cell = cell;
    if (!atlas->glyphs.Create(16 * cell, 16 * cell, kTextureRgba, 1, false)) return nullptr;
    atlas->glyphs.SetWrap(false, false, true);
    atlas->glyphs.SetFilter(size >= 32.0f ? kFilterAnisotropic : kFilterPoint);

    std::unique_ptr<PlatformGlyphCanvas> canvas = PlatformGlyphCanvas::Create(face, glyphHeight - 1, cell);
    // The unfinished atlas is freed on return and was never cached, so a later request tries
    // again.
    if (!canvas) return nullptr;

    {
        // The inner block ends the lock before the atlas is put in the list.
        TextureLock lock(&atlas->glyphs, false, true);
        void* pixels = nullptr;
        int rowPitch = 0, slicePitch = 0, bitsPerPixel = 0, width = 0, height = 0, depth = 0;
        const bool fill = lock.GetLayout(&pixels, &rowPitch, &slicePitch, &bitsPerPixel, &width, &height, &depth) &&
                          pixels && (bitsPerPixel == 32 || bitsPerPixel == 16) && width >= 16 * cell &&
                          height >= 16 * cell;
        // The widths are measured even when the texture cannot be filled, so
        // layouts stay right; such an atlas simply draws nothing.
        for (int code = 0; code < 256; ++code) {
            canvas->DrawChar(static_cast<unsigned char>(code), 1, 1);
            int left = 0, right = 0;
            const bool ink = InkColumns(*canvas, &left, &right);
            if (code == 32) {
                // A space has no ink to measure, so it gets a share of the cell: 9 for a 32-texel
                // cell.
                atlas->widths[code] = static_cast<int>(cell * 0.3f);
            } else {
                // Ink in columns 3 to 10 gives 9: eight columns and one of spacing.
                atlas->widths[code] = ink ? right - left + 2 : 0;
            }
            if (!fill) continue;
            // The measuring pass drew at x = 1, so drawing at x moves the ink by x - 1. Ink in
            // columns 3 to 10 of a 32-texel cell lands in 12 to 19, centred, for fixed pitch (x =
            // 10), and in 1 to 8 otherwise (x = -1).
            const int x = fixedPitch ? (cell - 1 - right - left) / 2 + 1 : 2 - left;
            canvas->DrawChar(static_cast<unsigned char>(code), x, 1);
            CopyCell(*canvas, code, static_cast<uint8_t*>(pixels), rowPitch, bitsPerPixel);
        }
    }

    g_FontAtlases.push_front(std::move(atlas));
    return g_FontAtlases.front().get();
}
