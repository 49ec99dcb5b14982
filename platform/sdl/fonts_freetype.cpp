// Font table and glyph rendering on Linux: TrueType faces found by their
// family name, rendered by FreeType with the metrics GDI gives a font that
// is created with a positive (cell) height.
#include "platform/fonts.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SFNT_NAMES_H
#include FT_TRUETYPE_IDS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/files.h"

namespace {

struct RegisteredFont {
    std::string hostPath;
    std::string family;  // lower case
    int weight = 400;
    bool italic = false;
    int count = 0;
};

std::mutex g_fontTableLock;
std::vector<RegisteredFont> g_fontTable;

// Faces used for names the table does not know (GDI maps such names, for
// example a misspelt "Arial", to a default sans-serif face).
const char* const kFallbackFiles[] = {
    "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf",
    "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
};

std::string LowerAscii(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// RAII over one FreeType library and one face.
class FaceHolder {
public:
    FaceHolder() = default;
    ~FaceHolder() {
        if (m_face) FT_Done_Face(m_face);
        if (m_library) FT_Done_FreeType(m_library);
    }
    FaceHolder(const FaceHolder&) = delete;
    FaceHolder& operator=(const FaceHolder&) = delete;

    bool Open(const std::string& hostPath) {
        if (FT_Init_FreeType(&m_library) != 0) {
            m_library = nullptr;
            return false;
        }
        if (FT_New_Face(m_library, hostPath.c_str(), 0, &m_face) != 0) {
            m_face = nullptr;
            return false;
        }
        return FT_IS_SCALABLE(m_face) != 0;
    }
    FT_Face Face() const { return m_face; }

private:
    FT_Library m_library = nullptr;
    FT_Face m_face = nullptr;
};

// The family name GDI matches against: name ID 1, the Windows US English
// record first, then any Windows record, then a Macintosh one.
std::string FamilyName(FT_Face face) {
    std::string windows;
    std::string mac;
    const FT_UInt count = FT_Get_Sfnt_Name_Count(face);
    for (FT_UInt i = 0; i < count; ++i) {
        FT_SfntName name;
        if (FT_Get_Sfnt_Name(face, i, &name) != 0 || name.name_id != TT_NAME_ID_FONT_FAMILY) {
            continue;
        }
        if (name.platform_id == TT_PLATFORM_MICROSOFT) {
            std::string text;
            for (FT_UInt k = 0; k + 1 < name.string_len; k += 2) {
                const unsigned code = (name.string[k] << 8) | name.string[k + 1];
                text += static_cast<char>(code < 256 ? code : '?');
            }
            if (name.language_id == TT_MS_LANGID_ENGLISH_UNITED_STATES) return text;
            if (windows.empty()) windows = text;
        } else if (name.platform_id == TT_PLATFORM_MACINTOSH && mac.empty()) {
            mac.assign(reinterpret_cast<const char*>(name.string), name.string_len);
        }
    }
    if (!windows.empty()) return windows;
    if (!mac.empty()) return mac;
    return face->family_name ? face->family_name : "";
}

// Windows-1252 bytes 0x80..0x9F; 0 where the code page defines nothing.
const uint16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

unsigned CodePointOf(unsigned char code) {
    if (code >= 0x80 && code <= 0x9F) return kCp1252High[code - 0x80];
    return code;
}

// The file for a face name: the best registered match, else a fallback.
std::string ResolveFace(const std::string& face) {
    const std::string wanted = LowerAscii(face);
    {
        std::lock_guard<std::mutex> hold(g_fontTableLock);
        const RegisteredFont* best = nullptr;
        int bestScore = 0;
        for (const RegisteredFont& font : g_fontTable) {
            if (font.family != wanted) continue;
            const int score = std::abs(font.weight - 400) + (font.italic ? 1000 : 0);
            if (!best || score < bestScore) {
                best = &font;
                bestScore = score;
            }
        }
        if (best) return best->hostPath;
    }
    for (const char* path : kFallbackFiles) {
        if (PlatformFileExists(path)) return path;
    }
    std::lock_guard<std::mutex> hold(g_fontTableLock);
    return g_fontTable.empty() ? std::string() : g_fontTable.front().hostPath;
}

}  // namespace

bool PlatformAddFontFile(const std::string& gamePath) {
    const std::string host = HostPath(gamePath);
    FaceHolder holder;
    if (!holder.Open(host)) return false;
    FT_Face face = holder.Face();

    RegisteredFont entry;
    entry.hostPath = host;
    entry.family = LowerAscii(FamilyName(face));
    if (const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2))) {
        if (os2->version != 0xFFFF && os2->usWeightClass != 0) entry.weight = os2->usWeightClass;
    }
    entry.italic = (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
    if (entry.family.empty()) return false;

    std::lock_guard<std::mutex> hold(g_fontTableLock);
    for (RegisteredFont& font : g_fontTable) {
        if (font.hostPath == host) {
            ++font.count;
            return true;
        }
    }
    entry.count = 1;
    g_fontTable.push_back(entry);
    return true;
}

bool PlatformRemoveFontFile(const std::string& gamePath) {
    const std::string host = HostPath(gamePath);
    std::lock_guard<std::mutex> hold(g_fontTableLock);
    for (auto it = g_fontTable.begin(); it != g_fontTable.end(); ++it) {
        if (it->hostPath != host) continue;
        if (--it->count <= 0) g_fontTable.erase(it);
        return true;
    }
    return false;
}

struct PlatformGlyphCanvas::Impl {
    FaceHolder face;
    int cell = 0;
    int ascent = 0;
    std::vector<uint8_t> pixels;
};

PlatformGlyphCanvas::PlatformGlyphCanvas(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
PlatformGlyphCanvas::~PlatformGlyphCanvas() = default;

std::unique_ptr<PlatformGlyphCanvas> PlatformGlyphCanvas::Create(const std::string& faceName,
                                                                 int fontHeight, int cell) {
    if (fontHeight <= 0 || cell <= 0 || cell > 1024) return nullptr;
    const std::string path = ResolveFace(faceName);
    if (path.empty()) return nullptr;

    auto impl = std::make_unique<Impl>();
    if (!impl->face.Open(path)) return nullptr;
    FT_Face face = impl->face.Face();

    // GDI sizes a font of positive height so that its Windows ascent plus
    // descent fill that many pixels.
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    long ascentUnits = 0;
    long units = 0;
    if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
        ascentUnits = os2->usWinAscent;
        units = os2->usWinAscent + os2->usWinDescent;
    } else {
        ascentUnits = face->ascender;
        units = face->ascender - face->descender;
    }
    if (units <= 0) return nullptr;
    const long upem = face->units_per_EM;
    // Metrics far smaller than the em (a damaged file) would make glyphs
    // many times the cell; no font the game draws comes near this bound.
    const long ppem = std::clamp((upem * fontHeight + units / 2) / units, 1L, 4L * fontHeight);
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(ppem)) != 0) return nullptr;
    impl->ascent = static_cast<int>((ascentUnits * ppem + upem / 2) / upem);
    impl->cell = cell;
    impl->pixels.assign(static_cast<size_t>(cell) * cell, 0);
    return std::unique_ptr<PlatformGlyphCanvas>(new PlatformGlyphCanvas(std::move(impl)));
}

void PlatformGlyphCanvas::DrawChar(unsigned char code, int x, int y) {
    Impl& s = *m_impl;
    std::fill(s.pixels.begin(), s.pixels.end(), 0);
    if (code <= 32) return;
    const unsigned codePoint = CodePointOf(code);
    if (codePoint == 0) return;
    FT_Face face = s.face.Face();
    const FT_UInt index = FT_Get_Char_Index(face, codePoint);
    if (index == 0) return;
    if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) != 0) return;
    // Only the cell is kept: an outline far larger (a damaged file) is not
    // rendered into a bitmap of its own size.
    const long most = 4L * s.cell * 64;  // 26.6 fixed point
    const FT_Glyph_Metrics& size = face->glyph->metrics;
    if (size.width > most || size.height > most || size.width < 0 || size.height < 0) return;
    if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) return;

    const FT_Bitmap& bitmap = face->glyph->bitmap;
    const int left = x + face->glyph->bitmap_left;
    const int top = y + s.ascent - face->glyph->bitmap_top;
    for (unsigned row = 0; row < bitmap.rows; ++row) {
        const int py = top + static_cast<int>(row);
        if (py < 0 || py >= s.cell) continue;
        const unsigned char* src = bitmap.buffer + static_cast<long>(row) * bitmap.pitch;
        for (unsigned col = 0; col < bitmap.width; ++col) {
            const int px = left + static_cast<int>(col);
            if (px < 0 || px >= s.cell) continue;
            uint8_t value = 0;
            if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
                value = src[col];
            } else if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
                value = (src[col >> 3] & (0x80 >> (col & 7))) ? 255 : 0;
            }
            uint8_t& dst = s.pixels[static_cast<size_t>(py) * s.cell + px];
            dst = std::max(dst, value);
        }
    }
}

const uint8_t* PlatformGlyphCanvas::Pixels() const { return m_impl->pixels.data(); }
int PlatformGlyphCanvas::Cell() const { return m_impl->cell; }
