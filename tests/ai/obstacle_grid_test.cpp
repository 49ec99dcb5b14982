// The obstacle and squad buckets: sizes, the bucket of a point with its
// clamping, obstacles, and squads listed and moved.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <tuple>
#include <utility>
#include <vector>

#include "ai/bot_grid_level.h"
#include "ai/obstacle_grid.h"

namespace {

// The buckets only hold squad pointers; these stand for three squads.
struct SquadHandles {
    // Three neighbouring bytes give three distinct addresses, which is all the tests need, since
    // they compare the pointers and never read through them.
    alignas(8) char storage[3] = {};
    BotSquad* operator[](int i) { return reinterpret_cast<BotSquad*>(&storage[i]); }
};

TEST(ObstacleGrid, InitSizesBothBucketVectors) {
    ObstacleGrid grid;
    grid.Init(7, 3, 100);  // columns first
    EXPECT_EQ(grid.columns, 7);
    EXPECT_EQ(grid.rows, 3);
    EXPECT_EQ(grid.bucketSize, 100);
    // 7 * 3 is 21 with the arguments swapped too, so only the checks of columns and rows above
    // show their order.
    EXPECT_EQ(grid.squadBuckets.size(), 21u);
    EXPECT_EQ(grid.obstacleBuckets.size(), 21u);
    // Leaves something in bucket (0, 0), a bucket that also exists in the smaller grid below.
    // Without it the check for emptiness after the second Init would prove nothing.
    grid.AddObstacle(50, 50, 0, 1, 1);
    grid.Init(2, 2, 100);
    EXPECT_EQ(grid.obstacleBuckets.size(), 4u);
    EXPECT_TRUE(grid.ObstaclesAt(0, 0)->empty()) << "Init empties every bucket";

    ObstacleGrid sized(4, 5, 100);
    EXPECT_EQ(sized.obstacleBuckets.size(), 20u);
    EXPECT_EQ(sized.squadBuckets.size(), 20u);
}

TEST(ObstacleGrid, BucketOfAPointIsClamped) {
    // A negative origin makes the subtraction visible: x = -250.5 lies 249.5 from it and so falls
    // in column 2, and y = 99.9 lies 299.9 from it, in row 2.
    BotGridOrigin origin{-500.0f, -200.0f};
    ObstacleGrid grid;
    grid.SetOrigin(&origin);
    grid.Init(10, 4, 100);
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float x, y;
        int column, row;
        const char* what;
    } const cases[] = {
        {-500, -200, 0, 0, "the origin"},
        {-401, -101, 0, 0, "just inside the first bucket"},
        {-400, -100, 1, 1, "the next bucket's edge"},
        {-250.5f, 99.9f, 2, 2, "inside"},
        {499, 199, 9, 3, "the last bucket"},
        {600, 300, 9, 3, "beyond the far edges: clamped"},
        {-550, -250, 0, 0, "beyond the near edges: clamped"},
        {-599, 0, 0, 2, "trunc(-99) / 100 is 0 before clamping too"},
        {inf, -inf, 9, 0, "infinities go to the border"},
        {nan, nan, 0, 0, "not a number lands somewhere in the grid"},
        {1.0e30f, -1.0e30f, 9, 0, "huge values go to the border"},
    };
    for (const Case& c : cases) {
        // -1 is no valid bucket, so an expected 0 shows that BucketOf wrote the field.
        int32_t column = -1, row = -1;
        grid.BucketOf(c.x, c.y, &column, &row);
        EXPECT_EQ(column, c.column) << c.what;
        EXPECT_EQ(row, c.row) << c.what;
        grid.AddObstacle(c.x, c.y, 1, 2, 3);
        ASSERT_NE(grid.ObstaclesAt(column, row), nullptr);
        // The cases share one grid and several land in the same bucket, so the obstacle just added
        // is the last one in its list.
        const Obstacle& o = grid.ObstaclesAt(column, row)->back();
        // NaN compares unequal even to itself, so the equality check would fail for that case.
        // Infinities compare equal and stay in.
        if (!std::isnan(c.x)) {
            EXPECT_EQ(o.x, c.x) << c.what << ": stored as given";
        }
        EXPECT_EQ(o.radius, 2) << c.what;
        EXPECT_EQ(o.height, 3) << c.what;
    }
    // Points are clamped, but lookups by bucket index are not: outside columns 0 to 9 and rows 0
    // to 3 the answer is null.
    EXPECT_EQ(grid.ObstaclesAt(10, 0), nullptr);
    EXPECT_EQ(grid.ObstaclesAt(0, -1), nullptr);
    EXPECT_EQ(grid.SquadsAt(0, 4), nullptr);
}

TEST(ObstacleGrid, ObstaclesKeepTheirOrderInABucket) {
    ObstacleGrid grid;
    grid.Init(3, 3, 100);
    // The radii 1, 2 and 3 tell the obstacles apart. The first and third share bucket (0, 0), and
    // the second, added between them, goes to (1, 0).
    grid.AddObstacle(10, 10, 0, 1, 15);
    grid.AddObstacle(150, 20, 0, 2, 5);
    grid.AddObstacle(90, 90, 4, 3, 6);
    const std::list<Obstacle>& first = *grid.ObstaclesAt(0, 0);
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first.front().radius, 1);
    EXPECT_EQ(first.back().radius, 3);
    EXPECT_EQ(first.back().z, 4);
    EXPECT_EQ(grid.ObstaclesAt(1, 0)->size(), 1u);
}

TEST(ObstacleGrid, SquadsAreListedAndMoved) {
    ObstacleGrid grid;
    grid.Init(4, 4, 100);
    SquadHandles squads;
    int32_t column[3] = {-1, -1, -1}, row[3] = {-1, -1, -1};

    // Without a leader nothing is listed and the fields stay.
    grid.AddSquad(squads[0], nullptr, &column[0], &row[0]);
    EXPECT_EQ(column[0], -1);
    for (const auto& bucket : grid.squadBuckets) EXPECT_TRUE(bucket.empty());

    // With buckets of 100, a and b both fall in (1, 2). c has a negative x, held to column 0, and
    // y = 900 would be row 9, held to row 3.
    const Vector3 a{150, 250, 0}, b{160, 260, 3}, c{-20, 900, 0};
    grid.AddSquad(squads[0], &a, &column[0], &row[0]);
    grid.AddSquad(squads[1], &b, &column[1], &row[1]);
    grid.AddSquad(squads[2], &c, &column[2], &row[2]);
    EXPECT_EQ(column[0], 1);
    EXPECT_EQ(row[0], 2);
    EXPECT_EQ(column[2], 0);
    EXPECT_EQ(row[2], 3) << "clamped";
    EXPECT_EQ(*grid.SquadsAt(1, 2), (std::list<BotSquad*>{squads[0], squads[1]}));

    // Moving takes the squad off the bucket its fields name and appends it.
    grid.MoveSquad(squads[0], &column[0], &row[0], 2, 2);
    EXPECT_EQ(column[0], 2);
    EXPECT_EQ(row[0], 2);
    EXPECT_EQ(*grid.SquadsAt(1, 2), (std::list<BotSquad*>{squads[1]}));
    EXPECT_EQ(*grid.SquadsAt(2, 2), (std::list<BotSquad*>{squads[0]}));
    // Squad 2 leaves its clamped bucket (0, 3) and lines up behind squad 0, which was moved to (2,
    // 2) first.
    grid.MoveSquad(squads[2], &column[2], &row[2], 2, 2);
    EXPECT_EQ(*grid.SquadsAt(2, 2), (std::list<BotSquad*>{squads[0], squads[2]}));
    EXPECT_TRUE(grid.SquadsAt(0, 3)->empty());

    // Only the first match goes: a squad listed twice keeps one entry.
    grid.AddSquad(squads[1], &b, &column[1], &row[1]);
    // Squad 1 is now in (1, 2) twice, and its fields name that bucket. The move takes out one
    // entry and appends one to (1, 1), so each bucket ends with a single entry.
    grid.MoveSquad(squads[1], &column[1], &row[1], 1, 1);
    EXPECT_EQ(*grid.SquadsAt(1, 2), (std::list<BotSquad*>{squads[1]}));
    EXPECT_EQ(*grid.SquadsAt(1, 1), (std::list<BotSquad*>{squads[1]}));

    // Targets off the grid are held to its border.
    grid.MoveSquad(squads[0], &column[0], &row[0], 9, -4);
    // Column 9 is held to 3 and row -4 to 0, and the fields receive the held values rather than
    // the ones asked for.
    EXPECT_EQ(column[0], 3);
    EXPECT_EQ(row[0], 0);
    EXPECT_EQ(*grid.SquadsAt(3, 0), (std::list<BotSquad*>{squads[0]}));
}

TEST(ObstacleGrid, AGridWithoutBucketsHoldsNothing) {
    // No columns, a negative row count, a bucket size of zero, and 65536 * 65536 buckets, a
    // product of 2^32 that does not fit in 32 bits. After each of these Init the grid must have no
    // buckets.
    for (const auto& [columns, rows, size] : {std::tuple{0, 5, 100}, std::tuple{5, -1, 100}, std::tuple{5, 5, 0},
                                              std::tuple{1 << 16, 1 << 16, 100}}) {
        ObstacleGrid grid;
        grid.Init(columns, rows, size);
        EXPECT_FALSE(grid.HasBuckets());
        grid.AddObstacle(1, 1, 0, 1, 1);
        SquadHandles squads;
        const Vector3 p{1, 1, 0};
        // 7 is a marker: if it is still there after AddSquad and MoveSquad, neither call wrote a
        // bucket for a grid that has none.
        int32_t column = 7, row = 7;
        grid.AddSquad(squads[0], &p, &column, &row);
        grid.MoveSquad(squads[0], &column, &row, 0, 0);
        EXPECT_EQ(column, 7);
        EXPECT_EQ(grid.ObstaclesAt(0, 0), nullptr);
    }
}

// The buckets a search around one bucket visits, in order, on a 4 x 3 grid:
// clipped at the near edges, and at the far edges either at the grid's end
// or one short of it.
TEST(ObstacleGrid, SearchesAroundABucketVisitTheRingInsideTheGrid) {
    using Visits = std::vector<std::pair<int, int>>;
    struct Case {
        int firstColumn, firstRow, lastColumn, lastRow;
        GridEdge edge;
        Visits expected;
    };
    // The search widens the given range by one bucket on each side and then clips it, going
    // through the rows of one column before the next column. From (0, 0) to (2, 0), columns -1 to
    // 3 and rows -1 to 1 become columns 0 to 3 and rows 0 to 1. Skipping the last row and column
    // stops at column 2 and row 1, so a search around (3, 2) visits (2, 1) alone and not its own
    // centre.
    const Case cases[] = {
        {1, 1, 1, 1, GridEdge::kWholeGrid, {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {1, 2}, {2, 0}, {2, 1}, {2, 2}}},
        {1, 1, 1, 1, GridEdge::kSkipLastRowAndColumn, {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}, {2, 1}}},
        {0, 0, 0, 0, GridEdge::kWholeGrid, {{0, 0}, {0, 1}, {1, 0}, {1, 1}}},
        {3, 2, 3, 2, GridEdge::kWholeGrid, {{2, 1}, {2, 2}, {3, 1}, {3, 2}}},
        {3, 2, 3, 2, GridEdge::kSkipLastRowAndColumn, {{2, 1}}},
        // From one bucket's ring out to another's.
        {0, 0, 2, 0, GridEdge::kSkipLastRowAndColumn, {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}, {2, 1}}},
        {0, 0, 2, 0, GridEdge::kWholeGrid, {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}, {2, 1}, {3, 0}, {3, 1}}},
    };
    ObstacleGrid grid;
    grid.Init(4, 3, 100);
    for (const Case& c : cases) {
        Visits visits;
        // This visitor returns nothing and so runs through the whole range; the one in the next
        // test returns a bool that can end it.
        grid.ForEachBucketBetween(c.firstColumn, c.firstRow, c.lastColumn, c.lastRow, c.edge,
                                  [&](int column, int row) { visits.emplace_back(column, row); });
        EXPECT_EQ(visits, c.expected) << c.firstColumn << "," << c.firstRow << " to " << c.lastColumn << ","
                                      << c.lastRow;
        // When the range is a single bucket, ForEachBucketAround has to give the same visits in
        // the same order as ForEachBucketBetween.
        if (c.firstColumn == c.lastColumn && c.firstRow == c.lastRow) {
            Visits around;
            grid.ForEachBucketAround(c.firstColumn, c.firstRow, c.edge,
                                     [&](int column, int row) { around.emplace_back(column, row); });
            EXPECT_EQ(around, c.expected);
        }
    }
}

TEST(ObstacleGrid, AVisitReturningFalseEndsTheSearch) {
    ObstacleGrid grid;
    grid.Init(4, 3, 100);
    std::vector<std::pair<int, int>> visits;
    grid.ForEachBucketAround(1, 1, GridEdge::kWholeGrid, [&](int column, int row) {
        visits.emplace_back(column, row);
        // The bucket is recorded before false is returned, so (1, 0) is the last entry. The end
        // must hold for the columns as well as the rows: neither (1, 1) nor (2, 0) may follow.
        return !(column == 1 && row == 0);
    });
    const std::vector<std::pair<int, int>> expected{{0, 0}, {0, 1}, {0, 2}, {1, 0}};
    EXPECT_EQ(visits, expected);
}

}  // namespace
