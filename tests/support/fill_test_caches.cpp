// Fills the caches a test run shares (KORRIN_TEST_CACHES, see
// ShareGameCaches) before any test reads them: each shipped level's terrain
// and the collision of everything on it, of every soldier type and of every
// weapon. Every test then starts from the same caches, whichever ran before
// it: a terrain read from its cache and one just built may give a battle a
// different course.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ai/bot_director.h"
#include "core/helpers/data_text.h"
#include "gfx/image.h"
#include "gfx/models/model_startup.h"
#include "physics/collision_pools.h"
#include "scene/terrain.h"
#include "scene/trees/tree_template.h"
#include "support/null_renderer_fixture.h"
#include "support/scratch_dir.h"
#include "support/tree_data.h"
#include "support/unit_tables.h"
#include "world/world.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> ShippedLevels() {
    std::vector<std::string> names;
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator("data/levels", ec))
        if (entry.path().extension() == ".txt") names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// One soldier of every type and one weapon of every kind, so that no test
// is the first to cache a soldier's or a weapon's collision model.
void AddEveryUnit(World& world) {
    const Terrain* terrain = world.GetTerrain();
    const Vector3 middle{(terrain->minX + terrain->maxX) * 0.5f, (terrain->minY + terrain->maxY) * 0.5f,
                         terrain->maxHeight};
    for (int type = 0; type < SoldierTypeTable::Count(); ++type) world.AddSoldier(type, 0, &middle, 0.0f);
    for (int kind = 0; kind < WeaponTypeTable::Count(); ++kind) world.CreateWeapon(kind, 0);
}

// Decodes every image the game ships (the decoder caches it below gen/)
// and copies the decoded images into the shared folder. False when one
// does not decode or cannot be copied.
bool FillImageCaches(const fs::path& shared) {
    std::error_code ec;
    int decoded = 0;
    bool ok = true;
    const auto options = fs::directory_options::follow_directory_symlink;
    for (fs::recursive_directory_iterator it("data", options, ec), end; !ec && it != end; it.increment(ec)) {
        std::string extension = it->path().extension().string();
        std::transform(extension.begin(), extension.end(), extension.begin(), ::tolower);
        if (extension != ".png" || !it->is_regular_file(ec)) continue;
        std::string gamePath = it->path().generic_string();
        std::replace(gamePath.begin(), gamePath.end(), '/', '\\');
        Image image;
        if (!image.LoadFromFile(gamePath)) {
            std::fprintf(stderr, "%s does not decode\n", gamePath.c_str());
            ok = false;
        }
        ++decoded;
    }
    // Only the image caches: the models' and the shared folders' links stay.
    const fs::path images = shared / kSharedImageCaches;
    for (fs::recursive_directory_iterator it("gen", ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().extension() != ".pix" || !it->is_regular_file(ec)) continue;
        const fs::path to = images / it->path().lexically_relative("gen");
        fs::create_directories(to.parent_path(), ec);
        if (!ec) fs::copy_file(it->path(), to, fs::copy_options::overwrite_existing, ec);
        if (ec) break;
    }
    if (ec) {
        std::fprintf(stderr, "cannot cache the decoded images: %s\n", ec.message().c_str());
        return false;
    }
    std::printf("%d images decoded and shared\n", decoded);
    return ok;
}

}  // namespace

int main() {
    const char* shared = std::getenv("KORRIN_TEST_CACHES");
    if (!shared || !*shared) {
        std::fprintf(stderr, "KORRIN_TEST_CACHES names no folder\n");
        return 1;
    }
    if (!RemoveTree(shared)) {
        std::fprintf(stderr, "cannot empty %s\n", shared);
        return 1;
    }
    ScratchDir scratch;
    ScopedWorkingDir inside(scratch.Path());
    const ::testing::AssertionResult data = inside.Active() ? UseAllTreeData() : ::testing::AssertionFailure();
    if (!data) {
        std::fprintf(stderr, "no game data in %s: %s\n", scratch.Path().c_str(), data.message());
        return 1;
    }
    // The sections beyond the terrain are not read: their complaints say nothing here.
    SetDataProblemEcho(false);
    if (!StartNullRenderer()) return 1;
    CreateModelNodePool();
    CreateCollisionPools();
    if (!LoadUnitTables()) {
        std::fprintf(stderr, "the game's tables do not load\n");
        return 1;
    }
    // As the game's start-up: the first level that scatters trees builds the
    // template, and its first tree writes the trees' collision cache.
    RequestTreeTemplate();
    int failed = 0;
    for (const std::string& name : ShippedLevels()) {
        World world(nullptr, MakeBotDirector());
        const bool loaded = world.LoadLevel("data\\levels\\" + name, LevelLoadMask::kAll) &&
                            world.GetTerrain() && world.GetTerrain()->HasSegments();
        if (loaded) AddEveryUnit(world);
        std::printf("%s: %s\n", name.c_str(), loaded ? "cached" : "no terrain loaded");
        failed += loaded ? 0 : 1;
    }
    if (!FillImageCaches(shared)) ++failed;
    // The worlds are gone; the models they loaded stay cached until here.
    ReleaseTreeTemplate();
    ClearModelCache();
    DestroyCollisionPools();
    DestroyModelNodePool();
    StopNullRenderer();
    return failed == 0 ? 0 : 1;
}
