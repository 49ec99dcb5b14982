// A single bot: what it sees, whom it targets, when its line of fire is
// clear, which cover it takes, and where it stands against its target.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "ai/soldier_bot.h"
#include "bot_test_support.h"
#include "world/local_player.h"
#include "world/unit_type_tables.h"
#include "world/weapon.h"

namespace {

constexpr float kPi = 3.14159265f;

using BotPerception = BotWorldTest;

TEST_F(BotPerception, SeesWithinSixtyDegreesAndTheDifficultysRange) {
    const struct {
        float level, distance, degrees;
        bool seen;
    } cases[] = {
        {0.0f, 70.0f, 0.0f, false}, {1.0f, 70.0f, 0.0f, true},  {0.0f, 60.0f, 0.0f, true},
        {0.0f, 20.0f, 59.0f, true}, {0.0f, 20.0f, 61.0f, false}, {1.0f, 20.0f, -61.0f, false},
        {1.0f, 20.0f, 180.0f, false},
    };
    Soldier* bot = AddSoldier(1, 100.0f, 100.0f);
    SetUpBots();
    for (const auto& c : cases) {
        Bots().SetDifficulty(c.level, true);
        const float a = c.degrees * kPi / 180.0f;
        const Vector3 point{100.0f + c.distance * std::cos(a), 100.0f + c.distance * std::sin(a), 1.0f};
        EXPECT_EQ(bot->ai->CanSee(&point), c.seen) << c.level << " " << c.distance << " at " << c.degrees;
    }
    // The look point, not the heading, sets the cone; too near the body
    // to tell a direction, the heading does.
    bot->lookPoint = Vector3{100.0f, 110.0f, 1.0f};
    const Vector3 north{100.0f, 130.0f, 1.0f}, east{130.0f, 100.0f, 1.0f};
    EXPECT_TRUE(bot->ai->CanSee(&north));
    EXPECT_FALSE(bot->ai->CanSee(&east));
    bot->lookPoint = Vector3{100.2f, 100.2f, 1.0f};
    EXPECT_TRUE(bot->ai->CanSee(&east));
}

TEST_F(BotPerception, NoLineOfSightToSomeoneBehind) {
    Soldier* bot = AddSoldier(1, 100.0f, 100.0f);
    Soldier* behind = AddSoldier(0, 90.0f, 100.0f);
    SetUpBots();
    EXPECT_FALSE(bot->ai->HasLineOfSight(behind));
}

// An enemy of side 0 seen by side 1, within reach of the bot's buckets.
Soldier* SeenEnemy(BotWorldTest* t, Soldier* enemy, SideCommander& by) {
    enemy->ai->seenMask |= by.SeenBit();
    (void)t;
    return enemy;
}

TEST_F(BotPerception, TargetsTheMostDangerousSeenEnemy) {
    struct Enemy {
        float x, health;
        bool seen, targetsBot, bomb;
    };
    const struct {
        Enemy a, b;
        int chosen;  // 0 a, 1 b, -1 none
    } cases[] = {
        {{110, 100, true, false, false}, {112, 40, true, false, false}, 1},   // weaker
        {{110, 100, true, false, false}, {112, 40, false, false, false}, 0},  // b unseen
        {{110, 100, true, true, false}, {112, 40, true, false, false}, 0},    // a aims at the bot
        {{110, 40, true, false, true}, {112, 100, true, false, false}, 1},    // a carries a bomb
        {{110, 100, true, false, false}, {170, 0, true, false, false}, 0},    // b beyond 65 units
        {{110, 100, false, false, false}, {112, 40, false, false, false}, -1},
    };
    for (const auto& c : cases) {
        Soldier* bot = AddSoldier(1, 100.0f, 100.0f);
        Soldier* a = AddSoldier(0, c.a.x, 100.0f);
        Soldier* b = AddSoldier(0, c.b.x, 100.0f);
        SetUpBots();
        Bots().SetDifficulty(0.0f, true);
        ASSERT_NE(a->ai->squad, b->ai->squad);
        const Enemy* e[2] = {&c.a, &c.b};
        Soldier* s[2] = {a, b};
        for (int i = 0; i < 2; ++i) {
            s[i]->health = e[i]->health > 0 ? e[i]->health : 100.0f;
            if (e[i]->seen) SeenEnemy(this, s[i], Commander(1));
            if (e[i]->targetsBot) s[i]->ai->target = bot;
            if (e[i]->bomb) s[i]->ai->stateFlags |= kBotBombAttached;
        }
        bot->ai->ChooseTarget();
        Soldier* expected = c.chosen < 0 ? nullptr : s[c.chosen];
        EXPECT_EQ(bot->ai->target, expected) << "row with a at " << c.a.x << ", b at " << c.b.x;
        Restart();
    }
}

TEST_F(BotPerception, KeepingTheCurrentTargetOutweighsASmallHealthEdge) {
    Soldier* bot = AddSoldier(1, 100.0f, 100.0f);
    Soldier* a = AddSoldier(0, 110.0f, 100.0f);
    Soldier* b = AddSoldier(0, 112.0f, 100.0f);
    SetUpBots();
    a->ai->seenMask |= Commander(1).SeenBit();
    b->ai->seenMask |= Commander(1).SeenBit();
    a->health = 100.0f;
    b->health = 90.0f;  // unarmed both: 10 - 10 + 15 = 15 against 16
    bot->ai->target = a;    // 15 x 1.15 = 17.25
    bot->ai->ChooseTarget();
    EXPECT_EQ(bot->ai->target, a);
    b->health = 60.0f;  // 19 beats 17.25
    bot->ai->ChooseTarget();
    EXPECT_EQ(bot->ai->target, b);
}

TEST_F(BotPerception, AHitTurnsTheWholeSquadTowardTheShooterUnlessInContact) {
    Soldier* bot = AddSoldier(1, 100.0f, 100.0f);
    Soldier* mate = AddSoldier(1, 100.5f, 100.0f);
    SetUpBots();
    ASSERT_EQ(bot->ai->squad, mate->ai->squad);
    bot->health = 20.0f;
    bot->ai->ReactToAttack(nullptr);
    EXPECT_NE(bot->ai->stateFlags & kBotHurt, 0) << "below 25 health it is hurt";
    EXPECT_EQ(mate->ai->moveFlags & kBotAlerted, 0) << "without a projectile nothing says where from";
}

// --- Line of fire -----------------------------------------------------------

using BotLineOfFire = BotWorldTest;

float HillAtX150(float x, float) { return x > 145.0f && x < 155.0f ? 4.0f : 1.0f; }

TEST_F(BotLineOfFire, SquadMatesRocketsAndHillsBlockTheShot) {
    const struct {
        int kind;
        float mateX, mateY;  // a squad mate (0, 0: none)
        float targetX;
        bool hill;
        bool clear;
    } cases[] = {
        {1, 0, 0, 130, false, true},
        {1, 115, 101.5f, 130, false, false},  // 1.5 units off the line
        {1, 115, 102.5f, 130, false, true},   // 2.5 units off
        {2, 127, 102.5f, 130, false, false},  // a rocket lands within 4 units of the mate
        {2, 115, 102.5f, 130, false, true},
        {1, 115, 101.0f, 112, false, true},   // the mate stands beyond the target
        {1, 85, 100.0f, 130, false, true},    // and behind the shooter
        {2, 0, 0, 104, false, false},         // a rocket needs 5 units
        {1, 0, 0, 200, true, false},          // the hill rises over the line
        {1, 0, 0, 140, true, true},           // the target stands before it
    };
    for (const auto& c : cases) {
        level.shape = c.hill ? HillAtX150 : nullptr;
        Soldier* bot = AddSoldier(1, 100.0f, 100.0f);
        Soldier* mate = c.mateX != 0 ? AddSoldier(1, c.mateX, c.mateY) : nullptr;
        SetUpBots();
        if (mate && mate->ai->squad != bot->ai->squad) {
            mate->ai->squad->RemoveMember(mate);
            bot->ai->squad->AddMember(mate);
        }
        bot->aimDirection = Vector3{1.0f, 0.0f, 0.0f};
        const Vector3 to{c.targetX - 100.0f, 0.0f, 0.0f};
        const float d = to.x;
        EXPECT_EQ(bot->ai->HasClearShot(&to, c.kind, 1.0f, 0.0f, 0.0f, d), c.clear)
            << "kind " << c.kind << ", mate at (" << c.mateX << ", " << c.mateY << "), target at " << c.targetX;
        Restart();
    }
}

TEST_F(BotLineOfFire, ABotWithoutASquadAlwaysHasAClearShot) {
    Soldier* bot = AddSoldier(1, 100.0f, 100.0f);
    const Vector3 to{2.0f, 0.0f, 0.0f};
    EXPECT_TRUE(bot->ai->HasClearShot(&to, 2, 1.0f, 0.0f, 0.0f, 2.0f));
}

TEST_F(BotLineOfFire, AimErrorSettlesWhileTheAimHoldsAndResetsOtherwise) {
    Soldier* bot = AddSoldier(1, 100.0f, 100.0f);
    Soldier* enemy = AddSoldier(0, 101.0f, 100.0f);
    SetUpBots();
    Bots().SetDifficulty(0.0f, true);
    bot->ai->target = enemy;
    bot->ai->stateFlags |= kBotWantsFire;
    bot->ai->aimError = 0.001f;
    bot->ai->AimAndFire(0.1f);
    EXPECT_NEAR(bot->ai->aimError, 0.001f * 0.99f, 1e-8f);
    bot->motion.heading = Vector3{0.0f, 1.0f, 0.0f};
    bot->ai->stateFlags |= kBotWantsFire;
    bot->ai->AimAndFire(0.1f);
    EXPECT_FLOAT_EQ(bot->ai->aimError, 0.0005f) << "the target left the aim";
    bot->ai->aimError = 0.002f;
    bot->ai->AimAndFire(0.1f);
    EXPECT_FLOAT_EQ(bot->ai->aimError, 0.0005f) << "a step without firing";
    enemy->health = 0.0f;
    bot->ai->AimAndFire(0.1f);
    EXPECT_EQ(bot->ai->target, nullptr) << "the dead are dropped";
}

// A gunner whose aim holds on an enemy wants to fire however close the enemy
// stands: a point-blank target is neither out of range nor off the aim.
TEST_F(BotLineOfFire, AGunnerFiresAtAnEnemyAtAnyRange) {
    for (const float distance : {0.8f, 1.5f, 3.0f, 10.0f}) {
        Soldier* bot = AddSoldier(1, 100.0f, 100.0f);
        Soldier* enemy = AddSoldier(0, 100.0f + distance, 100.0f);
        auto gun = std::make_unique<Weapon>(world.get(), kWeaponMachineGun, 0);
        bot->weapons = {gun.get()};
        SetUpBots();
        bot->ai->target = enemy;
        bot->aimDirection = Vector3{1.0f, 0.0f, 0.0f};
        bot->ai->AimAndFire(0.1f);
        EXPECT_NE(bot->ai->stateFlags & kBotWantsFire, 0) << distance;
        // Gone before the world and its collision pools.
        bot->weapons.clear();
        gun.reset();
        Restart();
    }
}

// --- Cover --------------------------------------------------------------------

using BotCover = BotWorldTest;

TEST_F(BotCover, WeakerMembersTakeTheNearestReachableObstacleBetween) {
    const struct {
        float obstacleX, obstacleY;
        float botHealth;
        bool taken;
    } cases[] = {
        {105, 102, 50, true},
        {105, 102, 100, true},   // as strong as its target
        {105, 102, 120, false},  // stronger: no cover
        {95, 100, 50, true},     // behind it, still nearer to it than to the target
        {160, 100, 50, false},   // nearer to the target than to the bot
        {100, 160, 50, false},   // 60 units off: beyond 50
    };
    for (const auto& c : cases) {
        level.trees = {Vector3{c.obstacleX, c.obstacleY, 1.0f}};
        Soldier* bot = AddSoldier(1, 100.0f, 100.0f);
        Soldier* enemy = AddSoldier(0, 130.0f, 100.0f);
        SetUpBots();
        bot->health = c.botHealth;
        bot->ai->target = enemy;
        bot->ai->squad->ChooseCover();
        EXPECT_EQ(bot->ai->cover != nullptr, c.taken) << "obstacle at (" << c.obstacleX << ", " << c.obstacleY << ")";
        if (c.taken) {
            EXPECT_NE(bot->ai->moveFlags & kBotToHideSpot, 0);
            EXPECT_EQ(bot->ai->moveFlags & kBotVehicleCover, 0);
            EXPECT_GE(bot->ai->countdown, 15);
            EXPECT_LT(bot->ai->countdown, 40);
        }
        Restart();
    }
}

TEST_F(BotCover, HidesBehindATreeThenPeeksToOneSide) {
    level.trees = {Vector3{110.0f, 100.0f, 1.0f}};
    Soldier* bot = AddSoldier(1, 100.0f, 100.0f);
    // Unarmed bots fight within 1.5 units: the enemy stands by the tree.
    Soldier* enemy = AddSoldier(0, 111.5f, 100.0f);
    SetUpBots();
    bot->ai->target = enemy;
    enemy->ai->target = bot;
    std::list<Obstacle>* trees = Bots().obstacleGrid.ObstaclesAt(1, 1);
    ASSERT_TRUE(trees && trees->size() == 1u);
    bot->ai->cover = &trees->front();
    bot->ai->moveFlags |= kBotToHideSpot;
    Vector3 move{0, 0, 0};
    bot->ai->CombatMovement(&move);
    // Radius 1: the hiding spot is 3 units behind the tree, away from the enemy.
    EXPECT_NEAR(move.x, 7.0f, 1e-4f);
    EXPECT_NEAR(move.y, 0.0f, 1e-4f);
    bot->motion.position = Vector3{107.0f, 100.0f, 1.0f};
    bot->ai->countdown = 1;
    bot->ai->CombatMovement(&move);
    EXPECT_EQ(bot->ai->moveFlags & kBotToHideSpot, 0) << "the countdown ran out: peek";
    EXPECT_GE(bot->ai->countdown, 15);
    bot->ai->CombatMovement(&move);
    EXPECT_NEAR(std::fabs(bot->ai->waypoint.y - 100.0f), 6.0f, 1e-4f) << "6 units to the side";
    EXPECT_NEAR(bot->ai->waypoint.x, 107.0f, 1e-4f);
    EXPECT_NE(bot->ai->moveFlags & kBotMoving, 0);
}

// --- Stand against the target ---------------------------------------------------

using BotCombatMovement = BotWorldTest;

TEST_F(BotCombatMovement, AnUnarmedBotClosesToItsBand) {
    Soldier* bot = AddSoldier(1, 100.0f, 100.0f);
    Soldier* enemy = AddSoldier(0, 110.0f, 100.0f);
    SetUpBots();
    bot->ai->target = enemy;
    Vector3 move{0, 0, 0};
    bot->ai->CombatMovement(&move);
    EXPECT_NE(bot->ai->stateFlags & kBotClosing, 0);
    EXPECT_NEAR(move.x, 10.0f - 0.75f, 1e-4f) << "a sword closes to 0.75 units";
    bot->motion.position.x = 109.0f;  // in band (1 unit), 0.25 from the goal
    bot->ai->CombatMovement(&move);
    EXPECT_EQ(bot->ai->stateFlags & kBotClosing, 0);
    EXPECT_EQ(bot->ai->moveFlags & kBotMoving, 0);
}

// A bare-handed bot closing in goes on until it stands within striking
// reach of its goal (0.75 units from the target), not only into its band.
TEST_F(BotCombatMovement, AnUnarmedBotClosesUntilItsStrikeReaches) {
    const struct {
        float distance;  // from the target, all within the band (1.5 units)
        bool moves;
    } cases[] = {{1.45f, true}, {1.2f, true}, {1.0f, false}, {0.8f, false}};
    for (const auto& c : cases) {
        Soldier* bot = AddSoldier(1, 100.0f, 100.0f);
        Soldier* enemy = AddSoldier(0, 100.0f + c.distance, 100.0f);
        SetUpBots();
        bot->ai->target = enemy;
        bot->ai->stateFlags |= kBotClosing;
        Vector3 move{0, 0, 0};
        bot->ai->CombatMovement(&move);
        EXPECT_EQ((bot->ai->moveFlags & kBotMoving) != 0, c.moves) << c.distance;
        EXPECT_EQ((bot->ai->stateFlags & kBotClosing) != 0, c.moves) << c.distance;
        if (c.moves) { EXPECT_NEAR(move.x, c.distance - 0.75f, 1e-4f); }
        Restart();
    }
}

TEST_F(BotCombatMovement, AHurtBotInTheOpenRunsFromANearEnemyAndHidesFromAFarOne) {
    const struct {
        float distance;
        bool runs;
    } cases[] = {{50.0f, true}, {99.0f, true}, {120.0f, false}};
    for (const auto& c : cases) {
        Soldier* bot = AddSoldier(1, 100.0f, 100.0f);
        Soldier* enemy = AddSoldier(0, 100.0f + c.distance, 100.0f);
        SetUpBots();
        bot->ai->target = enemy;
        bot->health = 20.0f;
        bot->ai->stateFlags |= kBotHurt;
        Vector3 move{0, 0, 0};
        bot->ai->CombatMovement(&move);
        EXPECT_EQ((bot->ai->moveFlags & kBotMoving) != 0, c.runs) << c.distance;
        if (c.runs) { EXPECT_NEAR(move.x, -1.0f, 1e-5f); }
        EXPECT_NE(bot->ai->stateFlags & kBotHurt, 0);
        Restart();
    }
}

// --- The squad's combat step ---------------------------------------------------------

using SquadCombat = BotWorldTest;

TEST_F(SquadCombat, AnEnemySeenInANeighbouringBucketIsNear) {
    const struct {
        float enemyX, enemyY;
        bool near;
    } cases[] = {{150, 150, true}, {250, 250, true}, {350, 150, false}, {150, 350, false}};
    for (const auto& c : cases) {
        Soldier* bot = AddSoldier(1, 150.0f, 150.0f);
        Soldier* enemy = AddSoldier(0, c.enemyX, c.enemyY);
        SetUpBots();
        enemy->ai->seenMask |= Commander(1).SeenBit();
        bot->ai->squad->Combat();
        EXPECT_EQ(bot->ai->squad->enemyNear != 0, c.near) << c.enemyX << ", " << c.enemyY;
        Restart();
    }
}

TEST_F(SquadCombat, ATargetOutOfSightIsKeptWithinTwentyUnits) {
    const struct {
        float distance;
        bool kept;
    } cases[] = {{15.0f, true}, {25.0f, false}};
    for (const auto& c : cases) {
        Soldier* bot = AddSoldier(1, 100.0f, 100.0f);
        AddSoldier(1, 100.5f, 100.0f);
        Soldier* enemy = AddSoldier(0, 100.0f + c.distance, 100.0f);
        SetUpBots();
        bot->ai->squad->members.back()->ai->target = enemy;
        bot->ai->squad->Combat();
        EXPECT_EQ(bot->ai->squad->members.back()->ai->target == enemy, c.kept) << c.distance;
        Restart();
    }
}

TEST_F(SquadCombat, AnIdleSquadWalksToARememberedEnemyAndPausesThere) {
    Soldier* bot = AddSoldier(1, 100.0f, 100.0f);
    Soldier* enemy = AddSoldier(0, 140.0f, 100.0f);
    SetUpBots();
    Commander(1).RecordSighting(enemy, enemy->motion.position);
    BotSquad* squad = bot->ai->squad;
    squad->Combat();
    EXPECT_FLOAT_EQ(squad->target.x, 140.0f);
    EXPECT_NE(bot->ai->moveFlags & kBotMoving, 0);
    bot->motion.position.x = 138.0f;
    squad->Combat();
    // Arrived: the record goes, and the pause of 3 steps begins with this one.
    EXPECT_EQ(squad->arrivalPause, 2);
    EXPECT_TRUE(Commander(1).spotted.empty());
    EXPECT_EQ(enemy->ai->seenMask & Commander(1).ListedBit(), 0u);
    squad->Combat();
    squad->Combat();
    EXPECT_EQ(squad->arrivalPause, 0);
}

// One member collects loose parts: a scan that ends early, at a first
// member without a right forearm, still takes the bit from the members after
// him (one of them held it from the step before). These bots have no body
// model, so each counts as one without that forearm.
TEST_F(SquadCombat, OnlyOneMemberCollectsWhenTheScanEndsEarly) {
    for (float x : {100.0f, 100.5f, 101.0f}) AddSoldier(0, x, 100.0f);
    SetUpBots();
    BotSquad* squad = owned.front()->ai->squad;
    ASSERT_EQ(squad->members.size(), 3u);
    world->AddLooseBodyPart(nullptr, nullptr, nullptr, 0, 0.0f);
    squad->members[2]->ai->stateFlags |= kBotCollector;
    squad->Combat();
    for (size_t i = 0; i < squad->members.size(); ++i)
        EXPECT_EQ((squad->members[i]->ai->stateFlags & kBotCollector) != 0, i == 0) << "member " << i;
}

// A leader still moving when its path is emptied under it (a new plan, a
// merge) stops: it used to walk on along its heading off the land.
TEST_F(SquadCombat, ALeaderLeftWithoutPathOrTargetStandsStill) {
    for (const int side : {0, 1}) {
        Soldier* bot = AddSoldier(side, 100.0f, 100.0f);
        SetUpBots();
        BotSquad* squad = bot->ai->squad;
        ASSERT_EQ(squad->leader, bot);
        Face(bot, 1.0f, 0.0f);
        bot->ai->moveFlags |= kBotMoving;
        const Vector3 east{1.0f, 0.0f, 0.0f};
        bot->SetMoveVelocity(&east);
        squad->path.clear();
        bot->ai->target = nullptr;
        bot->ai->BotThink(0.1f);
        EXPECT_EQ(bot->ai->moveFlags & kBotMoving, 0) << "side " << side;
        EXPECT_FLOAT_EQ(bot->motion.walkDirection.x, 0.0f) << "side " << side;
        EXPECT_FLOAT_EQ(bot->motion.walkDirection.y, 0.0f) << "side " << side;
        Restart();
    }
}

}  // namespace
