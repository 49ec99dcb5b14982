// Projectiles: the flight step, what Spawn builds, the per-type fuses and
// lives, the distance limit, the flame and muzzle effects per shooter, and
// what the bots and the blast code are told.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/debug/debug_pane.h"
#include "scene/particles/emitters.h"
#include "world/projectile_manager.h"
#include "world/unit_type_tables.h"
#include "world_fixture.h"

namespace {

struct MotionCase {
    const char* what;
    ProjectileMotion start;
    float dt;
    Vector3 direction;
    float speed;
};

ProjectileMotion Motion(Vector3 direction, float speed, float acceleration, float drag, float gravity, float mass) {
    ProjectileMotion m;
    m.direction = direction;
    m.speed = speed;
    m.acceleration = acceleration;
    m.drag = drag;
    m.gravityFactor = gravity;
    m.mass = mass;
    return m;
}

TEST(ProjectileMotionTest, OneStepOfThrustDragAndGravity) {
    const float s = std::sqrt(100.0f + 0.9604f);
    // Drag 0.5 at speed 10, mass 2: deceleration 0.5 x 100 x 0.09 / 2 = 2.25.
    const MotionCase cases[] = {
        {"thrust only keeps its direction", Motion({0, 1, 0}, 5, 20, 0, 0, 1), 0.1f, {0, 1, 0}, 7},
        {"gravity bends a level shot", Motion({1, 0, 0}, 10, 0, 0, 1, 1), 0.1f, {10 / s, 0, -0.98f / s}, s},
        {"drag slows", Motion({1, 0, 0}, 10, 0, 0.5f, 0, 2), 0.1f, {1, 0, 0}, 10 - 0.225f},
        {"thrust against drag", Motion({1, 0, 0}, 10, 2.25f, 0.5f, 0, 2), 0.1f, {1, 0, 0}, 10},
        {"a flame rises", Motion({1, 0, 0}, 10, 0, 0, -0.5f, 1), 0.1f, {10 / std::sqrt(100 + 0.2401f), 0, 0.49f / std::sqrt(100 + 0.2401f)}, std::sqrt(100 + 0.2401f)},
        // A massless row would divide the drag by zero: it gets none.
        {"no mass, no drag", Motion({1, 0, 0}, 10, 0, 0.5f, 0, 0), 0.1f, {1, 0, 0}, 10},
    };
    for (const MotionCase& c : cases) {
        ProjectileMotion m = c.start;
        m.position = Vector3{1, 2, 3};
        m.Step(c.dt);
        EXPECT_NEAR(m.speed, c.speed, 1e-4f) << c.what;
        EXPECT_NEAR(m.direction.x, c.direction.x, 1e-5f) << c.what;
        EXPECT_NEAR(m.direction.y, c.direction.y, 1e-5f) << c.what;
        EXPECT_NEAR(m.direction.z, c.direction.z, 1e-5f) << c.what;
        // The move uses the new direction and speed.
        EXPECT_NEAR(m.position.x, 1 + c.direction.x * c.speed * c.dt, 1e-4f) << c.what;
        EXPECT_NEAR(m.position.y, 2 + c.direction.y * c.speed * c.dt, 1e-4f) << c.what;
        EXPECT_NEAR(m.position.z, 3 + c.direction.z * c.speed * c.dt, 1e-4f) << c.what;
    }
}

TEST(ProjectileMotionTest, ThePreviousPositionIsTakenOnlyWhenAsked) {
    ProjectileMotion m = Motion({1, 0, 0}, 10, 0, 0, 0, 1);
    m.position = Vector3{5, 0, 0};
    m.previousPosition = Vector3{-7, 0, 0};
    m.recordPrevious = true;
    m.Step(0.5f);
    EXPECT_EQ(m.previousPosition.x, 5.0f);
    EXPECT_FALSE(m.recordPrevious);
    EXPECT_EQ(m.position.x, 10.0f);
    // The hit test has not run: the swept segment keeps growing.
    m.Step(0.5f);
    EXPECT_EQ(m.previousPosition.x, 5.0f);
    EXPECT_EQ(m.position.x, 15.0f);
}

TEST(ProjectileMotionTest, AFrozenProjectileStaysPut) {
    ProjectileMotion m = Motion({1, 0, 0}, 10, 5, 0.1f, 1, 1);
    m.frozen = true;
    m.position = Vector3{1, 1, 1};
    m.Step(0.1f);
    EXPECT_EQ(m.position.x, 1.0f);
    EXPECT_EQ(m.speed, 10.0f);
    EXPECT_TRUE(m.recordPrevious);
}

// A step that brings the velocity exactly to zero has no direction to
// take; the projectile stands rather than turning into NaN.
TEST(ProjectileMotionTest, AStepToAStandstillStaysFinite) {
    ProjectileMotion m = Motion({0, 0, 1}, 0.98f, 0, 0, 1, 1);
    m.position = Vector3{0, 0, 2};
    m.Step(0.1f);
    EXPECT_EQ(m.speed, 0.0f);
    EXPECT_TRUE(std::isfinite(m.direction.x) && std::isfinite(m.direction.z));
    EXPECT_FLOAT_EQ(m.position.z, 2.0f);
    m.Step(0.1f);  // and falls from there
    EXPECT_NEAR(m.direction.z, -1.0f, 1e-6f);
    EXPECT_LT(m.position.z, 2.0f);
}

// Records what the manager tells the rest of the world.
class Recorder : public ProjectileEvents {
public:
    struct Blast {
        Vector3 at;
        float radius, damage;
        Soldier* source;
    };
    bool GetOwnerPosition(Soldier* owner, Vector3* out) override {
        if (!owner) return false;
        *out = ownerPosition;
        return true;
    }
    void Explode(const Vector3& at, float radius, float damage, Soldier* source) override {
        blasts.push_back(Blast{at, radius, damage, source});
    }
    void AddThreat(Projectile* p) override { threats.push_back(p); }
    void RemoveThreat(Projectile* p) override {
        for (auto it = threats.begin(); it != threats.end(); ++it)
            if (*it == p) {
                threats.erase(it);
                return;
            }
        ADD_FAILURE() << "a projectile that was never a threat was removed";
    }
    void AddAlert(const Vector3& at, float radius) override {
        alerts.push_back(at);
        alertRadius = radius;
    }

    Vector3 ownerPosition{0, 0, 0};
    std::vector<Blast> blasts;
    std::vector<Projectile*> threats;
    std::vector<Vector3> alerts;
    float alertRadius = 0.0f;
};

void WriteProjectileRows() {
    ProjectileTypeTable::Clear();
    WorldDataTest::WriteGameFile("data\\stats\\projectiles.txt",
                                 "projectiles\t8\nname\ticon\tmodel\tmass\tgrow\taccel\trest\tdrag\tgrav\n"
                                 "Punch\t0\tbullet.mbm\t1\t0\t0\t0.3\t0\t1\n"
                                 "Bullet\t0\tbullet.mbm\t0.05\t0\t0\t0.2\t0\t0\n"
                                 "Rocket\t0\trocket.mbm\t5\t0\t25\t0.2\t0.02\t0\n"
                                 "Flame\t0\tbullet.mbm\t0.2\t1.8\t0\t0.1\t0.4\t-0.15\n"
                                 "Blade\t0\tbullet.mbm\t1\t0\t0\t0.3\t0.5\t1\n"
                                 "Shell\t0\tshell.mbm\t2\t0\t0\t0.3\t0.01\t1\n"
                                 "Flag\t0\tbullet.mbm\t1\t0\t0\t0.3\t0\t1\n"
                                 "Hand Grenade\tgren.png\tgrenade.mbm\t1\t0\t0\t0.35\t0.005\t1\n");
    ASSERT_TRUE(ProjectileTypeTable::Load("data\\stats\\projectiles.txt"));
}

// Stands in for soldiers' addresses where only the pointer matters.
int g_shooters[2];
Soldier* const kShooter = reinterpret_cast<Soldier*>(&g_shooters[0]);
Soldier* const kOtherShooter = reinterpret_cast<Soldier*>(&g_shooters[1]);
const int kWeaponToken = 0;  // a non-null "with effects"

class ProjectileManagerTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        WriteProjectileRows();
        ASSERT_TRUE(LinkTreeData({"models/projectiles", "particles"}));
        manager().SetEvents(&events);
        // No camera has built a view: nothing may count as out of sight.
        CreateDebugPane("dpane.history");
        g_DebugPane.load()->SetState(DebugState::Culling, false);
    }
    void TearDown() override {
        manager().Clear();
        manager().SetEvents(nullptr);
        DestroyDebugPane();
        WorldTest::TearDown();
    }
    int Watched(const std::string& name) const {
        for (const DebugHook& hook : g_DebugPane.load()->GetHooks())
            if (hook.name == name && hook.type == kDebugHookInt) return hook.value.intValue;
        return -1;
    }
    ProjectileManager& manager() { return world->projectiles; }
    Projectile* Fire(int type, Vector3 at, Vector3 velocity, Soldier* owner = kShooter, bool effects = true) {
        return manager().Spawn(type, &at, &velocity, 25.0f, owner, effects ? &kWeaponToken : nullptr);
    }
    // Runs whole updates of dt until the projectile is gone; the time it took.
    float TimeToRemoval(float dt, float limit) {
        float t = 0.0f;
        while (manager().Count() > 0 && t < limit) {
            manager().Update(dt);
            t += dt;
        }
        return t;
    }

    Recorder events;
};

TEST_F(ProjectileManagerTest, SpawnTakesTheRowAndTheShot) {
    Projectile* p = Fire(kProjectileRocket, {1, 2, 3}, {0, 30, 40});
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->type, kProjectileRocket);
    EXPECT_FLOAT_EQ(p->motion.speed, 50.0f);
    EXPECT_FLOAT_EQ(p->motion.direction.y, 0.6f);
    EXPECT_FLOAT_EQ(p->motion.direction.z, 0.8f);
    EXPECT_EQ(p->motion.acceleration, 25.0f);
    EXPECT_EQ(p->motion.mass, 5.0f);
    EXPECT_EQ(p->motion.drag, 0.02f);
    EXPECT_EQ(p->motion.restitution, 0.2f);
    EXPECT_EQ(p->motion.previousPosition.x, 1.0f);
    EXPECT_TRUE(p->motion.recordPrevious);
    EXPECT_TRUE(p->alive);
    EXPECT_FALSE(p->stuck);
    EXPECT_EQ(p->damage, 25.0f);
    EXPECT_EQ(p->owner, kShooter);
    EXPECT_EQ(events.threats, std::vector<Projectile*>{p});
    // Its trail follows it.
    ASSERT_NE(p->effect, nullptr);
    manager().Update(0.1f);
    EXPECT_EQ(p->effect->position.y, p->motion.position.y);

    // Timers by type; the grenade's is the fuse of grenade row 0.
    const struct {
        int type;
        float timer;
    } timers[] = {{kProjectileBullet, 0.0f}, {kProjectileFlame, 1.5f}, {kProjectileShell, 3.0f},
                  {kProjectileHandGrenade, 2.5f}};
    for (const auto& t : timers) {
        Projectile* q = Fire(t.type, {0, 0, 0}, {1, 0, 0}, kOtherShooter, false);
        ASSERT_NE(q, nullptr) << t.type;
        EXPECT_EQ(q->timer, t.timer) << t.type;
    }
    EXPECT_EQ(events.threats.size(), 3u);  // rocket, shell, grenade
    EXPECT_EQ(Fire(99, {0, 0, 0}, {1, 0, 0}), nullptr);
}

TEST_F(ProjectileManagerTest, AShotWithoutSpeedHasNoNaN) {
    Projectile* p = Fire(kProjectileHandGrenade, {0, 0, 5}, {0, 0, 0});
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->motion.speed, 0.0f);
    EXPECT_FLOAT_EQ(Vector3{p->motion.direction}.x * p->motion.direction.x + p->motion.direction.y * p->motion.direction.y +
                        p->motion.direction.z * p->motion.direction.z,
                    1.0f);
    manager().Update(0.1f);
    EXPECT_TRUE(std::isfinite(p->motion.position.z));
    EXPECT_LT(p->motion.position.z, 5.0f);  // dropped, it falls
}

TEST_F(ProjectileManagerTest, OnlyBulletsAndFlamesAreNotDrawn) {
    for (int type = 0; type < kProjectileKindCount; ++type) {
        Projectile* p = Fire(type, {0, 0, 0}, {1, 0, 0}, nullptr, false);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->GetModel() == nullptr, type == kProjectileBullet || type == kProjectileFlame) << type;
    }
}

// A thrown grenade's fuse runs only once it has hit something.
TEST_F(ProjectileManagerTest, AGrenadeExplodesAFuseAfterItsFirstImpact) {
    Projectile* p = Fire(kProjectileHandGrenade, {0, 0, 10}, {5, 0, 0}, nullptr);
    for (int i = 0; i < 100; ++i) manager().Update(0.1f);
    EXPECT_TRUE(p->alive) << "an unarmed grenade went off";
    EXPECT_TRUE(events.blasts.empty());

    p->stuck = true;
    p->motion.frozen = true;
    const Vector3 at = p->motion.position;
    float t = 0.0f;
    while (p->alive && t < 10.0f) {
        manager().Update(0.1f);
        t += 0.1f;
    }
    EXPECT_NEAR(t, 2.6f, 0.01f);  // the first update with the fuse below 0
    ASSERT_EQ(events.blasts.size(), 1u);
    EXPECT_EQ(events.blasts[0].radius, kExplosionRadius);
    EXPECT_EQ(events.blasts[0].damage, 25.0f);
    EXPECT_EQ(events.blasts[0].at.x, at.x);
    EXPECT_EQ(world->particles.explosions.size(), 1u);
    EXPECT_EQ(world->particles.explosions.front().variant, 0);
    // Removed on the next update, with an alert where it blew.
    manager().Update(0.1f);
    EXPECT_EQ(manager().Count(), 0);
    EXPECT_EQ(Watched("projectilecount"), 0);
    ASSERT_EQ(events.alerts.size(), 1u);
    EXPECT_EQ(events.alerts[0].x, at.x);
    EXPECT_EQ(events.alertRadius, kProjectileAlertRadius);
    EXPECT_TRUE(events.threats.empty());
}

TEST_F(ProjectileManagerTest, AStuckShellStaysAndBlowsAfterThreeSeconds) {
    // Whole world frames: the shell's fire follows its model, and a stuck
    // shell takes the fire's place (the node it stuck to may move).
    Projectile* p = Fire(kProjectileShell, {0, 0, 10}, {10, 0, 0}, kShooter);
    ASSERT_NE(p->effect, nullptr);
    world->Update(0.1f);
    EXPECT_GT(p->motion.position.x, 0.0f);  // flies while loose
    p->stuck = true;
    const float x = p->motion.position.x;
    float t = 0.0f;
    while (p->alive && t < 10.0f) {
        world->Update(0.1f);
        t += 0.1f;
        if (p->alive) {
            EXPECT_NEAR(p->motion.position.x, x, 1e-4f);
        }
    }
    EXPECT_NEAR(t, 3.1f, 0.01f);
    ASSERT_EQ(events.blasts.size(), 1u);
    EXPECT_EQ(events.blasts[0].source, kShooter);
    ASSERT_EQ(world->particles.explosions.size(), 1u);
    EXPECT_EQ(world->particles.explosions.front().variant, 1);
}

TEST_F(ProjectileManagerTest, LivesAndLimitsEndProjectiles) {
    // A flame lasts 1.5 s: dead in the update that takes its timer below
    // 0 (the 13th of 0.125 s; the 12th leaves it at exactly 0), gone in
    // the next.
    Fire(kProjectileFlame, {0, 0, 0}, {1, 0, 0}, kShooter, false);
    EXPECT_EQ(TimeToRemoval(0.125f, 10.0f), 1.75f);

    // 400.5 units from its shooter: dead in that update, gone in the next.
    events.ownerPosition = Vector3{-400.5f, 0, 0};
    Projectile* far = Fire(kProjectileBullet, {0, 0, 0}, {0, 0, 0});
    manager().Update(0.01f);
    EXPECT_FALSE(far->alive);
    EXPECT_EQ(manager().Count(), 1);
    manager().Update(0.01f);
    EXPECT_EQ(manager().Count(), 0);

    // Within range, or without a shooter, it flies on.
    events.ownerPosition = Vector3{-399.0f, 0, 0};
    Projectile* near = Fire(kProjectileBullet, {0, 0, 0}, {0, 0, 0});
    Projectile* stray = Fire(kProjectileBullet, {5000, 0, 0}, {10, 0, 0}, nullptr);
    manager().Update(0.01f);
    EXPECT_TRUE(near->alive);
    EXPECT_TRUE(stray->alive);
}

// An unarmed grenade flying away ends by the distance limit, not a blast.
TEST_F(ProjectileManagerTest, ANeverTouchedGrenadeEndsByDistance) {
    Fire(kProjectileHandGrenade, {0, 0, 0}, {300, 0, 300}, kShooter);
    const float t = TimeToRemoval(0.05f, 60.0f);
    EXPECT_LT(t, 60.0f);
    EXPECT_TRUE(events.blasts.empty());
    EXPECT_EQ(events.alerts.size(), 1u);
}

TEST_F(ProjectileManagerTest, OneDamagingFlamePerShooterPerStreamPeriod) {
    Projectile* first = Fire(kProjectileFlame, {0, 0, 0}, {10, 0, 0});
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(manager().GetFlameStreams().size(), 1u);
    FlameStreamEmitter* stream = manager().GetFlameStreams().front().emitter;
    EXPECT_EQ(stream->live.size(), 1u);
    manager().Update(0.03f);
    EXPECT_EQ(Fire(kProjectileFlame, {0, 0, 0}, {10, 0, 0}), nullptr);  // only feeds the stream
    EXPECT_EQ(manager().Count(), 1);
    EXPECT_EQ(stream->live.size(), 2u);
    // Another shooter has a stream of its own.
    EXPECT_NE(Fire(kProjectileFlame, {0, 0, 0}, {10, 0, 0}, kOtherShooter), nullptr);
    EXPECT_EQ(manager().GetFlameStreams().size(), 2u);
    // Once the period has run out the next shot does damage again.
    manager().Update(0.08f);
    EXPECT_EQ(manager().GetFlameStreams().front().timer, 0.0f);
    EXPECT_NE(Fire(kProjectileFlame, {0, 0, 0}, {10, 0, 0}), nullptr);
    EXPECT_EQ(manager().GetFlameStreams().front().timer, kFlameStreamTime);
}

TEST_F(ProjectileManagerTest, BulletsShareTheirShootersMuzzleFlash) {
    Projectile* a = Fire(kProjectileBullet, {0, 0, 1}, {100, 0, 0});
    Projectile* b = Fire(kProjectileBullet, {0, 0, 1}, {100, 0, 0});
    Fire(kProjectileBullet, {0, 0, 1}, {100, 0, 0}, kOtherShooter);
    ASSERT_EQ(manager().GetMuzzleEntries().size(), 2u);
    MuzzleFlashEmitter* flash = manager().GetMuzzleEntries().front().emitter;
    EXPECT_EQ(flash->live.size(), 2u);
    ASSERT_NE(a->effect, nullptr);
    ASSERT_NE(b->effect, nullptr);
    EXPECT_NE(a->effect, b->effect);
    // The tracer streak rides with its bullet.
    manager().Update(0.05f);
    EXPECT_FLOAT_EQ(a->effect->position.x, a->motion.position.x);
    EXPECT_FLOAT_EQ(a->motion.position.x, 5.0f);
    // A shooter that stops firing loses its entry after 0.2 s.
    for (int i = 0; i < 5; ++i) manager().Update(0.05f);
    EXPECT_TRUE(manager().GetMuzzleEntries().empty());
}

TEST_F(ProjectileManagerTest, ClearingRaisesAlertsForDangerousProjectiles) {
    Fire(kProjectileRocket, {3, 4, 5}, {10, 0, 0});
    Fire(kProjectileBullet, {0, 0, 0}, {10, 0, 0});
    Fire(kProjectileFlame, {0, 0, 0}, {10, 0, 0});
    ASSERT_EQ(manager().GetMuzzleEntries().size(), 1u);
    MuzzleFlashEmitter* flash = manager().GetMuzzleEntries().front().emitter;
    manager().Clear();
    EXPECT_EQ(flash->shooter, nullptr) << "the flash outlives its entry";
    EXPECT_EQ(manager().Count(), 0);
    ASSERT_EQ(events.alerts.size(), 1u);
    EXPECT_EQ(events.alerts[0].x, 3.0f);
    EXPECT_TRUE(events.threats.empty());
    EXPECT_TRUE(manager().GetMuzzleEntries().empty());
    EXPECT_TRUE(manager().GetFlameStreams().empty());
}

TEST_F(ProjectileManagerTest, ARemovedShooterIsForgotten) {
    Projectile* p = Fire(kProjectileBullet, {0, 0, 0}, {10, 0, 0});
    Fire(kProjectileFlame, {0, 0, 0}, {10, 0, 0});
    manager().ForgetOwner(kShooter);
    EXPECT_EQ(p->owner, nullptr);
    EXPECT_TRUE(manager().GetMuzzleEntries().empty());
    EXPECT_TRUE(manager().GetFlameStreams().empty());
}

// The world moves its projectiles once a frame and hands the drawn ones to
// the scene.
TEST_F(ProjectileManagerTest, TheWorldStepsAndDrawsItsProjectiles) {
    // No stand-in shooter here: the world's muzzle flashes ask a shooter
    // where his weapon is, and an ownerless shot's flash stays put.
    Projectile* rocket = Fire(kProjectileRocket, {0, 0, 0}, {10, 0, 0}, nullptr);
    Fire(kProjectileBullet, {0, 0, 0}, {10, 0, 0}, nullptr);
    world->Update(0.1f);
    EXPECT_GT(rocket->motion.position.x, 0.9f);
    EXPECT_EQ(Watched("projectilecount"), 2);
    std::vector<SceneProjectile> drawn;
    world->GatherProjectiles(drawn);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].position.x, rocket->motion.position.x);
    world->SetTimeRunning(false);
    const float x = rocket->motion.position.x;
    world->Update(0.1f);
    EXPECT_EQ(rocket->motion.position.x, x);
}

}  // namespace
