// The game-path check, the same on every platform.
#include "platform/files.h"

bool IsSafeGamePath(const std::string& gamePath) {
    if (gamePath.empty()) return false;
    if (gamePath[0] == '\\' || gamePath[0] == '/') return false;  // absolute, rooted or UNC
    size_t start = 0;
    while (start <= gamePath.size()) {
        size_t end = gamePath.find_first_of("\\/", start);
        if (end == std::string::npos) end = gamePath.size();
        const std::string part = gamePath.substr(start, end - start);
        const bool last = end == gamePath.size();
        if (part.empty() && !last) return false;  // "a\\\\b": an empty component
        // Windows drops trailing dots and spaces of a component, so ".. "
        // and "..." would act as ".."; refused on every platform alike.
        if (!part.empty() && (part.back() == '.' || part.back() == ' ')) return false;
        for (char c : part)
            if (c == ':' || c == '\0') return false;  // drive letters, streams
        start = end + 1;
    }
    return true;
}
