// The navigation grid on the sample battlefield: its size, its heights,
// and the eastern ridge's cliff, which cannot be climbed but can be walked
// down.
#include <gtest/gtest.h>

#include <memory>

#include "ai/bot_grid_level.h"
#include "ai/nav_grid.h"
#include "ai/obstacle_grid.h"
#include "gfx/models/model_startup.h"
#include "physics/collision_pools.h"
#include "scene/terrain.h"
#include "support/null_renderer_fixture.h"
#include "support/scratch_dir.h"
#include "support/tree_data.h"
#include "support/terrain_bot_grid_level.h"

namespace {

TEST(SampleBattlefield, TheRidgesCliffIsClimbedByNoneAndDescendedByAll) {
    ScratchDir scratch;
    ScopedWorkingDir cwd(scratch.Path());
    ASSERT_TRUE(cwd.Active());
    ASSERT_TRUE(LinkTreeData({"models/land"}, {"models/land/greenvale.mbm"}));
    NullRendererScope device;
    ASSERT_TRUE(StartNullRenderer());
    CreateModelNodePool();
    CreateCollisionPools();
    {
        Terrain terrain(nullptr);
        ASSERT_TRUE(terrain.Load("data\\models\\land\\greenvale.mbm"));
        TerrainBotGridLevel level(terrain);
        BotGridOrigin origin;
        ObstacleGrid obstacles;
        NavGrid nav;
        SetUpBotGrids(level, &origin, &obstacles, &nav);
        // 1000 x 1000 units: the size the grid is made for.
        EXPECT_EQ(nav.columns, 200);
        EXPECT_EQ(nav.rows, 200);
        EXPECT_EQ(obstacles.columns, 10);
        // The land never samples exactly 0.0, which would read as no ground.
        int noGround = 0;
        for (int16_t h : nav.heights) noGround += h == NavGrid::kNoGroundHeight;
        EXPECT_EQ(noGround, 0);
        // Across the cliff on the ridge's west face, north of the pass.
        const Vector3 foot{230, 200, 0}, top{330, 200, 0};
        EXPECT_FALSE(nav.IsWalkable(&foot, &top, false));
        EXPECT_TRUE(nav.IsWalkable(&top, &foot, false));
        EXPECT_FALSE(nav.IsWalkable(&top, &foot, true));
        // A leg over the western grass is found and walks around nothing
        // it may not cross.
        const int from = nav.CellIndexAt(-150, 20), to = nav.CellIndexAt(-80, 60);
        ASSERT_TRUE(nav.FindPath(from, to, false));
        ASSERT_FALSE(nav.path.empty());
        EXPECT_EQ(nav.path.front(), to);
        // Searching up the cliff gives up within its bound.
        EXPECT_FALSE(nav.FindPath(nav.CellIndexAt(270, 200), nav.CellIndexAt(330, 200), false));
    }
    ClearModelCache();
    DestroyCollisionPools();
}

}  // namespace
