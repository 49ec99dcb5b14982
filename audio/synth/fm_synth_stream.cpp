/*
 * Plays one explosion voice as a looping stream. The first Update fills a half of the ring and
 * starts the buffer; later ones refill a half whenever StreamRingHalfDue allows it. Here
 * entry->remainingBytes tracks the ending rather than a length: positive while the voice sounds, 0
 * once it has run out, -1 after one silent half.
 */
#include "audio/synth/fm_synth_stream.h"

#include <cstring>
#include <memory>

#include "audio/sound_entry.h"
#include "audio/sound_manager.h"
#include "audio/stream_ring.h"

namespace {

uint32_t g_streamNoise = kSynthNoiseSeed;

}  // namespace

void FmSynthStream::ResetNoiseState() { g_streamNoise = kSynthNoiseSeed; }

FmSynthStream::FmSynthStream(float carrier, int modulator, float duration)
    : SoundStream(kStreamKindSynth),
      m_voice(carrier, static_cast<float>(modulator), duration,
              FmExplosionGenerator::Tuning{10.0f, 4.2f, 6.28f, &g_streamNoise}) {}

int FmSynthStream::Generate(short* out, int samples) { return m_voice.Generate(out, samples); }

bool FmSynthStream::GenerateHalf(SoundEntry* entry, uint32_t offset) {
    bool produced = true;
    FillRingRegion(entry->buffer, offset, kStreamHalfBytes, [&](uint8_t* out, uint32_t bytes) {
        uint32_t done = 0;
        while (produced && done < bytes) {
            // The request is in 16-bit samples but the result is in bytes, so only the request is
            // halved.
            const int got = Generate(reinterpret_cast<short*>(out + done), static_cast<int>((bytes - done) / 2));
            if (got <= 0)
                produced = false;
            else
                done += static_cast<uint32_t>(got);
        }
        if (done < bytes) std::memset(out + done, 0, bytes - done);
    });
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
        // The half with the voice's tail may still have to play, so two silent halves are written
        // before Stop; stopping at the first could cut the tail off.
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
    // Ownership leaves this function only with a nonzero id; otherwise the unique_ptr deletes the
    // stream and params->stream keeps its old value.
    if (id != 0) params->stream = stream.release();
    return id;
}
