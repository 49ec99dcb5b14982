// The main loop: frame timing against the threshold, one message per pass,
// frames the back end begins or refuses, and the ways the loop ends.
#include "app/main_loop.h"
#include "app_fixture.h"

#include <ostream>
#include <string>
#include <vector>

namespace {

// With 2^34 ticks a second the threshold is a whole number of ticks, so the
// boundary itself can be measured.
constexpr std::int64_t kFrequency = std::int64_t(1) << 34;
constexpr std::int64_t kStart = 1000000000;

class MainLoopTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        FakeClockSetFrequency(kFrequency);
        FakeClockSetCounter(kStart);
        ASSERT_TRUE(StartNullRenderer());
        CreateDebugPane(m_scratch.File("dpane.history"));
        ASSERT_TRUE(InputInitKeyboard(nullptr, nullptr, false));
        PushScreen(new RecordingScreen(&m_screen));
        StartMainLoop(&m_loop);
    }

    // Runs the first frame after the push (which updates with 0.001 s) so
    // later frames show the measured time.
    void RunFirstFrame() {
        FakeClockAdvanceSeconds(0.01);
        ASSERT_TRUE(RunMainLoopIteration(&m_loop));
        ASSERT_EQ(m_screen.updates.size(), 1u);
        ASSERT_FLOAT_EQ(m_screen.updates[0], 0.001f);
    }

    RecordingScreen::Log m_screen;
    MainLoopState m_loop;
};

TEST_F(MainLoopTest, StartReadsCounterAndFrequency) {
    EXPECT_EQ(m_loop.lastFrameStart, kStart);
    EXPECT_EQ(m_loop.frequency, kFrequency);
    EXPECT_EQ(m_loop.exitCode, 0);
}

TEST_F(MainLoopTest, FrameRunsOnlyAboveTheThreshold) {
    ASSERT_EQ(static_cast<double>(1.0f / 1982.0f), kFrameTimeThreshold);
    const std::int64_t thresholdTicks = 8667946;  // exactly the threshold at 2^34 Hz
    ASSERT_EQ(static_cast<double>(thresholdTicks) / static_cast<double>(kFrequency),
              kFrameTimeThreshold);
    struct Case {
        std::int64_t ticks;
        bool frame;
    };
    const Case cases[] = {
        {0, false},
        {kFrequency / 2000 + 1, false},  // just over 0.0005 s: still below the threshold
        {thresholdTicks - 1, false},
        {thresholdTicks, false},  // equal is not greater
        {thresholdTicks + 1, true},
        {kFrequency / 60, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ticks);
        MainLoopState loop;
        loop.frequency = kFrequency;
        loop.lastFrameStart = kStart;
        FakeClockSetCounter(kStart + c.ticks);
        const int frames = NullGetFrameCount();
        const int sleeps = FakeClockSleepCount();
        EXPECT_EQ(RunMainLoopIteration(&loop), c.frame);
        EXPECT_EQ(NullGetFrameCount() - frames, c.frame ? 1 : 0);
        EXPECT_EQ(loop.lastFrameStart, c.frame ? kStart + c.ticks : kStart);
        EXPECT_EQ(FakeClockSleepCount() - sleeps, 1);  // Sleep(0) either way
    }
}

TEST_F(MainLoopTest, SkippedPassesLeaveTheWholeIntervalToTheNextFrame) {
    RunFirstFrame();
    const std::int64_t frameStart = m_loop.lastFrameStart;
    FakeClockAdvanceTicks(4000000);  // below the threshold
    EXPECT_FALSE(RunMainLoopIteration(&m_loop));
    EXPECT_EQ(m_loop.lastFrameStart, frameStart);
    FakeClockAdvanceTicks(kFrequency / 50);
    EXPECT_TRUE(RunMainLoopIteration(&m_loop));
    const double elapsed = static_cast<double>(4000000 + kFrequency / 50) / kFrequency;
    ASSERT_EQ(m_screen.updates.size(), 2u);
    EXPECT_EQ(m_screen.updates[1], static_cast<float>(elapsed));
    EXPECT_EQ(m_loop.lastFrameStart, FakeClockCounter());
}

TEST_F(MainLoopTest, FirstFrameTimeCountsFromStartOfLoop) {
    UpdateScreens(0.5f);  // the screen's first update, outside the loop
    FakeClockAdvanceSeconds(1.0);
    StartMainLoop(&m_loop);  // the end of start-up
    const std::int64_t ticks = kFrequency / 40;
    FakeClockAdvanceTicks(ticks);
    ASSERT_TRUE(RunMainLoopIteration(&m_loop));
    ASSERT_EQ(m_screen.updates.size(), 2u);
    EXPECT_EQ(m_screen.updates[1], static_cast<float>(static_cast<double>(ticks) / kFrequency));
}

TEST_F(MainLoopTest, EachPassTakesOneMessageAndRunsNoFrame) {
    RunFirstFrame();
    FakeClockAdvanceSeconds(0.05);
    for (int i = 0; i < 3; ++i) FakeWindowPostMessage(kMsgPaint);
    // The messages need a window to go to.
    ASSERT_NE(CreateMainWindow(), nullptr);
    const int frames = NullGetFrameCount();
    const int sleeps = FakeClockSleepCount();
    for (int i = 1; i <= 3; ++i) {
        EXPECT_FALSE(RunMainLoopIteration(&m_loop));
        EXPECT_EQ(TraceCount("ValidateRect"), i);
        EXPECT_EQ(FakeWindowQueuedMessages(), 3 - i);
    }
    EXPECT_EQ(NullGetFrameCount(), frames);
    EXPECT_EQ(FakeClockSleepCount(), sleeps);  // no sleep after a message
    EXPECT_TRUE(RunMainLoopIteration(&m_loop));
    ASSERT_EQ(m_screen.updates.size(), 2u);
    EXPECT_FLOAT_EQ(m_screen.updates[1], 0.05f);
}

TEST_F(MainLoopTest, QuitMessageEndsTheLoopWithItsCode) {
    PlatformPostQuitMessage(7);
    FakeClockAdvanceSeconds(0.05);
    EXPECT_FALSE(RunMainLoopIteration(&m_loop));
    EXPECT_FALSE(g_AppRunning);
    EXPECT_EQ(m_loop.exitCode, 7);
    EXPECT_EQ(NullGetFrameCount(), 0);
    EXPECT_EQ(FakeClockSleepCount(), 0);
}

TEST_F(MainLoopTest, FatalGraphicsErrorEndsTheLoopAfterPendingMessages) {
    ASSERT_NE(CreateMainWindow(), nullptr);
    FakeWindowPostMessage(kMsgPaint);
    NullSetFatalError(true);
    FakeClockAdvanceSeconds(0.05);
    EXPECT_FALSE(RunMainLoopIteration(&m_loop));
    EXPECT_TRUE(g_AppRunning);  // the message came first
    EXPECT_FALSE(RunMainLoopIteration(&m_loop));
    EXPECT_FALSE(g_AppRunning);
    EXPECT_EQ(NullGetFrameCount(), 0);
    EXPECT_EQ(FakeClockSleepCount(), 0);
    EXPECT_EQ(m_loop.exitCode, 0);
}

TEST_F(MainLoopTest, BegunFramesDrawPollAndPresentRefusedOnesOnlyUpdate) {
    RunFirstFrame();
    // In this order: a refused frame keeps the typed character for the next
    // drawn one, which clears it after its update.
    struct Case {
        const char* what;
        bool deviceLost;
        bool drawn;
    };
    const Case cases[] = {
        {"begun", false, true},
        {"refused", true, false},
        {"begun again", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const FakeCharMessage& m : FakeInputTypeText("a")) {
            ASSERT_TRUE(InputHandleCharMessage(nullptr, m.message, m.wParam, m.lParam));
        }
        NullSetDeviceLost(c.deviceLost);
        const int polls = FakeInputPollCalls(FakeInputDevice::Keyboard);
        const int presents = NullGetPresentCount();
        const int renders = m_screen.renders;
        const int preRenders = m_screen.preRenders;
        const size_t updates = m_screen.updates.size();

        RunFrame(0.02f);

        const int drawn = c.drawn ? 1 : 0;
        EXPECT_EQ(m_screen.preRenders, preRenders + 1);  // every frame
        ASSERT_EQ(m_screen.updates.size(), updates + 1);  // every frame
        EXPECT_FLOAT_EQ(m_screen.updates.back(), 0.02f);
        EXPECT_EQ(m_screen.renders, renders + drawn);
        EXPECT_EQ(FakeInputPollCalls(FakeInputDevice::Keyboard), polls + drawn);
        EXPECT_EQ(NullGetPresentCount(), presents + drawn);
        EXPECT_EQ(InputHasTypedChar(), !c.drawn);
        EXPECT_FALSE(NullIsSceneOpen());
    }
}

// What a screen sees of the frame around it when each of its hooks runs.
class OrderScreen : public CScreen {
public:
    struct Event {
        std::string hook;
        int keyboardPolls;
        int presents;
        bool sceneOpen;
        bool typedChar;
        bool operator==(const Event& o) const {
            return hook == o.hook && keyboardPolls == o.keyboardPolls && presents == o.presents &&
                   sceneOpen == o.sceneOpen && typedChar == o.typedChar;
        }
    };
    explicit OrderScreen(std::vector<Event>* events) : m_events(events) {}
    void PreRender() override { Note("pre-draw"); }
    void Render() override { Note("draw"); }
    void Update(float) override { Note("update"); }
    std::string GetName() override { return "OrderScreen"; }

private:
    void Note(const char* hook) {
        m_events->push_back(Event{hook, FakeInputPollCalls(FakeInputDevice::Keyboard), NullGetPresentCount(),
                                  NullIsSceneOpen(), InputHasTypedChar()});
    }
    std::vector<Event>* m_events;
};

std::ostream& operator<<(std::ostream& out, const OrderScreen::Event& e) {
    return out << e.hook << " (polls " << e.keyboardPolls << ", presents " << e.presents << ", scene "
               << (e.sceneOpen ? "open" : "closed") << ", typed char " << (e.typedChar ? "yes" : "no") << ")";
}

// One drawn frame, in order: pre-draw, draw inside the scene, the scene
// ended, the input polled, the update (which sees the typed character),
// then the typed character cleared and the frame presented.
TEST_F(MainLoopTest, AFrameDrawsThenPollsThenUpdatesThenPresents) {
    RunFirstFrame();
    std::vector<OrderScreen::Event> events;
    PushScreen(new OrderScreen(&events));
    RunFrame(0.02f);  // the first frame after the push only updates
    events.clear();
    for (const FakeCharMessage& m : FakeInputTypeText("a")) {
        ASSERT_TRUE(InputHandleCharMessage(nullptr, m.message, m.wParam, m.lParam));
    }
    const int polls = FakeInputPollCalls(FakeInputDevice::Keyboard);
    const int presents = NullGetPresentCount();

    RunFrame(0.02f);

    const std::vector<OrderScreen::Event> expected = {
        {"pre-draw", polls, presents, false, true},
        {"draw", polls, presents, true, true},
        {"update", polls + 1, presents, false, true},
    };
    EXPECT_EQ(events, expected);
    EXPECT_EQ(NullGetPresentCount(), presents + 1);
    EXPECT_FALSE(InputHasTypedChar());
}

TEST_F(MainLoopTest, EmptyStackEndsTheLoopAfterThatFrame) {
    RunFirstFrame();
    PopAllScreens();
    FakeClockSetSleepAdvanceTicks(kFrequency / 100);
    const int presents = NullGetPresentCount();
    int passes = 0;
    FakeClockSetSleepHook([&](unsigned, int) {
        // A loop that kept going would spin here forever.
        ASSERT_LT(++passes, 100);
    });
    RunMainLoop(&m_loop);
    EXPECT_FALSE(g_AppRunning);
    EXPECT_EQ(NullGetPresentCount(), presents + 1);
    EXPECT_TRUE(m_screen.deleted);
}

}  // namespace
