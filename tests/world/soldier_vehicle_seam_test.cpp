// A soldier and the jeep of a sample battlefield: the player gets in with
// the use key, his seat carries him, his controls drive and steer it, and
// he gets out beside it; the bots see the jeep as cover and as something
// in the line of fire; a removed jeep leaves nobody pointing at it.
#include <cmath>

#include "control_frames.h"
#include "ai/bot_tables.h"
#include "ai/bot_vehicles.h"
#include "ai/soldier_bot.h"
#include "core/math/matrix.h"
#include "core/math/vector.h"
#include "gfx/models/model_node.h"
#include "soldier_fixture.h"
#include "world/game_camera.h"
#include "world/player_body.h"
#include "world/vehicle.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

float Flat(const Vector3& a, const Vector3& b) { return std::hypot(a.x - b.x, a.y - b.y); }
float Speed(const Vector3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

class SoldierVehicleTest : public SoldierTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(SoldierTest::SetUp());
        ASSERT_TRUE(LinkTreeData({"levels", "models/land", "models/objects", "models/vehicles"},
                                 {"models/land/greenvale.mbm", "models/vehicles/jeep.mbm"}));
        ASSERT_TRUE(world->LoadLevel("data\\levels\\land01.txt", LevelLoadMask::kAll)) << ProblemText();
        ASSERT_EQ(world->vehicles.size(), 1u);
        jeep = world->vehicles.front();
        ASSERT_TRUE(jeep->HasModel());
        player = world->GetLocalPlayer();
        ASSERT_NE(player, nullptr);
        g_GameCamera.SetWorld(world.get());
        // A still clock: every collision pass runs every frame, however slow
        // the machine (or the sanitizer) makes it.
        world->collision.SetClock([] { return 0u; });
        // The parked jeep settles on its wheels first.
        for (int i = 0; i < 60; ++i) world->Update(kFrame);
    }
    void TearDown() override {
        g_GameCamera.SetWorld(nullptr);
        SoldierTest::TearDown();
    }

    float Ground(const Vector3& p) {
        float z = -1e9f;
        world->terrain.GetHeightAt(p.x, p.y, &z, nullptr, nullptr);
        return z;
    }
    // Puts the soldier on the ground at the point, standing still.
    void StandAt(Soldier* s, Vector3 p) {
        ScopedLock hold(world->lock);
        p.z = Ground(p);
        s->SetPosition(&p);
        s->motion.velocity = Vector3{0.0f, 0.0f, 0.0f};
    }
    Vector3 DriverSeat() {
        ModelNode* seat = jeep->model.FindNode("Driver");
        Vector3 at{0.0f, 0.0f, 0.0f};
        if (seat) Matrix4GetTranslation(seat->GetWorldMatrix(), &at);
        return at;
    }
    // One frame of the game: the player's controls, then the world.
    void Frame(const ControlFrame& controls) {
        std::unique_ptr<PlayerBody> body = MakePlayerBody(player);
        g_GameCamera.ControlStep(*body, controls, kFrame);
        world->Update(kFrame);
    }
    // The player beside the jeep's hull, found in reach by his touch step.
    void WalkUpToTheJeep() {
        Vector3 hull;
        jeep->GetBodyPosition(&hull, 0);
        StandAt(player, Vector3{hull.x, hull.y - 2.5f, 0.0f});
        for (int i = 0; i < 10 && player->nearbyVehicle != jeep; ++i) Frame(ControlFrame{});
    }

    Vehicle* jeep = nullptr;
    Soldier* player = nullptr;
};

TEST_F(SoldierVehicleTest, ThePlayerGetsInDrivesSteersAndGetsOutBesideIt) {
    // Out of reach, the use key finds nothing to enter.
    StandAt(player, Vector3{jeep->body.position.x, jeep->body.position.y - 12.0f, 0.0f});
    Frame(ControlFrame{});
    EXPECT_EQ(player->nearbyVehicle, nullptr);
    Frame(Pressed({kControlUse}));
    EXPECT_EQ(player->vehicleMode, kOnFoot);

    WalkUpToTheJeep();
    ASSERT_EQ(player->nearbyVehicle, jeep) << "within three units of the hull";
    EXPECT_EQ(player->nearbySeat, 0) << "the only seat is the driver's";
    Frame(Pressed({kControlUse}));
    ASSERT_EQ(player->vehicleMode, kDriving);
    EXPECT_TRUE(jeep->IsOccupied());

    // The throttle key drives it; the driver sits in his seat all along.
    const Vector3 start = jeep->body.position;
    const Vector3 heading = jeep->body.heading;
    float seatGap = 0.0f;
    for (int i = 0; i < 180; ++i) {
        Frame(Held({kControlAhead}));
        seatGap = std::max(seatGap, std::sqrt(Vector3DistanceSquared(player->motion.position, DriverSeat())));
    }
    EXPECT_GT(jeep->body.throttleInput, 0.5f);
    const float along =
        (jeep->body.position.x - start.x) * heading.x + (jeep->body.position.y - start.y) * heading.y;
    EXPECT_GT(along, 8.0f) << "the jeep drove ahead";
    EXPECT_LT(seatGap, 1e-3f) << "the driver follows the seat";
    EXPECT_NEAR(player->motion.heading.x * jeep->body.heading.x + player->motion.heading.y * jeep->body.heading.y,
                1.0f, 1e-3f);
    EXPECT_LT(Flat(player->collision.sphereCentre, player->motion.position), 1.0f) << "his body sphere came along";

    // Steering from the soldier turns it.
    const float before = std::atan2(jeep->body.heading.y, jeep->body.heading.x);
    for (int i = 0; i < 90; ++i) {
        player->SetVehicleSteer(0.35f);
        player->SetVehicleThrottle(0.6f);
        world->Update(kFrame);
    }
    const float turned = std::remainder(std::atan2(jeep->body.heading.y, jeep->body.heading.x) - before, 6.2831853f);
    EXPECT_GT(std::fabs(turned), 0.15f);

    // Brake to a stop, then the use key again: out, lifted and jumping.
    for (int i = 0; i < 240 && Speed(jeep->body.velocity) > 0.3f; ++i) Frame(Held({kControlBack}));
    const Vector3 seat = player->motion.position;
    Frame(Pressed({kControlUse}));
    EXPECT_EQ(player->vehicleMode, kOnFoot);
    EXPECT_FALSE(jeep->IsOccupied());
    EXPECT_EQ(jeep->body.throttleInput, 0.0f);
    EXPECT_EQ(jeep->steeringTarget, 0.0f);
    EXPECT_GT(player->motion.position.z, seat.z + 1.0f);
    EXPECT_EQ(player->action, kActionLeaveVehicle);

    // He comes down near his seat, on the jeep's top or on the ground
    // beside it; his throttle no longer reaches the jeep.
    for (int i = 0; i < 120; ++i) Frame(ControlFrame{});
    EXPECT_LT(Flat(player->motion.position, seat), 5.0f);
    if (player->motion.onVehicle) {
        EXPECT_EQ(player->supportVehicle, jeep);
        EXPECT_GT(player->motion.position.z, Ground(player->motion.position) + 0.5f);
    } else {
        EXPECT_NEAR(player->motion.position.z, Ground(player->motion.position), 0.3f);
    }
    player->SetVehicleThrottle(1.0f);
    EXPECT_EQ(jeep->body.throttleInput, 0.0f);
}

TEST_F(SoldierVehicleTest, OnlyAnIdleDriverWorksTheControls) {
    WalkUpToTheJeep();
    ASSERT_EQ(player->nearbyVehicle, jeep);
    struct Case {
        const char* name;
        int mode;
        int action;
        bool reaches;
    } cases[] = {
        {"on foot", kOnFoot, kActionIdle, false},
        {"passenger", kPassenger, kActionIdle, false},
        {"driver getting in", kDriving, kActionEnterVehicle, false},
        {"idle driver", kDriving, kActionIdle, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        jeep->ClearControls();
        player->vehicleMode = c.mode;
        player->action = c.action;
        player->SetVehicleThrottle(0.8f);
        player->SetVehicleSteer(-0.25f);
        EXPECT_EQ(jeep->body.throttleInput, c.reaches ? 0.8f : 0.0f);
        EXPECT_EQ(jeep->steeringTarget, c.reaches ? -0.25f : 0.0f);
    }
    player->vehicleMode = kOnFoot;
    player->action = kActionIdle;

    // A passenger cannot get out; a driver who dies does, and frees the jeep.
    player->EnterVehicle();
    ASSERT_EQ(player->vehicleMode, kDriving);
    player->action = kActionIdle;
    player->SetVehicleThrottle(1.0f);
    Attack attack;
    attack.amount = 1000.0f;
    player->TakeDamage(attack);
    EXPECT_EQ(player->vehicleMode, kOnFoot);
    EXPECT_FALSE(jeep->IsOccupied());
    EXPECT_EQ(jeep->body.throttleInput, 0.0f);
}

TEST_F(SoldierVehicleTest, BotsSeeTheJeepAsCoverAndInTheLineOfFire) {
    std::vector<BotVehicleView> seen;
    GatherBotVehicles(world.get(), &seen);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].vehicle, jeep);
    EXPECT_EQ(seen[0].position.x, jeep->body.position.x);
    EXPECT_EQ(seen[0].position.y, jeep->body.position.y);
    EXPECT_GT(seen[0].radius, 1.5f) << "the jeep's collision sphere";
    EXPECT_LT(seen[0].radius, 6.0f);
    GatherBotVehicles(nullptr, &seen);
    EXPECT_TRUE(seen.empty());

    // A side-0 bot and a side-1 soldier either side of the jeep: the jeep
    // blocks the shot; moved off the line, it no longer does.
    Soldier* shooter = world->sides[0][1];
    Soldier* enemy = world->sides[1][0];
    ASSERT_NE(shooter->ai->squad, nullptr);
    const Vector3 centre = jeep->body.position;
    StandAt(shooter, Vector3{centre.x, centre.y - 12.0f, 0.0f});
    StandAt(enemy, Vector3{centre.x, centre.y + 12.0f, 0.0f});
    shooter->ai->target = enemy;
    auto clearShot = [&]() {
        const Vector3& a = shooter->motion.position;
        const Vector3& b = enemy->motion.position;
        const Vector3 to{b.x - a.x, b.y - a.y, b.z - a.z};
        const float distance = Speed(to);
        const Vector3 dir{to.x / distance, to.y / distance, to.z / distance};
        shooter->aimDirection = dir;
        return shooter->ai->HasClearShot(&to, BotWeaponKind::kMachineGun, dir.x, dir.y, dir.z, distance);
    };
    EXPECT_FALSE(clearShot()) << "the jeep stands between them";
    {
        ScopedLock hold(world->lock);
        jeep->body.position.x += 30.0f;
    }
    EXPECT_TRUE(clearShot()) << "nothing between them now";
}

TEST_F(SoldierVehicleTest, ARemovedJeepLeavesNobodyPointingAtIt) {
    WalkUpToTheJeep();
    ASSERT_EQ(player->nearbyVehicle, jeep);
    player->EnterVehicle();
    Soldier* bot = world->sides[0][1];
    bot->ai->cover = jeep;
    bot->ai->moveFlags |= kBotVehicleCover | kBotToHideSpot;
    bot->supportVehicle = jeep;
    bot->motion.onVehicle = 1;

    world->RemoveVehicle(jeep);
    EXPECT_TRUE(world->vehicles.empty());
    EXPECT_EQ(player->nearbyVehicle, nullptr);
    EXPECT_EQ(player->vehicleMode, kOnFoot);
    EXPECT_EQ(bot->ai->cover, nullptr);
    EXPECT_EQ(bot->ai->moveFlags & (kBotVehicleCover | kBotToHideSpot), 0);
    EXPECT_EQ(bot->supportVehicle, nullptr);
    EXPECT_EQ(bot->motion.onVehicle, 0);
    for (int i = 0; i < 30; ++i) Frame(Held({kControlAhead}));
    EXPECT_TRUE(player->IsAlive());
}

}  // namespace
