/*
 * Keeps a string with its colour changes and turns it into textured quads on each draw. Font
 * setters only mark the font as changed; the atlas is fetched when a layout or draw next needs it.
 * One line breaker serves measuring and drawing, so both see the same lines. It hands colours to
 * the vertex writer as codes inside the line string, and it relies on the colour entries being
 * sorted by text position.
 */
#include "gfx/text_label.h"

#include <memory>

#include "core/math/color.h"
#include "gfx/device_callbacks.h"
#include "gfx/font_atlas.h"

namespace {

// Corners are placed with this offset, as the sprites are.
constexpr float kTexelOffset = 0.005f;
// Slack vertices when a label's buffer grows (32 characters).
constexpr int kVertexSlack = 192;

// For 0xFF112233 the line gains the bytes 01 FF 33 22 11. The marker cannot be mistaken for text,
// since NextLine leaves characters below 32 out of its lines.
void AppendColourCode(std::string* line, uint32_t colour) {
    line->push_back(TextLabel::kColourCode);
    line->push_back(static_cast<char>((colour >> 24) & 0xFF));
    line->push_back(static_cast<char>(colour & 0xFF));
    line->push_back(static_cast<char>((colour >> 8) & 0xFF));
    line->push_back(static_cast<char>((colour >> 16) & 0xFF));
}

uint32_t ReadColourCode(const std::string& line, size_t i) {
    // Through unsigned char first: where char is signed, a byte such as 0xFF would otherwise widen
    // to 0xFFFFFFFF and spoil the other bits.
    const auto byte = [&](size_t k) { return static_cast<uint32_t>(static_cast<unsigned char>(line[i + k])); };
    return (byte(1) << 24) | byte(2) | (byte(3) << 8) | (byte(4) << 16);
}

std::unique_ptr<TextLabel> g_DrawTextLabelOwner;

void DeleteDrawTextLabel() {
    g_DrawTextLabelOwner.reset();
    g_DrawTextLabel = nullptr;
}

}  // namespace

TextLabel* g_DrawTextLabel = nullptr;
const char* const g_UiFontFace = "MicroMieps";

const VertexFormat& TextVertexFormat() {
    static const VertexFormat format = {
        {kElementFloat2, kUsagePosition},
        {kElementPackedColour, kUsageColour},
        {kElementFloat2, kUsageTexCoord},
    };
    return format;
}

TextLabel::TextLabel() = default;
TextLabel::TextLabel(const Value& value) : Value(value) {}
TextLabel::TextLabel(int value) : Value(value) {}
TextLabel::TextLabel(float value) : Value(value) {}
TextLabel::TextLabel(const std::string& text) : Value(text) {}
TextLabel::TextLabel(const char* text) : Value(text) {}

// Text and style only: the dynamic flag, the vertices and the built text start at their defaults.
TextLabel::TextLabel(const TextLabel& other) : Value(other) { CopyStyle(other); }

TextLabel::~TextLabel() = default;

TextLabel& TextLabel::operator=(const TextLabel& other) {
    if (this == &other) return *this;
    Value::operator=(other);
    CopyStyle(other);
    return *this;
}

TextLabel& TextLabel::operator=(const Value& value) {
    Value::operator=(value);
    KeepOnlyLeadingColour();
    return *this;
}

TextLabel& TextLabel::operator=(int value) {
    Value::operator=(value);
    KeepOnlyLeadingColour();
    return *this;
}

TextLabel& TextLabel::operator=(float value) {
    Value::operator=(value);
    KeepOnlyLeadingColour();
    return *this;
}

TextLabel& TextLabel::operator=(const std::string& text) {
    Value::operator=(text);
    KeepOnlyLeadingColour();
    return *this;
}

TextLabel& TextLabel::operator=(const char* text) {
    Value::operator=(text);
    KeepOnlyLeadingColour();
    return *this;
}

// Positions count characters of the old text, so later entries would colour unrelated characters
// of a new one. Entries at 0 and 5 shrink to the one at 0; a lone entry at 5 is dropped.
void TextLabel::KeepOnlyLeadingColour() {
    if (!m_colours.empty() && m_colours.front().position == 0) {
        m_colours.resize(1);
    } else {
        m_colours.clear();
    }
}

TextLabel& TextLabel::Append(const TextLabel& other) {
    const int n = static_cast<int>(GetString().size());
    // Copied first: other may be this label.
    const std::vector<ColourEntry> incoming = other.m_colours;
    Value::operator+=(static_cast<const Value&>(other));
    // A colour pushed at the end of this text gives way to an incoming one for the same character,
    // so positions stay distinct.
    if (!m_colours.empty() && !incoming.empty() && m_colours.back().position == n + incoming.front().position) {
        m_colours.pop_back();
    }
    for (const ColourEntry& entry : incoming) m_colours.push_back({entry.position + n, entry.colour});
    return *this;
}

TextLabel TextLabel::operator+(const TextLabel& other) const {
    TextLabel result(*this);
    result.Append(other);
    return result;
}

void TextLabel::Clear() {
    Value::Clear();
    m_colours.clear();
}

void TextLabel::CopyStyle(const TextLabel& other) {
    m_atlas = other.m_atlas;
    m_glyphAdvance = other.m_glyphAdvance;
    m_x = other.m_x;
    m_y = other.m_y;
    m_wrapWidth = other.m_wrapWidth;
    // Goes with the atlas: a copy of a label whose font change is still pending has to fetch the
    // atlas itself.
    m_fontChanged = other.m_fontChanged;
    m_face = other.m_face;
    m_fontSize = other.m_fontSize;
    m_lineHeight = other.m_lineHeight;
    m_fixedPitch = other.m_fixedPitch;
    if (!other.m_colours.empty()) {
        m_colours = other.m_colours;
    } else {
        KeepOnlyLeadingColour();
    }
}

void TextLabel::SetSize(float size) {
    m_fontSize = size;
    m_lineHeight = size;
    m_fontChanged = true;
}

// The advance is a fraction of the line height: 0.5 at a height of 16 moves the pen 8 pixels.
void TextLabel::SetFixedPitch(bool fixed, float advance) {
    m_fixedPitch = fixed;
    m_glyphAdvance = advance;
    m_fontChanged = true;
}

void TextLabel::SetFont(const std::string& face) {
    m_face = face;
    m_fontChanged = true;
}

void TextLabel::SetPosition(float x, float y) {
    if (x != m_x || y != m_y) m_builtText.clear();
    m_x = x;
    m_y = y;
}

void TextLabel::SetWrapWidth(int width) {
    const float wrap = static_cast<float>(width);
    if (wrap != m_wrapWidth) m_builtText.clear();
    m_wrapWidth = wrap;
}

// A second push at the same position replaces the first, as no character lies between them. On
// empty text the whole list is cleared, leaving one entry at 0.
void TextLabel::PushColour(uint32_t colour) {
    const int n = static_cast<int>(GetString().size());
    if (n == 0) {
        m_colours.clear();
    } else if (!m_colours.empty() && m_colours.back().position == n) {
        m_colours.pop_back();
    }
    m_colours.push_back({n, colour});
}

void TextLabel::PushColourFloat(float r, float g, float b, float a) { PushColour(ColorToPacked(r, g, b, a)); }

// The flag drops before the fetch, so a null result is kept until the font changes again.
void TextLabel::UpdateFont() {
    if (!m_fontChanged) return;
    m_fontChanged = false;
    m_atlas = GetFontAtlas(m_face, m_fontSize, m_fixedPitch);
}

// Proportional widths scale from the atlas's glyph height to the line height: a width of 8 at
// glyph height 16, drawn at line height 32, advances 16 pixels. The height check also keeps the
// division from a zero.
float TextLabel::CharAdvance(unsigned char code) const {
    if (m_fixedPitch) return m_glyphAdvance * m_lineHeight;
    if (!m_atlas || m_atlas->glyphHeight <= 0) return 0.0f;
    return static_cast<float>(m_atlas->widths[code]) / static_cast<float>(m_atlas->glyphHeight) * m_lineHeight;
}

// Callers raise start by consumed until this returns false. With a fixed advance of 8 pixels and a
// wrap width of 40, the d of "ab cdef" brings the sum to 40, so the line is cut back to "ab " with
// 3 characters consumed; the next call, from 3, takes "cdef".
bool TextLabel::NextLine(int start, int* consumed, std::string* line, float* width, bool withColours) {
    UpdateFont();
    const std::string& text = GetString();
    const int length = static_cast<int>(text.size());
    line->clear();
    *width = 0.0f;
    if (start < 0) start = 0;
    // Nothing can be measured without an atlas; the rest of the text is consumed at once so that
    // callers stop.
    if (!m_atlas) {
        *consumed = start < length ? length - start : 0;
        return false;
    }
    if (start >= length) {
        *consumed = 0;
        return false;
    }

    // Colour entries are in increasing position: find the first at or
    // after start.
    size_t entry = 0;
    while (entry < m_colours.size() && m_colours[entry].position < start) ++entry;

    float running = 0.0f;
    int lastSpace = -1;           // text position of the last space of this line
    // Kept beside lastSpace because each colour code adds five bytes, so line and text positions
    // drift apart.
    size_t lineAfterSpace = 0;    // line length just after that space
    for (int p = start; p < length; ++p) {
        // A character that wraps takes its colour codes with it: the line is cut back to this
        // length, and the next call finds the same entries again.
        const size_t lineBeforeCode = line->size();
        if (withColours) {
            while (entry < m_colours.size() && m_colours[entry].position == p) {
                AppendColourCode(line, m_colours[entry].colour);
                ++entry;
            }
        } else {
            while (entry < m_colours.size() && m_colours[entry].position == p) ++entry;
        }
        const unsigned char ch = static_cast<unsigned char>(text[p]);
        if (ch >= 32) {
            running += CharAdvance(ch);
            // A sum equal to the wrap width already wraps; a wrap width of 0 turns wrapping off.
            if (m_wrapWidth != 0.0f && running >= m_wrapWidth) {
                if (lastSpace < 0) {
                    // A first character that reaches the wrap width by itself is still taken, or
                    // callers would never advance. If it was also the last, the next call returns
                    // an empty line.
                    if (p == start) {
                        line->push_back(static_cast<char>(ch));
                        *consumed = 1;
                    } else {
                        line->resize(lineBeforeCode);
                        *consumed = p - start;
                    }
                } else {
                    // The space stays on this line. Colour codes after it are cut as well and come
                    // back with the next line.
                    line->resize(lineAfterSpace);
                    *consumed = lastSpace - start + 1;
                }
                *width = m_wrapWidth;
                return true;
            }
            line->push_back(static_cast<char>(ch));
            if (ch == ' ') {
                lastSpace = p;
                lineAfterSpace = line->size();
            }
        } else if (ch == '\n') {
            *consumed = p - start + 1;
            *width = running;
            return p + 1 < length;
        }
        // Any other control character is skipped.
    }
    *consumed = length - start;
    *width = running;
    return false;
}

// Lays out without colour codes, so an empty line string really means no characters. A line closed
// by wrapping reports the full wrap width, even where its characters end earlier.
void TextLabel::GetBounds(float* left, float* top, float* right, float* bottom) {
    UpdateFont();
    *left = *right = m_x;
    *top = *bottom = m_y;
    if (!m_atlas) return;
    float height = 0.0f;
    float widest = 0.0f;
    int start = 0;
    std::string line;
    for (;;) {
        int consumed = 0;
        float width = 0.0f;
        const bool more = NextLine(start, &consumed, &line, &width, false);
        // Blank lines between others count, an empty last one does not: at line height 16,
        // "a\n\nb" is 48 high and "a\n" is 16.
        if (more || !line.empty()) height += m_lineHeight;
        if (width > widest) widest = width;
        start += consumed;
        if (!more || consumed <= 0) break;
    }
    *right = m_x + widest;
    *bottom = m_y + height;
}

void TextLabel::BuildGeometry() {
    // Six vertices a character is an upper bound, as control characters make no quad. Ten
    // characters need 60, and a new buffer then gets 252, enough for 42.
    const int needed = 6 * static_cast<int>(m_builtText.size());
    if (m_vertexCapacity < needed) {
        m_vertexCapacity = needed + kVertexSlack;
        m_vertexBuffer.Release();
        if (!m_vertexBuffer.Create(m_vertexCapacity, TextVertexFormat(), sizeof(TextVertex), m_dynamicBuffer, true)) {
            // With no capacity recorded, the next build of a non-empty text tries to create the
            // buffer again.
            m_vertexCapacity = 0;
            m_vertexCount = 0;
            m_builtText.clear();
            return;
        }
    }
    VertexBufferLock lock(&m_vertexBuffer, m_dynamicBuffer);
    TextVertex* out = nullptr;
    if (!lock.GetPointer(&out) || !out) {
        m_vertexCount = 0;
        m_builtText.clear();
        return;
    }

    const float cellUv = 1.0f / 16.0f;
    const float side = m_lineHeight;
    // A filtered atlas blends the texels on both sides of a cell edge, and
    // descenders ("_", "g") reach the bottom edge of their cells: a quad up
    // to the top edge of its cell shows them as a line over "o" or "w".
    // Glyphs are drawn from (1, 1) of their cells, so each quad leaves out
    // the outer half texel of its empty top row and left column, in position
    // and texture coordinate alike (place and scale stay). The bottom and
    // right edges meet the next cells' empty top row and left column.
    const int cell = m_atlas && m_atlas->cell > 0 ? m_atlas->cell : 1;
    const float edgeUv = 0.5f * cellUv / static_cast<float>(cell);
    const float edge = 0.5f * side / static_cast<float>(cell);
    // Declared outside the line loop, so a colour lasts across line breaks until the next code.
    uint32_t colour = kDefaultColour;
    float top = m_y + kTexelOffset;
    int written = 0;
    int start = 0;
    std::string line;
    for (;;) {
        int consumed = 0;
        float width = 0.0f;
        const bool more = NextLine(start, &consumed, &line, &width, true);
        float pen = m_x + kTexelOffset;
        for (size_t i = 0; i < line.size(); ++i) {
            if (line[i] == kColourCode && i + 4 < line.size()) {
                colour = ReadColourCode(line, i);
                i += 4;
                continue;
            }
            const unsigned char ch = static_cast<unsigned char>(line[i]);
            if (written + 6 > m_vertexCapacity) break;
            // The atlas is a grid of 16 by 16 cells indexed by character code: 'A' (65) is column
            // 1 of row 4, so u is 0.0625 and v is 0.25.
            const float u = static_cast<float>(ch % 16) * cellUv;
            const float v = static_cast<float>(ch / 16) * cellUv;
            const TextVertex topLeft = {pen + edge, top + edge, colour, u + edgeUv, v + edgeUv};
            const TextVertex topRight = {pen + side, top + edge, colour, u + cellUv, v + edgeUv};
            const TextVertex bottomLeft = {pen + edge, top + side, colour, u + edgeUv, v + cellUv};
            const TextVertex bottomRight = {pen + side, top + side, colour, u + cellUv, v + cellUv};
            out[written++] = topLeft;
            out[written++] = topRight;
            out[written++] = bottomLeft;
            out[written++] = bottomLeft;
            out[written++] = topRight;
            out[written++] = bottomRight;
            // The quad spans a whole cell, but the pen moves only by the character's advance, so
            // neighbouring quads may overlap.
            pen += CharAdvance(ch);
        }
        start += consumed;
        top += m_lineHeight;
        if (!more || consumed <= 0) break;
    }
    m_vertexCount = written;
    lock.Unlock();
}

void TextLabel::Draw() {
    if (GetString().empty()) return;
    ShaderProgram* shader = GetTextShader();
    UpdateFont();
    if (!m_atlas) return;
    // Set before the build, which sizes the buffer by it and clears it on failure.
    m_builtText = GetString();
    BuildGeometry();
    // The states are set whatever was built; only a draw of nothing is left
    // out (the API refuses one of zero triangles).
    GfxSetCullMode(kCullNone);
    m_atlas->glyphs.Bind(0);
    m_vertexBuffer.Bind();
    shader->Use();
    if (m_vertexCount > 0) GfxDrawTriangles(m_vertexCount / 3, 0);
}

void CreateDrawTextLabel() {
    if (g_DrawTextLabel) return;
    g_DrawTextLabelOwner = std::make_unique<TextLabel>();
    g_DrawTextLabelOwner->SetDynamicBuffer(true);
    g_DrawTextLabel = g_DrawTextLabelOwner.get();
    // Once: the callback outlives the label it deletes.
    static bool callbackAdded = false;
    if (!callbackAdded) {
        AddShutdownCallback(&DeleteDrawTextLabel);
        callbackAdded = true;
    }
}

void DrawText(const std::string& text, float x, float y, uint32_t colour, float size, const std::string& face) {
    CreateDrawTextLabel();
    TextLabel& label = *g_DrawTextLabel;
    label.Clear();
    label.SetFont(face);
    label.SetSize(size);
    // Pushed while the label is empty, so the entry sits at 0 and covers the text appended next;
    // pushed afterwards it would start past the last character.
    label.PushColour(colour);
    label.Append(TextLabel(text));
    label.SetPosition(x, y);
    label.Draw();
}
