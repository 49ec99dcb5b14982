#include <algorithm>

#include "gfx/text_label.h"
#include "ui/menu/menu_state.h"
#include "ui/widgets/widget_draw.h"
#include "ui/widgets/widget_kinds.h"

namespace {

// The highlight bar reaches full width in 0.2 s.
constexpr float kRevealRate = 5.0f;

}  // namespace

Button::Button(bool is3D, int group, int id, const std::string& text, float x, float y, float w, float h, bool hidden)
    : Widget(kWidgetButton, group, id, x, y, w, h, hidden), m_text(text), m_is3D(is3D) {}

void Button::Update(float dt) {
    // While the menu closes the bar holds its width.
    if (IsCurrentMenuClosing()) return;
    m_reveal = std::min(1.0f, m_reveal + kRevealRate * dt);
}

bool Button::HandleInput(float px, float py, bool clicked, char, bool) { return HoverAndClick(px, py, clicked, &m_hovered); }

void Button::Render() {
    float textWidth = 0.0f, textHeight = 0.0f;
    MeasureText(m_text, m_h, kWidgetFace, &textWidth, &textHeight);
    const unsigned a = MenuAlphaByte();
    const uint32_t colour = m_hovered ? WidgetColour(0x99, 0x33, 0x19, a) : WidgetColour(0x99, 0x19, 0x19, a);
    FillRect(m_x, m_y, m_reveal * m_w, textHeight, colour);
    DrawImageStretched(m_x, m_y, m_x + m_w, m_y + m_h, GetMenuImage(kMenuImageButton), colour);
    DrawText(m_text, m_x + m_w / 2 - textWidth / 2, m_y, MenuWhite(), m_h, kWidgetFace);
}

// A 3D button has no 3D drawing of its own.
void Button::Render3D() {}
