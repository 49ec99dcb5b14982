// Pickup attraction and dropped items settling on the terrain.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "collision/collision_world_fixture.h"
#include "core/math/matrix.h"
#include "gfx/models/model_node.h"
#include "world/collision/collision_manager.h"
#include "world/grenade.h"
#include "world/soldier.h"

namespace {

constexpr float kStep = 1.0f / 60.0f;

struct AttractCase {
    const char* name;
    int soldierType;
    Vector3 item;      // item centre; the soldier stands at the origin
    bool attracted;
    Vector3 velocity;  // when attracted
};

class AttractItemCases : public CollisionWorldTest, public ::testing::WithParamInterface<AttractCase> {};

TEST_P(AttractItemCases, PullsItemsWithinReachTowardTheSoldier) {
    const AttractCase& c = GetParam();
    Soldier soldier(world.get(), c.soldierType);
    soldier.collision.sphereRadius = 0.5f;
    RigidBody body;
    // Starts at rest so that the pull can be seen to wake it: an attracted body loses its rest
    // flag, one out of reach keeps it.
    body.resting = 1;
    world->collision.AttractItem(&soldier, Sphere{c.item, 0.2f}, &body);
    EXPECT_EQ(body.attracted != 0, c.attracted);
    EXPECT_EQ(body.resting != 0, !c.attracted);
    if (c.attracted) {
        // For WithinReach the direction u to the soldier is (1, 0, 0) and s is 6: (0, -1, 1) x 2 +
        // (6, 0, 0) = (6, -2, 2). For the type 1 soldier s is 15. An item at the soldier's own
        // position has u = 0, which leaves just the upward part.
        EXPECT_TRUE(Near(c.velocity, body.velocity, 1e-4f));
        EXPECT_EQ(body.attractSteps, 1.0f);
    } else {
        EXPECT_TRUE(Near(Vector3{0, 0, 0}, body.velocity, 0.0f));
    }
}

// Reach: body radius 0.5 x 1.5 + item radius 0.2 = 0.95 for most, 0.5 x 5
// + 0.2 = 2.7 for type 1. Velocity (u.y, -u.x, 1) s / 3 + u s.
INSTANTIATE_TEST_SUITE_P(
    Reach, AttractItemCases,
    ::testing::Values(AttractCase{"WithinReach", 0, {-0.9f, 0, 0}, true, {6.0f, -2.0f, 2.0f}},
                      AttractCase{"JustOutOfReach", 0, {-1.0f, 0, 0}, false, {}},
                      AttractCase{"CollectorReachesFarther", 1, {0, -2.6f, 0}, true, {5.0f, 15.0f, 5.0f}},
                      AttractCase{"BeyondEvenTheCollector", 1, {-2.8f, 0, 0}, false, {}},
                      AttractCase{"ItemAtTheChestOnlyRises", 0, {0, 0, 0}, true, {0.0f, 0.0f, 2.0f}}),
    [](const ::testing::TestParamInfo<AttractCase>& info) { return std::string(info.param.name); });

TEST_F(CollisionWorldTest, AttractionCountsSuccessivePulls) {
    Soldier soldier(world.get(), 0);
    soldier.collision.sphereRadius = 0.5f;
    RigidBody body;
    world->collision.AttractItem(&soldier, Sphere{Vector3{0.5f, 0, 0}, 0.2f}, &body);
    world->collision.AttractItem(&soldier, Sphere{Vector3{0.5f, 0, 0}, 0.2f}, &body);
    EXPECT_EQ(body.attractSteps, 2.0f);
    // While attracted stays set the count goes on rising. Clearing it by hand ends the series, so
    // the next pull counts from 1 again, not 3.
    body.attracted = 0;
    world->collision.AttractItem(&soldier, Sphere{Vector3{0.5f, 0, 0}, 0.2f}, &body);
    EXPECT_EQ(body.attractSteps, 1.0f);
}

class DroppedItems : public CollisionWorldTest {
protected:
    // The world's list holds a raw pointer to the grenade, so the list is emptied before the
    // grenade is freed. The grenade was built on the world, so it goes before the base class
    // destroys that.
    void TearDown() override {
        world->groundGrenades.clear();
        grenade.reset();
        CollisionWorldTest::TearDown();
    }
    // A grenade whose mesh hangs under a bare root, as the item models have it.
    Grenade* DropGrenade(const Vector3& at) {
        // The fixture owns a single grenade and the list merely points to it, so a test drops one
        // at most.
        grenade = std::make_unique<Grenade>(world.get(), 0, 1);
        grenade->model = MakeModel("Root", MakePartlessMesh("Bare", Shape()), 0.75f);
        AddNode(grenade->model.GetRootNode(), "Shell",
                MakeMesh("ShellMesh", BoxShape(Vector3{0, 0, 0}, Vector3{0.15f, 0.1f, 0.1f})), Vector3{0, 0, 0});
        EXPECT_TRUE(grenade->collision.Create(grenade->model, "testgrenade.mbm", nullptr));
        grenade->body.position = at;
        {
            // The block limits the lock to the insertion; it is released before the test starts
            // running passes.
            ScopedLock hold(world->lock);
            world->groundGrenades.push_back(grenade.get());
        }
        return grenade.get();
    }
    std::unique_ptr<Grenade> grenade;
};

TEST_F(DroppedItems, GrenadeFallsBouncesAndRestsOnTheGround) {
    MakeTerrain(FlatGround);
    Grenade* g = DropGrenade(Vector3{3.0f, 4.0f, 3.0f});
    // RunPass is called directly, so the test supplies the time step itself. With timed off no
    // wall-clock budget applies, and a slow machine gets the same result as a fast one.
    world->collision.dt = kStep;
    world->collision.timed = false;
    float lowest = 3.0f;
    int steps = 0;
    // Stops at the first step that ends at rest; 600 steps, ten simulated seconds, bound a grenade
    // that never settles.
    for (; steps < 600 && !g->body.resting; ++steps) {
        ASSERT_TRUE(world->collision.RunPass(5));
        lowest = std::min(lowest, g->body.position.z);
    }
    ASSERT_TRUE(g->body.resting) << "still moving after " << steps << " steps";
    // It lies with its box on the ground, not in it or hovering.
    EXPECT_GE(lowest, 0.0f);
    // The shell reaches 0.1 below the body position, so on ground at height 0 the body must come
    // to rest near 0.1.
    EXPECT_NEAR(g->body.position.z, 0.1f, 0.02f);
    // Flat ground has a vertical normal, so the bounces must not push the grenade sideways.
    EXPECT_NEAR(g->body.position.x, 3.0f, 1e-3f);
    EXPECT_EQ(g->body.velocity.z, 0.0f);
    // The model follows the body.
    Vector3 root;
    // Body, model root and collision sphere each hold a position of their own; the pass has to
    // move all three together.
    Matrix4GetTranslation(g->model.GetRootNode()->GetWorldMatrix(), &root);
    EXPECT_NEAR(root.z, g->body.position.z, 0.02f);
    EXPECT_NEAR(g->collision.sphereCentre.x, 3.0f, 1e-3f);
    // At rest it stays put.
    const Vector3 still = g->body.position;
    // Half a second more of passes: gravity must not pull a resting body into the ground, nor a
    // late bounce lift it.
    for (int i = 0; i < 30; ++i) world->collision.RunPass(5);
    EXPECT_TRUE(Near(still, g->body.position, 1e-5f));
}

}  // namespace
