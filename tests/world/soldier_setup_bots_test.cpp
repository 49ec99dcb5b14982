// A soldier set up again (respawned, rebuilt from body parts) is a fresh
// one for the bots too: one squad, no lightning, and gone from every squad
// when the world removes him.
#include <gtest/gtest.h>

#include "ai/bot_director.h"
#include "ai/side_commander.h"
#include "ai/soldier_bot.h"
#include "gfx/models/model_node.h"
#include "world/soldier.h"
#include "world/world.h"
#include "world_bots_fixture.h"

namespace {

// Eleven spare parts of the type in the collector's slots.
void FillSpareSlots(World* world, Soldier* collector, int partType) {
    for (LooseBodyPart*& slot : collector->spareParts) {
        LooseBodyPart* part = world->AddLooseBodyPart(AllocModelNode(), nullptr, nullptr, partType, 0.0f);
        ASSERT_NE(nullptr, part);
        world->PickUpLooseBodyPart(part);
        slot = part;
    }
}

TEST_F(WorldBotsTest, ASoldierBuiltFromPartsIsInOneSquadOnly) {
    Soldier* collector = Add(Vector3{100.0f, 100.0f, 0.0f});
    SetUpBots(1);
    SideCommander& commander = *BotsOf(world.get())->CommanderOf(0);
    const int living = commander.livingCount;
    FillSpareSlots(world.get(), collector, 1);
    ASSERT_EQ(nullptr, world->FindDeadSoldier()) << "the soldier is made new, through the world";

    collector->BuildScrapSoldier();
    ASSERT_EQ(2u, world->soldiers.size());
    Soldier* rebuilt = world->soldiers.back();
    EXPECT_EQ(1, rebuilt->type);
    ASSERT_NE(nullptr, rebuilt->ai->squad);
    EXPECT_TRUE(rebuilt->ai->squad->IsMember(rebuilt));
    EXPECT_EQ(1, SquadListings(rebuilt, 0)) << "listed by one squad";
    EXPECT_EQ(living + 1, commander.livingCount) << "counted once";
    for (float flash : rebuilt->hitFlash) EXPECT_EQ(3.0f, flash) << "he stands in lightning";

    // The bots think over their squads: one step each for the new soldier.
    for (int i = 0; i < 40; ++i) world->Update(0.05f);
    // Removed: no squad keeps the freed soldier (the address sanitizer
    // sees the squads' steps read him otherwise).
    world->RemoveSoldier(rebuilt);
    EXPECT_EQ(0, SquadListings(rebuilt, 0));
    for (int i = 0; i < 40; ++i) world->Update(0.05f);
    EXPECT_EQ(1u, world->soldiers.size());
}

TEST_F(WorldBotsTest, ASoldierSetUpAgainHasNoHitFlashes) {
    Soldier* soldier = Add(Vector3{50.0f, 50.0f, 0.0f}, 0, 1);
    SetUpBots(2);
    Attack blow;
    blow.position = *soldier->GetPosition();
    blow.amount = 1000.0f;
    blow.bodyPart = "RLowerArm";
    soldier->TakeDamage(blow);
    ASSERT_FALSE(soldier->IsAlive());
    ASSERT_GT(soldier->hitFlash[4], 0.0f) << "the fatal hit flashes its bone";

    const Vector3 at{60.0f, 60.0f, 0.0f};
    ASSERT_TRUE(world->RespawnSoldier(&at, 1, 2));
    EXPECT_TRUE(soldier->IsAlive());
    for (float flash : soldier->hitFlash) EXPECT_EQ(0.0f, flash);
    EXPECT_EQ(1, SquadListings(soldier, 1));
}

// The think step clears the one bit of the bot state that lives for a frame:
// Evading, which the bot's own think sets while it dodges or makes room.
TEST_F(WorldBotsTest, TheThinkStepClearsEvadingAndKeepsTheOtherBits) {
    Soldier* soldier = Add(Vector3{50.0f, 50.0f, 0.0f});
    const uint8_t others = static_cast<uint8_t>(0xFF & ~kBotEvading);
    const struct {
        uint8_t moveFlags;
        uint8_t stateFlags;
    } cases[] = {{0xFF, 0xFF}, {kBotEvading, 0}, {kBotMoving | kBotEvading | kBotAlerted, kBotHurt}, {others, 0x3F}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.moveFlags));
        soldier->ai->moveFlags = c.moveFlags;
        soldier->ai->stateFlags = c.stateFlags;
        world->Update(0.02f);
        EXPECT_EQ(c.moveFlags & others, soldier->ai->moveFlags);
        EXPECT_EQ(c.stateFlags, soldier->ai->stateFlags);
    }
}

// The set-up makes the soldier a new one to the bots: a fresh bot half of
// his own, with nothing of what the old one had marked.
TEST_F(WorldBotsTest, ASoldierSetUpAgainHasAFreshBotHalf) {
    Soldier* soldier = Add(Vector3{50.0f, 50.0f, 0.0f});
    Soldier* enemy = Add(Vector3{60.0f, 50.0f, 0.0f}, 0, 1);
    SetUpBots(2);
    world->Update(0.02f);
    SoldierBot& old = *soldier->ai;
    ASSERT_NE(nullptr, old.squad);
    old.target = enemy;
    old.waypoint = Vector3{1.0f, 2.0f, 0.0f};
    old.moveFlags = 0xFF;
    old.stateFlags = 0x3F;
    old.followDistSq = 9.0f;
    old.pathNode = 3;
    old.seenMask = 0xF;
    old.countdown = 4;
    old.dodgeWait = 2;
    old.alertDir = Vector3{0.0f, 1.0f, 0.0f};
    old.cover = enemy;
    old.aimError = 0.25f;
    old.fireCooldown = 1.5f;

    soldier->Setup(2, 0);
    const SoldierBot* fresh = soldier->ai.get();
    ASSERT_NE(nullptr, fresh);
    EXPECT_EQ(soldier, &fresh->soldier);
    EXPECT_EQ(nullptr, fresh->squad);
    EXPECT_EQ(0, SquadListings(soldier, 0)) << "his old squad let him go";
    EXPECT_EQ(nullptr, fresh->target);
    EXPECT_EQ(0.0f, fresh->waypoint.x + fresh->waypoint.y + fresh->waypoint.z);
    EXPECT_EQ(0, fresh->moveFlags);
    EXPECT_EQ(0, fresh->stateFlags);
    EXPECT_EQ(0.0f, fresh->followDistSq);
    EXPECT_EQ(0, fresh->pathNode);
    EXPECT_EQ(0u, fresh->seenMask);
    EXPECT_EQ(0, fresh->countdown);
    EXPECT_EQ(0, fresh->dodgeWait);
    EXPECT_EQ(0.0f, fresh->alertDir.y);
    EXPECT_EQ(nullptr, fresh->cover);
    EXPECT_EQ(nullptr, fresh->threatProjectile);
    EXPECT_EQ(kBotAimError, fresh->aimError);
    EXPECT_EQ(0.0f, fresh->fireCooldown);
    EXPECT_EQ(enemy, &enemy->ai->soldier) << "each soldier keeps his own";
}

// A world without bots gives its soldiers no bot half, and they live, are
// hurt, die, are set up again and leave all the same.
TEST_F(SoldierTest, ASoldierOfAWorldWithoutBotsHasNoBotHalf) {
    World bare(nullptr, nullptr);
    const Vector3 at{10.0f, 10.0f, 0.0f};
    Soldier* soldier = bare.AddSoldier(0, 0, &at, 0.0f);
    Soldier* shooter = bare.AddSoldier(0, 1, &at, 0.0f);
    ASSERT_NE(nullptr, soldier);
    EXPECT_EQ(nullptr, soldier->ai);
    Step(soldier, 0.02f);
    Attack blow;
    blow.position = at;
    blow.amount = 30.0f;
    blow.source = shooter;
    soldier->TakeDamage(blow);
    EXPECT_LT(soldier->health, 100.0f);
    // Only projectiles name the source of a fatal blow.
    blow.source = nullptr;
    blow.amount = 1000.0f;
    soldier->TakeDamage(blow);
    EXPECT_FALSE(soldier->IsAlive());
    soldier->Setup(1, 0);
    EXPECT_TRUE(soldier->IsAlive());
    EXPECT_EQ(nullptr, soldier->ai);
    bare.RemoveSoldier(shooter);
    EXPECT_EQ(1u, bare.soldiers.size());
}

}  // namespace
