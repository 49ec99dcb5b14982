// Terrain speed targets on the sample battlefield, both sides of each
// measured in one run and the ratio of their processor times printed at
// the end:
//   - loading the terrain from its segment cache against building it from
//     the model (segments of three levels, grids, collision): at least
//     10 x faster, once the grass scatter both loads end with is set
//     aside (the whole loads are printed too);
//   - the fast ray cast through the height planes against the full cast
//     through every segment, on the same rays;
//   - drawing the segments in view against drawing all of them, for a
//     camera that looks over a quarter of the level.
#include <benchmark/benchmark.h>

#include "bench/scratch_data_run.h"
#include "bench/side_by_side.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>
#include <vector>

#include "gfx/camera/spring_camera.h"
#include "gfx/models/model_startup.h"
#include "gfx_null/null_backend.h"
#include "platform/files.h"
#include "scene/terrain.h"
#include "scene/visibility_updater.h"

namespace fs = std::filesystem;

namespace {

const char* const kModel = "data\\models\\land\\greenvale.mbm";
const char* const kCache = "gen\\terrain\\greenvale_8x8.tSegs";
const char* const kGrid = "gen\\terrain\\collision\\greenvale.quad";

using side_by_side::Comparison;
using side_by_side::Measure;

Comparison g_Results[4] = {{"terrain load: .tSegs cache vs building", 0, 0, 0, ""},
                           {"  the same, without the grass scatter", 0, 0, 10, ""},
                           {"ray: fast cast vs full cast", 0, 0, 0, ""},
                           {"draw: segments in view vs all", 0, 0, 0, ""}};
// Both loads end with the same grass scatter.
double g_ScatterSeconds = 0;

// A scratch working folder holding a copy of the sample terrain, with the
// pools and the recording renderer, for the whole run.
struct Bench {
    ScratchDataRun run{"terrain", {"data/models/land/greenvale.mbm"}};
    bool ready = false;
    std::unique_ptr<Terrain> terrain;
    Bench() {
        if (!run.ready()) return;
        // Built once and loaded once from the caches, so that every cache
        // on disk is what a later game run finds.
        Terrain first(nullptr);
        first.Load(kModel);
        terrain = std::make_unique<Terrain>(nullptr);
        ready = terrain->Load(kModel) && terrain->HasSegments();
    }
};

Bench& Shared() {
    static Bench bench;
    return bench;
}

void BM_LoadFromCache(benchmark::State& state) {
    if (!Shared().ready) return state.SkipWithError("data/models/land/greenvale.mbm is missing (the build makes it)");
    Measure(state, &g_Results[0].fastSeconds, [] {
        Terrain t(nullptr);
        t.Load(kModel);
        benchmark::DoNotOptimize(t.segments.size());
    });
}
BENCHMARK(BM_LoadFromCache)->Unit(benchmark::kMillisecond);

void BM_BuildFromModel(benchmark::State& state) {
    if (!Shared().ready) return state.SkipWithError("data/models/land/greenvale.mbm is missing (the build makes it)");
    Measure(state, &g_Results[0].slowSeconds, [] {
        // Nothing of the terrain's own stays: segments, grids and collision
        // grid are made again (the model itself comes from its cache).
        fs::remove(HostPath(kCache));
        fs::remove(HostPath(kGrid));
        ClearModelCache();
        Terrain t(nullptr);
        t.Load(kModel);
        benchmark::DoNotOptimize(t.segments.size());
    });
    state.counters["segments"] = double(Shared().terrain->segments.size());
    state.counters["vertices"] = double(Shared().terrain->levelVertices[0].size());
}
BENCHMARK(BM_BuildFromModel)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ScatterGrass(benchmark::State& state) {
    if (!Shared().ready) return state.SkipWithError("no terrain");
    Measure(state, &g_ScatterSeconds, [] { Shared().terrain->ScatterGrass(); });
    state.counters["tufts"] = double(Shared().terrain->tufts.size());
}
BENCHMARK(BM_ScatterGrass)->Unit(benchmark::kMillisecond);

std::vector<Ray> Rays() {
    std::mt19937 random(5);
    std::uniform_real_distribution<float> across(-480.0f, 480.0f), lean(-0.3f, 0.3f);
    std::vector<Ray> rays;
    for (int i = 0; i < 2000; ++i) {
        Vector3 d{lean(random), lean(random), -1.0f};
        const float len = std::sqrt(d.x * d.x + d.y * d.y + 1.0f);
        rays.push_back(Ray{Vector3{across(random), across(random), 200.0f}, Vector3{d.x / len, d.y / len, d.z / len}});
    }
    return rays;
}

void BM_RayCastFast(benchmark::State& state) {
    if (!Shared().ready) return state.SkipWithError("no terrain");
    static const std::vector<Ray> rays = Rays();
    int hits = 0;
    Measure(state, &g_Results[2].fastSeconds, [&] {
        hits = 0;
        for (const Ray& r : rays) {
            Vector3 p, n;
            hits += Shared().terrain->RayCastFast(r, &p, &n, 1);
        }
    });
    state.counters["hits"] = hits;
    g_Results[2].note = "fast cast hits " + std::to_string(hits) + " of " + std::to_string(rays.size());
}
BENCHMARK(BM_RayCastFast)->Unit(benchmark::kMicrosecond);

void BM_RayCastFull(benchmark::State& state) {
    if (!Shared().ready) return state.SkipWithError("no terrain");
    static const std::vector<Ray> rays = Rays();
    int hits = 0;
    Measure(state, &g_Results[2].slowSeconds, [&] {
        hits = 0;
        for (const Ray& r : rays) {
            Vector3 p, n;
            hits += Shared().terrain->RayCast(r, &p, &n, false, 1);
        }
    });
    state.counters["hits"] = hits;
}
BENCHMARK(BM_RayCastFull)->Unit(benchmark::kMicrosecond);

// From the middle, looking down into the south-western quarter.
struct QuarterView {
    SpringCamera camera{Vector3{0, 0, 80}, Vector3{-300, -300, -40}, Vector3{0, 0, 1}};
    VisibilityUpdater culler{nullptr};
    QuarterView() {
        camera.MakeCurrent(nullptr, false);
        Matrix4 projection;
        BuildPerspectiveMatrix(&projection, 3.14159265f / 4, 0.75f, 1.0f, 12500.0f);
        culler.AddFrustum();
        culler.BuildFrustum(&projection, 12500.0f, 2.0f, 0);
    }
};

size_t Draw(Terrain& t, VisibilityUpdater* culler) {
    t.SetVisibilityUpdater(culler);
    NullClearLog();
    t.Render(false);
    t.SetVisibilityUpdater(nullptr);
    return NullGetDrawCalls().size();
}

void BM_DrawInView(benchmark::State& state) {
    if (!Shared().ready) return state.SkipWithError("no terrain");
    QuarterView view;
    size_t drawn = 0;
    Measure(state, &g_Results[3].fastSeconds, [&] { drawn = Draw(*Shared().terrain, &view.culler); });
    state.counters["drawn"] = double(drawn);
    g_Results[3].note = std::to_string(drawn) + " of " + std::to_string(Shared().terrain->segments.size()) +
                        " segments drawn";
}
BENCHMARK(BM_DrawInView)->Unit(benchmark::kMicrosecond);

void BM_DrawAll(benchmark::State& state) {
    if (!Shared().ready) return state.SkipWithError("no terrain");
    QuarterView view;
    size_t drawn = 0;
    Measure(state, &g_Results[3].slowSeconds, [&] { drawn = Draw(*Shared().terrain, nullptr); });
    state.counters["drawn"] = double(drawn);
}
BENCHMARK(BM_DrawAll)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    if (g_ScatterSeconds > 0 && g_Results[0].fastSeconds > g_ScatterSeconds) {
        g_Results[1].fastSeconds = g_Results[0].fastSeconds - g_ScatterSeconds;
        g_Results[1].slowSeconds = g_Results[0].slowSeconds - g_ScatterSeconds;
    }
    side_by_side::PrintRatios("Terrain speed", g_Results);
    benchmark::Shutdown();
    return 0;
}
