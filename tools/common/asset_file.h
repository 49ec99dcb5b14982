#pragma once
// How the generators write their files under data/. Several builds (one per
// preset) may write the same file at the same time, and the build decides
// what to redo from file times:
// - content already there is left alone, time included, so nothing that
//   depends on the file is redone;
// - new content goes to a temporary file of this process beside the target
//   and is renamed over it, so no reader ever sees half a file.
#include <filesystem>
#include <string>

namespace asset_file {

// False (with a message on stderr) when the file could not be written.
bool WriteIfChanged(const std::filesystem::path& path, const std::string& bytes);

}  // namespace asset_file
