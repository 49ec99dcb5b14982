// The jeep of a sample battlefield comes to rest, played through the world
// with the player's controls at 60 and at 30 frames a second: parked where
// the level puts it, braked to a stop with the driver still in, and braked
// and left. Once stopped its body stays still, or rolls out the little
// speed it was left with, instead of shaking on the spot or driving off on
// its own. The scattered boulders and trees, the same on every run, keep
// clear of it.
#include <cmath>
#include <memory>
#include <ostream>
#include <string>

#include "control_frames.h"
#include "core/math/vector.h"
#include "open_scenery.h"
#include "soldier_fixture.h"
#include "world/game_camera.h"
#include "world/player_body.h"
#include "world/vehicle.h"

namespace {

float Flat(const Vector3& v) { return std::hypot(v.x, v.y); }

// How the body moved, frame to frame, after it stopped.
struct Stillness {
    float gain = 0.0f;   // horizontal speed above what it was left with (0.05 at least)
    float shake = 0.0f;  // change of the horizontal velocity from one frame to the next
    float spin = 0.0f;   // turn of its heading, per second
    float drift = 0.0f;  // horizontal distance from where it stopped
};

enum class Ending { Parked, StaysIn, GetsOut };
struct RestCase {
    const char* name;
    const char* level;
    Ending ending;
    int framesPerSecond;
    Stillness allowed;
};
void PrintTo(const RestCase& c, std::ostream* os) { *os << c.name; }

class VehicleSettleTest : public SoldierTest, public ::testing::WithParamInterface<RestCase> {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(SoldierTest::SetUp());
        ASSERT_TRUE(LinkTreeData({"levels", "models/land", "models/objects", "models/vehicles"},
                                 {"models/land/greenvale.mbm", "models/vehicles/jeep.mbm"}));
        ASSERT_TRUE(LoadWithOpenScenery(*world, GetParam().level)) << ProblemText();
        ASSERT_EQ(world->vehicles.size(), 1u);
        jeep = world->vehicles.front();
        ASSERT_TRUE(jeep->HasModel());
        player = world->GetLocalPlayer();
        ASSERT_NE(player, nullptr);
        g_GameCamera.SetWorld(world.get());
        // Every collision pass runs every frame, however slow the machine.
        world->collision.SetClock([] { return 0u; });
        frame = 1.0f / static_cast<float>(GetParam().framesPerSecond);
    }
    void TearDown() override {
        EXPECT_TRUE(scenery);
        g_GameCamera.SetWorld(nullptr);
        SoldierTest::TearDown();
    }

    int Frames(float seconds) const { return static_cast<int>(std::lround(seconds / frame)); }
    // One frame of the game: the player's controls, then the world.
    void Frame(const ControlFrame& controls) {
        std::unique_ptr<PlayerBody> body = MakePlayerBody(player);
        g_GameCamera.ControlStep(*body, controls, frame);
        world->Update(frame);
        if (scenery) scenery = ClearOfScenery(*world, *jeep);
    }
    void Drive(const ControlFrame& controls, float seconds) {
        for (int i = Frames(seconds); i > 0; --i) Frame(controls);
    }
    float Ahead() const {
        return jeep->body.velocity.x * jeep->body.heading.x + jeep->body.velocity.y * jeep->body.heading.y;
    }

    // The player walks up to the jeep and gets in with the use key.
    void GetIn() {
        Vector3 hull;
        jeep->GetBodyPosition(&hull, 0);
        {
            ScopedLock hold(world->lock);
            Vector3 at{hull.x, hull.y - 2.5f, 0.0f};
            world->terrain.GetHeightAt(at.x, at.y, &at.z, nullptr, nullptr);
            player->SetPosition(&at);
            player->motion.velocity = Vector3{0.0f, 0.0f, 0.0f};
        }
        for (int i = 0; i < 10 && player->nearbyVehicle != jeep; ++i) Frame(ControlFrame{});
        ASSERT_EQ(player->nearbyVehicle, jeep);
        Frame(Pressed({kControlUse}));
        ASSERT_EQ(player->vehicleMode, kDriving);
    }

    // Ahead, a bend to the left, then the back key (which drives it
    // backward) until it no longer rolls forward.
    void DriveAndStop() {
        Drive(Held({kControlAhead}), 2.0f);
        Drive(Held({kControlAhead, kControlLeft}), 1.0f);
        ASSERT_GT(Ahead(), 5.0f) << "the jeep did not get going";
        for (int i = Frames(6.0f); i > 0 && Ahead() > 0.0f; --i) Frame(Held({kControlBack}));
        ASSERT_LE(Ahead(), 0.0f) << "the back key did not stop it";
        ASSERT_LT(Flat(jeep->body.velocity), 0.3f);
    }

    // Watches the body for the seconds, the controls left alone.
    Stillness Watch(float seconds) {
        const float left = std::max(Flat(jeep->body.velocity), 0.05f);
        const Vector3 start = jeep->body.position;
        Vector3 before = start;
        Vector3 velocity{0.0f, 0.0f, 0.0f};
        float heading = std::atan2(jeep->body.heading.y, jeep->body.heading.x);
        Stillness still;
        for (int i = 0; i < Frames(seconds); ++i) {
            Frame(ControlFrame{});
            const Vector3 now = jeep->body.position;
            const Vector3 step{(now.x - before.x) / frame, (now.y - before.y) / frame, 0.0f};
            const float turned = std::atan2(jeep->body.heading.y, jeep->body.heading.x);
            still.gain = std::max(still.gain, Flat(step) - left);
            const Vector3 change{step.x - velocity.x, step.y - velocity.y, 0.0f};
            if (i > 0) still.shake = std::max(still.shake, Flat(change));
            still.spin = std::max(still.spin, std::fabs(std::remainder(turned - heading, 6.2831853f)) / frame);
            still.drift = std::max(still.drift, Flat(Vector3{now.x - start.x, now.y - start.y, 0.0f}));
            before = now;
            velocity = step;
            heading = turned;
        }
        return still;
    }

    Vehicle* jeep = nullptr;
    Soldier* player = nullptr;
    float frame = 1.0f / 60.0f;
    // The first time the scenery came within reach of the jeep, if it did.
    ::testing::AssertionResult scenery = ::testing::AssertionSuccess();
};

TEST_P(VehicleSettleTest, TheJeepStaysStillOnceItHasStopped) {
    const RestCase& c = GetParam();
    // The jeep drops onto its wheels where the level puts it.
    Drive(ControlFrame{}, 1.0f);
    if (c.ending != Ending::Parked) {
        ASSERT_NO_FATAL_FAILURE(GetIn());
        ASSERT_NO_FATAL_FAILURE(DriveAndStop());
        if (c.ending == Ending::GetsOut) {
            Frame(Pressed({kControlUse}));
            ASSERT_EQ(player->vehicleMode, kOnFoot);
            ASSERT_FALSE(jeep->IsOccupied());
        }
    }
    const Stillness still = Watch(5.0f);
    EXPECT_LT(still.gain, c.allowed.gain) << "it sped up on its own";
    EXPECT_LT(still.shake, c.allowed.shake) << "it shook";
    EXPECT_LT(still.spin, c.allowed.spin) << "it turned on the spot";
    EXPECT_LT(still.drift, c.allowed.drift) << "it rolled away";
    if (c.ending == Ending::StaysIn) {
        EXPECT_EQ(player->vehicleMode, kDriving);
    }
}

constexpr const char* kFlat = "data\\levels\\land01.txt";
// Its jeep stands on a slope of about 18 degrees, nose down.
constexpr const char* kSlope = "data\\levels\\land02.txt";
constexpr Stillness kStill{0.05f, 0.05f, 0.02f, 0.3f};
// On the slope each settling bounce of the wheels on the ground pushes the
// body a little downhill, which the tyres take out again in the next step.
constexpr Stillness kStillOnASlope{0.15f, 0.2f, 0.1f, 0.5f};

INSTANTIATE_TEST_SUITE_P(
    Endings, VehicleSettleTest,
    ::testing::Values(RestCase{"Parked60", kFlat, Ending::Parked, 60, kStill},
                      RestCase{"Parked30", kFlat, Ending::Parked, 30, kStill},
                      RestCase{"StaysIn60", kFlat, Ending::StaysIn, 60, kStill},
                      RestCase{"StaysIn30", kFlat, Ending::StaysIn, 30, kStill},
                      RestCase{"GetsOut60", kFlat, Ending::GetsOut, 60, kStill},
                      RestCase{"GetsOut30", kFlat, Ending::GetsOut, 30, kStill},
                      RestCase{"ParkedOnASlope60", kSlope, Ending::Parked, 60, kStillOnASlope},
                      RestCase{"ParkedOnASlope30", kSlope, Ending::Parked, 30, kStillOnASlope},
                      RestCase{"GetsOutOnASlope60", kSlope, Ending::GetsOut, 60, kStillOnASlope},
                      RestCase{"GetsOutOnASlope30", kSlope, Ending::GetsOut, 30, kStillOnASlope}),
    [](const ::testing::TestParamInfo<RestCase>& info) { return std::string(info.param.name); });

}  // namespace
