#pragma once
// The eight kinds of widget. Each constructor takes the group, the id, its
// kind's payload, then the rectangle and the hidden flag.
#include <memory>
#include <string>
#include <vector>

#include "ui/widgets/widget.h"

// A clickable text on a frame, with a highlight bar that grows in when the
// button appears. Plain and "3D" buttons differ only in the layout section
// they are saved to.
class Button : public Widget {
public:
    Button(bool is3D, int group, int id, const std::string& text, float x, float y, float w, float h, bool hidden);
    void Update(float dt) override;
    bool HandleInput(float px, float py, bool clicked, char typedChar, bool held) override;
    void Render() override;
    void Render3D() override;
    bool Is3D() const override { return m_is3D; }
    bool IsHovered() const override { return m_hovered; }
    std::string GetText() const override { return m_text; }
    float GetReveal() const { return m_reveal; }

private:
    std::string m_text;
    bool m_hovered = false;
    bool m_is3D;
    float m_reveal = 0.0f;
};

// A header showing the selected item; a click opens the list of items below
// it, the next click chooses a row (or closes the list).
class DropDown : public Widget {
public:
    static constexpr int kNoRow = -2;
    static constexpr int kHeaderRow = -1;

    DropDown(int group, int id, const std::string& caption, const std::vector<std::string>& items, float x, float y,
             float w, float h, bool hidden);
    bool HandleInput(float px, float py, bool clicked, char typedChar, bool held) override;
    void Render() override;
    bool IsActive() const override { return m_open; }
    std::string GetText() const override;
    std::string GetCaption() const override { return m_caption; }
    void SetItems(const std::vector<std::string>& items) override;
    int GetValue() const override { return m_selected; }
    void SetValue(uint32_t value) override;

    const std::vector<std::string>& GetItems() const { return m_items; }
    int GetHoverRow() const { return m_hoverRow; }
    // The list row under the pointer, or kNoRow.
    int RowAt(float px, float py) const;

private:
    std::vector<std::string> m_items;
    std::string m_caption;
    int m_selected = 0;
    int m_hoverRow = kNoRow;
    bool m_open = false;
};

// A one-line text field. While editing, the cursor is the character 'I'
// kept at the end of the text itself, blinking every 0.5 s.
class TextBox : public Widget {
public:
    static constexpr char kCursor = 'I';
    static constexpr float kBlinkSeconds = 0.5f;

    TextBox(int group, int id, const std::string& text, float x, float y, float w, float h, bool hidden);
    void Update(float dt) override;
    bool HandleInput(float px, float py, bool clicked, char typedChar, bool held) override;
    void Render() override;
    bool IsActive() const override { return m_editing; }
    bool IsHovered() const override { return m_hovered; }
    std::string GetText() const override { return m_text; }
    void SetFocused(bool focused) override;
    void SetText(const std::string& text) override;

    // The text without a shown cursor character.
    std::string GetTextWithoutCursor() const;
    bool IsCursorShown() const { return m_cursorShown; }

private:
    void ApplyTypedChar(char typed);
    void RemoveShownCursor();

    std::string m_text;
    bool m_hovered = false;
    bool m_editing = false;
    bool m_cursorShown = false;
    float m_blinkTimer = 0.0f;
};

// One or more images from data\menu (an animation when several), or an
// invisible rectangle when it has none. With images, the layout's two
// dimension numbers are scale factors.
class Sprite : public Widget {
public:
    Sprite(int group, int id, const std::vector<std::string>& imageNames, float x, float y, float scaleX,
           float scaleY, bool hidden);
    ~Sprite() override;
    void Update(float dt) override;
    bool HandleInput(float px, float py, bool clicked, char typedChar, bool held) override;
    void Render() override;
    bool IsHovered() const override { return m_hovered; }
    void SetFrame(uint32_t index) override;
    void Animate(bool play, bool loop, float secondsPerFrame) override;
    Texture* GetFrame(uint32_t index) override;
    void GetScale(float& sx, float& sy) const override;

    const std::vector<std::string>& GetImageNames() const { return m_imageNames; }
    int GetCurrentFrame() const { return m_currentFrame; }
    int GetFrameCount() const { return static_cast<int>(m_frames.size()); }
    bool IsPlaying() const { return m_playing; }

private:
    std::vector<std::unique_ptr<Texture>> m_frames;
    std::vector<std::string> m_imageNames;
    int m_currentFrame = 0;
    bool m_playing = false;
    bool m_looping = false;
    float m_elapsed = 0.0f;
    float m_frameTime = 0.0f;
    float m_scaleX = 1.0f, m_scaleY = 1.0f;
    bool m_hovered = false;
};

// A text centred in its rectangle and vertically on its top edge.
class PlainText : public Widget {
public:
    PlainText(int group, int id, const std::string& text, float x, float y, float w, float h, bool hidden);
    bool HandleInput(float px, float py, bool clicked, char typedChar, bool held) override;
    void Render() override;
    std::string GetText() const override { return m_text; }
    void SetText(const std::string& text) override { m_text = text; }
    bool IsPlainHovered() const { return m_hovered; }

private:
    std::string m_text;
    bool m_hovered = false;
};

// A page heading: drawn on the curtain's top bar at a fixed place, its
// first letter large on the main panel. Its own place is not used.
class HeadingText : public Widget {
public:
    static constexpr float kTextX = 182.0f, kTextY = 23.0f;
    static constexpr float kInitialX = 90.0f, kInitialY = 65.0f;
    static constexpr float kInitialSize = 100.0f;

    HeadingText(int group, int id, const std::string& text, float x, float y, float w, float h, bool hidden);
    void Render() override;
    std::string GetText() const override { return m_text; }
    void SetText(const std::string& text) override { m_text = text; }

private:
    std::string m_text;
};

// A one-of-many option selector: boxes with their option texts, left to
// right. A validator may refuse options.
class CheckBox : public Widget {
public:
    struct OptionPlace {
        float x, y;  // offsets from the widget's corner
    };

    CheckBox(int group, int id, const std::vector<std::string>& options, float x, float y, float w, float h,
             bool hidden);
    ~CheckBox() override;
    bool HandleInput(float px, float py, bool clicked, char typedChar, bool held) override;
    void Render() override;
    bool IsActive() const override { return m_active; }
    int GetValue() const override { return m_selected; }
    void SetValue(uint32_t value) override;
    void SetValidator(bool (*validator)(int index)) override;

    const std::vector<std::string>& GetOptions() const { return m_options; }
    // Where the options were drawn last (empty before the first draw).
    const std::vector<OptionPlace>& GetOptionPlaces() const { return m_places; }
    // The option under the pointer at the places of the last draw, or -1.
    int OptionAt(float px, float py) const;
    bool IsAnyHovered() const { return m_anyHovered; }

private:
    bool Accepts(int index) const;
    // When the validator refuses the selection: the last index it accepts.
    void SettleOnAccepted();
    void LayOut();

    std::vector<std::string> m_options;
    std::vector<OptionPlace> m_places;
    bool m_anyHovered = false;
    bool m_active = false;  // nothing sets it
    int m_selected = 0;
    std::unique_ptr<Texture> m_boxImage;
    std::unique_ptr<Texture> m_markImage;
    bool (*m_validator)(int) = nullptr;
};

// A value 0..bars chosen by dragging a handle along a bar.
class Slider : public Widget {
public:
    // More steps than this are not drawn as ticks nor accepted.
    static constexpr uint32_t kMaxBars = 1000;

    Slider(int group, int id, uint32_t bars, float x, float y, float w, float h, bool hidden);
    ~Slider() override;
    void Update(float dt) override;
    bool HandleInput(float px, float py, bool clicked, char typedChar, bool held) override;
    void Render() override;
    bool IsActive() const override { return m_dragging; }
    int GetValue() const override { return m_value; }
    void SetValue(uint32_t value) override;
    void SetBarCount(uint32_t bars) override;
    uint32_t GetBarCount() const override { return m_bars; }

    int GetHandleX() const { return m_handleX; }
    bool IsSliderHovered() const { return m_hovered; }
    // 0 outside, 1 on the bar, 2 on the handle.
    int HitTest(float px, float py) const;

private:
    bool m_hovered = false;
    int m_value = 0;
    int m_handleX = 0;
    bool m_dragging = false;
    uint32_t m_bars = 0;
    std::unique_ptr<Texture> m_barImage;
    std::unique_ptr<Texture> m_handleImage;
};
