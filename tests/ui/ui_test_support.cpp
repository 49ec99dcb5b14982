/*
 * Builds a fresh UI world around each test and feeds it scripted input. The button and key setters
 * change only the fake devices, so a test sees their effect after Frame() has polled. Typed text
 * needs no poll, because Type() hands its messages straight to the character handler.
 */
#include "ui_test_support.h"

#include "core/sys/app_state.h"
#include "core_draw/core_drawing.h"
#include "platform/renderer.h"

void UiTest::SetUp() {
    ASSERT_TRUE(m_gameFolder.Active()) << SharedTreeDataProblem();
    ASSERT_TRUE(StartNullRenderer(1024, 768));
    InstallCoreDrawing();
    ASSERT_TRUE(AddUiFont()) << "the build generates the fonts";
    CreateSharedUiObjects();
    FakeInputReset();
    InputClearTypedChars();
    g_AppActive = true;
    ASSERT_TRUE(InputInitKeyboard(nullptr, nullptr, false));
    ASSERT_TRUE(InputInitMouse(nullptr, true));
    SetDataProblemEcho(false);
    // Comes last so that problems recorded during the setup above do not count against the test.
    ClearDataProblems();
}

// GoogleTest runs this even when an assertion in SetUp failed, so these calls can meet a world
// that is only partly built.
void UiTest::TearDown() {
    InputReleaseKeyboard();
    InputReleaseMouse();
    FakeInputReset();
    InputClearTypedChars();
    DestroySharedUiObjects();
    StopNullRenderer();
    SetDataProblemEcho(true);
    ClearSharedTreeCaches();
}

void UiTest::Frame() {
    InputPollKeyboard();
    InputPollMouse(0.016f);
}

void UiTest::MoveMouse(int x, int y) { InputSetCursorPosition(x, y, true, true); }
void UiTest::SetLeft(bool down) { FakeInputSetMouseButton(0, down); }
void UiTest::SetRight(bool down) { FakeInputSetMouseButton(1, down); }
void UiTest::SetKey(int dik, bool down) { FakeInputSetKey(dik, down); }

void UiTest::Type(const std::string& text) {
    for (const FakeCharMessage& m : FakeInputTypeText(text))
        EXPECT_TRUE(InputHandleCharMessage(nullptr, m.message, m.wParam, m.lParam));
}

void UiTest::ClickFrames(int x, int y) {
    MoveMouse(x, y);
    SetLeft(true);
    // Without a poll between press and release, the button would be up again before any frame saw
    // it down.
    Frame();
    SetLeft(false);
    Frame();
}

// Looks for three images only; missing fonts already fail in SetUp, at AddUiFont.
bool MenuDataPresent() {
    return !SourceTreeFile("data/menu/checkbox.png").empty() && !SourceTreeFile("data/menu/sliderhandle.png").empty() &&
           !SourceTreeFile("data/menu/button.png").empty();
}
