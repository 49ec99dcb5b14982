#pragma once
// A world whose bot director has a commander for every side, over flat
// grids of 1000 x 1000 units from the origin, so soldiers the world adds
// join squads as they do in a level.
#include <vector>

#include "ai/bot_grid_level.h"
#include "soldier_fixture.h"

class FlatGround : public BotGridLevel {
public:
    float SampleHeight(float, float) const override { return 0.0f; }
    void GetTerrainBounds(float* minX, float* maxX, float* minY, float* maxY) const override {
        *minX = 0.0f;
        *minY = 0.0f;
        *maxX = 1000.0f;
        *maxY = 1000.0f;
    }
    void GatherObjectBoxes(std::vector<ObjectBox>* out) const override { out->clear(); }
    void GatherTreePositions(std::vector<Vector3>* out) const override { out->clear(); }
};

class WorldBotsTest : public SoldierTest {
protected:
    // The world's soldiers of every side up to `sides` join the bots.
    void SetUpBots(int sides);
    // How many squad member lists of the side hold the soldier (compared
    // as a pointer only, so it may be gone).
    int SquadListings(const Soldier* soldier, int side);
    // A blow that kills at once.
    static void Kill(Soldier* soldier);

    FlatGround ground;
};
