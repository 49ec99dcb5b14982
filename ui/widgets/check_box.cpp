/*
 * Shows a row of option boxes of which one is selected, and lets a click change the selection.
 * Render first lays the options out and stores their places in m_places; OptionAt tests the
 * pointer against those stored places, so before the first draw nothing can be hit. HandleInput
 * turns a hit into SetValue, which asks the validator, if one is set, before it changes
 * m_selected.
 */
#include "gfx/draw2d.h"
#include "platform/renderer.h"
#include "gfx/shared_ui.h"
#include "gfx/text_label.h"
#include "ui/menu/menu_state.h"
#include "ui/widgets/widget_draw.h"
#include "ui/widgets/widget_kinds.h"

namespace {

// Option texts are this share of the widget's height.
constexpr float kOptionTextScale = 0.75f;
// The images are drawn at their size x (size / 16).
constexpr float kImageUnit = 16.0f;

}  // namespace

CheckBox::CheckBox(int group, int id, const std::vector<std::string>& options, float x, float y, float w, float h,
                   bool hidden)
    : Widget(kWidgetCheckBox, group, id, x, y, w, h, hidden),
      m_options(options),
      m_boxImage(std::make_unique<Texture>()),
      m_markImage(std::make_unique<Texture>()) {
    m_boxImage->LoadImage("data\\menu\\checkbox.png");
    m_markImage->LoadImage("data\\menu\\checkmark.png");
}

// Defined here because the header only forward-declares Texture, and unique_ptr needs the complete
// type to destroy it.
CheckBox::~CheckBox() = default;

bool CheckBox::Accepts(int index) const { return !m_validator || m_validator(index); }

// With three options, 0 selected and a validator taking 1 and 2, the loop runs to the end and
// leaves 2. If no option is accepted, the refused selection stays.
void CheckBox::SettleOnAccepted() {
    if (!m_validator || m_validator(m_selected)) return;
    const int count = static_cast<int>(m_options.size());
    for (int i = 0; i < count; ++i)
        if (m_validator(i)) m_selected = i;  // the last one accepted
}

// An out-of-range or refused value is ignored, but the current selection is still checked again,
// since the validator's answers may have changed since the last call.
void CheckBox::SetValue(uint32_t value) {
    if (value < m_options.size() && Accepts(static_cast<int>(value))) m_selected = static_cast<int>(value);
    SettleOnAccepted();
}

void CheckBox::SetValidator(bool (*validator)(int index)) {
    m_validator = validator;
    SettleOnAccepted();
}

int CheckBox::OptionAt(float px, float py) const {
    const float boxWidth = static_cast<float>(m_boxImage->GetWidth());
    const float boxHeight = static_cast<float>(m_boxImage->GetHeight());
    // Without its image a check box hits nothing.
    if (boxWidth <= 0.0f || boxHeight <= 0.0f) return -1;
    // Edges count as inside, and where two places touch the lower index wins. With a 16 pixel
    // image and m_h = 32, the area runs from 8 to 24 below m_y.
    for (size_t i = 0; i < m_places.size(); ++i) {
        const float left = m_x + m_places[i].x, top = m_y + m_places[i].y;
        if (left <= px && px <= left + boxWidth && top <= py && py <= top + boxHeight) return static_cast<int>(i);
    }
    return -1;
}

bool CheckBox::HandleInput(float px, float py, bool clicked, char, bool) {
    const int option = OptionAt(px, py);
    m_anyHovered = option >= 0;
    if (!clicked || option < 0) return false;
    // SetValue may refuse the option; the click is reported as an activation all the same.
    SetValue(static_cast<uint32_t>(option));
    return true;
}

void CheckBox::LayOut() {
    const float boxWidth = static_cast<float>(m_boxImage->GetWidth());
    m_places.clear();
    float offset = 0.0f;
    for (const std::string& option : m_options) {
        m_places.push_back({offset, m_h * 0.25f});
        // The next box starts one widget height after this text's width plus the box width: box
        // 16, height 20 and text 50 put it 86 further right.
        offset += boxWidth + m_h + MeasureTextWidth(option, m_h * kOptionTextScale, kWidgetFace);
    }
}

void CheckBox::Render() {
    // Must come before the loop, which indexes m_places once per option without a check.
    LayOut();
    const unsigned a = MenuAlphaByte();
    const float boxWidth = static_cast<float>(m_boxImage->GetWidth());
    const float boxHeight = static_cast<float>(m_boxImage->GetHeight());
    const float markWidth = static_cast<float>(m_markImage->GetWidth());
    const float markHeight = static_cast<float>(m_markImage->GetHeight());
    // About half the menu alpha: 1.0 gives 127.
    const unsigned dimAlpha = static_cast<unsigned>(GetMenuAlpha() * 127.5f) & 0xFFu;
    const uint32_t white = MenuWhite();
    for (size_t i = 0; i < m_options.size(); ++i) {
        const OptionPlace& place = m_places[i];
        uint32_t box;
        if (!Accepts(static_cast<int>(i)))
            box = WidgetColour(0xFF, 0, 0, a);
        else if (m_anyHovered)
            box = WidgetColour(0, 0, 0x7F, a);
        else
            box = WidgetColour(0, 0, 0xFF, dimAlpha);
        const float centreX = m_x + place.x + boxWidth / 2;
        DrawSpriteRotatedColoured(centreX, m_y + m_h / 2, 0.0f, boxWidth / kImageUnit, boxHeight / kImageUnit,
                                  *m_boxImage, box, box, box, box);
        if (static_cast<int>(i) == m_selected) {
            const uint32_t mark = WidgetColour(0xFF, 0, 0, m_anyHovered ? 255 : 127);
            // The mark is centred a quarter of the box's size right of and above the box's centre,
            // 4 pixels each way for a 16 pixel image.
            DrawSpriteRotatedColoured(centreX + boxWidth / 4, m_y + m_h / 2 - boxHeight / 4, 0.0f,
                                      markWidth / kImageUnit, markHeight / kImageUnit, *m_markImage, mark, mark, mark,
                                      mark);
        }
        DrawText(m_options[i], m_x + place.x + boxWidth + 5, m_y + m_h / 4, white, m_h * kOptionTextScale,
                 kWidgetFace);
    }
}
