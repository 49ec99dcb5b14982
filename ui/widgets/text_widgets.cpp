// The two text widgets: a plain text and the page heading.
#include "gfx/text_label.h"
#include "ui/menu/menu_state.h"
#include "ui/widgets/widget_draw.h"
#include "ui/widgets/widget_kinds.h"

PlainText::PlainText(int group, int id, const std::string& text, float x, float y, float w, float h, bool hidden)
    : Widget(kWidgetPlainText, group, id, x, y, w, h, hidden), m_text(text) {}

bool PlainText::HandleInput(float px, float py, bool clicked, char, bool) {
    return HoverAndClick(px, py, clicked, &m_hovered);
}

void PlainText::Render() {
    float textWidth = 0.0f, textHeight = 0.0f;
    MeasureText(m_text, m_h, kWidgetFace, &textWidth, &textHeight);
    // With m_x = 100, m_w = 200 and a text 60 wide, drawing starts at 170.
    DrawText(m_text, m_x + m_w / 2 - textWidth / 2, m_y - m_h / 2, MenuWhite(), m_h, kWidgetFace);
}

HeadingText::HeadingText(int group, int id, const std::string& text, float x, float y, float w, float h, bool hidden)
    : Widget(kWidgetHeadingText, group, id, x, y, w, h, hidden), m_text(text) {}

void HeadingText::Render() {
    // The empty check is needed because substr(1) throws on an empty string; a one-letter heading
    // just gives an empty remainder.
    if (!GetCurrentMenu() || m_text.empty()) return;
    const CurtainOffsets& curtain = GetCurtainOffsets();
    const uint32_t white = MenuWhite();
    // The remainder follows the curtain's top offsets and the initial its main offsets, so the two
    // can move independently. Only the remainder uses m_h as its size.
    DrawText(m_text.substr(1), kTextX + curtain.topX, kTextY + curtain.topY, white, m_h, kHeadingFace);
    const std::string initial = m_text.substr(0, 1);
    float initialWidth = 0.0f, initialHeight = 0.0f;
    MeasureText(initial, kInitialSize, kHeadingFace, &initialWidth, &initialHeight);
    // The fixed point is the initial's centre: at 60 wide and 100 high it starts 60 across and 15
    // down, before the curtain offsets.
    DrawText(initial, kInitialX + curtain.mainX - initialWidth / 2, kInitialY + curtain.mainY - initialHeight / 2, white,
             kInitialSize, kHeadingFace);
}
