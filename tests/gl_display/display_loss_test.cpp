// A lost X connection on a real display: whichever of the connection's
// reads or writes meets the dead server first, the loss is reported and
// the program lives on to shut down. Cutting the socket's sending half here
// makes the next request a write that fails, as when the server was killed
// between two frames.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/sdl/display_watch.h"

namespace {

// Runs in a child: 0 when the failed write was reported as a lost display.
[[noreturn]] void WriteToACutConnection() {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) std::_Exit(3);
    SDL_Window* window = SDL_CreateWindow("Tarvels", 0, 0, 64, 64, SDL_WINDOW_HIDDEN);
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) std::_Exit(4);
    WatchDisplayOf(window);
    Display* display = info.info.x11.display;
    shutdown(ConnectionNumber(display), SHUT_WR);
    XNoOp(display);
    XSync(display, False);
    std::_Exit(DisplayLost() ? 0 : 2);
}

}  // namespace

TEST(DisplayLossOnX11, AWriteToTheLostServerIsReportedAndDoesNotEndTheProgram) {
    ASSERT_NE(nullptr, std::getenv("DISPLAY")) << "needs an X display";
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_EXIT(WriteToACutConnection(), testing::ExitedWithCode(0),
                "The connection to the X display .* was lost: the game shuts down.");
}
