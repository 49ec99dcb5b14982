// The vehicle pass: sub-step plans, the jeep resting, driving, braking,
// steering and climbing on built ground, and the contact solver's give-up
// and its guards.
#include <cmath>
#include <functional>

#include "core/math/matrix.h"
#include "world/collision/vehicle_pass.h"
#include "world/generic_object.h"
#include "world/vehicle.h"
#include "world_fixture.h"

namespace {

TEST(VehicleSubSteps, FrameStepsSplitIntoFixedSubSteps) {
    // A full sub-step is 0.03 long and the remainder goes last, so 0.1 gives three full ones and
    // 0.01. An exact 0.03 still gets a second sub-step of length 0. In water 0.1 shrinks to
    // 0.03333, which is 0.03 + 0.00333 and then zeros. Zero, negative and NaN times give one
    // sub-step of 0.
    const struct {
        float dt;
        bool water;
        std::vector<float> expected;
    } cases[] = {
        {0.1f, false, {0.03f, 0.03f, 0.03f, 0.01f}},
        {0.25f, false, {0.03f, 0.03f, 0.03f, 0.01f}},  // cut to 0.1 first
        {0.1f, true, {0.03f, 0.0033333f, 0.0f, 0.0f}},  // water covers a third
        {1.0f / 60.0f, false, {1.0f / 60.0f}},
        {0.03f, false, {0.03f, 0.0f}},
        {0.05f, false, {0.03f, 0.02f}},
        {0.0f, false, {0.0f}},
        {-1.0f, false, {0.0f}},
        {std::nanf(""), false, {0.0f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dt << (c.water ? " in water" : ""));
        const std::vector<float> steps = VehicleSubStepLengths(c.dt, c.water);
        // The count depends on the frame time alone, without the water flag. That is why the water
        // plan is padded with zeros to four entries instead of being shorter.
        EXPECT_EQ(static_cast<int>(steps.size()), VehicleSubStepCount(c.dt));
        // Fatal, because the loop below indexes the expected list by the length of the real one.
        ASSERT_EQ(steps.size(), c.expected.size());
        for (size_t i = 0; i < steps.size(); ++i) EXPECT_NEAR(steps[i], c.expected[i], 1e-5f) << "sub-step " << i;
    }
}

// Ground of 100 x 100 around the origin rising by slope along y, and the
// jeep standing on it.
class VehiclePassTest : public WorldTest {
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without the
    // linked jeep model.
    void SetUp() override {
        WorldTest::SetUp();
        ASSERT_TRUE(LinkTreeData({"models/vehicles"}, {"models/vehicles/jeep.mbm"}));
    }

    void BuildGround(float slope) {
        // The slope is captured by value, since the lambda is stored in m_profile and called long
        // after this function has returned.
        m_profile = [slope](float y) { return slope * y; };
        BuildProfile();
    }
    // Ground whose height follows profile(y).
    void BuildGround(std::function<float(float)> profile) {
        m_profile = std::move(profile);
        BuildProfile();
    }
    // Samples the profile at 21 x 21 points, 5 apart, and joins them with flat triangles. A bend
    // in the profile is met exactly only on a multiple of 5, as with the wall that starts at y =
    // 0; elsewhere GroundAt and the built ground would differ.
    void BuildProfile() {
        std::vector<Vector3> positions;
        std::vector<uint16_t> indices;
        const int n = 21;
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                const float x = -50.0f + 5.0f * static_cast<float>(i), y = -50.0f + 5.0f * static_cast<float>(j);
                positions.push_back(Vector3{x, y, m_profile(y)});
            }
        for (int j = 0; j + 1 < n; ++j)
            for (int i = 0; i + 1 < n; ++i) {
                // Each cell has its corners in the order a, b, c, d: a at the low end, b one step
                // along x, c diagonally opposite and d one step along y. The triangles a b c and a
                // c d run counterclockwise seen from above, so they face up. The highest index is
                // 440, well within 16 bits.
                const uint16_t a = static_cast<uint16_t>(j * n + i), b = static_cast<uint16_t>(a + 1),
                               c = static_cast<uint16_t>(a + n + 1), d = static_cast<uint16_t>(a + n);
                indices.insert(indices.end(), {a, b, c, a, c, d});
            }
        // Some tests build ground more than once, so the grid is emptied before it is built again.
        world->terrain.quadGrid.Clear();
        ASSERT_TRUE(world->terrain.quadGrid.Build(positions, indices, "test", -50, -50, 50, 50));
    }

    float GroundAt(const Vector3& p) const { return m_profile(p.y); }

    // The jeep with its wheels touching the ground, turned by yaw.
    Vehicle* PlaceJeep(float x, float y, float yaw) {
        const Vector3 p{x, y, m_profile(y) + 0.95f};
        Vehicle* jeep = world->CreateVehicle(0, &p, yaw);
        return jeep;
    }

    // Plays the game's frames at 60 per second: controls first, then the vehicle's own update,
    // then the pass over the world. Three seconds are about 180 frames.
    void Run(float seconds, Vehicle* jeep, float throttle = 0.0f, float steer = 0.0f) {
        const float dt = 1.0f / 60.0f;
        for (float t = 0.0f; t < seconds; t += dt) {
            // A throttle of 0 is not passed on at all, while the steer target is set every frame,
            // so a Run without steering asks for straight wheels again.
            if (throttle != 0.0f) jeep->SetThrottle(throttle);
            jeep->SetSteerTarget(steer);
            jeep->Update(dt);
            UpdateVehiclePass(*world, dt);
        }
    }

    // Flat by default, because calling an empty std::function would throw.
    std::function<float(float)> m_profile = [](float) { return 0.0f; };
};

bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
float Length(const Vector3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

TEST_F(VehiclePassTest, AJeepAtRestStaysAtRestOnSlopesItCanHold) {
    // The ground rises along y, so yaw 0 stands across the slope, 1.5708 points down it and
    // -1.5708 up it. The steepest, 0.25, is about 14 degrees.
    const struct {
        float slope;
        float yaw;
    } cases[] = {{0.0f, 0.0f}, {0.0f, 1.2f}, {0.1f, 0.0f}, {0.1f, 1.5708f}, {0.25f, 0.0f}, {0.25f, -1.5708f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "slope " << c.slope << " yaw " << c.yaw);
        BuildGround(c.slope);
        Vehicle* jeep = PlaceJeep(0.0f, 0.0f, c.yaw);
        const Vector3 start = jeep->body.position;
        Run(3.0f, jeep);
        const Vector3 end = jeep->body.position;
        EXPECT_LT(std::hypot(end.x - start.x, end.y - start.y), 0.3f) << "it does not roll or slide away";
        // Height is measured against the ground under the final position, not the start, so the
        // small drift allowed above does not count as sinking or lifting on a slope.
        EXPECT_NEAR(end.z - GroundAt(end), 0.95f, 0.15f) << "it stands on its wheels";
        EXPECT_LT(Length(jeep->body.velocity), 0.3f);
        // The value is 1 for a level jeep and falls with the cosine of its tilt; standing flat on
        // the 0.25 slope still leaves about 0.97.
        EXPECT_GT(jeep->body.orientation.m[8], 0.9f) << "upright";
        for (int w = 0; w < 4; ++w) EXPECT_TRUE(jeep->body.wheelOnGround[w]) << "wheel " << w;
        // A jeep left behind would still be in the world when the next case replaces the ground
        // and runs the pass.
        world->RemoveVehicle(jeep);
    }
}

TEST_F(VehiclePassTest, ADriverAcceleratesBrakesReversesAndSteers) {
    BuildGround(0.0f);
    // Yaw 0 heads along +x. Starting at -30 leaves 80 units of ground ahead before the edge at 50.
    Vehicle* jeep = PlaceJeep(-30.0f, -20.0f, 0.0f);
    jeep->SetOccupied();
    Run(4.0f, jeep, 1.0f);
    const Vector3 driven = jeep->body.position;
    EXPECT_GT(driven.x, -30.0f + 10.0f) << "full throttle along the heading";
    EXPECT_NEAR(driven.y, -20.0f, 1.0f) << "straight ahead";
    EXPECT_GT(jeep->body.velocity.x, 4.0f);
    EXPECT_NEAR(driven.z, 0.95f, 0.15f) << "on its wheels";

    // Kept so that braking is judged by the speed lost, at least 2 within a second, whatever speed
    // the jeep had reached.
    const float speed = jeep->body.velocity.x;
    Run(1.0f, jeep, -1.0f);
    EXPECT_LT(jeep->body.velocity.x, speed - 2.0f) << "reverse throttle brakes";
    Run(5.0f, jeep, -1.0f);
    EXPECT_LT(jeep->body.velocity.x, -0.5f) << "and then reverses";

    // Forward again with the wheel turned: the heading swings round.
    Run(3.0f, jeep, 1.0f);
    // The angle is taken after three seconds of forward throttle, so the reversing is over before
    // the wheel is turned. The 0.3 radians asked for below are about 17 degrees.
    const float before = std::atan2(jeep->body.heading.y, jeep->body.heading.x);
    Run(2.0f, jeep, 1.0f, 0.4f);
    const float after = std::atan2(jeep->body.heading.y, jeep->body.heading.x);
    EXPECT_GT(std::fabs(after - before), 0.3f) << "steering turns the jeep";
    EXPECT_GT(jeep->body.orientation.m[8], 0.8f);
    EXPECT_TRUE(Finite(jeep->body.position));
}

TEST_F(VehiclePassTest, ItClimbsAHillButNotACliff) {
    // A negative yaw turns towards +y, so a quarter turn this way faces up the rising ground.
    const float upHill = -1.5707963f;  // heading +y
    // A steady 14 degree climb from y = -40.
    BuildGround([](float y) { return 0.25f * (y + 40.0f); });
    Vehicle* jeep = PlaceJeep(0.0f, -40.0f, upHill);
    jeep->SetOccupied();
    Run(6.0f, jeep, 1.0f);
    // Four units of height at a slope of 0.25 mean at least 16 units driven along y.
    EXPECT_GT(jeep->body.position.z, 0.95f + 4.0f) << "it drove up the hill";
    EXPECT_NEAR(jeep->body.position.z - GroundAt(jeep->body.position), 0.95f, 0.3f);
    world->RemoveVehicle(jeep);

    // Flat ground up to a 70 degree wall at y = 0.
    BuildGround([](float y) { return y > 0.0f ? 2.75f * y : 0.0f; });
    jeep = PlaceJeep(0.0f, -30.0f, upHill);
    jeep->SetOccupied();
    Run(8.0f, jeep, 1.0f);
    // The wall rises 2.75 per unit, so at y = 2 the ground would already be 5.5 high. The limits
    // on height and y let the nose push against the foot but not the jeep go up, and the lower
    // limit on y rules out one that hardly left its start.
    EXPECT_LT(jeep->body.position.z, 3.0f) << "it did not climb the wall";
    EXPECT_LT(jeep->body.position.y, 2.0f);
    EXPECT_GT(jeep->body.position.y, -20.0f) << "it got to the wall";
    // Looser than in the other tests: 0.75 allows about 41 degrees of tilt, for a nose lifted by
    // the wall.
    EXPECT_GT(jeep->body.orientation.m[8], 0.75f);
}

TEST_F(VehiclePassTest, AnEmptyJeepRollsToAStop) {
    BuildGround(0.0f);
    Vehicle* jeep = PlaceJeep(-30.0f, 0.0f, 0.0f);
    // The speed is set directly and no throttle follows, so whatever slows the jeep comes from the
    // simulation itself.
    jeep->body.velocity = Vector3{8.0f, 0.0f, 0.0f};
    Run(6.0f, jeep);
    EXPECT_LT(Length(jeep->body.velocity), 0.3f);
    EXPECT_GT(jeep->body.position.x, -30.0f + 1.0f) << "it coasted before it stopped";
}

TEST_F(VehiclePassTest, ASolidObjectStopsAJeepDrivingIntoIt) {
    BuildGround(0.0f);
    ASSERT_TRUE(LinkTreeData({"models/objects"}, {"models/objects/bunker.mbm"}));
    const Vector3 at{0.0f, 0.0f, 0.0f};
    GenericObject* bunker = world->CreateGenericObject("data\\models\\objects\\bunker.mbm", &at, 0.0f);
    ASSERT_NE(bunker, nullptr);
    // Run updates the jeep alone, so the bunker's transform has to be brought up to date by hand.
    bunker->UpdateTransform();
    Vehicle* jeep = PlaceJeep(-15.0f, 0.0f, 0.0f);
    jeep->SetOccupied();
    Run(6.0f, jeep, 1.0f);
    // On open ground the driving test covers more than 10 units in 4 seconds and is then faster
    // than 4, so 6 seconds would carry the jeep past the origin, 15 units away.
    EXPECT_LT(jeep->body.position.x, 0.0f) << "the bunker stands in the way";
    EXPECT_TRUE(Finite(jeep->body.position));
}

TEST_F(VehiclePassTest, AContactTheSolverCannotResolveKeepsTheVehicleInPlace) {
    BuildGround(0.0f);
    Vehicle* jeep = PlaceJeep(0.0f, 0.0f, 0.0f);
    // A body no impulse can move falls into the ground: every iteration
    // finds the same contacts, and the sub-step is undone.
    jeep->body.mass = 0.0f;
    jeep->body.velocity = Vector3{0.0f, 0.0f, -3.0f};
    const Vector3 start = jeep->body.position;
    float unused = 0.0f;
    // Called directly, so that exactly one sub-step is seen. At a speed of -3 it would sink the
    // body by about 0.09 if it were not undone.
    StepVehicle(*world, 0.03f, *jeep, &unused);
    // Exact comparison on purpose: the old state has to be put back, and even a trace of gravity
    // left in the velocity would show.
    EXPECT_EQ(jeep->body.position.z, start.z);
    EXPECT_EQ(jeep->body.velocity.z, -3.0f);
    // The model follows the restored state.
    Vector3 wheel;
    jeep->GetWheelPosition(&wheel, kWheelFrontLeft);
    // The wheel point lies 0.45 below the body's position, so with the body at 0.95 it is at 0.5.
    // A model left at the undone position would be off by far more than the tolerance.
    EXPECT_NEAR(wheel.z, start.z - 0.45f, 1e-4f);
}

// A sub-step of length 0 (the frame's time already covered) moves nothing,
// but its solver still takes out the speed that drives the wheels into the
// ground.
TEST_F(VehiclePassTest, AZeroLengthSubStepStopsTheFallButMovesNothing) {
    BuildGround(0.0f);
    Vehicle* jeep = PlaceJeep(0.0f, 0.0f, 0.0f);
    jeep->body.velocity = Vector3{0.0f, 0.0f, -2.0f};
    const Vector3 start = jeep->body.position;
    float unused = 0.0f;
    // With no time passing, a velocity of -2 gives a displacement of 0, hence the exact
    // comparisons of position. Only the velocity may change.
    StepVehicle(*world, 0.0f, *jeep, &unused);
    EXPECT_EQ(jeep->body.position.x, start.x);
    EXPECT_EQ(jeep->body.position.y, start.y);
    EXPECT_EQ(jeep->body.position.z, start.z);
    EXPECT_GT(jeep->body.velocity.z, -0.5f) << "the wheels on the ground stop the fall";
    EXPECT_TRUE(Finite(jeep->body.velocity));
    EXPECT_TRUE(Finite(jeep->body.angularVelocity));
}

TEST_F(VehiclePassTest, BadForcesNeverPoisonTheBody) {
    BuildGround(0.0f);
    Vehicle* jeep = PlaceJeep(0.0f, 0.0f, 0.0f);
    // A NaN force, an infinite torque and a NaN wheel speed go in together. NaN survives any sum
    // or product it enters, so a single one let through would soon reach the position.
    jeep->body.timedForces.push_back(TimedVehicleForce{Vector3{0, 0, 0}, 1.0f, Vector3{std::nanf(""), 0, 0}});
    jeep->body.timedTorques.push_back(
        TimedVehicleForce{Vector3{0, 0, 0}, 1.0f, Vector3{0, std::numeric_limits<float>::infinity(), 0}});
    // This one is part of the body's own state and not a passing force, so ignoring it is not
    // enough: it has to be finite again by the end.
    jeep->body.rearWheelAngularVelocity = std::nanf("");
    Run(0.5f, jeep);
    EXPECT_TRUE(Finite(jeep->body.position));
    EXPECT_TRUE(Finite(jeep->body.velocity));
    EXPECT_TRUE(Finite(jeep->body.angularVelocity));
    EXPECT_TRUE(std::isfinite(jeep->body.rearWheelAngularVelocity));
}

TEST_F(VehiclePassTest, AVehicleFallenOutOfTheWorldIsLeftAlone) {
    BuildGround(0.0f);
    Vehicle* jeep = PlaceJeep(0.0f, 0.0f, 0.0f);
    const Vector3 deep{0.0f, 0.0f, -1500.0f};
    jeep->SetPosition(&deep);
    // A frame of 0.1 would be four sub-steps. Gravity in any of them would change the velocity
    // from 0, so the exact checks show that the vehicle was skipped altogether.
    UpdateVehiclePass(*world, 0.1f);
    EXPECT_EQ(jeep->body.position.z, -1500.0f);
    EXPECT_EQ(jeep->body.velocity.z, 0.0f);
}

}  // namespace
