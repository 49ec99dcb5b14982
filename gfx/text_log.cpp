/*
 * Stacks wrapped labels upwards from the bottom of a box. Each added line is styled and measured
 * once, and its stored height is what later layouts use. Adding a line or scrolling repositions
 * all lines and finds the range of indices that drawing then walks.
 */
#include "gfx/text_log.h"

#include <cmath>

#include "gfx/viewport.h"

TextLog::TextLog(float x, float y, float width, float height, int maxLines, float fontSize, const std::string& face,
                 bool fixedPitch, float glyphAdvance)
    : m_maxLines(maxLines),
      m_x(x),
      m_y(y),
      m_height(height),
      m_width(width),
      m_fontSize(fontSize),
      m_face(face),
      m_fixedPitch(fixedPitch),
      m_glyphAdvance(glyphAdvance) {}

TextLog::~TextLog() = default;

void TextLog::AddLine(const TextLabel& line) {
    auto added = std::make_unique<TextLogLine>(line);
    added->SetFont(m_face);
    added->SetSize(m_fontSize);
    added->SetFixedPitch(m_fixedPitch, m_glyphAdvance);
    added->SetWrapWidth(static_cast<int>(m_width));
    // Measured only after font, pitch and wrap width are set, since the height depends on them.
    float left = 0, top = 0, right = 0, bottom = 0;
    added->GetBounds(&left, &top, &right, &bottom);
    added->height = bottom - top;
    m_lines.push_back(std::move(added));
    while (static_cast<int>(m_lines.size()) > m_maxLines && !m_lines.empty()) m_lines.pop_front();
    Relayout();
}

void TextLog::SetScroll(float scroll) {
    // Written as a negation so that a NaN also becomes 0.
    if (!(scroll >= 0.0f)) scroll = 0.0f;
    if (scroll > 1.0f) scroll = 1.0f;
    m_scroll = scroll;
    Relayout();
}

void TextLog::Relayout() {
    float total = 0.0f;
    for (const auto& line : m_lines) total += line->height;
    const float overflow = total - m_height > 0.0f ? total - m_height : 0.0f;
    // Bottom edge of the newest line. For a box of height 100 at y 0 and lines totalling 250, the
    // overflow is 150: scroll 1 gives 100, and scroll 0 gives 250, which puts the oldest line's
    // top at 0. Lines that all fit stay at the bottom whatever the scroll.
    float bottom = m_y + m_height + (1.0f - m_scroll) * overflow;

    bool found = false;
    bool ended = false;
    m_firstVisible = m_lastVisible = 0;
    for (int i = static_cast<int>(m_lines.size()) - 1; i >= 0; --i) {
        TextLogLine& line = *m_lines[static_cast<size_t>(i)];
        const float top = bottom - line.height;
        line.SetPosition(m_x, top);
        // A line partly inside the box counts as visible.
        const bool visible = bottom > m_y && top < m_y + m_height;
        if (!ended) {
            if (visible) {
                if (!found) m_lastVisible = i;
                found = true;
                m_firstVisible = i;
            } else if (found) {
                ended = true;
            }
        }
        bottom = top;
    }
    // With nothing visible both indices end at the oldest line examined.
}

void TextLog::Draw() {
    if (m_lines.empty()) return;
    SetOrtho2D(static_cast<int>(m_x), static_cast<int>(m_y), static_cast<int>(std::lround(m_width)),
               static_cast<int>(std::lround(m_height)));
    for (int i = m_firstVisible; i <= m_lastVisible && i < static_cast<int>(m_lines.size()); ++i) {
        m_lines[static_cast<size_t>(i)]->Draw();
    }
}
