// The bot grids of a loaded level, built from its terrain and obstacles.
#include "ai/bot_grid_level.h"

#include <cmath>

#include "ai/nav_grid.h"
#include "ai/obstacle_grid.h"

namespace {

constexpr float kTreeRadius = 1.0f;
constexpr float kTreeHeight = 15.0f;

// A grid dimension from the terrain's extent; bounds that are not numbers
// give no grid, and huge ones a size the grids refuse (both come from a
// model file).
int GridDimension(double v) {
    if (!(v >= 0.0)) return 0;
    if (v > 1.0e7) return 10000000;
    return static_cast<int>(v);
}

}  // namespace

void SetUpBotGrids(const BotGridLevel& level, BotGridOrigin* origin, ObstacleGrid* obstacles, NavGrid* nav) {
    float minX = 0.0f, maxX = 0.0f, minY = 0.0f, maxY = 0.0f;
    level.GetTerrainBounds(&minX, &maxX, &minY, &maxY);
    origin->originX = minX;
    origin->originY = minY;

    obstacles->SetOrigin(origin);
    obstacles->Init(GridDimension((maxX + 99.0f - minX) * 0.01), GridDimension((maxY + 99.0f - minY) * 0.01),
                    ObstacleGrid::kBucketSize);
    nav->SetWorld(&level, origin);
    nav->Build(GridDimension((maxY - minY) * 0.2), GridDimension((maxX - minX) * 0.2), NavGrid::kCellSize);

    std::vector<ObjectBox> boxes;
    level.GatherObjectBoxes(&boxes);
    for (const ObjectBox& box : boxes) {
        const Vector3& h = box.halfExtents;
        obstacles->AddObstacle(box.position.x, box.position.y, box.position.z, std::sqrt(h.x * h.x + h.y * h.y),
                               2.0f * h.z);
    }
    std::vector<Vector3> trees;
    level.GatherTreePositions(&trees);
    for (const Vector3& p : trees) obstacles->AddObstacle(p.x, p.y, p.z, kTreeRadius, kTreeHeight);
}
