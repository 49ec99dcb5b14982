// Harm on soldiers through the hit handlers and blasts: limbs that run out
// of health come off, kills are credited by side, blast damage falls off
// with distance and a flame's damage per second is shared by its contacts.
#include <gtest/gtest.h>

#include <cmath>
#include <list>
#include <string>

#include "gfx/models/model.h"
#include "gfx/models/model_node.h"
#include "hit_test_support.h"
#include "world/collision/blast_math.h"
#include "world/collision/collision_manager.h"
#include "world/projectile.h"
#include "world/unit_type_tables.h"

namespace {

class SoldierHits : public HitWorldTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(HitWorldTest::SetUp());
        world->collision.dt = 0.1f;
        WriteGameFile("data\\stats\\projectiles.txt",
                      "projectiles\t4\nname\ticon\tmodel\tmass\tgrow\taccel\trest\tdrag\tgrav\n"
                      "Punch\t0\tbullet.mbm\t1\t0\t0\t0.3\t0\t1\nBullet\t0\tbullet.mbm\t0.05\t0\t0\t0.2\t0\t0\n"
                      "Rocket\t0\trocket.mbm\t5\t0\t25\t0.2\t0.02\t0\nFlame\t0\tbullet.mbm\t0.2\t1.8\t0\t0.1\t0.4\t-0.15\n");
        ProjectileTypeTable::Clear();
        ProjectileTypeTable::Load("data\\stats\\projectiles.txt");
    }

    Soldier* Add(int side, const Vector3& at) {
        Soldier* s = AddTestSoldier(side, at);
        if (s) {
            const float limbs[5] = {50, 50, 25, 50, 25};
            for (int i = 0; i < 5; ++i) s->limbHealth[i] = limbs[i];
        }
        return s;
    }

    Projectile& Shot(int type, float damage, Soldier* owner) {
        auto& list = world->projectiles.GetProjectiles();
        list.emplace_back();
        Projectile& p = list.back();
        p.type = type;
        p.damage = damage;
        p.owner = owner;
        p.motion.direction = Vector3{1, 0, 0};
        p.motion.speed = 100.0f;
        return p;
    }

    // The hit record a segment test gives for a bone of the soldier.
    static HitRecord On(Soldier* s, const char* bone) {
        HitRecord hit;
        ModelNode* node = s->model.FindNode(bone);
        const Matrix4& m = node->GetWorldMatrix();
        hit.point = Vector3{m.m[3], m.m[7], m.m[11]};
        hit.normal = Vector3{-1, 0, 0};
        hit.detail = node;
        hit.detailKind = kHitModelNode;
        hit.object = s;
        hit.kind = kHitSoldier;
        return hit;
    }
};

// Only the five bones with a limb health come off, once it runs out.
TEST_F(SoldierHits, LimbTearOffThresholds) {
    struct Case {
        const char* bone;
        float damage;
        int bonesLeft;
    };
    const Case cases[] = {
        {"RLowerArm", 24.0f, 11},
        {"RLowerArm", 25.0f, 10},
        {"RUpperArm", 50.0f, 9},  // with the forearm below it
        {"LLowerArm", 40.0f, 10},
        {"Head", 50.0f, 10},
        {"Head", 49.0f, 11},
        {"Chest", 90.0f, 11},     // no limb health: never comes off
        {"RUpperLeg", 90.0f, 11},
    };
    float x = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.bone) + " " + std::to_string(c.damage));
        Soldier* s = Add(0, Vector3{x += 10, 0, 0});
        ASSERT_NE(s, nullptr);
        Projectile& bullet = Shot(kProjectileBullet, c.damage, nullptr);
        world->collision.OnBulletHitSoldier(&bullet, s, On(s, c.bone));
        EXPECT_FALSE(bullet.alive);
        EXPECT_GT(s->health, 0.0f);
        EXPECT_EQ(CountBones(s), c.bonesLeft);
    }
}

// A kill by a bullet credits the shooter's side, or charges it a team kill;
// without a shooter nobody is counted. The dead soldier comes apart.
TEST_F(SoldierHits, BulletKillsAreCountedBySide) {
    struct Case {
        int shooterSide;  // -1: no shooter
        int kills0, teamKills0, deaths1, teamKills1;
    };
    const Case cases[] = {{0, 1, 0, 1, 0}, {1, 0, 0, 0, 1}, {-1, 0, 0, 0, 0}};
    float x = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shooterSide);
        Soldier* shooter = c.shooterSide >= 0 ? Add(c.shooterSide, Vector3{x += 10, 5, 0}) : nullptr;
        Soldier* victim = Add(1, Vector3{x += 10, 0, 0});
        ASSERT_NE(victim, nullptr);
        const int kills = world->GetKills(0), team0 = world->GetTeamKills(0), deaths = world->GetDeaths(1),
                  team1 = world->GetTeamKills(1);
        const size_t parts = world->looseParts.size();
        Projectile& bullet = Shot(kProjectileBullet, 150.0f, shooter);
        world->collision.OnBulletHitSoldier(&bullet, victim, On(victim, "Chest"));
        EXPECT_LE(victim->health, 0.0f);
        EXPECT_EQ(world->GetKills(0) - kills, c.kills0);
        EXPECT_EQ(world->GetTeamKills(0) - team0, c.teamKills0);
        EXPECT_EQ(world->GetDeaths(1) - deaths, c.deaths1);
        EXPECT_EQ(world->GetTeamKills(1) - team1, c.teamKills1);
        EXPECT_EQ(world->looseParts.size(), parts + 11);
    }
}

// Blast damage kills in reach and not beyond; the thrower's side is credited.
TEST_F(SoldierHits, BlastKillsInReachOnly) {
    Soldier* thrower = Add(0, Vector3{-30, 0, 0});
    Soldier* close = Add(1, Vector3{2.5f, 0, 0});
    Soldier* edge = Add(1, Vector3{0, 4.2f, 0});
    Soldier* far = Add(1, Vector3{0, -12, 0});
    ASSERT_TRUE(thrower && close && edge && far);
    Sphere blast{Vector3{0, 0, 1}, kBlastRadius};
    world->collision.Explode(&blast, 250.0f, thrower);
    EXPECT_LE(close->health, 0.0f);
    EXPECT_EQ(CountBones(close), 0);
    // Touched at the rim: hurt, by about e^-1 of the damage at most.
    EXPECT_LT(edge->health, 100.0f);
    EXPECT_GT(edge->health, 100.0f - 250.0f * BlastFalloff(3.0f, 4.0f));
    EXPECT_FLOAT_EQ(far->health, 100.0f);
    EXPECT_EQ(CountBones(far), 11);
    EXPECT_GE(world->GetKills(0), 1);
    EXPECT_GE(world->GetDeaths(1), 1);
    EXPECT_FLOAT_EQ(thrower->health, 100.0f);
}

// A flame's damage per second, times the step, shared by its contacts; a
// soldier it kills is counted once, however many contacts killed it.
TEST_F(SoldierHits, FlameDamageIsSharedAndKillsOnce) {
    Soldier* shooter = Add(0, Vector3{-5, 0, 0});
    Soldier* victim = Add(1, Vector3{0, 0, 0});
    ASSERT_TRUE(shooter && victim);
    std::list<HitRecord> contacts;
    for (const char* bone : {"Chest", "Head", "LUpperArm"}) contacts.push_back(On(victim, bone));
    Projectile& flame = Shot(kProjectileFlame, 300.0f, shooter);
    world->collision.OnFlameHitSoldier(&flame, victim, contacts);
    EXPECT_NEAR(victim->health, 100.0f - 300.0f * 0.1f, 1e-3f);

    flame.damage = 3000.0f;  // 300 this step, 100 per contact
    world->collision.OnFlameHitSoldier(&flame, victim, contacts);
    EXPECT_LE(victim->health, 0.0f);
    EXPECT_EQ(world->GetKills(0), 1);
    EXPECT_EQ(world->GetDeaths(1), 1);
    EXPECT_EQ(CountBones(victim), 0);
}

// Through the pass: a flame envelops the soldier near it and not its owner.
TEST_F(SoldierHits, FlameBurnsWhoItEnvelops) {
    Soldier* shooter = Add(0, Vector3{-1, 0, 0});
    Soldier* victim = Add(1, Vector3{0.5f, 0, 0});
    ASSERT_TRUE(shooter && victim);
    Projectile& flame = Shot(kProjectileFlame, 100.0f, shooter);
    flame.timer = 0.5f;  // radius (1.5 - 0.5) x 1.8
    const float z = victim->collision.sphereCentre.z;
    flame.motion.previousPosition = Vector3{-0.5f, 0, z};
    flame.motion.position = Vector3{0.0f, 0, z};
    world->collision.UpdateProjectiles();
    EXPECT_NEAR(victim->health, 90.0f, 1e-3f);
    EXPECT_FLOAT_EQ(shooter->health, 100.0f);
    EXPECT_TRUE(flame.alive) << "a flame passes through";
}

}  // namespace
