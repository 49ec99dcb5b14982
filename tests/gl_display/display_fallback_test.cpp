// Full-screen start of the OpenGL back end on a display that refuses the
// asked mode. CTest runs this program on private virtual displays of
// several sizes (a virtual display offers its own size as its one mode):
// at 1024 x 768 the fallback mode is the desktop's own; on a larger display
// no mode can be switched to and a window covers 1024 x 768 of the desktop;
// on a smaller one start-up fails.
#include <gtest/gtest.h>

#include <SDL.h>

#include "core/settings/settings.h"
#include "core_draw/settings_apply.h"
#include "platform/renderer.h"
#include "gfx_gl/gl_api.h"
#include "platform/gl_context.h"
#include "platform/window.h"

namespace {

std::intptr_t WindowProc(PlatformWindow* window, unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
    return PlatformDefWindowProc(window, message, wParam, lParam);
}

struct DisplayFallback : ::testing::Test {
    void SetUp() override {
        ASSERT_NE(nullptr, std::getenv("DISPLAY")) << "needs an X display";
        PlatformRegisterWindowClass(nullptr, "KorrinDisplayTest", WindowProc);
        // Start-up sizes the window by the resolution index before graphics
        // start: index 2, 1600 x 1200, which no display here offers.
        g_Settings = Settings{};
        g_Settings.resolutionIndex = 2;
        g_Settings.appliedResolutionIndex = 2;
        window = PlatformCreateWindow(nullptr, "KorrinDisplayTest", "Tarvels", 0, 0, 1600, 1200);
        ASSERT_NE(nullptr, window);
        PlatformShowWindow(window);
        SDL_DisplayMode mode;
        ASSERT_EQ(0, SDL_GetDesktopDisplayMode(0, &mode)) << SDL_GetError();
        desktop = mode;
    }
    void TearDown() override {
        GfxShutdown();
        PlatformReleaseWindows();
    }

    static ::Setup FullScreen(int width, int height) {
        ::Setup s;
        s.fullScreen = true;
        s.colour32 = true;
        s.width = width;
        s.height = height;
        s.stencilWanted = true;
        return s;
    }

    PlatformWindow* window = nullptr;
    SDL_DisplayMode desktop{};
};

TEST_F(DisplayFallback, ARefusedModeStartsAt1024x768AndMarksTheIndexFailed) {
    const ::Setup setup = FullScreen(1600, 1200);
    ASSERT_FALSE(desktop.w == 1600 && desktop.h == 1200) << "this display offers the mode the test needs refused";
    const bool started = GfxInit(window, &setup);
    if (desktop.w < 1024 || desktop.h < 768) {
        // Neither the fallback nor a covering window fits: start-up fails
        // and leaves the settings alone.
        EXPECT_FALSE(started);
        EXPECT_FALSE(GfxIsDeviceReady());
        EXPECT_EQ(2, g_Settings.resolutionIndex);
        EXPECT_EQ(0u, g_Settings.failedResolutionMask);
        return;
    }
    ASSERT_TRUE(started);
    EXPECT_TRUE(GfxIsDeviceReady());
    EXPECT_EQ(1024, GfxGetSetup()->width);
    EXPECT_EQ(768, GfxGetSetup()->height);
    EXPECT_EQ(0, g_Settings.resolutionIndex) << "the 1024 x 768 entry";
    EXPECT_EQ(0, g_Settings.appliedResolutionIndex);
    EXPECT_EQ(1u << 2, g_Settings.failedResolutionMask);
    EXPECT_FALSE(IsResolutionSelectable(2)) << "the options page refuses the failed size";
    EXPECT_TRUE(IsResolutionSelectable(0));

    // The window covers 1024 x 768 from the origin, and so does the frame.
    SDL_Window* sdl = static_cast<SDL_Window*>(PlatformWindowNativeHandle(window));
    int x = -1, y = -1, w = 0, h = 0;
    SDL_GetWindowPosition(sdl, &x, &y);
    SDL_GL_GetDrawableSize(sdl, &w, &h);
    EXPECT_EQ(0, x);
    EXPECT_EQ(0, y);
    EXPECT_EQ(1024, w);
    EXPECT_EQ(768, h);
    ASSERT_TRUE(GfxBeginFrame(0.0f, true, true));
    GfxClear(0xFF0000FFu, true, true, true, 0);  // red, in OpenGL's byte order
    GLubyte corner[4] = {};
    glReadPixels(1023, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, corner);
    EXPECT_EQ(255, corner[0]) << "the far corner of a 1024 x 768 frame";
    GfxEndScene();

    // The options page asks for another size later: the display's own one
    // switches; any other is refused, marked and undone.
    g_Settings.resolutionIndex = 1;  // 1280 x 1024
    ApplySettings();
    if (desktop.w == 1280 && desktop.h == 1024) {
        EXPECT_EQ(1, g_Settings.appliedResolutionIndex);
        EXPECT_EQ(1280, GfxGetSetup()->width);
        EXPECT_EQ(1u << 2, g_Settings.failedResolutionMask);
    } else {
        EXPECT_EQ(0, g_Settings.resolutionIndex);
        EXPECT_EQ(0, g_Settings.appliedResolutionIndex);
        EXPECT_EQ(1024, GfxGetSetup()->width);
        EXPECT_EQ((1u << 2) | (1u << 1), g_Settings.failedResolutionMask);
    }
}

// The asked mode is the desktop's own: no fallback, nothing marked.
TEST_F(DisplayFallback, TheDesktopsOwnModeStartsAsAsked) {
    const ::Setup setup = FullScreen(desktop.w, desktop.h);
    ASSERT_TRUE(GfxInit(window, &setup));
    EXPECT_EQ(desktop.w, GfxGetSetup()->width);
    EXPECT_EQ(desktop.h, GfxGetSetup()->height);
    EXPECT_EQ(2, g_Settings.resolutionIndex);
    EXPECT_EQ(0u, g_Settings.failedResolutionMask);
}

}  // namespace
