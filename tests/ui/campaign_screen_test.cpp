// The campaign screen: mission_data.txt read and damaged, the layout
// formulas, and the page flows a player clicks through: new profile,
// deleting one, scrolling missions, sharing slider points, choosing a
// mission and leaving.
#include <fstream>
#include <string>
#include <vector>

#include "core/helpers/data_text.h"
#include "core/screens/screen_stack.h"
#include "core_draw/settings_apply.h"
#include "gfx/models/model_startup.h"
#include "physics/collision_debug_draw.h"
#include "physics/collision_pools.h"
#include "screens_test_support.h"
#include "ui/menu/menu.h"
#include "ui/screens/campaign.h"
#include "ui/screens/campaign_ids.h"
#include "ui/screens/mission_data.h"

namespace {

// DirectInput's scan code for the Escape key, in the numbering TapScreenKey takes.
constexpr int kDikEscape = 1;

// good is the expected return value. counts follows the game types, 0 Objective, 1 Slayer and 2
// Flag, whatever order the sections have in the text.
struct MissionDataCase {
    const char* name;
    const char* text;
    bool good;
    size_t counts[3];
};

// A section is its name, a cnt line, one heading line that is skipped, then cnt lines of four
// fields split by tabs or commas. A bad line makes the result false but doesn't end the reading:
// in "path out of the folder" two lines are refused and the third is still kept. An absent section
// is no error, so even an empty text is good.
TEST(MissionDataTest, ReadsSectionsAndRefusesDamagedLines) {
    const MissionDataCase cases[] = {
        {"all three", "Flag\ncnt:\t1\nh\nf.txt\tf.png\tTwo Hills\t0\n"
                      "Objective\ncnt:\t2\nh\nm1.txt\tt1.png\tThe Ridge\t0\nm2.txt,t2.png,(Raise an Army),1.5\n"
                      "Slayer\ncnt: 1\nh\ns.txt\ts.png\tOpen Field\t9000\n",
         true, {2, 1, 1}},
        {"missing section", "Objective\ncnt:\t1\nh\nm.txt\tt.png\tOnly\t0\n", true, {1, 0, 0}},
        {"CR LF", "Objective\r\ncnt:\t1\r\nh\r\nm.txt\tt.png\tRidge\t0\r\n", true, {1, 0, 0}},
        {"path out of the folder", "Objective\ncnt:\t3\nh\n..\\x.txt\tt.png\tA\t0\nm.txt\tC:\\t.png\tB\t0\nok.txt\tt.png\tC\t0\n",
         false, {1, 0, 0}},
        {"sub-folder refused", "Slayer\ncnt:\t1\nh\nsub\\m.txt\tt.png\tA\t0\n", false, {0, 0, 0}},
        {"too few fields", "Objective\ncnt:\t2\nh\nm.txt\tt.png\n\n", false, {0, 0, 0}},
        {"value not a number", "Flag\ncnt:\t1\nh\nm.txt\tt.png\tA\tlots\n", false, {0, 0, 0}},
        {"count beyond the file", "Objective\ncnt:\t5\nh\nm.txt\tt.png\tA\t0\n", false, {1, 0, 0}},
        {"count without number", "Objective\ncnt:\nh\nm.txt\tt.png\tA\t0\n", false, {0, 0, 0}},
        {"huge count", "Objective\ncnt:\t2000000000\nh\nm.txt\tt.png\tA\t0\n", false, {1, 0, 0}},
        {"empty file", "", true, {0, 0, 0}},
    };
    for (const MissionDataCase& c : cases) {
        DataTextReader in(c.name, c.text);
        // Declared inside the loop, so each case counts from empty lists.
        std::vector<MissionLine> lists[kMissionGameTypes];
        // The count in the text is only a claim. With 2000000000 announced and one line present,
        // the reader has to stop at the end of the text, keep that one entry and return false.
        EXPECT_EQ(c.good, ReadMissionData(in, lists)) << c.name;
        for (int t = 0; t < kMissionGameTypes; ++t) EXPECT_EQ(c.counts[t], lists[t].size()) << c.name << " type " << t;
    }
    DataTextReader in("names", "Objective\ncnt:\t1\nh\nm1.txt\tt1.png\tHold the Line\t12.5\n");
    std::vector<MissionLine> lists[kMissionGameTypes];
    ASSERT_TRUE(ReadMissionData(in, lists));
    ASSERT_EQ(1u, lists[0].size());
    // The data holds bare file names and the reader puts the folder in front, which is why names
    // that carry a folder of their own are refused above.
    EXPECT_EQ("data\\levels\\m1.txt", lists[0][0].levelPath);
    EXPECT_EQ("data\\menu\\t1.png", lists[0][0].tilePath);
    EXPECT_EQ("Hold the Line", lists[0][0].title) << "spaces stay inside the title";
    EXPECT_FLOAT_EQ(12.5f, lists[0][0].value);
}

TEST(MissionDataTest, ShippedListIsWhole) {
    // The data paths are relative, so the working directory stays at the source tree for the
    // reader and for the DataFileExists checks alike.
    ScopedWorkingDir tree(SourceTreeRoot());
    DataTextReader in;
    ASSERT_TRUE(in.Open("data\\menu\\mission_data.txt"));
    std::vector<MissionLine> lists[kMissionGameTypes];
    EXPECT_TRUE(ReadMissionData(in, lists));
    EXPECT_EQ(4u, lists[0].size()) << "the four campaign missions";
    EXPECT_GE(lists[1].size(), 1u);
    EXPECT_GE(lists[2].size(), 1u);
    for (const auto& list : lists)
        for (const MissionLine& m : list) {
            EXPECT_TRUE(DataFileExists(m.tilePath)) << m.tilePath << " (made by the build)";
            EXPECT_FALSE(m.title.empty());
        }
    for (const MissionLine& m : lists[1]) EXPECT_GT(m.value, 0.0f) << m.title << ": a Slayer game needs a time limit";
}

// Runs a real CCampaign on the screen stack with models and collision available, since its pages
// lead on to the title and to a game. The tests act through clicks, keys and stepped frames, then
// look at the screen, its menus and g_Profiles.
class CampaignTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        // A fatal failure in SetUp makes googletest skip the test body.
        ASSERT_TRUE(MenuDataPresent());
        // As at start-up: the title's scene and the game the pages lead to
        // load their models (without the pools every model failed to load
        // after its textures were read).
        CreateModelNodePool();
        CreateCollisionPools();
    }
    // Screens go first because they still use models and collision data. The pools go after the
    // model cache, and the base class closes last what it opened first.
    void TearDown() override {
        ShutdownScreens();
        ReleaseCollisionDrawResources();
        ClearModelCache();
        DestroyCollisionPools();
        ScreensTest::TearDown();
    }
    // Pushes a new screen and lets its page settle, so that the widgets can be clicked. The stack
    // takes the pointer, and the tests don't delete it. The menu is looked up by GetPage, not by
    // the page argument, because the screen may open on another page than the one asked for.
    CCampaign* Open(int page, int profile, int type) {
        auto* screen = new CCampaign(page, profile, type);
        PushScreen(screen);
        Menu* menu = screen->GetPageMenu(screen->GetPage());
        if (menu) SettleMenu(*screen, *menu);
        return screen;
    }
    // Writes a list with the given number of Objective missions, one Slayer mission and no Flag
    // section. The name is fixed, so a second call in the same test replaces the first list.
    std::string WriteMissionData(int objectives) {
        std::string text = "Objective\ncnt:\t" + std::to_string(objectives) + "\nlevel\ttile\ttitle\tvalue\n";
        for (int i = 0; i < objectives; ++i) text += "m" + std::to_string(i) + ".txt\ttile_mission01.png\tM" + std::to_string(i) + "\t0\n";
        text += "Slayer\ncnt:\t1\nh\ns.txt\ttile_slayer01.png\tS\t9000\n";
        const std::string path = m_scratch.File("missions.txt");
        // The temporary stream closes at the end of this statement, so the file is complete before
        // its path is returned.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    static void TypeName(CScreen& screen, const std::string& text) {
        Type(text);
        // One frame per character and two to spare, so "Rook" gets six frames before the test goes
        // on.
        for (size_t i = 0; i < text.size() + 2; ++i) StepScreen(screen);
    }
    // googletest builds a new fixture for each test, so lists written here don't reach the next
    // one.
    ScratchDir m_scratch;
};

TEST_F(CampaignTest, LayoutFormulasFollowTheAnchors) {
    AddProfiles(1);
    CCampaign* c = Open(CCampaign::kPageProfiles, -1, 0);
    const Widget* left = c->GetPageMenu(2)->GetWidget(kIdLeftColumn);
    const Widget* right = c->GetPageMenu(2)->GetWidget(kIdRightColumn);
    ASSERT_TRUE(left && right);
    struct Case {
        int index;
        const Widget* anchor;
        int row;
    };
    // Profile boxes fill two columns from left to right. Index 5 is in the right column, row 2,
    // which puts it 2 * 138 = 276 below that column's first box.
    for (const Case& k : {Case{0, left, 0}, Case{1, right, 0}, Case{2, left, 1}, Case{5, right, 2}}) {
        const ScreenPoint p = c->ProfileBoxPosition(k.index);
        EXPECT_FLOAT_EQ(k.anchor->GetX() - 175.0f, p.x) << k.index;
        EXPECT_FLOAT_EQ(k.anchor->GetY() - 64.0f + 138.0f * k.row, p.y) << k.index;
    }
    const Menu& missions = *c->GetPageMenu(4);
    // Tiles stand three to a row in two rows. Tile 4 hangs on anchor 2 + 4 % 3 = 3 and lies one
    // row, 180, lower; tile 10 is six further and lands on the same spot.
    for (int k : {0, 1, 2, 3, 4, 5}) {
        const Widget* anchor = missions.GetWidget(2 + k % 3);
        const ScreenPoint p = c->MissionTilePosition(k), again = c->MissionTilePosition(k + 6);
        EXPECT_FLOAT_EQ(anchor->GetX() - 75.0f, p.x) << k;
        EXPECT_FLOAT_EQ(anchor->GetY() - 75.0f + 180.0f * (k / 3), p.y) << k;
        EXPECT_FLOAT_EQ(p.x, again.x) << "tile " << k + 6 << " takes the place of tile " << k;
        EXPECT_FLOAT_EQ(p.y, again.y);
    }
    for (int d = 0; d < 3; ++d) {
        const Widget* anchor = missions.GetWidget(10 + d);
        EXPECT_FLOAT_EQ(anchor->GetX() - 32.0f, c->DifficultyIconPosition(d).x);
        EXPECT_FLOAT_EQ(anchor->GetY() - 32.0f, c->DifficultyIconPosition(d).y);
    }
    // A missing anchor puts things at the origin.
    c->GetPageMenu(4)->RemoveWidget(3);
    // Tile 1 hangs on anchor 2 + 1 % 3 = 3, the widget just removed.
    EXPECT_FLOAT_EQ(0.0f, c->MissionTilePosition(1).x);
    EXPECT_FLOAT_EQ(0.0f, c->MissionTilePosition(1).y);
}

// Follows a new profile from the button through the typed name to the missions page. The profile
// exists as soon as OK is clicked, while the change of page waits for the closing animation.
TEST_F(CampaignTest, NewProfileByTypingItsName) {
    CCampaign* c = Open(CCampaign::kPageProfiles, -1, 0);
    Menu& page = *c->GetPageMenu(CCampaign::kPageProfiles);
    ClickWidgetOf(*c, page, kIdNewProfile);
    EXPECT_EQ(CCampaign::kModeNewName, c->GetProfileMode());
    EXPECT_FALSE(page.GetWidget(kIdNewName)->IsHidden());
    TypeName(*c, "Rook");
    ClickWidgetOf(*c, page, kIdNewNameOk);
    ASSERT_EQ(1u, g_Profiles.size());
    EXPECT_EQ("Rook", g_Profiles[0].name);
    EXPECT_EQ(CCampaign::kModeChoose, c->GetProfileMode());
    ASSERT_NE(nullptr, page.GetWidget(kIdProfileBoxBase));
    // A new profile gets an entry for each mission of each game type, with just the first of each
    // type unlocked. The sizes must agree with the screen's lists, because both are indexed by the
    // same mission number.
    for (int t = 0; t < 3; ++t) {
        ASSERT_EQ(c->GetMissions(t).size(), g_Profiles[0].missions[t].size()) << t;
        for (size_t m = 0; m < g_Profiles[0].missions[t].size(); ++m)
            EXPECT_EQ(m == 0, g_Profiles[0].missions[t][m].unlocked) << "type " << t << " mission " << m;
    }
    // The page closes, then the missions page opens for the new profile.
    EXPECT_EQ(CCampaign::kPageMissions, c->GetNextPage());
    // GetNextPage changed with the click, but GetPage follows only after these frames.
    SettleMenu(*c, page);
    EXPECT_EQ(CCampaign::kPageMissions, c->GetPage());
    EXPECT_EQ(0, c->GetProfileIndex());
    // Back on the profile page, a new campaign screen shows level 1.
    delete new CCampaign(CCampaign::kPageProfiles, -1, 0);
    // The screen above was built and deleted without being pushed or stepped, so its constructor
    // alone must have set this.
    EXPECT_FLOAT_EQ(1.0f, g_Profiles[0].statistic);
}

TEST_F(CampaignTest, EmptyNameOrCancelMakesNoProfile) {
    CCampaign* c = Open(CCampaign::kPageProfiles, -1, 0);
    Menu& page = *c->GetPageMenu(CCampaign::kPageProfiles);
    ClickWidgetOf(*c, page, kIdNewProfile);
    // A name of nothing but spaces counts as empty: OK closes the entry without adding a profile.
    TypeName(*c, "   ");
    ClickWidgetOf(*c, page, kIdNewNameOk);
    EXPECT_TRUE(g_Profiles.empty());
    EXPECT_EQ(CCampaign::kModeChoose, c->GetProfileMode());
    ClickWidgetOf(*c, page, kIdNewProfile);
    TypeName(*c, "Kit");
    TapScreenKey(*c, kDikEscape);
    EXPECT_TRUE(g_Profiles.empty()) << "Escape cancels the name";
    EXPECT_EQ(CCampaign::kModeChoose, c->GetProfileMode());
    ClickWidgetOf(*c, page, kIdNewProfile);
    // The name box must start empty again. Text left from the cancelled round would make the name
    // below "KitKit".
    TypeName(*c, "Kit");
    TapScreenKey(*c, 28);  // Enter confirms
    ASSERT_EQ(1u, g_Profiles.size());
    EXPECT_EQ("Kit", g_Profiles[0].name);
}

TEST_F(CampaignTest, DeletingRenumbersTheBoxesAfter) {
    AddProfiles(5);
    CCampaign* c = Open(CCampaign::kPageProfiles, -1, 0);
    Menu& page = *c->GetPageMenu(CCampaign::kPageProfiles);
    // Taken before the deletion, as the places that the later boxes should move into.
    const ScreenPoint place2 = c->ProfileBoxPosition(2), place3 = c->ProfileBoxPosition(3);
    ClickWidgetOf(*c, page, kIdDeleteMode);
    EXPECT_EQ(CCampaign::kModeChooseDelete, c->GetProfileMode());
    EXPECT_TRUE(page.GetWidget(kIdNewProfile)->IsHidden());
    ClickWidgetOf(*c, page, kIdProfileBoxBase + 2);
    EXPECT_EQ(CCampaign::kModeConfirmDelete, c->GetProfileMode());
    EXPECT_EQ(2, c->GetProfileIndex());
    ClickWidgetOf(*c, page, kIdDeleteConfirm);
    ASSERT_EQ(4u, g_Profiles.size());
    // The old index 3 has become index 2.
    EXPECT_EQ("D", g_Profiles[2].name);
    // Box ids are the base plus the profile index, so with four profiles left the highest one is
    // out of use.
    EXPECT_EQ(nullptr, page.GetWidget(kIdProfileBoxBase + 4));
    const Widget* moved2 = page.GetWidget(1001);
    const Widget* moved3 = page.GetWidget(1002);
    ASSERT_TRUE(moved2 && moved3);
    // Boxes after the deleted one move up a place: the old profile 3 now stands where 2 was, and
    // the old 4 where 3 was.
    EXPECT_FLOAT_EQ(place2.x, moved2->GetX());
    EXPECT_FLOAT_EQ(place2.y, moved2->GetY());
    EXPECT_FLOAT_EQ(place3.x, moved3->GetX());
    EXPECT_FLOAT_EQ(place3.y, moved3->GetY());
    EXPECT_EQ(CCampaign::kModeChoose, c->GetProfileMode());

    // Deleting the last profile leaves a valid current profile.
    ClickWidgetOf(*c, page, kIdDeleteMode);
    ClickWidgetOf(*c, page, kIdProfileBoxBase + 3);
    ClickWidgetOf(*c, page, kIdDeleteConfirm);
    ASSERT_EQ(3u, g_Profiles.size());
    // Index 3 was current and is gone, so the index is pulled back to the new last profile, 2.
    EXPECT_EQ(2, c->GetProfileIndex());
}

// Goes through the delete modes one level at a time, checking that each way back leads to the mode
// before it and deletes nothing.
TEST_F(CampaignTest, DeleteModeBacksOut) {
    AddProfiles(2);
    CCampaign* c = Open(CCampaign::kPageProfiles, -1, 0);
    Menu& page = *c->GetPageMenu(CCampaign::kPageProfiles);
    struct Step {
        int click;  // widget id, or -1 for Escape
        int modeAfter;
    };
    const Step steps[] = {{kIdDeleteMode, CCampaign::kModeChooseDelete}, {kIdProfileBoxBase + 1, CCampaign::kModeConfirmDelete},
                          {kIdDeleteBack, CCampaign::kModeChooseDelete}, {-1, CCampaign::kModeChoose},
                          {kIdDeleteMode, CCampaign::kModeChooseDelete}, {kIdDeleteCancel, CCampaign::kModeChoose}};
    // The steps form one chain: each starts in the mode the previous one left, so they can't be
    // reordered.
    for (const Step& s : steps) {
        // In the choosing mode Escape ends just the deletion. With no deletion under way the same
        // key leaves the screen.
        if (s.click < 0) TapScreenKey(*c, kDikEscape);
        else ClickWidgetOf(*c, page, s.click);
        EXPECT_EQ(s.modeAfter, c->GetProfileMode()) << "after " << s.click;
    }
    EXPECT_EQ(2u, g_Profiles.size());
    EXPECT_FALSE(page.GetWidget(kIdDeleteMode)->IsHidden());
    EXPECT_EQ(CCampaign::kPageProfiles, c->GetPage());
}

TEST_F(CampaignTest, SevenMissionsScrollBySix) {
    AddProfiles(1);
    CCampaign* c = Open(CCampaign::kPageMissions, 0, 0);
    // Replaces the list after the screen was built. The profile's unlock entries must then be
    // extended to seven missions, and the page filled again, before the tiles match the new list.
    ASSERT_TRUE(c->LoadMissionData(WriteMissionData(7)));
    c->ExtendProfileUnlocks(0);
    c->FillMissionPage(0, 0);
    Menu& page = *c->GetPageMenu(CCampaign::kPageMissions);
    // Collects the tile numbers showing across all three game types, so a tile of another type
    // left visible would spoil the comparison too.
    auto visibleTiles = [&] {
        std::vector<int> shown;
        for (int t = 0; t < 3; ++t)
            for (const MissionEntry& m : c->GetMissions(t))
                if (!m.tile->IsHidden()) shown.push_back(m.tile->GetId() - kIdMissionTileBase);
        return shown;
    };
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4, 5}), visibleTiles());
    struct Step {
        int click, scrollAfter;
        std::vector<int> tiles;
    };
    // Seven missions make two views, tiles 0 to 5 and tile 6 alone. The repeated clicks check both
    // ends, where the scroll stays at 1 or at 0.
    const Step steps[] = {{kIdNextSix, 1, {6}}, {kIdNextSix, 1, {6}}, {kIdPreviousSix, 0, {0, 1, 2, 3, 4, 5}},
                          {kIdPreviousSix, 0, {0, 1, 2, 3, 4, 5}}};
    for (const Step& s : steps) {
        ClickWidgetOf(*c, page, s.click);
        EXPECT_EQ(s.scrollAfter, c->GetMissionScroll());
        EXPECT_EQ(s.tiles, visibleTiles());
    }
    ClickWidgetOf(*c, page, kIdNextSix);
    // One more frame runs before the tile's place is read. Tile 6 takes place 6 % 6 = 0.
    StepScreen(*c, 0.016f, true);
    const MissionEntry& seventh = c->GetMissions(0)[6];
    EXPECT_FLOAT_EQ(c->MissionTilePosition(0).x, seventh.tile->GetX()) << "drawn at the place of tile 0";
    EXPECT_FLOAT_EQ(c->MissionTilePosition(0).y, seventh.tile->GetY());
}

// The four sliders share a fixed total. This drags one past what is left and expects that slider
// to give way, not the others.
TEST_F(CampaignTest, SlidersShareFiftyPoints) {
    AddProfiles(1);
    CCampaign* c = Open(CCampaign::kPageMissions, 0, 0);
    Menu& page = *c->GetPageMenu(CCampaign::kPageMissions);
    // These add up to 50, so no points are free when the drag starts.
    const int start[4] = {20, 10, 15, 5};
    for (int i = 0; i < 4; ++i) page.GetWidget(kIdPointSliderBase + i)->SetValue(start[i]);
    Widget* slider = page.GetWidget(602);
    const float step = slider->GetWidth() / static_cast<float>(slider->GetBarCount());
    const int y = static_cast<int>(slider->GetY() + slider->GetHeight() / 2);
    // Half a step further in aims at the middle of a bar, so cutting the position to whole pixels
    // doesn't land on a neighbour.
    MoveMouse(static_cast<int>(slider->GetX() + step * 10.5f), y);
    StepScreen(*c);
    SetLeft(true);
    // The button going down gets a frame of its own before the mouse moves; otherwise press and
    // move would arrive together.
    StepScreen(*c);
    // Aims 20 steps higher, at 30. That would bring the sum to 70, which is 20 too many, so the
    // slider ends at 10 again.
    MoveMouse(static_cast<int>(slider->GetX() + step * 30.5f), y);
    StepScreen(*c);
    SetLeft(false);
    StepScreen(*c);
    int sum = 0;
    for (int i = 0; i < 4; ++i) sum += page.GetWidget(kIdPointSliderBase + i)->GetValue();
    EXPECT_EQ(50, sum) << "the moved slider is pulled back";
    EXPECT_EQ(10, slider->GetValue());
    // The corrected value is what the profile stores, not the one the mouse pointed at.
    EXPECT_EQ(10, g_Profiles[0].pageState[1]);
}

// Clicks a locked mission, then an open one, and follows the open one through the closing page
// into the game.
TEST_F(CampaignTest, ChoosingAMissionStartsTheGame) {
    AddProfiles(2);
    CCampaign* c = Open(CCampaign::kPageMissions, 1, 0);
    Menu& page = *c->GetPageMenu(CCampaign::kPageMissions);
    StepScreen(*c, 0.016f, true);
    // The second mission serves as the locked one, so the list has to hold at least two.
    ASSERT_GE(c->GetMissions(0).size(), 2u);
    // A closed mission does nothing.
    ClickWidgetOf(*c, page, c->GetMissions(0)[1].tile->GetId());
    // With nothing chosen, the next page is still the current one.
    EXPECT_EQ(CCampaign::kPageMissions, c->GetNextPage());
    ClickWidgetOf(*c, page, c->GetMissions(0)[0].tile->GetId());
    EXPECT_EQ(CCampaign::kStartGame, c->GetNextPage());
    EXPECT_EQ("CCampaign", GetCurrentScreenName()) << "the page closes first";
    SettleMenu(*c, page);
    EXPECT_EQ("CGame", GetCurrentScreenName());
    // The campaign screen is read after CGame has taken its place, so it must not be deleted
    // before the last check.
    EXPECT_EQ("data\\levels\\mission01.txt", c->GetSelectedMission().levelPath);
    EXPECT_EQ(0, c->GetMissionIndex());
    EXPECT_EQ(1, c->GetProfileIndex());
}

// A resolution chosen in the options: the mission page's anchors, the
// options' buttons and the profile boxes stand at their fractions of the
// new size, where the player's clicks land.
TEST_F(CampaignTest, PagesFollowANewDisplaySize) {
    AddProfiles(2);
    CCampaign* c = Open(CCampaign::kPageMissions, 1, 0);
    StepScreen(*c, 0.016f, true);
    // The pointers are kept across the change of size: the same widgets must be moved, not
    // replaced by new ones.
    const Widget* anchor = c->GetPageMenu(CCampaign::kPageMissions)->GetWidget(kIdTileColumnBase);
    const Widget* done = c->GetOptions().GetPage(OptionsMenu::kPageMain)->GetWidget(kIdBack);
    const Widget* box = c->GetPageMenu(CCampaign::kPageProfiles)->GetWidget(kIdProfileBoxBase + 1);
    ASSERT_TRUE(anchor && done && box);
    // The old places are copied out, because the widgets report the new ones after ApplySettings.
    const float anchorX = anchor->GetX(), anchorY = anchor->GetY(), doneX = done->GetX(), boxX = box->GetX();

    g_Settings.resolutionIndex = 3;
    ApplySettings();
    ASSERT_EQ(1280, GfxGetSetup()->width);
    ASSERT_EQ(768, GfxGetSetup()->height);
    // The width grows from 1024 to 1280, a factor of 1.25, so an anchor at 400 goes to 500. The
    // height stays 768, and y with it.
    EXPECT_NEAR(anchorX * 1280.0f / 1024.0f, anchor->GetX(), 1.0f);
    EXPECT_NEAR(anchorY, anchor->GetY(), 1.0f);
    EXPECT_NEAR(doneX * 1280.0f / 1024.0f, done->GetX(), 1.0f);
    const ScreenPoint at = c->ProfileBoxPosition(1);
    EXPECT_NE(boxX, at.x) << "the box's anchor moved";
    // Boxes are placed relative to an anchor, so they need a fresh position once it has moved. One
    // left at its old place would miss the player's click.
    EXPECT_FLOAT_EQ(at.x, box->GetX());
    EXPECT_FLOAT_EQ(at.y, box->GetY());
}

// First checks where the constructor lands for valid and invalid arguments, then the step from the
// game types to the missions.
TEST_F(CampaignTest, GameTypePageAndReturns) {
    struct Case {
        // Start page and profile as asked for, then as the screen corrects them. With no profile
        // it falls back to the profiles page; an index that is -1 or too high becomes 0.
        int profiles, startPage, profileArg, wantPage, wantProfile;
    };
    const Case cases[] = {
        {2, CCampaign::kPageGameTypes, -1, CCampaign::kPageGameTypes, 0},  // end of a game
        {0, CCampaign::kPageGameTypes, -1, CCampaign::kPageProfiles, 0},   // no profile to show
        {0, CCampaign::kPageMissions, 0, CCampaign::kPageProfiles, 0},
        {2, CCampaign::kPageMissions, 1, CCampaign::kPageMissions, 1},     // mission complete
        {2, CCampaign::kPageMissions, 7, CCampaign::kPageMissions, 0},     // no such profile
    };
    for (const Case& k : cases) {
        // g_Profiles is global, so without this the profiles of one case would add to the next.
        g_Profiles.clear();
        AddProfiles(k.profiles);
        // Neither pushed nor stepped: the constructor alone has to settle on the page and the
        // profile.
        CCampaign c(k.startPage, k.profileArg, 0);
        EXPECT_EQ(k.wantPage, c.GetPage()) << k.startPage << " with " << k.profiles;
        EXPECT_EQ(k.wantProfile, c.GetProfileIndex());
    }
    g_Profiles.clear();
    AddProfiles(1);
    CCampaign* c = Open(CCampaign::kPageGameTypes, -1, 0);
    // The game type buttons are numbered from the base in the order of the types, so the second
    // one is Slayer.
    ClickWidgetOf(*c, *c->GetPageMenu(CCampaign::kPageGameTypes), kIdGameTypeBase + 1);
    EXPECT_EQ(CCampaign::kPageMissions, c->GetPage()) << "at once, without the close animation";
    EXPECT_EQ(1, c->GetGameType());
    EXPECT_EQ("Slayer", c->GetPageMenu(CCampaign::kPageMissions)->GetWidget(kIdMissionPageTitle)->GetText());
    const double before = g_Profiles[0].playTime;
    // These are the frames whose time must be added to the profile.
    SettleMenu(*c, *c->GetPageMenu(CCampaign::kPageMissions));
    EXPECT_GT(g_Profiles[0].playTime, before) << "time on the missions page counts";
}

TEST_F(CampaignTest, TheMissionsPageLeadsToTheGameTypesAndOn) {
    AddProfiles(1);
    // The title's way in: a profile leads to the first game type's missions.
    CCampaign* c = Open(CCampaign::kPageMissions, 0, 0);
    Menu& missions = *c->GetPageMenu(CCampaign::kPageMissions);
    StepScreen(*c, 0.016f, true);
    ClickWidgetOf(*c, missions, kIdMissionGameTypes);
    EXPECT_EQ(CCampaign::kPageGameTypes, c->GetNextPage());
    EXPECT_EQ(CCampaign::kPageMissions, c->GetPage()) << "the page closes first";
    SettleMenu(*c, missions);
    // An ASSERT, because the clicks that follow go to this page's widgets and would mean nothing
    // on another.
    ASSERT_EQ(CCampaign::kPageGameTypes, c->GetPage());
    Menu& types = *c->GetPageMenu(CCampaign::kPageGameTypes);
    // The page has only just opened, so it settles before its buttons are clicked.
    SettleMenu(*c, types);
    ClickWidgetOf(*c, types, kIdGameTypeBase + 2);
    ASSERT_EQ(CCampaign::kPageMissions, c->GetPage());
    EXPECT_EQ(2, c->GetGameType());
    EXPECT_EQ("Flag", missions.GetWidget(kIdMissionPageTitle)->GetText());
    SettleMenu(*c, missions);
    // The first mission of a type is unlocked from the start, so this Flag tile can be clicked
    // although no mission has been completed.
    ClickWidgetOf(*c, missions, c->GetMissions(2)[0].tile->GetId());
    SettleMenu(*c, missions);
    EXPECT_EQ("CGame", GetCurrentScreenName());
    EXPECT_EQ("data\\levels\\flag01.txt", c->GetSelectedMission().levelPath);
}

// There are no profiles and no deletion under way, so Escape means leaving. The title appears only
// after the page has closed.
TEST_F(CampaignTest, BackLeavesForTheTitle) {
    CCampaign* c = Open(CCampaign::kPageProfiles, -1, 0);
    TapScreenKey(*c, kDikEscape);
    EXPECT_EQ(CCampaign::kLeaveToTitle, c->GetNextPage());
    SettleMenu(*c, *c->GetPageMenu(CCampaign::kPageProfiles));
    EXPECT_EQ("CTitle", GetCurrentScreenName());
}

// Building the screen the first time puts a copy of the profile page into the player's documents.
// Later screens read that copy and must leave it as the player has it.
TEST_F(CampaignTest, ProfilePageIsThePlayersCopy) {
    {
        CCampaign c(CCampaign::kPageProfiles, -1, 0);
    }
    const std::string copy = m_documents.Path() + "/Tarvels/Profile.txt";
    ASSERT_FALSE(ReadWholeFile(copy).empty()) << "copied from the template";
    // An extra line end makes the copy differ from the template without changing what the page
    // holds, so overwriting would show.
    std::ofstream(copy, std::ios::binary | std::ios::app) << "\n";
    const std::string edited = ReadWholeFile(copy);
    {
        CCampaign c(CCampaign::kPageProfiles, -1, 0);
        // The page must still load from the edited copy, with its widgets in place.
        EXPECT_NE(nullptr, c.GetPageMenu(2)->GetWidget(kIdNewProfile));
    }
    EXPECT_EQ(edited, ReadWholeFile(copy)) << "an existing copy is never overwritten";
}

}  // namespace
