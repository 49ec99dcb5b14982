// Bots against bots on the sample Slayer levels, with the real world,
// soldiers, weapons, collision passes and bot director, played to the end
// the mission rules give it: the time limit. The player's soldier is on
// the field doing nothing, as when nobody touches the controls.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>

#include "ai/bot_squad.h"
#include "ai/soldier_bot.h"
#include "bot_game_support.h"
#include "world/soldier.h"
#include "world/weapon.h"

namespace {

class BotGame : public BotGameTest {
protected:
    int PlayToTheLimitAndCheck(const char* level, float limit);
};

// Living soldiers stand on the land (none walked off its edge).
void ExpectOnTheLand(World& world, const char* level, float t) {
    for (const Soldier* s : world.soldiers) {
        if (!(s->health > 0.0f)) continue;
        const Vector3& p = s->motion.position;
        float ground = 0.0f;
        EXPECT_TRUE(world.terrain.GetHeightAt(p.x, p.y, &ground, nullptr, nullptr))
            << level << " at " << t << " s: a soldier of side " << s->side << " left the land at " << p.x << "," << p.y;
        EXPECT_GT(p.z, ground - 2.0f) << level << " at " << t << " s: a soldier fell through the ground";
    }
}

// Plays the game to its end and checks it: it ends at its time limit, most
// bots walked off to fight, kills were made, and the score table's first
// row holds a side with the best score. The kills made.
int BotGame::PlayToTheLimitAndCheck(const char* level, float limit) {
    World& world = *this->world;
    std::vector<Vector3> start;
    for (const Soldier* s : world.soldiers) start.push_back(s->motion.position);
    std::vector<float> farthest(start.size(), 0.0f);

    const float seconds = limit / 30.0f;
    float played = 0.0f;
    while (hud.mode == 0 && played < seconds + 10.0f) {
        played += Play(10.0f);
        ExpectOnTheLand(world, level, played);
        for (size_t i = 0; i < start.size(); ++i) {
            const Vector3& p = world.soldiers[i]->motion.position;
            farthest[i] = std::max(farthest[i], std::hypot(p.x - start[i].x, p.y - start[i].y));
        }
    }
    EXPECT_EQ(hud.mode, 4) << "the game did not end";
    if (hud.mode != 4) return 0;
    EXPECT_GE(world.gameClock, limit);
    EXPECT_LT(world.gameClock, limit + 2.0f) << "it ended at the limit, not later";

    const long walkers = std::count_if(farthest.begin(), farthest.end(), [](float d) { return d > 50.0f; });
    EXPECT_GE(walkers, static_cast<long>(start.size() / 2));
    const std::vector<SideTally> tally = Tally();
    EXPECT_EQ(tally.size(), 2u);
    int kills = 0, deaths = 0;
    for (const SideTally& side : tally) {
        kills += side.kills;
        deaths += side.deaths;
    }
    EXPECT_GE(kills, 1) << "nobody killed anybody";
    EXPECT_GE(deaths, kills) << "every kill is someone's death";

    std::vector<int> ranking;
    world.GetSideRanking(&ranking);
    EXPECT_EQ(ranking.size(), tally.size());
    if (ranking.empty()) return kills;
    for (const SideTally& side : tally) EXPECT_GE(tally[static_cast<size_t>(ranking[0])].score, side.score);
    return kills;
}

TEST_F(BotGame, SlayerGamesEndAtTheTimeLimitWithTheBestScoreWinning) {
    // The Slayer levels, with a limit (thirtieths of a second) shorter than
    // their own five and seven and a half minutes: the rule is the same and
    // the sanitizer builds play it in time.
    const struct {
        const char* level;
        float limit;
    } games[] = {{"data\\levels\\slayer01.txt", 2700.0f}, {"data\\levels\\slayer02.txt", 2700.0f}};
    int allKills = 0;
    for (const auto& g : games) {
        SCOPED_TRACE(g.level);
        ASSERT_TRUE(StartGame(g.level, kGameTypeSlayer, g.limit));
        allKills += PlayToTheLimitAndCheck(g.level, g.limit);
        TearDown();
        SetUp();
    }
    EXPECT_GE(allKills, 4) << "too quiet a battle";
}

// A Flag game runs no rules: its clock runs past any value the descriptor
// holds without ending it, nobody keeps scores, and a side wiped out stays
// out.
TEST_F(BotGame, AFlagGameRunsNoRules) {
    const char* level = "data\\levels\\flag01.txt";
    const float value = 300.0f;  // ten seconds on the game clock
    ASSERT_TRUE(StartGame(level, kGameTypeFlag, value));
    // Both flags stand at their bases, one a side.
    ASSERT_EQ(world->flags.size(), 2u);
    EXPECT_NE(world->flags[0]->flagSide, world->flags[1]->flagSide);
    EXPECT_EQ(world->scores, nullptr) << "a Flag game keeps no scores";
    Play(2.0f);
    for (Soldier* s : *world->GetSideSoldiers(1)) {
        Attack blow;
        blow.position = s->motion.position;
        blow.amount = 10000.0f;
        s->TakeDamage(blow);
    }
    Play(20.0f);
    EXPECT_EQ(hud.mode, 0) << "the game ended by itself";
    EXPECT_GT(world->gameClock, value + 300.0f) << "the clock still runs";
    EXPECT_EQ(link->respawns, 0);
    EXPECT_EQ(link->CountLivingSoldiers(1), 0) << "the wiped-out side stays out";
    EXPECT_EQ(hud.scoreTables, 0);
}

TEST_F(BotGame, AWipedOutSideComesBackAndFightsOn) {
    ASSERT_TRUE(StartGame("data\\levels\\slayer01.txt", kGameTypeSlayer, 9000.0f));
    Play(2.0f);
    for (Soldier* s : *world->GetSideSoldiers(1)) {
        Attack blow;
        blow.position = s->motion.position;
        blow.amount = 10000.0f;
        s->TakeDamage(blow);
    }
    EXPECT_EQ(link->CountLivingSoldiers(1), 0);
    // The spawn records wait 5 s; a second later he has taken a few steps.
    Play(4.0f);
    EXPECT_EQ(link->respawns, 0);
    EXPECT_EQ(missions.GetPendingRespawns().size(), 1u) << "one soldier a wiped-out side";
    Play(2.0f);
    EXPECT_EQ(link->respawns, 1);
    ASSERT_EQ(link->CountLivingSoldiers(1), 1);
    Soldier* back = nullptr;
    for (Soldier* s : *world->GetSideSoldiers(1))
        if (s->health > 0.0f) back = s;
    ASSERT_NE(back, nullptr);
    const Vector3 from = back->motion.position;
    bool spawnPoint = false;
    for (const SpawnRecord* r : world->spawns)
        spawnPoint = spawnPoint || (!r->points.empty() && std::hypot(r->points.front().x - from.x, r->points.front().y - from.y) < 5.0f);
    EXPECT_TRUE(spawnPoint) << "back at " << from.x << "," << from.y;
    // A bot again: in a squad of its side, off to the battle. Watched while
    // he lives, so a fall in that battle cannot hide a bot standing still.
    bool inSquad = false;
    float farthest = 0.0f;
    for (float t = 0.0f; t < 30.0f && farthest <= 10.0f; t += 0.5f) {
        Play(0.5f);
        if (!(back->health > 0.0f)) break;
        inSquad = inSquad || back->ai->squad != nullptr;
        farthest = std::max(farthest, std::hypot(back->motion.position.x - from.x, back->motion.position.y - from.y));
    }
    EXPECT_TRUE(inSquad) << "the respawned soldier joined no squad";
    EXPECT_GT(farthest, 10.0f) << "the respawned soldier stayed at the spawn point";
}

}  // namespace
