// Two soldiers of opposite sides standing close together. The gun's muzzle
// reaches well past the shooter's body, at arm's length into (or past) the
// enemy, yet the shot must still hit him; a bare-handed strike must reach
// him where a bot closing in to strike holds.
#include <gtest/gtest.h>

#include <string>

#include "core/math/vector.h"
#include "gfx/models/model_node.h"
#include "physics/hit_record.h"
#include "soldier_fixture.h"
#include "world/collision/collision_manager.h"
#include "world/unit_type_tables.h"

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kStep = 1.0f / 30.0f;

class PointBlank : public SoldierTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(SoldierTest::SetUp());
        // The game's own weapons and projectiles, and the guns' models
        // (the muzzle is a point of the held gun's transform).
        ASSERT_TRUE(LinkTreeData({"stats", "models/weapons", "models/projectiles"}));
        WeaponTypeTable::Clear();
        WeaponTypeTable::Load("data\\stats\\weapons.txt");
        ProjectileTypeTable::Clear();
        ProjectileTypeTable::Load("data\\stats\\projectiles.txt");
        world->collision.timed = false;
        world->collision.dt = kStep;
    }

    static Vector3 BonePoint(Soldier* s, const char* bone) {
        const Matrix4& m = s->model.FindNode(bone)->GetWorldMatrix();
        return Vector3{m.m[3], m.m[7], m.m[11]};
    }

    // A soldier of the type (a gunner) of side 0 at `at` facing +x, and an
    // enemy gunner `distance` ahead facing him.
    void Face(float distance, const Vector3& at, int type = 0) {
        const Vector3 there{at.x + distance, at.y, at.z};
        shooter = world->AddSoldier(type, 0, &at, 0.0f);
        enemy = world->AddSoldier(0, 1, &there, kPi);
        ASSERT_TRUE(shooter && enemy);
        shooter->Update(0.0f);
        enemy->Update(0.0f);
    }

    // The shooter aims from his own position at the enemy's chest, as a bot
    // does, or at a point far ahead at that height, and holds the aim until
    // his weapon follows it.
    void Aim(bool ahead) {
        Vector3 chest = BonePoint(enemy, "Chest");
        if (ahead) chest.x = shooter->motion.position.x + 10000.0f;
        const Vector3& from = shooter->motion.position;
        Vector3 v{chest.x - from.x, chest.y - from.y, chest.z - from.z};
        const float length = Vector3Length(v);
        Vector3Normalize(&v);
        shooter->SetTargetPoint(&v, length, true);
        shooter->AimAt(chest, true);
        for (int i = 0; i < 3; ++i) shooter->Update(kStep);
    }

    // Frames of the world's projectile steps and the collision pass.
    void Fly(int frames) {
        for (int i = 0; i < frames; ++i) {
            world->projectiles.Update(kStep);
            world->collision.UpdateProjectiles();
        }
    }

    Soldier* shooter = nullptr;
    Soldier* enemy = nullptr;
};

// However close the enemy stands, down to bodies almost touching, a shot
// hurts him: aimed at his chest as a bot aims, or straight ahead past him as
// the player aims at anything within 2 units. The shooter is never hurt by
// his own shot, and with room between them it leaves from the muzzle.
TEST_F(PointBlank, AShotHurtsTheEnemyAtAnyRange) {
    const float distances[] = {0.8f, 1.5f, 2.0f, 3.0f, 10.0f};
    float y = 0.0f;
    for (const bool ahead : {false, true}) {
        for (const float distance : distances) {
            SCOPED_TRACE("enemy " + std::to_string(distance) + " units away, aimed " +
                         (ahead ? "straight ahead" : "at his chest"));
            // Each pair on a row of its own, out of the others' line of fire.
            Face(distance, Vector3{0.0f, y += 50.0f, 0.0f});
            Aim(ahead);
            ASSERT_TRUE(shooter->Fire());
            shooter->Update(kStep);
            Vector3 muzzle;
            ASSERT_TRUE(shooter->GetMuzzlePoint(&muzzle));
            const Vector3 start = world->projectiles.GetProjectiles().back().motion.position;
            // With room between them the shot leaves from the muzzle.
            if (distance >= 3.0f) { EXPECT_LT(Vector3DistanceSquared(start, muzzle), 1e-6f); }
            Fly(3);
            EXPECT_LT(enemy->health, 100.0f);
            EXPECT_FLOAT_EQ(shooter->health, 100.0f);
        }
    }
}

// A bare-handed soldier's strike reaches an enemy wherever a bot closing in
// to strike holds, out to past the nearest two soldiers can stand (4/7 of
// their body spheres' radii together, about 1.21 units).
TEST_F(PointBlank, AStrikeReachesAnEnemyAtArmsLength) {
    float y = 0.0f;
    for (const float distance : {0.6f, 0.8f, 1.0f, 1.05f, 1.15f, 1.21f, 1.25f}) {
        SCOPED_TRACE("enemy " + std::to_string(distance) + " units away");
        Face(distance, Vector3{0.0f, y += 50.0f, 0.0f}, 3);
        shooter->StartMelee();
        bool struck = false;
        for (int i = 0; i < 30 && !struck; ++i) {
            shooter->Think(kStep);
            shooter->Update(kStep);
            enemy->Update(kStep);
            HitRecord hit;
            struck = shooter->meleeActive && world->collision.MeleeHit(shooter, &hit);
        }
        EXPECT_TRUE(struck);
        EXPECT_LE(enemy->health, 0.0f);
    }
}

}  // namespace
