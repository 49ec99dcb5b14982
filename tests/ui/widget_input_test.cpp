// Widget input handling, one kind at a time, driven through
// Widget::HandleInput and Widget::Update as a menu drives them.
#include <memory>
#include <string>
#include <vector>

#include "core/input/typed_chars.h"
#include "ui/widgets/widget_kinds.h"
#include "ui_test_support.h"

namespace {

using WidgetInputTest = UiTest;

constexpr char kBackspace = static_cast<char>(kTypedBackSpace);

// Button, PlainText and Sprite share hover and click: a release inside the
// rectangle (edges included) activates; hovering follows the pointer.
TEST_F(WidgetInputTest, HoverAndClickOfButtonsTextsAndSprites) {
    struct Case {
        float px, py;
        bool clicked;
        bool activated, hovered;
    };
    const Case cases[] = {
        {150, 120, false, false, true},   // inside, no click
        {150, 120, true, true, true},     // release inside
        {100, 100, true, true, true},     // top-left corner counts
        {300, 140, true, true, true},     // bottom-right corner counts
        {300.5f, 140, true, false, false},
        {99, 120, false, false, false},
        {50, 50, true, false, false},     // release outside
    };
    std::vector<std::unique_ptr<Widget>> widgets;
    widgets.push_back(std::make_unique<Button>(false, 0, 1, "Go", 100, 100, 200, 40, false));
    widgets.push_back(std::make_unique<PlainText>(0, 2, "Text", 100, 100, 200, 40, false));
    widgets.push_back(std::make_unique<Sprite>(0, 3, std::vector<std::string>(), 100, 100, 200, 40, false));
    for (auto& widget : widgets)
        for (const Case& c : cases) {
            EXPECT_EQ(c.activated, widget->HandleInput(c.px, c.py, c.clicked, 0, false))
                << "kind " << widget->GetKind() << " at " << c.px << "," << c.py;
            if (widget->GetKind() == kWidgetPlainText)
                EXPECT_EQ(c.hovered, static_cast<PlainText&>(*widget).IsPlainHovered());
            else
                EXPECT_EQ(c.hovered, widget->IsHovered()) << "kind " << widget->GetKind();
        }
}

TEST_F(WidgetInputTest, ButtonHighlightGrowsInAFifthOfASecond) {
    Button button(false, 0, 1, "Go", 0, 0, 100, 20, false);
    EXPECT_FLOAT_EQ(0.0f, button.GetReveal());
    button.Update(0.1f);
    EXPECT_NEAR(0.5f, button.GetReveal(), 1e-6f);
    button.Update(0.2f);
    EXPECT_FLOAT_EQ(1.0f, button.GetReveal());
    EXPECT_FALSE(button.Is3D());
    EXPECT_TRUE(Button(true, 0, 2, "3D", 0, 0, 1, 1, false).Is3D());
}

// Header at y 100..120, rows of 20 below it.
TEST_F(WidgetInputTest, DropDownOpensChoosesAndCloses) {
    DropDown list(0, 5, "Kind", {"Soldier", "Vehicle", "Tree"}, 100, 100, 150, 20, false);
    struct Step {
        float px, py;
        bool clicked;
        bool activated;
        bool openAfter;
        int selectedAfter;
        int hoverRowAfter;
    };
    const Step steps[] = {
        {120, 130, true, false, false, 0, DropDown::kNoRow},  // closed: below the header is nothing
        {120, 110, false, false, false, 0, DropDown::kHeaderRow},
        {120, 110, true, true, true, 0, DropDown::kHeaderRow},   // opening reports the id
        {120, 145, false, false, true, 0, 1},                    // hovering row 1 (y 140..160)
        {120, 145, true, true, false, 1, 1},                     // choosing it
        {120, 110, true, true, true, 1, DropDown::kHeaderRow},   // open again
        {400, 400, true, false, false, 1, DropDown::kNoRow},     // outside: closes, nothing chosen
        {120, 110, true, true, true, 1, DropDown::kHeaderRow},
        {120, 180, true, false, false, 1, DropDown::kNoRow},     // the list's bottom edge is no row
    };
    int n = 0;
    for (const Step& s : steps) {
        EXPECT_EQ(s.activated, list.HandleInput(s.px, s.py, s.clicked, 0, false)) << "step " << n;
        EXPECT_EQ(s.openAfter, list.IsActive()) << "step " << n;
        EXPECT_EQ(s.selectedAfter, list.GetValue()) << "step " << n;
        EXPECT_EQ(s.hoverRowAfter, list.GetHoverRow()) << "step " << n;
        ++n;
    }
    EXPECT_EQ("Vehicle", list.GetText());
    EXPECT_EQ("Kind", list.GetCaption());
}

TEST_F(WidgetInputTest, DropDownValueAndItems) {
    DropDown list(0, 5, "", {"a", "b"}, 0, 0, 50, 10, false);
    list.SetValue(2);  // the item count: ignored
    EXPECT_EQ(0, list.GetValue());
    list.SetValue(1);
    EXPECT_EQ(1, list.GetValue());
    list.SetItems({"x", "y", "z"});
    EXPECT_EQ(0, list.GetValue());
    EXPECT_EQ("x", list.GetText());
    list.SetItems({});
    EXPECT_EQ("", list.GetText());  // an empty list selects nothing
    EXPECT_EQ(DropDown::kNoRow, list.RowAt(10, 15));
}

// Types into a box being edited, as the menu hands characters over.
void TypeInto(TextBox& box, const std::string& text) {
    for (char c : text) box.HandleInput(-1, -1, false, c, false);
}

TEST_F(WidgetInputTest, TextBoxEditsWithItsBlinkingCursor) {
    TextBox box(0, 201, "", 100, 100, 300, 24, false);
    TypeInto(box, "ignored");  // not editing yet
    EXPECT_EQ("", box.GetText());

    EXPECT_TRUE(box.HandleInput(150, 110, true, 0, false));  // click inside
    EXPECT_TRUE(box.IsActive());
    TypeInto(box, "Ann");
    EXPECT_EQ("Ann", box.GetText());
    box.Update(0.49f);
    EXPECT_FALSE(box.IsCursorShown());
    box.Update(0.02f);  // 0.5 s: the cursor appears
    EXPECT_EQ("AnnI", box.GetText());
    TypeInto(box, "a");  // typed before the cursor
    EXPECT_EQ("AnnaI", box.GetText());
    TypeInto(box, std::string(1, kBackspace));
    EXPECT_EQ("AnnI", box.GetText());
    TypeInto(box, std::string("\x80\x7F\x1F", 3));  // not printable: nothing
    EXPECT_EQ("AnnI", box.GetText());
    box.Update(0.5f);  // the cursor blinks off
    EXPECT_EQ("Ann", box.GetText());
    TypeInto(box, std::string(1, kBackspace));
    EXPECT_EQ("An", box.GetText());

    box.Update(0.5f);
    EXPECT_EQ("AnI", box.GetText());
    // A click elsewhere ends the edit, reports the box and drops the cursor.
    EXPECT_TRUE(box.HandleInput(10, 10, true, 0, false));
    EXPECT_FALSE(box.IsActive());
    EXPECT_EQ("An", box.GetText());
    EXPECT_FALSE(box.HandleInput(10, 10, true, 0, false));  // not editing: no report
    // A new edit does not take a real character for the cursor.
    box.HandleInput(150, 110, true, 0, false);
    box.Update(0.5f);
    box.Update(0.5f);
    EXPECT_EQ("An", box.GetText());
}

TEST_F(WidgetInputTest, TextBoxNeverOutgrowsItsWidth) {
    TextBox box(0, 1, "", 0, 0, 80, 24, false);
    box.HandleInput(10, 10, true, 0, false);
    TypeInto(box, std::string(40, 'W'));
    ASSERT_FALSE(box.GetText().empty());
    EXPECT_LT(box.GetText().size(), 40u);
    EXPECT_LE(MeasureTextWidth(box.GetText(), 24, "MicroMieps"), 80.0f);
    // A backspace on an empty text, or on the cursor alone, changes nothing.
    TextBox empty(0, 2, "", 0, 0, 80, 24, false);
    empty.HandleInput(10, 10, true, 0, false);
    TypeInto(empty, std::string(1, kBackspace));
    EXPECT_EQ("", empty.GetText());
    empty.Update(0.5f);
    TypeInto(empty, std::string(1, kBackspace));
    EXPECT_EQ("I", empty.GetText());
}

TEST_F(WidgetInputTest, TextBoxFocusAndSetTextKeepNoStrayCursor) {
    TextBox box(0, 1, "Zed", 0, 0, 300, 24, false);
    box.SetFocused(true);
    EXPECT_TRUE(box.IsActive());
    box.Update(0.5f);
    EXPECT_EQ("ZedI", box.GetText());
    box.SetFocused(false);
    EXPECT_EQ("Zed", box.GetText());
    box.SetFocused(true);
    box.Update(0.5f);
    box.SetText("");
    EXPECT_EQ("", box.GetText());
    box.Update(0.5f);  // the cursor comes back on the new text
    EXPECT_EQ("I", box.GetText());
    EXPECT_EQ("", box.GetTextWithoutCursor());
}

TEST_F(WidgetInputTest, SpriteAnimationSteps) {
    ASSERT_TRUE(MenuDataPresent()) << "the build generates data/menu";
    struct Case {
        bool loop;
        float steps[3];
        int frames[3];
        bool playingAfter;
    };
    const Case cases[] = {
        {false, {0.11f, 0.11f, 0.11f}, {1, 0, 0}, false},  // stops at the end on frame 0
        {true, {0.11f, 0.11f, 0.11f}, {1, 0, 1}, true},
        {false, {0.05f, 0.05f, 0.01f}, {0, 0, 1}, true},   // elapsed must pass the frame time
    };
    for (const Case& c : cases) {
        Sprite sprite(0, 302, {"tab0.png", "tab1.png"}, 0, 0, 1, 1, false);
        ASSERT_EQ(2, sprite.GetFrameCount());
        sprite.Animate(true, c.loop, -0.1f);  // the frame time's sign does not matter
        for (int i = 0; i < 3; ++i) {
            sprite.Update(c.steps[i]);
            EXPECT_EQ(c.frames[i], sprite.GetCurrentFrame()) << "loop " << c.loop << " step " << i;
        }
        EXPECT_EQ(c.playingAfter, sprite.IsPlaying());
    }
}

TEST_F(WidgetInputTest, SpriteSizeFollowsItsFirstImage) {
    ASSERT_TRUE(MenuDataPresent()) << "the build generates data/menu";
    Sprite scaled(0, 1, {"tab0.png"}, 10, 20, 0.5f, 2.0f, false);
    EXPECT_FLOAT_EQ(64.0f, scaled.GetWidth());  // 128 x 32 image
    EXPECT_FLOAT_EQ(64.0f, scaled.GetHeight());
    float sx = 0, sy = 0;
    scaled.GetScale(sx, sy);
    EXPECT_FLOAT_EQ(0.5f, sx);
    EXPECT_FLOAT_EQ(2.0f, sy);
    Sprite anchor(0, 2, {}, 10, 20, 350, 128, false);  // no images: the numbers are pixels
    EXPECT_FLOAT_EQ(350.0f, anchor.GetWidth());
    EXPECT_FLOAT_EQ(128.0f, anchor.GetHeight());
    anchor.GetScale(sx, sy);
    EXPECT_FLOAT_EQ(1.0f, sx);
    // A name that leaves data\menu loads nothing; one that is missing neither.
    Sprite outside(0, 3, {"..\\..\\secret.png", "missing.png"}, 0, 0, 40, 30, false);
    EXPECT_EQ(2, outside.GetFrameCount());
    EXPECT_FLOAT_EQ(40.0f, outside.GetWidth());
    EXPECT_EQ(0, outside.GetFrame(0)->GetWidth());
    EXPECT_EQ(nullptr, outside.GetFrame(2));
    outside.SetFrame(5);
    EXPECT_EQ(0, outside.GetCurrentFrame());
}

bool RejectsOneAndThree(int index) { return index != 1 && index != 3; }
bool AcceptsNothing(int) { return false; }
bool RejectsZero(int index) { return index != 0; }

TEST_F(WidgetInputTest, CheckBoxClicksAndValidators) {
    ASSERT_TRUE(MenuDataPresent()) << "the build generates data/menu";
    CheckBox box(0, 107, {"Off", "Blob", "-", "Stencil"}, 100, 200, 400, 24, false);
    EXPECT_EQ(-1, box.OptionAt(100, 206));  // nothing is laid out before the first draw
    box.Render();
    const auto& places = box.GetOptionPlaces();
    ASSERT_EQ(4u, places.size());
    EXPECT_FLOAT_EQ(0.0f, places[0].x);
    EXPECT_FLOAT_EQ(6.0f, places[0].y);  // h / 4
    for (size_t i = 1; i < places.size(); ++i) EXPECT_GT(places[i].x, places[i - 1].x + 16 + 24);
    // A click on the third box (16 x 16 at its place).
    const float x2 = 100 + places[2].x + 8, y = 200 + 6 + 8;
    EXPECT_FALSE(box.HandleInput(x2, y, false, 0, false));
    EXPECT_TRUE(box.IsAnyHovered());
    EXPECT_TRUE(box.HandleInput(x2, y, true, 0, false));
    EXPECT_EQ(2, box.GetValue());
    EXPECT_FALSE(box.HandleInput(100 + places[2].x + 17, y, true, 0, false));  // right of the box
    EXPECT_FALSE(box.IsActive());  // a selector never holds the input

    struct Case {
        bool (*validator)(int);
        int before;
        uint32_t set;
        int after;
    };
    const Case cases[] = {
        {RejectsOneAndThree, 3, 3, 2},  // the current one is refused: the last accepted
        {RejectsOneAndThree, 0, 1, 0},  // a refused choice is not taken
        {RejectsOneAndThree, 0, 2, 2},
        {AcceptsNothing, 2, 0, 2},      // nothing accepted: stays
        {RejectsZero, 0, 9, 3},         // out of range and the current refused
    };
    for (const Case& c : cases) {
        CheckBox selector(0, 1, {"a", "b", "c", "d"}, 0, 0, 100, 24, false);
        selector.SetValue(static_cast<uint32_t>(c.before));
        selector.SetValidator(c.validator);
        selector.SetValue(c.set);
        EXPECT_EQ(c.after, selector.GetValue()) << c.before << " -> " << c.set;
    }
}

// Bar from x 100 to 300 (10 steps of 20), handle 16 wide.
TEST_F(WidgetInputTest, SliderDragsToItsSteps) {
    ASSERT_TRUE(MenuDataPresent()) << "the build generates data/menu";
    Slider slider(0, 131, 10, 100, 100, 200, 16, false);
    slider.SetValue(4);
    slider.Update(0);
    EXPECT_EQ(180, slider.GetHandleX());
    EXPECT_EQ(2, slider.HitTest(185, 108));
    EXPECT_EQ(1, slider.HitTest(120, 108));
    EXPECT_EQ(0, slider.HitTest(120, 130));

    EXPECT_FALSE(slider.HandleInput(120, 108, false, 0, true));  // held on the bar, not the handle
    EXPECT_TRUE(slider.HandleInput(183, 108, false, 0, true));   // held on the handle
    EXPECT_TRUE(slider.IsActive());
    struct Move {
        float px;
        int value;
    };
    const Move moves[] = {{229, 6}, {231, 7}, {90, 0}, {1000, 10}, {295, 10}, {289, 9}};
    for (const Move& m : moves) {
        EXPECT_TRUE(slider.HandleInput(m.px, 500, false, 0, true)) << m.px;
        EXPECT_EQ(m.value, slider.GetValue()) << m.px;
    }
    // Letting go still counts for this frame, then ends the drag.
    EXPECT_TRUE(slider.HandleInput(100, 108, false, 0, false));
    EXPECT_EQ(0, slider.GetValue());
    EXPECT_FALSE(slider.IsActive());
    EXPECT_FALSE(slider.HandleInput(100, 108, false, 0, false));

    slider.SetValue(11);  // bars + 1: ignored
    EXPECT_EQ(0, slider.GetValue());
    slider.SetValue(10);
    EXPECT_EQ(10, slider.GetValue());
    EXPECT_EQ(10u, slider.GetBarCount());

    Slider none(0, 1, 0, 50, 0, 100, 16, false);
    none.SetValue(3);
    none.Update(0);
    EXPECT_EQ(0, none.GetValue());
    EXPECT_EQ(50, none.GetHandleX());  // no steps: the handle stays at the left end
    none.Render();                     // and drawing it divides by nothing
    Slider huge(0, 2, 4000000000u, 0, 0, 100, 16, false);
    EXPECT_EQ(Slider::kMaxBars, huge.GetBarCount());
}

TEST_F(WidgetInputTest, HiddenWidgetsKeepTheirValues) {
    Slider slider(0, 1, 8, 0, 0, 100, 16, true);
    slider.SetValue(5);
    EXPECT_EQ(5, slider.GetValue());
    TextBox box(0, 2, "name", 0, 0, 100, 16, true);
    box.SetText("other");
    EXPECT_EQ("other", box.GetText());
    EXPECT_TRUE(box.IsHidden());
    box.SetHidden(false);
    EXPECT_FALSE(box.IsHidden());
}

}  // namespace
