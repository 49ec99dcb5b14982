// Two sides of eight bots on open ground split by a wall with one gap:
// they form squads, take their side's goal and walk there along searched
// paths, through the gap. The soldier's own motion step is stood in for by
// walking each soldier 3 units a second along the move the bots gave it.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "ai/soldier_bot.h"
#include "bot_test_support.h"

namespace {

// A wall 8 units high along x = 500, open between y = 230 and y = 280.
float WallWithGap(float x, float y) {
    if (x > 495.0f && x < 505.0f && !(y > 230.0f && y < 280.0f)) return 9.0f;
    return 1.0f;
}

using BotBattle = BotWorldTest;

TEST_F(BotBattle, SquadsWalkToTheirGoalsThroughTheGap) {
    level.shape = WallWithGap;
    for (int i = 0; i < 8; ++i) AddSoldier(0, 440.0f + 1.2f * static_cast<float>(i % 2), 200.0f + 1.2f * (i / 2));
    for (int i = 0; i < 8; ++i) AddSoldier(1, 560.0f + 1.2f * static_cast<float>(i % 2), 200.0f + 1.2f * (i / 2));
    SetUpBots();
    const Vector3 goal0{560.0f, 250.0f, 0.0f}, goal1{440.0f, 250.0f, 0.0f};
    AddGoal(*world, 0, &goal0, 8, 5.0f);
    AddGoal(*world, 1, &goal1, 8, 5.0f);

    for (int side = 0; side < 2; ++side) {
        std::set<const BotSquad*> squads;
        for (Soldier* s : *world->GetSideSoldiers(side)) squads.insert(s->ai->squad);
        EXPECT_LE(squads.size(), 2u) << "eight soldiers standing together form one or two squads";
    }

    const float dt = 0.05f;
    bool crossedAtGap = true;
    for (int step = 0; step < 90 * 20; ++step) {
        for (Soldier* s : world->soldiers) {
            SoldierMotion& m = s->motion;
            m.previousPosition = m.position;
            float nx = m.position.x + m.walkDirection.x * 3.0f * dt;
            float ny = m.position.y + m.walkDirection.y * 3.0f * dt;
            // Whoever walks into the wall slides along it.
            if (WallWithGap(nx, ny) > m.position.z + 2.0f) nx = m.position.x;
            if (WallWithGap(nx, ny) > m.position.z + 2.0f) continue;
            if ((m.position.x - 500.0f) * (nx - 500.0f) < 0.0f && !(ny > 230.0f && ny < 280.0f)) crossedAtGap = false;
            m.position = Vector3{nx, ny, WallWithGap(nx, ny)};
        }
        world->Update(dt);
    }
    EXPECT_TRUE(crossedAtGap);
    const Vector3* goals[2] = {&goal0, &goal1};
    for (int side = 0; side < 2; ++side) {
        int crossed = 0, arrived = 0;
        for (Soldier* s : *world->GetSideSoldiers(side)) {
            const float x = s->motion.position.x;
            if (side == 0 ? x > 505.0f : x < 495.0f) ++crossed;
            const float dx = x - goals[side]->x, dy = s->motion.position.y - goals[side]->y;
            if (dx * dx + dy * dy < 30.0f * 30.0f) ++arrived;
        }
        // Members that fall 30 units behind leave their squad and, the
        // goal's count being made up, wait where they are.
        EXPECT_GE(crossed, 4) << "side " << side;
        EXPECT_GE(arrived, 3) << "side " << side;
        const SideObjective& o = Commander(side).objectives[0];
        EXPECT_GE(o.assigned, 8);
    }
}

}  // namespace
