// Menu: the frame's input (lock, transitions, which id is reported), groups,
// focus, the widget table, drawing order, layout editing and write-back.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/debug/debug_pane.h"
#include "gfx_null/null_backend.h"
#include "ui/menu/menu.h"
#include "ui/menu/menu_state.h"
#include "ui/widgets/widget_kinds.h"
#include "ui_test_support.h"

namespace {

class MenuTest : public UiTest {
protected:
    void TearDown() override {
        SetMenuLayoutEditing(false);
        UiTest::TearDown();
    }
    // One frame: devices polled, then the menu's update.
    static int Step(Menu& menu, float dt = 0.016f) {
        Frame();
        return menu.Update(dt);
    }
    // A left click at (x, y) over two frames; the id reported on release.
    static int Click(Menu& menu, int x, int y) {
        MoveMouse(x, y);
        SetLeft(true);
        Step(menu);
        SetLeft(false);
        return Step(menu);
    }
};

TEST_F(MenuTest, ReportsTheActivatedIdOnceTheLockIsFree) {
    Menu menu;
    menu.AddButton(false, 0, 2, "Campaign", 100, 100, 200, 30, false);
    menu.AddButton(false, 0, 4, "Quit", 100, 200, 200, 30, false);
    EXPECT_TRUE(menu.IsInputLocked());  // locked at construction
    SetRight(true);
    EXPECT_EQ(0, Step(menu));           // held right button keeps it locked
    EXPECT_TRUE(menu.IsInputLocked());
    SetRight(false);
    EXPECT_EQ(0, Step(menu));           // released this frame: still locked
    EXPECT_EQ(2, Click(menu, 150, 110));
    EXPECT_TRUE(menu.IsInputLocked());  // an activation locks until the next frame
    EXPECT_EQ(4, Click(menu, 150, 210));
    EXPECT_EQ(0, Click(menu, 150, 160));  // between the buttons
}

TEST_F(MenuTest, TheHigherIdWinsWithinAFrame) {
    Menu menu;
    menu.AddPlainText(0, 9, "behind", 0, 0, 400, 400, false);
    menu.AddButton(false, 0, 3, "front", 100, 100, 100, 30, false);
    menu.AddButton(false, 0, 12, "also", 100, 100, 100, 30, true);  // hidden: offered nothing
    EXPECT_EQ(9, Click(menu, 120, 110));
}

TEST_F(MenuTest, TransitionsTakeAQuarterSecondAndSilenceReports) {
    Menu menu;
    Widget* list = menu.AddDropDown(0, 7, "Kind", {"a", "b"}, 100, 100, 100, 20, false);
    Step(menu);  // frees the construction lock
    menu.StartOpen();
    EXPECT_TRUE(menu.IsOpening());
    EXPECT_FLOAT_EQ(0.0f, GetMenuAlpha());
    // While opening, a click still reaches the widgets but nothing is reported.
    EXPECT_EQ(0, Click(menu, 120, 110));
    EXPECT_TRUE(list->IsActive());
    Frame();
    menu.Update(0.25f);
    EXPECT_FALSE(menu.IsOpening());
    EXPECT_FLOAT_EQ(1.0f, menu.GetOpenProgress());
    EXPECT_EQ(7, Click(menu, 120, 130));  // row "a"
    menu.StartClose();
    EXPECT_FALSE(menu.IsClosed());
    Frame();
    menu.Update(0.125f);
    EXPECT_NEAR(0.5f, menu.GetCloseProgress(), 1e-6f);
    menu.Update(0.2f);
    EXPECT_TRUE(menu.IsClosed());
    EXPECT_EQ(0, Click(menu, 120, 110));  // closing stays set until the next open
}

TEST_F(MenuTest, ShowGroupLeavesGroupZeroAlone) {
    Menu menu;
    const int groups[] = {0, 1, 2, 3, 4};
    for (int g : groups) menu.AddButton(false, g, 10 + g, "w", 0, 0, 1, 1, g == 0);
    struct Case {
        int group;
        bool hideOthers;
        bool hiddenAfter[5];
    };
    const Case cases[] = {
        {3, true, {true, true, true, false, true}},
        {1, false, {true, false, true, false, true}},
        {2, true, {true, true, false, true, true}},
        {0, true, {true, true, true, true, true}},  // group 0 itself is never shown
    };
    for (const Case& c : cases) {
        menu.ShowGroup(c.group, c.hideOthers);
        EXPECT_EQ(c.group, menu.GetShownGroup());
        for (int g : groups) EXPECT_EQ(c.hiddenAfter[g], menu.GetWidget(10 + g)->IsHidden()) << c.group << "/" << g;
    }
}

TEST_F(MenuTest, WidgetTableKeepsItsCounts) {
    Menu menu;
    ASSERT_NE(nullptr, menu.AddButton(true, 0, 5, "3D", 0, 0, 10, 10, false));
    EXPECT_EQ(nullptr, menu.AddPlainText(0, 5, "taken", 0, 0, 10, 10, false));
    menu.AddPlainText(0, 6, "Parts", 0, 0, 10, 10, true);
    menu.AddSlider(1, 7, 4, 0, 0, 10, 10, false);
    EXPECT_EQ(1, menu.GetSectionCount(kSectionButtons3D));
    EXPECT_EQ(1, menu.GetSectionCount(kSectionPlain));
    EXPECT_EQ(0, menu.GetSectionCount(kSectionButtons));
    EXPECT_EQ(menu.GetWidget(6), menu.FindWidgetByText("Parts"));  // hidden ones too
    EXPECT_EQ(nullptr, menu.FindWidgetByText("Part"));
    EXPECT_FALSE(menu.AddWidget(nullptr));
    EXPECT_FALSE(menu.AddWidget(new PlainText(0, 7, "dup", 0, 0, 1, 1, false)));
    EXPECT_TRUE(menu.AddWidget(new TextBox(0, 8, "t", 0, 0, 1, 1, false)));
    EXPECT_EQ(1, menu.GetSectionCount(kSectionTextBoxes));

    menu.ChangeWidgetId(6, 5);  // taken: nothing happens
    EXPECT_EQ("Parts", menu.GetWidget(6)->GetText());
    menu.ChangeWidgetId(6, 1000);
    EXPECT_EQ(nullptr, menu.GetWidget(6));
    EXPECT_EQ(1000, menu.GetWidget(1000)->GetId());
    EXPECT_TRUE(menu.RemoveWidget(5));
    EXPECT_FALSE(menu.RemoveWidget(5));
    EXPECT_EQ(0, menu.GetSectionCount(kSectionButtons3D));
    EXPECT_TRUE(menu.SetFocus(8));
    EXPECT_TRUE(menu.GetWidget(8)->IsActive());
    EXPECT_TRUE(menu.RemoveWidget(8));  // the focus goes with it
    EXPECT_EQ(nullptr, menu.GetFocusedWidget());
    EXPECT_FALSE(menu.SetFocus(8));
    menu.Clear();
    EXPECT_EQ(0, menu.GetWidgetCount());
    for (int s = 0; s < kLayoutSectionCount; ++s) EXPECT_EQ(0, menu.GetSectionCount(LayoutSection(s)));
}

TEST_F(MenuTest, TypedCharactersReachTheFocusedTextBox) {
    Menu menu;
    Widget* box = menu.AddTextBox(2, 201, "", 100, 100, 300, 24, false);
    Step(menu);
    EXPECT_EQ(201, Click(menu, 150, 110));
    EXPECT_EQ(box, menu.GetFocusedWidget());
    Type("Kim");
    for (int i = 0; i < 3; ++i) Step(menu, 0.01f);  // one character a frame
    EXPECT_EQ("Kim", box->GetText());
    EXPECT_EQ(201, Click(menu, 600, 600));  // finishing the edit reports the box
    EXPECT_FALSE(box->IsActive());
    Step(menu);
    EXPECT_EQ(nullptr, menu.GetFocusedWidget());
}

float MinX(const NullDrawCall& call) {
    float left = 1e9f;
    for (const NullVertex& v : call.vertices) left = std::min(left, v.position.x);
    return left;
}

// Draw calls name their texture; the curtain's panels come first, sprites
// before other widgets, an open list last.
TEST_F(MenuTest, DrawingOrder) {
    ASSERT_TRUE(MenuDataPresent()) << "the build generates data/menu";
    Menu menu;
    menu.AddDropDown(0, 1, "", {"a", "b"}, 500, 100, 100, 20, false);
    menu.AddButton(false, 0, 2, "B", 100, 300, 100, 30, false);
    menu.AddSprite(0, 50, {"tab1.png"}, 10, 10, 1, 1, false);
    NullClearLog();
    menu.Render();
    auto names = [] {
        std::vector<std::string> out;
        for (const NullDrawCall& call : NullGetDrawCalls()) out.push_back(call.textureNames[0]);
        return out;
    };
    std::vector<std::string> drawn = names();
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ("data\\menu\\tab1.png", drawn.front());  // no heading: no curtain; the sprite first
    EXPECT_EQ(1.0f, GetMenuAlpha());

    menu.AddHeading(0, 100, "Options", 0, 0, 0, 48, false);
    menu.GetWidget(1)->HandleInput(510, 105, true, 0, false);  // open the list
    NullClearLog();
    menu.Render();
    drawn = names();
    ASSERT_GE(drawn.size(), 3u);
    EXPECT_EQ("data\\menu\\menu_main.png", drawn[0]);
    EXPECT_EQ("data\\menu\\menu_top.png", drawn[1]);
    EXPECT_EQ("data\\menu\\tab1.png", drawn[2]);
    // The open list's rows (untextured boxes at x 500) come after the button's frame.
    size_t lastButton = 0, firstRow = drawn.size();
    const auto& calls = NullGetDrawCalls();
    for (size_t i = 0; i < calls.size(); ++i) {
        if (drawn[i] == "data\\menu\\button.png") lastButton = i;
        if (drawn[i].empty() && MinX(calls[i]) == 500.0f && firstRow == drawn.size()) firstRow = i;
    }
    ASSERT_LT(firstRow, drawn.size()) << "the list was not drawn";
    EXPECT_GT(firstRow, lastButton);
}

TEST_F(MenuTest, FirstRenderAfterOpeningIsTransparent) {
    Menu menu;
    menu.AddHeading(0, 100, "Options", 0, 0, 0, 48, false);
    menu.StartOpen();
    NullClearLog();
    menu.Render();
    ASSERT_FALSE(NullGetDrawCalls().empty());
    const NullDrawCall& curtain = NullGetDrawCalls()[0];
    ASSERT_FALSE(curtain.vertices.empty());
    EXPECT_EQ(0u, curtain.vertices[0].colour >> 24);
    NullClearLog();
    menu.Render();
    EXPECT_EQ(0xFFu, NullGetDrawCalls()[0].vertices[0].colour >> 24);
}

TEST_F(MenuTest, LayoutEditingOnlyWhenSwitchedOn) {
    Menu menu;
    Widget* button = menu.AddButton(false, 0, 2, "Move me", 100, 100, 200, 30, false);
    Step(menu);
    // Switched off: the right button picks nothing up.
    MoveMouse(150, 110);
    SetRight(true);
    Step(menu);
    SetRight(false);
    Step(menu);
    Step(menu);
    EXPECT_EQ(nullptr, menu.GetDraggedWidget());
    EXPECT_FALSE(menu.IsLayoutEdited());

    SetMenuLayoutEditing(true);
    SetRight(true);
    EXPECT_EQ(0, Step(menu));  // picked up with a grab offset of (-50, -10)
    EXPECT_EQ(button, menu.GetDraggedWidget());
    SetRight(false);
    Step(menu);  // released: still locked
    MoveMouse(400, 300);
    SetKey(10, true);  // '9' widens by a pixel a frame
    Step(menu);
    SetKey(10, false);
    EXPECT_FLOAT_EQ(350.0f, button->GetX());
    EXPECT_FLOAT_EQ(290.0f, button->GetY());
    EXPECT_FLOAT_EQ(201.0f, button->GetWidth());
    SetRight(true);
    Step(menu);  // dropped
    EXPECT_EQ(nullptr, menu.GetDraggedWidget());
    EXPECT_TRUE(menu.IsLayoutEdited());
}

// A loaded layout is written back (through a temporary file) only when it
// was edited; otherwise the file keeps its bytes.
TEST_F(MenuTest, WriteBackOnlyAfterAnEdit) {
    ScratchDir scratch;
    const std::string file = scratch.File("Page.txt");
    const std::string authored =
        "Buttons\ncnt: 1\nheader\n0\t2\t(0.10,0.20)\t(200,30)\t0\tGo\n";
    ASSERT_TRUE(WriteWholeFile(file, authored));
    {
        Menu menu;
        ASSERT_TRUE(menu.Load(file));
        menu.AddPlainText(0, 99, "added by code", 0, 0, 1, 1, false);
        menu.GetWidget(2)->SetPosition(5, 5);
    }
    EXPECT_EQ(authored, ReadWholeFile(file));

    SetMenuLayoutEditing(true);
    {
        Menu menu;
        ASSERT_TRUE(menu.Load(file));
        Step(menu);
        MoveMouse(110, 160);  // (102.4, 153.6) is the button's corner
        SetRight(true);
        Step(menu);
        SetRight(false);
        Step(menu);
        MoveMouse(210, 160);
        Step(menu);
        SetRight(true);
        Step(menu);
        ASSERT_TRUE(menu.IsLayoutEdited());
    }
    const std::string written = ReadWholeFile(file);
    EXPECT_NE(std::string::npos, written.find("0\t2\t(0.20,0.20)\t(200,30)\t0\tGo\n")) << written;
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(scratch.Path())) {
        EXPECT_EQ("Page.txt", entry.path().filename().string());  // no temporary file left
        ++files;
    }
    EXPECT_EQ(1, files);
    Menu reloaded;
    ASSERT_TRUE(reloaded.Load(file));
    EXPECT_NEAR(0.20f * 1024, reloaded.GetWidget(2)->GetX(), 0.01f);
}

// Layout editing is a developer's switch: off when the game starts (the
// right button is a game action in play), turned on and off again with the
// console's "enable" and "disable" of the state "menulayout". While on, a
// right press picks a widget up and the next drops it; the menu writes the
// edit back into its layout file.
TEST_F(MenuTest, TheDebugConsoleSwitchesLayoutEditing) {
    ScratchDir scratch;
    CreateDebugPane(scratch.File("dpane.history"));
    DebugPane* pane = g_DebugPane.load();
    ASSERT_NE(nullptr, pane);
    auto run = [&](const std::string& line) {
        pane->SetInputLine(line);
        pane->ExecuteCommand();
        return pane->GetLogLines().back().text;
    };
    const std::string file = scratch.File("Page.txt");
    ASSERT_TRUE(WriteWholeFile(file, "Buttons\ncnt: 1\nheader\n0\t2\t(0.10,0.20)\t(200,30)\t0\tGo\n"));
    {
        Menu menu;
        ASSERT_TRUE(menu.Load(file));
        Widget* button = menu.GetWidget(2);
        ASSERT_NE(nullptr, button);
        // A right press over the button, let go, then the pointer moved on.
        auto rightPressAndMove = [&](int fromX, int toX) {
            MoveMouse(fromX, 160);
            SetRight(true);
            Step(menu);
            SetRight(false);
            Step(menu);
            MoveMouse(toX, 160);
            Step(menu);
        };
        Step(menu);
        EXPECT_FALSE(IsMenuLayoutEditing()) << "off as the game starts";
        rightPressAndMove(110, 210);
        EXPECT_EQ(nullptr, menu.GetDraggedWidget());

        EXPECT_EQ("enable menulayout", run("enable menulayout")) << "the state exists: no complaint logged";
        EXPECT_TRUE(IsMenuLayoutEditing());
        EXPECT_EQ("enabled", run("check menulayout"));
        rightPressAndMove(110, 210);
        EXPECT_EQ(button, menu.GetDraggedWidget());
        EXPECT_NEAR(202.4f, button->GetX(), 0.01f) << "follows the pointer";
        SetRight(true);
        Step(menu);  // dropped
        SetRight(false);
        Step(menu);
        EXPECT_EQ(nullptr, menu.GetDraggedWidget());

        run("disable menulayout");
        EXPECT_FALSE(IsMenuLayoutEditing());
        rightPressAndMove(210, 400);
        EXPECT_EQ(nullptr, menu.GetDraggedWidget()) << "off again";
        EXPECT_NEAR(202.4f, button->GetX(), 0.01f);
    }
    EXPECT_NE(std::string::npos, ReadWholeFile(file).find("0\t2\t(0.20,0.20)\t(200,30)\t0\tGo\n"))
        << "the edit is written back";
    DestroyDebugPane();
    EXPECT_FALSE(IsMenuLayoutEditing()) << "no console, no editing";
}

TEST_F(MenuTest, ClickUnderTheCursorAndTheInputLock) {
    Menu menu;
    menu.AddButton(false, 0, 3, "hidden", 100, 100, 100, 30, true);
    menu.AddButton(false, 0, 4, "shown", 100, 100, 100, 30, false);
    MoveMouse(150, 110);
    Frame();
    EXPECT_EQ(menu.GetWidget(4), menu.WidgetUnderCursor());  // hidden widgets are passed over
    EXPECT_TRUE(menu.IsInputFree());
    EXPECT_EQ(4, menu.ClickWidgetUnderCursor());
    EXPECT_TRUE(menu.IsInputLocked());
    SetRight(true);
    Frame();
    EXPECT_FALSE(menu.IsInputFree());
    SetRight(false);
    Frame();
    EXPECT_FALSE(menu.IsInputFree());  // released this frame
    Frame();
    EXPECT_TRUE(menu.IsInputFree());
    MoveMouse(10, 10);
    Frame();
    EXPECT_EQ(0, menu.ClickWidgetUnderCursor());
}

TEST_F(MenuTest, MissingFileLeavesTheMenuAsItWas) {
    Menu menu;
    menu.AddButton(false, 0, 1, "kept", 0, 0, 1, 1, false);
    EXPECT_FALSE(menu.Load("data\\menu\\no_such_layout.txt"));
    EXPECT_EQ(1, menu.GetWidgetCount());
    EXPECT_EQ("", menu.GetLayoutPath());
    EXPECT_FALSE(menu.Save());
}

TEST_F(MenuTest, ModuleStateFollowsTheMenus) {
    EXPECT_EQ(0, GetMenuCount());
    EXPECT_EQ(nullptr, GetCurrentMenu());
    {
        Menu first;
        EXPECT_EQ(&first, GetCurrentMenu());
        {
            Menu second;
            EXPECT_EQ(2, GetMenuCount());
            EXPECT_EQ(&second, GetCurrentMenu());
            first.Render();
            EXPECT_EQ(&first, GetCurrentMenu());
            second.StartClose();
            EXPECT_FALSE(IsCurrentMenuClosing());
            second.Render();
            EXPECT_TRUE(IsCurrentMenuClosing());
        }
        EXPECT_EQ(1, GetMenuCount());
        EXPECT_EQ(nullptr, GetCurrentMenu());  // the current one went
        first.Render();
        EXPECT_EQ(&first, GetCurrentMenu());
        if (MenuDataPresent()) {
            EXPECT_GT(GetMenuImage(kMenuImageButton).GetWidth(), 0);
        }
    }
    EXPECT_EQ(0, GetMenuCount());
    EXPECT_EQ(nullptr, GetCurrentMenu());
    EXPECT_EQ(0, GetMenuImage(kMenuImageButton).GetWidth());
}

TEST_F(MenuTest, FramedBoxDrawsNinePieces) {
    ASSERT_TRUE(MenuDataPresent()) << "the build generates data/menu";
    Menu menu;  // holds the box pieces
    NullClearLog();
    DrawFramedBox(100, 100, 300, 200, 0xFF00BF00u);
    const auto& calls = NullGetDrawCalls();
    ASSERT_EQ(9u, calls.size());
    EXPECT_EQ("", calls[0].textureNames[0]);
    EXPECT_EQ(0x3300BF00u, calls[0].vertices[0].colour);  // the fill's alpha ANDed with 0x33
    EXPECT_FLOAT_EQ(116.0f, MinX(calls[0]));  // inside the corner pieces
    for (size_t i = 1; i < 9; ++i) EXPECT_EQ(0xFF00BF00u, calls[i].vertices[0].colour);
    EXPECT_EQ("data\\menu\\boxpiece3.png", calls[8].textureNames[0]);
}

}  // namespace
