#pragma once
// A scrolling box of text lines: new lines go to the bottom, the oldest are
// dropped beyond a maximum, and a scroll fraction picks which part of a
// taller history shows. The debug console writes its output into one.
#include <deque>
#include <memory>
#include <string>

#include "gfx/text_label.h"

// A line of the log: its label and the height of its laid-out text.
struct TextLogLine : TextLabel {
    explicit TextLogLine(const TextLabel& label) : TextLabel(label) {}
    float height = 0.0f;
};

class TextLog {
public:
    TextLog(float x, float y, float width, float height, int maxLines, float fontSize, const std::string& face,
            bool fixedPitch, float glyphAdvance);
    ~TextLog();
    TextLog(const TextLog&) = delete;
    TextLog& operator=(const TextLog&) = delete;

    // Appends a copy styled with the log's font and wrapped to its width.
    void AddLine(const TextLabel& line);
    // Clamped to 0..1: 1 shows the newest lines at the bottom, 0 the oldest
    // at the top.
    void SetScroll(float scroll);
    float GetScroll() const { return m_scroll; }
    // Places the lines and finds the visible range.
    void Relayout();
    // The visible lines, clipped to the box.
    void Draw();

    int GetLineCount() const { return static_cast<int>(m_lines.size()); }
    // Oldest first.
    const TextLogLine& GetLine(int index) const { return *m_lines[static_cast<size_t>(index)]; }
    int GetFirstVisible() const { return m_firstVisible; }
    int GetLastVisible() const { return m_lastVisible; }

private:
    std::deque<std::unique_ptr<TextLogLine>> m_lines;
    int m_maxLines;
    float m_x;
    float m_y;
    float m_height;
    float m_width;
    float m_fontSize;
    std::string m_face;
    bool m_fixedPitch;
    float m_glyphAdvance;
    float m_scroll = 1.0f;
    int m_firstVisible = 0;
    int m_lastVisible = 0;
};
