// The layout file: rows read from damaged and sound text, the writer's
// format and its round trip through a Menu, and the shipped layouts.
#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/helpers/data_text.h"
#include "ui/menu/layout_file.h"
#include "ui/menu/menu.h"
#include "ui/menu/menu_state.h"
#include "ui/widgets/widget_kinds.h"
#include "ui_test_support.h"

namespace {

using LayoutFileTest = UiTest;

// Parses a string as if it were a file. Problems do not come back with the rows but go to the
// global list that RecentDataProblems returns.
std::vector<LayoutRow> Read(const std::string& text) {
    DataTextReader in("test.txt", text);
    return ReadLayoutRows(in);
}

// The count is given apart from the rows, so a test can promise more or fewer than it writes. The
// column header is a filler word, as its content does not matter to the reader.
std::string Section(const std::string& key, int count, const std::string& rows) {
    return key + "\ncnt: " + std::to_string(count) + "\nheader\n" + rows;
}

// Looks for the words in each recent problem. Older reports match too, so a test that reads
// several texts has to clear the list between them.
bool ProblemMentions(const std::string& words) {
    for (const std::string& p : RecentDataProblems())
        if (p.find(words) != std::string::npos) return true;
    return false;
}

TEST_F(LayoutFileTest, RowsOfEverySection) {
    // The sections stand in a different order from the one the reader returns, with an empty line
    // after the first. A list field starts with its count, as in "3,Soldier,Tree,Goal", and a
    // check box has its caption field, empty here, before the list.
    const std::string text =
        Section("Sliders", 1, "0\t131\t(0.30,0.50)\t(240.00,16.00)\t0\t16\n") + "\n" +
        Section("Buttons", 2, "0\t2\t(0.40,0.45)\t(220,32)\t0\tCampaign (new)\n3\t4\t(0.4,0.6)\t(220,32)\t1\tQuit\n") +
        Section("DropDowns", 1, "1\t101\t(0.1,0.1)\t(150,20)\t0\tKind\t3,Soldier,Tree,Goal\n") +
        Section("TextBoxes", 2, "2\t201\t(0.3,0.4)\t(410,32)\t1\t<NONE>\n2\t202\t(0.3,0.4)\t(410,32)\t0\tab(c)d\n") +
        Section("Sprites", 1, "0\t7\t(0.50,0.85)\t(0.50,2.00)\t0\t2,a.png,b.png\n") +
        Section("CheckBoxes", 1, "0\t101\t(0.30,0.30)\t(300.00,24.00)\t0\t\t3,Easy,Medium,Hard\n") +
        Section("Heading", 1, "0\t900\t(0.00,0.00)\t(0.00,48.00)\t0\tOptions\n") +
        Section("Plain", 1, "0\t13\t(0.8,0.77)\t(0,16)\t1\tParts\n");
    const std::vector<LayoutRow> rows = Read(text);
    EXPECT_TRUE(RecentDataProblems().empty());
    ASSERT_EQ(10u, rows.size());
    // In the section order, whatever the file's order.
    const LayoutSection order[] = {kSectionButtons, kSectionButtons,  kSectionDropDowns, kSectionTextBoxes,
                                   kSectionTextBoxes, kSectionSprites, kSectionPlain,     kSectionHeading,
                                   kSectionCheckBoxes, kSectionSliders};
    // The indexes used below rest on this order: 0 and 1 are the buttons, 2 the drop-down, 3 and 4
    // the text boxes, up to 9 for the slider.
    for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(order[i], rows[i].section) << i;
    EXPECT_EQ("Campaign (new)", rows[0].text);  // parentheses stay in a button's text
    EXPECT_FLOAT_EQ(0.45f, rows[0].y);
    EXPECT_FLOAT_EQ(220.0f, rows[0].w);
    EXPECT_EQ(3, rows[1].group);
    EXPECT_TRUE(rows[1].hidden);
    EXPECT_EQ("Kind", rows[2].text);
    // The leading 3 is the number of items and is not itself one.
    EXPECT_EQ((std::vector<std::string>{"Soldier", "Tree", "Goal"}), rows[2].items);
    EXPECT_EQ("<NONE>", rows[3].text);  // read as the text
    EXPECT_EQ("ab", rows[4].text);      // a text box's text ends at a parenthesis
    EXPECT_EQ((std::vector<std::string>{"a.png", "b.png"}), rows[5].items);
    EXPECT_FLOAT_EQ(2.0f, rows[5].h);
    EXPECT_EQ("Parts", rows[6].text);
    EXPECT_EQ((std::vector<std::string>{"Easy", "Medium", "Hard"}), rows[8].items);
    EXPECT_EQ(16u, rows[9].bars);
}

TEST_F(LayoutFileTest, DamagedRowsReadAsTheNearestSaneRow) {
    struct Case {
        const char* what;
        std::string text;
        size_t rows;
        const char* problem;  // words of the report, "" for none
    };
    // A damaged value costs at most its own field: the row is kept and the value is replaced. Rows
    // are lost only when the count or the section key cannot be used. A count of 2000000000 must
    // end at the end of the text. The last case gives its length of 10, because a plain literal
    // would stop at the first zero byte.
    const Case cases[] = {
        {"count past the end", Section("Buttons", 5, "0\t1\t(0,0)\t(1,1)\t0\ta\n"), 1, "5 rows promised, 1 present"},
        {"negative count", Section("Buttons", -3, "0\t1\t(0,0)\t(1,1)\t0\ta\n"), 0, "negative row count"},
        {"no count", "Buttons\ncnt:\nheader\n0\t1\t(0,0)\t(1,1)\t0\ta\n", 0, "no row count"},
        {"short row", Section("Buttons", 1, "0\t1\n"), 1, ""},
        {"huge count", Section("Plain", 2000000000, "0\t1\t(0,0)\t(1,1)\t0\ta\n"), 1, "rows promised"},
        {"list longer than its items", Section("DropDowns", 1, "0\t1\t(0,0)\t(1,1)\t0\tc\t9,a,b\n"), 1,
         "9 items promised, 2 read"},
        {"negative list", Section("Sprites", 1, "0\t1\t(0,0)\t(1,1)\t0\t-4,a.png\n"), 1, "negative images count"},
        {"bars out of range", Section("Sliders", 1, "0\t1\t(0,0)\t(1,1)\t0\t99999999\n"), 1, "bars 99999999"},
        {"position out of range", Section("Plain", 1, "0\t1\t(1e30,0)\t(1,1)\t0\ta\n"), 1, "x 1e30 is out of range"},
        {"negative size", Section("Plain", 1, "0\t1\t(0,0)\t(-5,1)\t0\ta\n"), 1, "width -5 is out of range"},
        {"words for numbers", Section("Plain", 1, "zero\t1\t(0,0)\t(1,1)\t0\ta\n"), 1, "group \"zero\""},
        {"id out of range", Section("Plain", 1, "0\t99999999999\t(0,0)\t(1,1)\t0\ta\n"), 1, "id 99999999999"},
        {"CR LF lines", "Plain\r\ncnt: 1\r\nheader\r\n0\t1\t(0,0)\t(1,1)\t0\ta\r\n", 1, ""},
        {"key with a trailing space", "Plain \ncnt: 1\nheader\n0\t1\t(0,0)\t(1,1)\t0\ta\n", 0, "no widget section"},
        {"not a layout", std::string("\x89PNG\r\n\x1a\n\0\0", 10), 0, "no widget section"},
    };
    for (const Case& c : cases) {
        // Cleared for each case, or the report of an earlier one could satisfy this one, or fail a
        // case that expects none.
        ClearDataProblems();
        const std::vector<LayoutRow> rows = Read(c.text);
        EXPECT_EQ(c.rows, rows.size()) << c.what;
        // An empty string means that no report may be made: a short row and CR LF lines are read
        // without complaint.
        if (*c.problem)
            EXPECT_TRUE(ProblemMentions(c.problem)) << c.what;
        else
            EXPECT_TRUE(RecentDataProblems().empty()) << c.what;
    }
    // The nearest sane values.
    const std::vector<LayoutRow> shortRow = Read(Section("Buttons", 1, "4\t1\n"));
    // Two of the fields are there and the rest are missing: the group is kept, the position falls
    // to 0 and the text is empty.
    ASSERT_EQ(1u, shortRow.size());
    EXPECT_EQ(4, shortRow[0].group);
    EXPECT_FLOAT_EQ(0.0f, shortRow[0].x);
    EXPECT_EQ("", shortRow[0].text);
    // A position too large is brought to the limit and not to 0, and the same goes for the bars on
    // the next line.
    EXPECT_FLOAT_EQ(kMaxLayoutFraction, Read(Section("Plain", 1, "0\t1\t(1e30,0)\t(1,1)\t0\ta\n"))[0].x);
    EXPECT_EQ(kMaxLayoutBars, Read(Section("Sliders", 1, "0\t1\t(0,0)\t(1,1)\t0\t99999999\n"))[0].bars);
    EXPECT_EQ(2u, Read(Section("DropDowns", 1, "0\t1\t(0,0)\t(1,1)\t0\tc\t9,a,b\n"))[0].items.size());
    // The count of 1000 is true this time, so it is the limit on items that cuts the list, not the
    // end of the row. The two tabs before the count leave the caption empty.
    std::string many = "0\t1\t(0,0)\t(1,1)\t0\t\t1000";
    for (int i = 0; i < 1000; ++i) many += ",o";
    EXPECT_EQ(size_t(kMaxLayoutItems), Read(Section("CheckBoxes", 1, many + "\n"))[0].items.size());
}

// The rows are passed in another order than they are written: the drop-down is last here but comes
// second in the text, since the writer goes section by section.
TEST_F(LayoutFileTest, WriterFormatsEverySection) {
    std::vector<LayoutRow> rows(4);
    rows[0].section = kSectionButtons;
    rows[0].id = 2;
    // Positions are written to two decimals, so 0.404 becomes 0.40 and 0.456 becomes 0.46. A
    // button's size is written in whole pixels: 219.6 by 32.2 becomes 220 by 32.
    rows[0].x = 0.404f;
    rows[0].y = 0.456f;
    rows[0].w = 219.6f;
    rows[0].h = 32.2f;
    // Commas and tabs separate fields and list items, so the writer turns each into a space. "Go,
    // now" therefore comes out with two spaces.
    rows[0].text = "Go, now\tplease";
    rows[1].section = kSectionTextBoxes;
    rows[1].id = 201;
    rows[1].group = 2;
    rows[1].hidden = true;
    rows[1].text = "";
    rows[2].section = kSectionCheckBoxes;
    rows[2].id = 101;
    // Check boxes keep two decimals in their size, unlike buttons, so these come out as 300.00 and
    // 24.00.
    rows[2].w = 300;
    rows[2].h = 24;
    // In list items the parentheses become spaces too, giving "O n ", and an empty item is written
    // as one space so that it keeps its place.
    rows[2].items = {"Off", "O(n)", ""};
    rows[3].section = kSectionDropDowns;
    rows[3].id = 5;
    rows[3].items = {"a"};
    const std::string text = WriteLayoutRows(rows);
    // A find result of 0 means that the text begins with this, so nothing may stand before the
    // first section.
    EXPECT_EQ(0u, text.find("Buttons\ncnt: 1\ncl\tid\tpos(x,y)\tdim(x,y)\thide\ttext\n"
                            "0\t2\t(0.40,0.46)\t(220,32)\t0\tGo  now please\n\nDropDowns\ncnt: 1\n"));
    EXPECT_NE(std::string::npos, text.find("0\t5\t(0.00,0.00)\t(0,0)\t0\t\t1,a\n"));
    EXPECT_NE(std::string::npos, text.find("2\t201\t(0.00,0.00)\t(0,0)\t1\t<NONE>\n"));
    // A section without rows is still written, with its header and a count of 0.
    EXPECT_NE(std::string::npos, text.find("\nSprites\ncnt: 0\ncl\tid\tpos(x,y)\tdim(x,y)\thide\tnum,list\n"));
    EXPECT_NE(std::string::npos, text.find("0\t101\t(0.00,0.00)\t(300.00,24.00)\t0\t\t3,Off,O n , \n"));
    EXPECT_NE(std::string::npos, text.find("Sliders\ncnt: 0\ncl\tid\tpos(x,y)\tdim(w,h)\thide\tbars\n"));
    // Read back, the rows keep what the writer could keep.
    const std::vector<LayoutRow> back = Read(text);
    // The rows come back in section order: button, drop-down, text box, check box.
    ASSERT_EQ(4u, back.size());
    EXPECT_EQ("Go  now please", back[0].text);
    EXPECT_EQ("", back[1].text);  // an empty caption stays empty
    EXPECT_EQ(std::vector<std::string>{"a"}, back[1].items);
    // The mark written for an empty text box is read as plain text, so the box is no longer empty
    // after a round trip.
    EXPECT_EQ("<NONE>", back[2].text);
    EXPECT_EQ((std::vector<std::string>{"Off", "O n ", " "}), back[3].items);
    // Written again, the text is the same: the writer's output is stable.
    EXPECT_EQ(text, WriteLayoutRows(back));
}

// A menu loaded from a file and saved: positions rounded to two decimals of
// the display, pixel sizes of buttons, lists and boxes to whole pixels, an
// empty text box as "<NONE>", duplicate ids dropped so counts match rows.
TEST_F(LayoutFileTest, MenuRoundTrip) {
    // The second button repeats id 2. The reader returns all three rows; it is the menu that drops
    // the duplicate, keeps the first and reports it.
    const std::string text =
        Section("Buttons", 3,
                "0\t2\t(0.403,0.45)\t(220.4,32)\t0\tCampaign\n0\t2\t(0.5,0.5)\t(1,1)\t0\tDuplicate\n"
                "1\t4\t(0.4,0.6)\t(220,32)\t1\tQuit\n") +
        Section("TextBoxes", 1, "2\t201\t(0.3,0.4)\t(410,32)\t1\tname\n") +
        Section("Sliders", 1, "0\t131\t(0.30,0.50)\t(240,16)\t0\t16\n");
    Menu menu;
    ASSERT_TRUE(menu.LoadFromText("data\\menu\\Test.txt", text));
    EXPECT_TRUE(ProblemMentions("id 2 is already used"));
    EXPECT_EQ(2, menu.GetSectionCount(kSectionButtons));
    // The live widget keeps the exact fraction, 0.403 * 1024 = 412.67. Rounding to 0.40 happens
    // only when the layout is written.
    EXPECT_NEAR(0.403f * 1024, menu.GetWidget(2)->GetX(), 0.01f);
    EXPECT_NEAR(0.45f * 768, menu.GetWidget(2)->GetY(), 0.01f);
    menu.GetWidget(201)->SetText("");
    const std::string saved = menu.ToLayoutText();
    // The count is that of the widgets kept, 2, not the 3 of the source text; otherwise the saved
    // file would promise a row it lacks.
    EXPECT_NE(std::string::npos, saved.find("Buttons\ncnt: 2\n"));
    EXPECT_NE(std::string::npos, saved.find("0\t2\t(0.40,0.45)\t(220,32)\t0\tCampaign\n"));
    EXPECT_NE(std::string::npos, saved.find("1\t4\t(0.40,0.60)\t(220,32)\t1\tQuit\n"));
    EXPECT_NE(std::string::npos, saved.find("2\t201\t(0.30,0.40)\t(410,32)\t1\t<NONE>\n"));
    EXPECT_NE(std::string::npos, saved.find("0\t131\t(0.30,0.50)\t(240.00,16.00)\t0\t16\n"));
    Menu again;
    ASSERT_TRUE(again.LoadFromText("data\\menu\\Test.txt", saved));
    EXPECT_EQ("<NONE>", again.GetWidget(201)->GetText());
    // The first save has already rounded everything, so loading and saving once more must change
    // nothing.
    EXPECT_EQ(saved, again.ToLayoutText());
}

// After a change of display size, widgets keep their fractions: the live
// menu moves with the display and a saved layout is not distorted.
TEST_F(LayoutFileTest, DisplayChangeKeepsFractions) {
    Menu menu;
    ASSERT_TRUE(menu.LoadFromText("x.txt", Section("Buttons", 1, "0\t2\t(0.25,0.50)\t(100,20)\t0\tGo\n")));
    menu.AddButton(false, 0, 3, "code", 512, 384, 10, 10, false);  // placed in pixels by code
    // The size is changed without telling the menu, so the first checks cover a layout saved
    // before the widgets have moved.
    GfxGetSetup()->width = 1600;
    GfxGetSetup()->height = 1200;
    const std::string saved = menu.ToLayoutText();
    // Had the writer divided the old pixel place by the new size, 256 / 1600 would give 0.16 in
    // place of 0.25.
    EXPECT_NE(std::string::npos, saved.find("0\t2\t(0.25,0.50)\t(100,20)")) << saved;
    // A widget placed by code has no fraction from a file, so its pixels are divided by the
    // current size: 512 / 1600 and 384 / 1200 are both 0.32.
    EXPECT_NE(std::string::npos, saved.find("0\t3\t(0.32,0.32)\t(10,10)")) << saved;
    menu.OnDisplayChanged();
    // Now the fractions are applied to the new size: 0.25 * 1600 = 400 and 0.50 * 1200 = 600.
    EXPECT_FLOAT_EQ(400.0f, menu.GetWidget(2)->GetX());
    EXPECT_FLOAT_EQ(600.0f, menu.GetWidget(2)->GetY());
    EXPECT_FLOAT_EQ(512.0f, menu.GetWidget(3)->GetX());  // not the file's: stays put
}

// What the screens and the HUD expect of each shipped layout: the ids, and
// for some the kind and group.
struct Expected {
    // The id is the link between a layout and the code that looks the widget up, so changing it in
    // one place means changing it in the other and here.
    int id;
    WidgetKind kind;
    int group;  // -1: any
};

// Built on the first call and shared afterwards. A layout may hold more widgets than are listed;
// only those listed are checked by id.
const std::map<std::string, std::vector<Expected>>& ShippedLayouts() {
    static const std::map<std::string, std::vector<Expected>> layouts = {
        {"CTitle.txt", {{2, kWidgetButton, 0}, {3, kWidgetButton, 0}, {4, kWidgetButton, 0}, {5, kWidgetButton, 0}}},
        {"Credits.txt", {{1, kWidgetButton, 0}}},
        {"Profile_template.txt",
         {{1, kWidgetButton, 1}, {4, kWidgetButton, 1}, {10, kWidgetButton, 1}, {2, kWidgetSprite, 0},
          {3, kWidgetSprite, 0}, {201, kWidgetTextBox, 2}, {9, kWidgetButton, 2}, {8, kWidgetButton, 2},
          {5, kWidgetButton, 3}, {6, kWidgetButton, 4}, {7, kWidgetButton, 4}}},
        {"GameTypes.txt",
         {{1, kWidgetButton, 0}, {102, kWidgetButton, 0}, {201, kWidgetButton, 0}, {202, kWidgetButton, 0},
          {203, kWidgetButton, 0}}},
        {"Missions.txt",
         {{1, kWidgetButton, 0}, {2, kWidgetSprite, 0}, {3, kWidgetSprite, 0}, {4, kWidgetSprite, 0},
          {5, kWidgetButton, 0}, {6, kWidgetButton, 0}, {7, kWidgetSprite, 0}, {9, kWidgetButton, 2},
          {10, kWidgetSprite, 0}, {11, kWidgetSprite, 0}, {12, kWidgetSprite, 0}, {102, kWidgetButton, 0},
          {103, kWidgetButton, 0}, {501, kWidgetHeadingText, 0}, {601, kWidgetSlider, 0}, {602, kWidgetSlider, 0}, {603, kWidgetSlider, 0},
          {604, kWidgetSlider, 0}}},
        {"CGameUI_Regular.txt",
         {{1, kWidgetSprite, 0}, {2, kWidgetSprite, 0}, {3, kWidgetSprite, 0}, {5, kWidgetSprite, 0},
          {7, kWidgetSprite, 0}, {8, kWidgetSprite, 0}, {9, kWidgetSprite, 0}, {10, kWidgetSprite, 0},
          {11, kWidgetSprite, 0}, {12, kWidgetSprite, 0}}},
        {"CGameUI_Pause.txt",
         {{1, kWidgetButton, 0}, {2, kWidgetButton, 0}, {4, kWidgetButton, 0}, {5, kWidgetButton, 0},
          {6, kWidgetButton, 0}, {7, kWidgetButton, 0}}},
        {"CGameUI_Gameover.txt", {{1, kWidgetButton, 0}, {2, kWidgetButton, 0}}},
        {"Options.txt",
         {{1, kWidgetButton, 0}, {2, kWidgetButton, 0}, {3, kWidgetButton, 0}, {4, kWidgetButton, 0},
          {5, kWidgetButton, 1}}},
        {"GameSettings.txt", {{1, kWidgetButton, 0}, {101, kWidgetCheckBox, 0}, {102, kWidgetCheckBox, 0},
                              {103, kWidgetCheckBox, 0}}},
        {"GraphicSettings.txt",
         {{1, kWidgetButton, 0}, {101, kWidgetCheckBox, 0}, {102, kWidgetCheckBox, 0}, {103, kWidgetCheckBox, 0},
          {104, kWidgetCheckBox, 0}, {105, kWidgetCheckBox, 0}, {106, kWidgetCheckBox, 0},
          {107, kWidgetCheckBox, 0}, {108, kWidgetCheckBox, 0}}},
        {"SoundSettings.txt", {{1, kWidgetButton, 0}}},
        {"ControlSettings_template.txt",
         {{1, kWidgetButton, 0}, {101, kWidgetButton, -1}, {102, kWidgetButton, -1}, {127, kWidgetButton, -1},
          {131, kWidgetSlider, -1}, {132, kWidgetCheckBox, -1}}},
        {"CLevelEditor.txt",
         {{1, kWidgetButton, -1}, {3, kWidgetButton, -1}, {4, kWidgetButton, -1}, {5, kWidgetButton, -1},
          {6, kWidgetButton, -1}, {8, kWidgetButton, -1}, {9, kWidgetButton, -1}, {101, kWidgetDropDown, -1},
          {102, kWidgetDropDown, -1}, {103, kWidgetTextBox, -1}, {104, kWidgetDropDown, -1},
          {105, kWidgetTextBox, -1}, {106, kWidgetTextBox, -1}, {107, kWidgetSlider, -1}, {302, kWidgetSprite, -1}}},
    };
    return layouts;
}

TEST_F(LayoutFileTest, ShippedLayoutsLoadCleanlyWithTheIdsTheScreensUse) {
    // The later checks need the generated files, so a missing folder ends the test here with one
    // clear message.
    ASSERT_TRUE(MenuDataPresent()) << "the build generates data/menu";
    // The menus' images stay loaded from one layout to the next, as the menu
    // standing behind a page keeps them in the game.
    struct HeldMenuImages {
        // The reference is released in the destructor because a failed ASSERT returns from the
        // middle of the test.
        HeldMenuImages() { AddMenuReference(); }
        ~HeldMenuImages() { ReleaseMenuReference(); }
    } held;
    for (const auto& entry : ShippedLayouts()) {
        const std::string path = "data\\menu\\" + entry.first;
        // The text to compare with comes from the source tree, while the menu is loaded by its
        // path under data\menu, so a stale or altered copy shows up as a difference.
        std::string original = ReadWholeFile(SourceTreeFile("data/menu/" + entry.first));
        ASSERT_FALSE(original.empty()) << path;
        ClearDataProblems();
        Menu menu;
        ASSERT_TRUE(menu.Load(path)) << path;
        // The part after << is evaluated only when the check fails, so front() is reached only
        // with a problem in the list.
        EXPECT_TRUE(RecentDataProblems().empty()) << path << ": " << RecentDataProblems().front();
        for (const Expected& e : entry.second) {
            const Widget* w = menu.GetWidget(e.id);
            ASSERT_NE(nullptr, w) << path << " id " << e.id;
            EXPECT_EQ(e.kind, w->GetKind()) << path << " id " << e.id;
            if (e.group >= 0) {
                EXPECT_EQ(e.group, w->GetGroup()) << path << " id " << e.id;
            }
        }
        // The files are written as the writer writes them.
        EXPECT_EQ(original, menu.ToLayoutText()) << path;
    }
}

TEST_F(LayoutFileTest, ShippedLayoutsKeepTheirPromises) {
    Menu controls;
    ASSERT_TRUE(controls.Load("data\\menu\\ControlSettings_template.txt"));
    // Each of these buttons has its label at its own id plus 200: button 103 goes with text 303,
    // and 113 with 313.
    for (int button = 103; button <= 113; ++button) {
        ASSERT_NE(nullptr, controls.GetWidget(button)) << button;
        const Widget* label = controls.GetWidget(button + 200);
        ASSERT_NE(nullptr, label) << button + 200;
        EXPECT_EQ(kWidgetPlainText, label->GetKind());
    }
    for (int button = 123; button <= 126; ++button) {
        // Button and label must be in the same group, so that they are shown and hidden together.
        EXPECT_EQ(1, controls.GetWidget(button)->GetGroup());
        EXPECT_EQ(1, controls.GetWidget(button + 200)->GetGroup());
    }
    EXPECT_GE(controls.GetWidget(131)->GetBarCount(), 4u);  // the default sensitivity 40 is value 4

    Menu hud;
    ASSERT_TRUE(hud.Load("data\\menu\\CGameUI_Regular.txt"));
    EXPECT_EQ(0, hud.GetSectionCount(kSectionHeading));  // no curtain over the game
    const Widget* parts = hud.FindWidgetByText("Parts");
    ASSERT_NE(nullptr, parts);
    // Nothing visible there, and nothing over the screen centre.
    for (const Widget* w : hud.GetWidgets()) {
        // The widgets serve as anchors: the HUD takes their places and draws there itself, so a
        // visible one would show up as well.
        EXPECT_TRUE(w->IsHidden()) << w->GetId();
        EXPECT_FALSE(w->Contains(512, 384)) << w->GetId();
    }
    // The order of the items is checked along with their names, as a drop-down's choice is known
    // by its index.
    Menu editor;
    ASSERT_TRUE(editor.Load("data\\menu\\CLevelEditor.txt"));
    EXPECT_EQ((std::vector<std::string>{"Soldier", "Generic", "Vehicle", "Terrain", "Grenade", "Weapon", "Goal",
                                        "Water", "Grass", "Tree", "Flag", "ControlPoint"}),
              static_cast<const DropDown*>(editor.GetWidget(101))->GetItems());
    EXPECT_EQ(6u, editor.GetWidget(107)->GetBarCount());
    // The cast is not checked at run time. It relies on widget 302 being a sprite, which the test
    // of the shipped ids confirms, as it does for drop-down 101.
    EXPECT_EQ(3, static_cast<const Sprite*>(editor.GetWidget(302))->GetFrameCount());
    Menu missions;
    ASSERT_TRUE(missions.Load("data\\menu\\Missions.txt"));
    // Shipped hidden, so it is out of sight until something shows it.
    EXPECT_TRUE(missions.GetWidget(9)->IsHidden());
    for (int id = 601; id <= 604; ++id) EXPECT_EQ(50u, missions.GetWidget(id)->GetBarCount());
}

}  // namespace
