// The SDL window layer when its display goes away. SDL's offscreen video
// driver stands in for X (no server needed); the loss is reported the way
// the X connection's error hooks report it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/sdl/display_watch.h"
#include "platform/window.h"

namespace {

std::vector<unsigned> g_seen;

// As the game's procedure: the destroy message posts the quit message.
std::intptr_t Procedure(PlatformWindow* window, unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
    g_seen.push_back(message);
    if (message == kMsgDestroy) {
        PlatformPostQuitMessage(0);
        return 0;
    }
    return PlatformDefWindowProc(window, message, wParam, lParam);
}

// Dispatches what is queued; false when a quit message came.
bool DrainWithoutQuit() {
    PlatformMessage message;
    while (PlatformPeekMessage(&message)) {
        if (message.message == kMsgQuit) return false;
        PlatformDispatchMessage(message);
    }
    return true;
}

}  // namespace

// One test: the loss is a latch for the whole process.
TEST(DisplayLoss, DestroysTheWindowsAndEndsWithTheLostDisplaysCode) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    ASSERT_TRUE(PlatformRegisterWindowClass(nullptr, "KorrinDisplayLossTest", Procedure));
    PlatformWindow* window = PlatformCreateWindow(nullptr, "KorrinDisplayLossTest", "Tarvels", 0, 0, 64, 64);
    ASSERT_NE(nullptr, window);
    PlatformShowWindow(window);
    ASSERT_TRUE(DrainWithoutQuit()) << "the program ended before its display went away";
    ASSERT_FALSE(DisplayLost());

    // Xlib reports the loss from every call that fails: one line is said.
    testing::internal::CaptureStderr();
    NoteDisplayLost(":77");
    NoteDisplayLost(":77");
    EXPECT_EQ("The connection to the X display :77 was lost: the game shuts down.\n",
              testing::internal::GetCapturedStderr());
    EXPECT_TRUE(DisplayLost());

    // The next look at the queue destroys the window (its procedure pops
    // the screens and posts quit 0 there) and ends the loop with code 1.
    g_seen.clear();
    PlatformMessage message;
    ASSERT_TRUE(PlatformPeekMessage(&message));
    EXPECT_EQ(kMsgQuit, message.message);
    EXPECT_EQ(static_cast<std::uintptr_t>(kDisplayLostExitCode), message.wParam);
    EXPECT_EQ(std::vector<unsigned>{kMsgDestroy}, g_seen);
    EXPECT_FALSE(PlatformPeekMessage(&message)) << "one quit message";

    // A later quit request is no clean end either.
    PlatformPostQuitMessage(0);
    ASSERT_TRUE(PlatformPeekMessage(&message));
    EXPECT_EQ(kMsgQuit, message.message);
    EXPECT_EQ(static_cast<std::uintptr_t>(kDisplayLostExitCode), message.wParam);

    // The shutdown's calls return without the display: a message box goes
    // to stderr, the cursor count still counts, the windows are released.
    testing::internal::CaptureStderr();
    PlatformMessageBox(window, "Graphics init failed.", "error");
    EXPECT_EQ("error: Graphics init failed.\n", testing::internal::GetCapturedStderr());
    EXPECT_EQ(1, PlatformShowCursor(true));
    PlatformReleaseWindows();
    EXPECT_FALSE(PlatformPeekMessage(&message));
}
