// The world's step with the bot AI thinking, on flat ground 1000 units
// square with trees for cover: two sides of 16 bots against two sides of
// 4 (32 against 8 in all), both measured in one run, the ratio printed;
// and the 32-bot step as a share of a 16.7 ms frame on one core.
//   - 32 bots cost no more than 4 x 8 bots (the cost grows no faster than
//     the count: each bot looks only at the buckets around its squad);
//   - 32 bots take at most 10% of a frame.
#include <benchmark/benchmark.h>

#include "bench/scratch_data_run.h"
#include "bench/side_by_side.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "ai/bot_director.h"
#include "ai/bot_grid_level.h"
#include "core/math/random.h"
#include "world/local_player.h"
#include "world/soldier.h"
#include "world/world.h"

namespace {

constexpr double kFrameSeconds = 1.0 / 60.0;
constexpr double kFrameShareTarget = 0.10;
constexpr float kStep = 1.0f / 60.0f;
// A second of play per measured iteration: every think period runs.
constexpr int kStepsPerIteration = 60;

using side_by_side::Measure;

class FlatLevel : public BotGridLevel {
public:
    float SampleHeight(float x, float y) const override { return 1.0f + 0.002f * (x + y); }
    void GetTerrainBounds(float* x0, float* x1, float* y0, float* y1) const override {
        *x0 = *y0 = 0.0f;
        *x1 = *y1 = 1000.0f;
    }
    void GatherObjectBoxes(std::vector<ObjectBox>*) const override {}
    void GatherTreePositions(std::vector<Vector3>* out) const override {
        for (int i = 0; i < 200; ++i)
            out->push_back(Vector3{50.0f + static_cast<float>((i * 37) % 900), 50.0f + static_cast<float>((i * 53) % 900),
                                   1.0f});
    }
};

// A world whose soldiers face each other across the middle, in squads.
struct Battle {
    std::unique_ptr<World> world;
    std::vector<std::unique_ptr<Soldier>> soldiers;
    FlatLevel level;

    explicit Battle(int perSide) {
        world = std::make_unique<World>(nullptr);
        world->AddSide();
        for (int side = 0; side < 2; ++side)
            for (int i = 0; i < perSide; ++i) {
                soldiers.push_back(std::make_unique<Soldier>(world.get(), 0));
                Soldier* s = soldiers.back().get();
                s->side = side;
                s->health = 100.0f;
                s->controllable = true;
                const float x = side == 0 ? 430.0f : 570.0f;
                s->motion.position = Vector3{x + static_cast<float>(i % 3), 300.0f + 25.0f * static_cast<float>(i), 2.0f};
                s->motion.heading = Vector3{side == 0 ? 1.0f : -1.0f, 0.0f, 0.0f};
                s->lookPoint = Vector3{s->motion.position.x + s->motion.heading.x * 10.0f, s->motion.position.y, 2.0f};
                world->soldiers.push_back(s);
                world->GetSideSoldiers(static_cast<unsigned>(side))->push_back(s);
            }
        world->bots.SetUpLevel(world.get(), level);
        const Vector3 goal0{500.0f, 450.0f, 0.0f}, goal1{500.0f, 550.0f, 0.0f};
        world->AddGoal(0, &goal0, perSide, 20.0f);
        world->AddGoal(1, &goal1, perSide, 20.0f);
        for (SideCommander& c : world->bots.GetSideCommanders()) c.AssignIdleSquads();
    }
    ~Battle() {
        world->soldiers.clear();
        for (auto& side : world->sides) side.clear();
        world.reset();
    }
    void Run() {
        for (int i = 0; i < kStepsPerIteration; ++i) {
            // Soldiers walk where the bots tell them (the soldier's own
            // motion step is not part of this measure).
            for (auto& s : soldiers) {
                s->motion.previousPosition = s->motion.position;
                s->motion.position.x += s->motion.walkDirection.x * 3.0f * kStep;
                s->motion.position.y += s->motion.walkDirection.y * 3.0f * kStep;
            }
            world->Update(kStep);
        }
    }
};

ScratchDataRun& Shared() {
    static ScratchDataRun run("bots", {"data/stats"});
    RandomSeed(7);
    g_LocalPlayer = nullptr;
    return run;
}

double g_Seconds8 = 0, g_Seconds32 = 0;

void BM_Bots8(benchmark::State& state) {
    if (!Shared().ready()) return state.SkipWithError("no scratch folder");
    Battle battle(4);
    Measure(state, &g_Seconds8, [&] { battle.Run(); });
}

void BM_Bots32(benchmark::State& state) {
    if (!Shared().ready()) return state.SkipWithError("no scratch folder");
    Battle battle(16);
    Measure(state, &g_Seconds32, [&] { battle.Run(); });
}

BENCHMARK(BM_Bots8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Bots32)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_Seconds8 <= 0 || g_Seconds32 <= 0) return 0;
    // Per bot: the 32-bot step should cost each bot no more than the 8-bot one.
    const double perBot8 = g_Seconds8 / 8.0, perBot32 = g_Seconds32 / 32.0;
    std::printf("\nBots, both sides measured in this run (processor time):\n");
    const double growth = g_Seconds32 / g_Seconds8;
    std::printf("  32 bots cost %.2f x 8 bots (count x 4; target at most 4: %s)\n", growth,
                growth <= 4.0 ? "met" : "NOT MET");
    std::printf("  per bot: %.2f us with 8, %.2f us with 32 (per frame)\n", perBot8 * 1e6 / kStepsPerIteration,
                perBot32 * 1e6 / kStepsPerIteration);
    const double share = g_Seconds32 / kStepsPerIteration / kFrameSeconds;
    std::printf("  32 bots: %.3f ms a frame, %.2f%% of a 16.7 ms frame (target at most %.0f%%: %s)\n",
                g_Seconds32 / kStepsPerIteration * 1e3, share * 100.0, kFrameShareTarget * 100.0,
                share <= kFrameShareTarget ? "met" : "NOT MET");
    return 0;
}
