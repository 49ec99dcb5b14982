#pragma once
// A world on the null renderer in a scratch folder, with small unit tables
// (five soldier types, seven weapon kinds, one grenade, one vehicle) and,
// where a test asks, the generated object models.
#include <memory>
#include <string>

#include "world/world.h"
#include "world_test_support.h"

class WorldTest : public WorldDataTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The generated object models, read in place; a failure when the
    // build has not made them.
    static ::testing::AssertionResult LinkObjectModels();
    // Writes a level at data\levels\test.txt and loads it.
    bool LoadText(const std::string& text, uint8_t mask = LevelLoadMask::kAll);

    std::unique_ptr<World> world;
};

// The unit tables the level tests check against.
void WriteSmallUnitTables();
