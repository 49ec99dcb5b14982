// A soldier's weapons and items: what each type carries, firing with the
// timer overshoot, reloading, switching, dropping, picking up, throwing,
// dropping everything at death, and the world's soldier operations.
#include <gtest/gtest.h>

#include <cmath>

#include "core/math/vector.h"
#include "gfx/models/model_node.h"
#include "scene/particles/emitters.h"
#include "soldier_fixture.h"
#include "world/grenade.h"
#include "world/projectile.h"
#include "world/local_player.h"
#include "world/unit_type_tables.h"
#include "world/weapon.h"

namespace {

// The cast to int lets the tests compare the count with plain signed literals. A gun's shot is not
// counted until the soldier's Update has turned the request into a projectile, so the tests read
// this before and after that step.
int FlyingCount(World& world) { return static_cast<int>(world.projectiles.GetProjectiles().size()); }

// Type 3 is the one row without a weapon: GetCurrentWeapon gives null and the list is empty, yet
// he carries grenades like the others. A carried weapon must also report that it is not in the
// world.
TEST_F(SoldierTest, EachTypeStartsWithItsWeaponAndGrenades) {
    const struct {
        int type;
        int kind;  // -1: bare hands
    } cases[] = {{0, kWeaponMachineGun},
                 {1, kWeaponRocketLauncher},
                 {2, kWeaponFlameThrower},
                 {3, -1},
                 {4, kWeaponGrenadeLauncher}};
    for (const auto& c : cases) {
        Soldier* soldier = Add(Vector3{0, 0, 0}, c.type);
        Weapon* weapon = soldier->GetCurrentWeapon();
        if (c.kind < 0) {
            EXPECT_EQ(weapon, nullptr) << c.type;
            EXPECT_TRUE(soldier->weapons.empty());
        } else {
            ASSERT_NE(weapon, nullptr) << c.type;
            EXPECT_EQ(weapon->kind, c.kind);
            EXPECT_FALSE(weapon->IsInWorld());
        }
        EXPECT_EQ(soldier->grenades.size(), 2u) << c.type;  // the table's initial count
    }
    // Setting up again replaces what was carried.
    Soldier* again = world->soldiers.front();
    // The front soldier is the type 0 one from the first row, holding a machine gun. After the
    // change to type 1, a list of exactly one weapon shows that the old gun was replaced and not
    // kept beside the new one.
    again->Setup(1, 0);
    ASSERT_EQ(again->weapons.size(), 1u);
    EXPECT_EQ(again->weapons[0]->kind, kWeaponRocketLauncher);
    EXPECT_EQ(again->grenades.size(), 2u);
}

// Firing has two halves. Fire takes the round from the clip, starts the animation and only notes
// the shot in fireRequested and shotsRequested; the next Update makes the projectile and clears
// the request.
TEST_F(SoldierTest, FireSpendsARoundAndSpawnsItsShotInTheUpdate) {
    Soldier* soldier = Add(Vector3{0, 0, 0});
    Weapon* gun = soldier->GetCurrentWeapon();
    ASSERT_NE(gun, nullptr);
    // More than one round is needed here: a shot that empties the clip starts a reload, and the
    // refusal of the second shot below would then no longer prove anything about the timer.
    gun->clip = 5;
    soldier->Update(0.0f);
    ASSERT_TRUE(soldier->Fire());
    EXPECT_EQ(gun->clip, 4u);
    EXPECT_TRUE(soldier->fireRequested);
    EXPECT_EQ(soldier->shotsRequested, 1);
    EXPECT_TRUE(soldier->animation.IsPlaying("fire"));
    EXPECT_EQ(FlyingCount(*world), 0);
    soldier->Update(0.01f);
    EXPECT_EQ(FlyingCount(*world), 1);
    EXPECT_FALSE(soldier->fireRequested);
    // The timer has not run out: no second shot.
    EXPECT_FALSE(soldier->Fire());
    EXPECT_EQ(gun->clip, 4u);
    // The fire animation ends with the shot interval.
    soldier->Update(0.6f);
    soldier->animation.Update(0.5f);
    EXPECT_FALSE(soldier->animation.IsPlaying("fire"));
}

// The shot's muzzle flash follows the shooter's weapon, not the place the
// shot left from.
TEST_F(SoldierTest, TheMuzzleFlashFollowsTheShootersWeapon) {
    Soldier* soldier = Add(Vector3{0, 0, 0});
    soldier->GetCurrentWeapon()->clip = 5;
    soldier->Update(0.0f);
    ASSERT_TRUE(soldier->Fire());
    soldier->Update(0.01f);
    const auto& entries = world->projectiles.GetMuzzleEntries();
    ASSERT_EQ(entries.size(), 1u);
    MuzzleFlashEmitter* flash = entries.front().emitter;
    ASSERT_NE(flash, nullptr);
    // Wherever the flash was left, its update puts it back at the muzzle.
    Vector3 muzzle;
    ASSERT_TRUE(soldier->GetMuzzlePoint(&muzzle));
    flash->position = Vector3{muzzle.x + 40.0f, muzzle.y - 25.0f, muzzle.z + 9.0f};
    // A step of zero seconds rules out movement with time, so the return to the muzzle can only
    // come from the flash reading the shooter's weapon.
    flash->Update(0.0f);
    EXPECT_NEAR(flash->position.x, muzzle.x, 1e-4f);
    EXPECT_NEAR(flash->position.y, muzzle.y, 1e-4f);
    EXPECT_NEAR(flash->position.z, muzzle.z, 1e-4f);

    // Without a weapon the flash stays where it is.
    const Vector3 still{0.0f, 0.0f, 0.0f};
    // The shooter lives on with empty hands, so the flash has to cope with a soldier who has no
    // muzzle point to follow.
    soldier->DropCurrentWeapon(&still);
    ASSERT_EQ(soldier->GetCurrentWeapon(), nullptr);
    const Vector3 left{muzzle.x + 40.0f, muzzle.y, muzzle.z};
    flash->position = left;
    flash->Update(0.0f);
    EXPECT_EQ(flash->position.x, left.x);
}

// A weapon faster than the frame fires all its overdue rounds in one call;
// only the first carries the muzzle effects.
TEST_F(SoldierTest, AFastWeaponFiresSeveralRoundsInOneFrame) {
    g_WeaponTypes[kWeaponMachineGun].shotInterval = 0.02f;
    Soldier* soldier = Add();
    Weapon* gun = soldier->GetCurrentWeapon();
    ASSERT_NE(gun, nullptr);
    // The clip must hold more than the six overdue rounds, or it would be the clip and not the
    // timer that ends the burst.
    gun->clip = 30;
    soldier->Update(0.0f);
    // The overshoot a 0.1 s frame left behind.
    gun->timer = -0.1f;
    ASSERT_TRUE(soldier->Fire());
    // -0.1 runs up by 0.02 a round; the round at 0 still goes off.
    EXPECT_EQ(soldier->shotsRequested, 6);
    // Each round of the burst is paid for: 30 less the 6 fired at timer values -0.1, -0.08, -0.06,
    // -0.04, -0.02 and 0 leaves 24.
    EXPECT_EQ(gun->clip, 24u);
    // All six projectiles come out of one Update of zero length, so their number follows
    // shotsRequested and not the time passed.
    soldier->Update(0.0f);
    EXPECT_EQ(FlyingCount(*world), 6);
}

// Adding an interval of zero never moves the timer past zero, so a loop that fires until the timer
// has run out needs a limit of its own. The test accepts from 2 to 64 rounds in one call.
TEST_F(SoldierTest, AZeroShotIntervalCannotFireForEver) {
    g_WeaponTypes[kWeaponSword].shotInterval = 0.0f;
    Soldier* soldier = Add();
    Weapon* gun = soldier->GetCurrentWeapon();
    ASSERT_NE(gun, nullptr);
    gun->kind = kWeaponSword;  // needs no rounds, so nothing else stops it
    soldier->Update(0.0f);
    ASSERT_TRUE(soldier->Fire());
    EXPECT_GT(soldier->shotsRequested, 1);
    EXPECT_LE(soldier->shotsRequested, 64);
}

// The shot that spends the last round starts the reload by itself, with no call to RequestReload.
// On this path the rounds move only when the action ends: clip and reserve go from 0 and 1 to 1
// and 0 in Think.
TEST_F(SoldierTest, AnEmptyClipStartsTheReload) {
    Soldier* soldier = Add();
    Weapon* gun = soldier->GetCurrentWeapon();
    ASSERT_NE(gun, nullptr);
    // Clip 1, one round in reserve: the shot empties the clip.
    ASSERT_EQ(gun->clip, 1u);
    ASSERT_EQ(gun->reserve, 1u);
    soldier->Update(0.0f);
    soldier->Fire();
    EXPECT_EQ(gun->clip, 0u);
    EXPECT_EQ(soldier->action, kActionReload);
    EXPECT_FLOAT_EQ(soldier->actionTimer, 1.0f);  // the kind's reload time
    // Busy: neither fire nor reload starts.
    EXPECT_FALSE(soldier->Fire());
    EXPECT_FALSE(soldier->RequestReload());
    // One second is exactly the action's length, so a timer that reaches zero already counts as
    // finished.
    soldier->Think(1.0f);
    EXPECT_EQ(soldier->action, kActionIdle);
    EXPECT_EQ(gun->clip, 1u);
    EXPECT_EQ(gun->reserve, 0u);
    // Nothing left to load: the request is refused.
    gun->clip = 0;
    // Clip and reserve are both 0 here. The refusal must leave the soldier idle, or he would stand
    // through a reload that loads nothing.
    EXPECT_FALSE(soldier->RequestReload());
    EXPECT_EQ(soldier->action, kActionIdle);
}

// A requested reload differs from the one an empty clip starts: the rounds are in the clip as soon
// as the call returns, and the action that follows is only the time it costs. Of the 3 in reserve
// one fits the clip, which leaves 2.
TEST_F(SoldierTest, RequestReloadMovesTheRoundsAtOnce) {
    Soldier* soldier = Add();
    Weapon* gun = soldier->GetCurrentWeapon();
    ASSERT_NE(gun, nullptr);
    gun->clip = 0;
    gun->reserve = 3;
    ASSERT_TRUE(soldier->RequestReload());
    EXPECT_EQ(gun->clip, 1u);
    EXPECT_EQ(gun->reserve, 2u);
    EXPECT_EQ(soldier->action, kActionReload);
    // Half a second more than the reload takes, so the action is certainly over. A second load at
    // its end would show as a reserve below 2.
    soldier->Think(1.5f);
    EXPECT_EQ(gun->clip, 1u);  // the end of the action changes nothing
    EXPECT_EQ(gun->reserve, 2u);
}

TEST_F(SoldierTest, SwitchingWeaponsTakesAMoment) {
    Soldier* soldier = Add();
    EXPECT_FALSE(soldier->SwitchWeapon(true));  // one weapon: nothing to switch to
    Weapon* second = world->CreateWeapon(kWeaponRocketLauncher, 0);
    Weapon* third = world->CreateWeapon(kWeaponFlameThrower, 0);
    soldier->weapons.push_back(second);
    soldier->weapons.push_back(third);
    // The steps run on from one another, starting at index 0: forward through 1 and 2 and round to
    // 0, then backward round to 2 and on to 1. Both ends of the list are crossed, so reordering
    // the rows changes the expected indices.
    const struct {
        bool next;
        int index;
    } steps[] = {{true, 1}, {true, 2}, {true, 0}, {false, 2}, {false, 1}};
    for (const auto& s : steps) {
        ASSERT_TRUE(soldier->SwitchWeapon(s.next));
        EXPECT_EQ(soldier->action, s.next ? kActionSwitchNext : kActionSwitchPrevious);
        EXPECT_FLOAT_EQ(soldier->actionTimer, 0.05f);
        // The switch is an action with a timer, and Think completes it. The index is read only
        // after the full 0.05 seconds have been given.
        soldier->Think(0.05f);
        EXPECT_EQ(soldier->currentWeapon, s.index);
        EXPECT_EQ(soldier->action, kActionIdle);
    }
}

// With the flag in hand SwitchWeapon still returns true, but it starts no action: the flag goes to
// the ground at once, and index 1 falls back to 0, the one weapon left.
TEST_F(SoldierTest, TheFlagIsDroppedInsteadOfSwitched) {
    Soldier* soldier = Add(Vector3{2, 3, 0});
    Weapon* flag = world->CreateWeapon(kWeaponFlag, 0);
    soldier->weapons.push_back(flag);
    soldier->currentWeapon = 1;
    ASSERT_TRUE(soldier->SwitchWeapon(true));
    EXPECT_EQ(soldier->action, kActionIdle);
    ASSERT_EQ(soldier->weapons.size(), 1u);
    EXPECT_EQ(soldier->currentWeapon, 0);
    ASSERT_EQ(world->groundWeapons.size(), 1u);
    EXPECT_EQ(world->groundWeapons[0], flag);
    EXPECT_TRUE(flag->IsInWorld());
    // No world step has run since the drop, so this is still the upward speed the drop itself
    // gave.
    EXPECT_FLOAT_EQ(flag->GetVelocity()->z, 1.0f);
}

// The current index has to stay valid as the list shrinks under it. Three weapons are dropped one
// after another, and a fourth call meets the empty list, where there is no size to wrap the index
// by.
TEST_F(SoldierTest, DroppingKeepsTheIndexInTheList) {
    Soldier* soldier = Add();
    soldier->weapons.push_back(world->CreateWeapon(kWeaponRocketLauncher, 0));
    soldier->weapons.push_back(world->CreateWeapon(kWeaponFlameThrower, 0));
    soldier->currentWeapon = 2;
    const Vector3 still{0, 0, 0};
    soldier->DropCurrentWeapon(&still);
    EXPECT_EQ(soldier->currentWeapon, 0);  // 2 modulo 2
    EXPECT_EQ(soldier->weapons.size(), 2u);
    soldier->DropCurrentWeapon(&still);
    soldier->DropCurrentWeapon(&still);
    EXPECT_TRUE(soldier->weapons.empty());
    EXPECT_EQ(soldier->GetCurrentWeapon(), nullptr);
    soldier->DropCurrentWeapon(&still);  // nothing left: nothing happens
    // Three drops put three weapons on the ground; the fourth call added none.
    EXPECT_EQ(world->groundWeapons.size(), 3u);
}

// Taking a weapon needs it to be set as pending first; without that PickUpWeapon changes nothing.
// Once taken, it leaves the ground list, joins the carried ones and becomes the current weapon
// straight away, while the pick-up action still runs.
TEST_F(SoldierTest, APendingWeaponIsTakenOnRequest) {
    Soldier* soldier = Add();
    Weapon* lying = world->CreateWeapon(kWeaponGrenadeLauncher, 1);
    world->AddDroppedWeapon(lying);
    soldier->PickUpWeapon();  // nothing pending yet
    EXPECT_EQ(soldier->weapons.size(), 1u);
    soldier->SetPendingWeapon(lying);
    soldier->PickUpWeapon();
    ASSERT_EQ(soldier->weapons.size(), 2u);
    EXPECT_EQ(soldier->GetCurrentWeapon(), lying);
    EXPECT_FALSE(lying->IsInWorld());
    EXPECT_TRUE(world->groundWeapons.empty());
    EXPECT_EQ(soldier->action, kActionPickUp);
    EXPECT_FLOAT_EQ(soldier->actionTimer, 2.0f);
}

// The throw is a chain of two actions. The grenade stays in the hand during the wind-up; when that
// timer runs out, Think releases it and starts the half-second throw action.
TEST_F(SoldierTest, AThrownGrenadeFliesAndLeavesTheHand) {
    Soldier* soldier = Add(Vector3{0, 0, 1});
    soldier->Update(0.0f);
    ASSERT_EQ(soldier->grenades.size(), 2u);
    ASSERT_TRUE(soldier->StartCarriedGrenadeThrow());
    EXPECT_EQ(soldier->action, kActionGrenadeWindUp);
    // The extra millisecond carries the step safely past the end of the wind-up, whatever length
    // it has.
    soldier->Think(soldier->actionTimer + 0.001f);
    EXPECT_EQ(soldier->grenades.size(), 1u);
    EXPECT_EQ(soldier->action, kActionThrow);
    EXPECT_FLOAT_EQ(soldier->actionTimer, 0.5f);
    // The grenade is in the air right after Think, unlike a gun's shot, which waits for the
    // soldier's Update.
    ASSERT_EQ(FlyingCount(*world), 1);
    const Projectile& flying = world->projectiles.GetProjectiles().front();
    EXPECT_EQ(flying.type, kProjectileHandGrenade);
    // Thrown forward (+x) at the row's speed and lifted by 3.
    EXPECT_GT(flying.motion.direction.x, 0.5f);
    EXPECT_GT(flying.motion.direction.z, 0.0f);
    EXPECT_GT(flying.motion.speed, 10.0f);
    EXPECT_EQ(flying.owner, soldier);
}

TEST_F(SoldierTest, DeathDropsEverythingNearby) {
    Soldier* soldier = Add(Vector3{10, 20, 0});
    soldier->weapons.push_back(world->CreateWeapon(kWeaponRocketLauncher, 0));
    // The part has no model node, so dropping it must work without one. It is picked up before it
    // goes into the slot, so that it counts as carried and not as lying on the ground.
    LooseBodyPart* spare = world->AddLooseBodyPart(nullptr, nullptr, nullptr, 2, 0.0f);
    world->PickUpLooseBodyPart(spare);
    soldier->spareParts[kBoneRUpperLeg] = spare;
    soldier->Update(0.0f);
    Attack attack;
    attack.amount = 1000;
    soldier->TakeDamage(attack);
    EXPECT_TRUE(soldier->weapons.empty());
    EXPECT_TRUE(soldier->grenades.empty());
    EXPECT_EQ(soldier->spareParts[kBoneRUpperLeg], nullptr);
    // Two weapons are the one his type came with and the rocket launcher added above; the two
    // grenades are those of his set-up.
    EXPECT_EQ(world->groundWeapons.size(), 2u);
    EXPECT_EQ(world->groundGrenades.size(), 2u);
    ASSERT_EQ(world->groundParts.size(), 1u);
    EXPECT_FLOAT_EQ(spare->burnTime, 3.0f);
    // Everything lies within reach of the soldier and flies upward.
    for (Grenade* grenade : world->groundGrenades) {
        const Vector3 p = *grenade->GetPosition();
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(grenade->GetVelocity()->x));
        EXPECT_LT(std::fabs(p.x - 10.0f), 2.0f);
        EXPECT_LT(std::fabs(p.y - 20.0f), 2.0f);
        EXPECT_TRUE(grenade->IsInWorld());
        EXPECT_GT(grenade->GetVelocity()->z, -2.0f);
    }
    EXPECT_TRUE(std::isfinite(spare->body.velocity.x));
    // A second death drops nothing more.
    soldier->TakeDamage(attack);
    EXPECT_EQ(world->groundWeapons.size(), 2u);
}

// Ammunition can be taken only when three things hold: the lying weapon has rounds in reserve, the
// soldier carries a weapon of the same kind, and his own reserve is below the maximum. Each
// refusal below breaks one of them.
TEST_F(SoldierTest, AmmunitionPickupCounts) {
    Soldier* soldier = Add();
    Weapon* lying = world->CreateWeapon(kWeaponMachineGun, 1);
    lying->reserve = 3;
    EXPECT_TRUE(soldier->CanTakeAmmoFrom(lying));
    lying->reserve = 0;
    EXPECT_FALSE(soldier->CanTakeAmmoFrom(lying));
    // The rounds are put back so that the next refusal can only come from the soldier's own full
    // reserve.
    lying->reserve = 3;
    soldier->GetCurrentWeapon()->reserve = 4;  // the kind's maximum
    EXPECT_FALSE(soldier->CanTakeAmmoFrom(lying));
    Weapon* other = world->CreateWeapon(kWeaponFlameThrower, 1);
    other->reserve = 3;
    EXPECT_FALSE(soldier->CanTakeAmmoFrom(other));  // no weapon of that kind
    EXPECT_TRUE(soldier->CanPickUpGrenade());
    soldier->grenades.push_back(world->CreateGrenade());
    soldier->grenades.push_back(world->CreateGrenade());
    EXPECT_FALSE(soldier->CanPickUpGrenade());  // four: the row's maximum
}

TEST(ScrapSoldierType, TheMostCommonTypeWinsTheLowestOnTies) {
    const struct {
        std::vector<int> types;
        // Only types from 0 to count - 1 are tallied. In the fourth row the eight 9s and the -1
        // drop out, and type 2 wins with two parts; with a count of 0 no type is valid and the
        // answer is 0.
        int count;
        int expected;
    } cases[] = {
        {{2, 2, 2, 1, 1, 1, 0, 0, 0, 4, 4}, 5, 0},
        {{4, 4, 4, 1, 1, 1, 0, 0, 3, 3, 2}, 5, 1},
        {{3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3}, 5, 3},
        // Types beyond the table count for nothing.
        {{9, 9, 9, 9, 9, 9, 9, 9, -1, 2, 2}, 5, 2},
        {{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, 0, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(MostCommonSoldierType(c.types, c.count), c.expected);
}

// The collector's Think counts the scrap timer down and then builds the soldier. A dead soldier is
// used again where there is one, even from the other side: here he goes from type 3 on side 0 to
// the collector's side 1.
TEST_F(SoldierTest, AFullSetOfPartsBuildsANewSoldier) {
    Soldier* collector = Add(Vector3{0, 0, 0}, 0, 1);
    Soldier* dead = Add(Vector3{30, 0, 0}, 3, 0);
    Attack attack;
    attack.amount = 1000;
    dead->TakeDamage(attack);
    // Types 0, 1 and 2 have three parts each and type 4 has two. The tie goes to the lowest, which
    // is why the rebuilt soldier is expected to be type 0.
    const int types[kSoldierBoneCount] = {2, 2, 2, 1, 1, 1, 0, 0, 0, 4, 4};
    for (int i = 0; i < kSoldierBoneCount; ++i) {
        LooseBodyPart* part = world->AddLooseBodyPart(nullptr, nullptr, nullptr, types[i], 0.0f);
        world->PickUpLooseBodyPart(part);
        collector->spareParts[i] = part;
    }
    collector->SetScrapTimer(3.0f);
    // This leaves 0.1 seconds on the timer, so nothing may be built yet; the next step of 0.2
    // crosses the end.
    collector->Think(2.9f);
    EXPECT_FALSE(dead->IsAlive());
    collector->Think(0.2f);
    EXPECT_TRUE(dead->IsAlive());
    EXPECT_EQ(dead->type, 0);
    EXPECT_EQ(dead->side, 1);
    EXPECT_FALSE(collector->HasFullBodyPartSet());
    // The parts are used up: they leave the collector's slots and the world's own list as well.
    EXPECT_TRUE(world->looseParts.empty());
    for (float flash : dead->hitFlash) EXPECT_GT(flash, 2.0f);
    // The side lists must follow the change of side, or the soldier would be listed under his old
    // side too.
    ASSERT_EQ(world->GetSideSoldiers(1)->size(), 2u);
    EXPECT_TRUE(world->GetSideSoldiers(0)->empty());
    // Placed ahead of the collector.
    EXPECT_GT(dead->GetPosition()->x, 2.0f);
}

// RespawnSoldier returns true when it revives a dead soldier and false when it has to add a new
// one. FindDeadSoldier does return the dead player, so it is the respawn that has to pass him
// over.
TEST_F(SoldierTest, RespawnReusesTheDeadButNotThePlayer) {
    Soldier* player = Add(Vector3{0, 0, 0}, 0, 0);
    Soldier* bot = Add(Vector3{5, 0, 0}, 0, 0);
    world->SetLocalPlayer(player);
    Attack attack;
    attack.amount = 1000;
    player->TakeDamage(attack);
    EXPECT_EQ(world->FindDeadSoldier(), player);
    // Only the player is dead: a new soldier comes.
    const Vector3 at{7, 8, 9};
    EXPECT_FALSE(world->RespawnSoldier(&at, 1, 2));
    EXPECT_EQ(world->soldiers.size(), 3u);
    EXPECT_EQ(world->soldiers.back()->type, 2);
    bot->TakeDamage(attack);
    EXPECT_TRUE(world->RespawnSoldier(&at, 1, 4));
    // Still three: the dead bot was used again, with the new side, type and position.
    EXPECT_EQ(world->soldiers.size(), 3u);
    EXPECT_TRUE(bot->IsAlive());
    EXPECT_EQ(bot->type, 4);
    EXPECT_EQ(bot->side, 1);
    EXPECT_FLOAT_EQ(bot->GetPosition()->z, 9.0f);
    EXPECT_EQ(world->GetSideSoldiers(0)->size(), 1u);
    // The bot moved over from side 0 and joined the soldier made by the first call.
    EXPECT_EQ(world->GetSideSoldiers(1)->size(), 2u);
    world->SetLocalPlayer(nullptr);
}

TEST_F(SoldierTest, TheWorldStepsOnlyLivingSoldiers) {
    Soldier* alive = Add(Vector3{0, 0, 0});
    Soldier* dead = Add(Vector3{5, 0, 0});
    Attack attack;
    attack.amount = 1000;
    dead->TakeDamage(attack);
    // The action timers serve as probes: a soldier who is stepped loses the frame's 0.25 seconds,
    // one who is skipped keeps his value.
    alive->StartAction(kActionPickUp, 1.0f);
    dead->StartAction(kActionPickUp, 1.0f);
    world->Update(0.25f);
    EXPECT_FLOAT_EQ(alive->actionTimer, 0.75f);
    EXPECT_FLOAT_EQ(dead->actionTimer, 1.0f);
    // Units held still: the bots get no time, the player does.
    world->SetUnitsActive(false);
    EXPECT_FALSE(alive->controllable);
    EXPECT_EQ(alive->motion.frozen, 1);
    world->Update(0.25f);
    EXPECT_FLOAT_EQ(alive->actionTimer, 0.75f);
    // The same soldier, still held, gets time again once he is the local player: 0.75 less 0.25 is
    // 0.5.
    world->SetLocalPlayer(alive);
    world->Update(0.25f);
    EXPECT_FLOAT_EQ(alive->actionTimer, 0.5f);
    world->SetLocalPlayer(nullptr);
    world->SetUnitsActive(true);
}

TEST_F(SoldierTest, ALevelPlacesItsSoldiers) {
    // After the two heading lines each row gives side, type, position and angle, separated by
    // tabs. The side comes before the type, the reverse of the order Setup takes.
    ASSERT_TRUE(LoadText("Soldiers\ncnt: 3\nh\n0\t0\t(1,2,3)\t0\n1\t4\t(5,6,7)\t1.5707964\n1\t3\t(8,8,8)\t0\n"));
    ASSERT_EQ(world->soldiers.size(), 3u);
    EXPECT_EQ(world->GetSideCount(), 2);
    Soldier* second = world->soldiers[1];
    EXPECT_EQ(second->type, 4);
    EXPECT_EQ(second->side, 1);
    EXPECT_FLOAT_EQ(second->GetPosition()->x, 5.0f);
    // The angle is a quarter turn, whose sine is 1, so a positive angle turns the heading towards
    // negative y.
    EXPECT_NEAR(second->motion.heading.y, -1.0f, 1e-5f);
    EXPECT_EQ(world->GetSideSoldiers(1)->size(), 2u);
    // The soldier of the first row becomes the local player without being marked in the text, so
    // the order of the rows matters.
    EXPECT_EQ(world->GetLocalPlayer(), world->soldiers[0]);
    // A reload clears them all.
    world->Clear();
    EXPECT_TRUE(world->soldiers.empty());
    // The player pointer has to go with the list, or it would still name a soldier the world no
    // longer has.
    EXPECT_EQ(world->GetLocalPlayer(), nullptr);
}

}  // namespace
