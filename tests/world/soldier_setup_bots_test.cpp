// A soldier set up again (respawned, rebuilt from body parts) is a fresh
// one for the bots too: one squad, no lightning, and gone from every squad
// when the world removes him.
#include <gtest/gtest.h>

#include "ai/bot_director.h"
#include "ai/side_commander.h"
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
    ASSERT_NE(nullptr, rebuilt->squad);
    EXPECT_TRUE(rebuilt->squad->IsMember(rebuilt));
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
        soldier->moveFlags = c.moveFlags;
        soldier->stateFlags = c.stateFlags;
        world->Update(0.02f);
        EXPECT_EQ(c.moveFlags & others, soldier->moveFlags);
        EXPECT_EQ(c.stateFlags, soldier->stateFlags);
    }
}

}  // namespace
