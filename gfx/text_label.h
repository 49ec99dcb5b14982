#pragma once
// On-screen text. A TextLabel is a Value whose text form is drawn with a
// font face, a size, a position, an optional wrap width and a list of colour
// changes; it lays the text out into lines, turns every character into a
// quad textured from its font atlas and draws them with the text shader.
// Labels work in screen pixels: the caller sets a 2D projection first.
#include <cstdint>
#include <string>
#include <vector>

#include "core/sys/value.h"
#include "platform/renderer.h"
#include "gfx/text_shader.h"

// <windows.h> maps DrawText to DrawTextA; the text function keeps its name.
#ifdef DrawText
#undef DrawText
#endif

struct FontAtlas;

class TextLabel : public Value {
public:
    // A colour change: characters from `position` on have `colour` (packed in
    // the back end's byte order).
    struct ColourEntry {
        int position;
        uint32_t colour;
    };

    // Characters before the first colour entry.
    static constexpr uint32_t kDefaultColour = 0xFFDDDDDDu;
    // The byte that starts a colour code inside a laid-out line; four colour
    // bytes follow (alpha, then bits 0-7, 8-15 and 16-23).
    static constexpr char kColourCode = 1;

    TextLabel();
    TextLabel(const Value& value);
    TextLabel(int value);
    TextLabel(float value);
    TextLabel(const std::string& text);
    TextLabel(const char* text);
    TextLabel(const TextLabel& other);
    ~TextLabel();

    // Text assignments keep only a colour entry at position 0.
    TextLabel& operator=(const TextLabel& other);
    TextLabel& operator=(const Value& value);
    TextLabel& operator=(int value);
    TextLabel& operator=(float value);
    TextLabel& operator=(const std::string& text);
    TextLabel& operator=(const char* text);
    void SetText(const Value& value) { *this = value; }
    void SetText(int value) { *this = value; }
    void SetText(float value) { *this = value; }
    void SetText(const std::string& text) { *this = text; }
    void SetText(const char* text) { *this = text; }

    // Appends the other text with its colours.
    TextLabel& Append(const TextLabel& other);
    TextLabel& operator+=(const TextLabel& other) { return Append(other); }
    TextLabel operator+(const TextLabel& other) const;

    // Empties the text and the colours.
    void Clear();
    // Atlas, advance, position, wrap width, face, size, line height, pitch;
    // the other's colours when it has any.
    void CopyStyle(const TextLabel& other);

    void SetSize(float size);
    void SetFixedPitch(bool fixed, float advance);
    void SetFont(const std::string& face);
    void SetPosition(float x, float y);
    void SetWrapWidth(int width);
    void SetDynamicBuffer(bool dynamic) { m_dynamicBuffer = dynamic; }
    // Text appended from now on has this colour.
    void PushColour(uint32_t colour);
    void PushColourFloat(float r, float g, float b, float a);

    // Fetches the atlas again after a change of face, size or pitch.
    void UpdateFont();
    // The box of the laid-out text; an empty box at the position without an
    // atlas.
    void GetBounds(float* left, float* top, float* right, float* bottom);
    void Draw();

    // One step of the line breaker from text position start: the line's
    // characters (with colour codes when withColours), how many text
    // characters it used, and its width. True when another line follows.
    bool NextLine(int start, int* consumed, std::string* line, float* width, bool withColours);
    // Fills the vertex buffer from the built text.
    void BuildGeometry();
    // The advance of one character code in pixels.
    float CharAdvance(unsigned char code) const;

    const std::string& GetText() const { return GetString(); }
    float GetX() const { return m_x; }
    float GetY() const { return m_y; }
    float GetSize() const { return m_fontSize; }
    float GetLineHeight() const { return m_lineHeight; }
    float GetWrapWidth() const { return m_wrapWidth; }
    bool IsFixedPitch() const { return m_fixedPitch; }
    float GetGlyphAdvance() const { return m_glyphAdvance; }
    const std::string& GetFace() const { return m_face; }
    const std::vector<ColourEntry>& GetColours() const { return m_colours; }
    FontAtlas* GetAtlas() const { return m_atlas; }
    int GetVertexCount() const { return m_vertexCount; }
    const std::string& GetBuiltText() const { return m_builtText; }
    VertexBuffer& GetVertexBuffer() { return m_vertexBuffer; }

private:
    void KeepOnlyLeadingColour();

    float m_glyphAdvance = 0.5f;
    float m_x = 0.0f;
    float m_y = 0.0f;
    float m_wrapWidth = 0.0f;
    bool m_dynamicBuffer = false;
    FontAtlas* m_atlas = nullptr;
    std::string m_face;
    float m_fontSize = 16.0f;
    bool m_fixedPitch = false;
    float m_lineHeight = 16.0f;
    bool m_fontChanged = true;
    VertexBuffer m_vertexBuffer;
    int m_vertexCapacity = 0;
    int m_vertexCount = 0;
    std::string m_builtText;
    std::vector<ColourEntry> m_colours;
};

// The face of menus, HUD and rich text ("MicroMieps").
extern const char* const g_UiFontFace;

// A text vertex: position, packed colour, texture coordinate (20 bytes).
struct TextVertex {
    float x, y;
    uint32_t colour;
    float u, v;
};
static_assert(sizeof(TextVertex) == 20, "text vertex layout");
const VertexFormat& TextVertexFormat();

// The shared label of DrawText (dynamic buffer), created on first use and
// deleted by a shutdown callback.
extern TextLabel* g_DrawTextLabel;
void CreateDrawTextLabel();
// Draws a string once, top-left corner at (x, y).
void DrawText(const std::string& text, float x, float y, uint32_t colour, float size,
              const std::string& face);
