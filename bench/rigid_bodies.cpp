// The integrators and the spring lattice, measured side by side in one run
// (processor time of the measuring thread) and reported at the end:
//   - free rigid bodies: the cost per body step of a frame of 1,024 bodies
//     against 1,024 frames of one body (the step grows no faster than the
//     count: at most 1.5 x per body step), and the 1,024 bodies' share of a 16.7 ms
//     frame (target: under 5 %);
//   - 32 soldiers' motion steps and 8 vehicles' four sub-steps each, as
//     shares of the frame (targets: under 1 % each);
//   - the lattice: cost per spring and sub-step of an 8 x 8 x 8 lattice
//     against a 4 x 4 x 4 one (at most 1.5 x), and one step of the larger
//     at 1/60 s as a share of the frame (nothing calls it: reported only).
#include <benchmark/benchmark.h>

#include "bench/side_by_side.h"

#include <cstdio>
#include <vector>

#include "physics/rigid_body.h"
#include "physics/rigid_body_dynamics.h"
#include "physics/soldier_motion.h"
#include "physics/spring_lattice.h"
#include "physics/vehicle_body.h"

namespace {

using side_by_side::Measure;

constexpr float kDt = 1.0f / 60.0f;

double g_oneBody = 0, g_manyBodies = 0, g_soldiers = 0, g_vehicles = 0, g_smallLattice = 0, g_largeLattice = 0;
int g_smallSubSteps = 1, g_largeSubSteps = 1;
double g_smallSprings = 1, g_largeSprings = 1;
constexpr int kManyBodies = 1024;

// Tumbling bodies that are pushed now and then, as loose parts after a blast.
struct Bodies {
    std::vector<RigidBody> bodies;
    std::vector<Matrix3> orientations;
    int frame = 0;
    explicit Bodies(int count) : bodies(count), orientations(count) {
        for (int i = 0; i < count; ++i) {
            RigidBody& b = bodies[i];
            b.position = Vector3{float(i % 32), float(i / 32), 50.0f};
            b.angularVelocity = Vector3{0.3f, float(i % 7) * 0.1f, 0.2f};
            b.inverseInertia = Matrix3{{0.5f, 0, 0, 0, 0.4f, 0, 0, 0, 0.3f}};
            orientations[i] = Matrix3{{1, 0, 0, 0, 1, 0, 0, 0, 1}};
        }
    }
    void Frame() {
        ++frame;
        for (size_t i = 0; i < bodies.size(); ++i) {
            RigidBody& b = bodies[i];
            if ((frame + int(i)) % 8 == 0) {
                b.impulses.push_back(Vector3{0.1f, 0.0f, 2.0f});
                b.angularImpulses.push_back(Vector3{0.0f, 0.05f, 0.0f});
            }
            if ((frame + int(i)) % 30 == 0) b.timedImpulses.push_back({Vector3{0, 1, 0}, 0.05f});
            IntegrateRigidBody(kDt, &b, &orientations[i]);
            if (b.position.z < 0.0f) b.position.z = 50.0f, b.velocity.z = 0.0f;
            if ((frame & 63) == 0) orientations[i] = Matrix3{{1, 0, 0, 0, 1, 0, 0, 0, 1}};
        }
    }
};

// As many body steps as the other side, so that the clock's own cost does
// not weigh on one side only.
void BM_OneRigidBody(benchmark::State& state) {
    Bodies bodies(1);
    Measure(state, &g_oneBody, [&] {
        for (int frame = 0; frame < kManyBodies; ++frame) bodies.Frame();
    });
}
BENCHMARK(BM_OneRigidBody);

void BM_ManyRigidBodies(benchmark::State& state) {
    Bodies bodies(kManyBodies);
    Measure(state, &g_manyBodies, [&] { bodies.Frame(); });
}
BENCHMARK(BM_ManyRigidBodies)->Unit(benchmark::kMicrosecond);

void BM_SoldierMotion(benchmark::State& state) {
    std::vector<SoldierMotion> soldiers(32);
    for (size_t i = 0; i < soldiers.size(); ++i) {
        soldiers[i].onGround = i % 4 != 0;
        soldiers[i].walkDirection = Vector3{1, 0, 0};
        soldiers[i].walkSpeed = 5.0f;
        soldiers[i].groundNormal = Vector3{-0.2f, 0.0f, 0.98f};
    }
    int frame = 0;
    Measure(state, &g_soldiers, [&] {
        ++frame;
        for (SoldierMotion& m : soldiers) {
            if (frame % 10 == 0) m.forces.push_back(Vector3{0, 20, 0});
            IntegrateSoldierMotion(kDt, &m);
            if (m.position.z < -50.0f) m.position.z = 0.0f, m.velocity.z = 0.0f;
        }
    });
}
BENCHMARK(BM_SoldierMotion);

void BM_VehicleSubSteps(benchmark::State& state) {
    std::vector<VehicleBody> vehicles(8);
    for (VehicleBody& v : vehicles) {
        v.inverseInertia = Matrix3{{1.0f / 1500, 0, 0, 0, 1.0f / 3750, 0, 0, 0, 1.0f / 3750}};
        v.angularVelocity = Vector3{0.0f, 0.0f, 0.4f};
    }
    Measure(state, &g_vehicles, [&] {
        for (VehicleBody& v : vehicles)
            for (int step = 0; step < 4; ++step)  // a 0.1 s frame: the most sub-steps there are
                IntegrateVehicleBody(&v, 0.025f, Vector3{0, 0, 9.8f * v.mass * 0.025f}, Vector3{50, 0, 0},
                                     Vector3{3000, 0, -9.8f * v.mass});
    });
}
BENCHMARK(BM_VehicleSubSteps);

void MeasureLattice(benchmark::State& state, uint32_t n, double* seconds) {
    SpringLattice lattice;
    lattice.Build(n, n, n, 0.25f, 0.25f, 0.25f, 10.0f, Vector3{0, 5, 0}, 200.0f, 0.5f, 0.5f);
    (n == 8 ? g_largeSubSteps : g_smallSubSteps) = lattice.SubStepsFor(kDt);
    (n == 8 ? g_largeSprings : g_smallSprings) = double(lattice.springs.size());
    Measure(state, seconds, [&] { lattice.Step(kDt); });
}

void BM_SmallLattice(benchmark::State& state) { MeasureLattice(state, 4, &g_smallLattice); }
BENCHMARK(BM_SmallLattice)->Unit(benchmark::kMicrosecond);
void BM_LargeLattice(benchmark::State& state) { MeasureLattice(state, 8, &g_largeLattice); }
BENCHMARK(BM_LargeLattice)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    if (!side_by_side::RunBenchmarks(&argc, argv)) return 1;
    std::printf("\nRigid bodies and the lattice, both sides measured in this run (processor time):\n");
    if (g_oneBody > 0 && g_manyBodies > 0)
        side_by_side::PrintGrowth("free bodies: 1,024 against 1", g_oneBody / kManyBodies, g_manyBodies / kManyBodies, 1.5);
    if (g_smallLattice > 0 && g_largeLattice > 0)
        side_by_side::PrintGrowth("lattice sub-step: 8x8x8 against 4x4x4, per spring", g_smallLattice / g_smallSprings / g_smallSubSteps,
               g_largeLattice / g_largeSprings / g_largeSubSteps, 1.5);
    if (g_manyBodies > 0) side_by_side::PrintFrameShare("1,024 free bodies", g_manyBodies, 0.05);
    if (g_soldiers > 0) side_by_side::PrintFrameShare("32 soldiers' motion steps", g_soldiers, 0.01);
    if (g_vehicles > 0) side_by_side::PrintFrameShare("8 vehicles, 4 sub-steps each", g_vehicles, 0.01);
    if (g_largeLattice > 0) {
        char what[96];
        std::snprintf(what, sizeof what, "8x8x8 lattice at 1/60 s (%d sub-steps)", g_largeSubSteps);
        std::printf("  %-58s %7.3f %% of a 16.7 ms frame  (no caller; reported only)\n", what,
                    g_largeLattice / side_by_side::kFrameSeconds * 100.0);
    }
    return 0;
}
