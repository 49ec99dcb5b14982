#include "audio/synth/fm_synth_stream.h"

#include <cmath>
#include <cstring>
#include <memory>

#include "audio/sound_entry.h"
#include "audio/sound_manager.h"
#include "audio/stream_ring.h"
#include "audio/synth/fm_generators.h"
#include "core/math/random.h"

namespace {

constexpr float kStreamTwoPi = 6.28f;
uint32_t g_streamNoise = kSynthNoiseSeed;

}  // namespace

void FmSynthStream::ResetNoiseState() { g_streamNoise = kSynthNoiseSeed; }

FmSynthStream::FmSynthStream(float carrier, int modulator, float duration)
    : SoundStream(2), fc(carrier), fm(static_cast<float>(modulator)) {
    const float a0 = 10.0f + 2.0f * RandomUnit();
    amplitude.Set(a0, 0.19f * duration, 4.2f, 0.92f * duration, 0.0f);
    pitch.Set(1.0f, 10.0f, 1.0f, 20.0f, 1.0f);
    pitch.samplesPerStep = 430;
    pitch.countdown = 430;
    const float r1 = RandomUnit();
    const float r2 = RandomUnit();
    const float r3 = RandomUnit();
    index.Set(1.35f + 0.3f * r2, 0.1f * (r1 + duration), 1.0f, 0.7f * duration + 0.05f * r3, 0.85f);
    g = 0.8f + 0.2f * RandomUnit();
}

int FmSynthStream::Generate(short* out, int samples) {
    if (amplitude.AtEnd() && amplitude.value == 0.0f) return 0;
    for (int k = 0; k < samples; ++k) {
        float v = 0.0f;
        if (t > 0.0f)
            v = std::sin(std::sin(kStreamTwoPi * fm * t) * index.value + kStreamTwoPi * t * pitch.value * fc) *
                amplitude.value;
        g_streamNoise = NextSynthNoise(g_streamNoise);
        const float u = static_cast<float>(g_streamNoise) * (1.0f / 2147483648.0f) - 1.0f;
        n += 0.15f * u;
        if (n > 1.0f) n = 1.0f;
        if (n < -1.0f) n = -1.0f;
        g -= 0.00008f;
        if (g < 0.0f) g = 0.0f;
        out[k] = SynthToSample((g * n + v) * kSynthFullScale);
        pitch.Step();
        index.Step();
        amplitude.Step();
        t += kSynthTimeStep;
    }
    return samples * 2;
}

bool FmSynthStream::GenerateHalf(SoundEntry* entry, uint32_t offset) {
    void* p1 = nullptr;
    void* p2 = nullptr;
    uint32_t n1 = 0, n2 = 0;
    if (!PlatformSoundLock(entry->buffer, offset, kStreamHalfBytes, &p1, &n1, &p2, &n2, 0)) return true;
    bool produced = true;
    for (auto [part, bytes] : {std::pair<void*, uint32_t>{p1, n1}, {p2, n2}}) {
        if (!part) continue;
        uint8_t* out = static_cast<uint8_t*>(part);
        uint32_t done = 0;
        while (produced && done < bytes) {
            const int got = Generate(reinterpret_cast<short*>(out + done), static_cast<int>((bytes - done) / 2));
            if (got <= 0)
                produced = false;
            else
                done += static_cast<uint32_t>(got);
        }
        if (done < bytes) std::memset(out + done, 0, bytes - done);
    }
    PlatformSoundUnlock(entry->buffer, p1, n1, p2, n2);
    return produced;
}

void FmSynthStream::Update(SoundEntry* entry, float) {
    if (entry->firstFillPending) {
        if (!GenerateHalf(entry, 0)) entry->remainingBytes = 0;
        entry->lastWritePosition = 0;
        entry->ringWritePosition = kStreamHalfBytes;
        PlatformSoundPlay(entry->buffer, kSoundPlayLooping);
        entry->firstFillPending = false;
        return;
    }
    if (!StreamRingHalfDue(entry)) return;
    const uint32_t pos = entry->ringWritePosition;
    if (entry->remainingBytes > 0) {
        if (!GenerateHalf(entry, pos)) entry->remainingBytes = 0;
    } else {
        FillSilence(entry->buffer, pos, kStreamHalfBytes);
        if (entry->remainingBytes == 0)
            entry->remainingBytes = -1;
        else
            Stop();
    }
    entry->lastWritePosition = static_cast<int32_t>(pos);
    entry->ringWritePosition = (pos + kStreamHalfBytes) % kStreamRingBytes;
}

int PlayFmSynthStream(FmSynthParams* params, const Vector3& position) {
    auto stream = std::make_unique<FmSynthStream>(params->carrier, params->modulator, params->duration);
    const int id = SoundManager::PlaySynthAt(stream.get(), position);
    if (id != 0) params->stream = stream.release();
    return id;
}
