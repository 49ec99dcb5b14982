#pragma once
// Font files and glyph rendering. Windows: the system font table
// (AddFontResourceA) and GDI text drawn into a memory bitmap. Linux: a table
// of TrueType faces keyed by family name (matched without regard to case, as
// GDI does) and FreeType glyph rendering with GDI's cell metrics.
#include <cstdint>
#include <memory>
#include <string>

// Adds a font file (a game path such as "data\fonts\font1.ttf") to the font
// table for this process. False when the file cannot be read as a font.
bool PlatformAddFontFile(const std::string& gamePath);
// Removes one earlier addition of the same file. False when it was not added.
bool PlatformRemoveFontFile(const std::string& gamePath);

// A cell x cell, 8-bit, top-down canvas with one font selected, white text on
// black, anti-aliased. A face the font table does not know falls back to a
// default face, as GDI's font mapper does.
class PlatformGlyphCanvas {
public:
    // fontHeight: the font's cell height in pixels (ascent plus descent,
    // GDI's positive CreateFontA height); normal weight. Null when the font
    // or the bitmap cannot be created.
    static std::unique_ptr<PlatformGlyphCanvas> Create(const std::string& face, int fontHeight,
                                                       int cell);
    ~PlatformGlyphCanvas();
    PlatformGlyphCanvas(const PlatformGlyphCanvas&) = delete;
    PlatformGlyphCanvas& operator=(const PlatformGlyphCanvas&) = delete;

    // Clears the canvas to 0 and draws one character, given as a byte of
    // code page 1252, with the top-left of its character cell at (x, y)
    // (TextOutA's placement: the baseline is the font's ascent below y).
    // Codes 0 to 32 draw nothing (a space).
    void DrawChar(unsigned char code, int x, int y);

    // cell x cell coverage values, row by row from the top.
    const uint8_t* Pixels() const;
    int Cell() const;

    struct Impl;  // defined by each platform

private:
    explicit PlatformGlyphCanvas(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};
