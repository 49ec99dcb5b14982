// Blasts: pushes on free bodies, damage on destructible objects, the
// grenade chain and the core sphere the caller gets back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "core/math/vector.h"
#include "hit_test_support.h"
#include "physics/vehicle_body.h"
#include "world/collision/blast_math.h"
#include "world/collision/body_part_hits.h"
#include "world/collision/collision_manager.h"
#include "world/generic_object.h"
#include "world/grenade.h"
#include "world/unit_type_tables.h"
#include "world/vehicle.h"
#include "world/weapon.h"

namespace {

class Explosions : public HitWorldTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(HitWorldTest::SetUp());
        ASSERT_TRUE(LinkTreeData({"models/projectiles", "models/weapons"}));
        ASSERT_TRUE(LinkObjectModels());
        // Weapons with a real model, so they have a body sphere.
        std::string weapons = "weapons\t7\nname\ticon\tmodel\tclip\ttotal\tmax\treload\tinterval\tdamage\tmass\tx\tspeed\n";
        for (int i = 0; i < 7; ++i) weapons += "W\tw.png\tmg.mbm\t1\t2\t4\t1\t0.5\t10\t1\t0\t20\n";
        WriteGameFile("data\\stats\\weapons.txt", weapons);
        WeaponTypeTable::Clear();
        WeaponTypeTable::Load("data\\stats\\weapons.txt");
    }

    void Blast(const Vector3& at, float damage, Soldier* source = nullptr) {
        Sphere sphere{at, kBlastRadius};
        world->collision.Explode(&sphere, damage, source);
    }

    Grenade* DropGrenade(const Vector3& at) {
        Grenade* grenade = world->CreateGrenade();
        grenade->SetPosition(&at);
        grenade->UpdateModel();
        world->AddDroppedGrenade(grenade);
        return grenade;
    }
};

TEST_F(Explosions, CallerGetsTheCoreRadiusBack) {
    for (float radius : {4.0f, 1.0f, 0.0f}) {
        Sphere sphere{Vector3{0, 0, 0}, radius};
        world->collision.Explode(&sphere, 50.0f, nullptr);
        EXPECT_FLOAT_EQ(sphere.radius, 0.25f) << radius;
    }
}

// Loose parts in reach are lifted away from the centre and kept from being
// picked up; parts out of reach are left alone.
TEST_F(Explosions, LoosePartsArePushedAwayAndUp) {
    Soldier* near = AddTestSoldier(0, Vector3{2, 0, 0});
    Soldier* far = AddTestSoldier(0, Vector3{40, 0, 0});
    ASSERT_TRUE(near && far);
    near->health = far->health = 0.0f;  // dead soldiers are not blasted
    DetachAllBodyParts(near);
    DetachAllBodyParts(far);
    ASSERT_EQ(world->groundParts.size(), 22u);
    for (LooseBodyPart* part : world->groundParts) {
        part->burnTime = 0.0f;
        part->body.resting = 1;
        part->collision->sphereCentre = part->body.position;  // the item pass keeps it there
    }

    const Vector3 centre{0, 0, 0.5f};
    Blast(centre, 100.0f);

    int pushed = 0;
    for (LooseBodyPart* part : world->groundParts) {
        const bool inReach = part->body.position.x < 20.0f;
        if (!inReach) {
            EXPECT_TRUE(part->body.impulses.empty());
            EXPECT_FLOAT_EQ(part->burnTime, 0.0f);
            EXPECT_EQ(part->body.resting, 1);
            continue;
        }
        EXPECT_FLOAT_EQ(part->burnTime, 3.0f);
        EXPECT_EQ(part->body.resting, 0);
        ASSERT_EQ(part->body.impulses.size(), 1u) << part->node->name;
        const Vector3 push = part->body.impulses.front();
        const float away = (part->body.position.x - centre.x) * push.x + (part->body.position.y - centre.y) * push.y;
        EXPECT_GE(away, 0.0f) << part->node->name;
        EXPECT_GT(push.z, 0.0f) << part->node->name;
        ++pushed;
    }
    EXPECT_EQ(pushed, 11);
}

TEST_F(Explosions, DestructibleObjectsLoseLessWithDistance) {
    GenericObject* close = AddObject(Vector3{1.5f, 0, 0}, 1);
    GenericObject* farther = AddObject(Vector3{0, 3.5f, 0}, 2);
    GenericObject* solid = AddObject(Vector3{-1.5f, 0, 0}, 0);
    GenericObject* outside = AddObject(Vector3{0, -12, 0}, 1);
    GenericObject* wreck = AddObject(Vector3{0, 1.5f, 0}, 1);
    wreck->health = 0.0f;

    Blast(Vector3{0, 0, 0.5f}, 200.0f);

    const float lostClose = 1000.0f - close->health, lostFar = 1000.0f - farther->health;
    EXPECT_GT(lostClose, lostFar);
    EXPECT_GT(lostFar, 0.0f);
    // Whole points: the falloff of 200 at the contact, the middle of the
    // barrel's box (its foot reaches below the ground), rounded.
    EXPECT_EQ(lostClose, std::floor(lostClose));
    EXPECT_LE(lostClose, 200.0f);
    ASSERT_TRUE(close->collision.root && close->collision.root->TransformRootBox());
    const float contact = Vector3Distance(Vector3{0, 0, 0.5f}, close->collision.root->root->box.centre);
    EXPECT_GE(lostClose, std::floor(200.0f * BlastFalloff(contact, 4.0f) + 0.5f));
    EXPECT_FLOAT_EQ(solid->health, 1000.0f);
    EXPECT_FLOAT_EQ(outside->health, 1000.0f);
    EXPECT_FLOAT_EQ(wreck->health, 0.0f);
}

// A grenade in the core goes off and sets off one next to it; the chained
// blasts see the world without the grenades already gone.
TEST_F(Explosions, GrenadesInTheCoreGoOffInAChain) {
    Grenade* first = DropGrenade(Vector3{0.2f, 0, 0});
    const float reach = first->collision.sphereRadius;
    ASSERT_GT(reach, 0.0f);
    ASSERT_LT(reach, 0.7f) << "a small grenade model";
    // Beyond the core of the first blast, inside the core of the chained one.
    Grenade* second = DropGrenade(Vector3{0.2f + 0.25f, 0, 0});
    const Vector3 c = second->collision.sphereCentre;
    ASSERT_GT(std::sqrt(c.x * c.x + c.y * c.y + c.z * c.z), 0.25f + reach);
    Grenade* distant = DropGrenade(Vector3{0, 1.0f + 0.25f + reach, 0});

    Blast(Vector3{0, 0, 0}, 100.0f);

    // first and second are gone (deleted, not just off the ground).
    ASSERT_EQ(world->groundGrenades.size(), 1u);
    EXPECT_EQ(world->groundGrenades.front(), distant);
    EXPECT_EQ(std::count(world->grenades.begin(), world->grenades.end(), second), 0);
    EXPECT_EQ(world->grenades.size(), 1u);
    EXPECT_TRUE(distant->body.impulses.empty()) << "the item core never reached it";
}

TEST_F(Explosions, GrenadeJustOutsideTheCoreIsPushedNotSetOff) {
    // A core of 0.25 and a blast of 4: a grenade touched by the core is
    // always inside the blast too, so the push only follows for a blast
    // whose whole sphere misses it. Shown with a zero-radius blast.
    Grenade* grenade = DropGrenade(Vector3{0.1f, 0, 0});
    Sphere sphere{Vector3{0, 0, 0}, 0.0f};
    world->collision.Explode(&sphere, 100.0f, nullptr);
    ASSERT_EQ(world->groundGrenades.size(), 1u);
    EXPECT_EQ(grenade->body.resting, 0);
    EXPECT_EQ(grenade->body.impulses.size(), 1u);
}

TEST_F(Explosions, DroppedWeaponsFeelOnlyTheCore) {
    Weapon* close = world->CreateWeapon(1, 1);
    Weapon* away = world->CreateWeapon(1, 1);
    ASSERT_TRUE(close && away);
    const float reach = close->collision.sphereRadius;
    ASSERT_GT(reach, 0.0f);
    const Vector3 at{0.1f, 0, 0}, off{0, 0.25f + reach + 0.5f, 0};
    close->SetPosition(&at);
    away->SetPosition(&off);
    for (Weapon* w : {close, away}) {
        world->AddDroppedWeapon(w);
        w->Update(0.0f);
        w->collision.UpdateBoundingSphere();
        w->body.resting = 1;
    }
    Blast(Vector3{0, 0, 0}, 100.0f);
    EXPECT_EQ(close->body.resting, 0);
    EXPECT_EQ(close->body.impulses.size(), 1u);
    EXPECT_EQ(away->body.resting, 1);
    EXPECT_TRUE(away->body.impulses.empty());
}

// Vehicles are thrown harder the farther their body is from the blast.
TEST_F(Explosions, VehiclePushGrowsWithDistance) {
    struct Case {
        Vector3 body;
        Vector3 force;  // 3 x distance x mass along the unit direction
    };
    const Case cases[] = {
        {Vector3{2, 0, 0}, Vector3{3 * 2 * 1000, 0, 0}},
        {Vector3{0, -4, 0}, Vector3{0, -3 * 4 * 1000, 0}},
        {Vector3{0, 0, 0}, Vector3{0, 0, 0}},  // on the centre: no direction, no push
    };
    for (const Case& c : cases) {
        VehicleBody body;
        body.mass = 1000.0f;
        world->collision.BlastVehicle(Vector3{0, 0, 0}, c.body, c.body, &body);
        ASSERT_EQ(body.timedForces.size(), 1u);
        const TimedVehicleForce& f = body.timedForces.front();
        EXPECT_NEAR(f.value.x, c.force.x, 1e-2f);
        EXPECT_NEAR(f.value.y, c.force.y, 1e-2f);
        EXPECT_NEAR(f.value.z, c.force.z, 1e-2f);
        EXPECT_FLOAT_EQ(f.remaining, 0.00001f);
        EXPECT_TRUE(std::isfinite(f.valuePerSecond.x));
    }
}

// A blast reaches the jeeps its sphere touches: each is thrown from the
// blast centre through its hull's centre; one out of reach is left alone.
TEST_F(Explosions, BlastThrowsTheVehiclesInReach) {
    ASSERT_TRUE(LinkTreeData({"models/vehicles"}));
    const Vector3 nearAt{3.0f, 0.0f, 0.0f}, farAt{0.0f, 30.0f, 0.0f};
    Vehicle* close = world->CreateVehicle(0, &nearAt, 0.0f);
    Vehicle* away = world->CreateVehicle(0, &farAt, 0.0f);
    ASSERT_TRUE(close && away && close->HasModel());
    OrientedBox hull;
    ASSERT_TRUE(close->GetHullBox(&hull));
    Blast(Vector3{0, 0, 0}, 100.0f);
    ASSERT_EQ(close->body.timedForces.size(), 1u) << "the blast did not reach the jeep";
    const TimedVehicleForce& f = close->body.timedForces.front();
    const float d = Vector3Length(hull.centre);
    EXPECT_NEAR(Vector3Length(f.value), 3.0f * d * close->body.mass, 1.0f) << "3 x distance x mass";
    EXPECT_GT(f.value.x, 0.0f) << "away from the blast";
    EXPECT_NEAR(f.value.x / Vector3Length(f.value), hull.centre.x / d, 1e-3f);
    EXPECT_TRUE(away->body.timedForces.empty()) << "a jeep 30 away was pushed";
}

}  // namespace
