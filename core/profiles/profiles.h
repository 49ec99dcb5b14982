#pragma once
// Player profiles: name, play time, mission progress per game type and the
// player's controls. At most six live in g_Profiles and are stored together
// in the per-user text file "profiles.prof". Main thread only.
#include <string>
#include <vector>

#include "core/input/control_bindings.h"

constexpr int kMaxProfiles = 6;
constexpr int kGameTypeCount = 3;  // "Objective", "Slayer", "Flag"

struct MissionProgress {
    bool unlocked = false;
    float value = 0.0f;
};

struct Profile {
    std::string name;
    int number = 0;
    // Seconds; summed every frame, so kept in double to stay exact over
    // long play.
    double playTime = 0.0;
    float statistic = 0.0f;
    // One list per game type; completing mission m unlocks entry m + 1.
    std::vector<MissionProgress> missions[kGameTypeCount];
    // Kept by the campaign screen while the program runs; not stored.
    int pageState[12] = {};
    BindingMap bindings;
    bool joystickMode = false;
    bool invertY = false;
    float mouseSensitivity = 40.0f;
};

extern std::vector<Profile> g_Profiles;
// Set when profiles are loaded or added (and by the campaign screen when
// one is selected); the control options page refreshes while it is set.
extern bool g_BindingsChanged;

// Replaces g_Profiles with the contents of the per-user file; a missing or
// unreadable file changes nothing.
void LoadProfiles();
// Writes every profile to the per-user file (through a temporary file, so a
// failed write leaves the old file). False when the file cannot be written.
bool SaveProfiles();
// Appends a new profile with the default controls; false when six exist.
bool AddProfile(const std::string& name);
// Erases the profile at the index; false when the index is out of range.
bool DeleteProfile(int index);
// The profile at the index; null when there is none (also for negative
// indices, which callers use for "no profile").
Profile* FindProfile(int index);

// The same on a named file (host form), for tools and tests. Loading
// returns false when the file cannot be opened.
std::string GetProfilesPath();
bool LoadProfilesFromFile(const std::string& hostPath);
bool SaveProfilesToFile(const std::string& hostPath);
