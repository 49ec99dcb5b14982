#pragma once
// A synthesized stream with the explosion voice built in, played through a
// pooled 3D buffer like a streamed sound (one 50000-byte half per refill).
// Its voice starts louder (10 + 2r up to 4.2), takes 2 pi as 6.28 and has a
// noise state of its own.
#include <cstdint>

#include "audio/sound_stream.h"
#include "audio/synth/fm_generators.h"
#include "core/math/types.h"

class FmSynthStream : public SoundStream {
public:
    FmSynthStream(float carrier, int modulator, float duration);

    bool IsFinished() override { return !active; }
    bool IsAutoFree() override { return true; }
    void Stop() override { active = false; }
    void Update(SoundEntry* entry, float dt) override;
    // The voice; 0 once its amplitude envelope ended at 0.
    int Generate(short* out, int samples) override;

    static void ResetNoiseState();

private:
    // Fills one half from the voice; once the voice is over the rest of the
    // half is silence. False when the voice produced nothing more.
    bool GenerateHalf(SoundEntry* entry, uint32_t offset);

    FmExplosionGenerator m_voice;
};

struct FmSynthParams {
    float carrier = 0.0f;
    int modulator = 0;
    float duration = 0.0f;
    FmSynthStream* stream = nullptr;  // set when played (owned by the sound manager)
};

// Plays an FmSynthStream at the position; the id, or 0 (the stream is then
// deleted).
int PlayFmSynthStream(FmSynthParams* params, const Vector3& position);
