/*
 * Edits one line of text whose blinking cursor is a real character at the end of m_text. Update
 * adds and removes it, and m_cursorShown must be true exactly while it is there, since editing and
 * reading rely on the flag to tell it from a typed 'I'. HandleInput starts editing on a click
 * inside and ends it on a click outside.
 */
#include "core/input/typed_chars.h"
#include "gfx/shared_ui.h"
#include "gfx/text_label.h"
#include "ui/menu/menu_state.h"
#include "ui/widgets/widget_draw.h"
#include "ui/widgets/widget_kinds.h"

namespace {

bool IsPrintable(char c) {
    // As a signed value, bytes from 0x80 up are negative and fail the range test.
    const signed char value = static_cast<signed char>(c);
    return value >= 32 && value <= 126;
}

}  // namespace

TextBox::TextBox(int group, int id, const std::string& text, float x, float y, float w, float h, bool hidden)
    : Widget(kWidgetTextBox, group, id, x, y, w, h, hidden), m_text(text) {}

void TextBox::Update(float dt) {
    if (!m_editing) return;
    m_blinkTimer += dt;
    if (m_blinkTimer < kBlinkSeconds) return;
    m_blinkTimer = 0.0f;
    if (!m_cursorShown) {
        m_text += kCursor;
        m_cursorShown = true;
    } else if (!m_text.empty()) {
        m_text.pop_back();
        m_cursorShown = false;
    }
}

bool TextBox::HandleInput(float px, float py, bool clicked, char typedChar, bool) {
    const bool inside = Contains(px, py);
    // Typing is applied before the click, so a character arriving with the click that ends editing
    // still counts.
    if (m_editing && typedChar != 0) ApplyTypedChar(typedChar);
    bool activated = false;
    if (clicked && inside) {
        m_editing = true;
        activated = true;
    } else if (clicked) {
        // Finishing an edit by clicking elsewhere reports the box.
        RemoveShownCursor();
        // Read before the flag is cleared: a click outside a box that was not being edited returns
        // false.
        activated = m_editing;
        m_editing = false;
    }
    m_hovered = inside;
    return activated;
}

void TextBox::ApplyTypedChar(char typed) {
    if (IsPrintable(typed)) {
        if (m_cursorShown) {
            // The new character takes the cursor's place and the cursor goes back on the end:
            // "abI" with 'c' becomes "abcI".
            m_text.back() = typed;
            m_text += kCursor;
        } else {
            m_text += typed;
        }
    }
    // Too wide again, or a backspace: one character goes.
    const bool tooWide = MeasureTextWidth(m_text, m_h, kWidgetFace) > m_w;
    if (!tooWide && static_cast<unsigned char>(typed) != kTypedBackSpace) return;
    if (m_cursorShown) {
        // Removes the character before the cursor, so "abI" becomes "aI"; a lone cursor stays.
        if (m_text.size() > 1) m_text.erase(m_text.size() - 2, 1);
    } else if (!m_text.empty()) {
        m_text.pop_back();
    }
}

void TextBox::RemoveShownCursor() {
    if (m_cursorShown && !m_text.empty()) m_text.pop_back();
    m_cursorShown = false;
}

void TextBox::SetFocused(bool focused) {
    // The cursor is part of the text: taking the flag away without the
    // character would leave a stray 'I' that the next blink treats as real.
    RemoveShownCursor();
    m_editing = focused;
    // The cursor first appears a full blink interval after focus is given.
    m_blinkTimer = 0.0f;
}

void TextBox::SetText(const std::string& text) {
    m_text = text;
    m_cursorShown = false;  // the new text holds no cursor; the next blink adds it
}

// GetText returns the cursor too while it is shown; this gives the text alone.
std::string TextBox::GetTextWithoutCursor() const {
    if (m_cursorShown && !m_text.empty()) return m_text.substr(0, m_text.size() - 1);
    return m_text;
}

void TextBox::Render() {
    const uint32_t box = m_hovered ? WidgetColour(0x66, 0, 0, 255) : WidgetColour(0, 0, 0x66, 255);
    if (m_text.empty()) {
        FillRect(m_x, m_y, m_w, m_h, box);
        return;
    }
    float textWidth = 0.0f, textHeight = 0.0f;
    MeasureText(m_text, m_h, kWidgetFace, &textWidth, &textHeight);
    // The box takes the height of the measured text, and m_h only when the text is empty.
    FillRect(m_x, m_y, m_w, textHeight, box);
    DrawText(m_text, m_x + m_w / 2 - textWidth / 2, m_y, MenuWhite(), m_h, kWidgetFace);
}
