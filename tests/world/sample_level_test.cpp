// The sample levels under data\levels load into a world without a single
// complaint, on the generated battlefield: two sides where battles are
// fought, every placed object standing in the ground, every soldier above
// it and every spawn point and goal on the map.
#include <gtest/gtest.h>

#include <cmath>

#include "core/helpers/data_text.h"
#include "support/source_tree.h"
#include "world/generic_object.h"
#include "world/level_file.h"
#include "world/mission_script.h"
#include "world/unit_type_tables.h"
#include "world_fixture.h"

namespace {

using SampleLevelTest = WorldTest;

TEST_F(SampleLevelTest, EverySampleLevelLoadsCleanlyOntoTheBattlefield) {
    ASSERT_TRUE(LinkTreeData({"levels", "stats", "models/land", "models/objects"},
                             {"models/land/greenvale.mbm", "models/land/frontier.mbm", "models/objects/crate.mbm"}));
    ASSERT_TRUE(ShareGameCaches());
    ASSERT_TRUE(LoadShippedUnitTables());
    const struct {
        const char* path;
        int sides;
        size_t soldiers, vehicles, items, spawns, goals;
    } levels[] = {
        {"data\\levels\\land02.txt", 2, 9, 1, 5, 2, 2},
        {"data\\levels\\land01.txt", 2, 8, 1, 5, 2, 2},
        {"data\\levels\\title.txt", 1, 4, 0, 0, 0, 0},
        {"data\\levels\\mission01.txt", 2, 9, 0, 5, 0, 2},
        {"data\\levels\\mission02.txt", 2, 5, 0, 6, 1, 2},
        {"data\\levels\\mission03.txt", 2, 11, 0, 4, 0, 2},
        {"data\\levels\\mission04.txt", 2, 11, 1, 5, 1, 2},
        {"data\\levels\\slayer01.txt", 2, 8, 0, 4, 2, 2},
        {"data\\levels\\slayer02.txt", 2, 8, 0, 3, 2, 2},
        {"data\\levels\\flag01.txt", 2, 8, 0, 4, 2, 2},
        {"data\\levels\\flag02.txt", 2, 8, 0, 3, 2, 2},
    };
    for (const auto& l : levels) {
        ClearDataProblems();
        ASSERT_TRUE(world->LoadLevel(l.path, LevelLoadMask::kAll)) << l.path << ": " << ProblemText();
        EXPECT_TRUE(Problems().empty()) << l.path << ": " << ProblemText();
        EXPECT_EQ(world->GetSideCount(), l.sides) << l.path;
        EXPECT_EQ(world->spawns.size(), l.spawns) << l.path;
        EXPECT_FALSE(world->waterQuads.empty()) << l.path;
        const Terrain& terrain = world->terrain;
        ASSERT_TRUE(terrain.HasSegments()) << l.path;
        DataTextReader reader;
        ASSERT_TRUE(reader.Open(l.path));
        LevelFile file;
        ASSERT_TRUE(ReadLevelFile(reader, LevelLoadMask::kAll, true, &file));
        // The file's objects and flag bases come first; the scattered
        // boulders after them are sunk into the ground on purpose.
        const size_t placed = file.generic.size() + file.controlPoints.size();
        ASSERT_GE(world->genericObjects.size(), placed) << l.path;
        for (size_t i = 0; i < placed; ++i) {
            const GenericObject* object = world->genericObjects[i];
            const Vector3 p = *object->GetPosition();
            float z = 0;
            ASSERT_TRUE(terrain.GetHeightAt(p.x, p.y, &z, nullptr, nullptr)) << l.path;
            // On the ground or sunk into it, on a slope as far as its walls
            // need to reach below a soldier's feet all round (how each
            // stands is level_object_footing_test's), never above it.
            EXPECT_LE(p.z, z + 0.01f) << l.path << ": object above the ground at " << p.x << "," << p.y;
            EXPECT_GT(p.z, z - 1.0f) << l.path << ": object deep in the ground at " << p.x << "," << p.y;
            EXPECT_TRUE(object->HasModel()) << l.path;
        }
        // What the world does not hold yet, the file still places sensibly.
        EXPECT_EQ(file.soldiers.size(), l.soldiers) << l.path;
        EXPECT_EQ(file.vehicles.size(), l.vehicles) << l.path;
        EXPECT_EQ(file.items.size(), l.items) << l.path;
        EXPECT_EQ(file.goals.size(), l.goals) << l.path;
        EXPECT_EQ(file.soldiers[0].side, 0) << l.path << ": the player's soldier comes first";
        auto above = [&](const Vector3& p, const char* what) {
            float z = 0;
            ASSERT_TRUE(terrain.GetHeightAt(p.x, p.y, &z, nullptr, nullptr)) << l.path << " " << what;
            EXPECT_GE(p.z, z) << l.path << ": " << what << " below the ground at " << p.x << "," << p.y;
            EXPECT_LT(p.z, z + 3.0f) << l.path << ": " << what << " high above the ground at " << p.x << "," << p.y;
        };
        for (const LevelSoldier& s : file.soldiers) above(s.position, "soldier");
        for (const LevelVehicle& v : file.vehicles) above(v.position, "vehicle");
        for (const LevelItem& i : file.items) above(i.position, "item");
        for (const LevelSpawn& s : file.spawns)
            for (const Vector3& p : s.points) above(p, "spawn point");
    }
}

// The scripted missions' prompt point and goal area are on their land: a
// soldier standing on the knoll of the first mission is close enough to
// the prompt point, and the gorge of the third lies below the goal's depth.
TEST_F(SampleLevelTest, TheMissionTriggersLieWhereASoldierCanStand) {
    ASSERT_TRUE(LinkTreeData({"levels", "stats", "models/land", "models/objects"}, {"models/land/frontier.mbm"}));
    ASSERT_TRUE(ShareGameCaches());
    // A standing soldier's position lies this far above the ground.
    const float standing[] = {1.0f, 2.0f};

    ASSERT_TRUE(world->LoadLevel("data\\levels\\mission01.txt", LevelLoadMask::kAll)) << ProblemText();
    float z = 0;
    ASSERT_TRUE(world->terrain.GetHeightAt(kMission0PromptPoint.x, kMission0PromptPoint.y, &z, nullptr, nullptr));
    for (float above : standing)
        EXPECT_LT(std::fabs(z + above - kMission0PromptPoint.z), kMission0PromptRadius) << "ground " << z;

    ASSERT_TRUE(world->LoadLevel("data\\levels\\mission03.txt", LevelLoadMask::kAll)) << ProblemText();
    // A walk down the gorge from the team's start: the goal area is reached.
    DataTextReader reader;
    ASSERT_TRUE(reader.Open("data\\levels\\mission03.txt"));
    LevelFile file;
    ASSERT_TRUE(ReadLevelFile(reader, LevelLoadMask::kAll, true, &file));
    const Vector3 start = file.soldiers[0].position;
    EXPECT_FALSE(kMission2GoalArea.Contains(start));
    bool reached = false;
    float previous = 0;
    ASSERT_TRUE(world->terrain.GetHeightAt(start.x, start.y, &previous, nullptr, nullptr));
    for (float y = start.y; y > -130.0f && !reached; y -= 2.0f) {
        ASSERT_TRUE(world->terrain.GetHeightAt(start.x, y, &z, nullptr, nullptr));
        // No step of the way is a cliff.
        EXPECT_LT(previous - z, 2.0f) << "at y " << y;
        previous = z;
        reached = kMission2GoalArea.Contains(Vector3{start.x, y, z + standing[1]});
    }
    EXPECT_TRUE(reached);
}

}  // namespace
