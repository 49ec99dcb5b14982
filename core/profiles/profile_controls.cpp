/*
 * Copies control settings between a profile in memory and the live bindings; the profile file
 * changes only when the profiles are saved.
 */
#include "core/profiles/profile_controls.h"

#include "core/input/control_bindings.h"
#include "core/profiles/profiles.h"

void LoadProfileControls(const Profile& profile, ControlBindings* bindings) {
    bindings->invertY = profile.invertY;
    if (bindings->joystickPresent) bindings->joystickMode = profile.joystickMode;
    bindings->xSensitivity = profile.mouseSensitivity;
    bindings->ySensitivity = profile.mouseSensitivity;
    for (const auto& entry : profile.bindings) {
        const Binding& b = entry.second;
        bindings->SetPrimaryBinding(entry.first, b.kind1, b.code1);
        bindings->SetSecondaryBinding(entry.first, b.kind2, b.code2);
    }
}

// Sensitivity, inversion and joystick mode are not copied back. Actions missing from the profile
// are added, and those only the profile has stay.
void StoreProfileBindings(const ControlBindings& bindings, Profile* profile) {
    for (const auto& entry : bindings.bindings) profile->bindings[entry.first] = entry.second;
}
