#pragma once
// A World as the bot grids see it: its terrain's bounds and heights, the
// first box of each generic object's collision model, and its trees.
#include "ai/bot_grid_level.h"

class World;

class WorldGridLevel final : public BotGridLevel {
public:
    void SetWorld(World* attached) { world = attached; }
    float SampleHeight(float x, float y) const override;
    void GetTerrainBounds(float* minX, float* maxX, float* minY, float* maxY) const override;
    void GatherObjectBoxes(std::vector<ObjectBox>* out) const override;
    void GatherTreePositions(std::vector<Vector3>* out) const override;

private:
    World* world = nullptr;
};
