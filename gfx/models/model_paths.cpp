#include "gfx/models/model_paths.h"

#include <cstdio>

#include "core/sys/string_utils.h"
#include "platform/files.h"

bool IsModelTexturePath(const std::string& path) {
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
    out->clear();
    FILE* f = OpenGameFile(gamePath, "rb");
    if (!f) return false;
    char chunk[4096];
    size_t got;
    bool ok = true;
    while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
        if (got > maxBytes - out->size()) {
            ok = false;
            break;
        }
        out->append(chunk, got);
    }
    if (std::ferror(f)) ok = false;
    std::fclose(f);
    if (!ok) out->clear();
    return ok;
}
