// The options dialog: moving between its pages, opening for a profile or
// none, and every selector of the game and graphics pages against the
// settings record, its validators and ApplySettings.
#include <vector>

#include "audio/sound_manager.h"
#include "core/profiles/profile_controls.h"
#include "platform/renderer.h"
#include "gfx_null/null_backend.h"
#include "options_test_support.h"

namespace {

using Page = OptionsMenu::Page;

// One way off the main page: the button to click, the page it must lead to, and the text that
// page's widget 100 must show.
struct PageRoute {
    int button;  // on the main page
    Page page;
    const char* heading;
};

const PageRoute kRoutes[] = {
    {kIdGamePage, OptionsMenu::kPageGame, "Game"},
    {kIdGraphicsPage, OptionsMenu::kPageGraphics, "Graphics"},
    {kIdSoundPage, OptionsMenu::kPageSound, "Sound"},
    {kIdControlsPage, OptionsMenu::kPageControls, "Controls"},
};

// One menu serves the eight rounds (four routes, each left by Back and by Escape), so a round has
// to end settled on the main page for the next round's button to be there. The ASSERT at the top
// of a round ends the test once that fails, since later clicks would look for their button on the
// wrong page.
TEST_F(OptionsTest, EveryPageOpensFromTheMainPageAndBacksOutByButtonOrEscape) {
    const int profile = AddTestProfile("Ann");
    OptionsMenu options;
    options.Open(profile);
    Settle(options);
    for (const PageRoute& route : kRoutes) {
        for (const bool byEscape : {false, true}) {
            SCOPED_TRACE(std::string(route.heading) + (byEscape ? " by Escape" : " by Back"));
            ASSERT_EQ(OptionsMenu::kPageMain, options.GetCurrentPage());
            ClickWidget(options, route.button);
            // The main page closes first; the next page opens after it.
            EXPECT_EQ(OptionsMenu::kPageMain, options.GetCurrentPage());
            EXPECT_TRUE(options.GetPage(OptionsMenu::kPageMain)->IsClosing());
            for (int i = 0; i < 3; ++i) Step(options, 0.05f);  // 0.15 s: still closing
            EXPECT_EQ(OptionsMenu::kPageMain, options.GetCurrentPage());
            // Four more frames bring the wait to 0.35 s, enough for the main page to close and the
            // route's page to become current.
            for (int i = 0; i < 4; ++i) Step(options, 0.05f);
            EXPECT_EQ(route.page, options.GetCurrentPage());
            // The page is current but may still be opening, when an Escape would be ignored, so it
            // is settled before the way back is tried.
            Settle(options);
            EXPECT_EQ(route.heading, WidgetOf(options, route.page, 100).GetText());
            if (byEscape)
                TapKey(options, 1);
            else
                ClickWidget(options, kIdBack);
            for (int i = 0; i < 8; ++i) Step(options, 0.05f);
            EXPECT_EQ(OptionsMenu::kPageMain, options.GetCurrentPage());
            Settle(options);
            // Backing out of a page leads to the main page and must not count as leaving the
            // dialog.
            EXPECT_FALSE(options.IsDone());
        }
    }
}

// IsDone turns true when the closing has run its course, not at the click or the key, so the menu
// has to be updated until then. Each way out gets a fresh menu.
TEST_F(OptionsTest, DoneOnlyOnceTheMainPageHasClosed) {
    for (const bool byEscape : {false, true}) {
        OptionsMenu options;
        options.Open(-1);
        // Escape while the page is still opening is not taken as a request.
        TapKey(options, 1);
        EXPECT_FALSE(options.GetPage(OptionsMenu::kPageMain)->IsClosing());
        Settle(options);
        if (byEscape)
            TapKey(options, 1);
        else
            ClickWidget(options, kIdBack);
        EXPECT_FALSE(options.IsDone()) << "the page is still closing";
        for (int i = 0; i < 6; ++i) Step(options, 0.05f);
        EXPECT_TRUE(options.IsDone());
        EXPECT_EQ(OptionsMenu::kPageMain, options.GetCurrentPage());
        // Opening again starts afresh.
        options.Open(-1);
        // Open on a finished menu has to clear the done state and the closing state alike, or a
        // reused dialog would end at once.
        EXPECT_FALSE(options.IsDone());
        Settle(options);
        EXPECT_FALSE(options.GetPage(OptionsMenu::kPageMain)->IsClosing());
    }
}

// Without a profile (none chosen, or an index past the profiles) the main
// page shows its group 2, and no one's controls are read or written.
TEST_F(OptionsTest, OpeningWithoutAProfileHidesTheControls) {
    // Ann is the one profile, at index 0, so 1 is the first index past the end. Her values differ
    // from the defaults (true against false, 75 against 40), which makes a leak from her profile
    // into the bindings visible.
    const int profile = AddTestProfile("Ann");
    g_Profiles[profile].invertY = true;
    g_Profiles[profile].mouseSensitivity = 75.0f;
    const Profile before = g_Profiles[profile];
    for (const int index : {-1, 1, 6, 51, 1000}) {
        SCOPED_TRACE(index);
        g_ControlBindings = ControlBindings();
        OptionsMenu options;
        options.Open(index);
        EXPECT_EQ(-1, options.GetProfileIndex());
        EXPECT_TRUE(WidgetOf(options, OptionsMenu::kPageMain, kIdControlsPage).IsHidden());
        EXPECT_FALSE(WidgetOf(options, OptionsMenu::kPageMain, 6).IsHidden());
        EXPECT_FALSE(g_ControlBindings.invertY);
        EXPECT_EQ(40.0f, g_ControlBindings.xSensitivity);
        // With no profile a refresh must do no harm, and the next update must still lower the
        // change flag without storing the bindings in Ann's profile.
        options.RefreshBindings();
        g_BindingsChanged = true;
        Step(options);
        EXPECT_FALSE(g_BindingsChanged);
        EXPECT_EQ(1u, g_Profiles.size());
        EXPECT_EQ(before.bindings.size(), g_Profiles[profile].bindings.size());
        EXPECT_EQ(75.0f, g_Profiles[profile].mouseSensitivity);
    }
}

// What the machine and the profile bring to Open, then what must come of it. Joystick mode is
// expected where a joystick is attached and the profile asks for it.
struct ProfileControlsCase {
    bool joystickAttached;
    bool profileJoystickMode;
    bool invertY;
    float sensitivity;
    bool expectJoystickMode;
    int expectSlider;  // -1: the slider keeps the page file's value
};

// The slider positions follow (sensitivity - 20) / 5 in whole numbers: 40 gives 4, 95 gives 15,
// and 57.9 is cut to 57, so 37 / 5 gives 7. At 10 the result would be negative, and the slider is
// left alone.
const ProfileControlsCase kProfileControls[] = {
    {false, false, false, 40.0f, false, 4},
    {false, true, true, 95.0f, false, 15},  // a joystick profile on a machine without one
    {true, true, false, 20.0f, true, 0},
    {true, false, true, 57.9f, false, 7},   // truncated, then whole steps
    {false, false, false, 10.0f, false, -1},  // below the slider's range
};

TEST_F(OptionsTest, OpeningForAProfileLoadsItsControls) {
    for (const ProfileControlsCase& c : kProfileControls) {
        SCOPED_TRACE(testing::Message() << "joystick " << c.joystickAttached << " mode " << c.profileJoystickMode
                                        << " sensitivity " << c.sensitivity);
        g_Profiles.clear();
        g_ControlBindings = ControlBindings();
        // Has to follow the reset, which would overwrite it, and precede Open, which weighs it
        // against the profile's mode.
        g_ControlBindings.joystickPresent = c.joystickAttached;
        const int profile = AddTestProfile("Ann");
        Profile& p = g_Profiles[profile];
        p.joystickMode = c.profileJoystickMode;
        p.invertY = c.invertY;
        p.mouseSensitivity = c.sensitivity;
        p.bindings[1] = Binding{kInputKindKey, kInputKindMouseButton, 45, 2};  // X or the right button

        OptionsMenu options;
        // Read before Open, because the last row expects Open to leave this value as it was.
        const int sliderBefore = WidgetOf(options, OptionsMenu::kPageControls, kIdSensitivity).GetValue();
        options.Open(profile);
        EXPECT_EQ(profile, options.GetProfileIndex());
        EXPECT_FALSE(WidgetOf(options, OptionsMenu::kPageMain, kIdControlsPage).IsHidden());
        EXPECT_TRUE(WidgetOf(options, OptionsMenu::kPageMain, 6).IsHidden());
        EXPECT_EQ(c.invertY, g_ControlBindings.invertY);
        // One sensitivity in the profile feeds both axes.
        EXPECT_EQ(c.sensitivity, g_ControlBindings.xSensitivity);
        EXPECT_EQ(c.sensitivity, g_ControlBindings.ySensitivity);
        EXPECT_EQ(c.expectJoystickMode, g_ControlBindings.joystickMode);
        EXPECT_EQ(45, g_ControlBindings.bindings[1].code1);
        EXPECT_EQ(kInputKindMouseButton, g_ControlBindings.bindings[1].kind2);

        // The selector's options run the other way round from the flag: inverted is option 0, not
        // inverted is option 1.
        EXPECT_EQ(c.invertY ? 0 : 1, WidgetOf(options, OptionsMenu::kPageControls, kIdInversion).GetValue());
        EXPECT_EQ(c.expectSlider < 0 ? sliderBefore : c.expectSlider,
                  WidgetOf(options, OptionsMenu::kPageControls, kIdSensitivity).GetValue());
        EXPECT_EQ(!c.joystickAttached, WidgetOf(options, OptionsMenu::kPageControls, kIdJoystickMode).IsHidden());
        // The movement rows belong to the keyboard; the stick note to the joystick.
        EXPECT_EQ(c.expectJoystickMode, WidgetOf(options, OptionsMenu::kPageControls, 123).IsHidden());
        EXPECT_EQ(!c.expectJoystickMode, WidgetOf(options, OptionsMenu::kPageControls, 330).IsHidden());
        // Every label shows its action's bindings at once, for the first
        // profile as for the others.
        EXPECT_EQ("X  -OR-  Right Mouse Button", LabelOf(options, 103));
        // Checked in joystick mode too: button 123 is hidden then, but its label still gets its
        // text.
        EXPECT_EQ("W  -OR-  Up Arrow", LabelOf(options, 123));
        // Two equal bindings are both written out, not merged into one.
        EXPECT_EQ("Escape  -OR-  Escape", LabelOf(options, 113));
    }
}

// ---------------------------------------------------------------------------
// Selectors and the settings record.

struct SelectorCase {
    Page page;
    int id;
    // A pointer to member lets one test body read and write whichever field the row names.
    int32_t Settings::*field;
    int shown;    // the record's value before the options are built
    int clicked;  // the option the player then picks
};

// In each row the clicked option differs from the one shown, so a click that does nothing cannot
// pass.
const SelectorCase kSelectors[] = {
    {OptionsMenu::kPageGame, kIdDifficulty, &Settings::difficulty, 1, 2},
    {OptionsMenu::kPageGame, kIdMusic, &Settings::musicEnabled, 1, 0},
    {OptionsMenu::kPageGame, kIdSoundEffects, &Settings::soundEffectsEnabled, 0, 1},
    {OptionsMenu::kPageGraphics, kIdSky, &Settings::skyOption, 1, 2},
    {OptionsMenu::kPageGraphics, kIdTerrain, &Settings::terrainOption, 1, 0},
    {OptionsMenu::kPageGraphics, kIdReflections, &Settings::reflectionMode, 2, 0},
    {OptionsMenu::kPageGraphics, kIdShaderQuality, &Settings::shaderQuality, 0, 2},
    {OptionsMenu::kPageGraphics, kIdResolution, &Settings::resolutionIndex, 0, 3},
    {OptionsMenu::kPageGraphics, kIdShadows, &Settings::shadowMode, 3, 1},
    {OptionsMenu::kPageGraphics, kIdTreeBillboards, &Settings::treeBillboards, 0, 1},
};

// Covers the two pages the table uses. A row for another page would be sent to the graphics page
// and stopped by the ASSERT on the current page.
int ButtonOf(Page page) { return page == OptionsMenu::kPageGame ? kIdGamePage : kIdGraphicsPage; }

// Follows a value both ways: from the record into the selector when the menu is built, and from a
// click back into the record. The defaults are restored for each row, so the rows do not depend on
// their order.
TEST_F(OptionsTest, EverySelectorShowsItsSettingAndWritesItBack) {
    for (const SelectorCase& c : kSelectors) {
        // Graphics ids are traced with 1000 added, which tells the two pages apart in a failure
        // message.
        SCOPED_TRACE(c.id + (c.page == OptionsMenu::kPageGame ? 0 : 1000));
        SetDefaultSettings();
        g_Settings.*c.field = c.shown;
        // The resolution has two fields, chosen and applied. They start equal here, and a
        // successful click must move both.
        if (c.field == &Settings::resolutionIndex) g_Settings.appliedResolutionIndex = c.shown;
        const Settings before = g_Settings;
        OptionsMenu options;
        // Checked before Open: building the menu is enough to fill the selector.
        EXPECT_EQ(c.shown, WidgetOf(options, c.page, c.id).GetValue());
        options.Open(-1);
        Settle(options);
        GoToPage(options, ButtonOf(c.page));
        ASSERT_EQ(c.page, options.GetCurrentPage());
        ClickOption(options, c.id, c.clicked);
        EXPECT_EQ(c.clicked, g_Settings.*c.field);
        EXPECT_EQ(c.clicked, WidgetOf(options, c.page, c.id).GetValue());
        // Nothing else of the record moved.
        Settings expected = before;
        expected.*c.field = c.clicked;
        if (c.field == &Settings::resolutionIndex) expected.appliedResolutionIndex = c.clicked;
        // Comparing the whole serialized record with a copy that differs in one field also catches
        // a selector that writes to a second field.
        EXPECT_EQ(SerializeSettings(expected), SerializeSettings(g_Settings));
        // The applied index gets its own check, so the test does not rely on the serialized text
        // carrying it.
        EXPECT_EQ(expected.appliedResolutionIndex, g_Settings.appliedResolutionIndex);
    }
}

TEST_F(OptionsTest, ChangesTakeEffectAtOnce) {
    OptionsMenu options;
    options.Open(-1);
    Settle(options);
    GoToPage(options, kIdGraphicsPage);
    ClickOption(options, kIdResolution, 1);
    EXPECT_EQ(1280, GfxGetSetup()->width);
    EXPECT_EQ(1024, GfxGetSetup()->height);
    // Options 1 and 3 share the width 1280, so it is the height, 1024 against 768, that proves the
    // second change.
    ClickOption(options, kIdResolution, 3);
    EXPECT_EQ(1280, GfxGetSetup()->width);
    EXPECT_EQ(768, GfxGetSetup()->height);
    // The buttons to the pages are on the main page, so the test has to go back before it can
    // choose the next one.
    ClickWidget(options, kIdBack);
    Settle(options);
    GoToPage(options, kIdGamePage);
    // Off first, then on, which leaves both global switches on at the end.
    for (const int value : {0, 1}) {
        ClickOption(options, kIdMusic, value);
        EXPECT_EQ(value != 0, g_SoundMusicEnabled.load());
        ClickOption(options, kIdSoundEffects, value);
        EXPECT_EQ(value != 0, g_SoundEffectsEnabled.load());
    }
}

// The two settings are given opposite values in both rounds, so a menu that swapped music and
// effects would fail.
TEST_F(OptionsTest, BuildingTheOptionsHandsTheSoundSwitchesToTheSoundManager) {
    for (const int on : {0, 1}) {
        g_Settings.musicEnabled = on;
        g_Settings.soundEffectsEnabled = 1 - on;
        OptionsMenu options;
        EXPECT_EQ(on != 0, g_SoundMusicEnabled.load());
        EXPECT_EQ(on == 0, g_SoundEffectsEnabled.load());
    }
    // These globals outlive the menu, and the last round left the effects off.
    g_SoundMusicEnabled = true;
    g_SoundEffectsEnabled = true;
}

// Pairs a starting value with an option the validator turns down under the conditions of the last
// two fields.
struct RefusalCase {
    const char* what;
    int id;
    int32_t Settings::*field;
    int stored;    // in the record when the options are built
    int shown;     // what the selector settles on
    int clicked;   // a refused option
    bool noStencil;
    // Bit n stands for option n: 1u << 2 rules out option 2.
    uint32_t failedResolutions;
};

// A stored value that is refused gives way to the highest allowed option: sky 0 becomes 2 and
// resolution 2 becomes 3. Shadow mode 3 without a stencil buffer passes over 2, which is refused
// as well, and lands on 1. In the second row the stored 1 is allowed and stays.
const RefusalCase kRefusals[] = {
    {"sky 0", kIdSky, &Settings::skyOption, 0, 2, 0, false, 0},
    {"shadow 2", kIdShadows, &Settings::shadowMode, 1, 1, 2, false, 0},
    {"stencil shadows need a stencil buffer", kIdShadows, &Settings::shadowMode, 3, 1, 3, true, 0},
    {"a failed resolution", kIdResolution, &Settings::resolutionIndex, 2, 3, 2, false, 1u << 2},
};

TEST_F(OptionsTest, SelectorsRefuseWhatTheirValidatorsReject) {
    for (const RefusalCase& c : kRefusals) {
        SCOPED_TRACE(c.what);
        SetDefaultSettings();
        g_Settings.failedResolutionMask = c.failedResolutions;
        g_Settings.*c.field = c.stored;
        // The record, the failure mask and this flag must be in place before the menu is built,
        // since the selector settles on its option during construction.
        GfxGetSetup()->stencilWanted = !c.noStencil;
        OptionsMenu options;
        Widget& selector = WidgetOf(options, OptionsMenu::kPageGraphics, c.id);
        EXPECT_EQ(c.shown, selector.GetValue()) << "settles on the highest allowed option";
        options.Open(-1);
        Settle(options);
        GoToPage(options, kIdGraphicsPage);
        ClickOption(options, c.id, c.clicked);
        EXPECT_EQ(c.shown, selector.GetValue());
        // The record must agree with the selector, so a refused stored value does not survive: sky
        // goes from 0 to 2.
        EXPECT_EQ(c.shown, g_Settings.*c.field);
    }
    // The graphics setup is shared between tests, and the stencil row turned this flag off before
    // the last row turned it on again.
    GfxGetSetup()->stencilWanted = true;
}

// A resolution can be turned down in two ways: by the display when it is tried, and afterwards by
// the validator, which remembers the failure through a bit in the mask. Both must leave the menu
// at option 0.
TEST_F(OptionsTest, AResolutionTheDisplayRefusesIsUndoneAndThenRefused) {
    OptionsMenu options;
    options.Open(-1);
    Settle(options);
    GoToPage(options, kIdGraphicsPage);
    NullGetFaults().displayMode = true;
    ClickOption(options, kIdResolution, 2);
    EXPECT_EQ(0, g_Settings.resolutionIndex);
    EXPECT_EQ(0, WidgetOf(options, OptionsMenu::kPageGraphics, kIdResolution).GetValue());
    EXPECT_EQ(1024, GfxGetSetup()->width);
    EXPECT_NE(0u, g_Settings.failedResolutionMask & (1u << 2));
    // With the fault gone the display would accept the mode, so a second refusal can come only
    // from the remembered failure.
    NullGetFaults().displayMode = false;
    ClickOption(options, kIdResolution, 2);  // now refused by the validator
    EXPECT_EQ(0, g_Settings.resolutionIndex);
    // The failure bars option 2 alone; another resolution can still be chosen.
    ClickOption(options, kIdResolution, 1);
    EXPECT_EQ(1, g_Settings.resolutionIndex);
    EXPECT_EQ(1280, GfxGetSetup()->width);
}

// Each new menu draws its own starting option. The fixture seeds the random generator, so the 24
// draws repeat from run to run and the check that the three options come up does not fail by
// chance.
TEST_F(OptionsTest, TheDetailSelectorStartsAtRandomAndStoresNothing) {
    std::vector<int> seen(3, 0);
    for (int i = 0; i < 24; ++i) {
        OptionsMenu options;
        const int value = WidgetOf(options, OptionsMenu::kPageGraphics, kIdDetail).GetValue();
        // These two end the test rather than carry on, because the value indexes the three
        // counters below.
        ASSERT_GE(value, 0);
        ASSERT_LT(value, 3);
        ++seen[value];
    }
    for (int n : seen) EXPECT_GT(n, 0) << "every detail option comes up";
    OptionsMenu options;
    options.Open(-1);
    Settle(options);
    GoToPage(options, kIdGraphicsPage);
    // Taken once the page is open, so that a difference can come only from the clicks on the
    // selector.
    const std::string before = SerializeSettings(g_Settings);
    for (int option = 0; option < 3; ++option) {
        ClickOption(options, kIdDetail, option);
        EXPECT_EQ(option, WidgetOf(options, OptionsMenu::kPageGraphics, kIdDetail).GetValue());
        EXPECT_EQ(before, SerializeSettings(g_Settings));
    }
}

// ---------------------------------------------------------------------------
// The alternative-set switch.

struct SwitchPress {
    int x, dyFromBottom;
    bool toggles;
};

// The edges are exclusive: x from 251 to 449 and 27 to 49 pixels above the bottom toggle, while
// 250, 450, 26 and 50 do not.
const SwitchPress kSwitchPresses[] = {
    {300, 40, true},  {251, 49, true},  {449, 27, true},  {250, 40, false},
    {450, 40, false}, {300, 50, false}, {300, 26, false}, {600, 40, false},
};

// The area responds on the main page as well as on the controls page, although the switch is drawn
// only on the latter.
TEST_F(OptionsTest, TheAlternativeSetSwitchTogglesOnAPressInItsArea) {
    const int profile = AddTestProfile("Ann");
    OptionsMenu options;
    options.Open(profile);
    Settle(options);
    const int height = GfxGetSetup()->height;
    for (const Page page : {OptionsMenu::kPageMain, OptionsMenu::kPageControls}) {
        if (page == OptionsMenu::kPageControls) GoToPage(options, kIdControlsPage);
        for (const SwitchPress& p : kSwitchPresses) {
            SCOPED_TRACE(testing::Message() << "page " << page << " at " << p.x << ", H - " << p.dyFromBottom);
            // The state carries over from one press to the next, so each press is judged against
            // the value just before it.
            const bool before = options.IsAlternativeSet();
            MoveMouse(p.x, height - p.dyFromBottom);
            SetLeft(true);
            Step(options);  // the press toggles
            EXPECT_EQ(p.toggles ? !before : before, options.IsAlternativeSet());
            Step(options);  // holding it does not
            SetLeft(false);
            Step(options);
            EXPECT_EQ(p.toggles ? !before : before, options.IsAlternativeSet());
        }
    }
}

// The switch's image and, while it is on, its red tick: on the controls
// page only.
TEST_F(OptionsTest, TheSwitchIsDrawnOnTheControlsPage) {
    const int profile = AddTestProfile("Ann");
    OptionsMenu options;
    options.Open(profile);
    Settle(options);
    // Renders one frame and counts two things in the null backend's log: draws with the switch's
    // image and draws of lines. Clearing the log first keeps earlier frames out of the count.
    const auto switchDraws = [&] {
        NullClearLog();
        options.Render();
        int sprites = 0, lines = 0;
        for (const NullDrawCall& call : NullGetDrawCalls()) {
            if (call.textureNames[0] == "data\\menu\\altset.png") {
                ++sprites;
                EXPECT_NEAR(250.0f, call.vertices.at(0).position.x, 0.6f);
            }
            // Counts the lines of the whole page, not just the tick's, which is why the tick is
            // found by comparing two frames.
            if (call.primitive == kPrimitiveLines) ++lines;
        }
        return std::make_pair(sprites, lines);
    };
    EXPECT_EQ(std::make_pair(0, 0), switchDraws());
    options.ToggleAlternativeSet();
    // Switched on, but still on the main page: neither image nor tick may appear. The next toggle
    // turns it off again before the page changes.
    EXPECT_EQ(std::make_pair(0, 0), switchDraws());
    options.ToggleAlternativeSet();
    GoToPage(options, kIdControlsPage);
    const auto off = switchDraws();
    EXPECT_EQ(1, off.first);
    options.ToggleAlternativeSet();
    const auto on = switchDraws();
    EXPECT_EQ(1, on.first);
    EXPECT_EQ(off.second + 2, on.second) << "the tick is two lines";
}

}  // namespace
