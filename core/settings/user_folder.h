#pragma once
// The per-user folder that holds settings, profiles, console history and
// the per-user menu layouts.
#include <string>

// The folder `name` (the program passes "Tarvels") inside the user's
// documents folder, created when missing; the relative folder "userdata\"
// when there is no documents folder. The result is in host form; append
// file names with "\name" and open them through the platform's game-path
// helpers (OpenGameFile, HostPath).
std::string GetUserFolder(const std::string& name);

// For tests and tools: the given folder (host form) stands in for the
// documents folder, so nothing touches the real per-user folder. An empty
// text returns to the documents folder.
void SetUserFolderOverride(const std::string& documentsFolder);
