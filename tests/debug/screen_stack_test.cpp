/*
 * Checks the screen stack: which callbacks pushing, popping, updating and drawing make, in what
 * order and with what frame time. The mock screens note each callback as "name.callback" in events
 * and can run a function from within an update or a draw pass. The front of g_ScreenStack is the
 * top. Popped screens wait in g_PoppedScreens until the update pass has run, so a screen can
 * remove itself while its own code is still running. Debug console states scale the time and
 * switch drawing.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "core/debug/debug_console_view.h"
#include "core/sys/threads.h"
#include "platform/renderer.h"
#include "screen_test_support.h"

namespace {

using Events = std::vector<std::string>;

// A gets its Leave before B gets its Enter, although A stays on the stack. Leave therefore means
// that a screen is no longer the top, not that it is about to be deleted.
TEST_F(ScreenStackTest, PushCoversTheOldTopAndEntersTheNewOne) {
    MockScreen* a = NewScreen("A");
    MockScreen* b = NewScreen("B");
    PushScreen(a);
    PushScreen(b);
    EXPECT_EQ(events, (Events{"A.Enter", "A.Leave", "B.Enter"}));
    EXPECT_EQ(GetCurrentScreenName(), "B");
    ASSERT_EQ(g_ScreenStack.size(), 2u);
    EXPECT_EQ(g_ScreenStack.front(), b);

    events.clear();
    PopScreen();
    // The screen below becomes the top without an Enter, and the popped one
    // lives until the next update pass.
    EXPECT_EQ(events, (Events{"B.Leave"}));
    EXPECT_EQ(GetCurrentScreenName(), "A");
    ASSERT_EQ(g_PoppedScreens.size(), 1u);
    // The new top is updated first and the popped screen deleted afterwards, in the same pass.
    UpdateScreens(0.01f);
    EXPECT_EQ(events, (Events{"B.Leave", "A.Update", "B.Delete"}));
    EXPECT_TRUE(g_PoppedScreens.empty());
}

TEST_F(ScreenStackTest, NullPushAndEmptyPopDoNothing) {
    PushScreen(nullptr);
    PopScreen();
    EXPECT_TRUE(g_ScreenStack.empty());
    EXPECT_TRUE(g_PoppedScreens.empty());
    // With no screen on the stack the name is a fixed word, so callers need not check for an empty
    // stack.
    EXPECT_EQ(GetCurrentScreenName(), "none");
    // The base screen's name.
    struct Plain : CScreen {
        void Update(float) override {}
        void Render() override {}
    } plain;
    EXPECT_EQ(plain.GetName(), "Unknown");
}

// The first update uses a fixed step of 0.001, whatever the real frame time and even with "update"
// and "time" off. A screen is thus updated at least once before "update" can hold it still.
TEST_F(ScreenStackTest, FirstUpdateAfterPushIsFixedWhateverTheStates) {
    MockScreen* a = NewScreen("A");
    PushScreen(a);
    SetState(DebugState::Update, false);
    SetState(DebugState::Time, false);
    UpdateScreens(0.7f);
    ASSERT_EQ(a->updates.size(), 1u);
    EXPECT_FLOAT_EQ(a->updates[0], 0.001f);
    // The first frame is not a regular one: the last frame time stays.
    EXPECT_FLOAT_EQ(g_LastFrameTime, 0.0f);
    // Later frames obey "update".
    UpdateScreens(0.1f);
    EXPECT_EQ(a->updates.size(), 1u);
}

// The frame time is capped at 0.25 first, then multiplied by 4 for fast and divided by 4 for slow,
// or set to 0 when time is off. So 0.7 gives 0.25 * 4 = 1.0 with fast and 0.25 / 4 = 0.0625 with
// slow, while both together cancel out. Capping after the scaling would never let a step reach
// 1.0.
TEST_F(ScreenStackTest, FrameTimeIsCappedAndScaledByTheStates) {
    struct Case {
        bool time, fast, slow;
        float dt, expected;
    };
    const Case cases[] = {
        {true, false, false, 0.7f, 0.25f},  {true, true, false, 0.7f, 1.0f},
        {true, false, true, 0.7f, 0.0625f}, {false, false, false, 0.7f, 0.0f},
        {true, true, true, 0.7f, 0.25f},    {true, false, false, 0.1f, 0.1f},
        {true, true, false, 0.1f, 0.4f},    {true, false, false, 0.25f, 0.25f},
    };
    MockScreen* a = NewScreen("A");
    PushScreen(a);
    // Uses up the fixed step of 0.001, which would otherwise spoil the first row.
    UpdateScreens(0.0f);  // the fixed first update
    for (const Case& c : cases) {
        SetState(DebugState::Time, c.time);
        SetState(DebugState::Fast, c.fast);
        SetState(DebugState::Slow, c.slow);
        a->updates.clear();
        UpdateScreens(c.dt);
        ASSERT_EQ(a->updates.size(), 1u);
        EXPECT_FLOAT_EQ(a->updates[0], c.expected)
            << "time " << c.time << " fast " << c.fast << " slow " << c.slow << " dt " << c.dt;
        // The stored frame time is capped but not scaled, so fast, slow and a stopped time don't
        // show in it.
        EXPECT_FLOAT_EQ(g_LastFrameTime, c.dt > 0.25f ? 0.25f : c.dt);
    }
}

TEST_F(ScreenStackTest, AScreenThatReplacesItselfIsDeletedAfterItsUpdate) {
    MockScreen* a = NewScreen("A");
    MockScreen* b = NewScreen("B");
    // This function belongs to A and is still running when A is popped. Deleting A at that moment
    // would destroy it under its own feet, hence the delay until the update has returned.
    a->onUpdate = [b](MockScreen*) {
        PopScreen();
        PushScreen(b);
    };
    PushScreen(a);
    UpdateScreens(0.02f);  // the first update of A pops A and pushes B
    EXPECT_EQ(events, (Events{"A.Enter", "A.Update", "A.Leave", "B.Enter", "A.Delete"}));
    events.clear();
    UpdateScreens(0.02f);
    ASSERT_EQ(b->updates.size(), 1u);
    // B was pushed during the previous pass but not updated in it. Its first update comes now and
    // has the fixed step.
    EXPECT_FLOAT_EQ(b->updates[0], 0.001f);
}

TEST_F(ScreenStackTest, ReplaceScreensPopsEverythingThenPushes) {
    PushScreen(NewScreen("A"));
    PushScreen(NewScreen("B"));
    events.clear();
    ReplaceScreens(NewScreen("C"));
    // A was covered and had already had a Leave, but it becomes the top once B is popped and so
    // gets another. C enters when the old screens are off the stack.
    EXPECT_EQ(events, (Events{"B.Leave", "A.Leave", "C.Enter"}));
    EXPECT_EQ(g_ScreenStack.size(), 1u);
    EXPECT_EQ(g_PoppedScreens.size(), 2u);
    events.clear();
    // Popped screens can also be deleted without an update pass. They go in the order in which
    // they were popped.
    DeletePoppedScreens();
    EXPECT_EQ(events, (Events{"B.Delete", "A.Delete"}));
}

TEST_F(ScreenStackTest, EmptyStackEndsTheMainLoopAndDeletesThePopped) {
    PushScreen(NewScreen("A"));
    PushScreen(NewScreen("B"));
    UpdateScreens(0.01f);
    EXPECT_TRUE(g_AppRunning);
    events.clear();
    PopAllScreens();
    UpdateScreens(0.01f);
    // Finding the stack empty is what ends the main loop; popping alone is not checked here. The
    // pass still deletes the popped screens, so none is left over at the end.
    EXPECT_FALSE(g_AppRunning);
    EXPECT_EQ(events, (Events{"B.Leave", "A.Leave", "B.Delete", "A.Delete"}));
    EXPECT_TRUE(g_PoppedScreens.empty());
}

TEST_F(ScreenStackTest, DisplayChangeReachesEveryScreenTopFirst) {
    PushScreen(NewScreen("A"));
    PushScreen(NewScreen("B"));
    events.clear();
    NotifyScreensDisplayChanged();
    // Covered screens are told as well, since they stay on the stack and may become the top again.
    EXPECT_EQ(events, (Events{"B.DisplayChanged", "A.DisplayChanged"}));
}

// Frames are booked under the name of the top screen with their capped time. A has 0.25 + 0.1 =
// 0.35 seconds in 2 frames; the third frame, 0.05, goes to B, which that frame's update pushed.
TEST_F(ScreenStackTest, StatisticsCountRegularFramesOfTheTopUntilClosed) {
    MockScreen* a = NewScreen("A");
    MockScreen* b = NewScreen("B");
    PushScreen(a);
    UpdateScreens(0.5f);  // first update: no statistics
    EXPECT_TRUE(g_ScreenStats.empty());
    UpdateScreens(0.5f);  // capped
    UpdateScreens(0.1f);
    // The top after the update counts, even a screen the update pushed.
    a->onUpdate = [b](MockScreen* self) {
        self->onUpdate = nullptr;
        PushScreen(b);
    };
    UpdateScreens(0.05f);
    ASSERT_EQ(g_ScreenStats.size(), 2u);
    EXPECT_EQ(g_ScreenStats[0].name, "A");
    EXPECT_EQ(g_ScreenStats[0].frames, 2);
    EXPECT_FLOAT_EQ(g_ScreenStats[0].seconds, 0.35f);
    EXPECT_EQ(g_ScreenStats[1].name, "B");
    EXPECT_EQ(g_ScreenStats[1].frames, 1);
    EXPECT_FLOAT_EQ(g_ScreenStats[1].seconds, 0.05f);

    PopAllScreens();
    PushScreen(NewScreen("C"));
    UpdateScreens(0.1f);
    UpdateScreens(0.1f);
    // C has had one regular frame after its fixed first update, yet there is no third entry: once
    // everything has been popped, the statistics no longer grow.
    EXPECT_EQ(g_ScreenStats.size(), 2u);
}

TEST_F(ScreenStackTest, DrawStateGatesBothDrawPasses) {
    MockScreen* a = NewScreen("A");
    PushScreen(a);
    // Drops the Enter from the push, so that the list holds nothing but the draw passes.
    events.clear();
    PreRenderScreens();
    RenderScreens();
    EXPECT_EQ(events, (Events{"A.PreRender", "A.Render"}));
    events.clear();
    SetState(DebugState::Draw, false);
    // Added while drawing is off, so it can reach the view only through the two passes below.
    Pane()->AddLogLine("still drawn");
    PreRenderScreens();
    RenderScreens();
    EXPECT_TRUE(events.empty());
    // The console is drawn all the same: its new log line reached the
    // drawn log.
    ASSERT_EQ(Pane()->GetView()->GetLogLineCount(), 1);
    EXPECT_EQ(Pane()->GetView()->GetLogLineText(0), "still drawn");
}

// A second thread tries the render lock while the screen draws; it gets it
// only after the pass has returned.
void ExpectRenderLockHeldDuring(void (*pass)(), std::function<void()>* hook) {
    // Atomic because both threads use it. The flag for the result is set and read on the calling
    // thread alone and can be a plain bool.
    std::atomic<bool> acquired{false};
    std::thread other;
    bool heldDuringPass = false;
    *hook = [&] {
        other = std::thread([&] {
            ScopedLock lock(g_RenderLock);
            acquired = true;
        });
        // Gives the other thread time to take the lock if it is free. While the pass holds it, no
        // wait, however long, can make the flag true.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        heldDuringPass = !acquired.load();
    };
    pass();
    // Joinable shows that the pass really called the function. The join has to wait until the pass
    // is over: inside it, this thread would wait for one that waits for the lock held here.
    ASSERT_TRUE(other.joinable());
    other.join();
    EXPECT_TRUE(heldDuringPass);
    EXPECT_TRUE(acquired.load());
}

// Each pass is tried by itself, with the function placed in the callback which that pass makes on
// the top screen.
TEST_F(ScreenStackTest, DrawPassesHoldTheRenderLock) {
    MockScreen* a = NewScreen("A");
    PushScreen(a);
    ExpectRenderLockHeldDuring(&RenderScreens, &a->onRender);
    ExpectRenderLockHeldDuring(&PreRenderScreens, &a->onPreRender);
}

TEST_F(ScreenStackTest, WireframeClearsColourAndDrawsTheTopInWireframe) {
    MockScreen* a = NewScreen("A");
    PushScreen(a);
    bool wireframeDuringRender = false;
    a->onRender = [&] { wireframeDuringRender = GfxIsEnabled(kRenderCapWireframe); };
    SetState(DebugState::Wireframe, true);
    RenderScreens();
    EXPECT_TRUE(wireframeDuringRender);
    // The mode is on while the screen draws and off again afterwards, so later drawing is not
    // affected.
    EXPECT_FALSE(GfxIsEnabled(kRenderCapWireframe));
    SetState(DebugState::Wireframe, false);
    // The function is still in place and writes the flag anew, so false comes from this pass and
    // is not left over.
    RenderScreens();
    EXPECT_FALSE(wireframeDuringRender);
}

}  // namespace

namespace {

TEST_F(ScreenStackTest, WireframeClearIsColourOnly) {
    PushScreen(NewScreen("A"));
    // Empties the record so that the count below covers this one pass.
    NullClearLog();
    SetState(DebugState::Wireframe, true);
    RenderScreens();
    ASSERT_EQ(NullGetClears().size(), 1u);
    // Refers to the recorded entry, so it must be read before the record is emptied again. Depth
    // and stencil have to stay as they were; the colour is cleared to 0.
    const NullClear& clear = NullGetClears()[0];
    EXPECT_EQ(clear.colour, 0u);
    EXPECT_TRUE(clear.colourCleared);
    EXPECT_FALSE(clear.depthCleared);
    EXPECT_FALSE(clear.stencilCleared);
    SetState(DebugState::Wireframe, false);
    NullClearLog();
    RenderScreens();
    // With wireframe off the pass makes no clear of its own.
    EXPECT_TRUE(NullGetClears().empty());
}

}  // namespace
