// The difficulty option reaches the bots through the game's own mapping:
// when a level is set up, and when the options are applied to a running
// world. The bots' view range shows the level they play at: 65 units at
// level 0, 150 at level 1.
#include <gtest/gtest.h>

#include <cmath>

#include "ai/bot_director.h"
#include "core/settings/settings.h"
#include "world_fixture.h"

namespace {

const char* const kLevel = "Soldiers\ncnt: 2\nh\n0\t0\t(0,0,0)\t0\n1\t0\t(9,0,0)\t0\nProcedural\nh\n0\t0\t0\n";

struct DifficultyCase {
    int option;
    float level;
    float viewRange;  // (85 x + 65) with x the level squared
};
const DifficultyCase kCases[] = {
    {0, 0.0f, 65.0f}, {1, 0.5f, 86.25f}, {2, 0.8f, 119.4f}, {3, 1.0f, 150.0f}, {7, 1.0f, 150.0f},
};

class WorldDifficultyTest : public WorldTest {
protected:
    void TearDown() override {
        g_Settings.difficulty = m_kept;
        WorldTest::TearDown();
    }
    void ExpectLevel(const DifficultyCase& c) {
        EXPECT_FLOAT_EQ(world->GetBotDifficulty(), c.level);
        EXPECT_FLOAT_EQ(BotsOf(world.get())->level, c.level);
        EXPECT_TRUE(BotsOf(world.get())->fixed);
        EXPECT_NEAR(std::sqrt(BotsOf(world.get())->viewRangeSq), c.viewRange, 1e-3f);
    }

    int m_kept = g_Settings.difficulty;
};

TEST_F(WorldDifficultyTest, ALevelIsSetUpAtTheOptionsDifficulty) {
    for (const DifficultyCase& c : kCases) {
        SCOPED_TRACE(c.option);
        g_Settings.difficulty = c.option;
        ASSERT_TRUE(LoadText(kLevel)) << ProblemText();
        ExpectLevel(c);
    }
}

TEST_F(WorldDifficultyTest, AChangedOptionReachesARunningGame) {
    g_Settings.difficulty = 3;
    ASSERT_TRUE(LoadText(kLevel)) << ProblemText();
    for (const DifficultyCase& c : kCases) {
        SCOPED_TRACE(c.option);
        g_Settings.difficulty = c.option;
        world->ApplyOptions();
        ExpectLevel(c);
    }
}

}  // namespace
