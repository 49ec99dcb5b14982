#pragma once
// The controls page's layout lives in the per-user folder, one file shared
// by every profile, made from the shipped template the first time the
// options are built. The shipped template is only ever read.
#include <string>

class Menu;

extern const char* const kControlSettingsTemplate;  // "data\menu\ControlSettings_template.txt"

// GetUserFolder("Tarvels") + "\ControlSettings.txt".
std::string GetControlSettingsPath();

// Copies the template to the per-user path when nothing is there yet (an
// existing file is never overwritten; the copy goes through a temporary
// file and a rename). False, reported, when the copy could not be made.
bool MakeControlSettingsFile(const std::string& userPath);

// Loads the controls page from the per-user file. When that file cannot be
// read or holds no widget, the template's widgets are shown instead (the
// per-user file is left as it is; the menu keeps the per-user path, so a
// layout edit is saved there, never over the template). False, reported,
// when neither gives a page.
bool LoadControlSettingsPage(Menu* page, const std::string& userPath);
