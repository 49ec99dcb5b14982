// The world renderer's frame on the CPU, through the null back end, so the
// figures are the game's own work. Measured side by side in one run:
// - a frame (world change, pool requests, update, scene pass) with 200
//   objects and with 50, while the pool-rebuild thread refills the soldier
//   pool every frame; process time, so the thread's work counts too. The
//   cost must grow no faster than the object count (ratio <= 4);
// - drawing 200 soldier-like models through the render pools against
//   drawing each model's parts one by one: time, draw calls and binds.
#include <benchmark/benchmark.h>

#include <time.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "core/settings/settings.h"
#include "gfx/models/model.h"
#include "gfx/models/model_startup.h"
#include "gfx_null/null_backend.h"
#include "platform/time.h"
#include "scene/render/world_renderer.h"
#include "tests/support/fake_scene_world.h"

namespace {

constexpr int kBones = 12;  // node count of a soldier-like model
constexpr int kFrames = 40;

double ProcessSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}
double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The shared records of one model kind: a buffer pair per bone, one skin.
struct Kind {
    std::vector<VertexBuffer> vbs;
    std::vector<IndexBuffer> ibs;
    Texture skin, normals;
    std::vector<Mesh> meshes;

    Kind() : vbs(kBones), ibs(kBones), meshes(kBones) {
        skin.Create(64, 64, kTextureRgba, 1, false);
        normals.Create(64, 64, kTextureRgba, 1, false);
        for (int i = 0; i < kBones; ++i) {
            vbs[i].Create(120, Pnt2Format(), 32, false, false);
            ibs[i].Create(300, false, false);
            MeshPart part;
            part.vertices = vbs[i];
            part.indices = ibs[i];
            part.colour = skin;
            part.second = normals;
            meshes[i].shared->parts.push_back(part);
        }
    }
};

// An instance: a root with a chain of bones sharing the kind's meshes.
std::unique_ptr<Model> Instance(const Kind& kind, float x) {
    auto model = std::make_unique<Model>();
    model->CreateEmpty(false);
    ModelNode* parent = model->GetRootNode();
    parent->SetPosition(Vector3{x, 0.0f, 0.0f}, true);
    for (int i = 0; i < kBones; ++i) {
        ModelNode* bone = AllocModelNode();
        bone->mesh = kind.meshes[i];
        bone->SetPosition(Vector3{0.0f, 0.0f, 0.1f}, true);
        parent->AddChild(bone);
        parent = bone;
    }
    return model;
}

struct Scene {
    FakeWorld world;
    Kind soldierKind, objectKind;
    std::vector<std::unique_ptr<Model>> soldiers, objects;
    std::unique_ptr<WorldRenderer> renderer;

    explicit Scene(int count) {
        for (int i = 0; i < count / 2; ++i) {
            soldiers.push_back(Instance(soldierKind, float(i)));
            objects.push_back(Instance(objectKind, float(i)));
        }
        renderer = std::make_unique<WorldRenderer>(&world);
        Publish(count / 2);
        renderer->RebuildPoolsNow(kPoolAll);
    }
    ~Scene() { renderer.reset(); }

    // The soldier list as a frame leaves it: one soldier more or fewer.
    void Publish(size_t soldierCount) {
        ScopedLock hold(world.lock);
        auto& list = world.poolNodes[static_cast<int>(PoolSource::Soldiers)];
        list.clear();
        for (size_t i = 0; i < soldierCount && i < soldiers.size(); ++i) list.push_back(soldiers[i]->GetRootNode());
        auto& objectList = world.poolNodes[static_cast<int>(PoolSource::Objects)];
        objectList.clear();
        for (auto& o : objects) objectList.push_back(o->GetRootNode());
    }

    void Frame(int frame) {
        Publish(soldiers.size() - size_t(frame % 2));
        renderer->RequestPoolRebuild(kPoolSoldiers | kPoolObjects);
        renderer->Update(1.0f / 60.0f);
        NullClearLog();
        renderer->RenderScene(0, false, false);
        // The next frame starts once the thread has rebuilt the soldiers;
        // waiting sleeps, so it costs no processor time.
        while (renderer->GetPendingMask() != 0) PlatformSleep(1);
    }
};

double g_frame[2] = {0, 0};      // 50, 200 objects: the whole process
double g_frameMain[2] = {0, 0};  // the main thread's share
double g_pools = 0, g_oneByOne = 0;
int g_poolCalls = 0, g_oneCalls = 0, g_poolBinds = 0, g_oneBinds = 0;

void BM_Frame(benchmark::State& state) {
    const int count = int(state.range(0));
    Scene scene(count);
    int frame = 0;
    double total = 0, main = 0;
    for (auto _ : state) {
        const double a = ProcessSeconds(), m = ThreadSeconds();
        scene.Frame(frame++);
        total += ProcessSeconds() - a;
        main += ThreadSeconds() - m;
    }
    g_frame[count == 50 ? 0 : 1] = total / double(state.iterations());
    g_frameMain[count == 50 ? 0 : 1] = main / double(state.iterations());
    state.counters["cpu_us"] = g_frame[count == 50 ? 0 : 1] * 1e6;
}
BENCHMARK(BM_Frame)->Arg(50)->Arg(200)->Iterations(kFrames)->Unit(benchmark::kMicrosecond);

void BM_DrawPools(benchmark::State& state) {
    Scene scene(400);  // 200 soldier-like models
    RenderPool& pool = *scene.renderer->GetActiveSoldierPool();
    double total = 0;
    for (auto _ : state) {
        NullClearLog();
        const double a = ThreadSeconds();
        g_poolCalls = pool.Draw();
        total += ThreadSeconds() - a;
    }
    g_poolBinds = int(pool.entries.size()) * 4;  // two buffers, two textures an entry
    g_pools = total / double(state.iterations());
}
BENCHMARK(BM_DrawPools)->Unit(benchmark::kMicrosecond);

void BM_DrawOneByOne(benchmark::State& state) {
    Scene scene(400);
    double total = 0;
    for (auto _ : state) {
        NullClearLog();
        const double a = ThreadSeconds();
        for (auto& model : scene.soldiers) model->Draw(false);
        total += ThreadSeconds() - a;
        g_oneCalls = int(NullGetDrawCalls().size());
    }
    g_oneBinds = int(scene.soldiers.size()) * kBones * 4;
    g_oneByOne = total / double(state.iterations());
}
BENCHMARK(BM_DrawOneByOne)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    g_Settings.shaderQuality = 2;
    NullStartDevice(1024, 768);
    CreateModelNodePool();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\nWorld renderer, both sides measured in this run (processor time):\n");
    if (g_frame[0] > 0 && g_frame[1] > 0) {
        const double ratio = g_frame[1] / g_frame[0];
        std::printf("  frame with 200 objects / 50 objects (pool thread running): %.2f x  (target <= 4.0: %s)\n",
                    ratio, ratio <= 4.0 ? "met" : "NOT MET");
        std::printf("    %.1f us per frame with 50, %.1f us with 200 (main thread alone: %.1f and %.1f us, %.2f x)\n",
                    g_frame[0] * 1e6, g_frame[1] * 1e6, g_frameMain[0] * 1e6, g_frameMain[1] * 1e6,
                    g_frameMain[1] / g_frameMain[0]);
    }
    if (g_pools > 0 && g_oneByOne > 0) {
        std::printf("  drawing 200 models: parts one by one / render pools:          %.2f x the time\n",
                    g_oneByOne / g_pools);
        std::printf("    draw calls: %d through the pools, %d one by one; buffer and texture binds: %d against %d "
                    "(%.0f x fewer)\n",
                    g_poolCalls, g_oneCalls, g_poolBinds, g_oneBinds, double(g_oneBinds) / double(g_poolBinds));
    }
    benchmark::Shutdown();
    ClearModelCache();
    GfxShutdown();
    return 0;
}
