#pragma once
// One page of widgets: loaded from a layout file (layout_file.h) or built by
// code, keyed and iterated by id. Each frame Menu::Update runs the widgets'
// input and reports the activated id; Menu::Render draws them over the
// page's sliding curtain. Pages open and close with a 0.25 s transition,
// show and hide groups of widgets, and, while layout editing is switched on,
// let a developer move widgets with the right mouse button and write the
// edited layout back to its file.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ui/menu/layout_file.h"
#include "ui/widgets/widget.h"

class DataTextReader;

// Layout editing with the right mouse button (pick up, move, drop, '9'/'0'
// to widen or narrow) and the write-back of edited layouts. Off unless a
// developer switches it on (the console's "enable menulayout"): the right
// button is a game action in play.
void SetMenuLayoutEditing(bool on);
bool IsMenuLayoutEditing();

class Menu {
public:
    // A transition takes 1 / kTransitionRate seconds.
    static constexpr float kTransitionRate = 4.0f;

    Menu();
    // Writes the layout back only when it was loaded from a file and then
    // edited with the layout editor.
    ~Menu();
    Menu(const Menu&) = delete;
    Menu& operator=(const Menu&) = delete;

    // False, and the menu unchanged, when the file cannot be read. Otherwise
    // the widgets are replaced by the file's (positions scaled to the
    // current display) and the path is kept for Menu::Save.
    bool Load(const std::string& path);
    // Load from text already in memory; path is what messages name and
    // where Menu::Save writes.
    bool LoadFromText(const std::string& path, const std::string& text);
    // Writes every widget to the stored path through a temporary file and a
    // rename. False (reported) when there is no path or the write fails.
    bool Save();
    // The layout text Menu::Save would write.
    std::string ToLayoutText() const;

    // The activated widget's id this frame, or 0.
    int Update(float dt);
    void Render();
    void Render3D();
    void StartOpen();
    void StartClose();
    // The display size changed: widgets placed by the layout file move to
    // the same fractions of the new size.
    void OnDisplayChanged();

    // Each returns the new widget, or null when the id is taken (the widget
    // is then not added). Positions here are pixels.
    Widget* AddButton(bool is3D, int group, int id, const std::string& text, float x, float y, float w, float h,
                      bool hidden);
    Widget* AddDropDown(int group, int id, const std::string& caption, const std::vector<std::string>& items,
                        float x, float y, float w, float h, bool hidden);
    Widget* AddTextBox(int group, int id, const std::string& text, float x, float y, float w, float h, bool hidden);
    Widget* AddSprite(int group, int id, const std::vector<std::string>& imageNames, float x, float y,
                      float scaleX, float scaleY, bool hidden);
    Widget* AddPlainText(int group, int id, const std::string& text, float x, float y, float w, float h,
                         bool hidden);
    Widget* AddHeading(int group, int id, const std::string& text, float x, float y, float w, float h,
                       bool hidden);
    Widget* AddCheckBox(int group, int id, const std::vector<std::string>& options, float x, float y, float w,
                        float h, bool hidden);
    Widget* AddSlider(int group, int id, uint32_t bars, float x, float y, float w, float h, bool hidden);
    // Takes ownership; false for null or a taken id (the widget is deleted).
    bool AddWidget(Widget* widget);

    Widget* GetWidget(int id) const;
    // The first widget in id order whose text is exactly this; hidden
    // widgets included.
    Widget* FindWidgetByText(const std::string& text) const;
    bool RemoveWidget(int id);
    void Clear();
    void ChangeWidgetId(int oldId, int newId);
    void SetHidden(int id, bool hidden);
    void SetAllHidden(bool hidden);
    // Shows the group's widgets; with hideOthers hides every other non-zero
    // group. Group 0 is never touched.
    void ShowGroup(int group, bool hideOthers);
    bool SetFocus(int id);
    Widget* WidgetUnderCursor() const;
    int ClickWidgetUnderCursor();
    bool IsInputFree();
    void UpdateDrag(float x, float y);

    const std::string& GetLayoutPath() const { return m_layoutPath; }
    int GetSectionCount(LayoutSection section) const;
    int GetWidgetCount() const { return static_cast<int>(m_widgets.size()); }
    int GetShownGroup() const { return m_shownGroup; }
    Widget* GetFocusedWidget() const { return m_focused; }
    Widget* GetDraggedWidget() const { return m_dragging ? m_dragged : nullptr; }
    bool IsOpening() const { return m_opening; }
    bool IsClosing() const { return m_closing; }
    // The close transition has run out: the owner may switch pages.
    bool IsClosed() const { return m_closing && m_closeProgress <= 0.0f; }
    float GetOpenProgress() const { return m_openProgress; }
    float GetCloseProgress() const { return m_closeProgress; }
    bool IsInputLocked() const { return m_inputLock; }
    // The layout was changed with the layout editor since it was loaded.
    bool IsLayoutEdited() const { return m_layoutEdited; }

    // Every widget in id order.
    std::vector<Widget*> GetWidgets() const;

private:
    Widget* Insert(std::unique_ptr<Widget> widget, LayoutSection section);
    void UpdateTransition(float dt);
    void RenderCurtain();
    bool HasHeading() const { return m_sectionCounts[kSectionHeading] > 0; }
    void ForgetPointersTo(const Widget* widget);
    bool LoadFrom(DataTextReader& in);
    void AddRows(const std::vector<LayoutRow>& rows, DataTextReader& in);

    std::string m_layoutPath;
    std::map<int, std::unique_ptr<Widget>> m_widgets;
    int m_sectionCounts[kLayoutSectionCount] = {};
    int m_shownGroup = 0;
    Widget* m_focused = nullptr;
    Widget* m_dragged = nullptr;
    bool m_dragging = false;
    float m_grabX = 0.0f, m_grabY = 0.0f;
    bool m_inputLock = true;
    float m_openProgress = 0.0f, m_closeProgress = 0.0f;
    bool m_opening = false, m_closing = false;
    bool m_saveOnDestroy = false;
    bool m_layoutEdited = false;
};

// The section a widget is saved in.
LayoutSection SectionOfWidget(const Widget& widget);

// A framed box from the three box pieces: a faint fill (the colour's alpha
// ANDed with 0x33), stretched edges and corners in the full colour.
void DrawFramedBox(float x1, float y1, float x2, float y2, uint32_t colour);
