// The A* search: paths as corner lists, the give-up bound, near mode,
// climbing against descending, blocked corners, grid edges and the tie
// order between equally good paths.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai/nav_test_support.h"

namespace {

const std::vector<std::string> kOpen5x5 = {
    ".....",
    ".....",
    ".....",
    ".....",
    ".....",
};

struct PathCase {
    const char* what;
    std::vector<std::string> map;
    bool nearGoal;
    bool found;
    // The expected path as (column, row) corners, reached cell first; only
    // checked when given.
    std::vector<std::pair<int, int>> corners;
    bool checkCorners;
};

// The path must be a legal walk from start to the reached cell, and hold
// exactly its corners: the reached cell, then every cell where the walk
// turns, going back.
void ExpectLegalWalk(const NavGrid& grid, int start, int reached, const char* what) {
    bool ok = false;
    const std::vector<int> cells = ExpandPath(grid, start, grid.path, &ok);
    ASSERT_TRUE(ok) << what << ": corners not joined by straight or diagonal runs";
    ASSERT_FALSE(cells.empty()) << what;
    EXPECT_EQ(cells.back(), reached) << what << ": the walk ends where the path starts";
    int cost = 0;
    std::string why;
    EXPECT_TRUE(WalkIsLegal(grid, start, cells, &cost, &why)) << what << ": " << why;
    std::vector<int32_t> turns = {cells.back()};
    for (size_t i = cells.size() - 1; i-- > 0;) {
        const int before = i == 0 ? start : cells[i - 1];
        if (cells[i] - before != cells[i + 1] - cells[i]) turns.push_back(cells[i]);
    }
    EXPECT_EQ(grid.path, turns) << what << ": the path holds the reached cell and the turns";
}

TEST(NavPathSearch, ScenarioTable) {
    const PathCase cases[] = {
        {"flat, straight east: only the goal", {"S....G"}, false, true, {{5, 0}}, true},
        {"flat, straight diagonal: only the goal",
         {"...G", "....", "....", "S..."},
         false,
         true,
         {{3, 3}},
         true},
        // Hand-run: NE (f 24) beats E and N (f 30), then E to the goal.
        {"flat knight's move: the diagonal first, then east",
         {".....", ".....", ".....", "..G..", "S...."},
         false,
         true,
         {{2, 1}, {1, 1}},
         true},
        // Hand-run: E and N tie at f 40; the later one (N) rises above the
        // earlier in the heap, so the search goes north first.
        {"tie: equal paths around a block go north first",
         {".....", ".....", "..G..", ".#...", "S...."},
         false,
         true,
         {{2, 2}, {0, 2}},
         true},
        // Removing the root sifts the last entry down past equal costs:
        // to the child rather than staying, to the second child rather
        // than the first. A heap that let the first child win would go east
        // of the pillar in the first map; one that kept the entry in place
        // would go north of the block in the second.
        {"sift-down ties: west of the pillar, down its side",
         {"....", "..S.", "..#.", "#...", "..G.", "..#."},
         false,
         true,
         {{2, 1}, {1, 2}, {1, 4}},
         true},
        {"sift-down ties: south round the block",
         {"..##.", ".....", "G.#.S", ".....", "....."},
         false,
         true,
         {{0, 2}, {1, 1}, {3, 1}},
         true},
        {"around a wall through its gap",
         {"..........",
          "....S.....",
          "..........",
          "#########.",
          "..........",
          "....G....."},
         false,
         true,
         {},
         false},
        {"walled off: no path", {"...#...", ".S.#.G.", "...#..."}, false, false, {}, false},
        {"goal boxed in by walls", {".....", ".###.", ".#G#.", ".###.", "S...."}, false, false, {}, false},
        {"start on a no-ground cell may leave it", {"#....", "s....", "....G"}, false, true, {}, false},
        {"goal on a no-ground cell cannot be entered", {"S...#", "....g", "....."}, false, false, {}, false},
        {"climbing 3 is blocked", {"S3G"}, false, false, {}, false},
        {"a staircase of 2-unit steps is climbed, and left downhill", {"S2468G"}, false, true, {{5, 0}}, true},
        {"a one-cell corridor turning diagonally is closed",
         {"###G", "##.#", "#S##"},
         false,
         false,
         {},
         false},
        {"the same corridor turning square is open", {"##.G", "#..#", "#S##"}, false, true, {{3, 2}, {2, 2}, {2, 1}, {1, 1}}, true},
        {"grid corners: from one corner to the opposite one",
         {".....G", "......", "......", "S....."},
         false,
         true,
         {},
         false},
        {"grid edges: along the border", {"S.......", "........", "#######.", ".......G"}, false, true, {}, false},
        {"steep cells are walked around when that is cheaper",
         {".....", "S~~~G", "....."},
         false,
         true,
         {},
         false},
        {"near mode: 3 cells away is reached at the start", {"S..G"}, true, true, {}, true},
        {"near mode: 4 cells away stops one cell short", {"S...G"}, true, true, {{1, 0}}, true},
    };
    for (const PathCase& c : cases) {
        NavGrid grid;
        const NavMap map = DrawNavMap(grid, c.map);
        ASSERT_GE(map.start, 0) << c.what;
        ASSERT_GE(map.goal, 0) << c.what;
        const bool found = grid.FindPath(map.start, map.goal, c.nearGoal);
        EXPECT_EQ(found, c.found) << c.what;
        if (!found) {
            EXPECT_TRUE(grid.path.empty()) << c.what << ": a failed search leaves no path";
            continue;
        }
        if (c.checkCorners) {
            std::vector<int32_t> expected;
            for (const auto& [column, row] : c.corners) expected.push_back(CellIndex(grid, column, row));
            EXPECT_EQ(grid.path, expected) << c.what;
        }
        if (!c.nearGoal) ExpectLegalWalk(grid, map.start, map.goal, c.what);
    }
}

TEST(NavPathSearch, ClimbAgainstDescend) {
    struct Case {
        const char* what;
        std::vector<int16_t> heights;  // one row, start at 0, goal at the end
        bool found;
    } const cases[] = {
        {"up 3", {0, 3, 3}, false},
        {"up 2 twice", {0, 2, 4}, true},
        {"down 3", {3, 0, 0}, true},
        {"down 9 then up 2", {9, 0, 2}, true},
        {"down 3 then up 3", {3, 0, 3}, false},
        {"no ground is left downhill", {NavGrid::kNoGroundHeight, 0, 0}, true},
        {"no ground is not climbed onto", {0, 0, NavGrid::kNoGroundHeight}, false},
        {"negative heights: up 2 from -5", {-5, -3, -1}, true},
    };
    for (const Case& c : cases) {
        NavGrid grid;
        DrawNavMap(grid, {std::string(c.heights.size(), '.')});
        for (size_t i = 0; i < c.heights.size(); ++i) grid.heights[i] = c.heights[i];
        const int goal = static_cast<int>(c.heights.size()) - 1;
        EXPECT_EQ(grid.FindPath(0, goal, false), c.found) << c.what;
        if (c.found) {
            EXPECT_EQ(grid.path, std::vector<int32_t>{goal}) << c.what;
        }
    }
}

TEST(NavPathSearch, SteepCellsCostExtraAndShapeThePath) {
    // Straight through costs 4 steps at (3 + 1) * 10 each for the steep
    // cells; around costs 2 diagonals and 2 straight steps more.
    NavGrid grid;
    const NavMap map = DrawNavMap(grid, {".....", "S~~~G", "....."});
    ASSERT_TRUE(grid.FindPath(map.start, map.goal, false));
    bool ok = false;
    const std::vector<int> cells = ExpandPath(grid, map.start, grid.path, &ok);
    ASSERT_TRUE(ok);
    int cost = 0;
    std::string why;
    ASSERT_TRUE(WalkIsLegal(grid, map.start, cells, &cost, &why)) << why;
    for (int cell : cells) EXPECT_EQ(grid.extraCost[static_cast<size_t>(cell)], 0) << "walked a steep cell " << cell;
    EXPECT_EQ(cost, 14 + 10 + 10 + 14);
}

TEST(NavPathSearch, GiveUpBoundIsThirtyCellsManhattan) {
    NavGrid grid;
    DrawNavMap(grid, {std::string(40, '.'), std::string(40, '.')});
    struct Case {
        int goalColumn, goalRow;
    } const cases[] = {{30, 0}, {29, 1}, {31, 0}, {30, 1}, {39, 1}};
    for (const Case& c : cases) {
        const bool expected = c.goalColumn + c.goalRow <= NavGrid::kGiveUpDistance;
        EXPECT_EQ(grid.FindPath(0, CellIndex(grid, c.goalColumn, c.goalRow), false), expected)
            << "goal (" << c.goalColumn << ", " << c.goalRow << ")";
        if (!expected) {
            EXPECT_TRUE(grid.path.empty());
        }
    }
    // A goal within the bound behind a detour that strays beyond it fails
    // too: the search gives up at the first cell more than 30 away.
    NavGrid detour;
    std::vector<std::string> rows(40, std::string(12, '.'));
    for (int line = 1; line < 40; ++line) rows[static_cast<size_t>(line)][5] = '#';
    rows[39][0] = 'S';
    rows[39][10] = 'G';
    const NavMap map = DrawNavMap(detour, rows);
    EXPECT_FALSE(detour.FindPath(map.start, map.goal, false)) << "the only way round leads 39 rows north";
}

TEST(NavPathSearch, StartAndGoalOutsideTheGrid) {
    NavGrid grid;
    DrawNavMap(grid, kOpen5x5);
    const int cells = grid.CellCount();
    for (int start : {-1, -100, cells, cells + 7, 1 << 30}) {
        grid.path.assign(3, 1);
        EXPECT_FALSE(grid.FindPath(start, 12, false)) << "start " << start;
        EXPECT_TRUE(grid.path.empty()) << "start " << start;
    }
    // A goal off the grid (north of it) is never reached exactly, but near
    // mode stops close to it, on the grid.
    const int offNorth = CellIndex(grid, 2, 6);
    EXPECT_FALSE(grid.FindPath(0, offNorth, false));
    ASSERT_TRUE(grid.FindPath(0, offNorth, true));
    ASSERT_FALSE(grid.path.empty());
    const int reached = grid.path.front();
    EXPECT_TRUE(grid.IndexInGrid(reached));
    EXPECT_LT(std::abs(reached % 5 - 2) + std::abs(reached / 5 - 6), NavGrid::kNearDistance);
    // Goals far off in either direction give up at once.
    for (int goal : {-1000000, 1000000000, -2147483647 - 1}) {
        EXPECT_FALSE(grid.FindPath(0, goal, true)) << "goal " << goal;
        EXPECT_TRUE(grid.path.empty());
    }
}

TEST(NavPathSearch, StartEqualsGoalSucceedsWithAnEmptyPath) {
    NavGrid grid;
    DrawNavMap(grid, kOpen5x5);
    for (bool nearGoal : {false, true}) {
        grid.path.assign(2, 3);
        EXPECT_TRUE(grid.FindPath(12, 12, nearGoal));
        EXPECT_TRUE(grid.path.empty());
    }
}

TEST(NavPathSearch, EmptyGridFailsEverySearch) {
    NavGrid grid;
    grid.Build(0, 10, NavGrid::kCellSize);
    EXPECT_FALSE(grid.FindPath(0, 0, false));
    grid.Build(10, -1, NavGrid::kCellSize);
    EXPECT_FALSE(grid.FindPath(0, 1, true));
    NavGrid never;
    EXPECT_FALSE(never.FindPath(0, 0, false));
}

TEST(NavPathSearch, LongDetoursCostBeyondSixteenBits) {
    // Nested diamond-shaped corridors round the goal, all within the
    // give-up distance of it: walls on the Manhattan rings 3k, corridors two
    // rings wide between them, each cut on the east and left through a door
    // on the other side of the cut. Every cell is steep, 40 a straight step;
    // the one way in winds round every corridor, far beyond 32767.
    const int size = 61, centre = 30;
    NavGrid grid;
    DrawNavMap(grid, std::vector<std::string>(size, std::string(size, '~')));
    auto at = [&](int dc, int dr) { return static_cast<size_t>(CellIndex(grid, centre + dc, centre + dr)); };
    for (int r = 0; r < size; ++r)
        for (int c = 0; c < size; ++c) {
            const int d = std::abs(c - centre) + std::abs(r - centre);
            if (d > 0 && (d % 3 == 0 || d > 29)) grid.heights[at(c - centre, r - centre)] = NavGrid::kNoGroundHeight;
        }
    for (int k = 1; k <= 9; ++k) {
        const int side = k % 2 ? -1 : 1;
        grid.heights[at(3 * k - 1, side)] = 0;  // the door through ring 3k
    }
    for (int k = 0; k <= 9; ++k) {
        grid.heights[at(3 * k + 1, 0)] = NavGrid::kNoGroundHeight;  // the cut
        grid.heights[at(3 * k + 2, 0)] = NavGrid::kNoGroundHeight;
    }
    const int start = CellIndex(grid, centre + 28, centre + 1);
    const int goal = CellIndex(grid, centre, centre);
    ASSERT_TRUE(grid.FindPath(start, goal, false));
    bool ok = false;
    const std::vector<int> cells = ExpandPath(grid, start, grid.path, &ok);
    ASSERT_TRUE(ok);
    int cost = 0;
    std::string why;
    ASSERT_TRUE(WalkIsLegal(grid, start, cells, &cost, &why)) << why;
    EXPECT_GT(cost, 32767);
    EXPECT_EQ(grid.nodes[static_cast<size_t>(goal)].g, cost);
    // Without the innermost door the goal is shut in.
    grid.heights[at(2, -1)] = NavGrid::kNoGroundHeight;
    EXPECT_FALSE(grid.FindPath(start, goal, false));
}

TEST(NavPathSearch, RepeatedSearchesGiveTheSameAnswer) {
    // Node records and the heap are reset each time: a second search on
    // the same grid must not see the first one's state.
    NavGrid grid;
    const NavMap map = DrawNavMap(grid, {"..........", "....S.....", "..........", "#########.", "..........",
                                         "....G....."});
    ASSERT_TRUE(grid.FindPath(map.start, map.goal, false));
    const std::vector<int32_t> first = grid.path;
    ASSERT_FALSE(grid.FindPath(map.start, CellIndex(grid, 0, 0) - 1000, false));
    ASSERT_TRUE(grid.FindPath(map.goal, map.start, false));
    ASSERT_TRUE(grid.FindPath(map.start, map.goal, false));
    EXPECT_EQ(grid.path, first);
}

}  // namespace
