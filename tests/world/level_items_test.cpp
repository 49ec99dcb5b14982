// Weapons, grenades and flags a level leaves lying about: placed by the
// loader, picked up by a soldier who touches them, a flag carried and
// dropped again.
#include <algorithm>
#include <cmath>

#include "soldier_fixture.h"
#include "world/grenade.h"
#include "world/unit_type_tables.h"
#include "world/weapon.h"

namespace {

// One soldier at the origin with a rocket launcher, a grenade and the
// side-1 flag within reach, a machine gun and the side-0 flag far off.
const char* const kItemLevel =
    "Soldiers\ncnt: 1\nh\n0\t0\t(0.00,0.00,0.00)\t0.00\n\n"
    "Dropped Items\ncnt: 3\nitemtype\ttype\tpos\trot\n"
    "0\t2\t(0.60,0.30,0.40)\t1.00\n"
    "1\t0\t(0.30,-0.50,0.40)\t0.00\n"
    "0\t1\t(30.00,0.00,0.40)\t0.00\n\n"
    "Flags\ncnt: 2\ntarvel\tpos\trot\n"
    "1\t(-0.50,0.20,0.40)\t0.50\n"
    "0\t(50.00,50.00,0.40)\t0.00\n";

template <class List, class T>
bool Holds(const List& list, T* item) {
    // Compares pointers, so it asks whether this very item is listed, not one of the same kind.
    return std::find(list.begin(), list.end(), item) != list.end();
}

class LevelItemsTest : public SoldierTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(SoldierTest::SetUp());
        ASSERT_TRUE(LinkTreeData({"stats", "models/weapons", "models/projectiles"}, {"models/weapons/flag.mbm"}));
        // The level text names weapons and grenades by number, so the tables are emptied first and
        // the numbers refer to the stats files loaded here.
        WeaponTypeTable::Clear();
        GrenadeTypeTable::Clear();
        ASSERT_TRUE(WeaponTypeTable::Load("data\\stats\\weapons.txt"));
        ASSERT_TRUE(GrenadeTypeTable::Load("data\\stats\\grenades.txt"));
    }

    // Flags lying on the ground, in list order. world->flags is no substitute, because it also
    // keeps a flag that is being carried.
    std::vector<Weapon*> GroundFlags() {
        std::vector<Weapon*> out;
        for (Weapon* w : world->groundWeapons)
            if (w->GetKind() == kWeaponFlag) out.push_back(w);
        return out;
    }
};

TEST_F(LevelItemsTest, TheLoaderLaysOutWeaponsGrenadesAndFlags) {
    ASSERT_TRUE(LoadText(kItemLevel)) << ProblemText();
    // The two dropped weapons and both flags share this list; the grenade has its own.
    ASSERT_EQ(world->groundWeapons.size(), 4u);
    ASSERT_EQ(world->groundGrenades.size(), 1u);
    ASSERT_EQ(world->flags.size(), 2u);

    struct Expected {
        int kind;
        float x, y;
        // Plain weapons carry 0 here too, so the value names a side only when the kind is a flag.
        int flagSide;
    } weapons[] = {{2, 0.6f, 0.3f, 0}, {1, 30.0f, 0.0f, 0}, {kWeaponFlag, -0.5f, 0.2f, 1}, {kWeaponFlag, 50.0f, 50.0f, 0}};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        Weapon* w = world->groundWeapons[i];
        EXPECT_EQ(w->GetKind(), weapons[i].kind);
        EXPECT_TRUE(w->IsInWorld());
        EXPECT_TRUE(w->HasModel());
        // A lying weapon is in two lists at once: all weapons, and those on the ground.
        EXPECT_TRUE(Holds(world->weapons, w));
        EXPECT_FLOAT_EQ(w->GetPosition()->x, weapons[i].x);
        EXPECT_FLOAT_EQ(w->GetPosition()->y, weapons[i].y);
        EXPECT_EQ(w->flagSide, weapons[i].flagSide);
    }
    // The same object, not a copy. Flags come after the dropped items, so the first one is at
    // index 2.
    EXPECT_EQ(world->flags[0], world->groundWeapons[2]);
    EXPECT_NEAR(world->flags[0]->GetYaw(), 0.5f, 1e-4f) << "a flag is turned";
    Grenade* grenade = world->groundGrenades[0];
    EXPECT_TRUE(grenade->IsInWorld());
    EXPECT_TRUE(Holds(world->grenades, grenade));
    EXPECT_FLOAT_EQ(grenade->GetPosition()->y, -0.5f);

    // Lying items stay in the world frame after frame.
    for (int i = 0; i < 30; ++i) world->UpdateDroppedItems(1.0f / 60.0f);
    EXPECT_EQ(world->groundWeapons.size(), 4u);
    EXPECT_EQ(world->groundGrenades.size(), 1u);
}

TEST_F(LevelItemsTest, FlagsAreReadWhateverTheMaskAndItemsOnlyWithTheirBit) {
    const struct {
        uint8_t mask;
        size_t weapons, grenades;
    } cases[] = {{LevelLoadMask::kAll, 4, 1},
                 {LevelLoadMask::kTerrain, 2, 0},
                 {static_cast<uint8_t>(LevelLoadMask::kSoldiers | LevelLoadMask::kDroppedItems), 4, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mask));
        // Each load replaces the one before: after the 4 weapons of the first case, the terrain
        // mask leaves just the 2 flags, not 6.
        ASSERT_TRUE(LoadText(kItemLevel, c.mask)) << ProblemText();
        EXPECT_EQ(world->groundWeapons.size(), c.weapons);
        EXPECT_EQ(world->groundGrenades.size(), c.grenades);
        EXPECT_EQ(world->flags.size(), 2u);
        EXPECT_EQ(GroundFlags().size(), 2u);
    }
}

TEST_F(LevelItemsTest, ASoldierPicksUpWhatHeTouchesAndCarriesTheFlag) {
    ASSERT_TRUE(LoadText(kItemLevel)) << ProblemText();
    ASSERT_EQ(world->soldiers.size(), 1u);
    Soldier* soldier = world->soldiers.front();
    const size_t grenadesBefore = soldier->grenades.size();
    // The items and the soldier get an update with no time passing before he reaches for anything.
    world->UpdateDroppedItems(0.0f);
    Step(soldier, 0.0f);
    Weapon* flag = world->flags[0];
    // The machine gun 30 units away. The pointer is taken now because indexes into the ground list
    // shift once an item leaves it.
    Weapon* far = world->groundWeapons[1];

    soldier->TouchStep();
    // The grenade comes into his pocket; the flag waits to be picked up.
    EXPECT_EQ(soldier->grenades.size(), grenadesBefore + 1);
    EXPECT_TRUE(world->groundGrenades.empty());
    // Seen from above, the flag is about 0.54 from him and the rocket launcher about 0.67, so both
    // are near but the flag wins.
    EXPECT_EQ(soldier->pendingWeapon, flag) << "the nearest weapon of a kind he lacks";
    EXPECT_TRUE(Holds(world->groundWeapons, far)) << "out of reach";

    soldier->action = kActionIdle;
    // TouchStep only noted the flag as pending; this call puts it in his hands and takes it off
    // the ground list.
    soldier->PickUpWeapon();
    EXPECT_EQ(soldier->GetCurrentWeapon(), flag);
    EXPECT_FALSE(flag->IsInWorld());
    EXPECT_FALSE(Holds(world->groundWeapons, flag));
    EXPECT_TRUE(Holds(world->flags, flag)) << "still the world's flag";

    // Carried: the flag goes where he goes.
    {
        ScopedLock hold(world->lock);
        // Far enough to tell: the flag lay about 14 units from here, so it can pass the check
        // below only by having moved with him.
        const Vector3 away{10.0f, 10.0f, 0.0f};
        soldier->SetPosition(&away);
    }
    soldier->action = kActionIdle;
    Step(soldier, 1.0f / 60.0f);
    const Vector3 at = *flag->GetPosition();
    // A margin and not an exact match, as the flag is carried beside the soldier's position and
    // not on it.
    EXPECT_LT(std::hypot(at.x - 10.0f, at.y - 10.0f), 2.0f);

    // Switching away from the flag drops it upward.
    soldier->action = kActionIdle;
    // Changing weapons does not stow the flag among those he carries: it goes back into the world
    // and onto the ground list.
    ASSERT_TRUE(soldier->SwitchWeapon(true));
    EXPECT_TRUE(flag->IsInWorld());
    EXPECT_TRUE(Holds(world->groundWeapons, flag));
    EXPECT_NE(soldier->GetCurrentWeapon(), flag);
}

}  // namespace
