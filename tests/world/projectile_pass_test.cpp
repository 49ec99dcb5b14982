// The projectile pass: which thing a projectile hits along its path, and
// what each kind of projectile does to it.
#include <gtest/gtest.h>

#include <cmath>

#include "ai/soldier_bot.h"
#include "core/math/vector.h"
#include "hit_test_support.h"
#include "scene/particles/particle_manager.h"
#include "world/collision/body_part_hits.h"
#include "world/collision/collision_manager.h"
#include "world/collision/projectile_hits.h"
#include "world/generic_object.h"
#include "world/projectile.h"
#include "world/unit_type_tables.h"

namespace {

float Length(const Vector3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

class ProjectilePass : public HitWorldTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(HitWorldTest::SetUp());
        world->collision.dt = 1.0f / 60.0f;
    }

    // A projectile that flew from from to to since its last test.
    Projectile& Fire(int type, const Vector3& from, const Vector3& to, Soldier* owner = nullptr) {
        auto& list = world->projectiles.GetProjectiles();
        list.emplace_back();
        Projectile& p = list.back();
        p.type = type;
        p.owner = owner;
        p.damage = 30.0f;
        p.motion.previousPosition = from;
        p.motion.position = to;
        const Vector3 d{to.x - from.x, to.y - from.y, to.z - from.z};
        const float length = Length(d);
        p.motion.direction = Vector3{d.x / length, d.y / length, d.z / length};
        p.motion.speed = 100.0f;
        p.motion.mass = 1.0f;
        p.motion.restitution = 0.5f;
        p.motion.recordPrevious = false;
        return p;
    }

    // Chest height of a standing test soldier.
    float Chest(Soldier* s) { return s->collision.sphereCentre.z; }

    void Pass() { world->collision.UpdateProjectiles(); }
};

bool Tagged(Soldier* s, const Projectile& p) {
    return (s->ai->stateFlags & kBotBombAttached) != 0 && s->ai->threatProjectile == &p;
}

TEST_F(ProjectilePass, ShellSticksToTheNearerOfTwoSoldiersOnly) {
    Soldier* nearer = AddTestSoldier(0, Vector3{0, 0, 0});
    Soldier* farther = AddTestSoldier(0, Vector3{3, 0, 0});
    ASSERT_TRUE(nearer && farther);
    const float z = Chest(nearer);
    Projectile& shell = Fire(kProjectileShell, Vector3{-5, 0, z}, Vector3{10, 0, z});
    Pass();
    EXPECT_TRUE(Tagged(nearer, shell));
    EXPECT_EQ(farther->ai->stateFlags & kBotBombAttached, 0);
    EXPECT_TRUE(shell.stuck);
    EXPECT_TRUE(shell.alive);
    EXPECT_TRUE(shell.motion.recordPrevious);
}

TEST_F(ProjectilePass, NobodyIsHitByTheirOwnShot) {
    Soldier* shooter = AddTestSoldier(0, Vector3{0, 0, 0});
    Soldier* other = AddTestSoldier(1, Vector3{3, 0, 0});
    ASSERT_TRUE(shooter && other);
    const float z = Chest(shooter);
    Projectile& shell = Fire(kProjectileShell, Vector3{-1, 0, z}, Vector3{10, 0, z}, shooter);
    Pass();
    EXPECT_EQ(shooter->ai->stateFlags & kBotBombAttached, 0);
    EXPECT_TRUE(Tagged(other, shell));
}

// Only projectiles that moved since their last test are tested; a stuck
// shell rides along untested, so it marks nobody it is carried past.
TEST_F(ProjectilePass, UnmovedFrozenAndStuckProjectilesAreNotTested) {
    Soldier* s = AddTestSoldier(0, Vector3{0, 0, 0});
    ASSERT_NE(s, nullptr);
    const float z = Chest(s);
    struct Case {
        const char* what;
        Vector3 from, to;
        bool frozen, stuck;
    };
    const Case cases[] = {
        {"unmoved", Vector3{0, 0, z}, Vector3{0.000005f, 0, z}, false, false},
        {"frozen", Vector3{-5, 0, z}, Vector3{5, 0, z}, true, false},
        {"stuck", Vector3{-5, 0, z}, Vector3{5, 0, z}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Projectile& p = Fire(kProjectileShell, c.from, c.to);
        p.motion.frozen = c.frozen;
        p.stuck = c.stuck;
        Pass();
        EXPECT_EQ(s->ai->stateFlags & kBotBombAttached, 0);
        EXPECT_FALSE(p.motion.recordPrevious);
        world->projectiles.GetProjectiles().pop_back();
    }
}

TEST_F(ProjectilePass, GrenadeBouncesOffASoldierAndArms) {
    Soldier* s = AddTestSoldier(0, Vector3{0, 0, 0});
    ASSERT_NE(s, nullptr);
    const float z = Chest(s);
    const Vector3 at{2, 0, z};
    Projectile& grenade = Fire(kProjectileHandGrenade, Vector3{-5, 0, z}, at);
    grenade.motion.speed = 10.0f;
    Pass();
    EXPECT_TRUE(grenade.stuck) << "the first contact arms the fuse";
    EXPECT_TRUE(grenade.alive);
    EXPECT_NEAR(grenade.motion.speed, 5.0f, 1e-4f);  // the restitution of 0.5
    EXPECT_LT(grenade.motion.direction.x, 0.0f) << "thrown back";
    EXPECT_NEAR(Length(grenade.motion.direction), 1.0f, 1e-4f);
    EXPECT_FLOAT_EQ(grenade.motion.position.x, at.x) << "not moved back to the surface";
}

// A bullet marks every lying part it passes as freshly shot (no pickup for
// a second), but pushes only the one it stops in.
TEST_F(ProjectilePass, BulletThroughLoosePartsPushesOnlyTheNearest) {
    Soldier* a = AddTestSoldier(0, Vector3{0, 0, 0});
    Soldier* b = AddTestSoldier(0, Vector3{3, 0, 0});
    ASSERT_TRUE(a && b);
    ASSERT_EQ(DetachBodyPart("Chest", Vector3{0, 0, 0}, a), 1);
    ASSERT_EQ(DetachBodyPart("Chest", Vector3{0, 0, 0}, b), 1);
    LooseBodyPart* first = nullptr;
    LooseBodyPart* second = nullptr;
    for (LooseBodyPart* part : world->groundParts) {
        part->burnTime = 0.0f;
        if (part->node->name != "Chest") continue;
        (part->body.position.x < 1.5f ? first : second) = part;
    }
    ASSERT_TRUE(first && second);
    a->health = b->health = 0.0f;  // only the parts are in the way
    const float z = first->collision->sphereCentre.z;
    ASSERT_NEAR(second->collision->sphereCentre.z, z, 1e-3f);

    Projectile& bullet = Fire(kProjectileBullet, Vector3{-5, 0, z}, Vector3{10, 0, z});
    Pass();
    EXPECT_FALSE(bullet.alive);
    EXPECT_FLOAT_EQ(first->burnTime, 1.0f);
    EXPECT_FLOAT_EQ(second->burnTime, 1.0f);
    ASSERT_EQ(first->body.impulses.size(), 2u);  // the lift, then the strike
    EXPECT_FLOAT_EQ(first->body.impulses.front().z, 10.0f);
    EXPECT_GT(first->body.impulses.back().x, 0.0f) << "struck along the flight";
    EXPECT_TRUE(second->body.impulses.empty());
}

// A shell's fire rides on the loose part it stuck to; when the world
// deletes the part (it fell out of the world) the fire stays where it
// burns, even when the part's node goes to a soldier who comes later.
TEST_F(ProjectilePass, AShellOnADeletedLoosePartBurnsOnWhereItWas) {
    Soldier* a = AddTestSoldier(0, Vector3{0, 0, 0});
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(DetachBodyPart("Head", Vector3{0, 0, 0}, a), 1);
    LooseBodyPart* head = world->groundParts.back();
    a->health = 0.0f;
    const float z = head->collision->sphereCentre.z;
    Projectile& shell = Fire(kProjectileShell, Vector3{-5, 0, z}, Vector3{5, 0, z});
    EmitterParams at;
    at.position = shell.motion.position;
    shell.effect = world->particles.CreateEmitter(kEmitterAttachedFire, &at);
    ASSERT_NE(shell.effect, nullptr);
    Pass();
    ASSERT_TRUE(shell.stuck);
    world->particles.Update(0.01f);
    const Vector3 burning = shell.effect->position;

    world->DeleteLooseBodyPart(head);
    ASSERT_NE(AddTestSoldier(0, Vector3{20, 20, 0}), nullptr);
    world->particles.Update(0.01f);
    EXPECT_FLOAT_EQ(shell.effect->position.x, burning.x);
    EXPECT_FLOAT_EQ(shell.effect->position.y, burning.y);
    EXPECT_FLOAT_EQ(shell.effect->position.z, burning.z);
}

TEST_F(ProjectilePass, RocketsLeaveLoosePartsTimersAlone) {
    Soldier* a = AddTestSoldier(0, Vector3{0, 0, 0});
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(DetachBodyPart("Head", Vector3{0, 0, 0}, a), 1);
    LooseBodyPart* head = world->groundParts.back();
    const float z = head->collision->sphereCentre.z;
    head->burnTime = 0.5f;
    a->health = 0.0f;
    Projectile& rocket = Fire(kProjectileRocket, Vector3{-5, 0, z}, Vector3{5, 0, z});
    Pass();
    EXPECT_FALSE(rocket.alive);
    // The blast sets the part's delay to its own 3 s; the pass-through rule does not apply.
    EXPECT_FLOAT_EQ(head->burnTime, 3.0f);
}

TEST_F(ProjectilePass, RocketBlastDamagesTheObjectItHits) {
    ASSERT_TRUE(LinkObjectModels());
    GenericObject* barrel = AddObject(Vector3{4, 0, 0}, 1);
    ASSERT_NE(barrel, nullptr);
    const float z = barrel->collision.sphereCentre.z;

    Projectile& rocket = Fire(kProjectileRocket, Vector3{0, 0, z}, Vector3{8, 0, z});
    rocket.damage = 100.0f;
    Pass();
    EXPECT_FALSE(rocket.alive);
    EXPECT_LT(barrel->health, 1000.0f - 50.0f) << "hit at its surface: most of the damage";

    // A bullet along the same line only stops there.
    world->projectiles.GetProjectiles().pop_back();
    barrel->health = 1000.0f;
    Projectile& bullet = Fire(kProjectileBullet, Vector3{0, 0, z}, Vector3{8, 0, z});
    Pass();
    EXPECT_FALSE(bullet.alive);
    EXPECT_FLOAT_EQ(barrel->health, 1000.0f);
}

TEST_F(ProjectilePass, KindsWithoutHandlingFlyOn) {
    Soldier* s = AddTestSoldier(0, Vector3{0, 0, 0});
    ASSERT_NE(s, nullptr);
    const float z = Chest(s);
    for (int type : {4, 6}) {
        Projectile& p = Fire(type, Vector3{-5, 0, z}, Vector3{5, 0, z});
        Pass();
        EXPECT_TRUE(p.alive) << type;
        EXPECT_FALSE(p.stuck) << type;
        EXPECT_TRUE(p.motion.recordPrevious) << type;
    }
}

// A thrown grenade meeting the ground: placed just above it and reflected
// while fast enough, else at rest.
TEST_F(ProjectilePass, GrenadeOnTheGroundTable) {
    struct Case {
        float speed, restitution;
        bool rests;
    };
    const float dt = 1.0f / 60.0f;
    const Case cases[] = {
        {10.0f, 0.5f, false},
        {9.8f * dt / 0.5f + 0.01f, 0.5f, false},
        {9.8f * dt / 0.5f - 0.01f, 0.5f, true},
        {10.0f, 0.0f, true},
        {0.0f, 0.5f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        Projectile& p = Fire(kProjectileHandGrenade, Vector3{0, 0, 1}, Vector3{1, 0, -1});
        p.motion.direction = Vector3{0.6f, 0, -0.8f};
        p.motion.speed = c.speed;
        p.motion.restitution = c.restitution;
        HitRecord ground;
        ground.point = Vector3{0.5f, 0, 0};
        ground.normal = Vector3{0, 0, 1};
        world->collision.BounceProjectileOnTerrain(&p, ground);
        EXPECT_FLOAT_EQ(p.motion.position.z, 0.0001f);
        EXPECT_FLOAT_EQ(p.motion.previousPosition.z, 0.0f);
        EXPECT_EQ(p.motion.frozen, c.rests);
        if (c.rests) {
            EXPECT_EQ(p.motion.speed, 0.0f);
        } else {
            EXPECT_NEAR(p.motion.speed, c.speed * c.restitution, 1e-4f);
            EXPECT_NEAR(p.motion.direction.x, 0.6f, 1e-5f);
            EXPECT_NEAR(p.motion.direction.z, 0.8f, 1e-5f);
        }
    }
}

// Off a body: reflected and slowed; with no restitution the speed is gone
// and the direction is kept rather than divided by zero.
TEST_F(ProjectilePass, BounceOffABodyTable) {
    struct Case {
        float restitution;
        Vector3 direction;
        float speed;
    };
    const Case cases[] = {
        {0.5f, Vector3{-1, 0, 0}, 5.0f},
        {1.0f, Vector3{-1, 0, 0}, 10.0f},
        {0.0f, Vector3{1, 0, 0}, 0.0f},
    };
    for (const Case& c : cases) {
        Projectile& p = Fire(kProjectileHandGrenade, Vector3{0, 0, 0}, Vector3{1, 0, 0});
        p.motion.speed = 10.0f;
        p.motion.restitution = c.restitution;
        HitRecord hit;
        hit.normal = Vector3{-1, 0, 0};
        BounceProjectile(&p, nullptr, hit);
        EXPECT_TRUE(p.stuck);
        EXPECT_FLOAT_EQ(p.motion.speed, c.speed);
        EXPECT_FLOAT_EQ(p.motion.direction.x, c.direction.x);
        EXPECT_TRUE(std::isfinite(p.motion.direction.y));
    }
}

}  // namespace
