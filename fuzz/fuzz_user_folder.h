#pragma once
// The per-user folder of the fuzz targets that load one of its files: the
// documents folder is pointed at the scratch folder once, and the file's
// game path must land there (a target reading the real per-user folder
// would test nothing and could damage it).
#include <string>

#include "core/settings/user_folder.h"
#include "fuzz_file_support.h"
#include "platform/files.h"

// On the first call: redirects the documents folder, then asks `gamePath`
// for the file's game path (which makes the per-user folder) and fails
// unless it is `name` under the scratch folder ("Tarvels/settings.stuff").
inline void FuzzUseScratchUserFolder(std::string (*gamePath)(), const char* name) {
    static bool ready = false;
    if (ready) return;
    ready = true;
    SetUserFolderOverride(FuzzScratch().string());
    if (HostPath(gamePath()) != FuzzHostPath(name)) FuzzFail("the per-user file is not the scratch one");
}
