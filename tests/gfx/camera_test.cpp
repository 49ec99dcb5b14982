// Camera motion: the spring and the glide tables, drift, move-to, the
// current camera and its debug override, and the debug and free cameras
// flown with scripted keys and mouse.
#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include "core/debug/debug_states.h"
#include "core/input/keyboard.h"
#include "core/input/mouse.h"
#include "core/math/matrix.h"
#include "core/math/vector.h"
#include "core/screens/screen_stack.h"
#include "gfx/camera/camera_pair.h"
#include "gfx/camera/debug_camera.h"
#include "gfx/camera/free_camera.h"
#include "gfx_test_support.h"
#include "platform/fake/fake_input.h"

namespace {

constexpr float kPi = 3.14159265f;

void ExpectVector(const Vector3& v, float x, float y, float z, float tolerance = 1e-4f) {
    EXPECT_NEAR(v.x, x, tolerance);
    EXPECT_NEAR(v.y, y, tolerance);
    EXPECT_NEAR(v.z, z, tolerance);
}

class CameraTest : public NullDeviceTest {
protected:
    void SetUp() override {
        NullDeviceTest::SetUp();
        if (HasFatalFailure()) return;
        FakeInputReset();
        ASSERT_TRUE(InputInitKeyboard(nullptr, nullptr, false));
        ASSERT_TRUE(InputInitMouse(nullptr, true));
        InputSetCursorPosition(512, 384, true, true);
        DebugStateValue(DebugState::DebugCam) = false;
        DebugStateValue(DebugState::Fast) = false;
    }
    void TearDown() override {
        InputReleaseMouse();
        InputReleaseKeyboard();
        FakeInputReset();
        DebugStateValue(DebugState::DebugCam) = false;
        DebugStateValue(DebugState::Fast) = false;
        NullDeviceTest::TearDown();
    }
    static void Hold(int dik, bool down) {
        FakeInputSetKey(dik, down);
        InputPollKeyboard();
    }
};

TEST_F(CameraTest, SnapSetsTheCurrentValueAndStopsIt) {
    SmoothCamera camera;
    camera.SetPosition({10, 0, 0}, false);
    ExpectVector(*camera.GetPosition(), 0, 0, 0);
    ExpectVector(camera.GetPositionGoal(), 10, 0, 0);
    camera.SetPosition({5, 5, 5}, true);
    ExpectVector(*camera.GetPosition(), 5, 5, 5);
    ExpectVector(camera.GetPositionVelocity(), 0, 0, 0);
    camera.SetUp({0, 0, 2}, false);
    ExpectVector(camera.GetUpGoal(), 0, 0, 1);
    camera.SetUp({0, 0, 2}, true);
    ExpectVector(*camera.GetUp(), 0, 0, 1);
    // Defaults.
    SpringCamera spring;
    ExpectVector(*spring.GetTarget(), 0, 0, 10);
    ExpectVector(*spring.GetUp(), 1, 0, 0);
    SpringCamera made({1, 2, 3}, {4, 5, 6}, {0, 3, 0});
    ExpectVector(*made.GetUp(), 0, 1, 0);
    ExpectVector(*made.GetPosition(), 1, 2, 3);
}

TEST_F(CameraTest, SmoothCameraGlidesAtTableSpeeds) {
    const struct {
        float distance, speed;
    } table[] = {{0.0f, 0.0f}, {2.5f, 4.0f}, {7.5f, 16.0f}, {20.0f, 40.0f}, {45.0f, 200.0f}, {50.0f, 300.0f},
                 {100.0f, 300.0f}};
    for (const auto& row : table) EXPECT_NEAR(SmoothCameraGlideSpeed(row.distance), row.speed, 1e-3f) << row.distance;
    EXPECT_NEAR(SmoothCameraUpGlideSpeed(1.0f), 0.5f, 1e-6f);
    EXPECT_NEAR(SmoothCameraUpGlideSpeed(5.0f), 1.0f, 1e-6f);

    SmoothCamera camera;
    camera.SetPosition({100, 0, 0}, false);
    camera.Update(0.01f, false, true);
    EXPECT_NEAR(camera.GetPosition()->x, 3.0f, 1e-4f);  // 300 units per second

    SmoothCamera near;
    near.SetPosition({7.5f, 0, 0}, false);
    near.Update(0.1f, false, true);
    EXPECT_NEAR(near.GetPosition()->x, 1.6f, 1e-4f);  // 16 units per second

    // Snaps exactly when the rest is below speed x dt (0.16 units per second at 0.1).
    SmoothCamera snap;
    snap.SetPosition({0.1f, 0, 0}, false);
    snap.Update(1.0f, false, true);
    EXPECT_EQ(snap.GetPosition()->x, 0.1f);
}

TEST_F(CameraTest, DriftMovesPositionAndTargetButNotUp) {
    SmoothCamera camera;
    camera.SetDrift({1, 0, 0});
    for (int i = 0; i < 10; ++i) camera.Update(0.1f, true, true);
    ExpectVector(*camera.GetPosition(), 1, 0, 0);
    ExpectVector(*camera.GetTarget(), 1, 0, 10);
    ExpectVector(camera.GetPositionGoal(), 1, 0, 0);
    ExpectVector(*camera.GetUp(), 1, 0, 0);

    // Within 0.0001 of the goal: no glide, but the drift still applies.
    SmoothCamera close;
    close.SetPosition({0.00005f, 0, 0}, false);
    close.SetDrift({0, 2, 0});
    close.Update(0.5f, false, true);
    ExpectVector(*close.GetPosition(), 0, 1, 0, 1e-6f);
    Vector3 drift;
    EXPECT_EQ(close.GetDrift(&drift)->y, 2.0f);
}

TEST_F(CameraTest, MoveToArrivesAndStops) {
    SmoothCamera camera;
    camera.MoveTo({10, 0, 0}, 4.0f);
    ExpectVector(*camera.GetMoveDestination(), 10, 0, 0);
    camera.Update(3.0f, false, true);  // 12 units of travel > 10: arrives
    ExpectVector(*camera.GetPosition(), 10, 0, 0);
    ExpectVector(camera.GetPositionGoal(), 10, 0, 0);
    EXPECT_EQ(camera.GetMoveSpeed(), 0.0f);
    // Short of the destination the current position moves but not its goal,
    // so the glide takes it back toward the goal in the same step.
    SmoothCamera partial;
    partial.MoveTo({100, 0, 0}, 1.0f);
    partial.Update(0.1f, false, true);
    ExpectVector(partial.GetPositionGoal(), 0, 0, 0);
    EXPECT_EQ(partial.GetMoveSpeed(), 1.0f);
    // 0.1 units toward the destination, then 0.1 s of glide at 0.16 units
    // per second (the speed 0.1 units from the goal) back toward the goal.
    ExpectVector(*partial.GetPosition(), 0.1f - 0.016f, 0, 0, 1e-6f);
}

TEST_F(CameraTest, SpringCurvesAndSpringMotion) {
    const struct {
        float distance, pull;
    } pulls[] = {{0.01f, 0.0f}, {1.0f, 1.0f}, {2.5f, 0.875f}, {16.0f, 0.5f}, {100.0f, 0.3f}, {-1.0f, 1.0f}};
    for (const auto& p : pulls) EXPECT_NEAR(SpringCurvePull(p.distance), p.pull, 1e-5f) << p.distance;
    EXPECT_NEAR(SpringCurveSpeed(1.0f, 0.2f), 0.3f, 1e-6f);
    EXPECT_NEAR(SpringCurveSpeed(10.0f, -1.0f), 5.0f, 1e-5f);
    EXPECT_NEAR(SpringCurveSpeed(100.0f, 0.0f), 40.0f, 1e-6f);

    SpringCamera camera;
    camera.SetPosition({10, 0, 0}, false);
    float farthest = 0.0f;
    for (int i = 0; i < 3000; ++i) {
        camera.Update(0.01f, false, true);
        farthest = std::max(farthest, camera.GetPosition()->x);
    }
    EXPECT_NEAR(camera.GetPosition()->x, 10.0f, 0.05f);
    EXPECT_LT(farthest, 10.5f);
    EXPECT_NEAR(Vector3Length(*camera.GetUp()), 1.0f, 1e-5f);
}

TEST_F(CameraTest, MakeCurrentSetsTheViewAndTheCurrentCamera) {
    auto camera = std::make_unique<SmoothCamera>();
    camera->SetPosition({0, -10, 0}, true);
    camera->SetTarget({0, 0, 0}, true);
    camera->SetUp({0, 0, 1}, true);
    Matrix4 translate;
    Matrix4Identity(&translate);
    translate.m[3] = 5.0f;
    camera->MakeCurrent(&translate, true);
    EXPECT_EQ(GetCurrentCamera(), camera.get());
    Matrix4 view, expected, look;
    GfxGetViewMatrix(&view);
    camera->BuildViewMatrix(&look);
    Matrix4Multiply(&expected, translate, look);
    EXPECT_TRUE(Matrix4Equals(view, expected, 1e-5f));

    Vector3 v;
    ExpectVector(*camera->GetLookDirection(&v), 0, 1, 0);
    ExpectVector(*camera->GetRight(&v), 1, 0, 0);
    ExpectVector(*camera->GetTrueUp(&v), 0, 0, 1);
    float yaw, pitch;
    camera->GetAngles(&yaw, &pitch);
    EXPECT_NEAR(yaw, kPi / 2, 1e-5f);
    EXPECT_NEAR(pitch, 0.0f, 1e-6f);
    ViewDirectionToAngles({0, -1, -1}, &yaw, &pitch);
    EXPECT_NEAR(yaw, 1.5f * kPi, 1e-5f);
    EXPECT_NEAR(pitch, 2 * kPi - kPi / 4, 1e-5f);

    camera.reset();  // the current camera is gone: none is current
    EXPECT_EQ(GetCurrentCamera(), nullptr);
}

TEST_F(CameraTest, DebugCameraOverridesWhileDebugcamIsOn) {
    CameraPair pair;
    EXPECT_TRUE(pair.IsActive(0));
    EXPECT_FALSE(pair.IsActive(1));
    pair.MakeCurrent(nullptr);
    EXPECT_EQ(GetCurrentCamera(), pair.GetCamera(0));
    pair.Activate(1);
    pair.MakeCurrent(nullptr);
    EXPECT_EQ(GetCurrentCamera(), pair.GetCamera(1));

    DebugStateValue(DebugState::DebugCam) = true;
    g_LastFrameTime = 0.0f;
    pair.Update(0.1f, true, true);  // updates the debug camera instead
    pair.MakeCurrent(nullptr);
    EXPECT_EQ(GetCurrentCamera(), &g_DebugCamera);
    Matrix4 view, expected;
    GfxGetViewMatrix(&view);
    g_DebugCamera.BuildViewMatrix(&expected);
    EXPECT_TRUE(Matrix4Equals(view, expected, 1e-6f));
    // Without the override the camera itself stays current.
    pair.GetCamera(0)->MakeCurrent(nullptr, false);
    EXPECT_EQ(GetCurrentCamera(), pair.GetCamera(0));

    pair.Deactivate(0);
    pair.Deactivate(1);
    DebugStateValue(DebugState::DebugCam) = false;
    pair.MakeCurrent(nullptr);  // none active: nothing
    EXPECT_EQ(GetCurrentCamera(), pair.GetCamera(0));
}

TEST_F(CameraTest, DebugCameraFliesFromTheKeyboard) {
    DebugCamera camera;
    g_LastFrameTime = 0.1f;
    camera.Update(0.0f);
    ExpectVector(*camera.GetPosition(), 0, 0, 60);
    ExpectVector(*camera.GetTarget(), 0, 1, 60);
    ExpectVector(*camera.GetUp(), 0, 0, 1);

    Hold(208, true);  // Down for two seconds: the pitch stops at 0.4 pi
    for (int i = 0; i < 20; ++i) camera.Update(0.0f);
    EXPECT_NEAR(camera.GetPitch(), 0.4f * kPi, 1e-5f);
    Vector3 view;
    EXPECT_LT(camera.GetViewDirection(&view)->z, 0.0f);  // a positive pitch looks down
    Hold(208, false);
    Hold(200, true);  // Up brings it back
    for (int i = 0; i < 20; ++i) camera.Update(0.0f);
    Hold(200, false);
    EXPECT_NEAR(camera.GetPitch(), -0.4f * kPi, 1e-5f);

    DebugCamera flyer;
    flyer.Update(0.0f);
    DebugStateValue(DebugState::Fast) = true;
    Hold(199, true);  // Home for one second with "fast": 80 units along the view
    for (int i = 0; i < 10; ++i) flyer.Update(0.0f);
    Hold(199, false);
    ExpectVector(flyer.GetEye(), 0, 80, 60, 1e-3f);
    Hold(205, true);  // turning keeps its speed: 2.5 rad/s
    flyer.Update(0.0f);
    Hold(205, false);
    EXPECT_NEAR(flyer.GetYaw(), 0.25f, 1e-6f);
    DebugStateValue(DebugState::Fast) = false;

    DebugCamera slider;
    slider.Update(0.0f);
    Hold(29, true);
    Hold(200, true);  // Ctrl+Up: along the true up instead of pitching
    slider.Update(0.0f);
    Hold(200, false);
    Hold(29, false);
    EXPECT_EQ(slider.GetPitch(), 0.0f);
    ExpectVector(slider.GetEye(), 0, 0, 61.3f, 1e-4f);
}

TEST_F(CameraTest, FreeCameraZoomsWithTheWheel) {
    FreeCamera camera;
    ExpectVector(*camera.GetPosition(), 0, 0, 90);
    FakeInputTurnWheel(120);
    InputPollMouse(0.01f);
    camera.HandleInput(0.01f, nullptr);
    ExpectVector(*camera.GetPosition(), 0, 0, 90 - 0.432f);

    Hold(42, true);  // Left Shift: ten times
    FakeInputTurnWheel(-120);
    InputPollMouse(0.01f);
    camera.HandleInput(0.01f, nullptr);
    ExpectVector(*camera.GetPosition(), 0, 0, 90 - 0.432f + 4.32f, 1e-3f);
    Hold(42, false);
    EXPECT_FALSE(camera.IsModifierDown());
    Hold(56, true);
    EXPECT_TRUE(camera.IsModifierDown());
    Hold(56, false);
}

TEST_F(CameraTest, FreeCameraOrbitsAboutThePickedPoint) {
    FreeCamera camera;
    camera.SnapPosition({0, -100, 0});
    camera.SnapTarget({0, 0, 0});
    const Vector3 picked = {0, 0, 0};

    Hold(56, true);  // Alt + left button: the first frame only records the mouse
    FakeInputSetMouseButton(0, true);
    InputPollMouse(0.01f);
    camera.HandleInput(0.01f, &picked);
    ExpectVector(*camera.GetPosition(), 0, -100, 0);

    FakeInputMoveMouse(100, 0);  // 100 pixels right: 0.174 rad about the vertical
    InputPollMouse(0.01f);
    camera.HandleInput(0.01f, &picked);
    const float a = 100 * 0.0017444445f;
    EXPECT_NEAR(Vector3Length(*camera.GetPosition()), 100.0f, 1e-3f);
    EXPECT_NEAR(std::fabs(camera.GetPosition()->x), 100.0f * std::sin(a), 1e-2f);
    EXPECT_NEAR(camera.GetPosition()->z, 0.0f, 1e-4f);

    Hold(56, false);
    FakeInputSetMouseButton(0, false);
    InputPollMouse(0.01f);
    camera.HandleInput(0.01f, &picked);
}

TEST_F(CameraTest, FreeCameraOrbitKeepsItsTrueUpAboveTheHorizon) {
    FreeCamera camera;
    camera.SnapPosition({0, -50, 86.6025f});  // looking down at 60 degrees
    camera.SnapTarget({0, 0, 0});
    const Vector3 picked = {0, 0, 0};
    Hold(56, true);
    FakeInputSetMouseButton(0, true);
    InputPollMouse(0.01f);
    camera.HandleInput(0.01f, &picked);

    // 384 pixels down would tilt it 38 degrees further, past straight down.
    FakeInputMoveMouse(0, 384);
    InputPollMouse(0.01f);
    camera.HandleInput(0.01f, &picked);
    ExpectVector(*camera.GetPosition(), 0, -50, 86.6025f, 1e-3f);

    // 100 pixels up is applied (toward the horizon) and keeps the distance.
    FakeInputMoveMouse(0, -100);
    InputPollMouse(0.01f);
    camera.HandleInput(0.01f, &picked);
    EXPECT_LT(camera.GetPosition()->z, 86.0f);
    EXPECT_NEAR(Vector3Length(*camera.GetPosition()), 100.0f, 1e-2f);
    EXPECT_NEAR(camera.GetPosition()->x, 0.0f, 1e-4f);
    Hold(56, false);
    FakeInputSetMouseButton(0, false);
}

TEST_F(CameraTest, FreeCameraPansWithControlDrag) {
    FreeCamera camera;
    camera.SnapPosition({0, -100, 0});
    camera.SnapTarget({0, 0, 0});
    Hold(29, true);
    FakeInputSetMouseButton(0, true);
    InputPollMouse(0.01f);
    camera.HandleInput(0.01f, nullptr);
    ExpectVector(*camera.GetPosition(), 0, -100, 0);  // first frame: records only
    FakeInputMoveMouse(-10, 20);  // left 10 and down 20
    InputPollMouse(0.01f);
    camera.HandleInput(0.01f, nullptr);
    // Down moves along the true up (+z) by 20 x 0.03; left moves along the side
    // (up x d = -x) by 10 x 0.03.
    ExpectVector(*camera.GetPosition(), -0.3f, -100, 0.6f, 1e-4f);
    ExpectVector(*camera.GetTarget(), -0.3f, 0, 0.6f, 1e-4f);
    Hold(29, false);
    FakeInputSetMouseButton(0, false);
}

}  // namespace
