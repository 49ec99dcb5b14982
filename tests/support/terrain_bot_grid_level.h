#pragma once
// The bot grids' view of a bare Terrain: its bounds and heights, with no
// objects or trees standing on it.
#include <vector>

#include "ai/bot_grid_level.h"
#include "scene/terrain.h"

class TerrainBotGridLevel : public BotGridLevel {
public:
    explicit TerrainBotGridLevel(const Terrain& t) : terrain(t) {}
    void GetTerrainBounds(float* x0, float* x1, float* y0, float* y1) const override {
        *x0 = terrain.minX;
        *x1 = terrain.maxX;
        *y0 = terrain.minY;
        *y1 = terrain.maxY;
    }
    float SampleHeight(float x, float y) const override { return terrain.SampleHeight(x, y); }
    void GatherObjectBoxes(std::vector<ObjectBox>*) const override {}
    void GatherTreePositions(std::vector<Vector3>*) const override {}

private:
    const Terrain& terrain;
};
