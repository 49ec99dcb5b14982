// The straight-line walkability test: the Bresenham cells it visits,
// climbing against descending, lines that leave the grid, and the origin
// offset it takes in whole cells.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "ai/nav_test_support.h"

namespace {

const std::vector<std::string> kHill = {
    "........",
    "....5...",
    "...3....",
    "........",
    "........",
};

struct LineCase {
    const char* what;
    std::vector<std::string> map;
    int x1, y1, x2, y2;
    bool walkable;          // without absolute
    bool walkableAbsolute;  // with absolute
};

TEST(NavWalkable, CellLines) {
    const LineCase cases[] = {
        {"the same cell", kHill, 2, 2, 2, 2, true, true},
        {"flat along the bottom row", kHill, 0, 0, 7, 0, true, true},
        {"flat the other way", kHill, 7, 0, 0, 0, true, true},
        {"climbing 3 onto the hill", kHill, 0, 2, 7, 2, false, false},
        {"descending 3 off the hill", kHill, 3, 2, 0, 2, true, false},
        {"the hill's own top to the higher top: up 2", kHill, 3, 2, 4, 3, true, true},
        {"from the higher top down 5", kHill, 4, 3, 7, 3, true, false},
        {"a diagonal beside the hill", kHill, 0, 0, 4, 4, true, true},
        {"up the column through both tops", kHill, 4, 0, 4, 4, false, false},
        {"the end beyond the east edge", kHill, 0, 0, 8, 0, false, false},
        {"the end beyond the north edge", kHill, 0, 0, 0, 5, false, false},
        {"the end below the grid", kHill, 2, 0, 2, -1, false, false},
        {"the start outside", kHill, -1, 0, 3, 0, false, false},
        {"both ends outside", kHill, -3, -3, 20, 20, false, false},
        // (0,0) -> (4,1) visits (1,0), (2,0), (3,1), (4,1).
        {"shallow line passes beside a bump it does not touch", {".....", "...5."}, 0, 0, 4, 1, true, true},
        {"shallow line meets a bump on its cells", {"...5.", "....."}, 0, 0, 4, 1, false, false},
        // (0,0) -> (1,4) visits (0,1), (0,2), (1,3), (1,4).
        {"steep line passes beside a bump", {"..", "..", ".5", "..", ".."}, 0, 0, 1, 4, true, true},
        {"steep line meets a bump", {"..", "..", "5.", "..", ".."}, 0, 0, 1, 4, false, false},
        {"a no-ground cell blocks from below", {".#."}, 0, 0, 2, 0, false, false},
        {"a line may start on no ground and leave", {"#.."}, 0, 0, 2, 0, true, false},
    };
    for (const LineCase& c : cases) {
        NavGrid grid;
        DrawNavMap(grid, c.map);
        EXPECT_EQ(grid.IsWalkableCells(c.x1, c.y1, c.x2, c.y2, false), c.walkable) << c.what;
        EXPECT_EQ(grid.IsWalkableCells(c.x1, c.y1, c.x2, c.y2, true), c.walkableAbsolute) << c.what << " (absolute)";
    }
}

TEST(NavWalkable, FarEndsFailWithoutWalkingThem) {
    NavGrid grid;
    DrawNavMap(grid, kHill);
    const int big = std::numeric_limits<int>::max();
    const int small = std::numeric_limits<int>::min();
    EXPECT_FALSE(grid.IsWalkableCells(0, 0, big, 0, false));
    EXPECT_FALSE(grid.IsWalkableCells(0, 0, small, small, false));
    EXPECT_FALSE(grid.IsWalkableCells(big, big, 0, 0, true));
    EXPECT_FALSE(grid.IsWalkableCells(small, 0, 0, 0, true));
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Vector3 inside{3.0f, 3.0f, 0.0f};
    for (const Vector3& far : {Vector3{inf, 0, 0}, Vector3{-inf, 0, 0}, Vector3{1.0e30f, 1.0e30f, 0},
                               Vector3{0, -1.0e20f, 0}}) {
        EXPECT_FALSE(grid.IsWalkable(&inside, &far, false));
        EXPECT_FALSE(grid.IsWalkable(&far, &inside, false));
    }
    // A point that is not a number sits at cell 0: no crash, a plain answer.
    const Vector3 lost{nan, nan, 0.0f};
    EXPECT_TRUE(grid.IsWalkable(&lost, &inside, false));
}

TEST(NavWalkable, WorldPointsAndTheOriginOffset) {
    // Origin and points at positive multiples of the cell size: world
    // points and cells agree.
    BotGridOrigin origin{10.0f, 5.0f};
    NavGrid grid;
    DrawNavMap(grid, {"....", "..5.", "...."});
    grid.SetWorld(nullptr, &origin);
    const Vector3 sw{12.0f, 6.0f, 0.0f};     // cell (0, 0)
    const Vector3 se{28.0f, 6.0f, 0.0f};     // cell (3, 0)
    const Vector3 ne{28.0f, 19.0f, 0.0f};    // cell (3, 2)
    const Vector3 top{23.0f, 12.0f, 0.0f};   // cell (2, 1), height 5
    const Vector3 east{28.0f, 12.0f, 0.0f};  // cell (3, 1)
    EXPECT_EQ(grid.CellIndexAt(top.x, top.y), 2 + 1 * 4);
    EXPECT_TRUE(grid.IsWalkable(&sw, &se, true));
    EXPECT_FALSE(grid.IsWalkable(&sw, &ne, false)) << "(0,0) -> (3,2) crosses (1,1), then the hill at (2,1)";
    EXPECT_FALSE(grid.IsWalkable(&east, &top, false));
    EXPECT_TRUE(grid.IsWalkable(&top, &east, false));
    EXPECT_FALSE(grid.IsWalkable(&top, &east, true));

    // The line's cells are trunc(coordinate / cell size) less the origin's
    // trunc(origin / cell size): with an origin off the cell size, or a
    // point at a negative coordinate, that can be one cell from the cell
    // convention. Here a point of cell 0 starts its line on cell 1, the hill.
    struct Case {
        float originX;
        float pointX;
    } const cases[] = {{-7.0f, -4.0f}, {-10.0f, -8.0f}, {-7.0f, 3.5f}};
    for (const Case& c : cases) {
        BotGridOrigin offset{c.originX, 0.0f};
        NavGrid shifted;
        DrawNavMap(shifted, {"03000"});
        shifted.SetWorld(nullptr, &offset);
        const Vector3 west{c.pointX, 2.0f, 0.0f};
        const Vector3 far{c.originX + 17.0f, 2.0f, 0.0f};  // cell 3
        int column = -1, row = -1;
        ASSERT_TRUE(shifted.CellAt(west.x, west.y, &column, &row));
        EXPECT_NE(column, 1) << "by the convention the point is off the hill";
        EXPECT_TRUE(shifted.IsWalkable(&west, &far, false)) << c.originX << ", " << c.pointX;
        EXPECT_FALSE(shifted.IsWalkable(&west, &far, true))
            << c.originX << ", " << c.pointX << ": the walk starts on the hill, so it descends 3";
    }
}

}  // namespace
