// The game screen on the null device: what it plays with and without a
// level descriptor, the page a level that cannot be loaded shows, the
// rules of Slayer and Flag games, the pause page stopping the world's time
// while the screen keeps running, and what the HUD shows of the player's
// pickups.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>

#include "core/math/vector.h"
#include "core/screens/screen_stack.h"
#include "core_draw/settings_apply.h"
#include "gfx_null/null_backend.h"
#include "screens_test_support.h"
#include "ui/screens/campaign.h"
#include "ui/screens/game.h"
#include "world/collision/body_part_hits.h"
#include "gfx/camera/camera.h"
#include "gfx/models/model_node.h"
#include "scene/trees/tree.h"
#include "scene/visibility_updater.h"
#include "world/game_camera.h"
#include "world/soldier.h"
#include "world/unit_type_tables.h"
#include "world/vehicle.h"
#include "world/weapon.h"
#include "world/world.h"

namespace {

constexpr int kKeyEscape = 1;

class GameScreenTest : public LevelScreensTest {
protected:
    // The game is not on the screen stack: it (with its world's visibility
    // thread, which walks the soldiers' parts) goes before the pools do.
    void TearDown() override {
        game.reset();
        LevelScreensTest::TearDown();
    }
    // One frame of the top screen, as the main loop runs it.
    static void StepTop(float dt = 0.016f) {
        Frame();
        if (!g_ScreenStack.empty()) g_ScreenStack.front()->Update(dt);
        DeletePoppedScreens();
    }
    // A Slayer game on the default level, stepped until the player stands
    // in it; null (with a failure) when he never does.
    Soldier* StartSlayer() {
        LevelDescriptor descriptor;
        descriptor.levelPath = CGame::kDefaultLevel;
        descriptor.gameType = kGameTypeSlayer;
        descriptor.missionValue = 9000.0f;
        descriptor.profileIndex = -1;
        game = std::make_unique<CGame>(&descriptor);
        // The soldiers join the level on its first frames.
        for (int i = 0; i < 100 && !game->GetWorld().GetLocalPlayer(); ++i) StepScreen(*game, 0.05f);
        Soldier* player = game->GetWorld().GetLocalPlayer();
        EXPECT_NE(nullptr, player);
        return player;
    }
    // Frames until done() holds, at most the given number.
    template <class Done>
    void StepUntil(Done done, int frames) {
        for (int i = 0; i < frames && !done(); ++i) StepScreen(*game, 0.05f, true);
    }

    // A game of the type on the default level for the profile, put on the
    // screen stack as the campaign does, stepped until the player stands
    // in it; null (with a failure) when he never does.
    static CGame* PlayOnStack(int gameType, int profile) {
        LevelDescriptor descriptor;
        descriptor.levelPath = CGame::kDefaultLevel;
        descriptor.gameType = gameType;
        descriptor.missionValue = 9000.0f;
        descriptor.profileIndex = profile;
        ReplaceScreens(new CGame(&descriptor));
        StepTop();
        auto* game = dynamic_cast<CGame*>(g_ScreenStack.front());
        EXPECT_NE(nullptr, game);
        if (!game) return nullptr;
        for (int i = 0; i < 100 && !game->GetWorld().GetLocalPlayer(); ++i) StepTop(0.05f);
        EXPECT_NE(nullptr, game->GetWorld().GetLocalPlayer());
        return game->GetWorld().GetLocalPlayer() ? game : nullptr;
    }
    // Draws the screen on the null device and counts the draws that used
    // the image.
    static int DrawsWithImage(CScreen& screen, const std::string& image) {
        NullClearLog();
        screen.Render();
        int draws = 0;
        for (const NullDrawCall& call : NullGetDrawCalls())
            for (const std::string& name : call.textureNames) draws += name == image ? 1 : 0;
        return draws;
    }

    std::unique_ptr<CGame> game;
};

TEST_F(GameScreenTest, DescriptorChoosesTheLevelAndGame) {
    struct Case {
        const char* name;
        bool withDescriptor;
        const char* level;
        int gameType;
        float missionValue;
        int profile;
    };
    const Case cases[] = {
        {"no descriptor: the default level", false, "data\\levels\\land02.txt", kGameTypeObjective, 0.0f, 0},
        {"a Slayer game", true, "data\\levels\\land01.txt", kGameTypeSlayer, 9000.0f, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LevelDescriptor descriptor;
        descriptor.levelPath = c.level;
        descriptor.gameType = c.gameType;
        descriptor.missionValue = c.missionValue;
        descriptor.profileIndex = c.profile;
        auto game = std::make_unique<CGame>(c.withDescriptor ? &descriptor : nullptr);
        World& world = game->GetWorld();
        EXPECT_EQ(c.level, world.levelFile);
        EXPECT_EQ(c.gameType, world.descriptor.gameType);
        EXPECT_EQ(c.missionValue, world.descriptor.missionValue);
        EXPECT_EQ(c.profile, world.descriptor.profileIndex);
        EXPECT_TRUE(world.terrain.HasSegments()) << "the level's terrain loaded";
        EXPECT_EQ(&game->GetCameras(), g_GameCamera.cameras);
        EXPECT_EQ(&game->GetUi(), g_GameCamera.hud);
        StepScreen(*game, 0.016f, true);
        EXPECT_EQ("CGame", game->GetName());
        game.reset();
        EXPECT_EQ(nullptr, g_GameCamera.cameras) << "no stale camera pair";
    }
}

// A level that cannot be loaded is no game: the screen names the level and
// says why (the file and line the reader stopped at), plays nothing, and
// takes the player back to the mission list of his game type.
TEST_F(GameScreenTest, ALevelThatCannotBeLoadedIsReportedWithTheWayBack) {
    AddProfiles(2);
    auto write = [](const char* path, const char* text) {
        std::ofstream out(path, std::ios::binary);
        out << text;
        return out.good();
    };
    ASSERT_TRUE(write("data/levels/notes.txt", "a shopping list\nnot a level\n"));
    ASSERT_TRUE(write("data/levels/lost_ground.txt",
                              "Terrain\ncnt: 1\nfile\ndata\\terrain\\nowhere.mbm\n"));
    const struct {
        const char* level;
        const char* reasonHas;
        bool byClick;
    } cases[] = {
        {"data\\levels\\nosuch.txt", "data\\levels\\nosuch.txt: the file cannot be opened", true},
        {"data\\levels\\notes.txt", "data\\levels\\notes.txt:2: not a level file", false},
        {"data\\levels\\lost_ground.txt", "data\\levels\\lost_ground.txt:4: the level's terrain cannot be used", true},
        {"..\\outside.txt", "is not a file under data\\", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        LevelDescriptor descriptor;
        descriptor.levelPath = c.level;
        descriptor.gameType = kGameTypeSlayer;
        descriptor.profileIndex = 1;
        ReplaceScreens(new CGame(&descriptor));
        StepTop();
        auto* game = dynamic_cast<CGame*>(g_ScreenStack.front());
        ASSERT_NE(nullptr, game);
        LevelFailedPage* page = game->GetLevelFailedPage();
        ASSERT_NE(nullptr, page) << "the failure is shown";
        EXPECT_EQ(c.level, page->GetLevel());
        EXPECT_NE(std::string::npos, page->GetReason().find(c.reasonHas)) << page->GetReason();
        EXPECT_FALSE(g_GameCamera.playerControl);
        // It stays until the player leaves it; nothing plays meanwhile.
        SettleMenu(*game, page->GetMenu());
        for (int i = 0; i < 20; ++i) StepTop(0.05f);
        EXPECT_EQ(game, g_ScreenStack.front());
        EXPECT_EQ(0.0f, game->GetWorld().phase) << "no world runs behind the page";
        if (c.byClick)
            ClickWidgetOf(*game, page->GetMenu(), LevelFailedPage::kIdBack);
        else
            TapScreenKey(*game, kKeyEscape);
        DeletePoppedScreens();
        ASSERT_EQ("CCampaign", GetCurrentScreenName());
        auto* campaign = dynamic_cast<CCampaign*>(g_ScreenStack.front());
        ASSERT_NE(nullptr, campaign);
        EXPECT_EQ(CCampaign::kPageMissions, campaign->GetPage());
        EXPECT_EQ(kGameTypeSlayer, campaign->GetGameType()) << "the list he chose the level from";
        EXPECT_EQ(1, campaign->GetProfileIndex());
    }
}

// Slayer and Flag on the first level of the Flag list, with a value in the
// descriptor: the game clock runs in both, but only a Slayer game shows it,
// shows the score table on Alt and ends when the clock reaches the value;
// a Flag game runs no rules and is left from the pause page.
TEST_F(GameScreenTest, AFlagGameRunsNoRulesAndIsLeftFromThePausePage) {
    constexpr int kKeyAlt = 56;
    constexpr int kPauseQuit = 2;
    ASSERT_TRUE(LoadUnitTables());
    const struct {
        int gameType;
        bool rules;
    } cases[] = {{kGameTypeSlayer, true}, {kGameTypeFlag, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gameType);
        LevelDescriptor descriptor;
        descriptor.levelPath = "data\\levels\\flag01.txt";
        descriptor.gameType = c.gameType;
        descriptor.missionValue = 9000.0f;
        // The last game's world goes first: its soldiers take the local
        // player with them.
        ShutdownScreens();
        ReplaceScreens(new CGame(&descriptor));
        StepTop();
        auto* game = dynamic_cast<CGame*>(g_ScreenStack.front());
        ASSERT_NE(nullptr, game);
        World& world = game->GetWorld();
        CGameUI& ui = game->GetUi();
        for (int i = 0; i < 100 && !world.GetLocalPlayer(); ++i) StepTop(0.05f);
        ASSERT_NE(nullptr, world.GetLocalPlayer());
        EXPECT_EQ(c.rules, world.scores != nullptr) << "scores by side";
        EXPECT_EQ(c.rules, ui.HasClock());
        const float clock = world.gameClock;
        for (int i = 0; i < 20; ++i) StepTop(0.05f);
        EXPECT_NEAR(30.0f, world.gameClock - clock, 1.0f) << "the game clock runs in both";

        TapScreenKey(*game, kKeyAlt);
        EXPECT_EQ(c.rules, ui.IsScoreTableShown());
        EXPECT_TRUE(ui.IsPartsPanelShown()) << "the parts panel in every game type";

        world.gameClock = descriptor.missionValue;
        StepTop();
        EXPECT_EQ(c.rules ? CGameUI::kModeEnding : CGameUI::kModePlaying, ui.GetMode());
        if (c.rules) continue;
        for (int i = 0; i < 40; ++i) StepTop(0.05f);
        EXPECT_EQ(CGameUI::kModePlaying, ui.GetMode()) << "a Flag game does not end by itself";
        TapScreenKey(*game, kKeyEscape);
        ASSERT_EQ(CGameUI::kModePause, ui.GetMode());
        SettleMenu(*game, *ui.GetOverlayMenu());
        ClickWidgetOf(*game, *ui.GetOverlayMenu(), kPauseQuit);
        SettleMenu(*game, *ui.GetOverlayMenu());
        DeletePoppedScreens();
        EXPECT_EQ("CCampaign", GetCurrentScreenName());
    }
}

// When a Slayer game ends, the player's soldier stops where he is while the
// score table shows, though the key that walked him is still held; his
// orders stay as they were.
TEST_F(GameScreenTest, ThePlayersSoldierStandsStillWhileASlayerGameEnds) {
    constexpr int kKeyW = 17;  // walks ahead
    ASSERT_TRUE(LoadUnitTables());
    Soldier* player = StartSlayer();
    ASSERT_NE(nullptr, player);
    World& world = game->GetWorld();
    CGameUI& ui = game->GetUi();
    SetKey(kKeyW, true);
    const Vector3 start = player->motion.position;
    for (int i = 0; i < 20; ++i) StepScreen(*game, 0.05f);
    ASSERT_GT(Vector3Distance(start, player->motion.position), 0.5f) << "he walks while the key is held";

    world.gameClock = world.descriptor.missionValue;
    StepScreen(*game, 0.05f);
    ASSERT_EQ(CGameUI::kModeEnding, ui.GetMode());
    EXPECT_TRUE(ui.IsScoreTableShown());
    const Vector3 stopped = player->motion.position;
    for (int i = 0; i < 20; ++i) StepScreen(*game, 0.05f);
    SetKey(kKeyW, false);
    EXPECT_LT(Vector3Distance(stopped, player->motion.position), 0.01f) << "he walks on under the score table";
    EXPECT_EQ(1, player->motion.frozen);
    EXPECT_TRUE(player->controllable) << "his orders are his own";
}

TEST_F(GameScreenTest, PauseStopsTheWorldButNotTheScreen) {
    auto game = std::make_unique<CGame>(nullptr);
    World& world = game->GetWorld();
    StepScreen(*game);
    TapScreenKey(*game, kKeyEscape);
    EXPECT_EQ(CGameUI::kModePause, game->GetUi().GetMode());
    EXPECT_FALSE(world.timeRunning);
    const float phase = world.phase;
    for (int i = 0; i < 20; ++i) StepScreen(*game, 0.05f, true);
    EXPECT_EQ(phase, world.phase) << "world time stands while paused";
    TapScreenKey(*game, kKeyEscape);
    for (int i = 0; i < 20; ++i) StepScreen(*game, 0.05f, true);
    EXPECT_EQ(CGameUI::kModePlaying, game->GetUi().GetMode());
    EXPECT_TRUE(world.timeRunning);
    EXPECT_GT(world.phase, phase) << "and runs again";
}

// The ammunition slot shows what the player's weapon fires: each weapon
// kind the player picks up puts its projectile's icon in the slot, and the
// grenade slot shows the grenade table's icon.
TEST_F(GameScreenTest, AmmunitionSlotShowsTheIconOfTheWeaponCarried) {
    const struct {
        int kind;
        const char* icon;
    } cases[] = {{kWeaponMachineGun, "data\\ui\\riflegun_ammo.png"}, {kWeaponRocketLauncher, "data\\ui\\rocket_ammo.png"},
                 {kWeaponFlameThrower, "data\\ui\\flame_ammo.png"},  {kWeaponGrenadeLauncher, "data\\ui\\shell_ammo.png"},
                 {kWeaponSword, "data\\ui\\unlimited_ammo.png"},     {kWeaponFlag, "data\\ui\\flag_ammo.png"},
                 {kWeaponFists, "data\\ui\\unlimited_ammo.png"},     {kWeaponMachineGun, "data\\ui\\riflegun_ammo.png"}};
    // The level's soldiers and the HUD's icons come from the unit tables.
    ASSERT_TRUE(LoadUnitTables());
    LevelDescriptor descriptor;
    descriptor.levelPath = CGame::kDefaultLevel;
    descriptor.gameType = kGameTypeSlayer;
    descriptor.missionValue = 9000.0f;
    descriptor.profileIndex = -1;
    auto game = std::make_unique<CGame>(&descriptor);
    World& world = game->GetWorld();
    // The soldiers join the level on its first frames.
    for (int i = 0; i < 100 && !world.GetLocalPlayer(); ++i) StepScreen(*game, 0.05f);
    Soldier* player = world.GetLocalPlayer();
    ASSERT_NE(nullptr, player);
    StepScreen(*game, 0.016f, true);
    EXPECT_EQ("data\\ui\\gren.png", game->GetUi().GetStatusIconName(1));
    for (const auto& c : cases) {
        SCOPED_TRACE(WeaponTypeTable::Get(c.kind)->name);
        for (int i = 0; i < 100 && player->action != kActionIdle; ++i) StepScreen(*game, 0.05f);
        ASSERT_EQ(kActionIdle, player->action);
        Weapon* weapon = world.CreateWeapon(c.kind, 1);
        ASSERT_NE(nullptr, weapon);
        world.AddDroppedWeapon(weapon);
        player->SetPendingWeapon(weapon);
        player->PickUpWeapon();
        ASSERT_EQ(weapon, player->GetCurrentWeapon());
        StepScreen(*game, 0.016f, true);
        EXPECT_EQ(c.icon, game->GetUi().GetStatusIconName(2));
        EXPECT_EQ(c.icon, ProjectileTypeTable::GetIconPath(c.kind)) << "the projectile table names it";
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::path("data/ui") /
                                            std::filesystem::path(c.icon + 8).filename()))
            << "the icon is made with the HUD's images";
    }
}

// What the player walks over shows in the HUD's feed: ammunition for the
// weapon he carries, then the pieces of a soldier torn apart beside him,
// which go into his spare slots and open the parts panel. A full set is
// built into a soldier of the type the pieces came from.
TEST_F(GameScreenTest, PickupsShowInTheFeedAndSparePartsOpenThePartsPanel) {
    ASSERT_TRUE(LoadUnitTables());
    Soldier* player = StartSlayer();
    ASSERT_NE(nullptr, player);
    World& world = game->GetWorld();
    CGameUI& ui = game->GetUi();
    HudMessageFeed& feed = ui.GetMessageFeed();
    Weapon* carried = player->GetCurrentWeapon();
    ASSERT_NE(nullptr, carried);
    const int kind = carried->GetKind();
    carried->reserve = 0;
    Weapon* lying = world.CreateWeapon(kind, 1);
    ASSERT_NE(nullptr, lying);
    world.AddDroppedWeapon(lying);
    {
        ScopedLock hold(world.lock);
        lying->SetPosition(&player->motion.position);
    }
    // The feed's notice of one kind (one at most: a kind's notices merge).
    auto notice = [&](int of) -> const HudMessage* {
        const HudMessage* found = nullptr;
        for (const HudMessage& m : feed.GetFeed())
            if (m.kind == of) {
                EXPECT_EQ(nullptr, found) << "two notices of kind " << of;
                found = &m;
            }
        return found;
    };
    StepUntil([&] { return notice(kind) != nullptr; }, 40);
    const HudMessage* ammo = notice(kind);
    ASSERT_NE(nullptr, ammo) << "no notice of the rounds taken";
    EXPECT_GT(carried->reserve, 0u);
    EXPECT_EQ(static_cast<int>(carried->GetReserveAmmo(false)), ammo->count);
    const std::string ammoFormat = feed.GetAmmoTexts()[static_cast<size_t>(kind)].format;
    ASSERT_FALSE(ammoFormat.empty());
    EXPECT_EQ(ammoFormat + (ammo->count > 1 ? "s" : ""), ammo->text.GetFormat());
    EXPECT_FALSE(ui.IsPartsPanelShown()) << "ammunition does not open the parts panel";

    // A soldier of another type comes apart at his feet.
    const int donorType = player->type == 2 ? 1 : 2;
    const SoldierType* donorRow = SoldierTypeTable::Get(donorType);
    ASSERT_NE(nullptr, donorRow);
    Soldier* donor = world.AddSoldier(donorType, player->side, &player->motion.position, 0.0f);
    ASSERT_NE(nullptr, donor);
    Attack blast;
    blast.position = donor->motion.position;
    blast.amount = 1.0e6f;
    donor->TakeDamage(blast);
    ASSERT_LE(donor->health, 0.0f);
    DetachAllBodyParts(donor);
    ASSERT_EQ(static_cast<size_t>(kSoldierBoneCount), world.looseParts.size());
    auto scrapNotice = [&] { return notice(kHudScrapKind); };
    StepUntil([&] { return scrapNotice() != nullptr; }, 200);
    ASSERT_NE(nullptr, scrapNotice()) << "no piece was picked up";
    EXPECT_TRUE(ui.IsPartsPanelShown() || ui.IsPartsPanelComplete()) << "a spare piece opens the panel";
    EXPECT_EQ(feed.GetScrapText().format + (scrapNotice()->count > 1 ? "s" : ""), scrapNotice()->text.GetFormat());
    if (!player->HasFullBodyPartSet()) {
        int held = 0;
        for (LooseBodyPart* part : player->spareParts) held += part ? 1 : 0;
        EXPECT_EQ(std::to_string(held) + " : 11", ui.GetPartsCaption());
    }
    StepUntil([&] { return ui.IsPartsPanelComplete(); }, 100);
    ASSERT_TRUE(ui.IsPartsPanelComplete()) << "the whole set was not collected";
    EXPECT_EQ(kSoldierBoneCount, scrapNotice()->count);
    EXPECT_EQ("Building " + donorRow->name, ui.GetPartsCaption()) << "named after the pieces' soldier type";

    // Three seconds later the new soldier stands on his side.
    const size_t soldiers = world.soldiers.size();
    StepUntil([&] { return !ui.IsPartsPanelComplete(); }, 100);
    EXPECT_FALSE(player->HasFullBodyPartSet());
    EXPECT_TRUE(ui.GetPartsCaption().empty()) << "the panel slides away";
    const Soldier* built = donor;  // the dead donor is taken again
    EXPECT_EQ(soldiers, world.soldiers.size());
    EXPECT_EQ(donorType, built->type);
    EXPECT_EQ(player->side, built->side);
    EXPECT_GT(built->health, 0.0f);
}

// The score table a player opens with Alt in a Slayer game (and that a
// side wiped out opens) is drawn over play while it is shown: the framed
// box is there for the 2.5 s the table shows, and gone after. A Flag game
// keeps no scores and shows none.
TEST_F(GameScreenTest, TheScoreTableShowsOverPlayWhileItIsOpen) {
    constexpr int kKeyAlt = 56;
    const char* const kBoxCorner = "data\\menu\\boxpiece3.png";
    ASSERT_TRUE(LoadUnitTables());
    const struct {
        int gameType;
        bool table;
    } cases[] = {{kGameTypeSlayer, true}, {kGameTypeFlag, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gameType);
        ShutdownScreens();
        CGame* game = PlayOnStack(c.gameType, -1);
        ASSERT_NE(nullptr, game);
        CGameUI& ui = game->GetUi();
        ASSERT_EQ(CGameUI::kModePlaying, ui.GetMode());
        EXPECT_EQ(0, DrawsWithImage(*game, kBoxCorner)) << "no table before Alt";
        TapScreenKey(*game, kKeyAlt);
        ASSERT_EQ(c.table, ui.IsScoreTableShown());
        StepTop(0.5f);
        EXPECT_EQ(c.table ? 4 : 0, DrawsWithImage(*game, kBoxCorner)) << "the table's four corners";
        for (int i = 0; i < 6; ++i) StepTop(0.5f);
        EXPECT_FALSE(ui.IsScoreTableShown());
        EXPECT_EQ(0, DrawsWithImage(*game, kBoxCorner)) << "closed after its time";
    }
}

// Whichever way the player leaves a game (Quit on the pause page, Quit on
// the game-over page, a key at the end of a Slayer game), the campaign
// comes back with his profile and his game type: the time he spends on its
// pages is his, and the next game he starts from it is his.
TEST_F(GameScreenTest, LeavingAGameReturnsWithThePlayersProfileAndGameType) {
    constexpr int kPauseQuit = 2;
    constexpr int kGameOverQuit = 2;
    ASSERT_TRUE(LoadUnitTables());
    enum class Way { PauseQuit, GameOverQuit, Ending };
    const struct {
        const char* name;
        Way way;
        int gameType;
        int page;
    } cases[] = {
        {"Quit on the pause page", Way::PauseQuit, kGameTypeSlayer, CCampaign::kPageMissions},
        {"Quit on the game-over page", Way::GameOverQuit, kGameTypeObjective, CCampaign::kPageMissions},
        {"the end of a Slayer game", Way::Ending, kGameTypeSlayer, CCampaign::kPageGameTypes},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ShutdownScreens();
        g_Profiles.clear();
        AddProfiles(3);
        CGame* game = PlayOnStack(c.gameType, 1);
        ASSERT_NE(nullptr, game);
        CGameUI& ui = game->GetUi();
        switch (c.way) {
            case Way::PauseQuit:
                TapScreenKey(*game, kKeyEscape);
                ASSERT_EQ(CGameUI::kModePause, ui.GetMode());
                SettleMenu(*game, *ui.GetOverlayMenu());
                ClickWidgetOf(*game, *ui.GetOverlayMenu(), kPauseQuit);
                SettleMenu(*game, *ui.GetOverlayMenu());
                break;
            case Way::GameOverQuit:
                g_GameCamera.gameOver = true;  // no soldier left to take over
                StepTop();
                ASSERT_EQ(CGameUI::kModeGameOver, ui.GetMode());
                SettleMenu(*game, *ui.GetOverlayMenu());
                ClickWidgetOf(*game, *ui.GetOverlayMenu(), kGameOverQuit);
                SettleMenu(*game, *ui.GetOverlayMenu());
                break;
            case Way::Ending:
                game->GetWorld().gameClock = game->GetWorld().descriptor.missionValue;
                StepTop();
                ASSERT_EQ(CGameUI::kModeEnding, ui.GetMode());
                for (int i = 0; i < 12; ++i) StepTop(0.5f);
                Type("x");
                StepTop();
                break;
        }
        DeletePoppedScreens();
        ASSERT_EQ("CCampaign", GetCurrentScreenName());
        auto* campaign = dynamic_cast<CCampaign*>(g_ScreenStack.front());
        ASSERT_NE(nullptr, campaign);
        EXPECT_EQ(c.page, campaign->GetPage());
        EXPECT_EQ(1, campaign->GetProfileIndex()) << "the profile that played";
        EXPECT_EQ(c.gameType, campaign->GetGameType()) << "the list he played from";
        const double before[2] = {g_Profiles[0].playTime, g_Profiles[1].playTime};
        for (int i = 0; i < 10; ++i) StepTop(0.1f);
        EXPECT_EQ(before[0], g_Profiles[0].playTime) << "nothing goes to the first profile";
        EXPECT_GT(g_Profiles[1].playTime, before[1]) << "the time on the page is the player's";
    }
}

// The end of a Slayer game holds the player and fades to the score table;
// Escape opens no pause page over it (whose Resume would give play back
// under a black screen), and a key still leaves it.
TEST_F(GameScreenTest, EscapeOpensNoPausePageOverTheEnding) {
    ASSERT_TRUE(LoadUnitTables());
    CGame* game = PlayOnStack(kGameTypeSlayer, -1);
    ASSERT_NE(nullptr, game);
    CGameUI& ui = game->GetUi();
    World& world = game->GetWorld();
    world.gameClock = world.descriptor.missionValue;
    StepTop();
    ASSERT_EQ(CGameUI::kModeEnding, ui.GetMode());
    for (int i = 0; i < 4; ++i) {
        TapScreenKey(*game, kKeyEscape);
        EXPECT_EQ(CGameUI::kModeEnding, ui.GetMode());
        EXPECT_EQ(nullptr, ui.GetOverlayMenu()) << "no pause page";
        EXPECT_FALSE(g_GameCamera.playerControl);
        EXPECT_TRUE(world.timeRunning);
    }
    for (int i = 0; i < 12; ++i) StepTop(0.5f);
    EXPECT_EQ(CGameUI::kModeEnding, ui.GetMode());
    EXPECT_TRUE(ui.IsScoreTableShown());
    Type("x");
    StepTop();
    DeletePoppedScreens();
    EXPECT_EQ("CCampaign", GetCurrentScreenName());
}

// The notice of a vehicle the player stands at is that vehicle's: the
// jeep's own text at a jeep, and not the jeep's at a vehicle of another
// type (the texts name only the first type's seats).
TEST_F(GameScreenTest, TheVehicleNoticeIsTheNearbyVehicles) {
    ASSERT_TRUE(LoadUnitTables());
    ASSERT_EQ(1, VehicleTypeTable::Count());
    {
        // A second type on the jeep's model (a table row appended to the
        // shipped one).
        std::ofstream out("data/levels/more_vehicles.txt", std::ios::binary);
        out << "vehicles\t1\nname\tmodel\tparams\tn\tseats\nBuggy\tjeep.mbm\t(1.0,1.0,1.0,1.0)\t1\t(Driver)\n";
    }
    ASSERT_TRUE(VehicleTypeTable::Load("data\\levels\\more_vehicles.txt"));
    ASSERT_EQ(2, VehicleTypeTable::Count());
    Soldier* player = StartSlayer();
    ASSERT_NE(nullptr, player);
    World& world = game->GetWorld();
    HudMessageFeed& feed = game->GetUi().GetMessageFeed();
    ASSERT_EQ(1u, feed.GetVehicleTexts(0).size());
    const std::string jeepText = feed.GetVehicleTexts(0)[0].format;
    ASSERT_FALSE(jeepText.empty());
    const struct {
        int type;
        const char* notice;
    } cases[] = {{0, jeepText.c_str()}, {1, ""}, {0, jeepText.c_str()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        const Vector3 at{player->motion.position.x + 2.0f, player->motion.position.y, player->motion.position.z};
        Vehicle* vehicle = world.CreateVehicle(c.type, &at, 0.0f);
        ASSERT_NE(nullptr, vehicle);
        StepUntil([&] { return player->nearbyVehicle == vehicle; }, 20);
        ASSERT_EQ(vehicle, player->nearbyVehicle) << "the player stands at it";
        StepScreen(*game, 0.016f, true);
        ASSERT_TRUE(feed.HasStanding());
        EXPECT_EQ(c.notice, feed.GetStanding().front().text.GetFormat());
        world.RemoveVehicle(vehicle);
        StepScreen(*game, 0.016f, true);
    }
}

// Tree billboards switched off (the pause page's options apply the
// settings, which reloads the renderer's shaders) bring every tree's model
// back, the trees out of view at that moment too: with billboards off
// nothing hides or shows a tree's model again.
TEST_F(GameScreenTest, TurningTreeBillboardsOffShowsEveryTree) {
    ASSERT_TRUE(LoadUnitTables());
    g_Settings.treeBillboards = 1;
    CGame* game = PlayOnStack(kGameTypeSlayer, -1);
    ASSERT_NE(nullptr, game);
    World& world = game->GetWorld();
    ASSERT_GT(world.trees.size(), 10u);
    // The view turned away from the level's middle, the frustum of a frame
    // drawn so, the real culling pass on it, then the renderer's
    // classification in the next frame.
    auto frame = [&] {
        Camera* camera = game->GetCameras().GetCamera(0);
        const Vector3 eye = *camera->GetPosition();
        const float away = std::max(std::hypot(eye.x, eye.y), 1.0f);
        camera->SetTarget(Vector3{eye.x + 1000.0f * eye.x / away, eye.y + 1000.0f * eye.y / away, eye.z}, true);
        game->Render();
        world.GetVisibilityUpdater()->CullTrees();
        StepTop(0.05f);
    };
    for (int i = 0; i < 3; ++i) frame();
    auto hidden = [&] {
        int count = 0;
        for (Tree* tree : world.trees) {
            ModelNode* root = tree->model.GetRootNode();
            count += root && !root->IsVisible() ? 1 : 0;
        }
        return count;
    };
    int culled = 0;
    for (Tree* tree : world.trees) culled += tree->IsCulled() ? 1 : 0;
    ASSERT_GT(culled, 0) << "trees out of view";
    ASSERT_GT(hidden(), 0);

    g_Settings.treeBillboards = 0;
    ApplySettings();
    EXPECT_EQ(0, hidden()) << "every tree's model shows";
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_EQ(0, hidden()) << "and stays shown";
}

}  // namespace
