// The projectile manager's frame step, both sides measured in one run:
//   - 1,000 projectiles in flight against 100: the cost per projectile may
//     grow by at most 1.5 x;
//   - the 1,000 as a share of a 16.7 ms frame (target: under 2 %).
// The mix is that of a busy battle: bullets, rockets and tumbling hand
// grenades, built without their particle effects (those belong to the
// particle benchmarks) and without shooters, so none leaves by distance.
#include <benchmark/benchmark.h>

#include "ai/bot_director.h"
#include "bench/scratch_data_run.h"
#include "bench/side_by_side.h"

#include <cstdio>

#include "core/helpers/data_text.h"
#include "world/unit_type_tables.h"
#include "world/world.h"

namespace {

using side_by_side::Measure;

constexpr float kDt = 1.0f / 60.0f;
double g_few = 0, g_many = 0;
constexpr int kFew = 100, kMany = 1000;

struct Bench {
    ScratchDataRun run{"projectiles", {"data/stats", "data/models/projectiles"}};
    bool ready = false;
    Bench() {
        if (!run.ready() || !std::filesystem::exists("data/models/projectiles/rocket.mbm")) return;
        SetDataProblemEcho(false);
        GrenadeTypeTable::Load("data\\stats\\grenades.txt");
        ready = ProjectileTypeTable::Load("data\\stats\\projectiles.txt");
    }
};

Bench& Shared() {
    static Bench bench;
    return bench;
}

void Fill(World& world, int count) {
    for (int i = 0; i < count; ++i) {
        const int type = i % 10 < 5 ? kProjectileBullet : i % 10 < 7 ? kProjectileRocket : kProjectileHandGrenade;
        const Vector3 at{float(i % 40), float(i / 40), 20.0f};
        const Vector3 velocity{type == kProjectileBullet ? 250.0f : 20.0f, float(i % 7), 5.0f};
        world.projectiles.Spawn(type, &at, &velocity, 10.0f, nullptr, nullptr);
    }
}

void MeasureFlight(benchmark::State& state, int count, double* seconds) {
    if (!Shared().ready) {
        state.SkipWithError("generated projectile models missing");
        return;
    }
    World world(nullptr, MakeBotDirector());
    Fill(world, count);
    // As many projectile steps on each side per iteration.
    const int frames = kMany / count;
    Measure(state, seconds, [&] {
        for (int f = 0; f < frames; ++f) world.projectiles.Update(kDt);
    });
    *seconds /= frames;
    benchmark::DoNotOptimize(world.projectiles.Count());
}

void BM_HundredProjectiles(benchmark::State& state) { MeasureFlight(state, kFew, &g_few); }
BENCHMARK(BM_HundredProjectiles)->Unit(benchmark::kMicrosecond);
void BM_ThousandProjectiles(benchmark::State& state) { MeasureFlight(state, kMany, &g_many); }
BENCHMARK(BM_ThousandProjectiles)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    if (!side_by_side::RunBenchmarks(&argc, argv)) return 1;
    std::printf("\nProjectile manager, both sides measured in this run (processor time):\n");
    if (g_few > 0 && g_many > 0) side_by_side::PrintGrowth("1,000 in flight against 100", g_few / kFew, g_many / kMany, 1.5);
    if (g_many > 0) side_by_side::PrintFrameShare("1,000 in flight, one step", g_many, 0.02);
    return 0;
}
