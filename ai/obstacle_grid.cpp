// The obstacle and squad buckets of the bots.
#include "ai/obstacle_grid.h"

#include <algorithm>
#include <cmath>

#include "ai/bot_grid_level.h"

namespace {

// A level's bounds come from its terrain model; a grid beyond this many
// buckets (a level over 100 km across) is refused rather than allocated.
constexpr int64_t kMaxBuckets = int64_t{1} << 20;

// trunc(v) as an int, held inside a range an int can take: a bucket index
// only needs to know that a point lies far outside.
int32_t TruncClamped(float v) {
    if (!(v > -1.0e9f)) return v != v ? 0 : -1000000000;
    if (v > 1.0e9f) return 1000000000;
    return static_cast<int32_t>(v);
}

}  // namespace

ObstacleGrid::ObstacleGrid(int columnCount, int rowCount, int size) { Init(columnCount, rowCount, size); }

void ObstacleGrid::Init(int columnCount, int rowCount, int size) {
    columns = columnCount;
    rows = rowCount;
    bucketSize = size;
    squadBuckets.clear();
    squadBuckets.shrink_to_fit();
    obstacleBuckets.clear();
    obstacleBuckets.shrink_to_fit();
    const bool usable = columns > 0 && rows > 0 && bucketSize > 0 &&
                        int64_t{columns} * int64_t{rows} <= kMaxBuckets;
    if (!usable) {
        columns = rows = 0;
        return;
    }
    squadBuckets.resize(static_cast<size_t>(rows) * static_cast<size_t>(columns));
    obstacleBuckets.resize(static_cast<size_t>(rows) * static_cast<size_t>(columns));
}

void ObstacleGrid::BucketOf(float x, float y, int32_t* column, int32_t* row) const {
    const float ox = origin ? origin->originX : 0.0f;
    const float oy = origin ? origin->originY : 0.0f;
    const int32_t size = bucketSize > 0 ? bucketSize : 1;
    *column = std::clamp(TruncClamped(x - ox) / size, 0, std::max(columns - 1, 0));
    *row = std::clamp(TruncClamped(y - oy) / size, 0, std::max(rows - 1, 0));
}

int ObstacleGrid::BucketIndex(int column, int row) const {
    if (column < 0 || column >= columns || row < 0 || row >= rows) return -1;
    return column + row * columns;
}

const std::list<Obstacle>* ObstacleGrid::ObstaclesAt(int column, int row) const {
    const int i = BucketIndex(column, row);
    return i < 0 ? nullptr : &obstacleBuckets[static_cast<size_t>(i)];
}

std::list<Obstacle>* ObstacleGrid::ObstaclesAt(int column, int row) {
    const int i = BucketIndex(column, row);
    return i < 0 ? nullptr : &obstacleBuckets[static_cast<size_t>(i)];
}

std::list<BotSquad*>* ObstacleGrid::SquadsAt(int column, int row) {
    const int i = BucketIndex(column, row);
    return i < 0 ? nullptr : &squadBuckets[static_cast<size_t>(i)];
}

const std::list<BotSquad*>* ObstacleGrid::SquadsAt(int column, int row) const {
    const int i = BucketIndex(column, row);
    return i < 0 ? nullptr : &squadBuckets[static_cast<size_t>(i)];
}

void ObstacleGrid::AddObstacle(float x, float y, float z, float radius, float height) {
    int32_t column, row;
    BucketOf(x, y, &column, &row);
    if (std::list<Obstacle>* bucket = ObstaclesAt(column, row)) bucket->push_back(Obstacle{x, y, z, radius, height});
}

void ObstacleGrid::AddSquad(BotSquad* squad, const Vector3* leaderPosition, int32_t* column, int32_t* row) {
    if (!leaderPosition) return;
    int32_t c, r;
    BucketOf(leaderPosition->x, leaderPosition->y, &c, &r);
    const int i = BucketIndex(c, r);
    if (i < 0) return;
    squadBuckets[static_cast<size_t>(i)].push_back(squad);
    *column = c;
    *row = r;
}

void ObstacleGrid::MoveSquad(BotSquad* squad, int32_t* column, int32_t* row, int newColumn, int newRow) {
    const int from = BucketIndex(*column, *row);
    if (from >= 0) {
        std::list<BotSquad*>& bucket = squadBuckets[static_cast<size_t>(from)];
        const auto it = std::find(bucket.begin(), bucket.end(), squad);
        if (it != bucket.end()) bucket.erase(it);
    }
    // Callers step by one bucket within the grid; anything else is held
    // to the border like every other entry.
    if (columns <= 0 || rows <= 0) return;
    newColumn = std::clamp(newColumn, 0, columns - 1);
    newRow = std::clamp(newRow, 0, rows - 1);
    squadBuckets[static_cast<size_t>(newColumn + newRow * columns)].push_back(squad);
    *column = newColumn;
    *row = newRow;
}
