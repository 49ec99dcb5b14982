#pragma once
// The base of every menu and HUD widget. A widget knows its rectangle (top
// left corner and size in screen pixels), its group and id within its menu,
// and its own state; it draws itself in 2D, reacts to the pointer and typed
// characters when its menu offers them, and exposes its value through the
// virtual operations below. Widgets are made and owned by a Menu
// (ui/menu/menu.h); screens reach them through Menu::GetWidget.
#include <cstdint>
#include <string>
#include <vector>

class Texture;

enum WidgetKind : int32_t {
    kWidgetButton = 0,
    kWidgetDropDown = 1,
    kWidgetTextBox = 2,
    kWidgetSprite = 3,
    kWidgetPlainText = 4,
    kWidgetHeadingText = 5,
    kWidgetCheckBox = 6,
    kWidgetSlider = 7,
};

// The two faces of the interface.
extern const char* const kWidgetFace;   // "MicroMieps"
extern const char* const kHeadingFace;  // "Transmetals"

class Widget {
public:
    Widget(WidgetKind kind, int group, int id, float x, float y, float w, float h, bool hidden);
    virtual ~Widget();
    Widget(const Widget&) = delete;
    Widget& operator=(const Widget&) = delete;

    virtual void SetHidden(bool hidden);
    virtual void Update(float dt);
    // px, py: the pointer; clicked: the left button went up this frame;
    // typedChar: the next typed-character code (0 when none); held: the left
    // button is down. True when the widget was activated.
    virtual bool HandleInput(float px, float py, bool clicked, char typedChar, bool held);
    virtual void Render();
    virtual void Render3D();
    virtual bool IsActive() const;
    virtual bool Is3D() const;
    virtual bool IsHovered() const;
    virtual std::string GetText() const;
    virtual std::string GetCaption() const;
    virtual void SetItems(const std::vector<std::string>& items);
    virtual void SetFrame(uint32_t index);
    virtual void Animate(bool play, bool loop, float secondsPerFrame);
    virtual int GetValue() const;
    virtual void SetValue(uint32_t value);
    virtual void SetBarCount(uint32_t bars);
    virtual void ResetSpin();
    virtual void SetFocused(bool focused);
    virtual void SetText(const std::string& text);
    virtual Texture* GetFrame(uint32_t index);
    virtual void GetScale(float& sx, float& sy) const;
    virtual float GetAppear() const;
    virtual uint32_t GetBarCount() const;
    virtual void SetValidator(bool (*validator)(int index));

    // Moving a widget by code forgets the screen fraction it was loaded at,
    // so a saved layout takes the new place.
    void SetPosition(float x, float y);
    void SetSize(float w, float h);
    // x <= px <= x + w and y <= py <= y + h.
    bool Contains(float px, float py) const;
    // The integer mouse position is inside.
    bool IsPointerOver() const;

    WidgetKind GetKind() const { return m_kind; }
    int GetGroup() const { return m_group; }
    int GetId() const { return m_id; }
    float GetX() const { return m_x; }
    float GetY() const { return m_y; }
    float GetWidth() const { return m_w; }
    float GetHeight() const { return m_h; }
    bool IsHidden() const { return m_hidden; }

    // The place as fractions of the display it was loaded for (a layout
    // file's numbers); false once the widget was moved by code.
    bool GetLayoutFraction(float* fx, float* fy) const;
    void SetLayoutFraction(float fx, float fy);

protected:
    // Shared by Button, PlainText and Sprite: hovered = inside; a click
    // outside clears it; activation is a click inside.
    bool HoverAndClick(float px, float py, bool clicked, bool* hovered) const;

    int m_group;
    int m_id;
    float m_x, m_y, m_w, m_h;
    WidgetKind m_kind;
    bool m_hidden;

private:
    friend class Menu;  // changes ids
    bool m_hasLayoutFraction = false;
    float m_layoutX = 0.0f, m_layoutY = 0.0f;
};
