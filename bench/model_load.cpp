// Loading a soldier-sized model: parsing its .mbm text (with welding, shape
// building and the cache write that follows every parse) against reading
// its .bmbm cache.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "gfx/models/model_cache_file.h"
#include "gfx/models/model_node.h"
#include "gfx/models/text_model.h"
#include "tools/models/model_generator.h"
#include "tools/common/png_writer.h"

namespace fs = std::filesystem;

namespace {

const char kModel[] = "data\\models\\characters\\bench.mbm";
// The same relative path as kModel, under gen and with the cache extension. The two must stay in
// step, because the cache benchmark reads the file that parsing kModel writes.
const char kCache[] = "gen\\data\\models\\characters\\bench.bmbm";

// A scratch working folder holding the model, its texture and its cache.
struct BenchFolder {
    // Taken before the constructor body changes the working folder, so the destructor can go back
    // to it.
    fs::path old = fs::current_path();
    fs::path dir;
    int vertices = 0;
    size_t textBytes = 0;
    BenchFolder() {
        // The clock ticks in the name keep a new run out of a folder left by an earlier one.
        dir = fs::temp_directory_path() /
              ("korrin-bench-models-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
        fs::create_directories(dir / "data" / "models" / "characters");
        fs::current_path(dir);
        CreateModelNodePool();
        std::vector<uint8_t> pixels(64 * 64 * 3, 128);
        png_writer::WriteFile("data/models/characters/skin.png", 64, 64, 3, pixels);
        mbm_gen::Model model = mbm_gen::Soldier(0.5f, 4, "skin.png", "");
        model.hasRandomId = false;  // every read parses the text
        // Counted from the generated chunks, so this is the vertex number before the loader welds
        // any.
        for (const mbm_gen::Mesh& m : model.meshes)
            for (const mbm_gen::Chunk& c : m.chunks) vertices += static_cast<int>(c.vertices.size());
        const std::string text = mbm_gen::Write(model);
        textBytes = text.size();
        // The temporary stream closes at the end of this statement, so the whole text is on disk
        // before the first read.
        std::ofstream("data/models/characters/bench.mbm", std::ios::binary) << text;
    }
    ~BenchFolder() {
        // Leave the folder before deleting it, as some systems refuse to remove the current one.
        // The error code overload keeps a failed removal from throwing out of the destructor.
        fs::current_path(old);
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

// Built on the first call and shared by both benchmarks. The relative paths resolve only after
// that call.
BenchFolder& Folder() {
    static BenchFolder folder;
    return folder;
}

void BM_ModelFromText(benchmark::State& state) {
    Folder();
    for (auto _ : state) {
        ModelLoadResult out;
        if (!ReadTextModel(kModel, false, out, true)) {
            state.SkipWithError("text model did not load");
            break;
        }
        // Freed inside the timed loop, here and in the cache benchmark, so both figures include
        // the release.
        FreeModelNode(out.root);
    }
    state.counters["vertices"] = Folder().vertices;
    state.counters["textKB"] = static_cast<double>(Folder().textBytes) / 1024.0;
}
BENCHMARK(BM_ModelFromText)->Unit(benchmark::kMillisecond);

void BM_ModelFromCache(benchmark::State& state) {
    Folder();
    ModelLoadResult first;
    // One untimed parse writes the cache, so this benchmark also works when run alone through a
    // filter.
    if (!ReadTextModel(kModel, false, first, true)) {
        state.SkipWithError("text model did not load");
        return;
    }
    FreeModelNode(first.root);
    for (auto _ : state) {
        ModelLoadResult out;
        if (!ReadModelCache(kCache, false, out)) {
            state.SkipWithError("cache did not load");
            break;
        }
        FreeModelNode(out.root);
    }
    state.counters["vertices"] = Folder().vertices;
}
BENCHMARK(BM_ModelFromCache)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
