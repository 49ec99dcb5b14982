// The soldier pass's special cases: ground following and edges, soldiers
// pushed apart or stood upon, landing on and walking off objects, and
// walls too steep to climb.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "collision/collision_world_fixture.h"
#include "physics/rigid_body_dynamics.h"
#include "world/collision/collision_manager.h"
#include "world/generic_object.h"
#include "world/local_player.h"
#include "world/soldier.h"

namespace {

constexpr float kStep = 1.0f / 60.0f;
constexpr float kRadius = 0.5f;
constexpr float kCentreLift = 0.9f;

// Flat up to x = 8, then rising 3 in 1: a wall no one can walk up.
float Cliff(float x, float) { return std::max(0.0f, 3.0f * (x - 8.0f)); }

class SoldierPass : public CollisionWorldTest {
protected:
    void TearDown() override {
        {
            ScopedLock hold(world->lock);
            world->soldiers.clear();
        }
        g_LocalPlayer = nullptr;
        soldiers.clear();
        CollisionWorldTest::TearDown();
    }
    // A walking soldier without a model; its body sphere stands on its feet
    // as the soldier's own update would leave it.
    Soldier* AddSoldier(const Vector3& at) {
        soldiers.push_back(std::make_unique<Soldier>(world.get(), 0));
        Soldier* s = soldiers.back().get();
        s->health = 100.0f;
        s->vehicleMode = kOnFoot;
        s->motion.position = at;
        s->motion.previousPosition = at;
        s->collision.sphereRadius = kRadius;
        Follow(s);
        {
            ScopedLock hold(world->lock);
            world->soldiers.push_back(s);
        }
        return s;
    }
    static void Follow(Soldier* s) {
        const Vector3& p = s->motion.position;
        s->collision.sphereCentre = Vector3{p.x, p.y, p.z + kCentreLift};
    }
    static void Walk(Soldier* s, const Vector3& direction, float speed) {
        s->motion.walkDirection = direction;
        s->motion.walkSpeed = speed;
    }
    // One pass with the soldiers' spheres placed first.
    void Step() {
        for (auto& s : soldiers) Follow(s.get());
        world->collision.dt = kStep;
        world->collision.CollideSoldier(kStep, soldiers.front().get());
    }
    CollisionManager& Manager() { return world->collision; }
    std::vector<std::unique_ptr<Soldier>> soldiers;
};

struct EdgeCase {
    const char* name;
    float height;  // above the ground at the start
    bool inWater;
    bool staysOnGround;
};

class WalkOffAnEdge : public SoldierPass, public ::testing::WithParamInterface<EdgeCase> {};

TEST_P(WalkOffAnEdge, KeepsTheGroundOnlyForADropOfOneGravityStep) {
    const EdgeCase& c = GetParam();
    MakeTerrain(FlatGround);
    if (c.inWater) {
        const Vector3 corners[4] = {{-20, -20, 5}, {20, -20, 5}, {20, 20, 5}, {-20, 20, 5}};
        world->AddWaterQuad(corners);
    }
    Soldier* s = AddSoldier(Vector3{1.0f, 1.0f, c.height});
    s->motion.onGround = 1;
    Walk(s, Vector3{1.0f, 0.0f, 0.0f}, 1.0f);
    Step();
    EXPECT_EQ(s->motion.gravityFactor, c.inWater ? 1.0f : 2.0f);
    EXPECT_EQ(s->motion.onGround != 0, c.staysOnGround);
    if (c.staysOnGround) {
        EXPECT_EQ(s->motion.position.z, 0.0f);
    } else {
        EXPECT_EQ(s->motion.position.z, c.height);
    }
    // The walk moved it (half as far in water).
    EXPECT_NEAR(s->motion.position.x, 1.0f + (c.inWater ? 0.5f : 1.0f) * kStep, 1e-4f);
}

// The limit is 9.8 dt^2 x the gravity factor: 0.00544 on land, 0.00272 in water.
INSTANTIATE_TEST_SUITE_P(Drops, WalkOffAnEdge,
                         ::testing::Values(EdgeCase{"SmallDropOnLand", 0.005f, false, true},
                                           EdgeCase{"BigDropOnLand", 0.006f, false, false},
                                           EdgeCase{"SmallDropInWater", 0.0025f, true, true},
                                           EdgeCase{"BigDropInWater", 0.004f, true, false}),
                         [](const ::testing::TestParamInfo<EdgeCase>& info) { return std::string(info.param.name); });

TEST_F(SoldierPass, FollowsAWalkableSlope) {
    MakeTerrain(Ramp);  // z = x / 2: normal z 0.89
    Soldier* s = AddSoldier(Vector3{0.0f, 3.0f, 0.0f});
    s->motion.onGround = 1;
    Walk(s, Vector3{1.0f, 0.0f, 0.0f}, 3.0f);
    for (int i = 0; i < 120; ++i) {
        Step();
        ASSERT_TRUE(s->motion.onGround) << "step " << i;
        ASSERT_NEAR(s->motion.position.z, s->motion.position.x * 0.5f, 1e-3f) << "step " << i;
    }
    EXPECT_GT(s->motion.position.x, 3.0f);
    EXPECT_NEAR(s->motion.groundNormal.z, 1.0f / std::sqrt(1.25f), 1e-3f);
}

TEST_F(SoldierPass, FallingSoldierLandsOnTheGround) {
    MakeTerrain(FlatGround);
    Soldier* s = AddSoldier(Vector3{2.0f, 2.0f, 1.0f});
    int steps = 0;
    while (!s->motion.onGround && steps < 200) {
        Step();
        ++steps;
    }
    ASSERT_TRUE(s->motion.onGround);
    EXPECT_EQ(s->motion.position.z, 0.0f);
    EXPECT_EQ(s->motion.velocity.z, 0.0f);
    // Falling 1 m at twice gravity takes about 0.32 s.
    EXPECT_NEAR(steps * kStep, std::sqrt(2.0f / (2.0f * Gravity)), 2.0f * kStep);
}

TEST_F(SoldierPass, SteepWallPushesTheSoldierBack) {
    MakeTerrain(Cliff);
    Soldier* s = AddSoldier(Vector3{7.75f, 0.5f, 0.0f});
    s->motion.onGround = 1;
    Walk(s, Vector3{1.0f, 0.0f, 0.0f}, 6.0f);  // 0.1 a step
    Step();
    // The wall's plane through (8, y, 0) with normal (-3, 0, 1) / sqrt 10;
    // the sphere centre after the walk is 0.1 further.
    const float root10 = std::sqrt(10.0f);
    const Vector3 centre{7.85f, 0.5f, kCentreLift};
    const float distance = ((centre.x - 8.0f) * -3.0f + centre.z) / root10;
    const float depth = kRadius - distance;
    ASSERT_GT(depth, 0.0f);
    // Pushed straight back along the wall's level normal by the depth.
    EXPECT_NEAR(s->motion.position.x, 7.85f - depth, 1e-3f);
    EXPECT_NEAR(s->motion.position.y, 0.5f, 1e-4f);
    EXPECT_EQ(s->motion.position.z, 0.0f);
}

TEST_F(SoldierPass, WalkingIntoACornerSlidesAlongNeither) {
    // Walls east (x > 8) and north (y > 8): pushed out of both.
    MakeTerrain([](float x, float y) { return std::max({0.0f, 3.0f * (x - 8.0f), 3.0f * (y - 8.0f)}); });
    Soldier* s = AddSoldier(Vector3{7.6f, 7.6f, 0.0f});
    s->motion.onGround = 1;
    const float d = std::sqrt(0.5f);
    Walk(s, Vector3{d, d, 0.0f}, 6.0f);
    for (int i = 0; i < 10; ++i) Step();
    EXPECT_LT(s->motion.position.x, 7.8f);
    EXPECT_LT(s->motion.position.y, 7.8f);
    EXPECT_TRUE(std::isfinite(s->motion.position.x) && std::isfinite(s->motion.position.y));
}

class ObjectLanding : public SoldierPass, public ::testing::WithParamInterface<bool> {};

TEST_P(ObjectLanding, LandsOnAnObjectAndWalksOffItsEdge) {
    const bool localPlayer = GetParam();
    MakeTerrain(FlatGround);
    GenericObject* crate = AddBoxObject(Vector3{0.0f, 0.0f, 1.0f}, Vector3{1.0f, 1.0f, 1.0f});
    Soldier* s = AddSoldier(Vector3{0.0f, 0.0f, 2.05f});
    if (localPlayer) g_LocalPlayer = s;
    s->motion.velocity = Vector3{0.0f, 0.0f, -6.0f};
    Step();
    ASSERT_TRUE(s->motion.onObject);
    EXPECT_EQ(s->supportObject, crate);
    EXPECT_EQ(s->motion.velocity.z, 0.0f);
    // On the top face at once: the player's queries test the triangles,
    // the others' boxes, which the landing probe lifts them out of.
    EXPECT_NEAR(s->motion.position.z, 2.0f, 1e-4f);
    // Standing still, it stays there rather than sunk in the crate.
    for (int i = 0; i < 5; ++i) Step();
    EXPECT_NEAR(s->motion.position.z, 2.0f, 1e-4f);
    EXPECT_TRUE(s->motion.onObject);
    // Walking across the top keeps it there; past the edge it falls.
    Walk(s, Vector3{1.0f, 0.0f, 0.0f}, 3.0f);
    int onTop = 0;
    for (int i = 0; i < 60 && s->motion.onObject; ++i) {
        Step();
        if (!s->motion.onObject) break;
        ++onTop;
        ASSERT_NEAR(s->motion.position.z, 2.0f, 1e-4f) << "step " << i;
    }
    EXPECT_FALSE(s->motion.onObject);
    EXPECT_NEAR(s->motion.position.x, 1.0f, 0.06f);
    EXPECT_GT(onTop, 15);
}

INSTANTIATE_TEST_SUITE_P(Soldiers, ObjectLanding, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "LocalPlayer" : "Bot");
                         });

TEST_F(SoldierPass, SoldierRunsIntoAnObjectsSideAndStops) {
    MakeTerrain(FlatGround);
    AddBoxObject(Vector3{3.0f, 0.0f, 1.0f}, Vector3{1.0f, 1.0f, 1.0f});
    Soldier* s = AddSoldier(Vector3{0.0f, 0.0f, 0.0f});
    s->motion.onGround = 1;
    Walk(s, Vector3{1.0f, 0.0f, 0.0f}, 3.0f);
    for (int i = 0; i < 120; ++i) Step();
    // The box face is at x = 2; the soldier's inner sphere keeps it short.
    EXPECT_LT(s->motion.position.x, 2.0f);
    EXPECT_GT(s->motion.position.x, 1.3f);
}

struct PairCase {
    const char* name;
    Vector3 a;           // positions of the soldiers' feet
    Vector3 b;
    float aVerticalSpeed;
    bool aOnB;           // a stands on b at the start
    bool bOnA;
    Vector3 expectedA;
    bool expectOnB;
};

class SoldierPairs : public SoldierPass, public ::testing::WithParamInterface<PairCase> {};

TEST_P(SoldierPairs, PushApartOrStandOnTop) {
    const PairCase& c = GetParam();
    MakeTerrain(FlatGround);
    Soldier* a = AddSoldier(c.a);
    Soldier* b = AddSoldier(c.b);
    a->motion.heading = Vector3{1.0f, 0.0f, 0.0f};
    a->motion.velocity.z = c.aVerticalSpeed;
    if (c.aOnB) {
        a->motion.onSoldier = 1;
        a->supportSoldier = b;
    }
    if (c.bOnA) {
        b->motion.onSoldier = 1;
        b->supportSoldier = a;
    }
    b->motion.pendingIntegration = 1;
    Manager().dt = kStep;
    Manager().SeparateSoldiers(a, b);
    EXPECT_TRUE(Near(c.expectedA, a->motion.position, 1e-4f));
    EXPECT_EQ(a->motion.onSoldier != 0, c.expectOnB);
    if (c.expectOnB) {
        EXPECT_EQ(a->supportSoldier, b);
        EXPECT_EQ(a->motion.velocity.z, 0.0f);
    }
}

// Radii 0.5 each: R = 1, sideways reach 4/7 = 0.5714286, upright 20/23 = 0.8695652.
INSTANTIATE_TEST_SUITE_P(
    Cases, SoldierPairs,
    ::testing::Values(
        PairCase{"SameSpotBacksOffAlongHeading", {0, 0, 0}, {0, 0, 0}, 0.0f, false, false, {-0.5714286f, 0, 0}, false},
        PairCase{"SideBySidePushedApart", {0.3f, 0, 0}, {0, 0, 0}, 0.0f, false, false, {0.5714286f, 0, 0}, false},
        PairCase{"DiagonalPushedAlongTheOffset", {0.3f, 0.4f, 0}, {0, 0, 0}, 0.0f, false, false,
                 {0.3428571f, 0.4571429f, 0}, false},
        PairCase{"FarEnoughApart", {0.6f, 0, 0}, {0, 0, 0}, 0.0f, false, false, {0.6f, 0, 0}, false},
        PairCase{"FallingOntoAHead", {0.1f, 0, 0.8f}, {0, 0, 0}, -10.0f, false, false, {0.1f, 0, 0.8695652f}, true},
        PairCase{"TooSlowToLandYet", {0.1f, 0, 0.8f}, {0, 0, 0}, -1.0f, false, false, {0.5714286f, 0, 0.8f}, false},
        PairCase{"OffCentreFallPushedAside", {0.3f, 0, 0.8f}, {0, 0, 0}, -10.0f, false, false, {0.5714286f, 0, 0.8f},
                 false},
        PairCase{"StandingOnTopStaysThere", {0.05f, 0, 0.9f}, {0, 0, 0}, 0.0f, true, false, {0.05f, 0, 0.8695652f},
                 true},
        PairCase{"WalkedOffTheOthersHead", {0.7f, 0, 0.87f}, {0, 0, 0}, 0.0f, true, false, {0.7f, 0, 0.87f}, false},
        PairCase{"TheOneBelowIsNotPushed", {0, 0, 0}, {0, 0, 0.87f}, 0.0f, false, true, {0, 0, 0}, false}),
    [](const ::testing::TestParamInfo<PairCase>& info) { return std::string(info.param.name); });

TEST_F(SoldierPass, PassSkipsTheDeadAndTheFrozenAndCapsTheWalkSpeed) {
    MakeTerrain(FlatGround);
    Soldier* dead = AddSoldier(Vector3{0, 0, 3});
    dead->health = 0.0f;
    Soldier* frozen = AddSoldier(Vector3{5, 0, 3});
    frozen->motion.frozen = 1;
    Soldier* leaving = AddSoldier(Vector3{10, 0, 3});
    leaving->action = kActionLeaveVehicle;
    Soldier* walker = AddSoldier(Vector3{-5, 0, 3});
    walker->motion.walkSpeed = -2.0f;
    walker->motion.walkAcceleration = 1.0f;
    for (auto& s : soldiers) Follow(s.get());
    Manager().dt = kStep;
    Manager().timed = false;
    EXPECT_TRUE(Manager().RunPass(2));
    EXPECT_EQ(dead->motion.position.z, 3.0f);
    EXPECT_EQ(frozen->motion.position.z, 3.0f);
    EXPECT_EQ(leaving->motion.position.z, 3.0f);
    EXPECT_LT(walker->motion.position.z, 3.0f);
    if (walker->GetType()) {
        EXPECT_EQ(walker->motion.walkSpeed, 0.0f);
        EXPECT_EQ(walker->motion.walkAcceleration, 0.0f);
    }
}

}  // namespace

namespace {

// A crowd of soldiers walking through each other: the pass, which visits
// only nearby soldiers, leaves everyone where visiting all of them would.
class Crowd : public SoldierPass {
protected:
    void Populate(unsigned seed) {
        MakeTerrain(FlatGround);
        unsigned state = seed;
        const auto next = [&state] {
            state = state * 1103515245u + 12345u;
            return static_cast<float>((state >> 8) & 0xFFFF) / 65535.0f;
        };
        for (int i = 0; i < 40; ++i) {
            Soldier* s = AddSoldier(Vector3{next() * 12.0f - 6.0f, next() * 12.0f - 6.0f, next() * 0.3f});
            s->motion.onGround = next() < 0.7f ? 1 : 0;
            s->motion.heading = Vector3{1.0f, 0.0f, 0.0f};
            const float angle = next() * 6.2831853f;
            Walk(s, Vector3{std::cos(angle), std::sin(angle), 0.0f}, 1.0f + 4.0f * next());
        }
    }
};

TEST_F(Crowd, NearbySoldiersGiveTheSameResultAsAllSoldiers) {
    Populate(7);
    std::vector<Vector3> start;
    for (auto& s : soldiers) start.push_back(s->motion.position);
    Manager().dt = kStep;
    Manager().timed = false;
    // Every soldier against every other: CollideSoldier outside the pass.
    for (int frame = 0; frame < 30; ++frame) {
        for (auto& s : soldiers) Follow(s.get());
        for (auto& s : soldiers) Manager().CollideSoldier(kStep, s.get());
    }
    std::vector<Vector3> everyone;
    for (auto& s : soldiers) everyone.push_back(s->motion.position);

    {
        ScopedLock hold(world->lock);
        world->soldiers.clear();
    }
    soldiers.clear();
    Populate(7);
    for (size_t i = 0; i < soldiers.size(); ++i) ASSERT_TRUE(Near(start[i], soldiers[i]->motion.position, 0.0f));
    for (int frame = 0; frame < 30; ++frame) {
        for (auto& s : soldiers) Follow(s.get());
        Manager().RunPass(2);
    }
    int moved = 0;
    for (size_t i = 0; i < soldiers.size(); ++i) {
        EXPECT_TRUE(Near(everyone[i], soldiers[i]->motion.position, 1e-5f)) << "soldier " << i;
        if (!Near(start[i], everyone[i], 0.5f)) ++moved;
    }
    EXPECT_GT(moved, 20);  // they really walked
}

}  // namespace

namespace {

TEST_F(SoldierPass, WorldRunsThePassesOnlyWhileItsTimeRuns) {
    MakeTerrain(FlatGround);
    Soldier* s = AddSoldier(Vector3{1.0f, 1.0f, 2.0f});
    // A clock that stands still: a stall of the test machine must not use
    // up the budget before the soldier pass's turn.
    Manager().SetClock([] { return 0u; });
    world->SetTimeRunning(false);
    world->Update(kStep);
    EXPECT_EQ(s->motion.position.z, 2.0f);
    EXPECT_EQ(Manager().passIndex, 0u);
    EXPECT_EQ(Manager().budgetMs, 0.0);
    world->SetTimeRunning(true);
    world->Update(kStep);
    EXPECT_LT(s->motion.position.z, 2.0f);
    EXPECT_EQ(Manager().budgetMs, 100.0);
    EXPECT_EQ(Manager().dt, kStep);
}

}  // namespace
