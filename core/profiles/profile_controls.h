#pragma once
// The controls a profile carries, moved between it and the global control
// bindings: choosing a profile (or opening the options for it) loads them,
// the control options page stores what the player changed.
struct Profile;
class ControlBindings;

// The profile's y inversion, its joystick mode (only while a joystick is
// attached, so a stored joystick mode never strands a keyboard player), its
// mouse sensitivity as both look sensitivities, and each of its bindings
// (actions the profile lacks keep what the bindings hold).
void LoadProfileControls(const Profile& profile, ControlBindings* bindings);
// Every binding of the global controls into the profile's map.
void StoreProfileBindings(const ControlBindings& bindings, Profile* profile);
