// The soldiers' own frame: 8 against 32 soldiers of every type, each
// running, turning, aiming and firing, through their think and update
// steps (animation, bone aiming, the weapon in the hand, the shots). The
// cost must grow no faster than the count: 32 soldiers at most 4 x 8.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>

#include "ai/bot_director.h"
#include "bench/scratch_data_run.h"
#include "bench/side_by_side.h"
#include "core/helpers/data_text.h"
#include "world/animation_registry.h"
#include "world/soldier.h"
#include "world/unit_type_tables.h"
#include "world/weapon.h"
#include "world/world.h"

namespace {

using side_by_side::Comparison;
using side_by_side::Measure;

Comparison g_Results[1] = {{"soldier frame: 8 soldiers against 32", 0, 0, 0, ""}};

// A scratch working folder with the unit tables, soldier and weapon models
// and the animations, for the whole run.
struct Bench {
    ScratchDataRun run{"soldiers",
                       {"data/stats", "data/animations", "data/models/characters", "data/models/weapons",
                        "data/models/projectiles"}};
    bool ready = false;
    Bench() {
        if (!run.ready()) return;
        SetDataProblemEcho(false);
        SoldierTypeTable::Load("data\\stats\\soldiers.txt");
        WeaponTypeTable::Load("data\\stats\\weapons.txt");
        GrenadeTypeTable::Load("data\\stats\\grenades.txt");
        ProjectileTypeTable::Load("data\\stats\\projectiles.txt");
        AnimationRegistry::LoadList();
        ready = true;
    }
};

Bench& Shared() {
    static Bench bench;
    return bench;
}

void FrameWith(benchmark::State& state, int count, double* seconds) {
    if (!Shared().ready) return state.SkipWithError("the sample data is missing (the build makes it)");
    World world(nullptr, MakeBotDirector());
    for (int i = 0; i < count; ++i) {
        const Vector3 at{2.0f * static_cast<float>(i % 8), 2.0f * static_cast<float>(i / 8), 0.0f};
        Soldier* s = world.AddSoldier(i % 5, i % 2, &at, 0.3f * static_cast<float>(i));
        s->motion.onGround = 1;
        const Vector3 run{std::cos(0.7f * i), std::sin(0.7f * i), 0.0f};
        s->SetMoveVelocity(&run);
    }
    float t = 0.0f;
    Measure(state, seconds, [&] {
        t += 1.0f / 60.0f;
        for (Soldier* s : world.soldiers) {
            const Vector3 look{std::cos(t), std::sin(t), 0.1f};
            s->SetTargetPoint(&look, 40.0f, false);
            s->SetFacing(&look, false);
            if (Weapon* w = s->GetCurrentWeapon()) {
                w->clip = 5;  // never busy reloading
                s->Fire();
            }
            s->Think(1.0f / 60.0f);
            s->Update(1.0f / 60.0f);
        }
        // The shots fly elsewhere; only the soldiers' own work is measured.
        world.projectiles.Clear();
    });
}

void BM_Soldiers8(benchmark::State& state) { FrameWith(state, 8, &g_Results[0].fastSeconds); }
BENCHMARK(BM_Soldiers8)->Unit(benchmark::kMicrosecond);
void BM_Soldiers32(benchmark::State& state) { FrameWith(state, 32, &g_Results[0].slowSeconds); }
BENCHMARK(BM_Soldiers32)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    side_by_side::PrintRatios("Soldier speed", g_Results);
    if (g_Results[0].fastSeconds > 0)
        std::printf("  soldier frame growth for 4 x the soldiers: %.2f x (target at most 4: %s)\n",
                    g_Results[0].slowSeconds / g_Results[0].fastSeconds,
                    g_Results[0].slowSeconds / g_Results[0].fastSeconds <= 4.0 ? "met" : "NOT MET");
    benchmark::Shutdown();
    return 0;
}
