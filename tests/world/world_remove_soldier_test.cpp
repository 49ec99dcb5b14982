// Removing a soldier from a running world: what he carried goes with him,
// and nothing (his grenade in flight, the bots, the camera, a spawn queue,
// someone standing on him) keeps pointing at him.
#include <algorithm>

#include "ai/soldier_bot.h"
#include "scene/particles/emitters.h"
#include "soldier_fixture.h"
#include "world/game_camera.h"
#include "world/grenade.h"
#include "world/unit_type_tables.h"
#include "world/weapon.h"

namespace {

template <class List, class T>
bool Holds(const List& list, T* item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

class RemoveSoldierTest : public SoldierTest {};

TEST_F(RemoveSoldierTest, HisThingsGoAndNothingPointsAtHimAfterwards) {
    Soldier* thrower = Add(Vector3{0, 0, 1}, 0, 0);
    Soldier* enemy = Add(Vector3{20, 0, 1}, 0, 1);
    Soldier* mate = Add(Vector3{0, 5, 1}, 0, 0);
    thrower->Update(0.0f);
    thrower->weapons.push_back(world->CreateWeapon(kWeaponRocketLauncher, 0));

    // His grenade is in the air when he goes.
    ASSERT_TRUE(thrower->StartCarriedGrenadeThrow());
    thrower->Think(thrower->actionTimer + 0.001f);
    ASSERT_EQ(world->projectiles.Count(), 1);
    ASSERT_EQ(world->projectiles.GetProjectiles().front().owner, thrower);

    enemy->ai->target = thrower;
    mate->supportSoldier = thrower;
    mate->motion.onSoldier = 1;
    SpawnRecord* spawn = world->AddSpawn(&thrower->motion.position, 0, 5.0f, 3);
    spawn->pending.push_back(PendingSpawn{1.0f, thrower});
    spawn->pending.push_back(PendingSpawn{1.0f, mate});
    world->SetLocalPlayer(thrower);
    g_GameCamera.pointed = thrower;

    const std::vector<Weapon*> carried = thrower->weapons;
    const std::vector<Grenade*> grenades = thrower->grenades;
    ASSERT_FALSE(carried.empty());
    ASSERT_FALSE(grenades.empty());
    const size_t weaponsBefore = world->weapons.size();
    const size_t grenadesBefore = world->grenades.size();

    world->RemoveSoldier(thrower);

    EXPECT_FALSE(Holds(world->soldiers, thrower));
    EXPECT_FALSE(Holds(world->sides[0], thrower));
    EXPECT_EQ(world->soldiers.size(), 2u);
    EXPECT_EQ(world->weapons.size(), weaponsBefore - carried.size()) << "his weapons are deleted, not left lying";
    EXPECT_EQ(world->grenades.size(), grenadesBefore - grenades.size());
    EXPECT_TRUE(world->groundWeapons.empty());
    EXPECT_TRUE(world->groundGrenades.empty());
    ASSERT_EQ(world->projectiles.Count(), 1) << "the grenade flies on";
    EXPECT_EQ(world->projectiles.GetProjectiles().front().owner, nullptr);
    EXPECT_EQ(enemy->ai->target, nullptr);
    EXPECT_EQ(mate->supportSoldier, nullptr);
    EXPECT_EQ(mate->motion.onSoldier, 0);
    ASSERT_EQ(spawn->pending.size(), 1u);
    EXPECT_EQ(spawn->pending.front().soldier, mate);
    EXPECT_EQ(world->GetLocalPlayer(), nullptr);
    EXPECT_EQ(g_GameCamera.pointed, nullptr);
    EXPECT_TRUE(world->IsChanged(kChangedSoldiers));

    // The world runs on with the grenade still flying.
    const Vector3 thrown = world->projectiles.GetProjectiles().front().motion.position;
    for (int i = 0; i < 30; ++i) world->Update(1.0f / 60.0f);
    ASSERT_EQ(world->projectiles.Count(), 1);
    const Projectile& flying = world->projectiles.GetProjectiles().front();
    EXPECT_NE(flying.motion.position.x, thrown.x);
    EXPECT_EQ(flying.owner, nullptr);
}

TEST_F(RemoveSoldierTest, HisSparePartsGoToo) {
    Soldier* soldier = Add(Vector3{0, 0, 1});
    LooseBodyPart* spare = world->AddLooseBodyPart(nullptr, nullptr, nullptr, 0, 0.0f);
    world->PickUpLooseBodyPart(spare);
    soldier->spareParts[3] = spare;
    ASSERT_EQ(world->looseParts.size(), 1u);
    world->RemoveSoldier(soldier);
    EXPECT_TRUE(world->looseParts.empty());
    EXPECT_TRUE(world->groundParts.empty());
    EXPECT_TRUE(world->soldiers.empty());
}

// His muzzle flash outlives its entry while his tracer flies, and must not
// ask a removed soldier where his gun is (a freed soldier under the address
// sanitizer).
TEST_F(RemoveSoldierTest, HisMuzzleFlashLetsGoOfHimOnceHeStopsFiring) {
    Soldier* gunner = Add(Vector3{0, 0, 1});
    gunner->GetCurrentWeapon()->clip = 5;
    gunner->Update(0.0f);
    ASSERT_TRUE(gunner->Fire());
    gunner->Update(0.01f);
    const auto& entries = world->projectiles.GetMuzzleEntries();
    ASSERT_EQ(entries.size(), 1u);
    MuzzleFlashEmitter* flash = entries.front().emitter;
    ASSERT_EQ(flash->shooter, gunner);

    // He stops firing: his entry goes after 0.2 s, the tracer flies on.
    for (int i = 0; i < 20 && !entries.empty(); ++i) world->Update(1.0f / 60.0f);
    ASSERT_TRUE(entries.empty());
    ASSERT_EQ(world->projectiles.Count(), 1);
    ASSERT_TRUE(flash->IsAlive()) << "the flash should live while its tracer flies";
    EXPECT_EQ(flash->shooter, nullptr);
    const Vector3 left = flash->position;

    // The level editor takes him out; the flash stays where it was.
    world->RemoveSoldier(gunner);
    for (int i = 0; i < 5; ++i) world->Update(1.0f / 60.0f);
    ASSERT_TRUE(flash->IsAlive());
    EXPECT_EQ(flash->position.x, left.x);
    EXPECT_EQ(flash->position.y, left.y);
    EXPECT_EQ(flash->position.z, left.z);
}

TEST_F(RemoveSoldierTest, ASoldierNotInTheWorldIsReportedAndLeftAlone) {
    Soldier* kept = Add(Vector3{0, 0, 1});
    Soldier stranger(world.get(), 0);
    world->RemoveSoldier(&stranger);
    world->RemoveSoldier(nullptr);
    EXPECT_NE(ProblemText().find("soldier to remove is not in the world"), std::string::npos);
    EXPECT_EQ(world->soldiers.size(), 1u);
    EXPECT_EQ(world->soldiers.front(), kept);
}

}  // namespace
