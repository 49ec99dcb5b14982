// A level loaded again (the game's restart) is a new game: its clock and
// its day at 0, and its spawn records read when the mask names them.
#include <gtest/gtest.h>

#include <string>

#include "world/world.h"
#include "world_fixture.h"

namespace {

TEST_F(WorldTest, LoadingALevelAgainStartsItsClockAndDay) {
    const std::string level =
        "Soldiers\ncnt: 2\ntarvel\ttype\tpos\trot\n0\t0\t(0.00,0.00,0.00)\t0.00\n1\t0\t(20.00,0.00,0.00)\t0.00\n\n"
        "Spawns\ncnt: 1\ntarvel\tspawntime\tspawncnt\tpositions\n1\t5.0\t4\t1,(30.0,0.0,0.0)\n\n";
    world->descriptor.gameType = kGameTypeSlayer;
    ASSERT_TRUE(LoadText(level));
    ASSERT_EQ(1u, world->spawns.size());
    world->Update(0.5f);
    EXPECT_NEAR(15.0f, world->gameClock, 1e-3f);
    EXPECT_GT(world->phase, 0.0f);
    const uint8_t units = LevelLoadMask::kSoldiers | LevelLoadMask::kGeneric | LevelLoadMask::kDroppedItems |
                          LevelLoadMask::kVehicles;
    ASSERT_TRUE(world->LoadLevel(world->levelFile, units | LevelLoadMask::kSpawns));
    EXPECT_EQ(0.0f, world->gameClock);
    EXPECT_EQ(0.0f, world->phase);
    EXPECT_EQ(1u, world->spawns.size());
}

}  // namespace
