// An objective's assigned count is the number of soldiers in the squads it
// holds, whatever moves them: stragglers leaving, newcomers joining an
// assigned squad, splits and merges. And the bomb carrier measures to the
// enemies it has spotted on the ground plane, where their records lie.
#include <gtest/gtest.h>

#include <string>

#include "ai/soldier_bot.h"
#include "bot_test_support.h"

namespace {

// The cases' steps reach the fixture's helpers.
class ObjectiveCount : public BotWorldTest {
public:
    using BotWorldTest::AddSoldier;
    using BotWorldTest::Bots;
    using BotWorldTest::Commander;
};

// Each objective's count against the members of the squads assigned to it.
void ExpectCountsMatchSquads(SideCommander& commander, const std::string& when) {
    for (size_t i = 0; i < commander.objectives.size(); ++i) {
        int members = 0;
        for (const BotSquad& squad : commander.squads)
            if (!squad.removed && squad.objectiveIndex == static_cast<int>(i)) members += squad.MemberCount();
        EXPECT_EQ(members, commander.objectives[i].assigned) << when << ": objective " << i;
    }
}

TEST_F(ObjectiveCount, MembershipChangesKeepTheCountOfTheirSquadsObjective) {
    struct Case {
        const char* name;
        int holders;   // soldiers of the squad that takes the goal
        int wanted;
        int expected;  // the count after the change
        void (*change)(ObjectiveCount* test, BotSquad* holding);
    };
    const Case cases[] = {
        {"a straggler leaves", 3, 3, 2,
         [](ObjectiveCount* test, BotSquad* holding) {
             Soldier* straggler = holding->members.back();
             ASSERT_NE(straggler, holding->leader);
             straggler->motion.position.x += 31.0f;
             test->Commander(1).DropStragglers();
             ASSERT_NE(straggler->ai->squad, holding);
         }},
        {"a newcomer joins", 2, 4, 3,
         [](ObjectiveCount* test, BotSquad* holding) {
             Soldier* newcomer = test->AddSoldier(1, holding->centre.x + 0.5f, holding->centre.y);
             test->Bots().AddSoldier(newcomer);
             ASSERT_EQ(newcomer->ai->squad, holding);
         }},
        {"the squad is split", 5, 5, 3,
         [](ObjectiveCount* test, BotSquad* holding) {
             test->Commander(1).SplitSquad(holding, 2);
             ASSERT_EQ(holding->MemberCount(), 3);
         }},
        {"a small squad merges into it", 2, 4, 4,
         [](ObjectiveCount* test, BotSquad* holding) {
             Soldier* a = test->AddSoldier(1, holding->centre.x + 20.0f, holding->centre.y);
             Soldier* b = test->AddSoldier(1, holding->centre.x + 20.5f, holding->centre.y);
             test->Bots().AddSoldier(a);
             test->Bots().AddSoldier(b);
             BotSquad* joining = a->ai->squad;
             ASSERT_EQ(joining, b->ai->squad);
             ASSERT_NE(joining, holding);
             test->Commander(1).MergeIntoNearbySquad(joining);
             ASSERT_EQ(a->ai->squad, holding);
         }},
        {"a member dies", 3, 3, 2,
         [](ObjectiveCount* test, BotSquad* holding) {
             Soldier* dying = holding->members.back();
             dying->health = 0.0f;
             test->Bots().SoldierDied(dying, nullptr);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        for (int i = 0; i < c.holders; ++i) AddSoldier(1, 100.0f + 0.1f * i, 100.0f);
        SetUpBots();
        BotSquad* holding = world->soldiers[0]->ai->squad;
        ASSERT_EQ(holding->MemberCount(), c.holders);
        const Vector3 goal{150.0f, 100.0f, 0.0f};
        ASSERT_NE(AddGoal(*world, 1, &goal, c.wanted, 10.0f), nullptr);
        Commander(1).Plan();
        ASSERT_EQ(holding->objectiveIndex, 0);
        ExpectCountsMatchSquads(Commander(1), "assigned");
        c.change(this, holding);
        EXPECT_EQ(c.expected, Commander(1).objectives[0].assigned);
        ExpectCountsMatchSquads(Commander(1), "after the change");
        // The plan after it sees the same numbers.
        Commander(1).Plan();
        ExpectCountsMatchSquads(Commander(1), "planned again");
    }
}

TEST_F(ObjectiveCount, ABombCarrierMeasuresToSpottedEnemiesOnTheGround) {
    struct Case {
        const char* name;
        float height;     // the carrier's z; records lie at z 0
        float distance;   // to the enemy, on the ground plane
        bool walks;       // toward the enemy
        bool stops;
    };
    const Case cases[] = {
        {"near on a rise: stops", 1.5f, 1.2f, false, true},
        {"far on a hill: still in reach", 20.0f, 99.0f, true, false},
        {"out of reach", 1.0f, 101.0f, false, false},
        {"in between: walks", 1.0f, 30.0f, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        Soldier* carrier = AddSoldier(1, 200.0f, 200.0f);
        Soldier* enemy = AddSoldier(0, 200.0f + c.distance, 200.0f);
        SetUpBots();
        ASSERT_EQ(carrier->ai->squad->MemberCount(), 1);
        carrier->motion.position.z = c.height;
        carrier->ai->stateFlags |= kBotBombAttached;
        carrier->ai->moveFlags = kBotHasWaypoint | kBotOnSquadPath;
        enemy->ai->seenMask |= Commander(1).SeenBit();
        Commander(1).RecordSighting(enemy, *enemy->GetPosition());
        Vector3 move{0.0f, 1.0f, 0.0f};
        carrier->ai->MoveWithAttachedBomb(&move);
        EXPECT_EQ(c.walks, (carrier->ai->moveFlags & kBotMoving) != 0);
        if (c.walks) {
            EXPECT_GT(move.x, 0.0f) << "toward the enemy";
        }
        EXPECT_EQ(c.stops, (carrier->ai->moveFlags & kBotHasWaypoint) == 0) << "a stop clears the waypoint";
    }
}

}  // namespace
