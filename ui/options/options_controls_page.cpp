// The controls page: keyboard or joystick mode, the look settings and
// re-binding an action by capturing the next input the player uses.
#include "core/input/control_bindings.h"
#include "core/math/truncate.h"
#include "core/profiles/profile_controls.h"
#include "core/profiles/profiles.h"
#include "ui/menu/menu.h"
#include "ui/options/options_ids.h"
#include "ui/options/options_menu.h"

namespace {

const char* const kCapturePrompt = "Select Control";

// The label ids of every re-bind button, in action order.
const int kLabelIds[] = {303, 304, 305, 306, 307, 308, 309, 310, 311, 312, 313, 323, 324, 325, 326};

}  // namespace

// A layout file may lack the label; the text is then dropped.
void OptionsMenu::SetLabel(int id, const std::string& text) {
    if (Widget* label = m_pages[kPageControls]->GetWidget(id)) label->SetText(text);
}

void OptionsMenu::ShowLookSettings() {
    Menu& controls = *m_pages[kPageControls];
    if (Widget* inversion = controls.GetWidget(kIdInversion)) inversion->SetValue(g_ControlBindings.invertY ? 0 : 1);
    // A sensitivity below the slider's range leaves the slider where it is
    // (the unsigned value is refused).
    const int step = (TruncateToInt(g_ControlBindings.xSensitivity) - kSensitivityBase) / kSensitivityStep;
    // Sensitivity 40 gives (40 - 20) / 5 = 4, and 43 also gives 4 because the division drops the
    // rest. At 10 the step is -2, which the cast turns into a huge value.
    if (Widget* slider = controls.GetWidget(kIdSensitivity)) slider->SetValue(static_cast<uint32_t>(step));
}

// Carries the global bindings into the profile, then rewrites the labels from them. The flag is
// cleared before the profile check; otherwise OptionsMenu::Update would call this again every
// frame when there is no profile.
void OptionsMenu::RefreshBindings() {
    g_BindingsChanged = false;
    Profile* profile = FindProfile(m_profileIndex);
    if (!profile) return;
    StoreProfileBindings(g_ControlBindings, profile);
    // Works back from label to action: 303 - 200 - 102 is action 1, and 326 gives action 24.
    for (int id : kLabelIds) SetLabel(id, GetBindingText(id - kLabelOffset - kRebindToAction));
}

// Button 103 starts a capture for action 1 and puts the prompt in label 303. The bindings stay
// untouched until FinishCapture, so cancelling has nothing to undo but the label.
void OptionsMenu::StartCapture(int buttonId) {
    m_captureAction = buttonId - kRebindToAction;
    m_captureButton = buttonId;
    m_capturing = true;
    SetLabel(buttonId + kLabelOffset, kCapturePrompt);
}

void OptionsMenu::CancelCapture() {
    m_capturing = false;
    // Needed besides RefreshBindings, which returns before the labels when there is no profile and
    // would leave the prompt standing.
    SetLabel(m_captureButton + kLabelOffset, GetBindingText(m_captureAction));
    RefreshBindings();
}

// Polled once a frame while a capture runs; until an input arrives it returns with the capture
// still on.
void OptionsMenu::FinishCapture() {
    Binding captured;
    if (!g_ControlBindings.CaptureInput(&captured)) return;
    m_capturing = false;
    // The captured input is in kind1 and code1 whichever of the action's two bindings it is to
    // replace.
    if (m_alternativeSet)
        g_ControlBindings.SetPrimaryBinding(m_captureAction, captured.kind1, captured.code1);
    else
        g_ControlBindings.SetSecondaryBinding(m_captureAction, captured.kind1, captured.code1);
    if (Profile* profile = FindProfile(m_profileIndex))
        profile->bindings[m_captureAction] = g_ControlBindings.bindings[m_captureAction];
    SetLabel(m_captureButton + kLabelOffset, GetBindingText(m_captureAction));
    RefreshBindings();
}

// Runs every frame, with id 0 when no widget was activated. Outside a capture an id changes
// settings or starts a capture; during one it can only cancel it or be ignored. The global
// controls change even without a profile, so each write to the profile is guarded.
void OptionsMenu::UpdateControlsPage(int id) {
    Menu& page = *m_pages[kPageControls];
    Profile* profile = FindProfile(m_profileIndex);
    ControlBindings& controls = g_ControlBindings;

    if (id != 0 && !m_capturing) {
        if (IsRebindButton(id)) {
            StartCapture(id);
            return;  // the click that started it is not the input wanted
        }
        switch (id) {
            case kIdBack: ShowPage(kPageMain); break;
            case kIdKeyboardMode:
                if (controls.joystickPresent) controls.joystickMode = false;
                controls.ResetToDefaults();
                page.ShowGroup(kGroupKeyboard, true);
                // The defaults were set in the global controls only; this takes them to the
                // profile and the labels.
                RefreshBindings();
                break;
            case kIdJoystickMode:
                if (controls.joystickPresent) controls.joystickMode = true;
                controls.SetJoystickDefaults();
                page.ShowGroup(kGroupJoystick, true);
                RefreshBindings();
                break;
            case kIdControlDefaults:
                if (controls.joystickMode)
                    controls.SetJoystickDefaults();
                else
                    controls.ResetToDefaults();
                controls.invertY = false;
                // Both axes share one sensitivity, as the page has a single slider and the profile
                // a single value.
                controls.xSensitivity = controls.ySensitivity = kDefaultSensitivity;
                if (profile) {
                    profile->invertY = false;
                    profile->mouseSensitivity = kDefaultSensitivity;
                }
                // Must follow the assignments above, because it reads the global controls to set
                // the slider and selector.
                ShowLookSettings();
                RefreshBindings();
                break;
            case kIdSensitivity:
                if (Widget* slider = page.GetWidget(kIdSensitivity)) {
                    // The inverse of the step in ShowLookSettings: slider value 4 gives 4 x 5 + 20
                    // = 40.
                    const float sensitivity = static_cast<float>(slider->GetValue() * kSensitivityStep + kSensitivityBase);
                    controls.xSensitivity = controls.ySensitivity = sensitivity;
                    if (profile) profile->mouseSensitivity = sensitivity;
                }
                break;
            case kIdInversion:
                if (Widget* selector = page.GetWidget(kIdInversion)) {
                    controls.invertY = selector->GetValue() == 0;
                    if (profile) profile->invertY = controls.invertY;
                }
                break;
            default: break;
        }
        // The mode is the profile's as much as its bindings are.
        if (profile && (id == kIdKeyboardMode || id == kIdJoystickMode)) profile->joystickMode = controls.joystickMode;
        return;
    }

    // A nonzero id gets here only during a capture, so the button id left over from a finished one
    // cannot match. Testing before FinishCapture keeps the cancelling click from being taken as
    // the new binding.
    if (id != 0 && id == m_captureButton) {
        CancelCapture();
        return;
    }
    if (!m_capturing) return;
    // Clicks on other widgets do nothing while a capture runs: the slider
    // and the selector show the settings again.
    if (id != 0) ShowLookSettings();
    FinishCapture();
}
