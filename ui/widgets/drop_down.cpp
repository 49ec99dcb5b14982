/*
 * Draws a captioned header with a list that opens below it, and tracks which item is selected.
 * HandleInput opens the list on a header click, and the next click anywhere closes it, choosing a
 * row if one was hit. RowAt and Render must use the same row geometry, or the lit row and the
 * chosen row would differ from the one under the pointer.
 */
#include "gfx/shared_ui.h"
#include "gfx/text_label.h"
#include "ui/menu/menu_state.h"
#include "ui/widgets/widget_draw.h"
#include "ui/widgets/widget_kinds.h"

namespace {

// The caption stands this far left of the header.
constexpr float kCaptionGap = 20.0f;

}  // namespace

DropDown::DropDown(int group, int id, const std::string& caption, const std::vector<std::string>& items, float x,
                   float y, float w, float h, bool hidden)
    : Widget(kWidgetDropDown, group, id, x, y, w, h, hidden), m_items(items), m_caption(caption) {}

int DropDown::RowAt(float px, float py) const {
    const int count = static_cast<int>(m_items.size());
    // Also keeps the division below from dividing by zero.
    if (m_h <= 0.0f || count == 0) return kNoRow;
    const float top = m_y + m_h;
    if (!(m_x <= px && px <= m_x + m_w && top <= py && py <= m_y + m_h * (count + 1))) return kNoRow;
    // With m_y = 100, m_h = 20 and three items the list spans 120 to 180: py = 145 gives 25 / 20,
    // row 1, and py = 180 gives 3, which is rejected.
    const int row = static_cast<int>((static_cast<float>(static_cast<int>(py) - static_cast<int>(top))) / m_h);
    // On the list's bottom edge the pointer is on no row.
    return row >= 0 && row < count ? row : kNoRow;
}

bool DropDown::HandleInput(float px, float py, bool clicked, char, bool) {
    const bool inside = Contains(px, py);
    // Uses the open state from before the click, so the click that opens the list cannot also
    // choose a row.
    const int row = m_open ? RowAt(px, py) : kNoRow;
    m_hoverRow = row;
    bool activated = false;
    if (clicked) {
        if (m_open) {
            if (row >= 0) {
                m_selected = row;
                activated = true;
            }
            // Closing without choosing a row leaves the selection alone and returns false.
            m_open = false;
        } else if (inside) {
            m_open = true;
            activated = true;
        }
    }
    // Set last so the header wins on the edge it shares with row 0; a click there still chooses
    // row 0.
    if (inside) m_hoverRow = kHeaderRow;
    return activated;
}

void DropDown::Render() {
    const unsigned a = MenuAlphaByte();
    const uint32_t white = MenuWhite();
    const float captionWidth = MeasureTextWidth(m_caption, m_h, kWidgetFace);
    DrawText(m_caption, m_x - captionWidth - kCaptionGap, m_y, white, m_h, kWidgetFace);

    const uint32_t plain = WidgetColour(0, 0, 0x66, a);
    const uint32_t lit = WidgetColour(0x66, 0, 0, a);
    const std::string header = m_items.empty() ? std::string("Empty") : GetText();
    // The header lights up as row -1 only while the list is open.
    FillRect(m_x, m_y, m_w, m_h, m_open && m_hoverRow == kHeaderRow ? lit : plain);
    DrawText(header, m_x, m_y, white, m_h, kWidgetFace);
    if (!m_open) return;
    for (size_t i = 0; i < m_items.size(); ++i) {
        // Row 0 starts one height below the header, hence i + 1.
        const float rowY = m_y + m_h * static_cast<float>(i + 1);
        FillRect(m_x, rowY, m_w, m_h, m_hoverRow == static_cast<int>(i) ? lit : plain);
        DrawText(m_items[i], m_x, rowY, white, m_h, kWidgetFace);
    }
}

std::string DropDown::GetText() const {
    // An empty list still has m_selected = 0, so the index needs this check.
    if (m_selected < 0 || m_selected >= static_cast<int>(m_items.size())) return std::string();
    return m_items[static_cast<size_t>(m_selected)];
}

// The old index could lie outside the new list, so the selection returns to the first item.
void DropDown::SetItems(const std::vector<std::string>& items) {
    m_items = items;
    m_selected = 0;
}

void DropDown::SetValue(uint32_t value) {
    if (value < m_items.size()) m_selected = static_cast<int>(value);
}
