#pragma once
// A fresh input world for each test: scripted devices, keyboard and mouse
// opened on them, default bindings, an active window and a 1024 x 768
// screen. Frame() polls as the main loop does once per frame.
#include <gtest/gtest.h>

#include "core/input/input.h"
#include "core/sys/app_state.h"
#include "platform/renderer.h"
#include "platform/fake/fake_input.h"

class InputTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetInputWorld();
        ASSERT_TRUE(InputInitKeyboard(nullptr, nullptr, false));
        ASSERT_TRUE(InputInitMouse(nullptr, true));
    }
    void TearDown() override { ResetInputWorld(); }

    static void ResetInputWorld() {
        InputReleaseKeyboard();
        InputReleaseMouse();
        g_ControlBindings.ReleaseJoystick();
        g_ControlBindings = ControlBindings();
        FakeInputReset();
        InputClearTypedChars();
        InputSetGameMouseEnabled(true);
        InputSetMouseDeltasSuppressed(false);
        InputSetWindowCursor(0, 0);
        g_AppActive = true;
        g_MainWindow = nullptr;
        SetScreenSize(1024, 768);
    }

    static void SetScreenSize(int width, int height) {
        GfxGetSetup()->width = width;
        GfxGetSetup()->height = height;
    }

    static void Frame() {
        InputPollKeyboard();
        InputPollMouse(0.016f);
        g_ControlBindings.PollJoystick(0.016f);
    }

    // Holds a key for one frame and lets it go in the next.
    static void TapKey(int dik) {
        FakeInputSetKey(dik, true);
        Frame();
        FakeInputSetKey(dik, false);
    }

    static void MouseState(int* x, int* y) {
        int wheel = 0;
        InputGetMouseState(x, y, &wheel);
    }
};

// DirectInput key codes used by the tests.
enum : int {
    kDikEscape = 1,
    kDikA = 30,
    kDikW = 17,
    kDikZ = 44,
    kDikF = 33,
    kDikSpace = 57,
    kDikF1 = 59,
    kDikNumpad0 = 82,
    kDikUp = 200,
    kDikEnd = 207,
};
