// One frame of a menu: input lock, transition, layout editing, widget input.
#include "core/input/keyboard.h"
#include "core/input/mouse.h"
#include "core/input/typed_chars.h"
#include "ui/menu/menu.h"

namespace {

// DirectInput codes of the keys '9' and '0': widen and narrow a picked-up
// widget by a pixel a frame.
constexpr int kKeyWiden = 10;
constexpr int kKeyNarrow = 11;

}  // namespace

int Menu::Update(float dt) {
    // A right press (or an activation) locks input until the right button
    // has been let go.
    if (m_inputLock) {
        if (InputIsRightButtonDown() || InputIsRightButtonReleased()) return 0;
        m_inputLock = false;
    }
    UpdateTransition(dt);

    int mouseX = 0, mouseY = 0, wheel = 0;
    InputGetMouseState(&mouseX, &mouseY, &wheel);
    const float x = static_cast<float>(mouseX), y = static_cast<float>(mouseY);

    if (IsMenuLayoutEditing()) {
        if (m_dragging && m_dragged) {
            float width = m_dragged->GetWidth();
            if (InputIsKeyDown(kKeyWiden)) width += 1.0f;
            if (InputIsKeyDown(kKeyNarrow)) width -= 1.0f;
            if (width != m_dragged->GetWidth()) {
                m_dragged->SetSize(width, m_dragged->GetHeight());
                m_layoutEdited = true;
            }
        }
        UpdateDrag(x, y);
        const bool rightPress = InputIsRightButtonDown() && !InputIsRightButtonReleased();
        if (rightPress && !m_dragging) {
            if (Widget* widget = WidgetUnderCursor()) {
                m_dragged = widget;
                m_dragging = true;
                m_inputLock = true;
                m_grabX = widget->GetX() - x;
                m_grabY = widget->GetY() - y;
                return 0;
            }
        } else if (rightPress && m_dragging) {
            m_dragging = false;
            m_dragged = nullptr;
            m_inputLock = true;
        }
    } else if (m_dragging) {
        // Editing was switched off while a widget was held.
        m_dragging = false;
        m_dragged = nullptr;
    }

    const bool clicked = InputIsLeftButtonReleased();
    const char typed = InputNextTypedChar();
    const bool held = InputIsLeftButtonDown();
    if (m_focused && !m_focused->IsActive()) m_focused = nullptr;

    int activated = 0;
    for (auto& entry : m_widgets) {
        Widget& widget = *entry.second;
        if (widget.IsHidden()) continue;
        if (widget.HandleInput(x, y, clicked, typed, held)) {
            if (widget.IsActive()) m_focused = &widget;
            activated = entry.first;  // a later id wins
            m_inputLock = true;
        }
        widget.Update(dt);
    }
    return m_opening || m_closing ? 0 : activated;
}
