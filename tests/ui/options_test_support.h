#pragma once
// The options pages' tests: the UI world of ui_test_support.h, with the
// per-user folder in a scratch folder, the settings, profiles and control
// bindings back at their defaults, and helpers that drive an OptionsMenu
// one frame at a time with real clicks at its widgets.
#include <string>

#include "core/input/control_bindings.h"
#include "core/profiles/profiles.h"
#include "core/settings/settings.h"
#include "ui/menu/menu.h"
#include "ui/options/options_ids.h"
#include "ui/options/options_menu.h"
#include "ui_test_support.h"

class OptionsTest : public UiTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // One frame: devices polled (the joystick too), then the options.
    static void Step(OptionsMenu& options, float dt = 0.016f);
    // Frames until the current page has finished opening (or closing, when
    // the player left).
    static void Settle(OptionsMenu& options);
    // A left click at the centre of a widget of the current page; returns
    // after the frame of the release.
    static void ClickWidget(OptionsMenu& options, int id);
    // A click on one option of a selector of the current page.
    static void ClickOption(OptionsMenu& options, int id, int option);
    // Drags a slider's handle to a value.
    static void DragSlider(OptionsMenu& options, int id, int value);
    // A key pressed for one frame and let go in the next.
    static void TapKey(OptionsMenu& options, int dik);
    // From the main page to another page through its button, settled.
    static void GoToPage(OptionsMenu& options, int buttonId);
    // The widget of a page (fails the test when missing).
    static Widget& WidgetOf(const OptionsMenu& options, int page, int id);
    // The text on the controls page of the label of a re-bind button.
    static std::string LabelOf(const OptionsMenu& options, int buttonId);

    // Adds a profile and returns its index.
    static int AddTestProfile(const std::string& name);

    ScratchDir m_documents;
};
