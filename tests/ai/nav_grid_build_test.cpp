// Sampling the ground into the navigation grid: whole-unit heights, the
// no-ground sentinel, steep cells, the origin, the size order and the
// sizes refused.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "ai/nav_test_support.h"

namespace {

struct BuildCase {
    const char* what;
    // A plain function pointer, so the lambdas in the table cannot capture anything.
    float (*height)(float x, float y);
    // Expected height and extra cost of cell (column 1, row 1) of a grid at
    // origin (0, 0): its middle is (7.5, 7.5), its corners 5 and 10.
    int16_t cellHeight;
    uint8_t extra;
};

// Height and steepness are checked apart because they come from different samples: the height from
// the middle, the extra cost from the corners. The spike therefore raises the height to 50 at no
// extra cost, while the one low corner adds the cost and leaves the height at 1.
TEST(NavGridBuild, CellHeightsAndSteepness) {
    const BuildCase cases[] = {
        {"flat at 4.9 truncates to 4", [](float, float) { return 4.9f; }, 4, 0},
        {"exactly 0.0 is no ground", [](float, float) { return 0.0f; }, NavGrid::kNoGroundHeight, 0},
        {"just above 0 is ground at 0", [](float, float) { return 0.001f; }, 0, 0},
        {"negative heights truncate toward 0", [](float, float) { return -3.7f; }, -3, 0},
        {"gentle slope: corners 2.0 apart is not steep", [](float x, float) { return 1.0f + 0.4f * x; }, 4, 0},
        {"slope along y: corners 2.5 apart is steep", [](float, float y) { return 1.0f + 0.5f * y; }, 4,
         NavGrid::kSteepExtraCost},
        {"a spike at the middle only leaves the corners level",
         [](float x, float y) { return (x == 7.5f && y == 7.5f) ? 50.0f : 1.0f; }, 50, 0},
        {"one corner low makes the cell steep",
         [](float x, float y) { return (x == 5.0f && y == 10.0f) ? -2.0f : 1.0f; }, 1, NavGrid::kSteepExtraCost},
        {"heights beyond 16 bits are held at the limit", [](float, float) { return 1.0e9f; }, 32767, 0},
        {"depths beyond 16 bits are held at the limit", [](float, float) { return -1.0e9f; }, -32768, 0},
        {"a height that is not a number is no ground",
         [](float, float) { return std::numeric_limits<float>::quiet_NaN(); }, NavGrid::kNoGroundHeight, 0},
    };
    for (const BuildCase& c : cases) {
        FunctionGround ground(c.height);
        NavGrid grid;
        grid.SetWorld(&ground, nullptr);
        grid.Build(3, 3, NavGrid::kCellSize);
        ASSERT_EQ(grid.heights.size(), 9u) << c.what;
        // Entry 4 is column 1, row 1 in a grid three columns wide: 1 + 3 * 1.
        EXPECT_EQ(grid.heights[4], c.cellHeight) << c.what;
        EXPECT_EQ(grid.extraCost[4], c.extra) << c.what;
    }
}

// Two rows against four columns, with a negative x origin and a positive y origin, so that swapped
// axes or a dropped origin change the results.
TEST(NavGridBuild, RowsAndColumnsAndTheOrigin) {
    // Rows come first in Build; each cell samples its middle from the origin.
    BotGridOrigin origin{-100.0f, 50.0f};
    // Filled in call order, which makes it a record of the order in which Build visits the cells.
    // Corner samples go through the same function but lie at remainder 0, so the filter keeps them
    // out.
    std::vector<std::pair<float, float>> middles;
    FunctionGround ground([&](float x, float y) {
        // Middles are where the x and y both end in .5 from the origin.
        if (std::fmod(x + 100.0f, 5.0f) == 2.5f && std::fmod(y - 50.0f, 5.0f) == 2.5f) middles.push_back({x, y});
        // The slopes differ, 1 a cell along x and 10 along y, so no two cells of this grid share a
        // height.
        return 1.0f + (x + 100.0f) * 0.2f + (y - 50.0f) * 2.0f;
    });
    NavGrid grid;
    grid.SetWorld(&ground, &origin);
    grid.Build(2, 4, NavGrid::kCellSize);
    ASSERT_EQ(grid.rows, 2);
    ASSERT_EQ(grid.columns, 4);
    ASSERT_EQ(grid.heights.size(), 8u);
    EXPECT_FLOAT_EQ(grid.inverseCellSize, 0.2f);
    // Row-major, rows walked first: (column, row) = (c, r) at c + 4 r.
    ASSERT_EQ(middles.size(), 8u);
    EXPECT_EQ(middles.front(), std::make_pair(-97.5f, 52.5f));
    EXPECT_EQ(middles[1], std::make_pair(-92.5f, 52.5f));
    EXPECT_EQ(middles[4], std::make_pair(-97.5f, 57.5f));
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 4; ++c) {
            // Works out to 6.5 + c + 10 r, from 6.5 in the first cell to 19.5 in the last, stored
            // as 6 and 19. The half keeps each value clear of a whole number, where float rounding
            // could change the truncated result.
            const float h = 1.0f + (5.0f * c + 2.5f) * 0.2f + (5.0f * r + 2.5f) * 2.0f;
            EXPECT_EQ(grid.heights[static_cast<size_t>(c + 4 * r)], static_cast<int16_t>(h)) << c << ", " << r;
            // y climbs 10 a cell: every cell is steep.
            EXPECT_EQ(grid.extraCost[static_cast<size_t>(c + 4 * r)], NavGrid::kSteepExtraCost);
        }
    // Cell conventions against the same origin.
    EXPECT_EQ(grid.CellIndexAt(-97.5f, 52.5f), 0);
    // 19.9 and 9.9 units from the origin give column 3 and row 1, so index 3 + 4 * 1 = 7.
    EXPECT_EQ(grid.CellIndexAt(-80.1f, 59.9f), 3 + 4);
    // Cell 6 is column 2, row 1. Its point is (-88, 57), a whole 2 units into the cell and not the
    // sampled middle at 2.5, and z stays 0 instead of taking the cell's height.
    const Vector3 p = grid.CellPoint(6);
    EXPECT_EQ(p.x, 2 * 5 + 2 - 100.0f);
    EXPECT_EQ(p.y, 1 * 5 + 2 + 50.0f);
    EXPECT_EQ(p.z, 0.0f);
    int column = 0, row = 0;
    EXPECT_TRUE(grid.CellAt(-81.0f, 59.0f, &column, &row));
    EXPECT_EQ(column, 3);
    EXPECT_EQ(row, 1);
    // 21 units east of the origin is column 4, one past the last.
    EXPECT_FALSE(grid.CellAt(-79.0f, 55.0f, &column, &row));
    // Truncation, not flooring: a point just below the origin is still row 0.
    EXPECT_TRUE(grid.CellAt(-90.0f, 49.0f, &column, &row));
    EXPECT_EQ(row, 0);
    // 6 units below the origin is -1.2 cells, which truncates to -1. The row is written even
    // though the call returns false.
    EXPECT_FALSE(grid.CellAt(-90.0f, 44.0f, &column, &row));
    EXPECT_EQ(row, -1);
}

TEST(NavGridBuild, SizesThatLeaveTheGridEmpty) {
    FunctionGround ground([](float, float) { return 1.0f; });
    // The last two cell counts, 10^10 and 2^32, do not fit in 32 bits; the second would wrap to
    // exactly 0.
    struct Case {
        int rows, columns, cellSize;
    } const cases[] = {{0, 10, 5}, {10, 0, 5}, {-3, 10, 5}, {10, -3, 5}, {10, 10, 0}, {100000, 100000, 5},
                       {1 << 16, 1 << 16, 5}};
    for (const Case& c : cases) {
        NavGrid grid;
        grid.SetWorld(&ground, nullptr);
        // A valid grid comes first, so the refused Build has to clear old cells and cannot pass
        // merely by starting empty.
        grid.Build(4, 4, NavGrid::kCellSize);
        ASSERT_EQ(grid.CellCount(), 16);
        grid.Build(c.rows, c.columns, c.cellSize);
        EXPECT_EQ(grid.CellCount(), 0) << c.rows << " x " << c.columns;
        EXPECT_TRUE(grid.heights.empty());
        EXPECT_TRUE(grid.nodes.empty());
        const Vector3 a{1, 1, 0}, b{2, 2, 0};
        EXPECT_FALSE(grid.IsWalkable(&a, &a, false));
        EXPECT_FALSE(grid.IsWalkable(&a, &b, true));
        EXPECT_FALSE(grid.FindPath(0, 0, false));
        int column = 0, row = 0;
        EXPECT_FALSE(grid.InGrid(&column, &row));
    }
}

TEST(NavGridBuild, ReleaseFreesEverythingAndABuildRefills) {
    FunctionGround ground([](float, float) { return 3.0f; });
    NavGrid grid;
    grid.SetWorld(&ground, nullptr);
    grid.Build(10, 10, NavGrid::kCellSize);
    // Corner to corner is 9 columns plus 9 rows, 18 cells, well inside the search's give-up
    // distance.
    ASSERT_TRUE(grid.FindPath(0, 99, false));
    ASSERT_FALSE(grid.path.empty());
    grid.Release();
    EXPECT_TRUE(grid.heights.empty());
    EXPECT_TRUE(grid.extraCost.empty());
    EXPECT_TRUE(grid.nodes.empty());
    EXPECT_TRUE(grid.openHeap.empty());
    EXPECT_TRUE(grid.path.empty());
    EXPECT_FALSE(grid.FindPath(0, 99, false));
    // SetWorld is not called again: the path below is found only if Release kept the ground, since
    // a Build without ground marks every cell as no ground.
    grid.Build(10, 10, NavGrid::kCellSize);
    EXPECT_TRUE(grid.FindPath(0, 99, false));
}

// Heights start at 0, which is walkable ground and not the no-ground sentinel, so a test can
// search or edit the grid without a world.
TEST(NavGridBuild, SizedConstructorSamplesNothing) {
    NavGrid grid(3, 7, NavGrid::kCellSize);
    EXPECT_EQ(grid.rows, 3);
    EXPECT_EQ(grid.columns, 7);
    ASSERT_EQ(grid.heights.size(), 21u);
    for (int16_t h : grid.heights) EXPECT_EQ(h, 0);
    EXPECT_EQ(grid.nodes.size(), 21u);
    EXPECT_TRUE(grid.FindPath(0, 20, false)) << "all ground at 0: open";
}

TEST(NavGridBuild, WithoutGroundEveryCellIsNoGround) {
    NavGrid grid;
    grid.Build(2, 2, NavGrid::kCellSize);
    for (int16_t h : grid.heights) EXPECT_EQ(h, NavGrid::kNoGroundHeight);
}

}  // namespace
