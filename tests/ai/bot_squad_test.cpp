// Squads: who joins which squad, who leads it, the follow distances, and
// what a squad does when its leader dies.
#include <gtest/gtest.h>

#include <cmath>

#include "ai/soldier_bot.h"
#include "bot_test_support.h"
#include "world/local_player.h"

namespace {

using SquadJoin = BotWorldTest;

TEST_F(SquadJoin, NewcomersJoinASquadWhoseCentreIsNearerThanRootThree) {
    const struct {
        float offset;   // from the first soldier, along x
        int existing;   // soldiers already in the squad, stacked on the first
        bool joins;
    } cases[] = {
        {1.0f, 1, true}, {1.7f, 1, true}, {1.74f, 1, false}, {3.0f, 1, false},
        {0.5f, 4, true},  // four members: still room
        {0.5f, 5, false}, // five: full
    };
    for (const auto& c : cases) {
        for (int i = 0; i < c.existing; ++i) AddSoldier(1, 100.0f, 100.0f);
        SetUpBots();
        Soldier* newcomer = AddSoldier(1, 100.0f + c.offset, 100.0f);
        Bots().AddSoldier(newcomer);
        BotSquad* first = world->soldiers.front()->ai->squad;
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(newcomer->ai->squad == first, c.joins) << "offset " << c.offset << ", " << c.existing << " members";
        EXPECT_NE(newcomer->ai->squad, nullptr);
        Restart();
    }
}

TEST_F(SquadJoin, SideZeroFollowsThePlayerOtherSidesWaitForOrders) {
    AddSoldier(0, 100.0f, 100.0f);
    AddSoldier(1, 400.0f, 400.0f);
    SetUpBots();
    EXPECT_EQ(world->soldiers[0]->ai->squad->order, SquadOrder::FollowPlayer);
    EXPECT_EQ(world->soldiers[1]->ai->squad->order, SquadOrder::None);
    EXPECT_EQ(Commander(0).livingCount, 1);
    EXPECT_EQ(Commander(1).livingCount, 1);
    // The squad is listed in the bucket of its leader.
    const BotSquad* squad = world->soldiers[1]->ai->squad;
    EXPECT_EQ(squad->bucketColumn, 4);
    EXPECT_EQ(squad->bucketRow, 4);
}

TEST_F(SquadJoin, FollowDistancesGrowWithTheSquad) {
    Soldier* a = AddSoldier(1, 100.0f, 100.0f);
    Soldier* b = AddSoldier(1, 100.5f, 100.0f);
    Soldier* c = AddSoldier(1, 100.0f, 100.5f);
    SetUpBots();
    BotSquad* squad = a->ai->squad;
    ASSERT_EQ(squad->MemberCount(), 3);
    EXPECT_EQ(squad->leader, a);
    EXPECT_FLOAT_EQ(std::sqrt(b->ai->followDistSq), 8.0f);
    EXPECT_FLOAT_EQ(std::sqrt(c->ai->followDistSq), 9.5f);
    squad->ChooseLeader();
    EXPECT_FLOAT_EQ(std::sqrt(b->ai->followDistSq), 4.5f);
    EXPECT_FLOAT_EQ(std::sqrt(c->ai->followDistSq), 6.0f);
    // The centre is the members' mean.
    EXPECT_NEAR(squad->centre.x, 100.5f / 3.0f + 200.0f / 3.0f, 1e-3f);
}

TEST_F(SquadJoin, TheLeaderIsTheHealthiestOrTheLivingPlayer) {
    const struct {
        float health[3];
        int player;  // index of the local player, -1 for none
        bool playerDead;
        int leader;
    } cases[] = {
        {{100, 100, 100}, -1, false, 0},  // ties keep the first
        {{50, 80, 70}, -1, false, 1},
        {{50, 60, 90}, -1, false, 2},
        {{100, 20, 100}, 1, false, 1},    // the player leads whatever his health
        {{30, 100, 20}, 0, false, 0},
        {{100, 0, 120}, 1, true, 2},      // a dead player does not
    };
    for (const auto& c : cases) {
        Soldier* s[3];
        for (int i = 0; i < 3; ++i) {
            s[i] = AddSoldier(1, 100.0f + 0.3f * i, 100.0f);
            s[i]->health = c.health[i];
        }
        if (c.player >= 0) g_LocalPlayer = s[c.player];
        SetUpBots();
        BotSquad* squad = s[0]->ai->squad;
        ASSERT_EQ(squad->MemberCount(), 3);
        squad->ChooseLeader();
        EXPECT_EQ(squad->leader, s[c.leader]) << c.health[0] << "/" << c.health[1] << "/" << c.health[2];
        EXPECT_EQ(squad->leader->ai->pathNode, kPathEnd);
        Restart();
    }
}

TEST_F(SquadJoin, ASquadThatLosesItsLeaderWalksToTheNearestSquad) {
    Soldier* a = AddSoldier(1, 100.0f, 100.0f);
    Soldier* b = AddSoldier(1, 100.5f, 100.0f);
    Soldier* c = AddSoldier(1, 100.0f, 100.5f);
    Soldier* far = AddSoldier(1, 300.0f, 100.0f);
    Soldier* near = AddSoldier(1, 150.0f, 100.0f);
    SetUpBots();
    BotSquad* squad = a->ai->squad;
    ASSERT_EQ(squad->leader, a);
    a->health = 0.0f;
    Bots().SoldierDied(a, nullptr);
    EXPECT_EQ(a->ai->squad, nullptr);
    EXPECT_EQ(squad->MemberCount(), 2);
    EXPECT_TRUE(squad->leader == b || squad->leader == c);
    EXPECT_EQ(squad->order, SquadOrder::JoinSquad);
    EXPECT_EQ(squad->joinTarget, near->ai->squad);
    EXPECT_NE(squad->joinTarget, far->ai->squad);
    EXPECT_FLOAT_EQ(squad->target.x, 150.0f);
    EXPECT_FALSE(squad->path.empty()) << "it plans its way there";
}

TEST_F(SquadJoin, AHoldingSquadStaysWhenItsLeaderDies) {
    Soldier* a = AddSoldier(1, 100.0f, 100.0f);
    AddSoldier(1, 100.5f, 100.0f);
    AddSoldier(1, 150.0f, 100.0f);
    SetUpBots();
    BotSquad* squad = a->ai->squad;
    squad->order = SquadOrder::HoldArea;
    a->health = 0.0f;
    Bots().SoldierDied(a, nullptr);
    EXPECT_EQ(squad->order, SquadOrder::HoldArea);
    EXPECT_EQ(squad->joinTarget, nullptr);
}

// A goal counts its living soldiers: when holders die, a newcomer is sent
// to make up the number (before, the dead kept the goal full and the
// soldiers who came back stood where they spawned).
TEST_F(SquadJoin, TheDeadLeaveTheirGoalsCountAndNewcomersMakeItUp) {
    Soldier* a = AddSoldier(1, 100.0f, 100.0f);
    Soldier* b = AddSoldier(1, 100.5f, 100.0f);
    SetUpBots();
    const Vector3 goal{300.0f, 100.0f, 0.0f};
    AddGoal(*world, 1, &goal, 2, 10.0f);
    Commander(1).AssignIdleSquads();
    SideObjective& o = Commander(1).objectives[0];
    ASSERT_EQ(o.assigned, 2);
    b->health = 0.0f;
    Bots().SoldierDied(b, nullptr);
    EXPECT_EQ(o.assigned, 1);
    a->health = 0.0f;
    Bots().SoldierDied(a, nullptr);
    EXPECT_EQ(o.assigned, 0);
    Commander(1).SweepRemovedSquads();
    // A newcomer far from where they fell joins the bots idle.
    Soldier* back = AddSoldier(1, 700.0f, 700.0f);
    Bots().Update(0.0f);
    ASSERT_NE(back->ai->squad, nullptr);
    EXPECT_EQ(back->ai->squad->objectiveIndex, -1);
    Commander(1).Plan();
    ASSERT_NE(back->ai->squad, nullptr);
    EXPECT_EQ(back->ai->squad->order, SquadOrder::HoldArea);
    EXPECT_EQ(back->ai->squad->objectiveIndex, 0);
}

TEST_F(SquadJoin, TheLastMemberLeavingRemovesTheSquadAtTheNextSweep) {
    Soldier* a = AddSoldier(1, 100.0f, 100.0f);
    SetUpBots();
    BotSquad* squad = a->ai->squad;
    const size_t before = Commander(1).squads.size();
    EXPECT_TRUE(squad->RemoveMember(a));
    EXPECT_TRUE(squad->removed);
    // Unlisted at once, freed at the sweep.
    const std::list<BotSquad*>* bucket = Bots().obstacleGrid.SquadsAt(squad->bucketColumn, squad->bucketRow);
    ASSERT_NE(bucket, nullptr);
    EXPECT_TRUE(bucket->empty());
    Commander(1).SweepRemovedSquads();
    EXPECT_EQ(Commander(1).squads.size(), before - 1);
}

TEST_F(SquadJoin, StragglersLeaveAndMeetingSquadsMerge) {
    // A member 31 units from its leader leaves at the spotting pass.
    Soldier* a = AddSoldier(1, 100.0f, 100.0f);
    Soldier* b = AddSoldier(1, 100.5f, 100.0f);
    SetUpBots();
    ASSERT_EQ(a->ai->squad, b->ai->squad);
    b->motion.position.x = 131.0f;
    Commander(1).DropStragglers();
    EXPECT_NE(b->ai->squad, a->ai->squad);
    ASSERT_NE(b->ai->squad, nullptr);
    EXPECT_EQ(b->ai->squad->MemberCount(), 1);
    EXPECT_EQ(a->ai->squad->MemberCount(), 1);
}

TEST_F(SquadJoin, SquadsOnDifferentObjectivesNeverMerge) {
    Soldier* a = AddSoldier(1, 100.0f, 100.0f);
    Soldier* b = AddSoldier(1, 110.0f, 100.0f);
    SetUpBots();
    ASSERT_NE(a->ai->squad, b->ai->squad);
    a->ai->squad->objectiveIndex = 0;
    b->ai->squad->objectiveIndex = 1;
    EXPECT_FALSE(Commander(1).MergeNearbySquads(a->ai->squad));
    EXPECT_EQ(a->ai->squad->MemberCount(), 1);
}

TEST_F(SquadJoin, PlayerTrailDropsTheCellsOfAStraightStretch) {
    Soldier* player = AddSoldier(0, 102.0f, 102.0f);
    g_LocalPlayer = player;
    SetUpBots();
    BotSquad* squad = player->ai->squad;
    squad->connected = 0;
    for (int step = 0; step < 6; ++step) {
        player->motion.position.x = 102.0f + 5.0f * step;
        squad->TrackPlayerTrail();
    }
    // Straight over flat ground: the first cell and the latest ones stay.
    ASSERT_EQ(squad->path.size(), 2u);
    const NavGrid& nav = Bots().navGrid;
    EXPECT_EQ(squad->path.front().cell, nav.CellIndexAt(102.0f, 102.0f));
    EXPECT_EQ(squad->path.back().cell, nav.CellIndexAt(127.0f, 102.0f));
    EXPECT_EQ(player->ai->pathNode, kPathEnd);
}

}  // namespace
