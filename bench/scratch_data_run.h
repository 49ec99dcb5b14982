#pragma once
// A benchmark run's scratch working folder: copies of the named files or
// folders of the source tree's data, the null device and the model and
// collision pools, set up once and taken down (folder removed, working
// folder restored) when the run ends.
#include <chrono>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <system_error>

#include "gfx/models/model.h"
#include "gfx/models/model_startup.h"
#include "gfx_null/null_backend.h"
#include "physics/collision_pools.h"
#include "tests/support/source_tree.h"

class ScratchDataRun {
public:
    // entries: paths under the source tree such as "data/levels" (a whole
    // folder) or "data/models/land/greenvale.mbm". ready() is false when
    // one is missing (the build makes the generated ones).
    ScratchDataRun(const char* name, std::initializer_list<const char*> entries) {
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
        NullStartDevice(640, 480);
        CreateModelNodePool();
        CreateCollisionPools();
        ready_ = true;
    }
    ~ScratchDataRun() {
        if (!ready_) return;
        ClearModelCache();
        DestroyCollisionPools();
        std::error_code ec;
        std::filesystem::current_path(old_, ec);
        std::filesystem::remove_all(dir_, ec);
    }
    ScratchDataRun(const ScratchDataRun&) = delete;
    ScratchDataRun& operator=(const ScratchDataRun&) = delete;

    bool ready() const { return ready_; }

private:
    std::filesystem::path old_ = std::filesystem::current_path();
    std::filesystem::path dir_;
    bool ready_ = false;
};
