/*
 * Turns a format string with inline codes into wrapped lines and draws them. TextFormatter pairs
 * stored tokens with codes and passes them to SetFormat, which sorts the arguments into one list
 * per kind and calls Layout. Layout and Draw then each walk the codes with a fresh ArgumentCursor,
 * so the lists are read again from the start and must be consumed in the same order both times.
 * Lines keep their codes so that Draw can replay the spans. Text is measured and inline images are
 * loaded through the shared UI objects, which must exist before a layout.
 */
#include "gfx/rich_text.h"

#include <climits>
#include <cstdlib>

#include "core/helpers/text_helpers.h"
#include "core/sys/string_utils.h"
#include "gfx/draw2d.h"
#include "platform/renderer.h"
#include "gfx/shared_ui.h"
#include "platform/files.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;

// The decimal value of a token as atoi reads it, kept within int.
int ParseInt(const std::string& token) {
    // Text without leading digits gives 0. Where long is wider than int, the checks below clamp:
    // 4294967295 becomes 2147483647. A packed colour with its top bit set therefore has to be
    // stored as a negative number, such as -1 for 0xFFFFFFFF.
    const long value = std::strtol(token.c_str(), nullptr, 10);
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

// Walks the argument lists in code order; a code whose list is used up
// gets nothing.
struct ArgumentCursor {
    size_t colour = 0, face = 0, size = 0, integer = 0, soldierType = 0, image = 0;
    bool colourOpening = true, faceOpening = true, sizeOpening = true;
};

// On an exhausted list neither the index nor *out changes, so a caller can keep its current value.
template <class T>
bool Next(const std::vector<T>& list, size_t* index, T* out) {
    if (*index >= list.size()) return false;
    *out = list[(*index)++];
    return true;
}

// Loads an inline image into the shared UI texture; its size, or 0 x 0.
void LoadInlineImage(const std::string& name, float* width, float* height) {
    *width = *height = 0.0f;
    // Names come from data files: they stay inside the game's folders.
    if (!g_SharedTexture || !IsSafeGamePath(name)) return;
    if (!g_SharedTexture->LoadImage(name)) return;
    *width = static_cast<float>(g_SharedTexture->GetWidth());
    *height = static_cast<float>(g_SharedTexture->GetHeight());
}

// The text of an %i or %u item ("" when its argument is missing).
std::string ItemText(char code, const DialogueLine& line, ArgumentCursor* cursor) {
    int value = 0;
    if (code == 'i') {
        return Next(line.GetIntegers(), &cursor->integer, &value) ? IntToString(value) : std::string();
    }
    std::string name;
    // Next runs first, so an index without a name still uses up its argument and the following %u
    // gets its own.
    if (Next(line.GetSoldierTypes(), &cursor->soldierType, &value) && RichTextSoldierTypeName(value, &name)) {
        return name;
    }
    return std::string();
}

// Face and size spans: the next argument on opening, the default on closing.
void SwitchSpan(char code, const DialogueLine& line, int defaultSize, ArgumentCursor* cursor, std::string* face,
                int* size) {
    if (code == 'f') {
        std::string next;
        if (!cursor->faceOpening) {
            *face = g_UiFontFace;
        } else if (Next(line.GetFaces(), &cursor->face, &next)) {
            *face = next;
        }
        // The flag flips even when the argument was missing, so the next code of this kind still
        // counts as the closing one.
        cursor->faceOpening = !cursor->faceOpening;
    } else if (code == 's') {
        int next = 0;
        if (!cursor->sizeOpening) {
            *size = defaultSize;
        } else if (Next(line.GetSizes(), &cursor->size, &next)) {
            *size = next;
        }
        cursor->sizeOpening = !cursor->sizeOpening;
    }
}

// The text without its codes (a % and the letter after it).
std::string WithoutCodes(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%') {
            ++i;
            continue;
        }
        out += text[i];
    }
    return out;
}

}  // namespace

TextArg TextArg::Int(char code, int value) {
    TextArg arg;
    // The text stays empty, which tells SetFormat to use the number.
    arg.code = code;
    arg.number = value;
    return arg;
}

TextArg TextArg::String(char code, const std::string& value) {
    TextArg arg;
    arg.code = code;
    arg.text = value;
    return arg;
}

DialogueLine::DialogueLine() = default;

// The wrap width, default size and layout count survive.
void DialogueLine::Clear() {
    m_format.clear();
    m_images.clear();
    m_soldierTypes.clear();
    m_integers.clear();
    m_colours.clear();
    m_sizes.clear();
    m_faces.clear();
    m_lines.clear();
    m_lineHeights.clear();
}

void DialogueLine::SetWidth(float width) {
    if (width > 0.0f) m_wrapWidth = width;
}

void DialogueLine::SetFormat(const std::string& format, const TextArgs* args) {
    // Only the format is compared: the same format with other arguments keeps the old arguments
    // and layout. Call Clear first to replace them.
    if (format == m_format) return;
    Clear();
    m_format = format;

    size_t next = 0;
    // Both helpers share next, so arguments go to codes strictly in order, whatever code each was
    // collected for. Text, when present, wins over the number and is parsed.
    const auto takeInt = [&](int* out) {
        if (!args || next >= args->size()) return false;
        const TextArg& arg = (*args)[next++];
        *out = arg.text.empty() ? arg.number : ParseInt(arg.text);
        return true;
    };
    const auto takeString = [&](std::string* out) {
        if (!args || next >= args->size()) return false;
        const TextArg& arg = (*args)[next++];
        *out = arg.text.empty() && arg.number != 0 ? IntToString(arg.number) : arg.text;
        return true;
    };

    bool colourOpening = true, faceOpening = true, sizeOpening = true;
    // Stopping one short leaves a final lone % out, and the inner ++k steps over the letter, so in
    // "%%c" the second % is the code and c is plain text.
    for (size_t k = 0; k + 1 < format.size(); ++k) {
        if (format[k] != '%') continue;
        const char code = format[++k];
        int number = 0;
        std::string text;
        switch (code) {
        case 'c':
            // The flag is tested before takeInt, so a closing code consumes nothing.
            if (colourOpening && takeInt(&number)) m_colours.push_back(number);
            colourOpening = !colourOpening;
            break;
        case 'f':
            if (faceOpening && takeString(&text)) m_faces.push_back(text);
            faceOpening = !faceOpening;
            break;
        case 's':
            if (sizeOpening && takeInt(&number)) m_sizes.push_back(number);
            sizeOpening = !sizeOpening;
            break;
        case 'i':
            if (takeInt(&number)) m_integers.push_back(number);
            break;
        case 'u':
            // The next argument is looked at before it is taken. For "%u%i" with one argument
            // collected for 'i', %u leaves it alone and %i receives it.
            if (args && next < args->size() && (*args)[next].code == 'u' && takeInt(&number)) {
                m_soldierTypes.push_back(number);
            }
            break;
        case 't':
            if (takeString(&text)) m_images.push_back(text);
            break;
        default:
            break;
        }
    }
    Layout();
}

// Adds characters one at a time and breaks when the running width passes the wrap width. SetWidth
// and SetDefaultSize do not lay out again, so call this after changing either once a format is
// set. On return there is one height per line, and an empty format gives no lines.
void DialogueLine::Layout() {
    ++m_layoutCount;
    m_lines.assign(1, std::string());
    m_lineHeights.clear();

    struct Candidate {
        size_t position;  // of the space in the line
        int height;
    };
    std::vector<Candidate> candidates;
    ArgumentCursor cursor;
    std::string face = g_UiFontFace;
    int size = m_defaultSize;
    float lineWidth = 0.0f;
    int lineHeight = 0;

    for (size_t k = 0; k < m_format.size(); ++k) {
        const char ch = m_format[k];
        if (ch == '%') {
            m_lines.back() += '%';
            // A final lone % stays in the line as text, which Draw prints.
            if (k + 1 >= m_format.size()) continue;
            const char code = m_format[++k];
            m_lines.back() += code;
            if (code == 'f' || code == 's') {
                SwitchSpan(code, *this, m_defaultSize, &cursor, &face, &size);
            } else if (code == 'c') {
                // Colour does not affect measurement, so its argument is left for Draw's own
                // cursor.
                cursor.colourOpening = !cursor.colourOpening;
            } else if (code == 'i' || code == 'u' || code == 't') {
                float width = 0.0f, height = 0.0f;
                if (code == 't') {
                    std::string image;
                    if (Next(m_images, &cursor.image, &image)) LoadInlineImage(image, &width, &height);
                } else {
                    const std::string item = ItemText(code, *this, &cursor);
                    width = MeasureTextWidth(item, static_cast<float>(size), face);
                    height = MeasureTextHeight(item, static_cast<float>(size), face);
                }
                lineWidth += width;
                if (lineWidth > m_wrapWidth) {
                    // The item moves to a new line whole.
                    std::string& line = m_lines.back();
                    // Takes back the two characters of the code appended above; they start the new
                    // line instead.
                    line.erase(line.size() - 2);
                    m_lineHeights.push_back(lineHeight);
                    m_lines.push_back(std::string("%") + code);
                    lineWidth = width;
                    lineHeight = static_cast<int>(height);
                    // The positions belong to the finished line and would be wrong in the new one.
                    candidates.clear();
                } else if (static_cast<int>(height) > lineHeight) {
                    lineHeight = static_cast<int>(height);
                }
            }
            continue;
        }

        const std::string one(1, ch);
        const float charWidth = MeasureTextWidth(one, static_cast<float>(size), face);
        const int charHeight = static_cast<int>(MeasureTextHeight(one, static_cast<float>(size), face));
        // At the start of a line the character sets the height. Later characters do not raise it
        // directly; taller items do, and so can the height noted at a space when the line wraps.
        if (lineWidth < 1.0f) lineHeight = charHeight;
        lineWidth += charWidth;
        m_lines.back() += ch;
        if (ch == ' ') candidates.push_back({m_lines.back().size() - 1, charHeight});
        // Breaks happen only at spaces, so a word wider than the wrap width stays whole. At 10
        // units a character and a width of 50, "ab cdef" overflows at e: "ab " ends the line and
        // "cde" starts the next at width 30.
        if (lineWidth > m_wrapWidth && !candidates.empty()) {
            if (ch == ' ') {
                int height = lineHeight;
                // The last candidate is the space just added, so the one before it is the previous
                // space.
                if (candidates.size() >= 2 && candidates[candidates.size() - 2].height > height) {
                    height = candidates[candidates.size() - 2].height;
                }
                m_lineHeights.push_back(height);
                m_lines.emplace_back();
                lineWidth = 0.0f;
                lineHeight = 0;
            } else {
                // The word after the last space moves; the space stays.
                const Candidate last = candidates.back();
                std::string& line = m_lines.back();
                // Copied out and cut before the push_back below, which may reallocate m_lines and
                // leave line dangling.
                const std::string moved = line.substr(last.position + 1);
                line.erase(last.position + 1);
                m_lineHeights.push_back(lineHeight > last.height ? lineHeight : last.height);
                // Codes stay in the moved text for Draw but must not count as visible characters.
                const std::string measured = WithoutCodes(moved);
                lineWidth = MeasureTextWidth(measured, static_cast<float>(size), face);
                lineHeight = static_cast<int>(MeasureTextHeight(measured, static_cast<float>(size), face));
                m_lines.push_back(moved);
            }
            candidates.clear();
        }
    }
    // A layout that ends right after a wrap leaves an empty last line: it
    // has no height and draws nothing, so it is dropped.
    if (!m_lines.back().empty()) {
        m_lineHeights.push_back(lineHeight);
    } else {
        m_lines.pop_back();
    }
}

// Colour, face and size carry over from line to line, while the pen returns to x. Inline images
// are loaded again here, because the shared texture holds just one at a time.
void DialogueLine::Draw(float x, float y) {
    ArgumentCursor cursor;
    uint32_t colour = kWhite;
    std::string face = g_UiFontFace;
    int size = m_defaultSize;
    float centre = y;
    for (size_t m = 0; m < m_lines.size() && m < m_lineHeights.size(); ++m) {
        // Centres lie half of each neighbouring height apart: heights 16 and 24 give 8 + 12 = 20.
        // The halves are integer divisions, so 15 counts as 7.
        if (m > 0) centre += static_cast<float>(m_lineHeights[m - 1] / 2 + m_lineHeights[m] / 2);
        float pen = x;
        std::string run;
        const auto flush = [&]() {
            if (run.empty()) return;
            const float width = MeasureTextWidth(run, static_cast<float>(size), face);
            const float height = MeasureTextHeight(run, static_cast<float>(size), face);
            DrawText(run, pen, centre - height / 2.0f, colour, static_cast<float>(size), face);
            pen += width;
            run.clear();
        };
        const std::string& line = m_lines[m];
        for (size_t k = 0; k < line.size(); ++k) {
            if (line[k] != '%' || k + 1 >= line.size()) {
                run += line[k];
                continue;
            }
            // Text collected so far is drawn before the code takes effect, so it keeps the old
            // style and moves the pen.
            flush();
            const char code = line[++k];
            if (code == 'c') {
                int next = 0;
                if (!cursor.colourOpening) {
                    colour = kWhite;
                } else if (Next(m_colours, &cursor.colour, &next)) {
                    // The int's bits are the colour: -1 becomes 0xFFFFFFFF.
                    colour = static_cast<uint32_t>(next);
                }
                cursor.colourOpening = !cursor.colourOpening;
            } else if (code == 'f' || code == 's') {
                SwitchSpan(code, *this, m_defaultSize, &cursor, &face, &size);
            } else if (code == 'i' || code == 'u') {
                run = ItemText(code, *this, &cursor);
                flush();
            } else if (code == 't') {
                std::string image;
                float width = 0.0f, height = 0.0f;
                if (Next(m_images, &cursor.image, &image)) LoadInlineImage(image, &width, &height);
                // A width above 0 means the load succeeded, so g_SharedTexture is not null here.
                if (width > 0.0f) {
                    DrawSpriteRotated(pen + width / 2.0f, centre, 0.0f, 1.0f, *g_SharedTexture, 1.0f);
                    pen += width;
                }
            }
        }
        flush();
    }
}

// Its span flags mirror those in SetFormat, so both agree on which codes take a value. For "%cHi%c
// %i" and "255 7", the first %c gets 255, the closing one nothing and %i gets 7. Since tokens
// split at spaces, a face or image name cannot contain one.
void TextFormatter::Format(const std::string& format, const std::string& arguments) {
    if (!m_target) return;
    std::vector<std::string> tokens;
    SplitString(arguments, tokens, " ");
    size_t next = 0;
    TextArgs args;
    bool colourOpening = true, faceOpening = true, sizeOpening = true;
    for (size_t k = 0; k + 1 < format.size(); ++k) {
        if (format[k] != '%') continue;
        const char code = format[++k];
        bool takesInt = false, takesString = false;
        switch (code) {
        case 'c':
            takesInt = colourOpening;
            colourOpening = !colourOpening;
            break;
        case 's':
            takesInt = sizeOpening;
            sizeOpening = !sizeOpening;
            break;
        case 'f':
            takesString = faceOpening;
            faceOpening = !faceOpening;
            break;
        case 'i':
            takesInt = true;
            break;
        case 't':
            takesString = true;
            break;
        default:
            break;
        }
        // Once tokens run out, later codes add no argument, and SetFormat leaves them without a
        // value.
        if ((takesInt || takesString) && next < tokens.size()) {
            const std::string& token = tokens[next++];
            args.push_back(takesInt ? TextArg::Int(code, ParseInt(token)) : TextArg::String(code, token));
        }
    }
    m_target->SetFormat(format, &args);
}
