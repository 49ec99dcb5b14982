/*
 * Builds a fresh world on the null renderer for each bot test, fills it with soldiers and takes it
 * down again. SetUp comes first, because AddSoldier constructs each soldier against the world;
 * SetUpBots then hands world and level to the director. The fixture keeps ownership of the
 * soldiers, while the world and its sides hold plain pointers to them.
 */
#include "bot_test_support.h"

#include <cmath>

#include "ai/bot_director.h"
#include "physics/collision_pools.h"
#include "support/null_renderer_fixture.h"
#include "core/math/random.h"
#include "world/local_player.h"

void BotWorldTest::SetUp() {
    scratch = std::make_unique<ScratchDir>();
    workingDir = std::make_unique<ScopedWorkingDir>(scratch->Path());
    ASSERT_TRUE(StartNullRenderer());
    CreateCollisionPools();
    g_LocalPlayer = nullptr;
    // The fixed seed gives each test the same random sequence, whichever tests ran before it.
    RandomSeed(1);
    world = std::make_unique<World>(nullptr, MakeBotDirector());
}

void BotWorldTest::TearDown() {
    // The world does not own these soldiers: off its lists before it goes.
    {
        ScopedLock hold(world->lock);
        world->soldiers.clear();
    }
    for (auto& side : world->sides) side.clear();
    world.reset();
    owned.clear();
    g_LocalPlayer = nullptr;
    DestroyCollisionPools();
    StopNullRenderer();
    workingDir.reset();
    scratch.reset();
}

Soldier* BotWorldTest::AddSoldier(int side, float x, float y, float yaw) {
    owned.push_back(std::make_unique<Soldier>(world.get(), 0));
    Soldier* s = owned.back().get();
    s->side = side;
    s->health = 100.0f;
    s->controllable = true;
    // Position is set before Face, which derives the look point from it.
    s->motion.position = Vector3{x, y, level.ground};
    s->motion.previousPosition = s->motion.position;
    Face(s, std::cos(yaw), std::sin(yaw));
    while (world->GetSideCount() <= side) world->AddSide();
    {
        ScopedLock hold(world->lock);
        world->soldiers.push_back(s);
    }
    world->GetSideSoldiers(static_cast<unsigned>(side))->push_back(s);
    return s;
}

void BotWorldTest::SetUpBots() { Bots().SetUpLevel(world.get(), level); }

// Needs a nonzero direction, since it divides by the length: (3, 4) gives heading (0.6, 0.8).
void BotWorldTest::Face(Soldier* s, float dx, float dy) {
    const float l = std::sqrt(dx * dx + dy * dy);
    s->motion.heading = Vector3{dx / l, dy / l, 0.0f};
    s->lookPoint = Vector3{s->motion.position.x + 10.0f * dx / l, s->motion.position.y + 10.0f * dy / l,
                           s->motion.position.z};
}
