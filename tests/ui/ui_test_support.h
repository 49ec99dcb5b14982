#pragma once
// The world of the widget, menu and HUD-text tests: a 1024 x 768 null
// device, a scratch working folder reading the game's data in place (the
// generated menu images and fonts; the caches written under gen/ stay
// there and go after each test), text measuring through the shared label, and scripted
// keyboard, mouse and typed characters driven one frame at a time.
#include <gtest/gtest.h>

#include <string>

#include "core/helpers/data_text.h"
#include "core/input/input.h"
#include "gfx/image.h"
#include "gfx/shared_ui.h"
#include "platform/fake/fake_input.h"
#include "support/null_renderer_fixture.h"
#include "support/scratch_dir.h"
#include "support/source_tree.h"
#include "support/tree_data.h"

class UiTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InitGdiplus(); }
    static void TearDownTestSuite() { ShutdownGdiplus(); }

    void SetUp() override;
    void TearDown() override;

    // The input devices as the main loop leaves them after its poll.
    static void Frame();
    static void MoveMouse(int x, int y);
    // The left or right button held from the next frame on.
    static void SetLeft(bool down);
    static void SetRight(bool down);
    static void SetKey(int dik, bool down);
    // Queues typed characters as the window procedure would.
    static void Type(const std::string& text);
    // A left click at (x, y): pressed in one frame, released in the next;
    // returns after the frame of the release (the one a menu reports).
    static void ClickFrames(int x, int y);

    ScopedWorkingDir m_gameFolder{SharedTreeDataFolder()};
};

// The menu images and fonts the build makes; a test that needs them fails
// with this message when they are missing.
bool MenuDataPresent();
