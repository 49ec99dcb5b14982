// The game camera's maths: look response, pitch limits, sway, camera goal
// per stance, steering and the weapon springs; and its reset and shake.
#include <gtest/gtest.h>

#include <cmath>

#include "gfx/camera/camera_pair.h"
#include "world/game_camera.h"
#include "world/local_player.h"
#include "world_fixture.h"

namespace {

constexpr float kPi = 3.14159265358979f;

// Angles are in radians: yaw grows from +x towards +y, and pitch is positive upwards. Neither
// needs a unit vector.
float Yaw(const Vector3& v) { return std::atan2(v.y, v.x); }
float Pitch(const Vector3& v) { return std::atan2(v.z, std::sqrt(v.x * v.x + v.y * v.y)); }

// Doubling the move from 5 to 10 must turn the view four times as far. Squaring alone would lose
// the sign, so the mirrored move of -5 is checked as well.
TEST(GameCameraMathTest, TurnIsQuadraticInTheMouseMove) {
    const Vector3 ahead{1.0f, 0.0f, 0.0f};
    for (bool firstPerson : {false, true}) {
        SCOPED_TRACE(firstPerson ? "first person" : "third person");
        const float five = Yaw(TurnViewDirection(ahead, 5.0f, 0.0f, firstPerson));
        const float ten = Yaw(TurnViewDirection(ahead, 10.0f, 0.0f, firstPerson));
        EXPECT_NEAR(4.0f, ten / five, 1e-3f);
        // A move to the right turns the view negatively about z.
        EXPECT_LT(five, 0.0f);
        EXPECT_NEAR(-five, Yaw(TurnViewDirection(ahead, -5.0f, 0.0f, firstPerson)), 1e-6f);
    }
    // The expected yaw is the move squared times two factors for the view mode: 25 x 0.08 x
    // 0.00025 = 0.0005 in third person, and 25 x 0.05 x 0.00075 = 0.0009375 in first person.
    EXPECT_NEAR(-25.0f * 0.08f * 0.00025f, Yaw(TurnViewDirection(ahead, 5.0f, 0.0f, false)), 1e-6f);
    EXPECT_NEAR(-25.0f * 0.05f * 0.00075f, Yaw(TurnViewDirection(ahead, 5.0f, 0.0f, true)), 1e-6f);
}

TEST(GameCameraMathTest, PitchStopsShortOfTheLimit) {
    struct Case {
        bool firstPerson;
        float dy;
        float limit;
    };
    const Case cases[] = {
        {false, -5000.0f, kPi / 6.0f - 0.01f},  // up
        {false, 5000.0f, -(kPi / 6.0f - 0.01f)},
        {true, -5000.0f, kPi / 3.0f - 0.01f},
        {true, 5000.0f, -(kPi / 3.0f - 0.01f)},
    };
    for (const Case& c : cases) {
        Vector3 view{1.0f, 0.0f, 0.0f};
        // Repeating the huge move shows that the view stays at the limit, neither creeping past it
        // nor flipping over.
        for (int i = 0; i < 5; ++i) view = TurnViewDirection(view, 0.0f, c.dy, c.firstPerson);
        EXPECT_NEAR(c.limit, Pitch(view), 1e-4f) << "first person " << c.firstPerson << " dy " << c.dy;
        EXPECT_NEAR(1.0f, std::sqrt(view.x * view.x + view.y * view.y + view.z * view.z), 1e-5f);
    }
}

TEST(GameCameraMathTest, SwayFollowsTheLookMovementSign) {
    const float moves[] = {-40.0f, -3.0f, -0.5f, 0.5f, 3.0f, 40.0f};
    for (float dy : moves) {
        float side = 0.0f, up = 0.0f;
        // The sideways move is twice dy and so has its sign, which lets both sway amounts be
        // checked against dy. The moves run from half a unit to 40 to cover the sign near zero as
        // well as the bounds of 1 up and 3 sideways.
        LookSwayAmounts(dy * 2.0f, dy, &side, &up);
        EXPECT_GT(up * dy, 0.0f) << dy;
        EXPECT_LE(std::fabs(up), 1.0f);
        EXPECT_LE(std::fabs(side), 3.0f);
        EXPECT_GT(side * dy, 0.0f);
    }
}

TEST(GameCameraMathTest, CameraGoalPerStance) {
    const Vector3 player{10.0f, 20.0f, 5.0f};
    struct Case {
        const char* name;
        Vector3 view;
        CameraStance stance;
        Vector3 expected;
    };
    // With the player at (10, 20, 5), the level goals lie 6 back and 2.7 up on foot, 1.5 back and
    // 2 up in first person, and 9 back and 3.7 up when driving. The distance back in first person
    // follows the horizontal heading at full length: a view with y of 0.6 still gives 20 - 1.5 =
    // 18.5. Straight down on foot, the height is 5 + 2.7 + 8 = 15.7.
    const Case cases[] = {
        {"third person, level", {1.0f, 0.0f, 0.0f}, CameraStance::OnFoot, {4.0f, 20.0f, 7.7f}},
        {"first person, level", {1.0f, 0.0f, 0.0f}, CameraStance::FirstPerson, {8.5f, 20.0f, 7.0f}},
        {"driving", {0.0f, 1.0f, 0.0f}, CameraStance::Driving, {10.0f, 11.0f, 8.7f}},
        // Straight down in third person: 6 forward and 8 up blend in fully.
        {"third person, down", {0.0f, 0.0f, -1.0f}, CameraStance::OnFoot, {10.0f, 20.0f, 15.7f}},
        // Looking down in first person lowers by (1 + nz) x 0.35.
        {"first person, half down", {0.0f, 0.6f, -0.8f}, CameraStance::FirstPerson, {10.0f, 18.5f, 7.28f}},
    };
    for (const Case& c : cases) {
        const Vector3 g = CameraGoal(player, c.view, c.stance);
        EXPECT_NEAR(c.expected.x, g.x, 1e-3f) << c.name;
        EXPECT_NEAR(c.expected.y, g.y, 1e-3f) << c.name;
        EXPECT_NEAR(c.expected.z, g.z, 1e-3f) << c.name;
    }
}

TEST(GameCameraMathTest, SteeringFromTheViewAngle) {
    const Vector3 heading{1.0f, 0.0f, 0.0f};
    struct Case {
        float angle;
        float steer;
    };
    // Steering is the angle over a quarter of pi, held at 1 beyond that. At pi/16 this would be
    // 0.25, and the damping makes it 0.025; pi/8 is already past the damped range and gives the
    // full 0.5.
    const Case cases[] = {
        {0.0f, 0.0f},
        {kPi / 8.0f, 0.5f},
        {kPi / 4.0f, 1.0f},
        {kPi / 2.0f, 1.0f},
        {-kPi / 8.0f, -0.5f},
        {kPi / 16.0f, 0.025f},  // small angles are damped ten times
    };
    for (const Case& c : cases) {
        // The downward z shows that the pitch of the view has no effect on the steering.
        const Vector3 view{std::cos(c.angle), std::sin(c.angle), -0.2f};
        EXPECT_NEAR(c.steer, SteerFromView(heading, view), 1e-4f) << c.angle;
    }
}

TEST(GameCameraMathTest, WeaponSpringsReturnToRestAndStayNearIt) {
    WeaponSprings springs;
    const Vector3 rest{1.0f, 2.0f, 3.0f};
    // The kick points along -x, so the first step must move the weapon to a smaller x than its
    // rest point.
    springs.impulse[2] = Vector3{-200.0f, 0.0f, 0.0f};  // a rocket's recoil
    const Vector3 kicked = StepWeaponSprings(&springs, rest, 0.016f);
    const float d = std::sqrt((kicked.x - rest.x) * (kicked.x - rest.x) + (kicked.y - rest.y) * (kicked.y - rest.y) +
                              (kicked.z - rest.z) * (kicked.z - rest.z));
    EXPECT_GT(d, 0.0f);
    // The weapon may stray at most 0.3 from rest however strong the impulse; the small extra
    // allows for float rounding.
    EXPECT_LE(d, 0.3f + 1e-5f);
    EXPECT_LT(kicked.x, rest.x);
    EXPECT_EQ(0.0f, springs.impulse[2].x) << "impulses are used once";
    Vector3 w = kicked;
    // 600 steps of 0.016 are 9.6 seconds, time enough for the springs to settle. This relies on
    // the impulse having been cleared by the first step.
    for (int i = 0; i < 600; ++i) w = StepWeaponSprings(&springs, rest, 0.016f);
    EXPECT_NEAR(rest.x, w.x, 0.01f);
    EXPECT_NEAR(rest.y, w.y, 0.01f);
}

TEST(GameCameraTest, ResetPlacesCameraZeroAndClearsThePlayer) {
    CameraPair pair;
    GameCamera camera;
    // The cameras must be set before Reset, which places camera zero. The fields changed next
    // differ from their reset values, so the checks on them cannot pass by default.
    camera.SetCameras(&pair);
    camera.viewMode = kViewFirstPerson;
    camera.deathTimer = 2.0f;
    camera.SetPlayerControl(false);
    camera.Reset();
    EXPECT_TRUE(camera.playerControl);
    EXPECT_TRUE(g_PlayerControlEnabled);
    EXPECT_EQ(kViewThirdPerson, camera.viewMode);
    EXPECT_EQ(0.0f, camera.deathTimer);
    EXPECT_EQ(nullptr, camera.target);
    EXPECT_EQ(nullptr, g_LocalPlayer);
    // Position and target are read without any update in between, so Reset has to place them at
    // once instead of easing towards them.
    const Vector3* p = pair.GetCamera(0)->GetPosition();
    EXPECT_EQ(10.0f, p->x);
    EXPECT_EQ(1.0f, p->z);
    EXPECT_EQ(0.0f, pair.GetCamera(0)->GetTarget()->x);
}

// The amount counts in hundredths: 150 gives 1.5, while 5 would give 0.05 and is raised to 0.2.
TEST(GameCameraTest, ShakeIsAtLeastTwentyHundredths) {
    GameCamera camera;
    const struct {
        int amount;
        float shake;
    } cases[] = {{0, 0.2f}, {5, 0.2f}, {20, 0.2f}, {150, 1.5f}};
    for (const auto& c : cases) {
        // Cleared for each case so that the shake of the case before cannot carry over.
        camera.shake = 0.0f;
        camera.AddShake(c.amount, nullptr);
        EXPECT_NEAR(c.shake, camera.shake, 1e-6f) << c.amount;
    }
}

// After the death view, with no soldier of the player's side to take over:
// an objective game is lost (the HUD takes that once); a Slayer game keeps
// looking for one.
class GameCameraDeathTest : public WorldTest {};

TEST_F(GameCameraDeathTest, AnObjectiveGameWithNobodyToTakeOverIsOverOnce) {
    const struct {
        int gameType;
        bool over;
    } cases[] = {{kGameTypeObjective, true}, {kGameTypeSlayer, false}};
    for (const auto& c : cases) {
        world->descriptor.gameType = c.gameType;
        GameCamera camera;
        camera.SetWorld(world.get());
        // The update of 0.02 is longer than the 0.01 left, so the death view runs out within this
        // single call.
        camera.deathTimer = 0.01f;
        camera.Update(0.02f);
        EXPECT_EQ(c.over, camera.TakeGameOver()) << c.gameType;
        EXPECT_FALSE(camera.TakeGameOver()) << "taken once";
        // In the objective game the timer stays run out; in Slayer it must be above zero again,
        // which is what brings the next attempt.
        EXPECT_EQ(c.over, camera.deathTimer <= 0.0f) << "a Slayer game tries again later";
    }
}

}  // namespace
