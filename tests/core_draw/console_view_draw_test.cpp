// What the console hands to its view drawn through gfx, and what that view draws.
#include <gtest/gtest.h>

#include <string>

#include "core/debug/debug_console_view.h"
#include "core/debug/debug_pane.h"
#include "core/input/keyboard.h"
#include "core/input/mouse.h"
#include "core/sys/app_state.h"
#include "core_draw/core_drawing.h"
#include "platform/fake/fake_input.h"
#include "support/null_renderer_fixture.h"
#include "support/scratch_dir.h"
#include "support/source_tree.h"

namespace {

class DebugConsoleDrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(StartNullRenderer());
        InstallCoreDrawing();
    }
    void TearDown() override {
        // The pane goes first, while the renderer its view draws through is still running.
        DestroyDebugPane();
        InputReleaseKeyboard();
        FakeInputReset();
        StopNullRenderer();
    }

    void MakePane() {
        CreateDebugPane(m_scratch.File("dpane.history"));
        pane = g_DebugPane.load();
        ASSERT_NE(pane, nullptr);
    }

    // Press and release are each polled and then given to an Update, so the pane sees both changes
    // and the key ends up released, ready for another toggle.
    void ToggleWithF8() {
        FakeInputSetKey(0x42, true);
        InputPollKeyboard();
        pane->Update(0.3f);
        FakeInputSetKey(0x42, false);
        InputPollKeyboard();
        pane->Update(0.3f);
    }

    // Borrowed from g_DebugPane: set by MakePane and stale once DestroyDebugPane has run.
    DebugPane* pane = nullptr;

private:
    ScratchDir m_scratch;
};

TEST_F(DebugConsoleDrawTest, LogLinesReachTheDrawnLogAtTheNextDraw) {
    MakePane();
    DebugConsoleView* view = pane->GetView();
    ASSERT_NE(view, nullptr);
    pane->SetInputLine("help me");
    pane->ExecuteCommand();
    // The command's echo and its answer wait in the pane until Draw hands them to the view.
    EXPECT_EQ(view->GetLogLineCount(), 0);
    pane->Draw();
    ASSERT_EQ(view->GetLogLineCount(), 2);
    EXPECT_EQ(view->GetLogLineText(0), "help me");
    EXPECT_EQ(view->GetLogLineText(1), "I'm sorry... if your asking that to me though, you're beyond help.");
    for (int i = 0; i < 50; ++i) pane->AddLogLine("line " + std::to_string(i));
    pane->Draw();
    // The view keeps the newest 35 lines: of 0 to 49 the first one left is 50 - 35 = 15, and the
    // two help lines are gone.
    ASSERT_EQ(view->GetLogLineCount(), 35);
    EXPECT_EQ(view->GetLogLineText(0), "line 15");
    EXPECT_EQ(view->GetLogLineText(34), "line 49");
}

// The smallest x and y of the immediate-mode draws of a texture.
bool FindSprite(const std::string& texture, float* x, float* y) {
    // Each matching draw starts the minimum afresh, so with several the last one gives the
    // position. Without a match x and y keep the caller's values.
    bool found = false;
    for (const NullDrawCall& call : NullGetDrawCalls()) {
        if (call.textureNames[0] != texture || call.vertices.empty()) continue;
        *x = call.vertices[0].position.x;
        *y = call.vertices[0].position.y;
        for (const NullVertex& v : call.vertices) {
            if (v.position.x < *x) *x = v.position.x;
            if (v.position.y < *y) *y = v.position.y;
        }
        found = true;
    }
    return found;
}

TEST_F(DebugConsoleDrawTest, OpenConsoleDrawsBackgroundAndScrollDot) {
    // From the source tree, where data\ lives.
    ASSERT_FALSE(SourceTreeFile("data/debug/paneBG.png").empty()) << "the build generates the console images";
    // The image names are relative paths, so they resolve only with the source tree as working
    // directory.
    ScopedWorkingDir sourceTree(SourceTreeRoot());
    ASSERT_TRUE(sourceTree.Active());
    MakePane();
    FakeInputReset();
    ASSERT_TRUE(InputInitKeyboard(nullptr, nullptr, false));

    // Emptied before each Draw under test, so that FindSprite sees the calls of that Draw alone.
    NullClearLog();
    pane->Draw();
    float x = 0, y = 0;
    EXPECT_FALSE(FindSprite("data\\debug\\paneBG.png", &x, &y));

    ToggleWithF8();
    ASSERT_TRUE(pane->IsOpen());
    NullClearLog();
    pane->Draw();
    ASSERT_TRUE(FindSprite("data\\debug\\paneBG.png", &x, &y));
    EXPECT_NEAR(x, 0.005f, 1e-4f);
    EXPECT_NEAR(y, 0.005f, 1e-4f);
    ASSERT_TRUE(FindSprite("data\\debug\\paneDot.png", &x, &y));
    EXPECT_NEAR(x, 999.005f, 1e-3f);
    EXPECT_NEAR(y, 210.005f, 1e-3f);  // scroll 1: the bottom of the track
}

TEST_F(DebugConsoleDrawTest, WithoutAViewTheConsoleKeepsItsLogAndDrawsNothing) {
    ScopedWorkingDir sourceTree(SourceTreeRoot());
    ASSERT_TRUE(sourceTree.Active());
    struct Case {
        bool withView;
        bool drawn;
    };
    // The case with a view has to come first: clearing the maker lasts for the rest of the test,
    // as only SetUp installs the drawing.
    for (const Case& c : {Case{true, true}, Case{false, false}}) {
        SCOPED_TRACE(c.withView ? "with a view" : "without a view");
        // Must precede MakePane, since the pane is checked for its view as soon as it is made.
        if (!c.withView) SetDebugConsoleViewMaker(nullptr);
        MakePane();
        EXPECT_EQ(pane->GetView() != nullptr, c.withView);
        FakeInputReset();
        ASSERT_TRUE(InputInitKeyboard(nullptr, nullptr, false));
        ToggleWithF8();
        ASSERT_TRUE(pane->IsOpen());
        // A shown hook gives the open pane more than its log to draw, so an empty call list in the
        // second case comes from the lack of a view.
        DebugPane::SetHookInt(4, "count");
        pane->SetHookShown("count", true);
        pane->AddLogLine("kept");
        NullClearLog();
        pane->Draw();
        EXPECT_EQ(!NullGetDrawCalls().empty(), c.drawn);
        ASSERT_FALSE(pane->GetLogLines().empty());
        EXPECT_EQ(pane->GetLogLines().back().text, "kept");
        // Each round makes its own pane and opens the keyboard again, so both are released here.
        // TearDown then repeats the two calls with nothing left to release.
        DestroyDebugPane();
        InputReleaseKeyboard();
    }
}

}  // namespace
