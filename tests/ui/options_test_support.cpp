/*
 * Puts the shared game state into a known condition around each options test and plays the user in
 * front of an OptionsMenu. Input helpers place the mouse or set a key, then run frames through
 * Step, so a click or a key reaches the menu by the same route as real input. Widgets are looked
 * up on the current page, so a test must settle a page before it clicks there. Settings, profiles
 * and bindings are globals, which is why they are reset both before and after a test.
 */
#include "options_test_support.h"

#include <cmath>

#include "core/math/random.h"
#include "core/settings/user_folder.h"
#include "gfx_null/null_backend.h"
#include "ui/menu/menu_state.h"
#include "ui/widgets/widget_kinds.h"

void OptionsTest::SetUp() {
    UiTest::SetUp();
    SetUserFolderOverride(m_documents.Path());
    SetDefaultSettings();
    g_Settings.failedResolutionMask = 0;
    g_Profiles.clear();
    g_BindingsChanged = false;
    g_ControlBindings = ControlBindings();
    // In the game the options open over the title or the pause page, whose
    // menu keeps the menus' images loaded; the tests' menus come and go, so
    // the fixture stands in for it instead of each menu loading them again.
    AddMenuReference();
    RandomSeed(1);
}

void OptionsTest::TearDown() {
    ReleaseMenuReference();
    // Done on the bindings that may hold the joystick, before the next line overwrites them.
    g_ControlBindings.ReleaseJoystick();
    g_ControlBindings = ControlBindings();
    g_Profiles.clear();
    g_BindingsChanged = false;
    SetDefaultSettings();
    g_Settings.failedResolutionMask = 0;
    // Clears faults a test switched on, such as a refused display mode, even if it ended early.
    NullGetFaults() = NullFaults();
    SetUserFolderOverride("");
    UiTest::TearDown();
}

// Input is refreshed before the options update, so a change made by a helper counts in this very
// frame.
void OptionsTest::Step(OptionsMenu& options, float dt) {
    Frame();
    g_ControlBindings.PollJoystick(dt);
    options.Update(dt);
}

// Gives up after 40 frames of 0.05 s, 2 s in all, so a page that never settles cannot hang the
// test. The page is fetched anew each time because closing one makes another current.
void OptionsTest::Settle(OptionsMenu& options) {
    for (int i = 0; i < 40; ++i) {
        Menu* page = options.GetPage(options.GetCurrentPage());
        if (!page->IsOpening() && !page->IsClosing()) break;
        // A closed page may still report that it is closing. If the options are done no page
        // follows; otherwise the loop goes on into the next page's opening.
        if (page->IsClosed() && options.IsDone()) break;
        Step(options, 0.05f);
    }
    options.Render();  // lays out the selectors' options for clicks
}

void OptionsTest::ClickWidget(OptionsMenu& options, int id) {
    Widget& w = WidgetOf(options, options.GetCurrentPage(), id);
    MoveMouse(static_cast<int>(w.GetX() + w.GetWidth() / 2), static_cast<int>(w.GetY() + w.GetHeight() / 2));
    SetLeft(true);
    Step(options);
    SetLeft(false);
    Step(options);
}

void OptionsTest::ClickOption(OptionsMenu& options, int id, int option) {
    options.Render();
    Widget& w = WidgetOf(options, options.GetCurrentPage(), id);
    // Guards the cast below. A failed ASSERT leaves this helper only, and the calling test carries
    // on.
    ASSERT_EQ(kWidgetCheckBox, w.GetKind());
    const auto& places = static_cast<CheckBox&>(w).GetOptionPlaces();
    ASSERT_LT(static_cast<size_t>(option), places.size()) << "selector " << id;
    // The box image is 16 x 16.
    MoveMouse(static_cast<int>(w.GetX() + places[option].x + 8), static_cast<int>(w.GetY() + places[option].y + 8));
    SetLeft(true);
    Step(options);
    SetLeft(false);
    Step(options);
}

void OptionsTest::DragSlider(OptionsMenu& options, int id, int value) {
    Widget& w = WidgetOf(options, options.GetCurrentPage(), id);
    // Width of one value on the bar: 160 pixels with 16 bars give 10, so value 4 lies 40 pixels
    // from the left edge.
    const float step = w.GetWidth() / static_cast<float>(w.GetBarCount());
    const int y = static_cast<int>(w.GetY() + w.GetHeight() / 2);
    // Rounded up: at value 0 the handle sits on the bar's left edge.
    MoveMouse(static_cast<int>(std::ceil(w.GetX() + step * static_cast<float>(w.GetValue()))), y);
    Step(options);  // the handle follows the value
    SetLeft(true);
    Step(options);
    MoveMouse(static_cast<int>(w.GetX() + step * static_cast<float>(value)), y);
    Step(options);
    SetLeft(false);
    Step(options);
}

void OptionsTest::TapKey(OptionsMenu& options, int dik) {
    SetKey(dik, true);
    Step(options);
    SetKey(dik, false);
    Step(options);
}

void OptionsTest::GoToPage(OptionsMenu& options, int buttonId) {
    ClickWidget(options, buttonId);
    // Works from the main page; started elsewhere, the loop ends at once. It also ends after 2 s
    // without a change, so callers check the page where it matters.
    for (int i = 0; i < 40 && options.GetCurrentPage() == OptionsMenu::kPageMain; ++i) Step(options, 0.05f);
    Settle(options);
}

Widget& OptionsTest::WidgetOf(const OptionsMenu& options, int page, int id) {
    Widget* w = options.GetPage(page)->GetWidget(id);
    if (!w) {
        ADD_FAILURE() << "page " << page << " has no widget " << id;
        // Static, so the returned reference stays valid while the failed test runs on.
        static PlainText missing(0, 0, "", 0, 0, 0, 0, true);
        return missing;
    }
    return *w;
}

std::string OptionsTest::LabelOf(const OptionsMenu& options, int buttonId) {
    return WidgetOf(options, OptionsMenu::kPageControls, buttonId + kLabelOffset).GetText();
}

int OptionsTest::AddTestProfile(const std::string& name) {
    EXPECT_TRUE(AddProfile(name));
    // The new profile is the last one.
    return static_cast<int>(g_Profiles.size()) - 1;
}
