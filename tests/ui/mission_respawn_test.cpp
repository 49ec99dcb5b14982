// The game screen's mission link brings soldiers back through the world:
// a dead bot is reused, and a Slayer side wiped out returns at its spawn
// point after the interval.
#include <algorithm>

#include "world/recording_mission_hud.h"
#include "world/soldier_fixture.h"
#include "ui/screens/game_mission_link.h"
#include "world/mission_script.h"

namespace {

int CountIn(const std::vector<Soldier*>& list, const Soldier* s) {
    return static_cast<int>(std::count(list.begin(), list.end(), s));
}

void Kill(Soldier* s) {
    Attack attack;
    attack.amount = 1000.0f;
    s->TakeDamage(attack);
}

class MissionRespawnTest : public SoldierTest {};

TEST_F(MissionRespawnTest, TheLinkReusesTheDeadAndOtherwiseAddsASoldier) {
    Soldier* player = Add(Vector3{0, 0, 0}, 0, 0);
    Soldier* bot = Add(Vector3{5, 0, 0}, 1, 0);
    world->SetLocalPlayer(player);
    GameMissionLink link(world.get());

    // Nobody dead: a new soldier of the side and type.
    const Vector3 at{7.0f, 8.0f, 9.0f};
    EXPECT_FALSE(link.RespawnSoldier(at, 1, 2));
    ASSERT_EQ(world->soldiers.size(), 3u);
    EXPECT_EQ(world->soldiers.back()->type, 2);
    EXPECT_EQ(world->soldiers.back()->side, 1);
    EXPECT_EQ(link.CountLivingSoldiers(1), 1);

    // The dead bot of side 0 comes back on side 1 as the type asked.
    Kill(bot);
    EXPECT_EQ(link.CountLivingSoldiers(0), 1);
    EXPECT_TRUE(link.RespawnSoldier(at, 1, 3));
    EXPECT_TRUE(bot->IsAlive());
    EXPECT_EQ(bot->type, 3);
    EXPECT_EQ(bot->side, 1);
    EXPECT_FLOAT_EQ(bot->GetPosition()->x, 7.0f);
    EXPECT_EQ(CountIn(world->sides[0], bot), 0);
    EXPECT_EQ(CountIn(world->sides[1], bot), 1);
    EXPECT_EQ(link.CountLivingSoldiers(1), 2);
    EXPECT_EQ(world->soldiers.size(), 3u);

    // The player is never reused.
    Kill(player);
    EXPECT_FALSE(link.RespawnSoldier(at, 0, 0));
    EXPECT_FALSE(player->IsAlive());
    EXPECT_EQ(world->soldiers.size(), 4u);

    GameMissionLink none(nullptr);
    EXPECT_FALSE(none.RespawnSoldier(at, 0, 0));
}

TEST_F(MissionRespawnTest, AWipedOutSlayerSideReturnsAtItsSpawnPoint) {
    Soldier* player = Add(Vector3{0, 0, 0}, 0, 0);
    Soldier* enemy = Add(Vector3{30, 0, 0}, 0, 1);
    world->SetLocalPlayer(player);
    const Vector3 spawnPoint{40.0f, -5.0f, 2.0f};
    world->AddSpawn(&spawnPoint, 1, 2.0f, 5);
    world->descriptor.gameType = kGameTypeSlayer;
    world->descriptor.missionValue = 9000.0f;

    RecordingMissionHud hud;
    GameMissionLink link(world.get());
    MissionScript script;
    script.Attach(world.get(), &hud, nullptr, &link);
    script.Reset();
    script.Update(0.0f);

    Kill(enemy);
    const float step = 1.0f / 30.0f;
    for (float t = 0.0f; t < 1.9f; t += step) script.Update(step);
    EXPECT_FALSE(enemy->IsAlive()) << "not before the interval";
    for (float t = 0.0f; t < 0.3f; t += step) script.Update(step);
    EXPECT_TRUE(enemy->IsAlive());
    EXPECT_EQ(enemy->side, 1);
    EXPECT_EQ(enemy->type, 0);
    EXPECT_FLOAT_EQ(enemy->GetPosition()->x, spawnPoint.x);
    EXPECT_FLOAT_EQ(enemy->GetPosition()->y, spawnPoint.y);
    EXPECT_EQ(world->soldiers.size(), 2u) << "the dead soldier is reused";
    EXPECT_TRUE(script.GetPendingRespawns().empty());
    EXPECT_EQ(hud.scoreTables, 0) << "only the player's side shows the table";
}

}  // namespace
