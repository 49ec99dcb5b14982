// The whole entry point against the fake platform and the null renderer:
// start-up, the ways the program ends, and the shutdown order.
#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>

#include "app_fixture.h"
#include "core/helpers/data_text.h"
#include "core/screens/screen_stack.h"
#include "core/sys/system_info.h"
#include "support/tree_data.h"

namespace {

// The program as it starts for a player, in a scratch folder where the
// intro and the title find their levels, models and menus: the game's data
// read in place but for the menus the game rewrites and the levels a test
// takes away, which are copied, and the caches the game writes there. One
// folder serves the whole suite: the caches the first start builds, later
// starts reuse.
class GameMainTest : public AppTest {
protected:
    static void SetUpTestSuite() {
        s_game = std::make_unique<ScratchDir>();
        ScopedWorkingDir inside(s_game->Path());
        s_data = inside.Active() ? UseAllTreeData({"levels", "menu"})
                                 : ::testing::AssertionFailure() << "cannot enter " << s_game->Path();
    }
    static void TearDownTestSuite() {
        s_game.reset();
    }
    void SetUp() override {
        AppTest::SetUp();
        ASSERT_TRUE(s_data);
        m_cwd = std::make_unique<ScopedWorkingDir>(s_game->Path());
        // Every pass of the loop lets 10 ms go by, so frames run.
        FakeClockSetSleepAdvanceTicks(100000);
    }
    void TearDown() override {
        AppTest::TearDown();
        m_cwd.reset();
    }

    // Runs GameMain; after `frames` sleeps of the loop, `action` runs once.
    // A loop that does not end within 1000 sleeps is stopped with a quit.
    int Run(int frames, std::function<void()> action) {
        FakeClockSetSleepHook([=](unsigned, int count) {
            if (count == frames && action) action();
            if (count == 1000) {
                ADD_FAILURE() << "the loop did not end";
                PlatformPostQuitMessage(99);
            }
        });
        return GameMain(nullptr);
    }

    static std::string WholeFile(const std::string& path) { return ReadWholeFile(path); }

    static std::unique_ptr<ScratchDir> s_game;
    static ::testing::AssertionResult s_data;
    std::unique_ptr<ScopedWorkingDir> m_cwd;
};

std::unique_ptr<ScratchDir> GameMainTest::s_game;
::testing::AssertionResult GameMainTest::s_data = ::testing::AssertionFailure();

TEST_F(GameMainTest, RunsUntilAltF4ThenShutsDownWithCodeZero) {
    const int code = Run(5, [] { FakeWindowPostAltF4(); });
    EXPECT_EQ(code, 0);

    EXPECT_GE(NullGetPresentCount(), 4);
    EXPECT_TRUE(FakeWindowDestroyed());
    EXPECT_EQ(g_MainWindow, nullptr);
    EXPECT_FALSE(GfxIsDeviceReady());
    EXPECT_TRUE(g_ScreenStack.empty());
    EXPECT_EQ(g_DebugPane.load(), nullptr);
    EXPECT_FALSE(FakeInputIsOpen(FakeInputDevice::Keyboard));
    EXPECT_FALSE(FakeInputIsOpen(FakeInputDevice::Mouse));
    EXPECT_EQ(FakeWindowCursorCount(), 0);  // hidden at start, shown again at the end

    // Start-up in order: window, shown, cursor hidden; the mouse exclusive.
    const int create = TraceIndex("CreateWindow TarvelWindowOfDoom Tarvels 0 0 1024 768");
    ASSERT_GE(create, 0);
    EXPECT_LT(TraceIndex("RegisterClass"), create);
    EXPECT_LT(create, TraceIndex("ShowWindow"));
    EXPECT_LT(TraceIndex("ShowWindow"), TraceIndex("ShowCursor 0"));
    EXPECT_TRUE(FakeInputWasOpenedExclusive(FakeInputDevice::Mouse));
    EXPECT_FALSE(FakeInputWasOpenedExclusive(FakeInputDevice::Keyboard));
    EXPECT_EQ(TraceIndex("MessageBox"), -1);

    // Shutdown in order after the quit.
    const int quit = TraceIndex("PostQuit 0");
    const int priority = TraceIndex(GetWindowsVersion() > 5 ? "Priority above-normal" : "Priority normal");
    ASSERT_GE(quit, 0);
    EXPECT_LT(quit, priority);
    EXPECT_LT(priority, TraceIndex("ShowCursor 1"));
    EXPECT_LT(TraceIndex("ShowCursor 1"), TraceIndex("ReleaseWindows"));

    // The per-user files.
    const std::string settings = WholeFile(SettingsFile());
    ASSERT_EQ(settings.size(), 52u);
    EXPECT_EQ(settings.substr(0, 4), std::string("\x09\x00\x34\x00", 4));
    EXPECT_TRUE(PlatformFileExists(HistoryFile()));
}

TEST_F(GameMainTest, StartsWithTheIntroEvenWithoutTheTitleLevel) {
    struct Case {
        const char* name;
        bool removeTitleLevel;
    };
    for (const Case& c : {Case{"the shipped data", false}, Case{"no title level", true}}) {
        SCOPED_TRACE(c.name);
        if (c.removeTitleLevel) std::filesystem::rename("data/levels/title.txt", "data/levels/title.away");
        ClearDataProblems();
        std::string screen;
        EXPECT_EQ(Run(5, [&] {
                      screen = GetCurrentScreenName();
                      FakeWindowPostAltF4();
                  }),
                  0);
        EXPECT_EQ("CTitleIntro", screen);
        EXPECT_GE(NullGetPresentCount(), 4) << "frames are shown";
        const std::vector<std::string> problems = RecentDataProblems();
        const bool told = std::any_of(problems.begin(), problems.end(), [](const std::string& line) {
            return line.find("title: data\\levels\\title.txt did not load") == 0;
        });
        EXPECT_EQ(c.removeTitleLevel, told);
        if (c.removeTitleLevel) std::filesystem::rename("data/levels/title.away", "data/levels/title.txt");
        TearDown();
        SetUp();
    }
}

TEST_F(GameMainTest, ShutdownReleasesInOrder) {
    struct Seen {
        bool device = false, pane = false, keyboard = false, settingsFile = false, window = false;
        size_t screens = 0;
    };
    Seen atStart, atEnd;
    bool started = false;
    const std::string settingsFile = SettingsFile();
    const std::string priorityLine =
        GetWindowsVersion() > 5 ? "Priority above-normal" : "Priority normal";
    FakeWindowSetTraceHook([&](const std::string& line) {
        Seen* seen = nullptr;
        if (line == priorityLine && !started) {
            started = true;
            seen = &atStart;
        } else if (line == "ShowCursor 1") {
            seen = &atEnd;
        }
        if (!seen) return;
        seen->device = GfxIsDeviceReady();
        seen->pane = g_DebugPane.load() != nullptr;
        seen->keyboard = FakeInputIsOpen(FakeInputDevice::Keyboard);
        seen->settingsFile = PlatformFileExists(settingsFile);
        seen->window = g_MainWindow != nullptr;
        seen->screens = g_ScreenStack.size() + g_PoppedScreens.size();
    });
    // Ends by the empty stack, so the window still exists at shutdown.
    ASSERT_EQ(Run(3, [] { PopAllScreens(); }), 0);
    FakeWindowSetTraceHook(nullptr);

    ASSERT_TRUE(started);
    // First shutdown step: everything still up, nothing saved yet.
    EXPECT_TRUE(atStart.device);
    EXPECT_TRUE(atStart.pane);
    EXPECT_TRUE(atStart.keyboard);
    EXPECT_TRUE(atStart.window);
    EXPECT_FALSE(atStart.settingsFile);
    // Last step: screens, console, settings, keyboard and renderer done.
    EXPECT_FALSE(atEnd.device);
    EXPECT_FALSE(atEnd.pane);
    EXPECT_FALSE(atEnd.keyboard);
    EXPECT_FALSE(atEnd.window);
    EXPECT_TRUE(atEnd.settingsFile);
    EXPECT_EQ(atEnd.screens, 0u);
}

TEST_F(GameMainTest, EndsWhenEveryScreenIsPopped) {
    EXPECT_EQ(Run(4, [] { PopAllScreens(); }), 0);
    EXPECT_FALSE(FakeWindowDestroyed());  // no close: the stack ran empty
    EXPECT_EQ(TraceIndex("PostQuit"), -1);
    EXPECT_TRUE(PlatformFileExists(SettingsFile()));
}

TEST_F(GameMainTest, EndsOnFatalGraphicsError) {
    int presentsAtError = -1;
    EXPECT_EQ(Run(4, [&] {
                  NullSetFatalError(true);
                  presentsAtError = NullGetPresentCount();
              }),
              0);
    EXPECT_EQ(NullGetPresentCount(), presentsAtError);  // no frame after the error
    EXPECT_TRUE(PlatformFileExists(SettingsFile()));
}

TEST_F(GameMainTest, WindowFailureReturnsOneAtOnce) {
    FakeWindowFailCreateWindow(true);
    EXPECT_EQ(Run(1, nullptr), 1);
    EXPECT_EQ(TraceIndex("ShowWindow"), -1);
    EXPECT_EQ(TraceIndex("MessageBox"), -1);
    EXPECT_EQ(TraceIndex("Priority"), -1);
    EXPECT_EQ(TraceIndex("ShowCursor"), -1);
    EXPECT_FALSE(PlatformFileExists(SettingsFile()));  // no shutdown steps
    EXPECT_EQ(FakeClockSleepCount(), 0);
}

TEST_F(GameMainTest, GraphicsInitFailureShowsTheErrorBoxAndShutsDown) {
    NullGetFaults().init = true;
    EXPECT_EQ(Run(1, nullptr), 0);
    EXPECT_TRUE(TraceHas("MessageBox error: Graphics init failed.\n _error.txt may contain details."));
    EXPECT_EQ(TraceCount("ShowCursor 0"), 0);
    EXPECT_EQ(TraceCount("ShowCursor 1"), 1);
    EXPECT_EQ(FakeInputOpenCount(FakeInputDevice::Keyboard), 0);
    EXPECT_EQ(NullGetFrameCount(), 0);
    EXPECT_EQ(FakeClockSleepCount(), 0);  // the loop never ran
    EXPECT_TRUE(PlatformFileExists(SettingsFile()));  // written by every shutdown
}

TEST_F(GameMainTest, KeyboardFailureEndsSilently) {
    FakeInputFailOpen(FakeInputDevice::Keyboard, true);
    EXPECT_EQ(Run(1, nullptr), 0);
    EXPECT_EQ(TraceIndex("MessageBox"), -1);
    EXPECT_EQ(FakeInputOpenCount(FakeInputDevice::Mouse), 0);
    EXPECT_EQ(NullGetFrameCount(), 0);
    // The start-up data load never ran, so there was no console to save.
    EXPECT_FALSE(PlatformFileExists(HistoryFile()));
    EXPECT_TRUE(PlatformFileExists(SettingsFile()));
}

TEST_F(GameMainTest, MouseFailureDoesNotStopTheGame) {
    FakeInputFailOpen(FakeInputDevice::Mouse, true);
    EXPECT_EQ(Run(3, [] { FakeWindowPostAltF4(); }), 0);
    EXPECT_GE(NullGetPresentCount(), 2);
    EXPECT_TRUE(PlatformFileExists(HistoryFile()));
}

TEST_F(GameMainTest, StoredSettingsChooseTheWindowSizeAndAreWrittenBack) {
    Settings stored = g_Settings;
    stored.magic = SettingsMagic;
    stored.resolutionIndex = 2;
    stored.difficulty = 3;
    ASSERT_TRUE(PlatformCreateDirectory(HostPath(GetUserFolder("Tarvels"))));
    ASSERT_TRUE(WriteWholeFile(SettingsFile(), SerializeSettings(stored)));

    EXPECT_EQ(Run(2, [] { FakeWindowPostAltF4(); }), 0);
    EXPECT_TRUE(TraceHas("CreateWindow TarvelWindowOfDoom Tarvels 0 0 1600 1200"));
    EXPECT_EQ(WholeFile(SettingsFile()), SerializeSettings(stored));
}

TEST_F(GameMainTest, MessagesDelayFramesButAllAreHandled) {
    // A burst of paint messages at the start: every one is handled, one per
    // pass, before the first frame.
    int presentsBeforeBurstEnds = -1;
    FakeWindowSetPeekHook([&](int peek) {
        if (peek == 0) {
            for (int i = 0; i < 20; ++i) FakeWindowPostMessage(kMsgPaint);
        }
        if (peek == 20) presentsBeforeBurstEnds = NullGetPresentCount();
    });
    EXPECT_EQ(Run(3, [] { FakeWindowPostAltF4(); }), 0);
    EXPECT_EQ(presentsBeforeBurstEnds, 0);
    EXPECT_EQ(TraceCount("ValidateRect"), 20);
}

}  // namespace
