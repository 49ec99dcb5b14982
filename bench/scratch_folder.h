#pragma once
// A benchmark run's scratch working folder: copies of the named files or
// folders of the source tree, made the working folder for the run and
// removed (the old working folder restored) when the run ends.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <system_error>

#include "tests/support/source_tree.h"

class ScratchFolder {
public:
    // entries: paths under the source tree such as "data/levels" (a whole
    // folder) or "data/models/land/greenvale.mbm". ready() is false when
    // one is missing (the build makes the generated ones).
    ScratchFolder(const char* name, std::initializer_list<const char*> entries) {
        namespace fs = std::filesystem;
        const std::string root = SourceTreeRoot();
        if (root.empty()) return;
        for (const char* entry : entries)
            if (!fs::exists(fs::path(root) / entry)) return;
        dir_ = fs::temp_directory_path() /
               (std::string("korrin-bench-") + name + "-" +
                std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
        for (const char* entry : entries) {
            const fs::path to = dir_ / entry;
            fs::create_directories(to.parent_path());
            fs::copy(fs::path(root) / entry, to, fs::copy_options::recursive);
        }
        fs::current_path(dir_);
        ready_ = true;
    }
    ~ScratchFolder() {
        if (!ready_) return;
        std::error_code ec;
        std::filesystem::current_path(old_, ec);
        std::filesystem::remove_all(dir_, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    bool ready() const { return ready_; }
    const std::filesystem::path& path() const { return dir_; }

private:
    std::filesystem::path old_ = std::filesystem::current_path();
    std::filesystem::path dir_;
    bool ready_ = false;
};

// For runs of the real program: a per-user folder inside the scratch
// folder (found through the XDG documents folder), and no sound device.
inline void UseScratchHome(const ScratchFolder& folder) {
    const std::filesystem::path home = folder.path() / "home";
    std::filesystem::create_directories(home / ".config");
    std::ofstream(home / ".config" / "user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n";
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}
