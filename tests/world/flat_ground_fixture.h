#pragma once
// Soldiers on level ground made in code, so that what falls lies where it
// fell and the soldiers run on it.
#include <algorithm>

#include "scene/terrain_fixture.h"
#include "soldier_fixture.h"

class SoldierOnFlatGroundTest : public SoldierTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(SoldierTest::SetUp());
        MakeHeightFieldTerrain(world->terrain, -64.0f, -64.0f, 128.0f, 32, 4, FlatGround, 0.375f);
    }

    // The part lies in the world, where a soldier can take it.
    bool OnGround(const LooseBodyPart* part) const {
        return std::find(world->groundParts.begin(), world->groundParts.end(), part) != world->groundParts.end();
    }
};
