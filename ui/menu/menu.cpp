// A menu's lifetime, its widgets and their groups.
#include "ui/menu/menu.h"

#include <utility>

#include "core/debug/debug_states.h"
#include "core/input/mouse.h"
#include "ui/menu/menu_state.h"
#include "ui/widgets/widget_kinds.h"

// The console's "menulayout" state. Read as it stands, also while there is
// no console (DebugStateOn would count it on then): off unless switched.
void SetMenuLayoutEditing(bool on) { DebugStateValue(DebugState::MenuLayout).store(on, std::memory_order_relaxed); }
// Relaxed ordering covers the flag's own value and nothing else, so a thread that sees the switch
// on may not rely on it having seen other writes made before the switch.
bool IsMenuLayoutEditing() { return DebugStateValue(DebugState::MenuLayout).load(std::memory_order_relaxed); }

// Must agree with the section the Add methods hand to Insert: RemoveWidget lowers the count of the
// section returned here, and a mismatch would leave two counts wrong. Buttons need Is3D besides
// the kind, as both sorts share kWidgetButton.
LayoutSection SectionOfWidget(const Widget& widget) {
    switch (widget.GetKind()) {
        case kWidgetButton: return widget.Is3D() ? kSectionButtons3D : kSectionButtons;
        case kWidgetDropDown: return kSectionDropDowns;
        case kWidgetTextBox: return kSectionTextBoxes;
        case kWidgetSprite: return kSectionSprites;
        case kWidgetPlainText: return kSectionPlain;
        case kWidgetHeadingText: return kSectionHeading;
        case kWidgetCheckBox: return kSectionCheckBoxes;
        case kWidgetSlider: return kSectionSliders;
    }
    // Kinds without a case count as plain buttons, which keeps the result a valid index into
    // m_sectionCounts.
    return kSectionButtons;
}

// The new menu makes itself current at once and starts at alpha 0, so it stays faded out until
// something raises the shared menu alpha.
Menu::Menu() {
    AddMenuReference();
    SetMenuAlpha(0.0f);
    SetCurrentMenu(this);
}

Menu::~Menu() {
    // Saving has to come before Clear, because the layout text is built from the widgets still in
    // the map.
    if (m_saveOnDestroy && m_layoutEdited) Save();
    Clear();
    // Another menu may have become current since this one was built; that one must stay current.
    if (GetCurrentMenu() == this) SetCurrentMenu(nullptr);
    ReleaseMenuReference();
}

// Every Add method ends here, which keeps the map and the section counts in step. When the id is
// taken the counts stay as they were and the unique_ptr deletes the newcomer on return.
Widget* Menu::Insert(std::unique_ptr<Widget> widget, LayoutSection section) {
    const int id = widget->GetId();
    if (m_widgets.count(id)) return nullptr;  // the id is taken: the new widget goes
    // Taken before the move, which leaves the parameter empty.
    Widget* added = widget.get();
    m_widgets.emplace(id, std::move(widget));
    ++m_sectionCounts[section];
    return added;
}

Widget* Menu::AddButton(bool is3D, int group, int id, const std::string& text, float x, float y, float w, float h,
                        bool hidden) {
    return Insert(std::make_unique<Button>(is3D, group, id, text, x, y, w, h, hidden),
                  is3D ? kSectionButtons3D : kSectionButtons);
}

Widget* Menu::AddDropDown(int group, int id, const std::string& caption, const std::vector<std::string>& items,
                          float x, float y, float w, float h, bool hidden) {
    return Insert(std::make_unique<DropDown>(group, id, caption, items, x, y, w, h, hidden), kSectionDropDowns);
}

Widget* Menu::AddTextBox(int group, int id, const std::string& text, float x, float y, float w, float h,
                         bool hidden) {
    return Insert(std::make_unique<TextBox>(group, id, text, x, y, w, h, hidden), kSectionTextBoxes);
}

Widget* Menu::AddSprite(int group, int id, const std::vector<std::string>& imageNames, float x, float y,
                        float scaleX, float scaleY, bool hidden) {
    return Insert(std::make_unique<Sprite>(group, id, imageNames, x, y, scaleX, scaleY, hidden), kSectionSprites);
}

Widget* Menu::AddPlainText(int group, int id, const std::string& text, float x, float y, float w, float h,
                           bool hidden) {
    return Insert(std::make_unique<PlainText>(group, id, text, x, y, w, h, hidden), kSectionPlain);
}

Widget* Menu::AddHeading(int group, int id, const std::string& text, float x, float y, float w, float h,
                         bool hidden) {
    return Insert(std::make_unique<HeadingText>(group, id, text, x, y, w, h, hidden), kSectionHeading);
}

Widget* Menu::AddCheckBox(int group, int id, const std::vector<std::string>& options, float x, float y, float w,
                          float h, bool hidden) {
    return Insert(std::make_unique<CheckBox>(group, id, options, x, y, w, h, hidden), kSectionCheckBoxes);
}

Widget* Menu::AddSlider(int group, int id, uint32_t bars, float x, float y, float w, float h, bool hidden) {
    return Insert(std::make_unique<Slider>(group, id, bars, x, y, w, h, hidden), kSectionSliders);
}

// Ownership passes at the unique_ptr, before the id is checked, so the caller may not touch the
// pointer after a false result.
bool Menu::AddWidget(Widget* widget) {
    if (!widget) return false;
    std::unique_ptr<Widget> owned(widget);
    const LayoutSection section = SectionOfWidget(*widget);
    return Insert(std::move(owned), section) != nullptr;
}

Widget* Menu::GetWidget(int id) const {
    const auto found = m_widgets.find(id);
    return found == m_widgets.end() ? nullptr : found->second.get();
}

// Compares with GetText and walks the map in ascending id: if ids 3 and 7 carry the same text, 3
// is returned.
Widget* Menu::FindWidgetByText(const std::string& text) const {
    for (const auto& entry : m_widgets)
        if (entry.second->GetText() == text) return entry.second.get();
    return nullptr;
}

// m_focused and m_dragged are plain pointers into the map, so this must run before a widget is
// deleted. A drag ends with its widget.
void Menu::ForgetPointersTo(const Widget* widget) {
    if (m_focused == widget) m_focused = nullptr;
    if (m_dragged == widget) {
        m_dragged = nullptr;
        m_dragging = false;
    }
}

bool Menu::RemoveWidget(int id) {
    const auto found = m_widgets.find(id);
    if (found == m_widgets.end()) return false;
    // The section is worked out from the widget itself, so the count has to drop before the erase.
    --m_sectionCounts[SectionOfWidget(*found->second)];
    ForgetPointersTo(found->second.get());
    m_widgets.erase(found);
    return true;
}

void Menu::Clear() {
    m_focused = nullptr;
    m_dragged = nullptr;
    m_dragging = false;
    m_widgets.clear();
    for (int& count : m_sectionCounts) count = 0;
}

// The map key and the widget's own id must change together. The Widget object stays at its
// address, so focus, drag and pointers held by callers remain valid. Nothing happens when the old
// id is unknown or the new one is taken, which includes equal ids.
void Menu::ChangeWidgetId(int oldId, int newId) {
    const auto found = m_widgets.find(oldId);
    if (found == m_widgets.end() || m_widgets.count(newId)) return;
    std::unique_ptr<Widget> widget = std::move(found->second);
    m_widgets.erase(found);
    widget->m_id = newId;
    m_widgets.emplace(newId, std::move(widget));
}

void Menu::SetHidden(int id, bool hidden) {
    if (Widget* widget = GetWidget(id)) widget->SetHidden(hidden);
}

void Menu::SetAllHidden(bool hidden) {
    for (auto& entry : m_widgets) entry.second->SetHidden(hidden);
}

// With groups 0, 1 and 2, ShowGroup(1, true) shows 1, hides 2 and leaves 0 alone, while
// ShowGroup(1, false) leaves 2 as it was. ShowGroup(0, true) hides every widget outside group 0.
void Menu::ShowGroup(int group, bool hideOthers) {
    for (auto& entry : m_widgets) {
        Widget& widget = *entry.second;
        if (widget.GetGroup() == 0) continue;
        if (widget.GetGroup() == group)
            widget.SetHidden(false);
        else if (hideOthers)
            widget.SetHidden(true);
    }
    m_shownGroup = group;
}

bool Menu::SetFocus(int id) {
    Widget* widget = GetWidget(id);
    if (!widget) return false;
    // The old widget loses focus first: focusing the same id again would otherwise end with it
    // unfocused.
    if (m_focused) m_focused->SetFocused(false);
    m_focused = widget;
    widget->SetFocused(true);
    return true;
}

// Where visible widgets overlap, the one with the lowest id wins.
Widget* Menu::WidgetUnderCursor() const {
    int x = 0, y = 0, wheel = 0;
    InputGetMouseState(&x, &y, &wheel);
    for (const auto& entry : m_widgets) {
        const Widget& widget = *entry.second;
        if (!widget.IsHidden() && widget.Contains(static_cast<float>(x), static_cast<float>(y))) return entry.second.get();
    }
    return nullptr;
}

int Menu::ClickWidgetUnderCursor() {
    Widget* widget = WidgetUnderCursor();
    if (!widget) return 0;
    // Locks input until IsInputFree finds the right button at rest, so one press is not taken for
    // several clicks. A miss leaves the lock alone.
    m_inputLock = true;
    return widget->GetId();
}

// Asking is what releases the lock, so the result depends on being called while the button is up.
// The frame that reports the release still counts as busy; the lock opens at the first call after
// it. A new menu starts locked.
bool Menu::IsInputFree() {
    if (!InputIsRightButtonDown() && !InputIsRightButtonReleased()) m_inputLock = false;
    return !m_inputLock;
}

void Menu::UpdateDrag(float x, float y) {
    if (!m_dragging || !m_dragged) return;
    // The grab offset keeps the widget at the same distance from the cursor: with m_grabX at -10,
    // a cursor at 150 puts it at 140.
    m_dragged->SetPosition(x + m_grabX, y + m_grabY);
    // Lets the destructor write the layout back if it came from a file.
    m_layoutEdited = true;
}

// The range check protects the array, since a caller can cast any number to LayoutSection.
int Menu::GetSectionCount(LayoutSection section) const {
    return section >= 0 && section < kLayoutSectionCount ? m_sectionCounts[section] : 0;
}

std::vector<Widget*> Menu::GetWidgets() const {
    std::vector<Widget*> widgets;
    widgets.reserve(m_widgets.size());
    for (const auto& entry : m_widgets) widgets.push_back(entry.second.get());
    return widgets;
}

// Clears a close under way as well, so IsClosed turns false when a page is reopened.
void Menu::StartOpen() {
    m_opening = true;
    m_closing = false;
    m_openProgress = 0.0f;
    m_closeProgress = 0.0f;
    SetMenuAlpha(0.0f);
}

void Menu::StartClose() {
    m_closing = true;
    m_closeProgress = 1.0f;
}

// dt is in seconds. At a rate of 4, steps of 0.1 take opening through 0.4 and 0.8 to 1.0, clamped
// from 1.2.
void Menu::UpdateTransition(float dt) {
    if (m_opening && m_openProgress < 1.0f) {
        m_openProgress += kTransitionRate * dt;
        if (m_openProgress >= 1.0f) {
            m_openProgress = 1.0f;
            m_opening = false;
        }
    }
    if (m_closing) {
        m_closeProgress -= kTransitionRate * dt;
        // m_closing stays set at zero, so IsClosed keeps answering true until StartOpen.
        if (m_closeProgress < 0.0f) m_closeProgress = 0.0f;
    }
}
