// World speed targets on the sample battlefield (data\levels\land02.txt),
// both sides of each measured in one run and the ratio of their processor
// times printed at the end:
//   - loading the level warm (every cache under gen\ present) against cold
//     (no gen\ folder: terrain segments, collision grid, model and object
//     collision caches all built again): at least 5 x faster;
//   - the world's frame step with 32 placed objects against 8: the cost
//     may grow no faster than the count (at most 4 x for 4 x the objects).
#include <benchmark/benchmark.h>

#include "ai/bot_director.h"
#include "bench/sample_level_run.h"
#include "bench/side_by_side.h"

#include <cstdio>
#include <filesystem>

#include "core/helpers/data_text.h"
#include "gfx/models/model_startup.h"
#include "world/generic_object.h"
#include "world/unit_type_tables.h"
#include "world/world.h"

namespace fs = std::filesystem;

namespace {

const char* const kLevel = "data\\levels\\land02.txt";
const char* const kCrate = "data\\models\\objects\\crate.mbm";

using side_by_side::Comparison;
using side_by_side::Measure;

Comparison g_Results[2] = {{"level load: warm caches vs no gen folder", 0, 0, 5, ""},
                           {"frame step: 8 objects against 32", 0, 0, 0, ""}};

// A scratch working folder holding a copy of the level and everything it
// names, with the pools and the recording renderer, for the whole run.
SampleLevelRun& Shared() {
    static SampleLevelRun run("world", {"data/levels", "data/stats", "data/models/land", "data/models/objects"},
                              kLevel, {"data/models/land/greenvale.mbm", "data/models/objects/crate.mbm"});
    return run;
}

void LoadOnce() {
    ClearModelCache();
    World world(nullptr, MakeBotDirector());
    benchmark::DoNotOptimize(world.LoadLevel(kLevel, 255));
}

void BM_LoadWarm(benchmark::State& state) {
    if (!Shared().ready()) return state.SkipWithError("the sample data is missing (the build makes it)");
    Measure(state, &g_Results[0].fastSeconds, LoadOnce);
}
BENCHMARK(BM_LoadWarm)->Unit(benchmark::kMillisecond);

void BM_LoadCold(benchmark::State& state) {
    if (!Shared().ready()) return state.SkipWithError("the sample data is missing (the build makes it)");
    Measure(state, &g_Results[0].slowSeconds, [] {
        std::error_code ec;
        fs::remove_all("gen", ec);
        LoadOnce();
    });
}
BENCHMARK(BM_LoadCold)->Unit(benchmark::kMillisecond)->Iterations(3);

void StepWith(benchmark::State& state, int objects, double* seconds) {
    if (!Shared().ready()) return state.SkipWithError("the sample data is missing (the build makes it)");
    World world(nullptr, MakeBotDirector());
    world.LoadLevel(kLevel, LevelLoadMask::kTerrain);
    for (int i = 0; i < objects; ++i) {
        const Vector3 at{-140.0f + 2.0f * (i % 8), -196.0f + 2.0f * (i / 8), 15.0f};
        world.CreateGenericObject(kCrate, &at, 0.1f * i);
    }
    Measure(state, seconds, [&] { world.Update(1.0f / 60.0f); });
}

void BM_Step8(benchmark::State& state) { StepWith(state, 8, &g_Results[1].fastSeconds); }
BENCHMARK(BM_Step8)->Unit(benchmark::kMicrosecond);
void BM_Step32(benchmark::State& state) { StepWith(state, 32, &g_Results[1].slowSeconds); }
BENCHMARK(BM_Step32)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    side_by_side::PrintRatios("World speed", g_Results);
    if (g_Results[1].fastSeconds > 0)
        std::printf("  frame step growth for 4 x the objects: %.2f x (target at most 4: %s)\n",
                    g_Results[1].slowSeconds / g_Results[1].fastSeconds,
                    g_Results[1].slowSeconds / g_Results[1].fastSeconds <= 4.0 ? "met" : "NOT MET");
    benchmark::Shutdown();
    return 0;
}
