#pragma once
// Rich text: a format string with inline codes, broken into lines of at most
// a given width and drawn span by span.
//
//   %c  colour span: opening takes a packed colour (int), closing restores white
//   %f  face span: opening takes a face name
//   %s  size span: opening takes a size in pixels (int)
//   %i  an integer, drawn as decimal text
//   %u  a soldier type's name (an int index)
//   %t  an inline image (a PNG under data, drawn at its pixel size)
// %c, %f and %s each alternate between opening and closing, starting with
// opening; any other letter after % does nothing. Arguments are consumed in
// the order of the codes; a code left without one shows nothing.
#include <string>
#include <vector>

#include "gfx/text_label.h"  // g_UiFontFace

// One argument of a format: the code it was collected for and its value.
struct TextArg {
    char code = 0;
    int number = 0;
    std::string text;

    static TextArg Int(char code, int value);
    static TextArg String(char code, const std::string& value);
};
using TextArgs = std::vector<TextArg>;

class DialogueLine {
public:
    DialogueLine();

    // Stores the format (codes included), collects its arguments from args
    // in order and lays it out. Nothing changes when the format equals the
    // current one. A %u takes an argument only when the next one was
    // collected for 'u' (the text formatter never supplies one).
    void SetFormat(const std::string& format, const TextArgs* args);
    // Ignored unless width > 0.
    void SetWidth(float width);
    // The text size outside %s spans (16 at construction).
    void SetDefaultSize(int size) { m_defaultSize = size; }
    void Clear();
    // Breaks the format into lines no wider than the wrap width.
    void Layout();
    // y is the vertical centre of the first line.
    void Draw(float x, float y);

    const std::string& GetFormat() const { return m_format; }
    float GetWidth() const { return m_wrapWidth; }
    int GetDefaultSize() const { return m_defaultSize; }
    // Laid-out lines keep their codes inline; one height per line.
    const std::vector<std::string>& GetLines() const { return m_lines; }
    const std::vector<int>& GetLineHeights() const { return m_lineHeights; }
    // The collected arguments.
    const std::vector<int>& GetColours() const { return m_colours; }
    const std::vector<int>& GetSizes() const { return m_sizes; }
    const std::vector<int>& GetIntegers() const { return m_integers; }
    const std::vector<int>& GetSoldierTypes() const { return m_soldierTypes; }
    const std::vector<std::string>& GetFaces() const { return m_faces; }
    const std::vector<std::string>& GetImages() const { return m_images; }
    // How many times the format was laid out (for tests).
    int GetLayoutCount() const { return m_layoutCount; }

private:
    std::string m_format;
    std::vector<std::string> m_images;
    std::vector<int> m_soldierTypes;
    std::vector<int> m_integers;
    std::vector<int> m_colours;
    std::vector<int> m_sizes;
    std::vector<std::string> m_faces;
    float m_wrapWidth = 420.0f;
    std::vector<int> m_lineHeights;
    std::vector<std::string> m_lines;
    int m_defaultSize = 16;
    int m_layoutCount = 0;
};

// Fills a DialogueLine from a format and the space-separated argument
// tokens that dialogue and message files store: one token per opening %c,
// %s, %f and per %i, %t (ints read as atoi reads them).
class TextFormatter {
public:
    explicit TextFormatter(DialogueLine* target) : m_target(target) {}
    void Format(const std::string& format, const std::string& arguments);

private:
    DialogueLine* m_target;
};

// The name of a soldier type for %u; false for an index outside the table.
bool RichTextSoldierTypeName(int index, std::string* name);

// Where %u finds its names: the soldier type table lives above gfx, so the
// world hands its lookup in when it loads the table. Until then every index
// is outside the table.
using SoldierTypeNameLookup = bool (*)(int index, std::string* name);
void SetRichTextSoldierTypeNames(SoldierTypeNameLookup lookup);
