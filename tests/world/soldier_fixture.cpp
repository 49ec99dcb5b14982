/*
 * Builds the world the soldier tests run in: the base world first, then the debug pane, eight
 * uniform projectile types and the soldier's model and animations; tear-down removes the pane
 * before the base world.
 */
#include "soldier_fixture.h"

#include "core/debug/debug_pane.h"
#include "core/debug/debug_states.h"
#include "world/animation_registry.h"
#include "world/unit_type_tables.h"

void SoldierTest::SetUp() {
    // Returns from here if the base set-up failed, so nothing below works on a half-made world.
    ASSERT_NO_FATAL_FAILURE(WorldTest::SetUp());
    CreateDebugPane(m_scratch->File("console.history"));
    ResetDebugStates();
    std::string projectiles = "projectiles\t8\nname\ticon\tmodel\tmass\tgrow\taccel\trest\tdrag\tgrav\n";
    for (int i = 0; i < 8; ++i) projectiles += "P" + std::to_string(i) + "\t0\tp.mbm\t1\t0\t0\t0.2\t0\t0\n";
    WriteGameFile("data\\stats\\projectiles.txt", projectiles);
    ProjectileTypeTable::Load("data\\stats\\projectiles.txt");
    ASSERT_TRUE(LinkTreeData({"models/characters", "animations"}, {"models/characters/soldier.mbm", "animations/list.txt"}));
    AnimationRegistry::ClearList();
    ASSERT_TRUE(AnimationRegistry::LoadList());
    // Throws time their wind-up by this one's length.
    AnimationRegistry::Load("throw_g");
}

void SoldierTest::TearDown() {
    DestroyDebugPane();
    WorldTest::TearDown();
}

Soldier* SoldierTest::Add(Vector3 position, int type, int side) {
    return world->AddSoldier(type, side, &position, 0.0f);
}

void SoldierTest::Step(Soldier* soldier, float dt) {
    // Thinking comes first, so the update acts on this frame's decisions.
    soldier->Think(dt);
    soldier->Update(dt);
}
