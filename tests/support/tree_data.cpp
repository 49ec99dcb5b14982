#include "support/tree_data.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "support/scratch_dir.h"
#include "support/source_tree.h"

namespace fs = std::filesystem;

namespace {

// The tree's data/ folder, absolute; empty when there is no tree.
fs::path TreeData() {
    const std::string root = SourceTreeRoot();
    if (root.empty()) return fs::path();
    std::error_code ec;
    const fs::path data = fs::absolute(fs::path(root) / "data", ec);
    return ec ? fs::path() : data;
}

::testing::AssertionResult NoTree() {
    return ::testing::AssertionFailure() << "no source tree found (set KORRIN_SOURCE_DIR)";
}

// True when a path, or the nearest folder above it that exists, lies in
// the tree's data (reached through a link): nothing is written there.
bool InsideTree(fs::path at, const fs::path& treeData) {
    std::error_code ec;
    at = fs::absolute(at, ec);
    while (!at.empty() && !fs::exists(at, ec) && at != at.parent_path()) at = at.parent_path();
    const fs::path real = fs::weakly_canonical(at, ec);
    const fs::path tree = fs::weakly_canonical(treeData, ec);
    const auto mismatch = std::mismatch(tree.begin(), tree.end(), real.begin(), real.end());
    return mismatch.first == tree.end();
}

#ifdef _WIN32
// Windows lets only privileged users link folders: the files are linked one
// by one (hard links, which the scratch folder's removal leaves alone).
bool MakeLink(const fs::path& from, const fs::path& to, std::error_code& ec) {
    if (fs::is_directory(from, ec)) {
        fs::create_directory(to, ec);
        for (const fs::directory_entry& entry : fs::directory_iterator(from, ec))
            if (!MakeLink(entry.path(), to / entry.path().filename(), ec)) return false;
        return !ec;
    }
    fs::create_hard_link(from, to, ec);
    if (!ec) return true;
    ec.clear();
    return CopyPath(from.string(), to.string());
}
#else
bool MakeLink(const fs::path& from, const fs::path& to, std::error_code& ec) {
    if (fs::is_directory(from, ec))
        fs::create_directory_symlink(from, to, ec);
    else
        fs::create_symlink(from, to, ec);
    return !ec;
}
#endif

// Makes `to` read the tree's `from` in place. What the test wrote there
// before goes: the folder then holds the tree's files and nothing else.
::testing::AssertionResult LinkEntry(const fs::path& from, const fs::path& to, const fs::path& treeData) {
    std::error_code ec;
    if (fs::exists(to, ec) && fs::equivalent(from, to, ec)) return ::testing::AssertionSuccess();
    if (InsideTree(to.parent_path(), treeData))
        return ::testing::AssertionFailure() << to.generic_string() << " lies in a folder read in place";
    // A link is removed, never followed.
    RemoveTree(to.string());
    fs::create_directories(to.parent_path(), ec);
    if (!MakeLink(from, to, ec))
        return ::testing::AssertionFailure() << "cannot link " << from.string() << " at " << to.generic_string() << ": "
                                             << ec.message();
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult Missing(const std::string& relative) {
    return ::testing::AssertionFailure() << "data/" << relative << " is missing: the build makes it";
}

// True when `folder` lies below `ancestor` ('/'-separated, below data/).
bool Below(const std::string& folder, const std::string& ancestor) {
    return folder.size() > ancestor.size() && folder.compare(0, ancestor.size(), ancestor) == 0 &&
           folder[ancestor.size()] == '/';
}

// Links every entry of the tree's data/<relative> except the copied
// folders, descending into the folders that hold one.
::testing::AssertionResult LinkAllBut(const fs::path& treeData, const std::string& relative,
                                      const std::vector<std::string>& copied) {
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(treeData / relative, ec)) {
        const std::string name = entry.path().filename().string();
        const std::string path = relative.empty() ? name : relative + "/" + name;
        bool skip = false, holds = false;
        for (const std::string& c : copied) {
            skip = skip || c == path;
            holds = holds || Below(c, path);
        }
        if (skip) continue;
        ::testing::AssertionResult done = holds ? LinkAllBut(treeData, path, copied)
                                                : LinkEntry(entry.path(), fs::path("data") / path, treeData);
        if (!done) return done;
    }
    if (ec) return ::testing::AssertionFailure() << "cannot list data/" << relative << ": " << ec.message();
    return ::testing::AssertionSuccess();
}

}  // namespace

::testing::AssertionResult LinkTreeData(const std::vector<std::string>& folders, const std::vector<std::string>& made) {
    const fs::path treeData = TreeData();
    if (treeData.empty()) return NoTree();
    for (const std::string& folder : folders) {
        std::error_code ec;
        const fs::path from = treeData / folder;
        if (!fs::is_directory(from, ec)) return Missing(folder);
        ::testing::AssertionResult linked = LinkEntry(from, fs::path("data") / folder, treeData);
        if (!linked) return linked;
    }
    return HasTreeData(made);
}

::testing::AssertionResult HasTreeData(const std::vector<std::string>& made) {
    for (const std::string& file : made) {
        std::error_code ec;
        if (!fs::is_regular_file(fs::path("data") / file, ec)) return Missing(file);
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult CopyTreeData(const std::vector<std::string>& folders) {
    const fs::path treeData = TreeData();
    if (treeData.empty()) return NoTree();
    for (const std::string& folder : folders) {
        std::error_code ec;
        const fs::path from = treeData / folder, to = fs::path("data") / folder;
        if (!fs::is_directory(from, ec)) return Missing(folder);
        if (InsideTree(to.parent_path(), treeData))
            return ::testing::AssertionFailure() << "data/" << folder << " lies in a folder read in place";
        // A link is removed, never followed.
        RemoveTree(to.string());
        std::string why;
        if (!CopyPath(from.string(), to.string(), &why)) return ::testing::AssertionFailure() << why;
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult ReadyTestFile(const std::string& hostPath) {
    const fs::path treeData = TreeData();
    const fs::path file = hostPath;
    std::error_code ec;
    if (!treeData.empty() && InsideTree(file.has_parent_path() ? file.parent_path() : fs::path("."), treeData))
        return ::testing::AssertionFailure() << hostPath << " lies in a folder read in place: copy it (CopyTreeData)";
    const bool linked = fs::is_symlink(file, ec) || (fs::is_regular_file(file, ec) && fs::hard_link_count(file, ec) > 1);
    if (linked) fs::remove(file, ec);
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult UseAllTreeData(const std::vector<std::string>& copied) {
    const fs::path treeData = TreeData();
    if (treeData.empty()) return NoTree();
    ::testing::AssertionResult copiedOk = CopyTreeData(copied);
    if (!copiedOk) return copiedOk;
    ::testing::AssertionResult linked = LinkAllBut(treeData, "", copied);
    if (!linked) return linked;
    return ShareGameCaches();
}

#ifndef _WIN32
namespace {

// Links each decoded image the run's caches hold at its place below gen/:
// file by file, since the images' caches sit beside the models' own, which
// stay the test's. A link already there is kept.
::testing::AssertionResult LinkImageCaches(const fs::path& images) {
    std::error_code ec;
    if (!fs::is_directory(images, ec)) return ::testing::AssertionSuccess();
    for (fs::recursive_directory_iterator it(images, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        const fs::path link = fs::path("gen") / it->path().lexically_relative(images);
        if (fs::exists(fs::symlink_status(link, ec))) continue;
        fs::create_directories(link.parent_path(), ec);
        if (!ec) fs::create_symlink(fs::absolute(it->path(), ec), link, ec);
        if (ec) return ::testing::AssertionFailure() << "cannot link " << link.generic_string() << ": " << ec.message();
    }
    if (ec) return ::testing::AssertionFailure() << "cannot read " << images.generic_string() << ": " << ec.message();
    return ::testing::AssertionSuccess();
}

}  // namespace
#endif

::testing::AssertionResult ShareGameCaches() {
#ifdef _WIN32
    return ::testing::AssertionSuccess();
#else
    const char* shared = std::getenv("KORRIN_TEST_CACHES");
    if (!shared || !*shared) return ::testing::AssertionSuccess();
    // The terrains' and the collision models' caches only: a model's own
    // cache decides whether its loader draws a random number, and a test's
    // battle must not depend on which tests ran before it.
    for (const char* folder : {"terrain", "data/collision"}) {
        std::error_code ec;
        const fs::path link = fs::path("gen") / folder;
        if (fs::exists(fs::symlink_status(link, ec))) continue;
        const fs::path target = fs::absolute(fs::path(shared) / folder, ec);
        fs::create_directories(target, ec);
        if (!ec) fs::create_directories(link.parent_path(), ec);
        if (!ec) fs::create_directory_symlink(target, link, ec);
        if (ec) return ::testing::AssertionFailure() << "cannot link " << link.generic_string() << " to "
                                                     << target.generic_string() << ": " << ec.message();
    }
    return LinkImageCaches(fs::path(shared) / kSharedImageCaches);
#endif
}

namespace {

// The shared folder, made on first use and removed when the program ends.
struct SharedData {
    SharedData() {
        ScopedWorkingDir inside(folder.Path());
        ::testing::AssertionResult made = inside.Active() ? UseAllTreeData()
                                                          : ::testing::AssertionFailure() << "cannot enter "
                                                                                          << folder.Path();
        if (!made) problem = made.message();
    }
    ScratchDir folder;
    std::string problem;
};

SharedData& Shared() {
    static SharedData shared;
    return shared;
}

}  // namespace

std::string SharedTreeDataFolder() { return Shared().problem.empty() ? Shared().folder.Path() : std::string(); }

std::string SharedTreeDataProblem() { return Shared().problem; }

void ClearSharedTreeCaches() {
    // The links to the run's shared caches go with it (never what they
    // point to); the next test links them again.
    RemoveTree((fs::path(Shared().folder.Path()) / "gen").string());
    ScopedWorkingDir inside(Shared().folder.Path());
    if (inside.Active()) ShareGameCaches();
}
