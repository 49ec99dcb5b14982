#pragma once
// The coarse bucket grid the bots look around in: 100-unit squares over the
// terrain, each listing the squads whose leader stands in it and the static
// obstacles (generic objects and trees) that lie in it. Bots only ever look
// at a bucket and its eight neighbours.
//
// Points outside the grid go to the border buckets; nothing is refused
// (only a grid with no buckets at all has nowhere to put anything).
// Threads: main thread only, under the world lock.
#include <algorithm>
#include <cstdint>
#include <list>
#include <type_traits>
#include <vector>

#include "core/math/types.h"

class BotSquad;
struct BotGridOrigin;

// How far a search of the buckets around a bucket reaches at the grid's far
// edge: some searches have always stopped one short of the last column and
// the last row, and keep doing so.
enum class GridEdge { kWholeGrid, kSkipLastRowAndColumn };

struct Obstacle {
    float x, y, z;
    float radius;
    float height;
};

class ObstacleGrid {
public:
    static constexpr int32_t kBucketSize = 100;

    ObstacleGrid() = default;
    // Sized at once; no caller of the game builds one this way.
    ObstacleGrid(int columns, int rows, int bucketSize);

    // The corner bucket (0, 0) starts at; null counts from (0, 0).
    void SetOrigin(const BotGridOrigin* gridOrigin) { origin = gridOrigin; }

    // Stores the sizes and empties every bucket.
    void Init(int columns, int rows, int bucketSize);
    void AddObstacle(float x, float y, float z, float radius, float height);
    // Lists the squad in the bucket of its leader's position and stores
    // that bucket in the squad's bucket fields (*column, *row). Nothing
    // for a squad without a leader (leaderPosition null).
    void AddSquad(BotSquad* squad, const Vector3* leaderPosition, int32_t* column, int32_t* row);
    // Takes the squad off the bucket its fields name (first match), lists
    // it in (newColumn, newRow) and stores that in the fields.
    void MoveSquad(BotSquad* squad, int32_t* column, int32_t* row, int newColumn, int newRow);

    // The bucket of a world point, clamped to the grid.
    void BucketOf(float x, float y, int32_t* column, int32_t* row) const;
    bool HasBuckets() const { return !obstacleBuckets.empty(); }
    // Row-major: column + row * columns. Null outside the grid.
    const std::list<Obstacle>* ObstaclesAt(int column, int row) const;
    std::list<Obstacle>* ObstaclesAt(int column, int row);
    const std::list<BotSquad*>* SquadsAt(int column, int row) const;
    std::list<BotSquad*>* SquadsAt(int column, int row);

    // Calls visit(column, row) for each bucket of the grid around (column,
    // row) and its eight neighbours, columns outer and rows inner. A visit
    // that returns false ends the search.
    template <typename Visit>
    void ForEachBucketAround(int column, int row, GridEdge edge, Visit visit) const {
        ForEachBucketBetween(column, row, column, row, edge, visit);
    }
    // The same over the buckets from (firstColumn - 1, firstRow - 1) to
    // (lastColumn + 1, lastRow + 1): one bucket's ring reaching out to another's.
    template <typename Visit>
    void ForEachBucketBetween(int firstColumn, int firstRow, int lastColumn, int lastRow, GridEdge edge,
                              Visit visit) const;

    std::vector<std::list<BotSquad*>> squadBuckets;
    std::vector<std::list<Obstacle>> obstacleBuckets;
    int32_t rows = 0;
    int32_t columns = 0;
    int32_t bucketSize = kBucketSize;
    const BotGridOrigin* origin = nullptr;

private:
    int BucketIndex(int column, int row) const;
};

template <typename Visit>
void ObstacleGrid::ForEachBucketBetween(int firstColumn, int firstRow, int lastColumn, int lastRow, GridEdge edge,
                                        Visit visit) const {
    const int skipped = edge == GridEdge::kSkipLastRowAndColumn ? 1 : 0;
    for (int c = std::max(firstColumn - 1, 0); c <= lastColumn + 1 && c < columns - skipped; ++c)
        for (int r = std::max(firstRow - 1, 0); r <= lastRow + 1 && r < rows - skipped; ++r) {
            if constexpr (std::is_same_v<decltype(visit(c, r)), bool>) {
                if (!visit(c, r)) return;
            } else {
                visit(c, r);
            }
        }
}
