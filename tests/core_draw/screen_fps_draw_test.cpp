// The screen stack's frame-rate label drawn as a text label.
#include <gtest/gtest.h>

#include "core/screens/screen_drawing.h"
#include "core/screens/screen_fps.h"
#include "core_draw/core_drawing.h"
#include "debug/screen_test_support.h"
#include "platform/renderer.h"

namespace {

// The stack's fixture with the drawing the game hands in.
class ScreenFpsDrawTest : public ScreenStackTest {
protected:
    void SetUp() override {
        ScreenStackTest::SetUp();
        InstallCoreDrawing();
    }
};

TEST_F(ScreenFpsDrawTest, FpsLabelShowsRateAndFiveFrameAverage) {
    // Made by the first update pass once the device is ready, stack or not.
    EXPECT_EQ(GetFpsLabelText(), "");
    UpdateScreens(0.125f);
    EXPECT_EQ(GetFpsLabelText(), "FPS: 8\nFPS (last 5 avg): 1");
    EXPECT_EQ(GetFpsLabelX(), 5.0f);
    EXPECT_EQ(GetFpsLabelY(), 5.0f);
    g_AppRunning = true;
    PushScreen(NewScreen("A"));
    UpdateScreens(0.25f);
    EXPECT_EQ(GetFpsLabelText(), "FPS: 4\nFPS (last 5 avg): 2");
    // The measured time, not the capped one.
    UpdateScreens(1.0f);
    EXPECT_EQ(GetFpsLabelText(), "FPS: 1\nFPS (last 5 avg): 2");
    UpdateScreens(0.0f);
    EXPECT_EQ(GetFpsLabelText(), "FPS: 1\nFPS (last 5 avg): 2");
    UpdateScreens(0.5f);
    UpdateScreens(0.5f);
    // Four previous values: 2, 2, 1, 4 (8 has dropped out).
    UpdateScreens(0.5f);
    EXPECT_EQ(GetFpsLabelText(), "FPS: 2\nFPS (last 5 avg): 2");
    UpdateScreens(0.0625f);
    EXPECT_EQ(GetFpsLabelText(), "FPS: 16\nFPS (last 5 avg): 4");
}

TEST_F(ScreenFpsDrawTest, LostDeviceDropsTheFpsLabelUntilTheNextUpdate) {
    PushScreen(NewScreen("A"));  // registers the stack's device callbacks
    UpdateScreens(0.125f);
    ASSERT_NE(GetFpsLabelText(), "");
    NullSetDeviceLost(true);
    EXPECT_FALSE(GfxBeginFrame(0.01f, true, true));
    EXPECT_EQ(GetFpsLabelText(), "");
    NullSetDeviceLost(false);
    ASSERT_TRUE(GfxBeginFrame(0.01f, true, true));
    GfxEndScene();
    UpdateScreens(0.25f);
    EXPECT_EQ(GetFpsLabelText(), "FPS: 4\nFPS (last 5 avg): 2");
}

TEST_F(ScreenFpsDrawTest, NoFpsLabelWithoutScreenDrawing) {
    SetScreenDrawing(nullptr);
    PushScreen(NewScreen("A"));
    UpdateScreens(0.125f);
    EXPECT_EQ(GetFpsLabelText(), "");
    // Drawing handed in later: the next update makes the label, with no
    // earlier rates to average.
    InstallCoreDrawing();
    UpdateScreens(0.25f);
    EXPECT_EQ(GetFpsLabelText(), "FPS: 4\nFPS (last 5 avg): 0");
}

TEST_F(ScreenFpsDrawTest, NoFpsLabelWithoutADevice) {
    NullReset();
    UpdateScreens(0.125f);
    EXPECT_EQ(GetFpsLabelText(), "");
}

}  // namespace
