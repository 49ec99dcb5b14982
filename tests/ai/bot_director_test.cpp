// The director: difficulty, think phases, alerts, registration, takeover
// choice and deaths; and the commander's planning of objectives.
#include <gtest/gtest.h>

#include <cmath>

#include "ai/soldier_bot.h"
#include "bot_test_support.h"
#include "world/local_player.h"
#include "world/projectile.h"

namespace {

using BotDirectorTest = BotWorldTest;

// The middle row shows the shape of the curves: at 0.5 the aim factor, the grenade and rocket
// delays and the range have gone a quarter of the way (0.5 squared), as in 65 + 85 x 0.25 = 86.25,
// while the machine gun's delay has gone a sixteenth (0.5 to the fourth), 0.2 - 0.2 x 0.0625 =
// 0.1875. A linear blend would pass both end rows and fail this one.
TEST_F(BotDirectorTest, DifficultySetsAimTriggerDelaysAndViewRange) {
    const struct {
        float level;
        float settle, machineGun, grenade, rocket, range;
    } cases[] = {
        {0.0f, 0.99f, 0.2f, 3.0f, 5.0f, 65.0f},
        {1.0f, 0.69f, 0.0f, 1.0f, 1.0f, 150.0f},
        {0.5f, 0.915f, 0.1875f, 2.5f, 4.0f, 86.25f},
        {-2.0f, 0.99f, 0.2f, 3.0f, 5.0f, 65.0f},  // clamped
        {7.0f, 0.69f, 0.0f, 1.0f, 1.0f, 150.0f},
    };
    for (const auto& c : cases) {
        Bots().SetDifficulty(c.level, true);
        EXPECT_NEAR(Bots().aimSettleFactor, c.settle, 1e-5f) << c.level;
        EXPECT_NEAR(Bots().machineGunDelay, c.machineGun, 1e-5f) << c.level;
        EXPECT_NEAR(Bots().grenadeLauncherDelay, c.grenade, 1e-5f) << c.level;
        EXPECT_NEAR(Bots().rocketLauncherDelay, c.rocket, 1e-5f) << c.level;
        // The range is held squared, so the root is taken to compare it in units. Floats near 150
        // lie about 1.5e-5 apart, so the tolerance of the lines above would allow no rounding at
        // all here.
        EXPECT_NEAR(std::sqrt(Bots().viewRangeSq), c.range, 1e-3f) << c.level;
    }
}

// With true as its second argument, SetDifficulty pins the level, so a reported death leaves it at
// 0.5. The rest of the death's bookkeeping still runs: the countdown is set to 5 and the side's
// living count falls from 1 to 0.
TEST_F(BotDirectorTest, AFixedLevelIgnoresDeaths) {
    Soldier* bot = AddSoldier(1, 100.0f, 100.0f);
    SetUpBots();
    Bots().SetDifficulty(0.5f, true);
    bot->health = 0.0f;
    Bots().SoldierDied(bot, nullptr);
    EXPECT_FLOAT_EQ(Bots().level, 0.5f);
    EXPECT_EQ(bot->ai->countdown, 5);
    EXPECT_EQ(Commander(1).livingCount, 0);
}

// A living soldier is remembered in three places: the other side's spotted list, the bits of his
// own seenMask, and the target pointers of those aiming at him. The test fills all three, so a
// death that misses one leaves a stale record or a pointer to a dead man.
TEST_F(BotDirectorTest, ADeathIsForgottenByEverySideAndEveryShooter) {
    Soldier* victim = AddSoldier(1, 100.0f, 100.0f);
    Soldier* shooter = AddSoldier(0, 120.0f, 100.0f);
    SetUpBots();
    Commander(0).RecordSighting(victim, victim->motion.position);
    victim->ai->seenMask |= Commander(0).SeenBit();
    shooter->ai->target = victim;
    // Health goes to zero before the call, since SoldierDied is told of a death that has already
    // happened.
    victim->health = 0.0f;
    Bots().SoldierDied(victim, nullptr);
    EXPECT_EQ(victim->ai->seenMask, 0u);
    EXPECT_TRUE(Commander(0).spotted.empty());
    EXPECT_EQ(shooter->ai->target, nullptr);
}

TEST_F(BotDirectorTest, ASoldierLeavingTheWorldIsForgottenAndAClearedWorldHasNoSquads) {
    Soldier* leaving = AddSoldier(1, 100.0f, 100.0f);
    Soldier* mate = AddSoldier(1, 100.5f, 100.0f);
    Soldier* shooter = AddSoldier(0, 120.0f, 100.0f);
    SetUpBots();
    // The later checks on the mate mean something only if both began in one squad; standing 0.5
    // units apart brings them together.
    ASSERT_EQ(leaving->ai->squad, mate->ai->squad);
    Commander(0).RecordSighting(leaving, leaving->motion.position);
    shooter->ai->target = leaving;
    Bots().ForgetSoldier(leaving);
    EXPECT_EQ(leaving->ai->squad, nullptr);
    EXPECT_EQ(mate->ai->squad->MemberCount(), 1);
    // Whoever led the pair before, the one left behind must lead now, or the squad would keep a
    // pointer to the soldier who left.
    EXPECT_EQ(mate->ai->squad->leader, mate);
    EXPECT_TRUE(Commander(0).spotted.empty());
    EXPECT_EQ(shooter->ai->target, nullptr);

    // Clearing deletes the world's soldiers: the fixture lets go of them.
    for (auto& soldier : owned) soldier.release();
    // The owning pointers are already empty after release, so this deletes nothing and Clear
    // remains the one place where the soldiers are freed.
    owned.clear();
    world->Clear();
    // Squads are stored inside their commanders, so an empty commander list also means that no
    // squad is left.
    EXPECT_TRUE(Bots().GetSideCommanders().empty());
    EXPECT_TRUE(Bots().threatProjectiles.empty());
    Bots().Update(0.1f);  // nothing left to think about, nothing dangling
}

// Four phases of half a second make one round of two seconds. The phase counter and its timer are
// what is checked here, not the spotting or planning done in a phase.
TEST_F(BotDirectorTest, CommandersSpotEverySecondAndPlanEveryTwo) {
    AddSoldier(1, 100.0f, 100.0f);
    SetUpBots();
    SideCommander& c = Commander(1);
    // A known start makes the sequence exact: two updates of 0.25 add up to 0.5 without rounding,
    // so the phase moves on by one and the timer is back at 0. After phase 3 the counter wraps to
    // 0.
    c.thinkTimer = 0.0f;
    c.thinkPhase = 0;
    const int expected[] = {1, 2, 3, 0, 1};
    for (int phase : expected) {
        Bots().Update(0.25f);
        Bots().Update(0.25f);
        EXPECT_EQ(c.thinkPhase, phase);
        EXPECT_FLOAT_EQ(c.thinkTimer, 0.0f);
    }
}

// The alert is raised 50 units up, yet the rows depend on ground distance alone: 14 units give
// 196, within 200, and 15 give 225, outside it. Counting the height would add 2500 and alert
// nobody.
TEST_F(BotDirectorTest, AlertsReachSquadsWithinTheirReachButNotOnTopOfThem) {
    const struct {
        float distance;
        bool alerted;
    } cases[] = {{0.5f, false}, {1.0f, false}, {5.0f, true}, {14.0f, true}, {15.0f, false}};
    for (const auto& c : cases) {
        Soldier* bot = AddSoldier(1, 100.0f, 100.0f);
        SetUpBots();
        // The timers start equal in each row and the update passes no time, so the rows differ in
        // nothing but the distance.
        bot->ai->squad->combatTimer = bot->ai->squad->upkeepTimer = 0.0f;
        Commander(1).thinkTimer = 0.0f;
        // Radius 10: alerted while the squared distance is within 2 x 100.
        Bots().AddAlert(100.0f + c.distance, 100.0f, 50.0f, 10.0f, nullptr);
        Bots().Update(0.0f);
        EXPECT_EQ((bot->ai->moveFlags & kBotAlerted) != 0, c.alerted) << c.distance;
        // The alert lies along +x from the bot, so the direction is a unit vector toward it on the
        // ground; with the height included, x would come out far below 1.
        if (c.alerted) { EXPECT_NEAR(bot->ai->alertDir.x, 1.0f, 1e-5f); }
        Restart();
    }
}

// Both squads stand 5 units from their alert, a distance that does alert a squad in the test
// above, so what spares them is the source side for the first and enemyNear for the second.
TEST_F(BotDirectorTest, AlertsSpareTheSourceSideAndSquadsInContact) {
    Soldier* own = AddSoldier(1, 100.0f, 100.0f);
    Soldier* contact = AddSoldier(2, 300.0f, 300.0f);
    SetUpBots();
    contact->ai->squad->enemyNear = 1;
    Bots().AddAlert(105.0f, 100.0f, 0.0f, 10.0f, &Commander(1));
    Bots().AddAlert(305.0f, 300.0f, 0.0f, 10.0f, nullptr);
    Bots().Update(0.0f);
    EXPECT_EQ(own->ai->moveFlags & kBotAlerted, 0);
    EXPECT_EQ(contact->ai->moveFlags & kBotAlerted, 0);
    // Alerts last for one update, even when they reached nobody; otherwise a squad could be
    // alerted later by an old event.
    EXPECT_TRUE(Bots().alerts.empty());
}

// The newcomer stands about 283 units from the first soldier, too far to join him, so he leads a
// squad of his own. The dead man gets no squad and is left out of the living count: 2, not 3.
TEST_F(BotDirectorTest, UpdateRegistersLivingSoldiersWithoutASquad) {
    AddSoldier(0, 300.0f, 300.0f);
    SetUpBots();
    Soldier* late = AddSoldier(0, 100.0f, 100.0f);
    Soldier* dead = AddSoldier(0, 200.0f, 100.0f);
    dead->health = 0.0f;
    Bots().Update(0.0f);
    ASSERT_NE(late->ai->squad, nullptr);
    EXPECT_EQ(late->ai->squad->leader, late);
    EXPECT_EQ(dead->ai->squad, nullptr);
    EXPECT_EQ(Commander(0).livingCount, 2);
}

// The result is an index into the world's soldiers in the order they were added, or -1 when nobody
// qualifies, as in the still empty world here. The lowest score wins.
TEST_F(BotDirectorTest, TakeoverPrefersANearbyHealthyUnthreatenedSoldier) {
    EXPECT_EQ(Bots().FindTakeoverSoldier(0, 0, 0), -1);
    Soldier* hurt = AddSoldier(0, 105.0f, 100.0f);
    Soldier* healthy = AddSoldier(0, 108.0f, 100.0f);
    Soldier* bomb = AddSoldier(0, 101.0f, 100.0f);
    Soldier* far = AddSoldier(0, 200.0f, 100.0f);
    // The two nearest soldiers are the ones that must be passed over: this one stands on the very
    // spot but cannot be controlled, and the one with the bomb is 1 unit away.
    Soldier* frozen = AddSoldier(0, 100.0f, 100.0f);
    hurt->health = 40.0f;
    bomb->ai->stateFlags |= kBotBombAttached;
    frozen->controllable = false;
    (void)far;
    SetUpBots();
    EXPECT_EQ(Bots().FindTakeoverSoldier(100.0f, 100.0f, 1.0f), 1) << "the healthy one";
    healthy->ai->seenMask = 1;
    // 125 - 100 + 50 (seen) = 75 against 125 - 40 = 85: still the healthy one.
    EXPECT_EQ(Bots().FindTakeoverSoldier(100.0f, 100.0f, 1.0f), 1);
    healthy->motion.position.x = 112.0f;  // beyond 10 units: +50 more
    // The healthy one now scores 75 + 50 = 125 against 85, so the hurt one at index 0 takes over.
    EXPECT_EQ(Bots().FindTakeoverSoldier(100.0f, 100.0f, 1.0f), 0);
    for (Soldier* s : world->soldiers) s->health = 0.0f;
    EXPECT_EQ(Bots().FindTakeoverSoldier(100.0f, 100.0f, 1.0f), -1);
}

// --- Planning --------------------------------------------------------------

using SidePlanning = BotWorldTest;

// The nearer squad is 50 units from the goal and the farther 150. The first pass assigns 3 of the
// 4 wanted, which leaves the goal short, so the second pass adds the other squad whole.
TEST_F(SidePlanning, AGoalTakesOneIdleSquadAPassUntilItHasEnough) {
    for (int i = 0; i < 3; ++i) AddSoldier(1, 100.0f + 0.2f * i, 100.0f);
    for (int i = 0; i < 3; ++i) AddSoldier(1, 300.0f + 0.2f * i, 100.0f);
    SetUpBots();
    ASSERT_EQ(Commander(1).squads.size(), 2u);
    const Vector3 goal{150.0f, 100.0f, 0.0f};
    ASSERT_NE(AddGoal(*world, 1, &goal, 4, 10.0f), nullptr);
    SideObjective& o = Commander(1).objectives[0];
    BotSquad* nearer = world->soldiers[0]->ai->squad;
    BotSquad* farther = world->soldiers[3]->ai->squad;
    Commander(1).Plan();
    EXPECT_EQ(o.assigned, 3);
    EXPECT_EQ(nearer->objectiveIndex, 0);
    EXPECT_EQ(nearer->order, SquadOrder::HoldArea);
    EXPECT_EQ(farther->objectiveIndex, -1);
    Commander(1).Plan();
    EXPECT_EQ(o.assigned, 6) << "an excess of 2 splits nothing";
    EXPECT_EQ(farther->objectiveIndex, 0);
    EXPECT_EQ(Commander(1).squads.size(), 2u);
}

TEST_F(SidePlanning, ABigSquadIsSplitBeforeItTakesASmallGoal) {
    for (int i = 0; i < 5; ++i) AddSoldier(1, 100.0f + 0.1f * i, 100.0f);
    SetUpBots();
    BotSquad* squad = world->soldiers[0]->ai->squad;
    // Joining stops at five; three more go in by hand.
    for (int i = 0; i < 3; ++i) squad->AddMember(AddSoldier(1, 100.0f, 100.2f + 0.1f * i));
    ASSERT_EQ(squad->MemberCount(), 8);
    const Vector3 goal{200.0f, 100.0f, 0.0f};
    AddGoal(*world, 1, &goal, 2, 5.0f);
    Commander(1).Plan();
    // Two are wanted and eight are there, so six are split off. The squad pointer is still used
    // after Plan has added a squad, so the list must keep its elements at fixed addresses.
    EXPECT_EQ(squad->MemberCount(), 2);
    EXPECT_EQ(squad->objectiveIndex, 0);
    EXPECT_EQ(Commander(1).objectives[0].assigned, 2);
    ASSERT_EQ(Commander(1).squads.size(), 2u);
    const BotSquad& split = Commander(1).squads.back();
    EXPECT_EQ(split.MemberCount(), 6);
    EXPECT_EQ(split.order, SquadOrder::None);
    EXPECT_EQ(split.objectiveIndex, -1);
    EXPECT_EQ(split.members.front(), world->soldiers[0]) << "the first members go";
}

TEST_F(SidePlanning, ThreatsMakeAtMostTwoInvestigations) {
    AddSoldier(1, 100.0f, 100.0f);
    SetUpBots();
    SideCommander& c = Commander(1);
    c.ReportThreat(100.0f, 100.0f, 0.0f, 1.0f, 0.0f, 0.0f);
    // Being only 10 units from the first report does not make this the same threat, because the
    // direction differs too much.
    c.ReportThreat(110.0f, 100.0f, 0.0f, 0.0f, 1.0f, 0.0f);  // 90 degrees off
    ASSERT_EQ(c.objectives.size(), 2u);
    for (const SideObjective& o : c.objectives) {
        EXPECT_EQ(o.kind, ObjectiveKind::Investigate);
        EXPECT_TRUE(o.active);
        EXPECT_EQ(o.wanted, 2);
        EXPECT_FLOAT_EQ(o.radius, 100.0f);
    }
    EXPECT_FLOAT_EQ(c.objectives[0].direction.x, -1.0f) << "stored reversed";
    // This one is far from both records, but both are active, so it is dropped rather than
    // replacing either.
    c.ReportThreat(300.0f, 300.0f, 0.0f, 1.0f, 1.0f, 0.0f);
    EXPECT_EQ(c.objectives.size(), 2u);
    // A known threat (near, same way) is not reported again; an inactive
    // record is reused.
    c.objectives[1].active = 0;
    // It matches the active first record, 5 units away and about 11 degrees off, and that match
    // must be found before the free second record is taken.
    c.ReportThreat(105.0f, 100.0f, 0.0f, 1.0f, 0.2f, 0.0f);
    EXPECT_EQ(c.objectives.size(), 2u);
    EXPECT_FALSE(c.objectives[1].active);
    c.ReportThreat(400.0f, 400.0f, 0.0f, -1.0f, 0.0f, 0.0f);
    EXPECT_TRUE(c.objectives[1].active);
    EXPECT_FLOAT_EQ(c.objectives[1].position.x, 400.0f);
    c.ReportThreat(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f);  // no ground direction
    EXPECT_EQ(c.objectives.size(), 2u);
}

TEST_F(SidePlanning, FollowingSquadsKeepTenUnitsApartBehindThePlayer) {
    Soldier* player = AddSoldier(0, 100.0f, 100.0f);
    AddSoldier(0, 130.0f, 100.0f);
    AddSoldier(0, 160.0f, 100.0f);
    AddSoldier(0, 104.0f, 100.0f);
    g_LocalPlayer = player;
    SetUpBots();
    Commander(0).Plan();
    // In list order each following squad may stay 10 units farther out:
    // the third, 4 units off, stays; the first two (30 and 60 off) come.
    const BotSquad* near = world->soldiers[3]->ai->squad;
    // A squad whose target is its own position stays put; one whose target is the player's x of
    // 100 is called to him.
    EXPECT_FLOAT_EQ(near->target.x, 104.0f);
    EXPECT_FLOAT_EQ(world->soldiers[1]->ai->squad->target.x, 100.0f);
    EXPECT_FLOAT_EQ(world->soldiers[2]->ai->squad->target.x, 100.0f);
}

// Squads refer to objectives by index, so removing entry 0 must clear the index of the squad that
// held it and lower the index of the squad on entry 1. Without that shift the second squad would
// point past the end of the list.
TEST_F(SidePlanning, RemovingAnObjectiveKeepsSquadIndicesPointingRight) {
    AddSoldier(1, 100.0f, 100.0f);
    AddSoldier(1, 300.0f, 100.0f);
    SetUpBots();
    const Vector3 a{100.0f, 100.0f, 0.0f}, b{300.0f, 100.0f, 0.0f};
    AddGoal(*world, 1, &a, 1, 5.0f);
    AddGoal(*world, 1, &b, 1, 5.0f);
    Commander(1).AssignIdleSquads();
    BotSquad* first = world->soldiers[0]->ai->squad;
    BotSquad* second = world->soldiers[1]->ai->squad;
    ASSERT_EQ(first->objectiveIndex, 0);
    ASSERT_EQ(second->objectiveIndex, 1);
    EXPECT_EQ(CountObjectives(*world), 2);
    RemoveObjective(*world, &(*SideObjectivesOf(*world, 1))[0]);
    EXPECT_EQ(first->objectiveIndex, -1);
    EXPECT_EQ(first->order, SquadOrder::None);
    EXPECT_EQ(second->objectiveIndex, 0);
    EXPECT_EQ(CountObjectives(*world), 1);
    // There is no side 7, so both the lookup and AddGoal answer with null instead of creating one.
    EXPECT_EQ(SideObjectivesOf(*world, 7), nullptr);
    EXPECT_EQ(AddGoal(*world, 7, &a, 1, 1.0f), nullptr);
}

// A bomb stuck to a bot ends with its projectile: the bot stops running
// with it (it ran on for the rest of its life); a squad mate evading the
// same projectile forgets it too.
TEST_F(BotDirectorTest, TheEndOfAStuckBombClearsItsCarrier) {
    Soldier* carrier = AddSoldier(1, 100.0f, 100.0f);
    Soldier* mate = AddSoldier(1, 102.0f, 100.0f);
    Soldier* other = AddSoldier(1, 104.0f, 100.0f);
    SetUpBots();
    Projectile bomb{}, elsewhere{};
    Bots().AddThreatProjectile(&bomb);
    Bots().AddThreatProjectile(&elsewhere);
    // Carrying takes both the flag and the pointer, while the mate has the pointer alone, as one
    // who evades. Removal goes by the projectile's address, which is why the third soldier keeps
    // his own bomb.
    carrier->ai->stateFlags |= kBotBombAttached;
    carrier->ai->threatProjectile = &bomb;
    mate->ai->threatProjectile = &bomb;
    other->ai->stateFlags |= kBotBombAttached;
    other->ai->threatProjectile = &elsewhere;
    Bots().RemoveThreatProjectile(&bomb);
    EXPECT_EQ(carrier->ai->stateFlags & kBotBombAttached, 0);
    EXPECT_EQ(carrier->ai->threatProjectile, nullptr);
    EXPECT_EQ(mate->ai->threatProjectile, nullptr);
    EXPECT_NE(other->ai->stateFlags & kBotBombAttached, 0) << "another bomb is still on him";
    EXPECT_EQ(other->ai->threatProjectile, &elsewhere);
    // A carrier whose projectile was let go of otherwise stops at its next
    // think step, and walks no more.
    other->ai->threatProjectile = nullptr;
    other->ai->moveFlags |= kBotMoving;
    other->ai->BotThink(0.1f);
    EXPECT_EQ(other->ai->stateFlags & kBotBombAttached, 0);
}

}  // namespace
