// Collision pass speed on the sample battlefield (data\levels\land02.txt),
// both sides measured in one run (processor time) and reported at the end:
//   - the soldier pass with 64 soldiers against 16, spread at the same
//     density: the cost per soldier may grow no faster than log n (at most
//     1.5 x for 4 x the soldiers). A soldier finds the soldiers it could
//     touch in a grid over the body-sphere centres built once a pass (3 x 3
//     cells around it, sorted into list order), the level's objects and
//     trees by their bounding spheres, and the ground under it through the
//     terrain collision grid;
//   - one frame of all seven passes at the budget the world gives them
//     (100 ms, so every pass runs) with 32 walking soldiers, 16 grenades
//     and 16 weapons falling and settling, and the level's objects: its
//     share of a 16.7 ms frame on one core (target: under 10 %).
#include <benchmark/benchmark.h>

#include "ai/bot_director.h"
#include "bench/sample_level_run.h"
#include "bench/side_by_side.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

#include "core/helpers/data_text.h"
#include "world/grenade.h"
#include "world/soldier.h"
#include "world/unit_type_tables.h"
#include "world/weapon.h"
#include "world/world.h"

namespace {

using side_by_side::Measure;

const char* const kLevel = "data\\levels\\land02.txt";
constexpr float kDt = 1.0f / 60.0f;
// An open stretch of the sample level and the spacing of the soldiers.
constexpr float kCentreX = -140.0f, kCentreY = -190.0f, kSpacing = 3.0f;

double g_soldiers16 = 0, g_soldiers64 = 0, g_allPasses = 0;

SampleLevelRun& Shared() {
    static SampleLevelRun run("collision",
                              {"data/levels", "data/stats", "data/models/land", "data/models/objects",
                               "data/models/weapons"},
                              kLevel, {"data/models/land/greenvale.mbm"});
    return run;
}

// Soldiers on a square of kSpacing apart around the level's open ground,
// each walking in a slow circle of its own.
struct Squad {
    std::vector<std::unique_ptr<Soldier>> soldiers;
    int frame = 0;
    Squad(World& world, int count) {
        const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(count))));
        for (int i = 0; i < count; ++i) {
            soldiers.push_back(std::make_unique<Soldier>(&world, 0));
            Soldier* s = soldiers.back().get();
            s->health = 100.0f;
            s->vehicleMode = kOnFoot;
            s->collision.sphereRadius = 0.5f;
            const float x = kCentreX + kSpacing * static_cast<float>(i % side - side / 2);
            const float y = kCentreY + kSpacing * static_cast<float>(i / side - side / 2);
            float z = 0.0f;
            world.terrain.GetHeightAt(x, y, &z, nullptr, nullptr);
            s->motion.position = s->motion.previousPosition = Vector3{x, y, z};
            s->motion.onGround = 1;
            s->motion.walkSpeed = 3.0f;
            world.soldiers.push_back(s);
        }
    }
    // What the soldiers' own steps would leave: a turned walk command and
    // the body sphere over the feet.
    void Think() {
        ++frame;
        for (size_t i = 0; i < soldiers.size(); ++i) {
            SoldierMotion& m = soldiers[i]->motion;
            const float angle = 0.02f * static_cast<float>(frame) + static_cast<float>(i);
            m.walkDirection = Vector3{std::cos(angle), std::sin(angle), 0.0f};
            soldiers[i]->collision.sphereCentre = Vector3{m.position.x, m.position.y, m.position.z + 0.9f};
        }
    }
};

void SoldierPass(benchmark::State& state, int count, double* seconds) {
    if (!Shared().ready()) return state.SkipWithError("the sample data is missing (the build makes it)");
    World world(nullptr, MakeBotDirector());
    world.LoadLevel(kLevel, LevelLoadMask::kTerrain | LevelLoadMask::kGeneric);
    Squad squad(world, count);
    world.collision.dt = kDt;
    world.collision.timed = false;
    // As many soldier steps on both sides.
    const int frames = 64 / count;
    Measure(state, seconds, [&] {
        for (int f = 0; f < frames; ++f) {
            squad.Think();
            world.collision.RunPass(2);
        }
    });
    world.soldiers.clear();
}

void BM_SoldierPass16(benchmark::State& state) { SoldierPass(state, 16, &g_soldiers16); }
BENCHMARK(BM_SoldierPass16)->Unit(benchmark::kMicrosecond);
void BM_SoldierPass64(benchmark::State& state) { SoldierPass(state, 64, &g_soldiers64); }
BENCHMARK(BM_SoldierPass64)->Unit(benchmark::kMicrosecond);

void BM_AllPasses(benchmark::State& state) {
    if (!Shared().ready()) return state.SkipWithError("the sample data is missing (the build makes it)");
    World world(nullptr, MakeBotDirector());
    world.LoadLevel(kLevel, LevelLoadMask::kTerrain | LevelLoadMask::kGeneric);
    Squad squad(world, 32);
    for (int i = 0; i < 16; ++i) {
        const Vector3 at{kCentreX + 1.5f * static_cast<float>(i), kCentreY + 20.0f, 60.0f};
        Grenade* grenade = world.CreateGrenade();
        grenade->body.position = at;
        world.AddDroppedGrenade(grenade);
        Weapon* weapon = world.CreateWeapon(1 + i % 3, 1);
        weapon->body.position = Vector3{at.x, at.y + 4.0f, at.z};
        world.AddDroppedWeapon(weapon);
    }
    int frame = 0;
    Measure(state, &g_allPasses, [&] {
        // Every few seconds the items are thrown up again, so the frame
        // keeps some of them falling and bouncing.
        if (++frame % 240 == 0)
            for (Grenade* g : world.groundGrenades) g->body.resting = 0, g->body.velocity = Vector3{0, 0, 8};
        squad.Think();
        world.collision.dt = kDt;
        world.collision.Run(true, 100.0);
    });
    world.soldiers.clear();
}
BENCHMARK(BM_AllPasses)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\nCollision passes, both sides measured in this run (processor time):\n");
    if (g_soldiers16 > 0 && g_soldiers64 > 0) {
        // Both sides made 64 soldier steps.
        const double growth = g_soldiers64 / g_soldiers16;
        std::printf("  soldier pass cost per soldier, 64 against 16 soldiers: %.2f x (target at most 1.5: %s)\n",
                    growth, growth <= 1.5 ? "met" : "NOT MET");
    }
    if (g_allPasses > 0)
        side_by_side::PrintFrameShare("all seven passes, 32 soldiers and 32 items", g_allPasses, 0.10);
    benchmark::Shutdown();
    return 0;
}
