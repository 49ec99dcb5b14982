// The game screen on the null device: what it plays with and without a
// level descriptor, and the pause page stopping the world's time while the
// screen keeps running.
#include <gtest/gtest.h>

#include <memory>

#include "core/screens/screen_stack.h"
#include "screens_test_support.h"
#include "ui/screens/game.h"
#include "world/game_camera.h"

namespace {

constexpr int kKeyEscape = 1;

using GameScreenTest = LevelScreensTest;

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

}  // namespace
