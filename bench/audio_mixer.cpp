// The Linux software mixer under the game's heaviest load: the 60 pooled
// buffers all playing (3D sounds and 2D streams at 22.05, 44.1 and 48 kHz)
// plus 8 synthesized voices, mixed into 60 s of 44100 Hz stereo in the
// device's 1024-frame blocks on one core. Target: at least 100 x real time
// (the "realtime_x" counter). A second benchmark measures the synthesizer's
// generators filling 8 voices for 60 s.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "audio/synth/fm_generators.h"
#include "audio/synth/partial_generator.h"
#include "audio/synth/synth_sounds.h"
#include "core/math/random.h"
#include "platform/sdl/sound_mixer.h"

namespace {

constexpr int kBlockFrames = 1024;
constexpr double kSeconds = 60.0;

SoundMixer::Buffer* AddBuffer(SoundMixer& mixer, int channels, int rate, uint32_t bytes, uint32_t flags,
                              uint32_t seed) {
    const SoundWaveFormat format = MakePcmFormat(channels, rate);
    SoundBufferDesc desc;
    desc.flags = flags;
    desc.bufferBytes = bytes - bytes % format.blockAlign;
    desc.format = &format;
    SoundMixer::Buffer* b = mixer.CreateBuffer(desc);
    void *p1 = nullptr, *p2 = nullptr;
    uint32_t n1 = 0, n2 = 0;
    mixer.Lock(b, 0, 0, &p1, &n1, &p2, &n2, kSoundLockEntireBuffer);
    int16_t* s = static_cast<int16_t*>(p1);
    for (uint32_t i = 0; i < n1 / 2; ++i) {
        seed = seed * 1664525u + 1013904223u;
        s[i] = static_cast<int16_t>(seed >> 20) - 2048;
    }
    mixer.Unlock(b, p1, n1, p2, n2);
    mixer.SetVolume(b, -static_cast<int32_t>(seed % 1500));
    if (flags & kSoundCapsCtrl3D) {
        Sound3DBufferParams p;
        p.position = Vector3{static_cast<float>(seed % 97), static_cast<float>(seed % 31) - 15.0f, 1.0f};
        p.minDistance = 0.5f;
        p.maxDistance = 750.0f;
        mixer.Set3D(b, p, Sound3DApply::Immediate);
    }
    mixer.Play(b, kSoundPlayLooping);
    return b;
}

void BM_MixerSixtyEightVoices(benchmark::State& state) {
    SoundMixer mixer;
    SoundListenerParams listener;
    listener.front = Vector3{1.0f, 0.0f, 0.0f};
    listener.top = Vector3{0.0f, 0.0f, 1.0f};
    listener.rolloffFactor = 0.03f;
    mixer.SetListener(listener, Sound3DApply::Immediate);
    const uint32_t pool3d = kSoundCapsCtrl3D | kSoundCapsMute3DAtMaxDistance;
    for (int i = 0; i < 60; ++i) {
        switch (i % 4) {
            case 0: AddBuffer(mixer, 1, 44100, 100000, pool3d, i + 1); break;  // pooled 3D sounds
            case 1: AddBuffer(mixer, 2, 44100, 100000, 0, i + 1); break;       // music streams
            case 2: AddBuffer(mixer, 2, 48000, 100000, 0, i + 1); break;
            default: AddBuffer(mixer, 1, 22050, 100000, 0, i + 1); break;
        }
    }
    for (int i = 0; i < 8; ++i) AddBuffer(mixer, 1, 44100, 14336, kSoundCapsCtrl3D, 100 + i);  // synth voices
    std::vector<int16_t> out(2 * kBlockFrames);
    const long blocks = static_cast<long>(kSeconds * SoundMixer::kOutputRate / kBlockFrames);
    for (auto _ : state) {
        for (long b = 0; b < blocks; ++b) {
            mixer.MixS16(out.data(), kBlockFrames);
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.counters["realtime_x"] =
        benchmark::Counter(kSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["voices"] = mixer.BufferCount();
}
BENCHMARK(BM_MixerSixtyEightVoices)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Eight voices of gunshots, explosions and impacts, each replaced by a new
// sound when it ends, generating 60 s of samples.
void BM_SynthEightVoices(benchmark::State& state) {
    RandomSeed(5);
    std::vector<short> block(kBlockFrames);
    const long blocks = static_cast<long>(kSeconds * 44100 / kBlockFrames);
    for (auto _ : state) {
        std::vector<std::unique_ptr<SampleGenerator>> voices(8);
        int made = 0;
        for (long b = 0; b < blocks; ++b) {
            for (auto& v : voices) {
                if (!v || v->IsFinished()) {
                    switch (made++ % 3) {
                        case 0: v = CreateGunshotGenerator(false); break;
                        case 1: v = CreateExplosionGenerator(); break;
                        default: v = CreateBulletHitGenerator(Vector3{0, 0, 1}, Vector3{1, 0, 0}); break;
                    }
                }
                v->Generate(block.data(), kBlockFrames);
                benchmark::DoNotOptimize(block.data());
            }
        }
    }
    state.counters["realtime_x"] =
        benchmark::Counter(kSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SynthEightVoices)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
