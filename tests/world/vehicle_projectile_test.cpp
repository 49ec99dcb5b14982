// Shots at the jeep of a sample battlefield, through the running world:
// bullets stop at it, rockets blow up on it and shove it, sticking shells
// ride on it, thrown grenades bounce off it, and a soldier behind it is
// covered. A driver's own shots never hit the jeep he sits in.
#include <cmath>
#include <filesystem>

#include "core/debug/debug_states.h"
#include "core/math/matrix.h"
#include "core/math/vector.h"
#include "scene/particles/particle_manager.h"
#include "soldier_fixture.h"
#include "support/tree_data.h"
#include "world/projectile.h"
#include "world/unit_type_tables.h"
#include "world/vehicle.h"

namespace fs = std::filesystem;

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr float kShotSpeed = 60.0f;

Vector3 Along(const Vector3& p, const Vector3& d, float s) { return Vector3{p.x + d.x * s, p.y + d.y * s, p.z + d.z * s}; }
float Distance(const Vector3& a, const Vector3& b) { return std::sqrt(Vector3DistanceSquared(a, b)); }

// The box grown by margin holds the point.
bool NearBox(const OrientedBox& box, const Vector3& p, float margin) {
    const Vector3 d{p.x - box.centre.x, p.y - box.centre.y, p.z - box.centre.z};
    for (int i = 0; i < 3; ++i)
        if (std::fabs(Vector3Dot(d, box.axis[i])) > box.half[i] + margin) return false;
    return true;
}

class VehicleProjectileTest : public SoldierTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(SoldierTest::SetUp());
        ASSERT_TRUE(LinkTreeData({"levels", "models/land", "models/objects", "models/vehicles"},
                                 {"models/land/greenvale.mbm", "models/vehicles/jeep.mbm"}));
        ASSERT_TRUE(world->LoadLevel("data\\levels\\land01.txt", LevelLoadMask::kAll)) << ProblemText();
        ASSERT_EQ(world->vehicles.size(), 1u);
        jeep = world->vehicles.front();
        ASSERT_TRUE(jeep->HasModel());
        // Every pass runs every frame, and the soldiers stand where they
        // are put: only the shots and the jeep move.
        world->collision.SetClock([] { return 0u; });
        world->SetUnitsActive(false);
        // No camera looks at the jeep: nothing counts as out of view, so
        // every impact and flight effect is made.
        DebugStateValue(DebugState::Culling) = false;
        for (int i = 0; i < 60; ++i) world->Update(kFrame);
        ASSERT_TRUE(jeep->GetHullBox(&hull));
        // Across the jeep, level with the middle of its hull, along the
        // hull's sideways axis.
        across = hull.axis[1];
        across.z = 0.0f;
        Vector3Normalize(&across);
        ASSERT_GT(world->sides.size(), 1u);
        ASSERT_FALSE(world->sides[1].empty());
        behind = world->sides[1][0];
        shooter = world->GetLocalPlayer();
        ASSERT_NE(shooter, nullptr);
        StandAt(shooter, Along(hull.centre, across, -20.0f));
        StandAt(behind, Along(hull.centre, across, 7.0f));
        world->Update(kFrame);
    }

    float Ground(const Vector3& p) {
        float z = -1e9f;
        world->terrain.GetHeightAt(p.x, p.y, &z, nullptr, nullptr);
        return z;
    }
    void StandAt(Soldier* s, Vector3 p) {
        ScopedLock hold(world->lock);
        p.z = Ground(p);
        s->SetPosition(&p);
        s->motion.velocity = Vector3{0.0f, 0.0f, 0.0f};
    }
    // A shot of the type from 12 units before the hull's middle, flying
    // across it towards the soldier behind; the flight effects come along.
    Projectile* Shoot(int type, Soldier* owner) {
        const Vector3 from = Along(hull.centre, across, -12.0f);
        const Vector3 velocity = Along(Vector3{0.0f, 0.0f, 0.0f}, across, kShotSpeed);
        const int effects = 1;
        return world->projectiles.Spawn(type, &from, &velocity, 40.0f, owner, &effects);
    }
    // Frames until the shot is gone, at most the given count.
    void FlyOut(const Projectile* shot, int frames) {
        for (int i = 0; i < frames && Alive(shot); ++i) world->Update(kFrame);
    }
    bool Alive(const Projectile* shot) {
        for (const Projectile& p : world->projectiles.GetProjectiles())
            if (&p == shot) return true;
        return false;
    }
    // How far past the hull's middle, across it, a point lies.
    float Past(const Vector3& p) { return Vector3Dot(Vector3{p.x - hull.centre.x, p.y - hull.centre.y, 0.0f}, across); }

    Vehicle* jeep = nullptr;
    OrientedBox hull;
    Vector3 across{0.0f, 1.0f, 0.0f};
    Soldier* shooter = nullptr;
    Soldier* behind = nullptr;
};

TEST_F(VehicleProjectileTest, ABulletStopsAtTheJeepAndTheSoldierBehindItIsCovered) {
    const float health = behind->health;
    Projectile* bullet = Shoot(kProjectileBullet, shooter);
    ASSERT_NE(bullet, nullptr);
    const size_t before = world->particles.ricochets.size();
    FlyOut(bullet, 60);
    EXPECT_FALSE(Alive(bullet));
    EXPECT_EQ(behind->health, health) << "the jeep took the bullet";
    ASSERT_EQ(world->particles.ricochets.size(), before + 1) << "sparks where it struck";
    const Vector3 sparks = world->particles.ricochets.back().position;
    EXPECT_TRUE(NearBox(hull, sparks, 0.05f)) << "on the jeep";
    EXPECT_LT(Past(sparks), 0.0f) << "on the side it came from";
}

TEST_F(VehicleProjectileTest, ARocketBlowsUpOnTheJeepAndShovesIt) {
    const float health = behind->health;
    Projectile* rocket = Shoot(kProjectileRocket, shooter);
    ASSERT_NE(rocket, nullptr);
    const size_t before = world->particles.explosions.size();
    const Vector3 parked = jeep->body.position;
    float shove = 0.0f;
    for (int i = 0; i < 60 && Alive(rocket); ++i) {
        world->Update(kFrame);
        shove = std::max(shove, Vector3Dot(jeep->body.velocity, across));
    }
    EXPECT_FALSE(Alive(rocket));
    ASSERT_EQ(world->particles.explosions.size(), before + 1);
    const Vector3 blast = world->particles.explosions.back().position;
    EXPECT_TRUE(NearBox(hull, blast, 0.05f)) << "it went off on the jeep";
    EXPECT_LT(Past(blast), 0.0f);
    EXPECT_EQ(behind->health, health) << "seven units behind the jeep, out of the blast";
    EXPECT_GT(shove, 1.0f) << "the blast pushes the jeep away from it";
    world->Update(kFrame);
    EXPECT_GT(Past(jeep->body.position) - Past(parked), 0.0f);
}

// A shell sticks where it hits, and its fire rides on the jeep as the jeep
// drives off; it goes off on the jeep when its fuse runs out.
TEST_F(VehicleProjectileTest, AStickingShellRidesOnTheJeep) {
    Projectile* shell = Shoot(kProjectileShell, shooter);
    ASSERT_NE(shell, nullptr);
    for (int i = 0; i < 60 && !shell->stuck; ++i) world->Update(kFrame);
    ASSERT_TRUE(shell->stuck) << "it never met the jeep";
    EXPECT_TRUE(NearBox(hull, shell->motion.position, 0.05f));
    EXPECT_LT(Past(shell->motion.position), 0.0f);

    // Where it sits in the jeep's own frame, before the drive.
    Matrix4 inverse;
    Matrix4Inverse(&inverse, *jeep->GetTransform());
    Vector3 seat;
    Matrix4TransformPoint(&seat, inverse, shell->motion.position);

    const Vector3 parked = jeep->body.position;
    jeep->SetOccupied();
    for (int i = 0; i < 90; ++i) {
        jeep->SetThrottle(1.0f);
        world->Update(kFrame);
    }
    ASSERT_TRUE(Alive(shell));
    EXPECT_GT(Distance(jeep->body.position, parked), 2.0f) << "the jeep drove off";
    Vector3 carried;
    Matrix4TransformPoint(&carried, *jeep->GetTransform(), seat);
    EXPECT_LT(Distance(shell->motion.position, carried), 0.2f) << "the shell came along";

    const size_t before = world->particles.explosions.size();
    jeep->ClearControls();
    FlyOut(shell, 200);
    EXPECT_FALSE(Alive(shell)) << "its fuse ran out";
    ASSERT_EQ(world->particles.explosions.size(), before + 1);
    EXPECT_LT(Distance(world->particles.explosions.back().position, jeep->body.position), 3.0f);
}

// The jeep goes (the level editor deletes it) while a shell burns on it,
// and another jeep is placed, its nodes perhaps where the old ones were:
// the fire stays where it was and the shell still goes off there.
TEST_F(VehicleProjectileTest, AShellOnARemovedJeepBurnsOnWhereItWas) {
    Projectile* shell = Shoot(kProjectileShell, shooter);
    ASSERT_NE(shell, nullptr);
    for (int i = 0; i < 60 && !shell->stuck; ++i) world->Update(kFrame);
    ASSERT_TRUE(shell->stuck);
    ASSERT_NE(shell->effect, nullptr);
    const Vector3 stuckAt = shell->motion.position;
    world->RemoveVehicle(jeep);
    Vector3 elsewhere = Along(hull.centre, across, -40.0f);
    elsewhere.z = Ground(elsewhere) + 1.0f;
    jeep = world->CreateVehicle(0, &elsewhere, 0.0f);
    ASSERT_NE(jeep, nullptr);
    for (int i = 0; i < 30; ++i) world->Update(kFrame);
    ASSERT_TRUE(Alive(shell));
    EXPECT_LT(Distance(shell->motion.position, stuckAt), 0.01f);
    const size_t before = world->particles.explosions.size();
    FlyOut(shell, 200);
    EXPECT_FALSE(Alive(shell));
    ASSERT_EQ(world->particles.explosions.size(), before + 1);
    EXPECT_LT(Distance(world->particles.explosions.back().position, stuckAt), 0.01f);
}

TEST_F(VehicleProjectileTest, AThrownGrenadeBouncesOffTheJeep) {
    Projectile* grenade = Shoot(kProjectileHandGrenade, shooter);
    ASSERT_NE(grenade, nullptr);
    grenade->motion.speed = 10.0f;
    for (int i = 0; i < 120 && !grenade->stuck; ++i) world->Update(kFrame);
    ASSERT_TRUE(grenade->stuck) << "the first contact arms the fuse";
    EXPECT_LT(Vector3Dot(grenade->motion.direction, across), 0.0f) << "thrown back";
    for (int i = 0; i < 10; ++i) world->Update(kFrame);
    ASSERT_TRUE(Alive(grenade));
    EXPECT_LT(Past(grenade->motion.position), 0.0f) << "it stayed on its own side";
}

// Nobody's shot hits the vehicle he rides in; anyone else's does.
TEST_F(VehicleProjectileTest, ADriversOwnRocketFliesThroughHisJeep) {
    const struct {
        const char* who;
        int mode;
        Vehicle* in;
        bool hits;
    } cases[] = {
        {"on foot", kOnFoot, nullptr, true},
        {"on foot beside it", kOnFoot, jeep, true},
        {"driving it", kDriving, jeep, false},
        {"riding in it", kPassenger, jeep, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.who);
        shooter->vehicleMode = c.mode;
        shooter->nearbyVehicle = c.in;
        const size_t before = world->particles.explosions.size();
        Projectile* rocket = Shoot(kProjectileRocket, shooter);
        ASSERT_NE(rocket, nullptr);
        // Until it is past the middle of the jeep, short of the soldier
        // behind it.
        for (int i = 0; i < 30 && Alive(rocket) && Past(rocket->motion.position) < 1.5f; ++i) world->Update(kFrame);
        if (c.hits) {
            EXPECT_FALSE(Alive(rocket) && rocket->alive);
            ASSERT_EQ(world->particles.explosions.size(), before + 1);
            EXPECT_TRUE(NearBox(hull, world->particles.explosions.back().position, 0.05f));
        } else {
            ASSERT_TRUE(Alive(rocket) && rocket->alive) << "it flew on";
            EXPECT_GT(Past(rocket->motion.position), 1.5f);
            EXPECT_EQ(world->particles.explosions.size(), before);
            rocket->alive = false;
        }
        FlyOut(rocket, 60);
        shooter->vehicleMode = kOnFoot;
        shooter->nearbyVehicle = nullptr;
        // Settle the jeep again after a blast.
        for (int i = 0; i < 120; ++i) world->Update(kFrame);
        ASSERT_TRUE(jeep->GetHullBox(&hull));
    }
}

}  // namespace
