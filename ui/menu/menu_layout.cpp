// A menu's layout file: widgets from rows and rows from widgets.
#include <string>
#include <vector>

#include "core/helpers/data_text.h"
#include "platform/renderer.h"
#include "platform/files.h"
#include "ui/menu/menu.h"
#include "ui/widgets/widget_kinds.h"

namespace {

// Without a setup both sizes are 0, which callers must be ready for.
void DisplaySize(float* width, float* height) {
    const Setup* setup = GfxGetSetup();
    *width = setup ? static_cast<float>(setup->width) : 0.0f;
    *height = setup ? static_cast<float>(setup->height) : 0.0f;
}

// A size of 0 gives fraction 0 instead of a division by zero, so no infinity or NaN reaches the
// layout text.
float Fraction(float pixels, float size) { return size > 0.0f ? pixels / size : 0.0f; }

// One row of the file as a widget of its section's kind.
using AddRow = Widget* (*)(Menu& menu, const LayoutRow& row, float x, float y);

// This and the functions below share one signature so that kAddRow can hold them. x and y are
// pixels already scaled by AddRows; the row's own x and y are still fractions and must not be
// passed on.
Widget* AddTextButton(Menu& m, const LayoutRow& r, float x, float y) {
    return m.AddButton(false, r.group, r.id, r.text, x, y, r.w, r.h, r.hidden);
}
Widget* Add3DButton(Menu& m, const LayoutRow& r, float x, float y) {
    return m.AddButton(true, r.group, r.id, r.text, x, y, r.w, r.h, r.hidden);
}
Widget* AddDropDownRow(Menu& m, const LayoutRow& r, float x, float y) {
    return m.AddDropDown(r.group, r.id, r.text, r.items, x, y, r.w, r.h, r.hidden);
}
Widget* AddTextBoxRow(Menu& m, const LayoutRow& r, float x, float y) {
    return m.AddTextBox(r.group, r.id, r.text, x, y, r.w, r.h, r.hidden);
}
Widget* AddSpriteRow(Menu& m, const LayoutRow& r, float x, float y) {
    // Image names stay inside data\menu.
    std::vector<std::string> names;
    // A name that fails the check is left out and the row still makes a sprite from the names that
    // remain, even if there are none.
    for (const std::string& name : r.items)
        if (IsDataFilePath("data\\menu\\" + name)) names.push_back(name);
    return m.AddSprite(r.group, r.id, names, x, y, r.w, r.h, r.hidden);
}
Widget* AddPlainRow(Menu& m, const LayoutRow& r, float x, float y) {
    return m.AddPlainText(r.group, r.id, r.text, x, y, r.w, r.h, r.hidden);
}
Widget* AddHeadingRow(Menu& m, const LayoutRow& r, float x, float y) {
    return m.AddHeading(r.group, r.id, r.text, x, y, r.w, r.h, r.hidden);
}
Widget* AddCheckBoxRow(Menu& m, const LayoutRow& r, float x, float y) {
    return m.AddCheckBox(r.group, r.id, r.items, x, y, r.w, r.h, r.hidden);
}
Widget* AddSliderRow(Menu& m, const LayoutRow& r, float x, float y) {
    return m.AddSlider(r.group, r.id, r.bars, x, y, r.w, r.h, r.hidden);
}

// Indexed by LayoutSection, so the entries must follow the enum's order: Add3DButton stands fifth
// because kSectionButtons3D is 4. A new section needs its entry at the matching place.
const AddRow kAddRow[kLayoutSectionCount] = {
    AddTextButton, AddDropDownRow, AddTextBoxRow, AddSpriteRow,   Add3DButton,
    AddPlainRow,   AddHeadingRow,  AddCheckBoxRow, AddSliderRow,
};

// The row a widget is saved as.
LayoutRow RowOf(const Widget& widget, float width, float height) {
    LayoutRow row;
    row.section = SectionOfWidget(widget);
    row.group = widget.GetGroup();
    row.id = widget.GetId();
    // Widgets the file placed keep their fractions, whatever the display
    // size is now; widgets moved since are measured on the current display.
    if (!widget.GetLayoutFraction(&row.x, &row.y)) {
        row.x = Fraction(widget.GetX(), width);
        row.y = Fraction(widget.GetY(), height);
    }
    // For a sprite with images these are replaced below by its scale factors, the unit its row is
    // read back in.
    row.w = widget.GetWidth();
    row.h = widget.GetHeight();
    row.hidden = widget.IsHidden();
    switch (widget.GetKind()) {
        // The plain text could carry the editing cursor, which must not end up in the file.
        case kWidgetTextBox: row.text = static_cast<const TextBox&>(widget).GetTextWithoutCursor(); break;
        case kWidgetDropDown:
            row.text = widget.GetCaption();
            row.items = static_cast<const DropDown&>(widget).GetItems();
            break;
        case kWidgetSprite: {
            const auto& sprite = static_cast<const Sprite&>(widget);
            row.items = sprite.GetImageNames();
            // A sprite without images has no picture to scale, so its size in pixels stays.
            if (!row.items.empty()) widget.GetScale(row.w, row.h);
            break;
        }
        case kWidgetCheckBox: row.items = static_cast<const CheckBox&>(widget).GetOptions(); break;
        case kWidgetSlider: row.bars = widget.GetBarCount(); break;
        default: row.text = widget.GetText(); break;
    }
    return row;
}

}  // namespace

// On a 1280 by 720 display a row at (0.40,0.45) is placed at pixel (512,324). If two rows share an
// id the first one stays and the second is reported, so the order of rows in the file decides.
void Menu::AddRows(const std::vector<LayoutRow>& rows, DataTextReader& in) {
    float width = 0.0f, height = 0.0f;
    DisplaySize(&width, &height);
    for (const LayoutRow& row : rows) {
        Widget* widget = kAddRow[row.section](*this, row, row.x * width, row.y * height);
        if (!widget) {
            in.Problem(std::string(LayoutSectionKey(row.section)) + ": id " + std::to_string(row.id) +
                       " is already used; row ignored");
            continue;
        }
        // Storing the file's own fractions lets a later save write them back unchanged, without
        // rounding through pixels, and lets OnDisplayChanged place the widget again.
        widget->SetLayoutFraction(row.x, row.y);
    }
}

bool Menu::LoadFrom(DataTextReader& in) {
    const std::vector<LayoutRow> rows = ReadLayoutRows(in);
    m_layoutPath = in.Name();
    // The old widgets must go before the rows are added, or their ids would make new rows count as
    // duplicates.
    Clear();
    AddRows(rows, in);
    m_saveOnDestroy = true;
    // What was just loaded matches its file, so the destructor has nothing to write until an edit.
    m_layoutEdited = false;
    return true;
}

bool Menu::LoadFromText(const std::string& path, const std::string& text) {
    DataTextReader in(path, text);
    return LoadFrom(in);
}

// A failed Open stops before LoadFrom, so the present widgets and path survive.
bool Menu::Load(const std::string& path) {
    DataTextReader in;
    return in.Open(path) && LoadFrom(in);
}

// Rows are gathered in id order, so a section read with ids 5 and 2 is written as 2 and 5.
std::string Menu::ToLayoutText() const {
    float width = 0.0f, height = 0.0f;
    DisplaySize(&width, &height);
    std::vector<LayoutRow> rows;
    rows.reserve(m_widgets.size());
    for (const auto& entry : m_widgets) rows.push_back(RowOf(*entry.second, width, height));
    return WriteLayoutRows(rows);
}

bool Menu::Save() {
    if (m_layoutPath.empty()) return false;
    if (!WriteFileAtomically(HostPath(m_layoutPath), ToLayoutText())) {
        ReportDataProblem(m_layoutPath + ": cannot write the layout");
        return false;
    }
    return true;
}

// A fraction of 0.5 moves from pixel 640 to 960 when the width grows from 1280 to 1920. Widgets
// without a stored fraction keep their pixel position.
void Menu::OnDisplayChanged() {
    float width = 0.0f, height = 0.0f;
    DisplaySize(&width, &height);
    for (auto& entry : m_widgets) {
        Widget& widget = *entry.second;
        float fx = 0.0f, fy = 0.0f;
        if (!widget.GetLayoutFraction(&fx, &fy)) continue;
        widget.SetPosition(fx * width, fy * height);
        // Set again after the move so that the widget still counts as placed by the file at the
        // next size change or save.
        widget.SetLayoutFraction(fx, fy);
    }
}
