#pragma once
// The title, intro and campaign screens' tests: the options tests' world
// (scratch per-user folder, defaults, no profiles) with the screen stack
// emptied before and after, and helpers that drive one screen a frame at
// a time with real clicks on its widgets.
#include <memory>
#include <string>

#include "core/screens/screen.h"
#include "options_test_support.h"
#include "support/scratch_dir.h"

class Menu;

class ScreensTest : public OptionsTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // One frame: devices polled, then the screen's update; the screen is
    // drawn too when draw is set (the tiles and boxes take their places
    // while drawn).
    static void StepScreen(CScreen& screen, float dt = 0.016f, bool draw = false);
    // Frames until the menu has finished opening (or closing).
    static void SettleMenu(CScreen& screen, Menu& menu);
    // A left click at the centre of a widget of the menu: pressed in one
    // frame, released in the next (the frame the menu reports).
    static void ClickWidgetOf(CScreen& screen, Menu& menu, int id);
    // A key pressed for one frame and let go in the next.
    static void TapScreenKey(CScreen& screen, int dik);
    // Profiles named after the letters, with the default controls.
    static void AddProfiles(int count);
};

// The screens that load levels, in a scratch working folder of their own:
// the game's data read in place but for the levels, which are copied (a
// test rewrites the title's), and the caches the game writes under gen\.
// The model-node and collision pools exist, as after the program's
// start-up (without them a terrain is built from nothing when no cache
// exists).
class LevelScreensTest : public ScreensTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // The unit tables and animation list the program loads at start-up
    // (a level's soldiers and the HUD's icons come from them); cleared
    // again at tear-down.
    static bool LoadUnitTables();

    ScratchDir m_scratch;
    std::unique_ptr<ScopedWorkingDir> m_cwd;
};
