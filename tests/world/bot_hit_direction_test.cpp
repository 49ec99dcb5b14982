// A bot hurt by a projectile turns toward where it was fired or thrown
// from, not back along its last step: a grenade that bounced off a slope
// on its way comes from its thrower.
#include <gtest/gtest.h>

#include <cmath>

// Before the terrain helpers: its bots' ground class shares a name with
// their flat height function.
#include "world_bots_fixture.h"

#include "ai/soldier_bot.h"
#include "core/math/vector.h"
#include "scene/terrain_fixture.h"
#include "world/projectile.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Rising one unit a unit northward from y = 100.
float SlopeNorth(float, float y) { return y - 100.0f; }

Vector3 FlatUnit(const Vector3& v) {
    const float length = std::sqrt(v.x * v.x + v.y * v.y);
    return length > 0.0f ? Vector3{v.x / length, v.y / length, 0.0f} : Vector3{0.0f, 0.0f, 0.0f};
}

class BotHitDirectionTest : public WorldBotsTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(WorldBotsTest::SetUp());
        MakeHeightFieldTerrain(world->terrain, 0.0f, 0.0f, 200.0f, 50, 4, SlopeNorth, 0.375f);
    }
};

TEST_F(BotHitDirectionTest, ABotTurnsTowardTheThrowerOfABouncedGrenade) {
    Soldier* thrower = Add(Vector3{100.0f, 100.0f, 0.0f}, 0, 0);
    // Out of each other's sight: the squad is not in contact.
    Soldier* bot = Add(Vector3{180.0f, 100.0f, 0.0f}, 0, 1);
    SetUpBots(2);
    ASSERT_NE(nullptr, bot->ai->squad);

    // Thrown ahead and down; the slope throws it back to the south.
    const Vector3 from{100.0f, 100.0f, 3.0f};
    const Vector3 velocity{10.0f, 0.0f, -6.0f};
    Projectile* grenade = world->projectiles.Spawn(7, &from, &velocity, 50.0f, thrower, nullptr);
    ASSERT_NE(nullptr, grenade);
    for (int i = 0; i < 120 && !grenade->stuck; ++i) world->Update(kFrame);
    ASSERT_TRUE(grenade->stuck) << "it never met the ground";
    for (int i = 0; i < 5; ++i) world->Update(kFrame);
    const Vector3 lastStep = FlatUnit(Vector3{grenade->motion.previousPosition.x - grenade->motion.position.x,
                                              grenade->motion.previousPosition.y - grenade->motion.position.y, 0.0f});
    const Vector3 fromThrower =
        FlatUnit(Vector3{from.x - grenade->motion.position.x, from.y - grenade->motion.position.y, 0.0f});
    ASSERT_LT(lastStep.x * fromThrower.x + lastStep.y * fromThrower.y, 0.95f) << "the bounce turned it";

    Attack hit;
    hit.position = bot->motion.position;
    hit.amount = 5.0f;
    hit.source = grenade;
    bot->TakeDamage(hit);
    ASSERT_NE(0, bot->ai->moveFlags & kBotAlerted);
    EXPECT_NEAR(fromThrower.x, bot->ai->alertDir.x, 1e-3f);
    EXPECT_NEAR(fromThrower.y, bot->ai->alertDir.y, 1e-3f);
    EXPECT_EQ(0.0f, bot->ai->alertDir.z);
}

}  // namespace
