// Every object the sample levels place stands in the ground where the world
// keeps it, after the level load and a moment of play: the walls of its
// collision body go down below the ground outside them as far out as a
// soldier's feet stand while his body touches them (the player's step meets
// an object only where a probe along it from his feet finds a wall), and
// at least half of it shows above the ground under it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/helpers/data_text.h"
#include "object_footing.h"
#include "soldier_fixture.h"
#include "world/generic_object.h"
#include "world/level_file.h"
#include "world/unit_type_tables.h"

namespace {

namespace fs = std::filesystem;

// The ground outside the walls lies at least this far above their foot.
constexpr float kFeetClearance = 0.05f;
// At least this share of its height (its outline's, above its origin,
// where it stands) shows above the ground everywhere under it.
constexpr float kShowingShare = 0.5f;
constexpr int kSettleFrames = 30;

class LevelObjectFootingTest : public SoldierTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(SoldierTest::SetUp());
        ASSERT_TRUE(LinkTreeData({"levels", "stats", "models/land", "models/objects", "models/weapons"},
                                 {"models/land/greenvale.mbm", "models/land/frontier.mbm", "models/objects/crate.mbm",
                                  "models/objects/barrel.mbm", "models/objects/sandbags.mbm",
                                  "models/objects/bunker.mbm", "models/objects/flag_base.mbm"}));
        ASSERT_TRUE(ShareGameCaches());
        ASSERT_TRUE(LoadShippedUnitTables());
    }

    static std::vector<std::string> SampleLevels() {
        std::vector<std::string> levels;
        for (const auto& entry : fs::directory_iterator("data/levels"))
            if (entry.path().extension() == ".txt") levels.push_back("data\\levels\\" + entry.path().filename().string());
        std::sort(levels.begin(), levels.end());
        return levels;
    }

    // The file's objects and control points' flag bases; the scattered
    // boulders come after them.
    size_t PlacedCount(const std::string& level) {
        DataTextReader reader;
        LevelFile file;
        if (!reader.Open(level) || !ReadLevelFile(reader, LevelLoadMask::kAll, true, &file)) return 0;
        return file.generic.size() + file.controlPoints.size();
    }
};

TEST_F(LevelObjectFootingTest, EveryPlacedObjectStandsWithItsWallsBelowTheFeetOfASoldierAtThem) {
    const std::vector<std::string> levels = SampleLevels();
    ASSERT_GE(levels.size(), 12u);
    int measured = 0;
    for (const std::string& level : levels) {
        SCOPED_TRACE(level);
        ASSERT_TRUE(world->LoadLevel(level, LevelLoadMask::kAll)) << ProblemText();
        const size_t placed = PlacedCount(level);
        ASSERT_GT(placed, 0u);
        ASSERT_GE(world->genericObjects.size(), placed);
        // The crates and barrels come to rest on the ground.
        for (int i = 0; i < kSettleFrames; ++i) world->Update(1.0f / 60.0f);
        const Soldier* player = world->GetLocalPlayer();
        ASSERT_NE(player, nullptr);
        const float reach = player->collision.sphereRadius;
        ASSERT_GT(reach, 0.5f);
        for (size_t i = 0; i < placed; ++i) {
            GenericObject& object = *world->genericObjects[i];
            const Vector3 p = object.body.position;
            SCOPED_TRACE(testing::Message() << object.modelPath << " at " << p.x << "," << p.y << "," << p.z);
            const Footing f = MeasureFooting(object, world->terrain, reach);
            ASSERT_TRUE(f.hasWalls);
            ++measured;
            EXPECT_GE(f.lowestAround - f.base, kFeetClearance)
                << "its walls end " << f.base - f.lowestAround << " above the ground at " << f.lowestAt.x << ","
                << f.lowestAt.y << ": a soldier's feet there pass under them";
            const float height = f.outlineTop - p.z;
            EXPECT_LE(f.highestUnder - p.z, (1.0f - kShowingShare) * height)
                << "the ground under it covers " << f.highestUnder - p.z << " of its height " << height;
        }
    }
    EXPECT_GT(measured, 60);
}

}  // namespace
