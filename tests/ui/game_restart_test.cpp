// Restart from the pause page of a real game screen: the same game is
// played again, its clock from the start and its spawn records read again,
// so a side wiped out after the restart comes back.
#include <gtest/gtest.h>

#include <memory>

#include "screens_test_support.h"
#include "ui/hud/game_ui.h"
#include "ui/menu/menu.h"
#include "ui/screens/game.h"
#include "world/soldier.h"
#include "world/world.h"

namespace {

constexpr int kKeyEscape = 1;
constexpr int kPauseRestart = 7;

int CountLiving(World& world, int side) {
    int living = 0;
    if (const std::vector<Soldier*>* list = world.GetSideSoldiers(static_cast<unsigned>(side)))
        for (const Soldier* s : *list) living += s->IsAlive() ? 1 : 0;
    return living;
}

using GameRestartTest = LevelScreensTest;

TEST_F(GameRestartTest, RestartFromThePausePagePlaysTheSameGameAgain) {
    ASSERT_TRUE(LoadUnitTables());
    LevelDescriptor descriptor;
    descriptor.levelPath = "data\\levels\\slayer01.txt";
    descriptor.gameType = kGameTypeSlayer;
    descriptor.missionValue = 9000.0f;  // 300 s
    descriptor.profileIndex = -1;
    auto game = std::make_unique<CGame>(&descriptor);
    World& world = game->GetWorld();
    CGameUI& ui = game->GetUi();
    const size_t spawnRecords = world.spawns.size();
    ASSERT_GT(spawnRecords, 0u) << "the level has spawn records";
    for (int i = 0; i < 10; ++i) StepScreen(*game, 0.05f);
    ASSERT_GT(world.gameClock, 0.0f);
    // The game played to its last second.
    world.gameClock = descriptor.missionValue - 30.0f;

    TapScreenKey(*game, kKeyEscape);
    ASSERT_EQ(CGameUI::kModePause, ui.GetMode());
    ASSERT_NE(nullptr, ui.GetOverlayMenu());
    SettleMenu(*game, *ui.GetOverlayMenu());
    ClickWidgetOf(*game, *ui.GetOverlayMenu(), kPauseRestart);
    for (int i = 0; i < 60 && ui.GetOverlayMenu(); ++i) StepScreen(*game, 0.05f, true);
    ASSERT_EQ(nullptr, ui.GetOverlayMenu()) << "the page closed";
    EXPECT_EQ(CGameUI::kModePlaying, ui.GetMode());
    EXPECT_TRUE(world.timeRunning);
    EXPECT_LT(world.gameClock, 30.0f) << "the clock starts again";
    EXPECT_EQ(spawnRecords, world.spawns.size()) << "the spawn records are read again";

    // Longer than the second the old clock had left: the game goes on.
    for (int i = 0; i < 40; ++i) StepScreen(*game, 0.05f);
    EXPECT_EQ(CGameUI::kModePlaying, ui.GetMode());

    // Side 1 wiped out comes back from the records.
    ASSERT_GT(CountLiving(world, 1), 0);
    for (Soldier* s : *world.GetSideSoldiers(1)) {
        Attack blow;
        blow.position = *s->GetPosition();
        blow.amount = 1000.0f;
        s->TakeDamage(blow);
    }
    ASSERT_EQ(0, CountLiving(world, 1));
    for (int i = 0; i < 200 && CountLiving(world, 1) == 0; ++i) StepScreen(*game, 0.05f);
    EXPECT_GT(CountLiving(world, 1), 0) << "a respawn";
    EXPECT_EQ(CGameUI::kModePlaying, ui.GetMode());
}

}  // namespace
