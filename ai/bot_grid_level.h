#pragma once
// What the bot grids are built from, kept narrow so the grids can be built
// and tested without a world: the corner both grids count from, the ground
// heights, and the level's static obstacles.
#include <vector>

#include "core/math/types.h"

class NavGrid;
class ObstacleGrid;

// The terrain's minimum x and y: cell and bucket (0, 0) start here. The
// director is one; the grids keep a pointer, so a later level's origin
// reaches them without a rebuild of the pointer.
struct BotGridOrigin {
    float originX = 0.0f;
    float originY = 0.0f;
};

// The ground under a point, as Terrain::SampleHeight gives it (clamped to
// the border outside the terrain).
class NavGround {
public:
    virtual ~NavGround() = default;
    virtual float SampleHeight(float x, float y) const = 0;
};

// A generic object as an obstacle: where it stands and the half-extents of
// the first box of its collision model.
struct ObjectBox {
    Vector3 position;
    Vector3 halfExtents;
};

// A loaded level as the bot grids see it. The world implements this.
class BotGridLevel : public NavGround {
public:
    // The terrain's bounds; they always contain the origin.
    virtual void GetTerrainBounds(float* minX, float* maxX, float* minY, float* maxY) const = 0;
    // Generic objects whose collision model has a box, in the world's order.
    virtual void GatherObjectBoxes(std::vector<ObjectBox>* out) const = 0;
    // Tree positions, in the world's order.
    virtual void GatherTreePositions(std::vector<Vector3>* out) const = 0;
};

// The grids of a freshly loaded level: origin from the terrain bounds, the
// obstacle buckets (100 units) and the navigation cells (5 units) sized
// from them, the heights sampled, and every object and tree added as an
// obstacle. The navigation grid keeps `level` as its ground and `origin`
// as its origin, so both must outlive it or be replaced.
void SetUpBotGrids(const BotGridLevel& level, BotGridOrigin* origin, ObstacleGrid* obstacles, NavGrid* nav);
