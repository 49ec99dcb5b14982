// The sample levels under data\levels load into a world without a single
// complaint, on the generated battlefield: two sides where battles are
// fought, every placed object standing on the ground, every soldier above
// it and every spawn point and goal on the map.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/helpers/data_text.h"
#include "support/source_tree.h"
#include "world/generic_object.h"
#include "world/level_file.h"
#include "world/unit_type_tables.h"
#include "world_fixture.h"

namespace fs = std::filesystem;

namespace {

using SampleLevelTest = WorldTest;

TEST_F(SampleLevelTest, EverySampleLevelLoadsCleanlyOntoTheBattlefield) {
    if (!CopyTreeData({"levels", "stats", "models/land", "models/objects"}) ||
        !fs::exists("data/models/land/greenvale.mbm") || !fs::exists("data/models/objects/crate.mbm"))
        GTEST_SKIP() << "generated models missing (build the tools first)";
    // The game's own tables.
    SoldierTypeTable::Clear();
    WeaponTypeTable::Clear();
    GrenadeTypeTable::Clear();
    VehicleTypeTable::Clear();
    ASSERT_TRUE(SoldierTypeTable::Load("data\\stats\\soldiers.txt"));
    ASSERT_TRUE(WeaponTypeTable::Load("data\\stats\\weapons.txt"));
    ASSERT_TRUE(GrenadeTypeTable::Load("data\\stats\\grenades.txt"));
    ASSERT_TRUE(VehicleTypeTable::Load("data\\stats\\vehicles.txt"));
    const struct {
        const char* path;
        int sides;
        size_t soldiers, vehicles, items, spawns, goals;
    } levels[] = {
        {"data\\levels\\land02.txt", 2, 9, 1, 5, 2, 2},
        {"data\\levels\\land01.txt", 2, 8, 1, 5, 2, 2},
        {"data\\levels\\title.txt", 1, 4, 0, 0, 0, 0},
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
            EXPECT_NEAR(p.z, z, 0.6f) << l.path << ": object at " << p.x << "," << p.y;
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

}  // namespace
