// The controls page: re-binding an action by capturing a key, a mouse
// button or a joystick button, cancelling a capture, the keyboard and
// joystick modes, the defaults, the look settings, and what reaches the
// profile.
#include "core/profiles/profile_controls.h"
#include "core/profiles/profiles.h"
#include "platform/renderer.h"
#include "options_test_support.h"
#include "platform/fake/fake_input.h"

namespace {

// DirectInput codes used below.
constexpr int kKeyEscape = 1;
constexpr int kKeyW = 17;
constexpr int kKeyG = 34;
constexpr int kKeyF1 = 59;

// Fixture for the controls page. The tests compare three places that must agree after a change:
// the global controls the game reads, the profile's own copy, and the text on the page's widgets.
class ControlsPageTest : public OptionsTest {
protected:
    // Options open on the controls page for a new profile.
    void OpenControls(bool joystick = false) {
        // The joystick must be attached and detected before the menu opens, since the page decides
        // from its presence whether the joystick mode is offered.
        if (joystick) {
            FakeInputAttachJoystick(true);
            g_ControlBindings.InitJoystick();
            ASSERT_TRUE(g_ControlBindings.joystickPresent);
        }
        m_profile = AddTestProfile("Ann");
        m_options = std::make_unique<OptionsMenu>();
        m_options->Open(m_profile);
        Settle(*m_options);
        GoToPage(*m_options, kIdControlsPage);
        ASSERT_EQ(OptionsMenu::kPageControls, m_options->GetCurrentPage());
    }
    void TearDown() override {
        // The menu is destroyed first, so its destructor still runs with the base fixture's set-up
        // in place.
        m_options.reset();
        OptionsTest::TearDown();
    }
    // Looked up afresh on each call. Before OpenControls has run, m_profile is -1, which becomes a
    // huge index, and at() throws instead of reading a wrong record.
    Profile& ProfileRecord() { return g_Profiles.at(static_cast<size_t>(m_profile)); }
    // Returns a copy, so a binding read before a capture stays a snapshot to compare with
    // afterwards.
    Binding Global(int action) { return g_ControlBindings.bindings[action]; }
    Binding Stored(int action) { return ProfileRecord().bindings[action]; }

    int m_profile = -1;
    std::unique_ptr<OptionsMenu> m_options;
};

// Compares both slots: kind1 and code1 are the first input of an action, kind2 and code2 the
// second, shown on either side of "-OR-".
bool SameBinding(const Binding& a, const Binding& b) {
    return a.kind1 == b.kind1 && a.code1 == b.code1 && a.kind2 == b.kind2 && a.code2 == b.code2;
}

// How the player gives the wanted input in one frame and lets go in the next.
enum class Give { Key, LeftButton, RightButton, MiddleButton, JoystickButton };

// One capture and its expected result. With alternativeSet the captured input replaces the first
// slot, without it the second; the other slot must stay as it was.
struct CaptureCase {
    const char* what;
    int button;  // re-bind button; its action is button - 102
    Give give;
    int code;    // key or joystick button
    bool alternativeSet;
    // For mouse buttons expectCode is the binding's own numbering, left 0, middle 1, right 2,
    // which differs from the device numbering used to press them in the test.
    int kind, expectCode;
    const char* label;
};

// The labels show which slot was replaced. Jump starts as "SpaceBar  -OR-  Number Pad 0": G in the
// second slot gives "SpaceBar  -OR-  G", and in the first slot "G  -OR-  Number Pad 0".
const CaptureCase kCaptures[] = {
    {"G as jump's second key", 103, Give::Key, kKeyG, false, kInputKindKey, kKeyG, "SpaceBar  -OR-  G"},
    {"G as jump's first key", 103, Give::Key, kKeyG, true, kInputKindKey, kKeyG, "G  -OR-  Number Pad 0"},
    {"the right button for fire", 104, Give::RightButton, 0, false, kInputKindMouseButton, 2,
     "Left Mouse Button  -OR-  Right Mouse Button"},
    {"the middle button for reload", 107, Give::MiddleButton, 0, true, kInputKindMouseButton, 1,
     "Middle Mouse Button  -OR-  End"},
    {"the left button for use", 108, Give::LeftButton, 0, false, kInputKindMouseButton, 0,
     "Left Shift  -OR-  Left Mouse Button"},
    {"W for moving back", 124, Give::Key, kKeyW, false, kInputKindKey, kKeyW, "S  -OR-  W"},
    {"Escape for the view", 112, Give::Key, kKeyEscape, false, kInputKindKey, kKeyEscape,
     "Left Control  -OR-  Escape"},
};

TEST_F(ControlsPageTest, ACapturedInputBecomesTheActionsBinding) {
    OpenControls();
    for (const CaptureCase& c : kCaptures) {
        SCOPED_TRACE(c.what);
        // Button 103 gives action 1 and button 124 gives action 22.
        const int action = c.button - kRebindToAction;
        // Every case starts from the defaults. Setting the flag makes the next step refresh the
        // labels and the profile too; without it they would still carry the previous case's
        // capture.
        g_ControlBindings.ResetToDefaults();
        g_BindingsChanged = true;
        Step(*m_options);
        // The chosen set carries over from case to case, so it is toggled only when it differs
        // from the one wanted.
        if (m_options->IsAlternativeSet() != c.alternativeSet) m_options->ToggleAlternativeSet();
        const Binding before = Global(action);

        ClickWidget(*m_options, c.button);
        EXPECT_TRUE(m_options->IsCapturing());
        EXPECT_EQ(action, m_options->GetCaptureAction());
        EXPECT_EQ("Select Control", LabelOf(*m_options, c.button));
        EXPECT_TRUE(SameBinding(before, Global(action))) << "the click that started it is not captured";
        // Idle frames must neither end the capture nor bind anything.
        Step(*m_options);
        Step(*m_options);
        EXPECT_TRUE(m_options->IsCapturing()) << "nothing given yet";

        switch (c.give) {
            case Give::Key: TapKey(*m_options, c.code); break;
            case Give::LeftButton:
            case Give::RightButton:
            case Give::MiddleButton: {
                // Pressed and released away from every widget.
                MoveMouse(600, 700);
                // The device counts left 0, right 1, middle 2, so right and middle swap numbers on
                // the way into a binding: pressing device button 1 is expected as code 2, and
                // device button 2 as code 1.
                const int button = c.give == Give::LeftButton ? 0 : (c.give == Give::RightButton ? 1 : 2);
                FakeInputSetMouseButton(button, true);
                Step(*m_options);
                EXPECT_TRUE(m_options->IsCapturing()) << "mouse buttons count on release";
                FakeInputSetMouseButton(button, false);
                Step(*m_options);
                break;
            }
            case Give::JoystickButton: break;
        }
        EXPECT_FALSE(m_options->IsCapturing());
        const Binding after = Global(action);
        // Only the slot of the active set may change. The untouched slot is compared with the
        // snapshot taken before the click.
        if (c.alternativeSet) {
            EXPECT_EQ(c.kind, after.kind1);
            EXPECT_EQ(c.expectCode, after.code1);
            EXPECT_EQ(before.kind2, after.kind2);
            EXPECT_EQ(before.code2, after.code2);
        } else {
            EXPECT_EQ(before.kind1, after.kind1);
            EXPECT_EQ(before.code1, after.code1);
            EXPECT_EQ(c.kind, after.kind2);
            EXPECT_EQ(c.expectCode, after.code2);
        }
        EXPECT_EQ(c.label, LabelOf(*m_options, c.button));
        EXPECT_TRUE(SameBinding(after, Stored(action))) << "the profile keeps the new binding";
        EXPECT_EQ(OptionsMenu::kPageControls, m_options->GetCurrentPage()) << "Escape is captured, not obeyed";
    }
}

TEST_F(ControlsPageTest, ClickingTheSameButtonAgainCancels) {
    OpenControls();
    // Button 107 belongs to action 5, since 107 - 102 = 5.
    const Binding before = Global(5);
    ClickWidget(*m_options, 107);
    ASSERT_TRUE(m_options->IsCapturing());
    ASSERT_EQ("Select Control", LabelOf(*m_options, 107));
    ClickWidget(*m_options, 107);
    EXPECT_FALSE(m_options->IsCapturing());
    EXPECT_EQ("R  -OR-  End", LabelOf(*m_options, 107));
    EXPECT_TRUE(SameBinding(before, Global(5))) << "the cancelling click is not captured";
    EXPECT_TRUE(SameBinding(before, Stored(5)));
    // The page works as before.
    ClickWidget(*m_options, 107);
    EXPECT_TRUE(m_options->IsCapturing());
}

// While a capture runs, a click on another widget does nothing but give
// the left button to the action.
TEST_F(ControlsPageTest, OtherWidgetsAreDeadWhileACaptureRuns) {
    OpenControls();
    // Each of the three captures below is ended by a click meant for another widget: Back, the
    // inversion selector and the sensitivity slider. Each widget must keep its state, and a new
    // capture is started before the next one is tried.
    const float sensitivity = g_ControlBindings.xSensitivity;
    const int sliderBefore = WidgetOf(*m_options, OptionsMenu::kPageControls, kIdSensitivity).GetValue();
    ClickWidget(*m_options, 103);
    ClickWidget(*m_options, kIdBack);
    EXPECT_EQ(OptionsMenu::kPageControls, m_options->GetCurrentPage());
    EXPECT_FALSE(m_options->GetPage(OptionsMenu::kPageControls)->IsClosing());
    EXPECT_EQ(kInputKindMouseButton, Global(1).kind2);
    EXPECT_EQ(0, Global(1).code2);

    ClickWidget(*m_options, 104);
    // Option 0 would turn inversion on, so a selector still showing 1 proves that the click never
    // reached it.
    ClickOption(*m_options, kIdInversion, 0);
    EXPECT_FALSE(g_ControlBindings.invertY);
    EXPECT_EQ(1, WidgetOf(*m_options, OptionsMenu::kPageControls, kIdInversion).GetValue());

    ClickWidget(*m_options, 105);
    // Position 12 would set a sensitivity of 80 if the slider were live.
    DragSlider(*m_options, kIdSensitivity, 12);
    EXPECT_EQ(sensitivity, g_ControlBindings.xSensitivity);
    EXPECT_EQ(sliderBefore, WidgetOf(*m_options, OptionsMenu::kPageControls, kIdSensitivity).GetValue());
    EXPECT_FALSE(m_options->IsCapturing());
}

// An input that has no name leaves the capture waiting, so the next named key can still be taken.
TEST_F(ControlsPageTest, KeysWithoutANameAreNotCaptured) {
    OpenControls();
    ClickWidget(*m_options, 103);
    TapKey(*m_options, kKeyF1);
    EXPECT_TRUE(m_options->IsCapturing());
    EXPECT_EQ("Select Control", LabelOf(*m_options, 103));
    TapKey(*m_options, kKeyG);
    EXPECT_FALSE(m_options->IsCapturing());
}

// Nothing stops two actions from sharing an input: binding W to jump leaves
// it on "ahead" as well, and both answer it.
TEST_F(ControlsPageTest, AnInputMayServeTwoActions) {
    OpenControls();
    ClickWidget(*m_options, 103);
    TapKey(*m_options, kKeyW);
    // Jump holds W in its second slot and action 21 keeps it in its first; neither capture nor
    // lookup removes the duplicate.
    EXPECT_EQ(kKeyW, Global(1).code2);
    EXPECT_EQ(kKeyW, Global(21).code1);
    EXPECT_EQ("W  -OR-  Up Arrow", LabelOf(*m_options, 123));
    SetKey(kKeyW, true);
    Frame();
    EXPECT_TRUE(g_ControlBindings.IsActionPressed(1));
    EXPECT_TRUE(g_ControlBindings.IsActionPressed(21));
    SetKey(kKeyW, false);
    Frame();
}

TEST_F(ControlsPageTest, EscapeBacksOutWhenNoCaptureRuns) {
    OpenControls();
    ClickWidget(*m_options, 111);
    TapKey(*m_options, kKeyEscape);  // captured
    EXPECT_EQ(kKeyEscape, Global(9).code2);
    TapKey(*m_options, kKeyEscape);  // obeyed
    // The page is tested for closing, not for being gone, because the transition is still running
    // just after the tap.
    EXPECT_TRUE(m_options->GetPage(OptionsMenu::kPageControls)->IsClosing());
}

TEST_F(ControlsPageTest, JoystickModeCapturesJoystickButtonsOnly) {
    OpenControls(true);
    ClickWidget(*m_options, kIdJoystickMode);
    EXPECT_TRUE(g_ControlBindings.joystickMode);
    EXPECT_TRUE(ProfileRecord().joystickMode) << "the profile keeps the mode";
    EXPECT_EQ(kInputKindJoystickButton, Global(2).kind1);
    EXPECT_EQ("Button 11  -OR-  Left Mouse Button", LabelOf(*m_options, 104));
    EXPECT_TRUE(WidgetOf(*m_options, OptionsMenu::kPageControls, 123).IsHidden());
    EXPECT_FALSE(WidgetOf(*m_options, OptionsMenu::kPageControls, 330).IsHidden());

    // Switches to the first slot, which is why the captured button is expected in kind1 and code1
    // and "Number Pad 0" stays second.
    m_options->ToggleAlternativeSet();
    ClickWidget(*m_options, 103);
    TapKey(*m_options, kKeyG);
    MoveMouse(600, 700);
    FakeInputSetMouseButton(0, true);
    Step(*m_options);
    FakeInputSetMouseButton(0, false);
    Step(*m_options);
    EXPECT_TRUE(m_options->IsCapturing()) << "keys and mouse buttons are not joystick buttons";
    // Both buttons go down in the same frame, and the capture ends in that frame while they are
    // still held, unlike mouse buttons, which count on release.
    FakeInputSetJoystickButton(5, true);
    FakeInputSetJoystickButton(9, true);
    Step(*m_options);
    EXPECT_FALSE(m_options->IsCapturing());
    EXPECT_EQ(kInputKindJoystickButton, Global(1).kind1);
    EXPECT_EQ(5, Global(1).code1) << "the lowest button pressed";
    EXPECT_EQ("Button 5  -OR-  Number Pad 0", LabelOf(*m_options, 103));
    EXPECT_TRUE(SameBinding(Global(1), Stored(1)));
    FakeInputSetJoystickButton(5, false);
    FakeInputSetJoystickButton(9, false);

    ClickWidget(*m_options, kIdKeyboardMode);
    EXPECT_FALSE(g_ControlBindings.joystickMode);
    EXPECT_FALSE(ProfileRecord().joystickMode);
    // Returning to keyboard mode puts SpaceBar back in the first slot in place of the captured
    // joystick button, and the profile follows.
    EXPECT_EQ("SpaceBar  -OR-  Number Pad 0", LabelOf(*m_options, 103));
    EXPECT_FALSE(WidgetOf(*m_options, OptionsMenu::kPageControls, 123).IsHidden());
    EXPECT_TRUE(SameBinding(Global(1), Stored(1)));
}

TEST_F(ControlsPageTest, WithoutAJoystickTheJoystickModeCannotBeChosen) {
    OpenControls();
    EXPECT_TRUE(WidgetOf(*m_options, OptionsMenu::kPageControls, kIdJoystickMode).IsHidden());
    // Choosing the mode already in force must change nothing.
    ClickWidget(*m_options, kIdKeyboardMode);
    EXPECT_FALSE(g_ControlBindings.joystickMode);
    EXPECT_FALSE(ProfileRecord().joystickMode);
}

struct LookCase {
    int slider;
    int inversion;
    float sensitivity;
    bool inverted;
};

// Sensitivity is 20 plus 5 for each slider step: position 9 gives 20 + 45 = 65, and 16 gives 100.
// Selector option 0 means inverted and 1 means not inverted.
const LookCase kLooks[] = {{0, 1, 20.0f, false}, {4, 0, 40.0f, true}, {9, 1, 65.0f, false}, {16, 0, 100.0f, true}};

TEST_F(ControlsPageTest, SliderAndSelectorSetTheLook) {
    OpenControls();
    for (const LookCase& c : kLooks) {
        SCOPED_TRACE(c.slider);
        DragSlider(*m_options, kIdSensitivity, c.slider);
        EXPECT_EQ(c.slider, WidgetOf(*m_options, OptionsMenu::kPageControls, kIdSensitivity).GetValue());
        ClickOption(*m_options, kIdInversion, c.inversion);
        // The one slider drives both axes, while the profile stores a single value for them. The
        // values are whole numbers that a float holds exactly, so exact comparison works.
        EXPECT_EQ(c.sensitivity, g_ControlBindings.xSensitivity);
        EXPECT_EQ(c.sensitivity, g_ControlBindings.ySensitivity);
        EXPECT_EQ(c.sensitivity, ProfileRecord().mouseSensitivity);
        EXPECT_EQ(c.inverted, g_ControlBindings.invertY);
        EXPECT_EQ(c.inverted, ProfileRecord().invertY);
    }
}

TEST_F(ControlsPageTest, DefaultsRestoreBindingsSensitivityAndInversion) {
    OpenControls();
    ClickWidget(*m_options, 103);
    TapKey(*m_options, kKeyG);
    DragSlider(*m_options, kIdSensitivity, 12);
    ClickOption(*m_options, kIdInversion, 0);
    // These make sure that the values really left their defaults; otherwise the restore below
    // would prove nothing.
    ASSERT_TRUE(ProfileRecord().invertY);
    ASSERT_EQ(80.0f, ProfileRecord().mouseSensitivity);

    ClickWidget(*m_options, kIdControlDefaults);
    BindingMap defaults;
    ControlBindings::FillDefaultBindings(defaults);
    for (const auto& entry : defaults) {
        SCOPED_TRACE(entry.first);
        EXPECT_TRUE(SameBinding(entry.second, Global(entry.first)));
        EXPECT_TRUE(SameBinding(entry.second, Stored(entry.first)));
    }
    EXPECT_EQ("SpaceBar  -OR-  Number Pad 0", LabelOf(*m_options, 103));
    EXPECT_FALSE(g_ControlBindings.invertY);
    EXPECT_FALSE(ProfileRecord().invertY);
    EXPECT_EQ(40.0f, g_ControlBindings.xSensitivity);
    EXPECT_EQ(40.0f, g_ControlBindings.ySensitivity);
    EXPECT_EQ(40.0f, ProfileRecord().mouseSensitivity);
    // The widgets must follow as well: 40 is 20 + 5 * 4, hence position 4.
    EXPECT_EQ(4, WidgetOf(*m_options, OptionsMenu::kPageControls, kIdSensitivity).GetValue());
    EXPECT_EQ(1, WidgetOf(*m_options, OptionsMenu::kPageControls, kIdInversion).GetValue());
}

TEST_F(ControlsPageTest, ChangedBindingsAreShownWhileTheFlagIsSet) {
    OpenControls();
    // Writing to the global controls directly does not raise the flag, so the label stays stale
    // for a step. Once the flag is set, one step refreshes the label, copies the binding to the
    // profile and clears the flag.
    g_ControlBindings.SetSecondaryBinding(3, kInputKindKey, kKeyG);
    Step(*m_options);
    EXPECT_EQ("Right Mouse Button  -OR-  Right Mouse Button", LabelOf(*m_options, 105));
    g_BindingsChanged = true;
    Step(*m_options);
    EXPECT_FALSE(g_BindingsChanged);
    EXPECT_EQ("Right Mouse Button  -OR-  G", LabelOf(*m_options, 105));
    EXPECT_EQ(kKeyG, Stored(3).code2);
}

// A page reached without a profile (a layout that shows the Controls button
// in both groups) changes only the global controls.
TEST_F(ControlsPageTest, WithoutAProfileOnlyTheGlobalControlsChange) {
    AddTestProfile("Ann");
    // A copy, not a reference, since it is compared with the same record at the end.
    const Profile before = g_Profiles[0];
    OptionsMenu options;
    options.Open(4);  // past the profiles
    Settle(options);
    options.ShowPage(OptionsMenu::kPageControls);
    // Eight frames of 0.05 come to 0.4 seconds, longer than a single quarter-second menu
    // transition.
    for (int i = 0; i < 8; ++i) Step(options, 0.05f);
    Settle(options);
    ASSERT_EQ(OptionsMenu::kPageControls, options.GetCurrentPage());
    ClickWidget(options, 103);
    TapKey(options, kKeyG);
    EXPECT_EQ(kKeyG, g_ControlBindings.bindings[1].code2);
    EXPECT_EQ("SpaceBar  -OR-  G", LabelOf(options, 103));
    DragSlider(options, kIdSensitivity, 10);
    ClickOption(options, kIdInversion, 0);
    ClickWidget(options, kIdControlDefaults);
    // No profile may be created for the missing index, and the only existing one must keep its
    // values through capture, slider, selector and defaults.
    ASSERT_EQ(1u, g_Profiles.size());
    const Profile& after = g_Profiles[0];
    EXPECT_EQ(before.mouseSensitivity, after.mouseSensitivity);
    EXPECT_EQ(before.invertY, after.invertY);
    for (const auto& entry : before.bindings) EXPECT_TRUE(SameBinding(entry.second, after.bindings.at(entry.first)));
}

// The whole way of a new key: captured on the controls page, it moves the
// player at once; the profiles are written when the campaign closes, and
// after a restart choosing the profile brings the key back.
TEST_F(ControlsPageTest, ACapturedKeyWorksInPlayAndSurvivesARestart) {
    OpenControls();
    constexpr int kJump = 1;
    ClickWidget(*m_options, kJump + kRebindToAction);
    TapKey(*m_options, kKeyG);
    ASSERT_EQ(kKeyG, Global(kJump).code2);
    ClickWidget(*m_options, 1);  // back to the main page
    Settle(*m_options);

    // Presses G for one frame and reports whether jump answers both queries. The second frame lets
    // the key go, so the next call begins with a fresh press.
    const auto pressG = [] {
        SetKey(kKeyG, true);
        Frame();
        const bool jumps = g_ControlBindings.IsActionPressed(kJump) && g_ControlBindings.IsActionDown(kJump);
        SetKey(kKeyG, false);
        Frame();
        return jumps;
    };
    EXPECT_TRUE(pressG()) << "G jumps in play";

    ASSERT_TRUE(SaveProfiles());
    // Stands in for the restart. The profiles are saved before the list is emptied, and the
    // bindings are reset too, so a later jump on G can only come from what was saved.
    m_options.reset();
    g_Profiles.clear();
    g_ControlBindings.ResetToDefaults();
    EXPECT_FALSE(pressG()) << "the defaults do not jump on G";

    LoadProfiles();
    ASSERT_EQ(1u, g_Profiles.size());
    EXPECT_EQ("Ann", g_Profiles[0].name);
    // Copies the loaded profile's bindings into the global controls, which are what pressG asks.
    LoadProfileControls(g_Profiles[0], &g_ControlBindings);
    EXPECT_TRUE(pressG()) << "G jumps again after the restart";
    EXPECT_EQ(kKeyG, Global(kJump).code2);
}

}  // namespace
