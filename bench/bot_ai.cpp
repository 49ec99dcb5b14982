// The world's whole step with the bot AI playing, on the sample Slayer
// battlefield with the game's own soldiers, weapons, animations and
// collision passes: two armies of 4 against two of 16 (8 against 32 bots in
// all) facing each other across open ground, each measured over the same
// seconds of play from the same start, in one run, the ratio printed; and
// the 32-bot step as a share of a 16.7 ms frame on one core.
//   - 32 bots cost no more than 4 x 8 bots (the cost grows no faster than
//     the count);
//   - 32 bots take at most 10% of a frame.
#include <benchmark/benchmark.h>

#include "bench/scratch_data_run.h"
#include "bench/side_by_side.h"

#include <cstdio>
#include <memory>

#include "core/helpers/data_text.h"
#include "core/math/random.h"
#include "world/animation_registry.h"
#include "world/level_descriptor.h"
#include "world/local_player.h"
#include "world/soldier.h"
#include "world/unit_type_tables.h"
#include "world/world.h"

namespace {

constexpr double kFrameSeconds = 1.0 / 60.0;
constexpr double kFrameShareTarget = 0.10;
constexpr float kStep = 1.0f / 60.0f;
// A second of play per measured iteration: every think period runs. Each
// count plays the same seconds from a fresh start, so both measure the
// same stretch of the battle (the approach, then the fight).
constexpr int kStepsPerIteration = 60;
constexpr int kSeconds = 8;

using side_by_side::Measure;

ScratchDataRun& Shared() {
    static ScratchDataRun run("bots", {"data/stats", "data/animations", "data/levels", "data/models/land",
                                       "data/models/objects", "data/models/characters", "data/models/weapons",
                                       "data/models/projectiles"});
    static const bool tables = [] {
        if (!run.ready()) return false;
        SetDataProblemEcho(false);
        SoldierTypeTable::Load("data\\stats\\soldiers.txt");
        WeaponTypeTable::Load("data\\stats\\weapons.txt");
        GrenadeTypeTable::Load("data\\stats\\grenades.txt");
        VehicleTypeTable::Load("data\\stats\\vehicles.txt");
        ProjectileTypeTable::Load("data\\stats\\projectiles.txt");
        AnimationRegistry::LoadList();
        return true;
    }();
    (void)tables;
    return run;
}

// The sample Slayer level with its soldiers moved and made up to perSide
// a side: the two armies in blocks on dry ground 100 units apart, south of
// the ford. Nobody is the player.
struct Battle {
    std::unique_ptr<World> world;

    explicit Battle(int perSide) {
        RandomSeed(7);
        world = std::make_unique<World>(nullptr);
        world->descriptor.gameType = kGameTypeSlayer;
        world->descriptor.missionValue = 1e9f;
        world->descriptor.profileIndex = -1;
        world->LoadLevel("data\\levels\\slayer01.txt", LevelLoadMask::kAll);
        world->SetLocalPlayer(nullptr);
        const Vector3 centres[2] = {{40.0f, -130.0f, 0.0f}, {40.0f, -230.0f, 0.0f}};
        for (int side = 0; side < 2; ++side) {
            std::vector<Soldier*>& list = *world->GetSideSoldiers(static_cast<unsigned>(side));
            for (int i = static_cast<int>(list.size()); i < perSide; ++i) {
                const Vector3 at = centres[side];
                world->AddSoldier(i % 5, side, &at, 0.0f);
            }
            for (int i = 0; i < static_cast<int>(list.size()); ++i) {
                Vector3 at{centres[side].x + 3.0f * static_cast<float>(i % 4 - 2),
                           centres[side].y + 3.0f * static_cast<float>(i / 4) * (side == 0 ? 1.0f : -1.0f), 0.0f};
                float ground = 0.0f;
                world->terrain.GetHeightAt(at.x, at.y, &ground, nullptr, nullptr);
                at.z = ground + 1.0f;
                list[static_cast<size_t>(i)]->SetPosition(&at);
                list[static_cast<size_t>(i)]->SetYaw(side == 0 ? -1.57f : 1.57f);
            }
        }
    }
    void Run() {
        for (int i = 0; i < kStepsPerIteration; ++i) world->Update(kStep);
    }
};

double g_Seconds8 = 0, g_Seconds32 = 0;

void Bots(benchmark::State& state, int perSide, double* seconds) {
    if (!Shared().ready()) return state.SkipWithError("the sample data is missing (the build makes it)");
    Battle battle(perSide);
    Measure(state, seconds, [&] { battle.Run(); });
    int living = 0;
    for (const Soldier* s : battle.world->soldiers) living += s->health > 0.0f ? 1 : 0;
    state.counters["living"] = living;
    state.counters["kills"] = battle.world->GetKills(0) + battle.world->GetKills(1);
}

void BM_Bots8(benchmark::State& state) { Bots(state, 4, &g_Seconds8); }
void BM_Bots32(benchmark::State& state) { Bots(state, 16, &g_Seconds32); }

BENCHMARK(BM_Bots8)->Unit(benchmark::kMillisecond)->Iterations(kSeconds);
BENCHMARK(BM_Bots32)->Unit(benchmark::kMillisecond)->Iterations(kSeconds);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_Seconds8 <= 0 || g_Seconds32 <= 0) return 0;
    const double perBot8 = g_Seconds8 / 8.0, perBot32 = g_Seconds32 / 32.0;
    std::printf("\nWorld update with the bots playing, both counts measured in this run (processor time):\n");
    const double growth = g_Seconds32 / g_Seconds8;
    std::printf("  32 bots cost %.2f x 8 bots (count x 4; target at most 4: %s)\n", growth,
                growth <= 4.0 ? "met" : "NOT MET");
    std::printf("  per bot: %.2f us with 8, %.2f us with 32 (per frame)\n", perBot8 * 1e6 / kStepsPerIteration,
                perBot32 * 1e6 / kStepsPerIteration);
    const double share = g_Seconds32 / kStepsPerIteration / kFrameSeconds;
    std::printf("  32 bots: %.3f ms a frame, %.2f%% of a 16.7 ms frame on one core (target at most %.0f%%: %s)\n",
                g_Seconds32 / kStepsPerIteration * 1e3, share * 100.0, kFrameShareTarget * 100.0,
                share <= kFrameShareTarget ? "met" : "NOT MET");
    return 0;
}
