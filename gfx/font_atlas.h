#pragma once
// Font atlases: the 256 character codes of one face, size and pitch rendered
// once into a 16 x 16 grid of square cells of a texture, with each code's
// ink width measured from the rendered pixels. Cached for the program's
// life; the cache is emptied by a shutdown callback.
#include <list>
#include <memory>
#include <string>

#include "platform/renderer.h"

struct FontAtlas {
    // 16 x cell texels square, RGBA; code ch in column ch % 16, row ch / 16;
    // every texel white with the glyph's coverage as alpha.
    Texture glyphs;
    std::string face;     // as requested (exact comparison)
    int glyphHeight = 0;  // the height the font was built for; divides the widths
    bool fixedPitch = false;
    int cell = 0;         // 16, 32 or 64
    int widths[256] = {};
};

// Newest first.
extern std::list<std::unique_ptr<FontAtlas>> g_FontAtlases;

// The face an empty face name selects.
extern const char* const kDefaultFontFace;

// The cell size and the glyph height an atlas for this size uses.
int FontAtlasCellSize(float size);
int FontAtlasGlyphHeight(float size);

// The cached or newly built atlas; null for a size below 2, a face name of
// 31 or more characters, or when the texture or the font cannot be made.
FontAtlas* GetFontAtlas(const std::string& face, float size, bool fixedPitch);

// Releases every atlas's texture and empties the cache (the shutdown
// callback registered by the first request).
void ReleaseFontAtlases();
