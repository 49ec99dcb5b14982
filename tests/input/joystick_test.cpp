// The joystick: opening, dead zone, direction thresholds, look scaling and
// device failures.
#include "input_test_support.h"

// Adds an opened joystick to the input world. The device must be attached before InitJoystick
// runs, because with no controller it leaves joystickPresent false and later polls do nothing.
// joystickMode stays off, so a test that depends on it sets it itself.
class JoystickTest : public InputTest {
protected:
    void SetUp() override {
        InputTest::SetUp();
        FakeInputAttachJoystick(true);
        g_ControlBindings.InitJoystick();
        ASSERT_TRUE(g_ControlBindings.joystickPresent);
    }
    // Changes only the four stick axes and keeps buttons and other axes, so it can be mixed with
    // button calls. The values reach g_ControlBindings at the next Frame().
    static void SetAxes(int x, int y, int rx, int ry) {
        PlatformJoystickState s = FakeInputGetJoystickState();
        s.lX = x;
        s.lY = y;
        s.lRx = rx;
        s.lRy = ry;
        FakeInputSetJoystickState(s);
    }
};

TEST_F(JoystickTest, InitUsesTheJoystickDefaultsButNotJoystickMode) {
    EXPECT_EQ(g_ControlBindings.bindings.at(2).kind1, 2);
    EXPECT_EQ(g_ControlBindings.bindings.at(2).code1, 11);
    EXPECT_FALSE(g_ControlBindings.joystickMode);
    EXPECT_TRUE(FakeInputIsOpen(FakeInputDevice::Joystick));
    g_ControlBindings.ReleaseJoystick();
    EXPECT_FALSE(FakeInputIsOpen(FakeInputDevice::Joystick));
    g_ControlBindings.ReleaseJoystick();  // twice is harmless
}

// Uses a local ControlBindings without the fixture, so no joystick is attached and the global
// bindings play no part.
TEST(JoystickAbsentTest, NoControllerLeavesEverythingAtZero) {
    FakeInputReset();
    ControlBindings bindings;
    bindings.InitJoystick();
    EXPECT_FALSE(bindings.joystickPresent);
    EXPECT_EQ(bindings.bindings.at(2).kind1, 1);  // keyboard/mouse defaults kept
    // The count is compared before and after, since PollJoystick must return without touching the
    // device when none is present.
    const int polls = FakeInputPollCalls(FakeInputDevice::Joystick);
    bindings.PollJoystick(0.016f);
    EXPECT_EQ(FakeInputPollCalls(FakeInputDevice::Joystick), polls);
    EXPECT_FALSE(bindings.IsJoystickDirectionActive(21));
}

TEST_F(JoystickTest, DeadZoneClearsSmallDeflections) {
    struct Case {
        int in, out;
    };
    // The dead zone ends just below 200 in either direction. A value at or beyond it passes
    // unchanged and is not measured from the edge of the zone: 200 stays 200 and does not become
    // 0.
    const Case cases[] = {{199, 0}, {-199, 0}, {0, 0}, {200, 200}, {-200, -200}, {1024, 1024}};
    // Polling stores the right stick multiplied by sensitivity / 1024. At the default of 40 an
    // input of 200 would be stored as about 7 and the comparison below would fail.
    g_ControlBindings.xSensitivity = 1024.0f;  // look axes pass unscaled
    g_ControlBindings.ySensitivity = 1024.0f;
    for (const Case& c : cases) {
        SetAxes(c.in, c.in, c.in, c.in);
        Frame();
        const PlatformJoystickState& s = g_ControlBindings.joystickCurrent;
        EXPECT_EQ(s.lX, c.out) << c.in;
        EXPECT_EQ(s.lY, c.out) << c.in;
        EXPECT_EQ(s.lRx, c.out) << c.in;
        EXPECT_EQ(s.lRy, c.out) << c.in;
    }
    // Other axes are left alone.
    PlatformJoystickState s = FakeInputGetJoystickState();
    s.lZ = 50;
    FakeInputSetJoystickState(s);
    Frame();
    EXPECT_EQ(g_ControlBindings.joystickCurrent.lZ, 50);
}

TEST_F(JoystickTest, DirectionsNeedMoreThanHalfTheScreenSize) {
    SetScreenSize(1024, 768);
    struct Case {
        int x, y;
        bool ahead, back, left, right;
    };
    // Half of 1024 x 768 is 512 and 384, and a deflection has to exceed it: 512 is still idle, 513
    // is right. The axes are judged separately, so the last row gives ahead and left together.
    const Case cases[] = {
        {0, -384, false, false, false, false},
        {0, -385, true, false, false, false},
        {0, 385, false, true, false, false},
        {512, 0, false, false, false, false},
        {513, 0, false, false, false, true},
        {-513, -1000, true, false, true, false},
    };
    for (const Case& c : cases) {
        SetAxes(c.x, c.y, 0, 0);
        Frame();
        EXPECT_EQ(g_ControlBindings.IsJoystickDirectionActive(21), c.ahead) << c.x << "," << c.y;
        EXPECT_EQ(g_ControlBindings.IsJoystickDirectionActive(22), c.back) << c.x << "," << c.y;
        EXPECT_EQ(g_ControlBindings.IsJoystickDirectionActive(23), c.left) << c.x << "," << c.y;
        EXPECT_EQ(g_ControlBindings.IsJoystickDirectionActive(24), c.right) << c.x << "," << c.y;
        EXPECT_FALSE(g_ControlBindings.IsJoystickDirectionActive(25));
    }
    EXPECT_EQ(g_ControlBindings.joystickHalfWidth, 512);
    EXPECT_EQ(g_ControlBindings.joystickHalfHeight, 384);
    // The previous state answers the "was" test.
    SetAxes(0, 0, 0, 0);
    Frame();
    // The last case left y at -1000. The poll moved that state into the previous one before
    // reading the centred stick, and release edges depend on this.
    EXPECT_TRUE(g_ControlBindings.WasJoystickDirectionActive(21));
    EXPECT_FALSE(g_ControlBindings.IsJoystickDirectionActive(21));
}

TEST_F(JoystickTest, RightStickBecomesScaledLookDelta) {
    g_ControlBindings.joystickMode = true;
    SetAxes(0, 0, 1024, -512);
    Frame();
    int dx = 0, dy = 0;
    g_ControlBindings.GetLookDelta(&dx, &dy);
    // The dead zone is applied to the raw deflection, before scaling. Were it applied afterwards,
    // the 40 here would fall below 200 and be cleared.
    EXPECT_EQ(dx, 40);   // 1024 / 1024 x 40
    EXPECT_EQ(dy, -20);
    // Inversion takes effect in GetLookDelta, so the sign turns without another poll. Sensitivity
    // is applied while polling, which is why the change below is followed by a Frame().
    g_ControlBindings.invertY = true;
    g_ControlBindings.GetLookDelta(&dx, &dy);
    EXPECT_EQ(dy, 20);

    g_ControlBindings.xSensitivity = 10.0f;
    SetAxes(0, 0, 300, 0);
    Frame();
    g_ControlBindings.GetLookDelta(&dx, &dy);
    EXPECT_EQ(dx, 2);  // 2.93 truncates
}

TEST_F(JoystickTest, LookDirectionsFollowInvertY) {
    // Look pseudo-actions read the scaled right stick against half the screen.
    g_ControlBindings.xSensitivity = 1024.0f;
    g_ControlBindings.ySensitivity = 1024.0f;
    // The joystick was opened at 1024 x 768, yet the limits now are 400 and 300: they follow the
    // present screen size and are not fixed by InitJoystick. -401 and 301 each lie just beyond
    // them.
    SetScreenSize(800, 600);
    SetAxes(0, 0, -401, 301);
    Frame();
    EXPECT_TRUE(g_ControlBindings.IsLookDirectionActive(31));
    EXPECT_FALSE(g_ControlBindings.IsLookDirectionActive(32));
    EXPECT_TRUE(g_ControlBindings.IsLookDirectionActive(33));
    EXPECT_FALSE(g_ControlBindings.IsLookDirectionActive(34));
    // The stick has not moved and no frame is polled, yet 33 and 34 change places, because the
    // inversion is looked up at the time of the test.
    g_ControlBindings.invertY = true;
    EXPECT_FALSE(g_ControlBindings.IsLookDirectionActive(33));
    EXPECT_TRUE(g_ControlBindings.IsLookDirectionActive(34));
    EXPECT_FALSE(g_ControlBindings.IsLookDirectionActive(35));
}

TEST_F(JoystickTest, AccessDeniedReadsCentredAndOtherFailuresReacquire) {
    SetAxes(600, 0, 0, 0);
    FakeInputSetJoystickButton(3, true);
    Frame();
    ASSERT_EQ(g_ControlBindings.joystickCurrent.lX, 600);

    // Earlier acquisitions are already in the count, so the checks below compare against this
    // starting value.
    const int acquires = FakeInputAcquireCalls(FakeInputDevice::Joystick);
    // Access denied replaces the current state with a centred stick and no buttons, and does not
    // try to acquire. The state before it is still kept as the previous one, so a held direction
    // ends as a normal release.
    FakeInputFailPoll(FakeInputDevice::Joystick, 1, PlatformInputResult::AccessDenied);
    Frame();
    EXPECT_EQ(g_ControlBindings.joystickCurrent.lX, 0);
    EXPECT_EQ(g_ControlBindings.joystickCurrent.rgbButtons[3], 0);
    EXPECT_EQ(FakeInputAcquireCalls(FakeInputDevice::Joystick), acquires);
    EXPECT_TRUE(g_ControlBindings.WasJoystickDirectionActive(24));

    // Any loss of this kind is repaired within the same frame: one acquisition, then a second read
    // that brings back 600 and button 3.
    FakeInputFailPoll(FakeInputDevice::Joystick, 1, PlatformInputResult::InputLost);
    Frame();
    EXPECT_EQ(FakeInputAcquireCalls(FakeInputDevice::Joystick), acquires + 1);
    EXPECT_EQ(g_ControlBindings.joystickCurrent.lX, 600);
    EXPECT_NE(g_ControlBindings.joystickCurrent.rgbButtons[3], 0);
}

TEST_F(JoystickTest, ButtonsAnswerBindingsAndCapture) {
    FakeInputSetJoystickButton(5, true);
    // joystickMode is off here. Bindings of kind 2 answer all the same; the mode matters for
    // movement, look and capture.
    Frame();
    EXPECT_TRUE(g_ControlBindings.IsActionPressed(8));  // previous weapon: button 5
    Frame();
    EXPECT_TRUE(g_ControlBindings.IsActionDown(8));
    EXPECT_FALSE(g_ControlBindings.IsActionPressed(8));
    FakeInputSetJoystickButton(5, false);
    Frame();
    EXPECT_TRUE(g_ControlBindings.IsActionReleased(8));
}
