#pragma once
// FM voices: out = sin(sin(2 pi fm t) I + 2 pi t p fc) A, with pitch p,
// modulation index I and amplitude A following their envelopes. The
// explosion adds a random-walk noise layer and starts with 15 ms of
// silence; the tone (gunshots) has no noise. The synthesized stream
// (fm_synth_stream.h) plays the explosion voice with its own tuning.
#include <cstdint>

#include "audio/synth/envelope.h"
#include "audio/synth/sample_generator.h"

class FmVoice : public SampleGenerator {
public:
    // Finished once the amplitude envelope stands on its last point at 0.
    bool IsFinished() override { return amplitude.AtEnd() && amplitude.value == 0.0f; }

    void SetPitchEnvelope(float start, float attack, float peak, float total, float end) {
        pitch.Set(start, attack, peak, total, end);
    }
    void SetIndexEnvelope(float start, float attack, float peak, float total, float end) {
        index.Set(start, attack, peak, total, end);
    }
    void SetAmplitudeEnvelope(float start, float attack, float peak, float total, float end) {
        amplitude.Set(start, attack, peak, total, end);
    }

    float GetTime() const { return t; }
    float GetCarrier() const { return fc; }
    float GetModulator() const { return fm; }
    const Envelope& GetPitch() const { return pitch; }
    const Envelope& GetIndex() const { return index; }
    const Envelope& GetAmplitude() const { return amplitude; }

protected:
    FmVoice(float carrier, float modulator) : fc(carrier), fm(modulator) {}
    void StepEnvelopes() {
        pitch.Step();
        index.Step();
        amplitude.Step();
    }

    float t = 0.0f;
    float fc;
    float fm;
    Envelope pitch;
    Envelope index;
    Envelope amplitude;
};

class FmExplosionGenerator : public FmVoice {
public:
    // What sets one explosion sound apart from another on the same voice:
    // the amplitude envelope's start (base + 2 x a random unit) and peak,
    // the value taken for 2 pi, and the noise state it advances.
    struct Tuning {
        float amplitudeBase;
        float amplitudePeak;
        float twoPi;
        uint32_t* noise;
    };

    // The queued explosion: amplitude 5 + 2r up to 2.2, 2 pi exact, the
    // noise state all explosions share (advanced under the voice lock).
    FmExplosionGenerator(float carrier, float modulator, float duration);
    // Draws five random units (amplitude start, three for the index
    // envelope, the noise amplitude) and builds the three envelopes.
    FmExplosionGenerator(float carrier, float modulator, float duration, const Tuning& tuning);
    int Generate(short* out, int samples) override;

    float GetNoise() const { return n; }
    float GetNoiseAmplitude() const { return g; }

    static uint32_t NoiseState();
    static void ResetNoiseState();

private:
    Tuning m_tuning;
    float n = 0.0f;
    float g = 0.0f;
};

class FmToneGenerator : public FmVoice {
public:
    // No envelopes yet: the caller sets all three.
    FmToneGenerator(float carrier, float modulator) : FmVoice(carrier, modulator) {}
    int Generate(short* out, int samples) override;
};

constexpr uint32_t kSynthNoiseSeed = 0x83765561u;

// One step of the noise source: the state rotated right by 13 bits with its
// low 16 bits exclusive-ored with the old state's, plus 1.
inline uint32_t NextSynthNoise(uint32_t s) {
    uint32_t r = (s >> 13) | (s << 19);
    r ^= (s & 0xFFFFu);
    return r + 1u;
}
