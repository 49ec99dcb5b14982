// Eight jeeps driving over rolling ground, measured side by side in one run
// (processor time of the measuring thread) and reported at the end:
//   - the whole vehicle pass (controls, drive forces, sub-steps, contacts)
//     at 1/60 s and at 0.1 s, the frame step with the most sub-steps, as
//     shares of a 16.7 ms frame (target: under 5 % at 1/60 s);
//   - the cost per vehicle of 8 vehicles against 1 (the pass grows no
//     faster than the count: at most 1.5 x).
#include <benchmark/benchmark.h>

#include "ai/bot_director.h"
#include "bench/scratch_data_run.h"
#include "bench/side_by_side.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "world/collision/vehicle_pass.h"
#include "world/unit_type_tables.h"
#include "world/vehicle.h"
#include "world/world.h"

namespace {

using side_by_side::Measure;


double g_eightFast = 0, g_eightSlow = 0, g_one = 0;

ScratchDataRun& Data() {
    static ScratchDataRun run("vehicles", {"data/models/vehicles/jeep.mbm", "data/stats/vehicles.txt"});
    return run;
}

// Gentle hills of 400 x 400 around the origin.
void BuildGround(World& world) {
    std::vector<Vector3> positions;
    std::vector<uint16_t> indices;
    const int n = 81;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const float x = -200.0f + 5.0f * float(i), y = -200.0f + 5.0f * float(j);
            positions.push_back(Vector3{x, y, 2.0f * std::sin(x * 0.05f) * std::cos(y * 0.04f)});
        }
    for (int j = 0; j + 1 < n; ++j)
        for (int i = 0; i + 1 < n; ++i) {
            const uint16_t a = uint16_t(j * n + i), b = uint16_t(a + 1), c = uint16_t(a + n + 1),
                           d = uint16_t(a + n);
            indices.insert(indices.end(), {a, b, c, a, c, d});
        }
    world.terrain.quadGrid.Build(positions, indices, "bench", -200, -200, 200, 200);
}

struct Convoy {
    std::unique_ptr<World> world = std::make_unique<World>(nullptr, MakeBotDirector());
    int frame = 0;
    float clock = 0.0f;

    explicit Convoy(int count) {
        BuildGround(*world);
        for (int i = 0; i < count; ++i) {
            const Vector3 p{-60.0f + 15.0f * float(i % 4), -30.0f + 20.0f * float(i / 4), 4.0f};
            Vehicle* v = world->CreateVehicle(0, &p, 0.0f);
            v->SetOccupied();
        }
    }
    // Drivers weave; every 12 s of play, before any leaves the ground, the
    // convoy goes back to its start.
    void Frame(float dt) {
        ++frame;
        clock += dt;
        if (clock > 12.0f) {
            clock = 0.0f;
            int i = 0;
            for (Vehicle* v : world->vehicles) {
                const Vector3 p{-60.0f + 15.0f * float(i % 4), -30.0f + 20.0f * float(i / 4), 4.0f};
                v->body.velocity = Vector3{0, 0, 0};
                v->body.angularVelocity = Vector3{0, 0, 0};
                v->SetPosition(&p);
                v->SetYaw(0.0f);
                ++i;
            }
        }
        for (Vehicle* v : world->vehicles) {
            v->SetThrottle(1.0f);
            v->SetSteerTarget(0.3f * std::sin(float(frame) * 0.02f));
            v->Update(dt);
        }
        UpdateVehiclePass(*world, dt);
    }
};

void BM_EightVehicles(benchmark::State& state) {
    if (!Data().ready() || !VehicleTypeTable::Load("data\\stats\\vehicles.txt")) {
        state.SkipWithError("generated jeep model missing");
        return;
    }
    Convoy convoy(8);
    Measure(state, &g_eightFast, [&] { convoy.Frame(1.0f / 60.0f); });
}
BENCHMARK(BM_EightVehicles);

void BM_EightVehiclesSlowFrame(benchmark::State& state) {
    if (!Data().ready() || !VehicleTypeTable::Load("data\\stats\\vehicles.txt")) {
        state.SkipWithError("generated jeep model missing");
        return;
    }
    Convoy convoy(8);
    Measure(state, &g_eightSlow, [&] { convoy.Frame(0.1f); });
}
BENCHMARK(BM_EightVehiclesSlowFrame);

void BM_OneVehicle(benchmark::State& state) {
    if (!Data().ready() || !VehicleTypeTable::Load("data\\stats\\vehicles.txt")) {
        state.SkipWithError("generated jeep model missing");
        return;
    }
    Convoy convoy(1);
    Measure(state, &g_one, [&] { convoy.Frame(1.0f / 60.0f); });
}
BENCHMARK(BM_OneVehicle);

}  // namespace

int main(int argc, char** argv) {
    if (!side_by_side::RunBenchmarks(&argc, argv)) return 1;
    std::printf("\nVehicles driving, both sides measured in this run (processor time):\n");
    if (g_eightFast > 0) side_by_side::PrintFrameShare("8 vehicles at 1/60 s", g_eightFast, 0.05);
    if (g_eightSlow > 0) side_by_side::PrintFrameShare("8 vehicles at 0.1 s (four sub-steps each)", g_eightSlow, 0.0);
    if (g_one > 0 && g_eightFast > 0) {
        const double ratio = (g_eightFast / 8.0) / g_one;
        std::printf("  %-52s %7.2f x per vehicle  (target at most 1.5 x: %s)\n", "8 vehicles against 1", ratio,
                    ratio <= 1.5 ? "met" : "NOT MET");
    }
    return 0;
}
