// The bots' difficulty level that each settings value stands for.
#include <gtest/gtest.h>

#include "world/bot_difficulty.h"

namespace {

TEST(Difficulty, SettingsValuesMapToLevels) {
    EXPECT_FLOAT_EQ(DifficultyLevelForOption(0), 0.0f);
    EXPECT_FLOAT_EQ(DifficultyLevelForOption(1), 0.5f);
    EXPECT_FLOAT_EQ(DifficultyLevelForOption(2), 0.8f);
    EXPECT_FLOAT_EQ(DifficultyLevelForOption(3), 1.0f);
    EXPECT_FLOAT_EQ(DifficultyLevelForOption(17), 1.0f);
    EXPECT_FLOAT_EQ(DifficultyLevelForOption(-1), 1.0f);
}

}  // namespace
