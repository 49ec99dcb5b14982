/*
 * Checks the paths that model data supplies, derives the cache path from a model path and reads
 * files under a size limit, treating each outcome but a full read as failure.
 */
#include "gfx/models/model_paths.h"

#include "core/sys/file_utils.h"
#include "core/sys/string_utils.h"
#include "platform/files.h"

bool IsModelTexturePath(const std::string& path) {
    // Six characters means the prefix plus at least one more, so a bare "data\" is refused.
    if (path.size() < 6 || !IsSafeGamePath(path)) return false;
    return ToLowerAscii(path.substr(0, 5)) == "data\\";
}

std::string ModelCachePath(const std::string& modelPath) {
    if (modelPath.empty() || !IsSafeGamePath(modelPath)) return std::string();
    const std::string cache = "gen\\" + PathRemoveExtension(modelPath) + ".bmbm";
    return IsSafeGamePath(cache) ? cache : std::string();
}

std::string ModelPathFileName(const std::string& path) { return PathGetFileName(path); }

bool ReadModelFile(const std::string& gamePath, size_t maxBytes, std::string* out) {
    return ReadFileLimited(gamePath, maxBytes, out) == FileReadResult::kRead;
}
