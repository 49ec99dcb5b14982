// The console's per-frame update against the real keyboard and mouse code
// over the scripted input devices.
#include <gtest/gtest.h>

#include "core/debug/debug_pane.h"
#include "core/input/keyboard.h"
#include "core/input/mouse.h"
#include "core/input/typed_chars.h"
#include "core/sys/app_state.h"
#include "platform/fake/fake_input.h"
#include "platform/window.h"
#include "support/null_renderer_fixture.h"
#include "support/scratch_dir.h"

namespace {

constexpr int kF8 = 0x42;
constexpr int kSpace = 0x39;

class DebugConsoleInputTest : public ::testing::Test {
protected:
    // The fake devices are reset before the keyboard and mouse start on them, and the pane comes
    // last, once the renderer and input are up. A failed ASSERT here skips the test body, but
    // TearDown still runs.
    void SetUp() override {
        ASSERT_TRUE(StartNullRenderer());
        FakeInputReset();
        g_AppActive = true;
        ASSERT_TRUE(InputInitKeyboard(nullptr, nullptr, false));
        ASSERT_TRUE(InputInitMouse(nullptr, true));
        CreateDebugPane(m_scratch.File("dpane.history"));
        pane = g_DebugPane.load();
        ASSERT_NE(pane, nullptr);
    }
    void TearDown() override {
        DestroyDebugPane();
        InputReleaseMouse();
        InputReleaseKeyboard();
        FakeInputReset();
        StopNullRenderer();
    }

    // One frame as the main loop runs it: poll, then update.
    void Frame(float dt) {
        // Polling comes first so that Update acts on this frame's input. Whatever Update clears or
        // consumes is then what a test reads after Frame returns.
        InputPollKeyboard();
        InputPollMouse(dt);
        pane->Update(dt);
    }

    // Borrowed from g_DebugPane; not to be used after DestroyDebugPane in TearDown.
    DebugPane* pane = nullptr;

private:
    // Holds the history file. As a fixture member it outlives TearDown, so the directory is still
    // there while the pane is destroyed.
    ScratchDir m_scratch;
};

TEST_F(DebugConsoleInputTest, AShortF8PressOpensAndAnotherCloses) {
    Frame(0.016f);
    EXPECT_FALSE(pane->IsOpen());
    FakeInputSetKey(kF8, true);
    Frame(0.016f);
    EXPECT_TRUE(pane->IsOpen());
    FakeInputSetKey(kF8, false);
    // 30 frames of 0.016 s make 0.48 s, well past the debounce, so the next press is free to close
    // the console.
    for (int i = 0; i < 30; ++i) Frame(0.016f);
    EXPECT_TRUE(pane->IsOpen());
    FakeInputSetKey(kF8, true);
    Frame(0.016f);
    EXPECT_FALSE(pane->IsOpen());
    // Held while closed, the key is not pressed again.
    for (int i = 0; i < 30; ++i) Frame(0.016f);
    EXPECT_FALSE(pane->IsOpen());
}

TEST_F(DebugConsoleInputTest, HoldingF8TogglesAgainOnceTheDebounceHasRunOut) {
    FakeInputSetKey(kF8, true);
    // The keys are cleared while open, so the held key reads as pressed
    // every frame; only the 0.25 s debounce holds the console open.
    const bool expectedOpen[] = {true, true, true, false, false, false};
    // Frame 1 opens the console. Frames 2 and 3 come 0.1 s and 0.2 s later, inside the debounce;
    // frame 4 comes at 0.3 s and closes it.
    for (bool open : expectedOpen) {
        Frame(0.1f);
        EXPECT_EQ(pane->IsOpen(), open);
    }
}

TEST_F(DebugConsoleInputTest, WhileOpenTheGameSeesNoKeysClicksOrMotion) {
    FakeInputSetKey(kF8, true);
    Frame(0.016f);
    FakeInputSetKey(kF8, false);
    ASSERT_TRUE(pane->IsOpen());

    FakeInputSetKey(kSpace, true);
    FakeInputSetMouseButton(0, true);
    FakeInputSetMouseButton(1, true);
    FakeInputMoveMouse(40, 30);
    FakeInputTurnWheel(120);
    Frame(0.016f);
    EXPECT_FALSE(InputIsKeyDown(kSpace));
    EXPECT_FALSE(InputIsKeyPressed(kSpace));
    EXPECT_FALSE(InputIsLeftButtonDown());
    EXPECT_FALSE(InputIsRightButtonDown());
    int x = 0, y = 0, wheel = 0;
    InputGetMouseState(&x, &y, &wheel);
    // The cursor is back at the centre despite the (40, 30) move.
    EXPECT_EQ(x, 512);
    EXPECT_EQ(y, 384);
    EXPECT_EQ(wheel, 0);
    // The next poll reports no motion, and the game cannot move the cursor.
    FakeInputMoveMouse(10, 10);
    // Only the mouse is polled, without Update, so the zero motion must come from state the
    // earlier frame left behind, not from a fresh clearing.
    InputPollMouse(0.016f);
    // Starting at 1 shows that the call really writes the zeros.
    int dx = 1, dy = 1;
    InputGetMouseDelta(&dx, &dy);
    EXPECT_EQ(dx, 0);
    EXPECT_EQ(dy, 0);
    InputSetCursorPosition(5, 5, true, false);
    InputGetMouseState(&x, &y, nullptr);
    EXPECT_NE(x, 5);

    // Closed again: the game has its input back.
    FakeInputSetMouseButton(0, false);
    FakeInputSetMouseButton(1, false);
    FakeInputSetKey(kF8, true);
    // F8 stays down until the debounce lets it close the console. The limit of 20 frames keeps a
    // console that never closes from hanging the test.
    for (int i = 0; i < 20 && pane->IsOpen(); ++i) Frame(0.1f);
    ASSERT_FALSE(pane->IsOpen());
    FakeInputSetKey(kF8, false);
    Frame(0.016f);
    // Space has been held since the console was open, so one poll without the clearing is enough
    // to show it again.
    EXPECT_TRUE(InputIsKeyDown(kSpace));
    FakeInputMoveMouse(7, 0);
    InputPollMouse(0.016f);
    InputGetMouseDelta(&dx, &dy);
    EXPECT_EQ(dx, 7);
    InputSetCursorPosition(5, 5, true, false);
    InputGetMouseState(&x, &y, nullptr);
    EXPECT_EQ(x, 5);
}

TEST_F(DebugConsoleInputTest, WheelAndScrollTrackMoveTheLog) {
    FakeInputSetKey(kF8, true);
    Frame(0.016f);
    FakeInputSetKey(kF8, false);
    ASSERT_TRUE(pane->IsOpen());
    // 1.0 is the newest end of the log and 0.0 the oldest.
    EXPECT_FLOAT_EQ(pane->GetScroll(), 1.0f);
    // One notch of 120 moves the scroll by 0.1.
    FakeInputTurnWheel(120);  // up: towards older lines
    Frame(0.016f);
    EXPECT_FLOAT_EQ(pane->GetScroll(), 0.9f);
    FakeInputTurnWheel(-120);
    Frame(0.016f);
    FakeInputTurnWheel(-120);  // clamped at the newest lines
    Frame(0.016f);
    EXPECT_FLOAT_EQ(pane->GetScroll(), 1.0f);

    // Dragging in the track: the cursor starts each frame at the centre.
    struct Case {
        int x, y;
        float scroll;
    };
    // Inside the track the scroll is (y - 10) / 205, clamped at 0: y = 112 gives 102 / 205, about
    // 0.498, and y = 6 gives 0. At x = 999 or 1015, or at y = 5, the press misses and the scroll
    // stays at 1.0.
    const Case cases[] = {
        {1000, 10, 0.0f},   {1007, 112, 102 * 0.004878049f}, {1014, 209, 199 * 0.004878049f},
        {1000, 6, 0.0f},    {1014, 215, 1.0f},                {1007, 5, 1.0f},
        {999, 100, 1.0f},   {1015, 100, 1.0f},
    };
    for (const Case& c : cases) {
        // The fake takes relative motion, so the target is given as an offset from the centre
        // (512, 384): (1000, 10) needs a move of (488, -374).
        FakeInputMoveMouse(c.x - 512, c.y - 384);
        FakeInputSetMouseButton(0, true);
        Frame(0.016f);
        FakeInputSetMouseButton(0, false);
        EXPECT_NEAR(pane->GetScroll(), c.scroll, 1e-5f) << c.x << ", " << c.y;
        // Back to the newest lines for the next case.
        for (int i = 0; i < 10; ++i) {
            // Ten notches of 0.1 cover the full range, even from 0.0; the clamp absorbs the rest.
            FakeInputTurnWheel(-120);
            Frame(0.016f);
        }
    }
}

}  // namespace

namespace {

// Hands the messages straight to the handler, with no window. The console acts on them only at the
// next Frame.
void Deliver(const std::vector<FakeCharMessage>& messages) {
    for (const FakeCharMessage& m : messages) InputHandleCharMessage(nullptr, m.message, m.wParam, m.lParam);
}

void DeliverKey(unsigned virtualKey) {
    const FakeCharMessage m = FakeInputKeyDownMessage(virtualKey, true);
    InputHandleCharMessage(nullptr, m.message, m.wParam, m.lParam);
}

TEST_F(DebugConsoleInputTest, TypedCommandsRunAndTheGameSeesNoCharacters) {
    // Closed: characters are left for the game.
    Deliver(FakeInputTypeText("x"));
    Frame(0.016f);
    EXPECT_TRUE(InputHasTypedChar());
    EXPECT_EQ(pane->GetInputLine(), "");
    // Drops the "x", which would otherwise still be waiting when the console opens.
    InputClearTypedChars();

    FakeInputSetKey(kF8, true);
    Frame(0.016f);
    FakeInputSetKey(kF8, false);
    ASSERT_TRUE(pane->IsOpen());

    // The backspace removes the extra "t" and the return runs "enable fast". The second batch has
    // no return, so the same frame leaves it in the input line.
    Deliver(FakeInputTypeText("enable fastt\b\r"));
    Deliver(FakeInputTypeText("check fast"));
    Frame(0.016f);
    EXPECT_FALSE(InputHasTypedChar());
    EXPECT_TRUE(DebugStateOn(DebugState::Fast));
    EXPECT_EQ(pane->GetInputLine(), "check fast");
    Deliver(FakeInputTypeText("\r"));
    Frame(0.016f);
    EXPECT_EQ(pane->GetLogLines().back().text, "enabled");
    // Oldest first, and holding the lines as run, without the erased "t".
    EXPECT_EQ(pane->GetHistory(), (std::vector<std::string>{"enable fast", "check fast"}));

    // Both presses are handled in one frame: the first recalls "check fast", the second "enable
    // fast".
    DeliverKey(kVkUp);
    DeliverKey(kVkUp);
    Frame(0.016f);
    EXPECT_EQ(pane->GetInputLine(), "enable fast");
    // The first press goes forward to "check fast", the second past the newest entry to an empty
    // line.
    DeliverKey(kVkDown);
    DeliverKey(kVkDown);
    Frame(0.016f);
    EXPECT_EQ(pane->GetInputLine(), "");
}

}  // namespace
