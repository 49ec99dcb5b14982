// The grids of a level, built from the narrow level interface: sizes from
// the terrain bounds, heights, and generic objects and trees as obstacles.
// And the same from a real Terrain's height grid.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "ai/bot_grid_level.h"
#include "ai/nav_grid.h"
#include "ai/obstacle_grid.h"
#include "scene/terrain.h"
#include "support/null_renderer_fixture.h"
#include "support/terrain_bot_grid_level.h"

namespace {

// A level made of plain fields, so a test can set bounds, boxes and trees before SetUpBotGrids
// reads them through the interface. Left alone, it is 1000 by 500 units, centred on the origin,
// with no obstacles.
class FakeLevel : public BotGridLevel {
public:
    float minX = -500, maxX = 500, minY = -250, maxY = 250;
    std::vector<ObjectBox> boxes;
    std::vector<Vector3> trees;
    // Height depends on x alone: 1 in the middle, rising by 1 every 100 units to 6 at either edge.
    float (*height)(float, float) = [](float x, float) { return 1.0f + std::fabs(x) * 0.01f; };

    void GetTerrainBounds(float* x0, float* x1, float* y0, float* y1) const override {
        *x0 = minX;
        *x1 = maxX;
        *y0 = minY;
        *y1 = maxY;
    }
    float SampleHeight(float x, float y) const override { return height(x, y); }
    void GatherObjectBoxes(std::vector<ObjectBox>* out) const override { *out = boxes; }
    void GatherTreePositions(std::vector<Vector3>* out) const override { *out = trees; }
};

TEST(BotGridSetup, SizesFromTheTerrainBounds) {
    // Buckets are 100 units wide, cells 5. From -12 to 3, 114 * 0.01 gives 1 bucket and 15 * 0.2
    // gives 3 cells; the third case is too small for even one cell but still gets a bucket. Mind
    // the field order: columns come first for buckets, rows first for navigation.
    struct Case {
        float minX, maxX, minY, maxY;
        int bucketColumns, bucketRows, navRows, navColumns;
    } const cases[] = {
        // int((max + 99 - min) * 0.01) and int((max - min) * 0.2)
        {-500, 500, -250, 250, 10, 5, 100, 200},
        {0, 1000, 0, 1000, 10, 10, 200, 200},
        {-0.5f, 1, -3, 0, 1, 1, 0, 0},
        {-12, 3, 0, 401, 1, 5, 80, 3},
    };
    for (const Case& c : cases) {
        FakeLevel level;
        level.minX = c.minX;
        level.maxX = c.maxX;
        level.minY = c.minY;
        level.maxY = c.maxY;
        BotGridOrigin origin;
        ObstacleGrid obstacles;
        NavGrid nav;
        SetUpBotGrids(level, &origin, &obstacles, &nav);
        EXPECT_EQ(origin.originX, c.minX);
        EXPECT_EQ(origin.originY, c.minY);
        EXPECT_EQ(obstacles.columns, c.bucketColumns) << c.maxX;
        EXPECT_EQ(obstacles.rows, c.bucketRows) << c.maxY;
        EXPECT_EQ(nav.rows, c.navRows) << c.maxY;
        EXPECT_EQ(nav.columns, c.navColumns) << c.maxX;
        // Both grids point at the caller's origin instead of copying it, so it has to outlive
        // them.
        EXPECT_EQ(nav.origin, &origin);
        EXPECT_EQ(obstacles.origin, &origin);
    }
}

TEST(BotGridSetup, BadBoundsGiveEmptyGrids) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The last value is finite, but its cell count would not fit an int, so a test for NaN and
    // infinity alone would not be enough.
    for (float bad : {nan, inf, 1.0e30f}) {
        FakeLevel level;
        level.maxX = bad;
        level.maxY = bad;
        BotGridOrigin origin;
        ObstacleGrid obstacles;
        NavGrid nav;
        SetUpBotGrids(level, &origin, &obstacles, &nav);
        EXPECT_EQ(nav.CellCount(), 0) << bad;
        EXPECT_FALSE(obstacles.HasBuckets()) << bad;
    }
}

TEST(BotGridSetup, ObjectsAndTreesBecomeObstacles) {
    FakeLevel level;
    // The second triple holds half sizes. 3 and 4 across give a radius of 5, their diagonal, and
    // 1.5 up gives a height of 3. Trees have no size of their own and get radius 1 and height 15.
    level.boxes = {{{-450, -200, 2}, {3, 4, 1.5f}}, {{120, 30, 0}, {0.5f, 0, 6}}};
    level.trees = {{-440, -190, 7}, {499, 249, 0}};
    BotGridOrigin origin;
    ObstacleGrid obstacles;
    NavGrid nav;
    SetUpBotGrids(level, &origin, &obstacles, &nav);
    const std::list<Obstacle>& corner = *obstacles.ObstaclesAt(0, 0);
    ASSERT_EQ(corner.size(), 2u) << "an object, then a tree";
    EXPECT_EQ(corner.front().radius, 5.0f);
    EXPECT_EQ(corner.front().height, 3.0f);
    EXPECT_EQ(corner.front().z, 2.0f);
    EXPECT_EQ(corner.back().radius, 1.0f);
    EXPECT_EQ(corner.back().height, 15.0f);
    EXPECT_EQ(corner.back().z, 7.0f);
    // Buckets count from the minimum corner: x = 120 is 620 units in, column 6, and y = 30 is 280
    // units in, row 2.
    const std::list<Obstacle>& middle = *obstacles.ObstaclesAt(6, 2);
    ASSERT_EQ(middle.size(), 1u);
    EXPECT_EQ(middle.front().radius, 0.5f);
    EXPECT_EQ(middle.front().height, 12.0f);
    ASSERT_EQ(obstacles.ObstaclesAt(9, 4)->size(), 1u);
    // Heights came from the level: x = -497.5 samples 5.975.
    EXPECT_EQ(nav.heights[0], 5);
}

TEST(BotGridSetup, SetUpAgainReplacesEverything) {
    FakeLevel level;
    level.trees = {{0, 0, 0}};
    BotGridOrigin origin;
    ObstacleGrid obstacles;
    NavGrid nav;
    SetUpBotGrids(level, &origin, &obstacles, &nav);
    level.trees.clear();
    level.minX = 0;
    level.maxX = 300;
    // The same grids are filled a second time: the old tree must be gone, and the width of 300
    // gives int(3.99) = 3 bucket columns and 60 cells.
    SetUpBotGrids(level, &origin, &obstacles, &nav);
    EXPECT_EQ(obstacles.columns, 3);
    for (const auto& bucket : obstacles.obstacleBuckets) EXPECT_TRUE(bucket.empty());
    EXPECT_EQ(nav.columns, 60);
}

TEST(BotGridSetup, ARealTerrainsRidgeIsClimbedOnlyWhereItIsGentle) {
    // Declared first, so it is destroyed last, after the terrain and the grids.
    NullRendererScope device;
    ASSERT_TRUE(StartNullRenderer());
    Terrain terrain(nullptr);
    terrain.minX = -256;
    terrain.maxX = 256;
    terrain.minY = -128;
    terrain.maxY = 128;
    terrain.sizeX = 512;
    terrain.sizeY = 256;
    terrain.heightGrid.assign(GridCells, 0.0f);
    for (int j = 0; j < GridSize; ++j)
        for (int i = 0; i < GridSize; ++i) {
            // Sample i lies i / GridSize of the way across, so the last one stops a step short of
            // the maximum edge.
            const float x = -256.0f + 512.0f * static_cast<float>(i) / GridSize;
            const float y = -128.0f + 256.0f * static_cast<float>(j) / GridSize;
            // Ground at 1 and a ridge along x = 0, 40 units wide: 12 high
            // south of y = 0 (3 units a navigation cell), 6 high north of
            // it (1.5 a cell).
            const float across = std::max(0.0f, 1.0f - std::fabs(x) / 20.0f);
            // x runs fastest in the height grid. The crest reaches 13 in the south and 7 in the
            // north; halfway down a flank, at x = 10, it is 7 and 4.
            terrain.heightGrid[static_cast<size_t>(i + j * GridSize)] = 1.0f + across * (y < 0 ? 12.0f : 6.0f);
        }
    TerrainBotGridLevel level(terrain);
    BotGridOrigin origin;
    ObstacleGrid obstacles;
    NavGrid nav;
    SetUpBotGrids(level, &origin, &obstacles, &nav);
    // Part cells are dropped: 512 * 0.2 = 102.4 and 256 * 0.2 = 51.2.
    ASSERT_EQ(nav.columns, 102);
    ASSERT_EQ(nav.rows, 51);
    for (size_t i = 0; i < nav.heights.size(); ++i) {
        const Vector3 p = nav.CellPoint(static_cast<int>(i));
        // Grid heights are whole numbers, so the terrain's height is cut to int16_t in the same
        // way before comparing. The added 0.5 takes CellPoint to the exact middle of the cell.
        ASSERT_EQ(nav.heights[i], static_cast<int16_t>(terrain.SampleHeight(p.x + 0.5f, p.y + 0.5f)))
            << "cell " << i << " samples the terrain at its middle";
    }
    // South of y = 0 the ridge is too steep to cross; north of it it is not.
    const Vector3 southWest{-60, -60, 0}, southEast{60, -60, 0};
    const Vector3 northWest{-60, 60, 0}, northEast{60, 60, 0};
    // Each walk crosses the ridge at right angles, 60 units from y = 0 where the slope changes, so
    // a straight line meets just one of the two slopes.
    EXPECT_FALSE(nav.IsWalkable(&southWest, &southEast, false));
    EXPECT_TRUE(nav.IsWalkable(&northWest, &northEast, false));
    int steep = 0;
    // Counts the cells that carry an extra cost, whatever its amount.
    for (uint8_t e : nav.extraCost) steep += e != 0;
    EXPECT_GT(steep, 0) << "the ridge's flanks are steep cells";
}

}  // namespace
