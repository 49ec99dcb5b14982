// The world's timed spawns (UpdateSpawns) over a real world with bots: the
// dead of a record's side are queued once each, come back at one of its
// points after its interval as a fresh soldier in a squad, and a record
// that has served its count goes.
#include <gtest/gtest.h>

#include "ai/soldier_bot.h"
#include "world/soldier.h"
#include "world/world.h"
#include "world_bots_fixture.h"

namespace {

bool SamePoint(const Vector3& a, const Vector3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

TEST_F(WorldBotsTest, TimedSpawnsBringTheDeadOfTheirSideBack) {
    Soldier* ours = Add(Vector3{10.0f, 10.0f, 0.0f}, 0, 0);
    Soldier* theirs = Add(Vector3{500.0f, 500.0f, 0.0f}, 4, 1);
    Add(Vector3{520.0f, 500.0f, 0.0f}, 1, 1);
    SetUpBots(2);
    const Vector3 first{300.0f, 300.0f, 5.0f}, second{320.0f, 300.0f, 5.0f};
    SpawnRecord* spawn = world->AddSpawn(&first, 1, 2.0f, 3);
    spawn->points.push_back(second);
    Kill(theirs);
    Kill(ours);  // another side's: not this record's

    world->UpdateSpawns(0.1f);
    ASSERT_EQ(1u, spawn->pending.size());
    EXPECT_EQ(theirs, spawn->pending.front().soldier);
    EXPECT_EQ(2, spawn->remaining);
    world->UpdateSpawns(0.1f);
    EXPECT_EQ(1u, spawn->pending.size()) << "queued once";
    EXPECT_EQ(2, spawn->remaining);
    world->UpdateSpawns(1.0f);
    EXPECT_FALSE(theirs->IsAlive()) << "0.8 s of the interval left";

    world->UpdateSpawns(1.0f);
    EXPECT_TRUE(theirs->IsAlive());
    EXPECT_TRUE(spawn->pending.empty());
    EXPECT_EQ(4, theirs->type) << "his own type";
    EXPECT_EQ(1, theirs->side);
    EXPECT_TRUE(SamePoint(*theirs->GetPosition(), first) || SamePoint(*theirs->GetPosition(), second));
    ASSERT_NE(nullptr, theirs->ai->squad) << "the bots have him again";
    EXPECT_EQ(1, SquadListings(theirs, 1));
    EXPECT_FALSE(ours->IsAlive());
    EXPECT_EQ(1u, world->spawns.size());
}

TEST_F(WorldBotsTest, ASpawnRecordServesItsCountThenGoes) {
    Soldier* first = Add(Vector3{500.0f, 500.0f, 0.0f}, 0, 1);
    Soldier* second = Add(Vector3{520.0f, 500.0f, 0.0f}, 0, 1);
    SetUpBots(2);
    const Vector3 at{300.0f, 300.0f, 0.0f};
    SpawnRecord* spawn = world->AddSpawn(&at, 1, 0.5f, 1);
    Kill(first);
    Kill(second);

    world->UpdateSpawns(0.1f);
    ASSERT_EQ(1u, spawn->pending.size()) << "one soldier left to serve";
    EXPECT_EQ(0, spawn->remaining) << "never below 0";
    world->UpdateSpawns(1.0f);
    EXPECT_NE(first->IsAlive(), second->IsAlive()) << "one came back";
    ASSERT_EQ(1u, world->spawns.size());
    world->UpdateSpawns(0.1f);
    EXPECT_TRUE(world->spawns.empty()) << "nothing left to serve";
    world->UpdateSpawns(5.0f);
    EXPECT_NE(first->IsAlive(), second->IsAlive());
}

// A soldier the world removes while he waits leaves the record's list.
TEST_F(WorldBotsTest, ARemovedSoldierIsNotServed) {
    Soldier* gone = Add(Vector3{500.0f, 500.0f, 0.0f}, 0, 1);
    Add(Vector3{520.0f, 500.0f, 0.0f}, 0, 1);
    SetUpBots(2);
    const Vector3 at{300.0f, 300.0f, 0.0f};
    SpawnRecord* spawn = world->AddSpawn(&at, 1, 0.5f, 2);
    Kill(gone);
    world->UpdateSpawns(0.1f);
    ASSERT_EQ(1u, spawn->pending.size());
    world->RemoveSoldier(gone);
    EXPECT_TRUE(spawn->pending.empty());
    world->UpdateSpawns(1.0f);
    EXPECT_EQ(1u, world->soldiers.size());
}

}  // namespace
