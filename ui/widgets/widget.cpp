/*
 * Holds the rectangle, identity and hidden flag that the widget kinds share, with the hit tests
 * built on them. The virtual operations do nothing or return a neutral value here, so a caller can
 * use any of them on any kind, and a kind overrides just those it supports.
 */
#include "ui/widgets/widget.h"

#include "core/input/mouse.h"

const char* const kWidgetFace = "MicroMieps";
const char* const kHeadingFace = "Transmetals";

Widget::Widget(WidgetKind kind, int group, int id, float x, float y, float w, float h, bool hidden)
    : m_group(group), m_id(id), m_x(x), m_y(y), m_w(w), m_h(h), m_kind(kind), m_hidden(hidden) {}

Widget::~Widget() = default;

void Widget::SetHidden(bool hidden) { m_hidden = hidden; }
void Widget::Update(float) {}
bool Widget::HandleInput(float, float, bool, char, bool) { return false; }
void Widget::Render() {}
void Widget::Render3D() {}
bool Widget::IsActive() const { return false; }
bool Widget::Is3D() const { return false; }
bool Widget::IsHovered() const { return false; }
std::string Widget::GetText() const { return std::string(); }
std::string Widget::GetCaption() const { return std::string(); }
void Widget::SetItems(const std::vector<std::string>&) {}
void Widget::SetFrame(uint32_t) {}
void Widget::Animate(bool, bool, float) {}
int Widget::GetValue() const { return 0; }
void Widget::SetValue(uint32_t) {}
void Widget::SetBarCount(uint32_t) {}
void Widget::ResetSpin() {}
void Widget::SetFocused(bool) {}
void Widget::SetText(const std::string&) {}
Texture* Widget::GetFrame(uint32_t) { return nullptr; }

void Widget::GetScale(float& sx, float& sy) const {
    sx = 1.0f;
    sy = 1.0f;
}

float Widget::GetAppear() const { return 1.0f; }
uint32_t Widget::GetBarCount() const { return 0; }
void Widget::SetValidator(bool (*)(int)) {}

void Widget::SetPosition(float x, float y) {
    m_x = x;
    m_y = y;
    // A layout fraction must therefore be set after the position, or it is lost. SetSize leaves it
    // alone.
    m_hasLayoutFraction = false;
}

void Widget::SetSize(float w, float h) {
    m_w = w;
    m_h = h;
}

bool Widget::Contains(float px, float py) const {
    // Both edges count, so touching widgets share their border, and a negative width or height
    // contains nothing.
    return m_x <= px && px <= m_x + m_w && m_y <= py && py <= m_y + m_h;
}

// Asks the input module for the mouse instead of using the pointer passed to HandleInput.
bool Widget::IsPointerOver() const {
    int x = 0, y = 0, wheel = 0;
    InputGetMouseState(&x, &y, &wheel);
    return Contains(static_cast<float>(x), static_cast<float>(y));
}

bool Widget::GetLayoutFraction(float* fx, float* fy) const {
    // The outputs are left untouched in this case, so check the result before reading them.
    if (!m_hasLayoutFraction) return false;
    *fx = m_layoutX;
    *fy = m_layoutY;
    return true;
}

void Widget::SetLayoutFraction(float fx, float fy) {
    m_layoutX = fx;
    m_layoutY = fy;
    m_hasLayoutFraction = true;
}

// The hover flag belongs to the calling kind and is written on every call, clicked or not.
bool Widget::HoverAndClick(float px, float py, bool clicked, bool* hovered) const {
    const bool inside = Contains(px, py);
    *hovered = inside;
    return clicked && inside;
}
