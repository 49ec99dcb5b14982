#pragma once
// The coarse bucket grid the bots look around in: 100-unit squares over the
// terrain, each listing the squads whose leader stands in it and the static
// obstacles (generic objects and trees) that lie in it. Bots only ever look
// at a bucket and its eight neighbours.
//
// Points outside the grid go to the border buckets; nothing is refused
// (only a grid with no buckets at all has nowhere to put anything).
// Threads: main thread only, under the world lock.
#include <cstdint>
#include <list>
#include <vector>

#include "core/math/types.h"

class BotSquad;
struct BotGridOrigin;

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

    std::vector<std::list<BotSquad*>> squadBuckets;
    std::vector<std::list<Obstacle>> obstacleBuckets;
    int32_t rows = 0;
    int32_t columns = 0;
    int32_t bucketSize = kBucketSize;
    const BotGridOrigin* origin = nullptr;

private:
    int BucketIndex(int column, int row) const;
};
