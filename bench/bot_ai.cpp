// The bots fighting: the world's whole step on the sample Slayer
// battlefield with the game's own soldiers, weapons, animations and
// collision passes, two armies of 4 against two of 16 (8 against 32 bots
// in all) at the hardest difficulty. Each count plays from the same start
// until the first shot (not measured: spotting and the approach), then
// eight seconds of the fight are measured: soldiers fall, the commanders
// cast their spotting rays, the squads look for cover and a clear shot.
// Inside the real world step the bots' own update (spotting, planning,
// squads, each bot's thinking) is timed apart from the physics (collision
// passes, projectiles) and the soldiers' own steps (think, animation,
// weapons). Printed:
//   - 32 bots cost no more than 4 x 8 bots, for the whole step and for the
//     bots' own update (the cost grows no faster than the count);
//   - the 32-bot step takes at most 10% of a 16.7 ms frame on one core,
//     and the share of it that is the bots' own.
#include <benchmark/benchmark.h>

#include "bench/scratch_data_run.h"
#include "bench/side_by_side.h"

#include <cstdio>
#include <memory>

#include "ai/bot_director.h"
#include "core/helpers/data_text.h"
#include "core/math/random.h"
#include "core/settings/settings.h"
#include "world/collision/collision_manager.h"
#include "world/game_tables.h"
#include "world/level_descriptor.h"
#include "world/local_player.h"
#include "world/projectile_manager.h"
#include "world/soldier.h"
#include "world/world.h"

namespace {

constexpr double kFrameShareTarget = 0.10;
constexpr float kStep = 1.0f / 60.0f;
// A second of play per measured iteration: every think period runs.
constexpr int kStepsPerIteration = 60;
constexpr int kSeconds = 8;
// The armies see each other at once and open fire after about 9 s.
constexpr int kMaxApproachSteps = 30 * kStepsPerIteration;

using side_by_side::Measure;
using side_by_side::ThreadSeconds;

// Processor time spent in parts of the world step while a stretch is
// measured (null otherwise).
struct StepParts {
    double bots = 0, physics = 0, soldiers = 0;
};
StepParts* g_Parts = nullptr;

template <class Call>
void TimePart(double StepParts::*part, Call call) {
    if (!g_Parts) return call();
    const double start = ThreadSeconds();
    call();
    g_Parts->*part += ThreadSeconds() - start;
}

}  // namespace

// World::Update reaches these through the linker (--wrap, see
// bench/CMakeLists.txt): each calls the game's own function and adds its
// time to its part of the step.
extern "C" {
void __real__ZN17ProjectileManager6UpdateEf(ProjectileManager* self, float dt);
void __real__ZN16CollisionManager3RunEbd(CollisionManager* self, bool setBudget, double budget);
void __real__ZN5World13ThinkSoldiersEff(World* self, float unitStep, float playerStep);
void __real__ZN5World14UpdateSoldiersEff(World* self, float unitStep, float playerStep);

void __wrap__ZN17ProjectileManager6UpdateEf(ProjectileManager* self, float dt) {
    TimePart(&StepParts::physics, [&] { __real__ZN17ProjectileManager6UpdateEf(self, dt); });
}
void __wrap__ZN16CollisionManager3RunEbd(CollisionManager* self, bool setBudget, double budget) {
    TimePart(&StepParts::physics, [&] { __real__ZN16CollisionManager3RunEbd(self, setBudget, budget); });
}
void __wrap__ZN5World13ThinkSoldiersEff(World* self, float unitStep, float playerStep) {
    TimePart(&StepParts::soldiers, [&] { __real__ZN5World13ThinkSoldiersEff(self, unitStep, playerStep); });
}
void __wrap__ZN5World14UpdateSoldiersEff(World* self, float unitStep, float playerStep) {
    TimePart(&StepParts::soldiers, [&] { __real__ZN5World14UpdateSoldiersEff(self, unitStep, playerStep); });
}
}

namespace {

// The game's director, its update timed as the bots' part of the step.
class TimedBotDirector : public BotDirector {
public:
    void Update(float dt) override {
        TimePart(&StepParts::bots, [&] { BotDirector::Update(dt); });
    }
};

ScratchDataRun& Shared() {
    static ScratchDataRun run("bots", {"data/stats", "data/animations", "data/levels", "data/models/land",
                                       "data/models/objects", "data/models/characters", "data/models/weapons",
                                       "data/models/projectiles"});
    static const bool tables = [] {
        if (!run.ready()) return false;
        SetDataProblemEcho(false);
        LoadGameTables();
        return true;
    }();
    (void)tables;
    return run;
}

int Kills(const World& world) { return world.GetKills(0) + world.GetKills(1); }

// The sample Slayer level with its soldiers moved and made up to perSide
// a side: the two armies in blocks on dry ground 100 units apart, south of
// the ford, the hardest bots (difficulty option 3: they see 150 units).
// Nobody is the player.
struct Battle {
    std::unique_ptr<World> world;

    explicit Battle(int perSide) {
        RandomSeed(7);
        g_Settings.difficulty = 3;
        world = std::make_unique<World>(nullptr, std::make_unique<TimedBotDirector>());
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
    // Plays until the first projectile flies; the seconds played, or -1
    // when no shot came.
    float ApproachToFirstShot() {
        for (int i = 0; i < kMaxApproachSteps; ++i) {
            world->Update(kStep);
            if (world->projectiles.Count() > 0) return static_cast<float>(i + 1) * kStep;
        }
        return -1.0f;
    }
    void Run() {
        for (int i = 0; i < kStepsPerIteration; ++i) world->Update(kStep);
    }
};

struct Measured {
    double step = 0;  // a second of play, processor seconds
    StepParts parts;  // per second of play
};
Measured g_Bots8, g_Bots32;

void Bots(benchmark::State& state, int perSide, Measured* out) {
    if (!Shared().ready()) return state.SkipWithError("the sample data is missing (the build makes it)");
    Battle battle(perSide);
    const float contact = battle.ApproachToFirstShot();
    if (contact < 0.0f) return state.SkipWithError("the armies never fired at each other");
    const int killsBefore = Kills(*battle.world);
    StepParts parts;
    g_Parts = &parts;
    Measure(state, &out->step, [&] { battle.Run(); });
    g_Parts = nullptr;
    const double iterations = static_cast<double>(state.iterations());
    out->parts = StepParts{parts.bots / iterations, parts.physics / iterations, parts.soldiers / iterations};
    int living = 0;
    for (const Soldier* s : battle.world->soldiers) living += s->health > 0.0f ? 1 : 0;
    state.counters["first_shot_s"] = contact;
    state.counters["kills"] = Kills(*battle.world) - killsBefore;
    state.counters["living"] = living;
    state.counters["bots_us"] = out->parts.bots * 1e6;
}

void BM_Bots8(benchmark::State& state) { Bots(state, 4, &g_Bots8); }
void BM_Bots32(benchmark::State& state) { Bots(state, 16, &g_Bots32); }

BENCHMARK(BM_Bots8)->Unit(benchmark::kMillisecond)->Iterations(kSeconds);
BENCHMARK(BM_Bots32)->Unit(benchmark::kMillisecond)->Iterations(kSeconds);

// Milliseconds a frame of a second's processor time.
double FrameMs(double secondsPerSecond) { return secondsPerSecond / kStepsPerIteration * 1e3; }

void PrintParts(const char* what, const Measured& m) {
    const double rest = m.step - m.parts.bots - m.parts.physics - m.parts.soldiers;
    std::printf("  %s: step %.3f ms a frame; bots %.3f ms (%.0f%%), physics %.3f ms (%.0f%%), soldiers %.3f ms "
                "(%.0f%%), the rest %.3f ms\n",
                what, FrameMs(m.step), FrameMs(m.parts.bots), 100.0 * m.parts.bots / m.step, FrameMs(m.parts.physics),
                100.0 * m.parts.physics / m.step, FrameMs(m.parts.soldiers), 100.0 * m.parts.soldiers / m.step,
                FrameMs(rest));
}

void PrintGrowth(const char* what, double seconds8, double seconds32) {
    const double growth = seconds32 / seconds8;
    std::printf("  %s: 32 bots cost %.2f x 8 bots (count x 4; target at most 4: %s)\n", what, growth,
                growth <= 4.0 ? "met" : "NOT MET");
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_Bots8.step <= 0 || g_Bots32.step <= 0) return 0;
    std::printf("\nEight seconds of fighting from the first shot, both counts measured in this run (processor time):\n");
    PrintParts("8 bots ", g_Bots8);
    PrintParts("32 bots", g_Bots32);
    PrintGrowth("world step      ", g_Bots8.step, g_Bots32.step);
    PrintGrowth("bots' own update", g_Bots8.parts.bots, g_Bots32.parts.bots);
    const double share = FrameMs(g_Bots32.step) / 1e3 / side_by_side::kFrameSeconds;
    std::printf("  32 bots: the step is %.2f%% of a 16.7 ms frame on one core (target at most %.0f%%: %s), "
                "the bots' own update %.2f%%\n",
                share * 100.0, kFrameShareTarget * 100.0, share <= kFrameShareTarget ? "met" : "NOT MET",
                100.0 * FrameMs(g_Bots32.parts.bots) / 1e3 / side_by_side::kFrameSeconds);
    return 0;
}
