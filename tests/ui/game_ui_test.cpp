// The in-game HUD: what the status slots show, the clock and radar maths,
// and the pause, game-over and ending pages driven by real input.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "ai/bot_director.h"
#include "core/screens/screen_stack.h"
#include "screens_test_support.h"
#include "ui/hud/game_ui.h"
#include "ui/menu/menu.h"
#include "world/fake_player_body.h"
#include "world/game_camera.h"
#include "world/world.h"

namespace {

// The key code TapEscape passes to SetKey, for the press and for the release.
constexpr int kKeyEscape = 1;

// Each row gets a fresh body, so no field carries over from the row before. Health is cut, not
// rounded: 57.9 reads "57".
TEST(HudStatusTest, SlotsShowHealthGrenadesAndAmmunition) {
    struct Case {
        const char* name;
        float health;
        bool armed;
        int clip, clipSize, grenades;
        bool reloading;
        const char* healthText;
        const char* grenadeText;
        const char* ammoText;
    };
    // The separator tells an empty weapon from no weapon: with a weapon the text is clip, colon,
    // clip size, even at "0 : 1", while an unarmed body gives "0 / 0".
    const Case cases[] = {
        {"full", 100.0f, true, 30, 30, 2, false, "100", "2", "30 : 30"},
        {"fractions are cut", 57.9f, true, 9, 30, 0, false, "57", "0", "9 : 30"},
        {"empty clip, reloading", 12.0f, true, 0, 1, 4, true, "12", "4", "0 : 1"},
        {"no weapon", 100.0f, false, 0, 0, 1, false, "100", "1", "0 / 0"},
        {"dead", 0.0f, true, 5, 30, 0, false, "0", "0", "5 : 30"},
    };
    for (const Case& c : cases) {
        // The checks below do not say which row they belong to, so the trace adds the row's name
        // to a failure.
        SCOPED_TRACE(c.name);
        FakePlayerBody body;
        body.health = c.health;
        body.hasWeapon = c.armed;
        body.clip = c.clip;
        body.clipSize = c.clipSize;
        body.grenades = c.grenades;
        body.reloading = c.reloading;
        const HudStatusTexts texts = BuildStatusTexts(&body);
        EXPECT_EQ(c.healthText, texts.health);
        EXPECT_EQ(c.grenadeText, texts.grenades);
        EXPECT_EQ(c.ammoText, texts.ammo);
        EXPECT_EQ(c.reloading, texts.reloading);
    }
    EXPECT_TRUE(BuildStatusTexts(nullptr).health.empty()) << "no local player, no texts";
}

TEST(HudStatusTest, LostLimbsCrossTheirSlots) {
    FakePlayerBody body;
    // The list holds the bones the body still has, so a slot is crossed because its bone is absent
    // from it. Slot 1 stays clear with these two present, while 0 and 2 miss theirs.
    body.bones = {"Chest", "LLowerArm"};
    const HudStatusTexts texts = BuildStatusTexts(&body);
    EXPECT_TRUE(texts.crossed[0]) << "no head";
    EXPECT_FALSE(texts.crossed[1]);
    EXPECT_TRUE(texts.crossed[2]) << "no right forearm";
}

// Seconds are cut and negative time counts as zero. Minutes do not roll over into hours: 3725 s is
// 62 * 60 + 5, so the text is "62:5".
TEST(HudStatusTest, ClockShowsMinutesAndSecondsWithoutLeadingZeros) {
    const struct {
        float seconds;
        const char* text;
    } cases[] = {{125.0f, "2:5"}, {0.0f, "0:0"}, {-4.0f, "0:0"}, {59.5f, "0:59"}, {600.0f, "10:0"}, {3725.0f, "62:5"}};
    for (const auto& c : cases) EXPECT_EQ(c.text, FormatClock(c.seconds)) << c.seconds;
}

TEST(HudStatusTest, RadarBlipsTurnWithThePlayerAndStopAtTheRim) {
    const Vector3 player{100.0f, 100.0f, 0.0f};
    const Vector3 facingX{1.0f, 0.0f, 0.0f};
    struct Case {
        Vector3 soldier;
        Vector3 facing;
        float distance;
    };
    // The first soldier stands 10 away on the ground and 5 higher; the expected distance is 10,
    // not 11.2, so height does not count. The second is 300 away and is held at 70. The third
    // stands on the player, where there is no direction to normalise, and must land at the centre.
    const Case cases[] = {
        {{110.0f, 100.0f, 5.0f}, facingX, 10.0f},
        {{100.0f, 400.0f, 0.0f}, facingX, 70.0f},  // far away: on the rim
        {{100.0f, 100.0f, 0.0f}, facingX, 0.0f},
    };
    for (const Case& c : cases) {
        const RadarBlip blip = PlaceRadarBlip(player, c.facing, c.soldier, 2);
        // Only the distance from the centre is compared here, because the turning is checked by
        // the loop below. Kind must come through unchanged, and a new blip starts with a life of
        // 1.
        EXPECT_NEAR(c.distance, std::hypot(blip.x, blip.y), 1e-3f);
        EXPECT_EQ(2, blip.kind);
        EXPECT_EQ(1.0f, blip.life);
    }
    // A soldier straight ahead is drawn above the centre, whichever way the
    // player faces.
    const Vector3 facings[] = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {-0.6f, -0.8f, 0.0f}};
    // The soldier is put 20 units along the facing, so the facings must have length 1. For (-0.6,
    // -0.8) he stands at (88, 84), and the blip must still be at about (0, -20).
    for (const Vector3& f : facings) {
        const RadarBlip ahead = PlaceRadarBlip(player, f, Vector3{player.x + 20 * f.x, player.y + 20 * f.y, 0}, 1);
        EXPECT_NEAR(0.0f, ahead.x, 1e-3f);
        EXPECT_NEAR(20.0f, std::fabs(ahead.y), 1e-3f);
        EXPECT_LT(ahead.y, 0.0f) << "ahead is up the screen";
    }
}

// The HUD over an empty world on the null device.
class GameUiTest : public ScreensTest {
protected:
    // The world is made before the HUD, which takes a plain pointer to it. The camera is a global,
    // so it is reset before it is pointed at this test's objects.
    void SetUp() override {
        ScreensTest::SetUp();
        world = std::make_unique<World>(nullptr, MakeBotDirector());
        ui = std::make_unique<CGameUI>(world.get(), nullptr);
        g_GameCamera.Reset();
        g_GameCamera.SetHud(ui.get());
        g_GameCamera.SetWorld(world.get());
    }
    // The HUD goes before the world it points to. The camera outlives the test, so both its
    // pointers are set to null, or a later use would reach freed objects.
    void TearDown() override {
        ui.reset();
        world.reset();
        g_GameCamera.Reset();
        g_GameCamera.SetHud(nullptr);
        g_GameCamera.SetWorld(nullptr);
        ScreensTest::TearDown();
    }
    // One game frame: input and screens through the fixture's Frame(), then the HUD. The dt
    // reaches only the HUD's Update, so a test moves the HUD's timers on by choosing it.
    void Step(float dt = 0.016f) {
        Frame();
        ui->Update(dt);
        ui->Render();
    }
    // Press and release each get their own frame; set and cleared within one frame, the key would
    // not be seen as down.
    void TapEscape() {
        SetKey(kKeyEscape, true);
        Step();
        SetKey(kKeyEscape, false);
        Step();
    }
    // 30 steps of 0.05 s make 1.5 s of HUD time, which lets a page finish opening or closing
    // before the next input or check.
    void Settle() {
        for (int i = 0; i < 30; ++i) Step(0.05f);
    }
    // Clicks the middle of a widget on the open page. A failed ASSERT leaves only this helper and
    // the test goes on, so the checks after a Click still run.
    void Click(int id) {
        Menu* page = ui->GetOverlayMenu();
        ASSERT_NE(nullptr, page);
        Widget* w = page->GetWidget(id);
        ASSERT_NE(nullptr, w) << "widget " << id;
        // The pointer gets a frame at its new place before the button goes down, and press and
        // release are seen in separate frames.
        MoveMouse(static_cast<int>(w->GetX() + w->GetWidth() / 2), static_cast<int>(w->GetY() + w->GetHeight() / 2));
        Step();
        SetLeft(true);
        Step();
        SetLeft(false);
        Step();
    }

    // Declared before the HUD so that, were both left to the destructor, the HUD would still be
    // destroyed first.
    std::unique_ptr<World> world;
    std::unique_ptr<CGameUI> ui;
};

TEST_F(GameUiTest, RegularLayoutHasEveryAnchor) {
    Menu* regular = ui->GetRegularMenu();
    ASSERT_NE(nullptr, regular);
    // The same ids are expected of CGameUI_Regular.txt in the layout file tests, so a change to
    // the anchors has to be made in both places.
    for (int id : {1, 2, 3, 5, 7, 8, 9, 10, 11, 12}) EXPECT_NE(nullptr, regular->GetWidget(id)) << id;
    EXPECT_NE(nullptr, regular->FindWidgetByText("Parts"));
    // Nothing may cover the screen centre, where the right button is a game
    // action.
    for (Widget* w : regular->GetWidgets()) EXPECT_FALSE(w->Contains(512.0f, 384.0f)) << w->GetId();
}

TEST_F(GameUiTest, EscapeOpensAndClosesThePausePage) {
    EXPECT_EQ(CGameUI::kModePlaying, ui->GetMode());
    TapEscape();
    // Opening sets the mode within the two frames of the tap, so it is checked at once. Closing is
    // checked only after Settle.
    ASSERT_EQ(CGameUI::kModePause, ui->GetMode());
    EXPECT_FALSE(world->timeRunning) << "the world stops";
    EXPECT_FALSE(g_GameCamera.playerControl);
    ASSERT_NE(nullptr, ui->GetOverlayMenu());
    EXPECT_TRUE(ui->GetOverlayMenu()->GetWidget(5)->IsHidden());
    EXPECT_TRUE(ui->GetOverlayMenu()->GetWidget(4)->IsHidden());
    // Gives the page its time to open before the second Escape asks it to close.
    Settle();
    TapEscape();
    Settle();
    EXPECT_EQ(CGameUI::kModePlaying, ui->GetMode());
    EXPECT_EQ(nullptr, ui->GetOverlayMenu());
    EXPECT_TRUE(world->timeRunning) << "restored";
    EXPECT_TRUE(g_GameCamera.playerControl);
}

// One HUD goes through all three buttons in turn, so each part relies on the part before it having
// ended in play.
TEST_F(GameUiTest, PausePageButtons) {
    // Resume closes the page and restores the flags.
    TapEscape();
    Settle();
    Click(1);
    Settle();
    EXPECT_EQ(CGameUI::kModePlaying, ui->GetMode());
    EXPECT_TRUE(world->timeRunning);
    // Options close the page, open the options, and the page comes back
    // when they are done.
    TapEscape();
    Settle();
    Click(6);
    Settle();
    // The mode stays at pause while the options are open, so the game does not run on behind them.
    EXPECT_EQ(CGameUI::kModePause, ui->GetMode());
    EXPECT_TRUE(ui->IsOptionsOpen());
    // Quit to the campaign replaces the screens.
    TapEscape();
    Settle();
    EXPECT_FALSE(ui->IsOptionsOpen());
    EXPECT_EQ(CGameUI::kModePlaying, ui->GetMode());
    // The checks above found the options shut and the mode back at playing, so this tap opens a
    // new pause page for the quit button.
    TapEscape();
    Settle();
    Click(2);
    Settle();
    EXPECT_EQ("CCampaign", GetCurrentScreenName());
}

// A resolution chosen while paused: the HUD's anchors and the pause page's
// buttons stand at their fractions of the new size.
TEST_F(GameUiTest, PagesFollowANewDisplaySize) {
    TapEscape();
    Settle();
    ASSERT_NE(nullptr, ui->GetOverlayMenu());
    // Both pointers are read again after the display change, so OnDisplayChanged has to move the
    // existing widgets and not build new ones.
    const Widget* anchor = ui->GetRegularMenu()->GetWidget(2);
    const Widget* resume = ui->GetOverlayMenu()->GetWidget(1);
    ASSERT_TRUE(anchor && resume);
    // Taken before the change, as the widgets hold only their new place afterwards. From 1024 to
    // 1280 the factor is 1.25, so an x of 400 becomes 500; one pixel is allowed for rounding.
    const float anchorX = anchor->GetX(), resumeX = resume->GetX();
    ASSERT_TRUE(GfxSetDisplayMode(1280, 768));
    ui->OnDisplayChanged();
    EXPECT_NEAR(anchorX * 1280.0f / 1024.0f, anchor->GetX(), 1.0f);
    EXPECT_NEAR(resumeX * 1280.0f / 1024.0f, resume->GetX(), 1.0f);
}

TEST_F(GameUiTest, TheHudShowsTheGameOverPageTheCameraReports) {
    ui->Update(0.02f);
    EXPECT_EQ(CGameUI::kModePlaying, ui->GetMode());
    // The camera only raises this flag. The HUD picks it up in its next Update, opens the page and
    // clears the flag, so one report opens one page.
    g_GameCamera.gameOver = true;
    ui->Update(0.02f);
    EXPECT_EQ(CGameUI::kModeGameOver, ui->GetMode());
    EXPECT_FALSE(g_GameCamera.gameOver) << "taken";
}

TEST_F(GameUiTest, MissionCompleteBlocksPauseAndPagesDoNotStack) {
    ui->SetMode(CGameUI::kModeGameOver);
    EXPECT_EQ(CGameUI::kModeGameOver, ui->GetMode());
    ui->SetMode(CGameUI::kModePause);
    EXPECT_EQ(CGameUI::kModeGameOver, ui->GetMode()) << "a second page is ignored";
    Settle();
    Click(1);  // restart
    Settle();
    EXPECT_EQ(CGameUI::kModePlaying, ui->GetMode());
    ui->SetMissionComplete();
    // No Settle is needed before the check: where pausing is allowed, the mode changes within the
    // tap itself, as the Escape test shows.
    TapEscape();
    EXPECT_EQ(CGameUI::kModePlaying, ui->GetMode());
}

TEST_F(GameUiTest, EndingAlwaysShowsTheScoreTable) {
    // The player had the table open at the end of the game.
    EXPECT_EQ(1, ui->ToggleScoreTable(2.5f));
    ui->SetMode(CGameUI::kModeEnding);
    EXPECT_EQ(CGameUI::kModeEnding, ui->GetMode());
    EXPECT_TRUE(ui->IsScoreTableShown());
    EXPECT_FALSE(g_GameCamera.playerControl);
    // In play the call toggles and returns 1. In another mode it returns that mode and leaves the
    // table as it is.
    EXPECT_EQ(CGameUI::kModeEnding, ui->ToggleScoreTable(1.0f)) << "no toggle outside play";
    // Ten steps of 0.6 s make 6 s. That is past the 2.5 s the table was opened for, which must not
    // hide it here, and past the five seconds before typing counts.
    for (int i = 0; i < 10; ++i) Step(0.6f);
    EXPECT_TRUE(ui->IsScoreTableShown());
    // After five seconds a typed character returns to the game types.
    Type("x");
    // The typed character takes effect only when a frame is run.
    Step();
    EXPECT_EQ("CCampaign", GetCurrentScreenName());
}

// The table is looked at after 2.0 s and after 3.0 s, half a second either side of its 2.5 s, so
// rounding in the summed steps cannot change the result.
TEST_F(GameUiTest, ScoreTableHidesItselfAfterItsTime) {
    EXPECT_EQ(1, ui->ToggleScoreTable(2.5f));
    for (int i = 0; i < 20; ++i) Step(0.1f);
    EXPECT_TRUE(ui->IsScoreTableShown());
    for (int i = 0; i < 10; ++i) Step(0.1f);
    EXPECT_FALSE(ui->IsScoreTableShown());
}

}  // namespace
