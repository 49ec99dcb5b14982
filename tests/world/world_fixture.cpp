/*
 * Builds a World on the null renderer before a test and takes it down afterwards. SetUp writes
 * four small stat tables and loads them into the shared type tables before the world is made, so
 * levels loaded later find their unit types. TearDown undoes the steps in roughly reverse order.
 * LoadText passes level text through a real file and the world's own loader, and hands back the
 * loader's result.
 */
#include "world_fixture.h"

#include "ai/bot_director.h"
#include "core/helpers/data_text.h"
#include "gfx/models/model.h"
#include "physics/collision_pools.h"
#include "support/null_renderer_fixture.h"
#include "world/local_player.h"
#include "world/unit_type_tables.h"

void WriteSmallUnitTables() {
    WorldDataTest::WriteGameFile("data\\stats\\soldiers.txt",
                                 "soldiers\t5\nname\tmodel\tx\thealth\tspeed\tjump\n"
                                 "Gunner\tsoldier.mbm\t0\t100\t3\t1.2\nRocketeer\tsoldier.mbm\t0\t100\t3\t1.2\n"
                                 "Flamer\tsoldier.mbm\t0\t100\t3\t1.2\nSwordsman\tsoldier.mbm\t0\t120\t3.5\t1.5\n"
                                 "Grenadier\tsoldier.mbm\t0\t100\t3\t1.2\n");
    std::string weapons = "weapons\t7\nname\ticon\tmodel\tclip\ttotal\tmax\treload\tinterval\tdamage\tmass\tx\tspeed\n";
    // The rows differ only in name, W0 to W6, and their number has to agree with the 7 in the
    // heading above.
    for (int i = 0; i < 7; ++i) weapons += "W" + std::to_string(i) + "\tw.png\tw.mbm\t1\t2\t4\t1\t0.5\t10\t1\t0\t20\n";
    WorldDataTest::WriteGameFile("data\\stats\\weapons.txt", weapons);
    WorldDataTest::WriteGameFile("data\\stats\\grenades.txt",
                                 "grenades\t1\nname\ticon\tmodel\tinit\tmax\tx\tdamage\tspeed\tfuse\n"
                                 "Grenade\tgren.png\tgrenade.mbm\t2\t4\t0\t100\t15\t2.5\n");
    WorldDataTest::WriteGameFile("data\\stats\\vehicles.txt",
                                 "vehicles\t1\nname\tmodel\tparams\tn\tseats\n"
                                 "Jeep\tjeep.mbm\t(1.0,1.0,1.0,1.0)\t1\t(Driver)\n");
    SoldierTypeTable::Load("data\\stats\\soldiers.txt");
    WeaponTypeTable::Load("data\\stats\\weapons.txt");
    GrenadeTypeTable::Load("data\\stats\\grenades.txt");
    VehicleTypeTable::Load("data\\stats\\vehicles.txt");
}

void WorldTest::SetUp() {
    WorldDataTest::SetUp();
    SetDataProblemEcho(false);  // the tests read the problems themselves
    ASSERT_TRUE(StartNullRenderer());
    CreateCollisionPools();
    WriteSmallUnitTables();
    // Drops anything reported while the tables loaded, so a test reads only the problems it caused
    // itself.
    ClearDataProblems();
    g_LocalPlayer = nullptr;
    world = std::make_unique<World>(nullptr, MakeBotDirector());
}

// The world goes first, while the model cache, collision pools and renderer set up for it still
// exist. GoogleTest also runs this when an assertion cut SetUp short, so world can be null here,
// and resetting it is then harmless.
void WorldTest::TearDown() {
    world.reset();
    ClearModelCache();
    DestroyCollisionPools();
    StopNullRenderer();
    SetDataProblemEcho(true);
    WorldDataTest::TearDown();
}

::testing::AssertionResult WorldTest::LinkObjectModels() {
    return LinkTreeData({"models/objects"}, {"models/objects/flag_base.mbm"});
}

bool WorldTest::LoadText(const std::string& text, uint8_t mask) {
    WriteGameFile("data\\levels\\test.txt", text);
    return world->LoadLevel("data\\levels\\test.txt", mask);
}
