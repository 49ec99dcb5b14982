/*
 * Gives tests temporary folders, a scoped working directory and helpers for whole files and trees.
 * A ScratchDir removes its folder through RemoveTree, which repeats listing and deleting until the
 * path is gone or its passes run out. CopyPath picks the folder or the single-file route, and both
 * end in CopyOneFile with its retries. A ScopedWorkingDir that enters a ScratchDir must be
 * declared after it, so that the process has left the folder before it is removed.
 */
#include "support/scratch_dir.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

ScratchDir::ScratchDir() {
    // Tells apart folders made by one process at the same clock reading, also from several
    // threads.
    static std::atomic<unsigned> counter{0};
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    std::ostringstream name;
    name << "korrin-test-" << stamp << "-" << counter++;
    const fs::path p = fs::temp_directory_path() / name.str();
    fs::create_directories(p);
    m_path = p.string();
}

ScratchDir::~ScratchDir() { RemoveTree(m_path); }

std::string ScratchDir::File(const std::string& name) const {
    return (fs::path(m_path) / name).string();
}

ScopedWorkingDir::ScopedWorkingDir(const std::string& path) {
    std::error_code ec;
    const fs::path previous = fs::current_path(ec);
    // After either failure m_active stays false, and the destructor then leaves the working
    // directory alone.
    if (ec) return;
    fs::current_path(path, ec);
    if (ec) return;
    m_previous = previous.string();
    m_active = true;
}

ScopedWorkingDir::~ScopedWorkingDir() {
    std::error_code ec;
    if (m_active) fs::current_path(m_previous, ec);
}

namespace {

bool Gone(const fs::path& path) {
    std::error_code ec;
    // Looks at the link itself, so a link whose target is missing still counts as present.
    return fs::symlink_status(path, ec).type() == fs::file_type::not_found;
}

// Everything under a real folder, each entry after the folder holding it;
// links to folders are listed, not entered.
std::vector<fs::path> EntriesUnder(const fs::path& folder) {
    std::vector<fs::path> entries;
    std::error_code ec;
    fs::recursive_directory_iterator it(folder, ec), end;
    while (!ec && it != end) {
        entries.push_back(it->path());
        it.increment(ec);
    }
    return entries;
}

void RemoveOnePass(const fs::path& root) {
    std::error_code ec;
    // A link to a folder is not of type directory here, so only the link is removed below and its
    // target keeps its contents.
    if (fs::symlink_status(root, ec).type() == fs::file_type::directory) {
        const std::vector<fs::path> entries = EntriesUnder(root);
        // Backwards, because remove takes only empty folders: a, a/b, a/b/c goes as a/b/c, a/b, a.
        // An entry that fails is left for the next pass.
        for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) fs::remove(*entry, ec);
    }
    fs::remove(root, ec);
}

}  // namespace

bool RemoveTree(const std::string& hostPath) {
    const fs::path root(hostPath);
    constexpr int kPasses = 50;
    for (int pass = 0; pass < kPasses; ++pass) {
        if (Gone(root)) return true;
        if (pass > 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        RemoveOnePass(root);
    }
    // The loop tests before each pass, so the result of the last one is checked here.
    return Gone(root);
}

namespace {
bool CopyOneFile(const fs::path& from, const fs::path& to, std::error_code& ec) {
    // Any error is retried, even a missing source, which therefore fails only after 99 waits of 20
    // ms, about 2 seconds.
    constexpr int kTries = 100;
    for (int attempt = 0; attempt < kTries; ++attempt) {
        if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ec.clear();
        if (fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec)) return true;
    }
    return false;
}

bool CopyFolder(const fs::path& from, const fs::path& to, std::error_code& ec) {
    fs::create_directories(to, ec);
    if (ec) return false;
    for (fs::recursive_directory_iterator it(from, ec), end; !ec && it != end; it.increment(ec)) {
        // With from "a" and to "t", the entry a/b/c.txt goes to t/b/c.txt. The iterator reports a
        // folder before its contents, so t/b exists by then.
        const fs::path target = to / fs::relative(it->path(), from, ec);
        if (ec) return false;
        if (it->is_directory(ec)) fs::create_directories(target, ec);
        else CopyOneFile(it->path(), target, ec);
        // Covers both branches: CopyOneFile leaves its last error in ec when it gives up.
        if (ec) return false;
    }
    return !ec;
}
}  // namespace

bool CopyPath(const std::string& from, const std::string& to, std::string* why) {
    std::error_code ec;
    const bool copied = fs::is_directory(from, ec) ? CopyFolder(from, to, ec) : CopyOneFile(from, to, ec);
    if (!copied && why) *why = "cannot copy " + from + " to " + to + ": " + ec.message();
    return copied && !ec;
}

std::string ReadWholeFile(const std::string& hostPath) {
    std::ifstream in(hostPath, std::ios::binary);
    // An empty file gives the same result as one that cannot be opened.
    if (!in) return {};
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

bool WriteWholeFile(const std::string& hostPath, const std::string& bytes) {
    std::ofstream out(hostPath, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}
