// The game window: its creation and what its procedure does with each kind
// of message.
#include "app_fixture.h"
#include "core/sys/system_info.h"

namespace {

// Creates the window before each test, so a test can hand messages straight to the window
// procedure. The tests of creation itself use AppTest instead, since they set the resolution or a
// failure before the window is made.
class MainWindowTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        // Comes after the base set-up, which resets the fake window, the settings and
        // g_MainWindow.
        m_window = CreateMainWindow();
        ASSERT_NE(m_window, nullptr);
    }

    // Calls the procedure directly, past the queue and the translate step, so a test sees the
    // return value and the effects as soon as the call ends.
    std::intptr_t Send(unsigned message, std::uintptr_t wParam = 0, std::intptr_t lParam = 0) {
        return MainWindowProc(m_window, message, wParam, lParam);
    }

    PlatformWindow* m_window = nullptr;
};

TEST_F(AppTest, WindowIsBorderlessAtOriginWithResolutionSize) {
    struct Case {
        int index, width, height;
    };
    // The index picks a table entry and does not rank sizes: 3 gives 1280x768, smaller than the
    // 1600x1200 of 2.
    const Case cases[] = {{0, 1024, 768}, {1, 1280, 1024}, {2, 1600, 1200}, {3, 1280, 768}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        FakeWindowReset();
        g_Settings.resolutionIndex = c.index;
        ASSERT_NE(CreateMainWindow(), nullptr);
        const FakeWindowGeometry g = FakeWindowLastCreated();
        EXPECT_EQ(g.className, "TarvelWindowOfDoom");
        EXPECT_EQ(g.title, "Tarvels");
        EXPECT_EQ(g.x, 0);
        EXPECT_EQ(g.y, 0);
        EXPECT_EQ(g.width, c.width);
        EXPECT_EQ(g.height, c.height);
        EXPECT_TRUE(TraceHas("RegisterClass TarvelWindowOfDoom"));
    }
}

TEST_F(AppTest, WindowCreationFailsWhenTheClassCannotBeRegistered) {
    FakeWindowFailRegisterClass(true);
    EXPECT_EQ(CreateMainWindow(), nullptr);
    EXPECT_EQ(TraceIndex("CreateWindow"), -1);
    // Lifts the registration failure, so the second half meets only the failing window creation.
    FakeWindowReset();
    FakeWindowFailCreateWindow(true);
    EXPECT_EQ(CreateMainWindow(), nullptr);
}

TEST_F(MainWindowTest, SystemCommandsAreRefusedOrLeftToTheDefault) {
    struct Case {
        unsigned command;
        bool refused;
    };
    const Case cases[] = {
        {kScSize, true},       {kScMaximize, true},      {kScVScroll, true},
        {kScHScroll, true},    {kScKeyMenu, true},       {kScScreenSave, true},
        {kScHotKey, true},     {kScMonitorPower, true},  {kScContextHelp, true},
        {kScMinimize, false},  {kScMove, false},         {kScRestore, false},
        {kScNextWindow, false}, {kScKeyMenu | 1, false},  // only exact values are refused
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // The trace length before the call is the index of the first line the call adds. A refused
        // command adds none, so the size is tested before that line is read.
        const size_t before = FakeWindowTrace().size();
        // Both outcomes return 0, so only the trace tells a refusal from a command passed on.
        EXPECT_EQ(Send(kMsgSysCommand, c.command), 0);
        const bool wentToDefault = FakeWindowTrace().size() > before &&
                                   FakeWindowTrace()[before].rfind("DefWindowProc 0x0112", 0) == 0;
        EXPECT_EQ(wentToDefault, !c.refused);
    }
    EXPECT_TRUE(FakeWindowExists());
}

// Drives the key press through the real peek, translate and dispatch cycle until the quit message
// turns up. The trace shows the close command 0xf060 reaching the default procedure before the
// window is destroyed.
TEST_F(MainWindowTest, AltF4ClosesTheWindowThroughTheDestroyPath) {
    RecordingScreen::Log log;
    PushScreen(new RecordingScreen(&log));
    FakeWindowPostAltF4();
    PlatformMessage m;
    while (PlatformPeekMessage(&m) && m.message != kMsgQuit) {
        PlatformTranslateMessage(m);
        PlatformDispatchMessage(m);
    }
    EXPECT_EQ(m.message, static_cast<unsigned>(kMsgQuit));
    EXPECT_EQ(m.wParam, 0u);
    EXPECT_TRUE(FakeWindowDestroyed());
    EXPECT_TRUE(g_ScreenStack.empty());   // every screen popped ...
    EXPECT_FALSE(log.deleted);            // ... and deleted only by the next update
    EXPECT_TRUE(TraceHas("PostQuit 0"));
    EXPECT_LT(TraceIndex("DefWindowProc 0x0112 0xf060"), TraceIndex("DestroyWindow"));
    // Deleted here, while the log it writes to still lives.
    DeletePoppedScreens();
    EXPECT_TRUE(log.deleted);
}

// The queue starts as Return, A, paint. Translating Return puts character 13 ahead of A;
// translating A adds nothing, so paint follows and then the queue is empty.
TEST_F(MainWindowTest, TranslatedCharacterComesBeforeMessagesStillQueued) {
    FakeWindowPostMessage(kMsgKeyDown, kVkReturn, 1);
    FakeWindowPostMessage(kMsgKeyDown, 'A', 1);
    FakeWindowPostMessage(kMsgPaint);
    PlatformMessage m;
    ASSERT_TRUE(PlatformPeekMessage(&m));
    PlatformTranslateMessage(m);  // Return makes its character
    ASSERT_TRUE(PlatformPeekMessage(&m));
    EXPECT_EQ(m.message, static_cast<unsigned>(kMsgChar));
    EXPECT_EQ(m.wParam, 13u);
    ASSERT_TRUE(PlatformPeekMessage(&m));
    EXPECT_EQ(m.message, static_cast<unsigned>(kMsgKeyDown));
    PlatformTranslateMessage(m);  // a letter's text comes on its own
    ASSERT_TRUE(PlatformPeekMessage(&m));
    EXPECT_EQ(m.message, static_cast<unsigned>(kMsgPaint));
    EXPECT_FALSE(PlatformPeekMessage(&m));
}

// Each message lacks F4, the Alt bit or both, so none may close the window.
TEST_F(MainWindowTest, AltAloneAndF10DoNothing) {
    Send(kMsgSysKeyDown, kVkMenu, 1 | kKeyAltBit);
    Send(kMsgSysKeyDown, kVkF10, 1);
    Send(kMsgSysKeyDown, kVkF4, 1);  // F4 without Alt
    EXPECT_TRUE(FakeWindowExists());
    EXPECT_FALSE(TraceHas("PostQuit 0"));
}

TEST_F(MainWindowTest, ActivationKeepsTheActiveFlagAndPriority) {
    const PlatformPriorityClass inactive =
        GetWindowsVersion() > 5 ? kPriorityBelowNormal : kPriorityIdle;
    struct Case {
        std::uintptr_t wParam;
        bool active;
        PlatformPriorityClass priority;
    };
    // The rows alternate between inactive and active, starting from an active program, so each one
    // has to change the flag. In the third, 1 << 16 leaves the low word at the inactive kind.
    const Case cases[] = {
        {kActivateInactive, false, inactive},
        {kActivateActive, true, kPriorityNormal},
        {kActivateInactive | (1u << 16), false, inactive},  // high word (minimised) ignored
        {kActivateClickActive, true, kPriorityNormal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wParam);
        EXPECT_EQ(Send(kMsgActivate, c.wParam), 0);
        EXPECT_EQ(g_AppActive, c.active);
        EXPECT_EQ(PlatformGetProcessPriority(), c.priority);
    }
    // Any other kind changes nothing.
    g_AppActive = false;
    // 3 is none of the kinds in the table. The flag was cleared first because the last row left it
    // true, so treating 3 as an activation would show.
    EXPECT_EQ(Send(kMsgActivate, 3), 0);
    EXPECT_FALSE(g_AppActive);
}

TEST_F(MainWindowTest, PaintValidatesAndCreateIsAccepted) {
    EXPECT_EQ(Send(kMsgPaint), 0);
    EXPECT_TRUE(TraceHas("ValidateRect"));
    EXPECT_EQ(Send(kMsgCreate), 0);
    // Checked before the button message below, which adds a DefWindowProc line of its own.
    EXPECT_EQ(TraceIndex("DefWindowProc"), -1);
    Send(0x0201);  // a button message: the default handles it
    EXPECT_TRUE(TraceHas("DefWindowProc 0x0201 0x0"));
}

// A typed character must end up in the queue and return 0 without reaching the default procedure.
TEST_F(MainWindowTest, CharactersGoToTheTypedCharacterQueueFirst) {
    for (const FakeCharMessage& m : FakeInputTypeText("k")) {
        EXPECT_EQ(Send(m.message, m.wParam, m.lParam), 0);
    }
    ASSERT_TRUE(InputHasTypedChar());
    EXPECT_EQ(InputNextTypedChar(), 'k');
    EXPECT_EQ(TraceIndex("DefWindowProc"), -1);
}

// The position is packed with x in the low 16 bits and y in the next 16, here 0x8000FFFF. It must
// come back as 65535 and 32768, not as -1 and -32768.
TEST_F(MainWindowTest, MouseMoveReportsUnsignedClientPosition) {
    ASSERT_TRUE(InputInitMouse(m_window, false));
    // x 0xFFFF and y 0x8000 would be negative if read as signed.
    EXPECT_EQ(Send(kMsgMouseMove, 0, 0xFFFF | (std::intptr_t(0x8000) << 16)), 0);
    InputPollMouse(0.01f);
    int x = 0, y = 0;
    InputGetMouseState(&x, &y, nullptr);
    EXPECT_EQ(x, 65535);
    EXPECT_EQ(y, 32768);
    EXPECT_EQ(TraceIndex("DefWindowProc"), -1);
}

}  // namespace
