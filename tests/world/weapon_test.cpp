// Weapons: a new weapon's ammunition, the shot timer and its overshoot,
// reloading, picking up ammunition, the counts the HUD shows, and the
// world's list of weapons and grenades.
#include <gtest/gtest.h>

#include <algorithm>

#include "world/grenade.h"
#include "world/unit_type_tables.h"
#include "world/weapon.h"
#include "world_fixture.h"

namespace {

// Rows chosen for the cases below: a fast machine gun (interval 0.02), a
// flame thrower whose counts are shown in sixths, and a grenade launcher
// row whose total (2) is below its clip size (4).
void WriteWeaponRows() {
    WeaponTypeTable::Clear();
    WorldDataTest::WriteGameFile(
        "data\\stats\\weapons.txt",
        "weapons\t7\nname\ticon\tmodel\tclip\ttotal\tmax\treload\tinterval\tdamage\tmass\tx\tspeed\n"
        "Fists\tfist.png\tfist.mbm\t0\t0\t0\t1\t0.6\t15\t1\t0\t20\n"
        "Gun\tmg.png\tmg.mbm\t30\t150\t240\t2\t0.02\t9\t6\t0\t250\n"
        "Rockets\trl.png\trl.mbm\t1\t6\t12\t2.5\t1.2\t90\t9\t0\t35\n"
        "Flames\tft.png\tft.mbm\t120\t480\t960\t2.5\t0.03\t4\t7\t0\t14\n"
        "Sword\tsword.png\tsword.mbm\t0\t0\t0\t1\t0.8\t45\t3\t0\t12\n"
        "Launcher\tgl.png\tgl.mbm\t4\t2\t32\t3\t0.8\t70\t7\t0\t22\n"
        "Flag\tflag.png\tflag.mbm\t0\t0\t0\t1\t1\t0\t2\t0\t1\n");
    ASSERT_TRUE(WeaponTypeTable::Load("data\\stats\\weapons.txt"));
    ASSERT_EQ(WeaponTypeTable::Count(), 7);
}

class WeaponTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        WriteWeaponRows();
    }
};

TEST_F(WeaponTest, ANewWeaponHasAFullClipAndTheRestInReserve) {
    const struct {
        int kind;
        unsigned clip, reserve;
    } cases[] = {
        {kWeaponFists, 0, 0},        {kWeaponMachineGun, 30, 120},      {kWeaponRocketLauncher, 1, 5},
        {kWeaponFlameThrower, 120, 360}, {kWeaponSword, 0, 0},
        // Total below the clip size: no reserve rather than a wrapped one.
        {kWeaponGrenadeLauncher, 4, 0},
    };
    for (const auto& c : cases) {
        Weapon weapon(nullptr, c.kind, 0);
        EXPECT_EQ(weapon.clip, c.clip) << "kind " << c.kind;
        EXPECT_EQ(weapon.reserve, c.reserve) << "kind " << c.kind;
        EXPECT_EQ(weapon.timer, 0.0f);
        EXPECT_FALSE(weapon.IsInWorld());
    }
    // A kind the table does not have is an empty weapon, not a crash.
    Weapon unknown(nullptr, 42, 1);
    EXPECT_EQ(unknown.clip, 0u);
    EXPECT_EQ(unknown.reserve, 0u);
    EXPECT_FALSE(unknown.TryFire());
}

// A gun faster than the frame rate: the timer overshoot of earlier frames
// lets it fire again within the same frame until the timer is back at 0
// or above.
TEST_F(WeaponTest, TryFireCarriesTheTimerOvershootOver) {
    Weapon gun(nullptr, kWeaponMachineGun, 0);
    gun.timer = -0.05f;
    const struct {
        bool fires;
        float timerAfter;
        unsigned clipAfter;
    } shots[] = {{true, -0.03f, 29}, {true, -0.01f, 28}, {true, 0.01f, 27}, {false, 0.01f, 27}};
    for (size_t i = 0; i < std::size(shots); ++i) {
        EXPECT_EQ(gun.TryFire(), shots[i].fires) << "shot " << i;
        EXPECT_NEAR(gun.timer, shots[i].timerAfter, 1e-6f) << "shot " << i;
        EXPECT_EQ(gun.clip, shots[i].clipAfter) << "shot " << i;
    }
    // The next frame: a positive timer counts down, a negative one is reset.
    gun.Update(0.016f);
    EXPECT_NEAR(gun.timer, 0.01f - 0.016f, 1e-6f);
    gun.Update(0.016f);
    EXPECT_EQ(gun.timer, 0.0f);
    EXPECT_TRUE(gun.TryFire());
    EXPECT_NEAR(gun.timer, 0.02f, 1e-6f);
}

TEST_F(WeaponTest, AnEmptyClipDoesNotFire) {
    Weapon gun(nullptr, kWeaponMachineGun, 0);
    gun.clip = 0;
    EXPECT_FALSE(gun.TryFire());
    EXPECT_EQ(gun.timer, 0.0f);
    EXPECT_TRUE(gun.NeedsReload());
    gun.reserve = 0;
    EXPECT_FALSE(gun.NeedsReload());
}

TEST_F(WeaponTest, KindsWithoutAmmunitionFireWheneverTheirTimerIsOut) {
    for (int kind : {kWeaponFists, kWeaponSword}) {
        Weapon weapon(nullptr, kind, 0);
        EXPECT_TRUE(weapon.NeedsNoAmmunition());
        const float interval = WeaponTypeTable::Get(kind)->shotInterval;
        weapon.timer = -0.3f;  // no overshoot carried: the timer is set
        EXPECT_TRUE(weapon.TryFire()) << kind;
        EXPECT_EQ(weapon.timer, interval) << kind;
        EXPECT_FALSE(weapon.TryFire()) << kind;
        weapon.timer = 0.0f;
        EXPECT_TRUE(weapon.TryFire()) << kind;
        EXPECT_EQ(weapon.clip, 0u);
        EXPECT_FALSE(weapon.NeedsReload());
    }
    for (int kind : {kWeaponMachineGun, kWeaponRocketLauncher, kWeaponFlameThrower, kWeaponGrenadeLauncher, kWeaponFlag})
        EXPECT_FALSE(Weapon(nullptr, kind, 0).NeedsNoAmmunition()) << kind;
}

TEST_F(WeaponTest, ReloadFillsTheClipFromTheReserve) {
    const struct {
        unsigned clip, reserve;
        bool result;
        unsigned clipAfter, reserveAfter;
    } cases[] = {
        {10, 5, true, 15, 0},     // not enough for a full clip: all of it goes in
        {10, 0, false, 10, 0},    // nothing to load
        {30, 100, true, 30, 100},  // full already
        {30, 0, true, 30, 0},     // full, nothing in reserve
        {0, 100, true, 30, 70},
        {29, 1, true, 30, 0},     // exactly enough
        {40, 7, true, 40, 7},     // over-full clip: left alone
    };
    for (const auto& c : cases) {
        Weapon gun(nullptr, kWeaponMachineGun, 0);
        gun.clip = c.clip;
        gun.reserve = c.reserve;
        EXPECT_EQ(gun.Reload(), c.result) << c.clip << "/" << c.reserve;
        EXPECT_EQ(gun.clip, c.clipAfter) << c.clip << "/" << c.reserve;
        EXPECT_EQ(gun.reserve, c.reserveAfter) << c.clip << "/" << c.reserve;
    }
}

TEST_F(WeaponTest, RefillRestoresANewWeaponsAmmunition) {
    Weapon gun(nullptr, kWeaponMachineGun, 0);
    gun.clip = 3;
    gun.reserve = 7;
    gun.timer = 0.4f;
    gun.Refill();
    EXPECT_EQ(gun.clip, 30u);
    EXPECT_EQ(gun.reserve, 120u);
    EXPECT_EQ(gun.timer, 0.0f);
}

TEST_F(WeaponTest, AddReserveStopsAtTheKindsMaximum) {
    const struct {
        int kind;
        unsigned reserve, add, returned, reserveAfter;
    } cases[] = {
        {kWeaponMachineGun, 230, 50, 10, 240},
        {kWeaponMachineGun, 100, 50, 50, 150},
        {kWeaponMachineGun, 240, 50, 0, 240},
        {kWeaponMachineGun, 100, 0xFFFFFFFFu, 140, 240},  // no wrap on a huge pickup
        {kWeaponMachineGun, 300, 5, 0, 300},              // above the cap already: kept
        {kWeaponFists, 0, 20, 0, 0},
    };
    for (const auto& c : cases) {
        Weapon weapon(nullptr, c.kind, 0);
        weapon.reserve = c.reserve;
        EXPECT_EQ(weapon.AddReserve(c.add), c.returned) << c.reserve << " + " << c.add;
        EXPECT_EQ(weapon.reserve, c.reserveAfter) << c.reserve << " + " << c.add;
    }
}

// The flame thrower's counts are shown in sixths, rounded up; game logic
// always reads the raw numbers.
TEST_F(WeaponTest, TheFlameThrowerShowsItsCountsInSixths) {
    const struct {
        int kind;
        unsigned raw, shown;
    } cases[] = {
        {kWeaponFlameThrower, 17, 3}, {kWeaponFlameThrower, 18, 3}, {kWeaponFlameThrower, 19, 4},
        {kWeaponFlameThrower, 0, 0},  {kWeaponFlameThrower, 1, 1},  {kWeaponFlameThrower, 0xFFFFFFFFu, 715827883},
        {kWeaponMachineGun, 17, 17},  {kWeaponRocketLauncher, 5, 5},
    };
    for (const auto& c : cases) {
        Weapon weapon(nullptr, c.kind, 0);
        weapon.clip = c.raw;
        weapon.reserve = c.raw;
        EXPECT_EQ(weapon.GetClipAmmo(false), c.shown) << c.kind << ": " << c.raw;
        EXPECT_EQ(weapon.GetReserveAmmo(false), c.shown) << c.kind << ": " << c.raw;
        EXPECT_EQ(weapon.GetClipAmmo(true), c.raw);
        EXPECT_EQ(weapon.GetReserveAmmo(true), c.raw);
    }
    Weapon flames(nullptr, kWeaponFlameThrower, 0);
    EXPECT_EQ(flames.GetClipSize(true), 120u);
    EXPECT_EQ(flames.GetClipSize(false), 20u);
    EXPECT_EQ(Weapon(nullptr, kWeaponMachineGun, 0).GetClipSize(false), 30u);
}

TEST_F(WeaponTest, ACopyKeepsItsAmmunitionAndBody) {
    Weapon gun(nullptr, kWeaponMachineGun, 1);
    gun.clip = 7;
    gun.reserve = 11;
    gun.timer = -0.01f;
    const Vector3 at{1.0f, 2.0f, 3.0f};
    gun.SetPosition(&at);
    const Weapon copy(gun);
    EXPECT_EQ(copy.kind, kWeaponMachineGun);
    EXPECT_EQ(copy.clip, 7u);
    EXPECT_EQ(copy.reserve, 11u);
    EXPECT_EQ(copy.timer, -0.01f);
    EXPECT_TRUE(copy.IsInWorld());
    EXPECT_EQ(copy.GetPosition()->z, 3.0f);
}

TEST_F(WeaponTest, TheWorldListsWeaponsFlagsAndGroundItems) {
    Weapon* gun = world->CreateWeapon(kWeaponMachineGun, 0);
    Weapon* flag = world->CreateWeapon(kWeaponFlag, 1);
    Grenade* grenade = world->CreateGrenade();
    EXPECT_EQ(world->weapons, (std::vector<Weapon*>{gun, flag}));
    EXPECT_EQ(world->flags, std::vector<Weapon*>{flag});
    EXPECT_EQ(world->grenades, std::vector<Grenade*>{grenade});
    EXPECT_EQ(grenade->type, 0);
    EXPECT_TRUE(world->IsChanged(kChangedWeapons));
    EXPECT_TRUE(world->IsChanged(kChangedGrenades));

    world->AddDroppedWeapon(gun);
    world->AddDroppedGrenade(grenade);
    EXPECT_TRUE(gun->IsInWorld());
    EXPECT_TRUE(grenade->IsInWorld());
    EXPECT_EQ(world->groundWeapons, std::vector<Weapon*>{gun});
    EXPECT_EQ(world->TakeDroppedWeapon(gun), gun);
    EXPECT_TRUE(world->groundWeapons.empty());
    EXPECT_EQ(world->weapons.size(), 2u);

    world->DeleteWeapon(flag);
    EXPECT_EQ(world->weapons, std::vector<Weapon*>{gun});
    EXPECT_TRUE(world->flags.empty());
    world->Clear();
    EXPECT_TRUE(world->weapons.empty());
    EXPECT_TRUE(world->grenades.empty());
    EXPECT_TRUE(world->groundGrenades.empty());
}

TEST_F(WeaponTest, ItemsThatFallOutOfTheWorldAreDeleted) {
    Weapon* high = world->CreateWeapon(kWeaponMachineGun, 1);
    Weapon* low = world->CreateWeapon(kWeaponRocketLauncher, 1);
    Grenade* lost = world->CreateGrenade();
    const Vector3 above{0, 0, 5}, below{0, 0, -100.5f};
    high->SetPosition(&above);
    low->SetPosition(&below);
    lost->SetPosition(&below);
    world->AddDroppedWeapon(high);
    world->AddDroppedWeapon(low);
    world->AddDroppedGrenade(lost);
    world->Update(0.016f);
    EXPECT_EQ(world->weapons, std::vector<Weapon*>{high});
    EXPECT_EQ(world->groundWeapons, std::vector<Weapon*>{high});
    EXPECT_TRUE(world->grenades.empty());
    EXPECT_TRUE(world->groundGrenades.empty());
}

}  // namespace
