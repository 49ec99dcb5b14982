/*
 * Lets the user drag a handle along a bar to pick a whole number from 0 to m_bars. Update turns
 * m_value into m_handleX, the pixel position HitTest compares the pointer with, so a changed value
 * can be grabbed at its new place only after the next Update. HandleInput starts a drag on the
 * handle and, from the following call on, converts the pointer to a value. Render works out the
 * handle's place from m_value itself.
 */
#include <algorithm>
#include <cmath>
#include <string>

#include "gfx/draw2d.h"
#include "platform/renderer.h"
#include "gfx/shared_ui.h"
#include "gfx/text_label.h"
#include "ui/widgets/widget_draw.h"
#include "ui/widgets/widget_kinds.h"

namespace {

// The labels stand this far from the bar's ends.
constexpr float kLabelGap = 15.0f;
constexpr float kHandleScale = 1.5f;
constexpr float kTickHalfHeight = 5.0f;

int Truncate(float value) {
    // Beyond the int range (or NaN) the cast would be undefined.
    if (!(value > -2.0e9f && value < 2.0e9f)) return 0;
    return static_cast<int>(value);
}

}  // namespace

Slider::Slider(int group, int id, uint32_t bars, float x, float y, float w, float h, bool hidden)
    : Widget(kWidgetSlider, group, id, x, y, w, h, hidden),
      m_bars(std::min(bars, kMaxBars)),
      m_barImage(std::make_unique<Texture>()),
      m_handleImage(std::make_unique<Texture>()) {
    m_barImage->LoadImage("data\\menu\\sliderbar.png");
    m_handleImage->LoadImage("data\\menu\\sliderhandle.png");
}

Slider::~Slider() = default;

void Slider::Update(float) {
    m_handleX = Truncate(m_x);
    // With no steps the handle stays at the left end.
    if (m_bars > 0) m_handleX = Truncate(m_x) + Truncate(m_w / static_cast<float>(m_bars) * static_cast<float>(m_value));
}

int Slider::HitTest(float px, float py) const {
    if (!Contains(px, py)) return 0;
    const int halfHandle = m_handleImage->GetWidth() / 2;
    // The handle can be hit only inside the widget's rectangle, and the comparison is strict: an
    // image of zero width is never hit, so no drag can start.
    return std::fabs(px - static_cast<float>(m_handleX)) < static_cast<float>(halfHandle) ? 2 : 1;
}

bool Slider::HandleInput(float px, float py, bool, char, bool held) {
    const bool inside = Contains(px, py);
    const bool onHandle = HitTest(px, py) == 2;
    bool activated = false;
    if (m_dragging) {
        if (!held) m_dragging = false;  // this frame still counts
        // A negative width would put the upper limit below the lower one.
        const float width = std::max(m_w, 0.0f);
        const float pointer = std::min(std::max(px, m_x), m_x + width);
        if (m_bars > 0 && width > 0.0f) {
            const float step = width / static_cast<float>(m_bars);
            // Adding half a step rounds to the nearest value. With m_x = 100, width 200 and four
            // bars a step is 50: px = 230 gives 155 / 50, value 3, while px = 220 gives 145 / 50,
            // value 2.
            m_value = std::clamp(Truncate((pointer - m_x + step / 2) / step), 0, static_cast<int>(m_bars));
        } else {
            m_value = 0;
        }
        activated = true;
    } else if (held && onHandle) {
        m_dragging = true;
        activated = true;
    }
    // The pointer may leave the rectangle during a drag; the slider stays lit until the release.
    m_hovered = inside || m_dragging;
    return activated;
}

void Slider::Render() {
    const uint32_t colour = WidgetColour(255, 255, 255, m_hovered ? 204 : 102);
    DrawImageStretched(m_x, m_y, m_x + m_w, m_y + m_h, *m_barImage, colour);
    const float zeroWidth = MeasureTextWidth("0", m_h, kWidgetFace);
    DrawText("0", m_x - zeroWidth - kLabelGap, m_y, colour, m_h, kWidgetFace);
    DrawText(std::to_string(m_bars), m_x + m_w + kLabelGap, m_y, colour, m_h, kWidgetFace);
    DrawText(std::to_string(m_value), m_x + m_w / 2, m_y + m_h, colour, m_h, kWidgetFace);
    const float barsF = static_cast<float>(m_bars);
    const float handleX = m_bars > 0 ? m_x + static_cast<float>(m_value) * m_w / barsF : m_x;
    DrawSpriteRotatedColoured(handleX, m_y + m_h / 2, 0.0f, kHandleScale, kHandleScale, *m_handleImage, colour, colour,
                              colour, colour);
    const float middle = m_y + m_h / 2;
    // The loop stops before m_bars, so the right end gets no tick: four bars over 200 pixels give
    // ticks at 0, 50, 100 and 150.
    for (uint32_t i = 0; i < m_bars; ++i) {
        const float tickX = m_x + static_cast<float>(i) * m_w / barsF;
        DrawLine2D(tickX, middle - kTickHalfHeight, colour, tickX, middle + kTickHalfHeight, colour);
    }
}

void Slider::SetValue(uint32_t value) {
    // m_bars itself is valid, as n bars have n + 1 positions; larger values are ignored.
    if (value <= m_bars) m_value = static_cast<int>(value);
}

void Slider::SetBarCount(uint32_t bars) {
    m_bars = std::min(bars, kMaxBars);
    // Keeps the value within the new range: 8 becomes 5 when the count drops to 5.
    m_value = std::min(m_value, static_cast<int>(m_bars));
}
