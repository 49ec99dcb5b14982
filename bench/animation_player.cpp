// The animation player's cost: one frame of 32 soldiers, each running
// (four keys on ten bones, sampled as splines) while firing (two keys on
// four arm bones at a higher priority), on the soldier skeleton. Reported
// as the cost per bone per frame and as the share of a 16.7 ms frame that
// the 32 soldiers take.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/math/quaternion.h"
#include "gfx/models/model.h"
#include "gfx/models/model_startup.h"
#include "tools/models/model_generator.h"
#include "world/animation_player.h"
#include "world/animation_registry.h"

namespace {

constexpr int kSoldiers = 32;
constexpr double kFrameMs = 16.7;

// The benchmark writes both globals and main reads them once the run is over. Google Benchmark may
// call the function several times while it settles the iteration count, so the values of the last
// call are the ones that remain.
int g_bones = 0;
double g_nsPerFrame = 0.0;

// The soldier skeleton in code, with the generated model's bones and offsets.
void BuildSoldier(Model& model) {
    model.CreateEmpty(false);
    ModelNode* root = model.GetRootNode();
    root->name = "Root";
    int count = 0;
    const mbm_gen::SoldierBone* bones = mbm_gen::SoldierBones(&count);
    for (int i = 0; i < count; ++i) {
        ModelNode* node = AllocModelNode();
        node->name = bones[i].bone;
        // FindNode can only find nodes that are already in the tree, so a parent has to stand
        // before its children in the bone table. "Root" is not taken from the table; it is the
        // node CreateEmpty made.
        ModelNode* parent = std::string(bones[i].parent) == "Root" ? root : model.FindNode(bones[i].parent);
        parent->AddChild(node);
        float r[9];
        mbm_gen::SoldierRestRotation(bones[i], r);
        Matrix3 m;
        for (int k = 0; k < 9; ++k) m.m[k] = r[k];
        node->SetRotation(m, true);
        node->SetPosition(Vector3{bones[i].pos[0], bones[i].pos[1], bones[i].pos[2]}, true);
    }
}

// Builds a clip in which every listed bone gets the same keys, so the work per bone is even.
AnimationData Swinging(const std::string& name, const std::vector<std::string>& bones, int keys, float loop) {
    AnimationData a;
    a.name = name;
    a.length = a.playTime = loop;
    for (const std::string& bone : bones) {
        AnimationTrack t;
        t.bone = bone;
        for (int k = 0; k < keys; ++k) {
            AnimationKey key;
            // One full sine wave is spread over the keys: with 4 keys the angles are about 0, 0.6,
            // 0 and -0.6 radians around z.
            QuaternionFromAxisAngle(&key.rotation, 0.6f * std::sin(6.2831853f * k / keys), Vector3{0, 0, 1});
            key.position = Vector3{0, -0.3f, 0.01f * k};
            // Times run from one step after zero up to the loop's end: 4 keys over 0.7 s fall at
            // 0.175, 0.35, 0.525 and 0.7.
            key.time = loop * static_cast<float>(k + 1) / static_cast<float>(keys);
            t.keys.push_back(key);
        }
        a.tracks.push_back(t);
    }
    return a;
}

void BM_AnimationPlayer32Soldiers(benchmark::State& state) {
    // BuildSoldier allocates its nodes with AllocModelNode, so the pool is made first.
    CreateModelNodePool();
    AnimationData run = Swinging("run_f",
                                 {"Hip", "Chest", "RUpperArm", "RLowerArm", "LUpperArm", "LLowerArm", "RUpperLeg",
                                  "RLowerLeg", "LUpperLeg", "LLowerLeg"},
                                 4, 0.7f);
    AnimationData fire = Swinging("fire", {"RUpperArm", "RLowerArm", "LUpperArm", "LLowerArm"}, 2, 0.1f);
    // Sized once and never grown, because each player is given the address of its model. The clips
    // and models are declared before the players and so outlive them.
    std::vector<Model> models(kSoldiers);
    std::vector<std::unique_ptr<AnimationPlayer>> players;
    for (int s = 0; s < kSoldiers; ++s) {
        BuildSoldier(models[s]);
        players.push_back(std::make_unique<AnimationPlayer>());
        AnimationPlayer& p = *players.back();
        p.SetModel(&models[s]);
        p.PlayLoaded(&run, 3, 0.0f);
        p.PlayLoaded(&fire, 3, 0.0f);
        // The offsets run from 0 to 31 ms.
        p.Update(0.001f * static_cast<float>(s));  // soldiers out of step
    }
    // All soldiers share one skeleton, so the first player's count stands for each.
    g_bones = static_cast<int>(players[0]->GetBones().size());
    double totalNs = 0.0;
    long frames = 0;
    for (auto _ : state) {
        // Only the updates lie between the two clock readings; the loop's own bookkeeping stays
        // out of totalNs.
        const auto start = std::chrono::steady_clock::now();
        for (auto& p : players) p->Update(1.0f / 60.0f);
        totalNs += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
        ++frames;
        benchmark::DoNotOptimize(models[0].GetRootNode());
    }
    g_nsPerFrame = frames ? totalNs / static_cast<double>(frames) : 0.0;
    state.counters["ns_per_bone"] = g_nsPerFrame / (kSoldiers * g_bones);
    // A 16.7 ms frame is 1.67e7 ns, so 167,000 ns would show as 1%.
    state.counters["frame_share_pct"] = g_nsPerFrame / (kFrameMs * 1.0e6) * 100.0;
    // The players still point at these models, so no Update may follow.
    for (Model& m : models) m.ReleaseData();
}
BENCHMARK(BM_AnimationPlayer32Soldiers)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Stays zero when a filter left the benchmark out; g_bones is then zero too, and the divisions
    // below must not run.
    if (g_nsPerFrame > 0.0)
        std::printf("animation player: %.1f ns per bone per frame; %d soldiers of %d bones take %.2f%% of a %.1f ms frame\n",
                    g_nsPerFrame / (kSoldiers * g_bones), kSoldiers, g_bones, g_nsPerFrame / (kFrameMs * 1.0e6) * 100.0,
                    kFrameMs);
    return 0;
}
