#pragma once
// Where the source tree is, for tests that read the committed data files or
// the assets the build generates into data/.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/fonts.h"

namespace source_tree_detail {

inline bool IsSourceTree(const std::filesystem::path& folder) {
    std::error_code ec;
    return !folder.empty() && std::filesystem::is_directory(folder / "data", ec) &&
           std::filesystem::is_regular_file(folder / "CMakePresets.json", ec);
}

// Without "." or ".." parts and without a trailing separator.
inline std::filesystem::path Tidy(const std::filesystem::path& folder) {
    std::filesystem::path p = folder.lexically_normal();
    if (!p.has_filename() && p.has_relative_path()) p = p.parent_path();
    return p;
}

// The nearest folder at or above start that is the tree; empty when none.
inline std::filesystem::path FindAbove(std::filesystem::path start) {
    for (std::filesystem::path p = start; !p.empty(); p = p.parent_path()) {
        if (IsSourceTree(p)) return Tidy(p);
        if (p == p.parent_path()) break;
    }
    return std::filesystem::path();
}

// The working directory the program started in, taken before any test
// moves to a scratch folder.
inline const std::filesystem::path g_StartDir = [] {
    std::error_code ec;
    return std::filesystem::current_path(ec);
}();

}  // namespace source_tree_detail

// The source tree's root in host form, without a trailing separator:
// KORRIN_SOURCE_DIR when it names the tree (CTest sets it; the Windows runs
// under Wine get a drive path such as "Z:/work/main"), else the nearest
// folder at or above the program's starting folder, or above the current
// working directory, that is the tree. "" when none is.
inline std::string SourceTreeRoot() {
    namespace fs = std::filesystem;
    using namespace source_tree_detail;
    if (const char* env = std::getenv("KORRIN_SOURCE_DIR")) {
        const fs::path root = Tidy(fs::path(env));
        if (IsSourceTree(root)) return root.string();
    }
    fs::path root = FindAbove(g_StartDir);
    if (root.empty()) {
        std::error_code ec;
        root = FindAbove(fs::current_path(ec));
    }
    return root.string();
}

// A file of the tree by its path below the root ('/'-separated, e.g.
// "data/ui/target.png"), in host form; "" when there is no tree or no
// such file.
inline std::string SourceTreeFile(const std::string& relative) {
    const std::string root = SourceTreeRoot();
    if (root.empty()) return std::string();
    const std::filesystem::path file = std::filesystem::path(root) / std::filesystem::path(relative);
    std::error_code ec;
    return std::filesystem::is_regular_file(file, ec) ? file.string() : std::string();
}

// Adds data/fonts/font1.ttf (the "MicroMieps" face) once per program;
// false when the generated fonts are missing.
inline bool AddUiFont() {
    static const bool added = [] {
        const std::string font = SourceTreeFile("data/fonts/font1.ttf");
        return !font.empty() && PlatformAddFontFile(font);
    }();
    return added;
}
