// The particle system at capacity: both static pools full (8000 plain and
// 8000 rotating records, all live). Measured side by side in one run: the
// motion step of every record (as the emitters' updates run it) and the
// quad build of every record into the shared dynamic buffers in batches of
// 200 (billboards for the rotating pool, tracer streaks for the plain one),
// through the null back end, so the figure is the CPU's share alone.
// Reported as each part's and their sum's share of a 16.7 ms frame on one
// core (processor time of the thread).
#include <benchmark/benchmark.h>

#include <time.h>

#include <cstdio>
#include <vector>

#include "core/math/random.h"
#include "gfx_null/null_backend.h"
#include "scene/particles/particle_batch.h"
#include "scene/particles/particle_emitter.h"
#include "scene/particles/particle_manager.h"
#include "scene/particles/particle_pool.h"
#include "scene/particles/particle_step.h"

namespace {

constexpr double kFrameMs = 16.7;

// This thread's processor time: the machine may be busy with other work.
double ThreadNs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1.0e9 + double(t.tv_nsec);
}
constexpr float kDt = 1.0f / 60.0f;

double g_stepMs = 0.0;
double g_buildMs = 0.0;

// Both pools claimed whole by two emitters, every record live and moving.
class FullPools {
public:
    FullPools() : m_plain(kEmitterMuzzleFlash, 0), m_rotating(kEmitterTrail, 1) {
        ParticlePool::Allocate(&m_plain, 0, m_plain.ring, kParticlePoolSize);
        ParticlePool::Allocate(&m_rotating, 1, m_rotating.ring, kParticlePoolSize);
        RandomSeed(5);
        for (ParticleEmitter* e : {static_cast<ParticleEmitter*>(&m_plain), &m_rotating}) {
            e->particleLife = 2.0f;
            e->position = Vector3{0.0f, 0.0f, 0.0f};
            for (Particle* p : e->ring) {
                p->position = Vector3{20.0f + 30.0f * RandomUnit(), RandomSigned() * 15.0f, RandomUnit() * 10.0f};
                p->velocity = Vector3{RandomSigned() * 5.0f, RandomSigned() * 5.0f, RandomUnit() * 3.0f};
                p->life = 1.0f + RandomUnit();
                p->SetRotation(RandomSigned());
                p->SetSize(0.2f + RandomUnit());
                e->live.push_back(p);
            }
        }
    }
    ~FullPools() {
        ParticlePool::Release(&m_plain, 0);
        ParticlePool::Release(&m_rotating, 1);
    }

    // What the emitters' updates do to each record: age, spin, grow, move.
    void Step() {
        for (Particle* p : m_rotating.live) {
            auto* r = AsRotating(p);
            r->life -= kDt;
            SpinWrapped(r, 1.0f, kDt);
            if (r->size < 3.0f) r->size += kDt;
            ParticleStep(kDt, r->position, r->velocity, -0.1f, 1.0f);
            if (r->life < 0.0f) r->life += 2.0f;  // kept alive at capacity
        }
        for (Particle* p : m_plain.live) {
            p->life -= kDt;
            ParticleStep(kDt, p->position, p->velocity, 1.5f, 1.0f);
            if (p->life < 0.0f) p->life += 2.0f;
        }
    }

    void Build() {
        RenderParticleBatch(&m_rotating, nullptr, Vector4{1, 0.5f, 0.5f, 1}, Vector4{1, 0.5f, 0.15f, 0});
        RenderStreakBatch(&m_plain, nullptr, Vector4{1, 1, 0.5f, 1});
    }

private:
    ParticleEmitter m_plain;
    ParticleEmitter m_rotating;
};

void BM_ParticlesAtCapacity(benchmark::State& state) {
    NullStartDevice(1024, 768);
    double stepNs = 0.0, buildNs = 0.0;
    long frames = 0;
    {
        ParticleManager manager;  // the shared buffers and the pools
        FullPools pools;
        for (auto _ : state) {
            const double t0 = ThreadNs();
            pools.Step();
            const double t1 = ThreadNs();
            pools.Build();
            const double t2 = ThreadNs();
            NullClearLog();
            stepNs += t1 - t0;
            buildNs += t2 - t1;
            ++frames;
        }
    }
    g_stepMs = frames ? stepNs / double(frames) / 1.0e6 : 0.0;
    g_buildMs = frames ? buildNs / double(frames) / 1.0e6 : 0.0;
    state.counters["step_frame_pct"] = g_stepMs / kFrameMs * 100.0;
    state.counters["build_frame_pct"] = g_buildMs / kFrameMs * 100.0;
    NullReset();
}
BENCHMARK(BM_ParticlesAtCapacity)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_stepMs > 0.0)
        std::printf("particles at capacity (2 x %d records): step %.3f ms (%.1f%%), quad build %.3f ms (%.1f%%), "
                    "together %.1f%% of a %.1f ms frame on one core\n",
                    kParticlePoolSize, g_stepMs, g_stepMs / kFrameMs * 100.0, g_buildMs,
                    g_buildMs / kFrameMs * 100.0, (g_stepMs + g_buildMs) / kFrameMs * 100.0, kFrameMs);
    return 0;
}
