#pragma once
// A world on the null renderer with small unit tables, flat bot grids
// (1000 x 1000 units from the origin, ground at height 1) and soldiers
// placed by side and position, for the director, squad and behaviour tests.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ai/bot_director.h"
#include "ai/side_goals.h"
#include "ai/bot_grid_level.h"
#include "support/scratch_dir.h"
#include "world/soldier.h"
#include "world/world.h"

class FlatBotLevel : public BotGridLevel {
public:
    float size = 1000.0f;
    float ground = 1.0f;
    std::vector<ObjectBox> boxes;
    std::vector<Vector3> trees;

    // A shaped ground instead of the flat one, where a test needs relief.
    float (*shape)(float x, float y) = nullptr;

    float SampleHeight(float x, float y) const override { return shape ? shape(x, y) : ground; }
    void GetTerrainBounds(float* minX, float* maxX, float* minY, float* maxY) const override {
        *minX = 0.0f;
        *minY = 0.0f;
        *maxX = size;
        *maxY = size;
    }
    void GatherObjectBoxes(std::vector<ObjectBox>* out) const override { *out = boxes; }
    void GatherTreePositions(std::vector<Vector3>* out) const override { *out = trees; }
};

class BotWorldTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A fresh world for the next row of a table.
    void Restart() {
        TearDown();
        SetUp();
    }
    // A soldier of type 0 added to the world (not yet to the bots, which
    // take every soldier at SetUpBots).
    Soldier* AddSoldier(int side, float x, float y, float yaw = 0.0f);
    // The director set up for the world's soldiers on the flat level.
    void SetUpBots();
    BotDirector& Bots() { return *BotsOf(world.get()); }
    SideCommander& Commander(int side) { return *Bots().CommanderOf(side); }
    // Turns the soldier to face `direction` (ground plane) and look that way.
    static void Face(Soldier* s, float dx, float dy);

    std::vector<std::unique_ptr<Soldier>> owned;
    std::unique_ptr<ScratchDir> scratch;
    std::unique_ptr<ScopedWorkingDir> workingDir;
    FlatBotLevel level;
    std::unique_ptr<World> world;
};
