#pragma once
// What both model fuzz targets share: a private working folder (the readers
// probe and write gen\ caches relative to it), the node pool, and a check
// that an input leaves no node and no mesh record behind.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "gfx/models/mesh.h"
#include "gfx/models/model_node.h"
#include "gfx/models/block_pool.h"

inline std::filesystem::path& FuzzModelFolder() {
    static std::filesystem::path dir;
    return dir;
}

inline void FuzzModelTearDown() {
    std::error_code ec;
    std::filesystem::current_path(std::filesystem::temp_directory_path(), ec);
    std::filesystem::remove_all(FuzzModelFolder(), ec);
}

inline void FuzzModelSetUp() {
    static bool ready = false;
    if (ready) return;
    ready = true;
    namespace fs = std::filesystem;
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    FuzzModelFolder() = fs::temp_directory_path() / ("korrin-fuzz-models-" + std::to_string(stamp));
    fs::create_directories(FuzzModelFolder() / "data" / "models");
    fs::current_path(FuzzModelFolder());
    std::atexit(FuzzModelTearDown);
    CreateModelNodePool();
}

inline int FuzzNodesInUse() {
    return g_ModelNodePool->PageCount() * g_ModelNodePool->BlocksPerPage() - g_ModelNodePool->FreeCount();
}

// Aborts (a finding) when an input leaked nodes or mesh records.
inline void FuzzCheckNothingLeft(int nodes, int meshes) {
    if (FuzzNodesInUse() != nodes || g_MeshRegistry.Count() != meshes) {
        std::fprintf(stderr, "model input leaked: nodes %d -> %d, meshes %d -> %d\n", nodes, FuzzNodesInUse(),
                     meshes, g_MeshRegistry.Count());
        std::abort();
    }
}
