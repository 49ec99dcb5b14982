// Mouse state: cursor clamps, button edges, suppression, inactive window,
// cursor moves, and the window-message mouse record.
#include "core/input/win_mouse.h"
#include "input_test_support.h"

using MouseTest = InputTest;

// The rows form one path: each starts from the position the row before left, so their order
// matters. After 1024,768 a step of -1,-1 gives 1023,767, and the last row's y goes 767 + 10 = 777
// and stops at 768.
TEST_F(MouseTest, ExclusiveCursorIsClampedToTheScreenBoundsInclusive) {
    struct Case {
        int dx, dy, x, y;
    };
    const Case cases[] = {
        {-50, -50, 0, 0},          // far up-left stops at 0
        {100, 200, 100, 200},
        {5000, 5000, 1024, 768},   // exactly the width and height
        {-1, -1, 1023, 767},
        {-99999, 10, 0, 768},
    };
    for (const Case& c : cases) {
        FakeInputMoveMouse(c.dx, c.dy);
        Frame();
        int x = -1, y = -1;
        MouseState(&x, &y);
        EXPECT_EQ(x, c.x) << c.dx << "," << c.dy;
        EXPECT_EQ(y, c.y) << c.dx << "," << c.dy;
        int dx = 0, dy = 0;
        // The delta is the raw device motion, not the distance the cursor travelled. In the last
        // row the cursor moves 1023 to the left, yet dx still reads -99999.
        InputGetMouseDelta(&dx, &dy);
        EXPECT_EQ(dx, c.dx);
        EXPECT_EQ(dy, c.dy);
    }
}

TEST_F(MouseTest, ButtonsReportEdgesOnce) {
    // DIMOUSESTATE order: 0 left, 1 right, 2 middle.
    FakeInputSetMouseButton(0, true);
    FakeInputSetMouseButton(1, true);
    FakeInputSetMouseButton(2, true);
    Frame();
    EXPECT_TRUE(InputIsLeftButtonPressed());
    EXPECT_TRUE(InputIsRightButtonPressed());
    EXPECT_TRUE(InputIsMiddleButtonPressed());
    // The fake keeps the buttons held, so a second poll with no change leaves them down while the
    // pressed edge from the first poll is gone.
    Frame();
    EXPECT_TRUE(InputIsLeftButtonDown());
    EXPECT_FALSE(InputIsLeftButtonPressed());
    EXPECT_FALSE(InputIsRightButtonPressed());
    // One button changes while two stay held, which shows that the edges are worked out per
    // button.
    FakeInputSetMouseButton(1, false);
    Frame();
    EXPECT_TRUE(InputIsRightButtonReleased());
    EXPECT_FALSE(InputIsRightButtonDown());
    EXPECT_FALSE(InputIsLeftButtonReleased());
    EXPECT_TRUE(InputIsMiddleButtonDown());
}

TEST_F(MouseTest, WheelSumsAndReportsDirection) {
    FakeInputTurnWheel(240);
    Frame();
    int x, y, wheel;
    InputGetMouseState(&x, &y, &wheel);
    EXPECT_EQ(wheel, 240);
    EXPECT_EQ(InputGetWheelDelta(), 240);
    EXPECT_TRUE(InputIsWheelUp());
    // A negative turn replaces the earlier amount: the delta reads -120, not 240 - 120 = 120.
    FakeInputTurnWheel(-120);
    Frame();
    EXPECT_TRUE(InputIsWheelDown());
    EXPECT_EQ(InputGetWheelDelta(), -120);
    // With no new turn the direction flags go out on the next poll, so one turn counts for one
    // frame.
    Frame();
    EXPECT_FALSE(InputIsWheelUp());
    EXPECT_FALSE(InputIsWheelDown());
}

TEST_F(MouseTest, SuppressedLeftButtonReadsUpUntilReleasedOnce) {
    FakeInputSetMouseButton(0, true);
    Frame();
    // Suppression acts at once, without waiting for a poll: the button was down in the frame just
    // read and already reads as up here.
    InputSuppressLeftButton();
    EXPECT_FALSE(InputIsLeftButtonDown());
    // Further polls still see the physical button held, and they must neither lift the suppression
    // nor turn the held button into a new press.
    Frame();
    Frame();
    EXPECT_FALSE(InputIsLeftButtonDown());
    EXPECT_FALSE(InputIsLeftButtonPressed());
    // Letting go ends the suppression but gives no release edge of its own, since callers have
    // been told the button was already up. The next real press is reported normally.
    FakeInputSetMouseButton(0, false);
    Frame();
    EXPECT_FALSE(InputIsLeftButtonReleased());
    FakeInputSetMouseButton(0, true);
    Frame();
    EXPECT_TRUE(InputIsLeftButtonPressed());
}

// Suppression applies to what the delta query returns, not to the motion itself, so the cursor
// still travels from 0,0 to 30,40. The outputs start at -1 to prove that zero is really written.
TEST_F(MouseTest, SuppressedDeltasReadZeroButTheCursorMoves) {
    InputSetMouseDeltasSuppressed(true);
    FakeInputMoveMouse(30, 40);
    Frame();
    int dx = -1, dy = -1;
    InputGetMouseDelta(&dx, &dy);
    EXPECT_EQ(dx, 0);
    EXPECT_EQ(dy, 0);
    int x, y;
    MouseState(&x, &y);
    EXPECT_EQ(x, 30);
    EXPECT_EQ(y, 40);
}

TEST_F(MouseTest, InactiveWindowReadsNothingAndLeavesNoStaleEdgesOrMotion) {
    FakeInputSetMouseButton(0, true);
    FakeInputTurnWheel(120);
    FakeInputMoveMouse(7, 9);
    Frame();
    ASSERT_TRUE(InputIsLeftButtonPressed());
    ASSERT_TRUE(InputIsWheelUp());

    g_AppActive = false;
    // The count is taken after the window goes inactive, so the later equality proves that neither
    // of the two frames read the device.
    const int reads = FakeInputReadCalls(FakeInputDevice::Mouse);
    FakeInputMoveMouse(50, 50);
    Frame();
    Frame();
    EXPECT_EQ(FakeInputReadCalls(FakeInputDevice::Mouse), reads);
    // The held state survives while the window is inactive. The edges, the wheel and the delta are
    // cleared, otherwise the values of the last active frame would repeat every frame.
    EXPECT_TRUE(InputIsLeftButtonDown());
    EXPECT_FALSE(InputIsLeftButtonPressed());
    EXPECT_FALSE(InputIsWheelUp());
    int dx = -1, dy = -1;
    InputGetMouseDelta(&dx, &dy);
    EXPECT_EQ(dx, 0);
    EXPECT_EQ(dy, 0);
}

TEST_F(MouseTest, FailedReadKeepsStateWithoutEdges) {
    FakeInputSetMouseButton(1, true);
    FakeInputMoveMouse(10, 10);
    Frame();
    // The release happens before the poll whose read fails, so that poll cannot see it and must
    // keep the button down.
    FakeInputSetMouseButton(1, false);
    FakeInputFailRead(FakeInputDevice::Mouse, 1);
    Frame();
    EXPECT_TRUE(InputIsRightButtonDown());
    EXPECT_FALSE(InputIsRightButtonReleased());
    EXPECT_FALSE(InputIsRightButtonPressed());
    // Because the failed read left the old state in place, the next good read compares against
    // "down" and the release edge arrives one frame late instead of being lost.
    Frame();
    EXPECT_TRUE(InputIsRightButtonReleased());
}

TEST_F(MouseTest, LostMouseIsAcquiredOnTheNextPoll) {
    FakeInputLoseDevice(FakeInputDevice::Mouse);
    FakeInputMoveMouse(3, 4);
    // One poll both acquires the lost device and reads it, so the motion of 3,4 arrives in this
    // same frame.
    Frame();
    EXPECT_TRUE(FakeInputIsAcquired(FakeInputDevice::Mouse));
    int x, y;
    MouseState(&x, &y);
    EXPECT_EQ(x, 3);
    EXPECT_EQ(y, 4);
}

TEST_F(MouseTest, InitTriesAcquireABoundedNumberOfTimesAndKeepsTheMouse) {
    InputReleaseMouse();
    // The failure count is far above any sensible number of retries, so the limit on tries must
    // come from the init code and not from the fake giving in.
    FakeInputFailAcquire(FakeInputDevice::Mouse, 1000000);
    const int before = FakeInputAcquireCalls(FakeInputDevice::Mouse);
    // Failing to acquire is not an init failure: the device stays open and a later poll can
    // acquire it.
    ASSERT_TRUE(InputInitMouse(nullptr, true));
    const int tries = FakeInputAcquireCalls(FakeInputDevice::Mouse) - before;
    EXPECT_GE(tries, 1);
    EXPECT_LE(tries, 100);
    // Once the window comes to the front the poll acquires it.
    FakeInputFailAcquire(FakeInputDevice::Mouse, 0);
    FakeInputMoveMouse(12, 0);
    Frame();
    int x, y;
    MouseState(&x, &y);
    EXPECT_EQ(x, 12);
}

TEST_F(MouseTest, InitFailureDisablesTheMouse) {
    // The button is held before the release, so any state that outlived the failed init would show
    // up as a button still down.
    FakeInputSetMouseButton(0, true);
    Frame();
    InputReleaseMouse();
    FakeInputFailOpen(FakeInputDevice::Mouse, true);
    EXPECT_FALSE(InputInitMouse(nullptr, true));
    EXPECT_FALSE(FakeInputIsOpen(FakeInputDevice::Mouse));
    FakeInputMoveMouse(10, 10);
    Frame();
    EXPECT_FALSE(InputIsLeftButtonDown());
    int x = -1, y = -1;
    MouseState(&x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
}

TEST_F(MouseTest, ClearMouseButtonsLeavesNoEdgeForTheGameBelow) {
    FakeInputSetMouseButton(0, true);
    FakeInputTurnWheel(360);
    Frame();
    // The second poll uses up the pressed edge, leaving the button plainly held. Clearing from
    // that state would look like a release if the edge were worked out from held to up.
    Frame();
    InputClearMouseButtons();
    EXPECT_FALSE(InputIsLeftButtonDown());
    EXPECT_FALSE(InputIsLeftButtonReleased());
    EXPECT_FALSE(InputIsWheelUp());
    EXPECT_FALSE(InputIsWheelDown());
    int x, y, wheel = -1;
    InputGetMouseState(&x, &y, &wheel);
    EXPECT_EQ(wheel, 0);
}

TEST_F(MouseTest, SetCursorPositionRespectsGameMouseAndForce) {
    InputSetCursorPosition(100, 120, false, false);
    int x, y;
    MouseState(&x, &y);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 120);

    // With the game mouse disabled, a call with true, false leaves the position at 100,120, while
    // true, true moves it. The last argument overrides the disabled state.
    InputSetGameMouseEnabled(false);
    InputSetCursorPosition(5, 6, true, false);
    MouseState(&x, &y);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 120);

    InputSetCursorPosition(512, 384, true, true);
    MouseState(&x, &y);
    EXPECT_EQ(x, 512);
    EXPECT_EQ(y, 384);
}

TEST_F(MouseTest, WindowedMouseFollowsTheWindowCursorAndMovesTheSystemCursor) {
    InputReleaseMouse();
    ASSERT_TRUE(InputInitMouse(nullptr, false));
    EXPECT_FALSE(FakeInputWasOpenedExclusive(FakeInputDevice::Mouse));
    InputSetWindowCursor(300, 200);
    // Device motion must not be added in windowed mode: the position reads 300,200 from the window
    // cursor, not 305,205.
    FakeInputMoveMouse(5, 5);
    Frame();
    int x, y;
    MouseState(&x, &y);
    EXPECT_EQ(x, 300);
    EXPECT_EQ(y, 200);
    // The bounds are passed as left, right, top, bottom, and the point must lie strictly between
    // them. That is why x = 300 fails against a left bound of 300 below.
    EXPECT_TRUE(InputIsCursorInRect(299, 301, 199, 201));
    EXPECT_FALSE(InputIsCursorInRect(300, 400, 100, 300));  // strict

    // Needs a window to place the system cursor over.
    g_MainWindow = reinterpret_cast<PlatformWindow*>(this);
    FakeInputSetWindowOrigin(40, 50);
    InputSetCursorPosition(10, 20, false, false);
    int sx = 0, sy = 0;
    ASSERT_TRUE(FakeInputGetSystemCursor(&sx, &sy));
    // The system cursor is the window origin plus the position plus a fixed offset of 3,22, so
    // 10,20 lands on 53,92.
    EXPECT_EQ(sx, 40 + 10 + 3);
    EXPECT_EQ(sy, 50 + 20 + 22);

    // Inactive: the position reads as the one last set.
    g_AppActive = false;
    MouseState(&x, &y);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 20);
}

TEST_F(MouseTest, ReleaseIfRequestedUnacquiresOnceAndThePollReacquires) {
    // Without a request this call does nothing, so it can run at any time while the mouse stays
    // acquired.
    InputReleaseMouseIfRequested();
    EXPECT_TRUE(FakeInputIsAcquired(FakeInputDevice::Mouse));
    InputRequestMouseRelease();
    InputReleaseMouseIfRequested();
    EXPECT_FALSE(FakeInputIsAcquired(FakeInputDevice::Mouse));
    Frame();
    EXPECT_TRUE(FakeInputIsAcquired(FakeInputDevice::Mouse));
}

TEST_F(MouseTest, CursorAnimationFollowsTheImageSpeed) {
    InputSetCursorImage("no such cursor.png", 2.0f);
    EXPECT_TRUE(InputIsCursorAnimated());
    // Any speed other than zero counts as animated, negative ones included, and the answer does
    // not depend on the image file existing.
    InputSetCursorImage("no such cursor.png", -1.0f);
    EXPECT_TRUE(InputIsCursorAnimated());
    InputSetCursorImage("no such cursor.png", 0.0f);
    EXPECT_FALSE(InputIsCursorAnimated());
}

TEST(WinMouseTest, MessagesUpdateTheRecord) {
    // The record is shared by the whole process and this test has no fixture, so it clears the
    // leftovers itself.
    WinMouseClearClicks();
    // The position is packed as x in the low word and y in the high word, both signed 16-bit.
    // Reading 0xFFFE as unsigned would give 65534 instead of -2.
    const std::intptr_t move = (std::intptr_t(0xFFFE) << 16) | 0x0010;  // y = -2, x = 16
    EXPECT_TRUE(WinMouseHandleMessage(0x0200, 0, move));
    EXPECT_TRUE(WinMouseHandleMessage(0x0200, 0, (std::intptr_t(40) << 16) | 30));
    EXPECT_EQ(WinMouseGetX(), 30);
    EXPECT_EQ(WinMouseGetY(), 40);
    EXPECT_EQ(WinMouseGetPreviousX(), 16);
    EXPECT_EQ(WinMouseGetPreviousY(), -2);

    EXPECT_TRUE(WinMouseHandleMessage(0x0201, 0, 0));
    EXPECT_TRUE(WinMouseIsLeftDown());
    // The click outlives the release, so code that looks after the button is up still sees it. It
    // stays set until the clicks are cleared.
    EXPECT_FALSE(WinMouseHandleMessage(0x0202, 0, 0));
    EXPECT_FALSE(WinMouseIsLeftDown());
    EXPECT_TRUE(WinMouseWasLeftClicked());
    EXPECT_TRUE(WinMouseHandleMessage(0x0204, 0, 0));
    EXPECT_TRUE(WinMouseWasRightClicked());

    // +120 in the high word of wParam stores -1; -240 stores 2.
    EXPECT_FALSE(WinMouseHandleMessage(0x020A, std::uintptr_t(120) << 16, 0));
    EXPECT_EQ(WinMouseGetWheel(), -1);
    // 0xFF10 is -240 as a signed 16-bit number, and -240 / -120 = 2. The new value replaces the
    // old -1; adding them would have given 1.
    EXPECT_FALSE(WinMouseHandleMessage(0x020A, std::uintptr_t(0xFF10) << 16, 0));
    EXPECT_EQ(WinMouseGetWheel(), 2);
    EXPECT_FALSE(WinMouseHandleMessage(0x0100, 0, 0));

    WinMouseClearClicks();
    EXPECT_FALSE(WinMouseWasLeftClicked());
    EXPECT_FALSE(WinMouseWasRightClicked());
    EXPECT_EQ(WinMouseGetWheel(), 0);
    const int x = 7;
    // A null pointer leaves that axis alone, so y keeps the 40 from the second move message.
    // Clearing the clicks had not touched the position either.
    WinMouseSetPosition(&x, nullptr);
    EXPECT_EQ(WinMouseGetX(), 7);
    EXPECT_EQ(WinMouseGetY(), 40);
}
