// Which of SDL's video drivers count as a screen for the game's window: the
// offscreen and dummy drivers SDL falls back to without a display count only
// when asked for by name.
#include <gtest/gtest.h>

#include "platform/sdl/display_watch.h"

TEST(VideoDriver, DriversWithoutAScreenCountOnlyWhenAskedFor) {
    struct Case {
        const char* driver;
        const char* asked;  // SDL_VIDEODRIVER, null when unset
        bool shows;
    } const cases[] = {
        {"x11", nullptr, true},
        {"wayland", "x11", true},
        {"offscreen", nullptr, false},
        {"dummy", nullptr, false},
        {"offscreen", "", false},
        {"offscreen", "x11", false},
        {"offscreen", "offscreen", true},
        {"offscreen", "x11,OffScreen", true},
        {"dummy", "dummy,x11", true},
        {"offscreen", "offscreenx", false},
        {"offscreen", "x11,offscreen2", false},
        {nullptr, nullptr, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VideoDriverShowsWindows(c.driver, c.asked), c.shows)
            << (c.driver ? c.driver : "(none)") << " asked " << (c.asked ? c.asked : "(unset)");
}
