/*
 * Produces 16-bit samples by frequency modulation: one sine, scaled by the index envelope, shifts
 * the phase of a second, which the amplitude envelope scales. Time and envelopes advance once per
 * sample and persist between calls, so successive blocks join up. The explosion adds fading noise
 * to this.
 */
#include "audio/synth/fm_generators.h"

#include <cmath>

#include "core/math/random.h"

namespace {

// Shared by explosions built without their own tuning, so each continues the sequence where the
// last use left it.
uint32_t g_explosionNoise = kSynthNoiseSeed;

}  // namespace

uint32_t FmExplosionGenerator::NoiseState() { return g_explosionNoise; }

void FmExplosionGenerator::ResetNoiseState() { g_explosionNoise = kSynthNoiseSeed; }

FmExplosionGenerator::FmExplosionGenerator(float carrier, float modulator, float duration)
    : FmExplosionGenerator(carrier, modulator, duration, Tuning{5.0f, 2.2f, kSynthTwoPi, &g_explosionNoise}) {}

FmExplosionGenerator::FmExplosionGenerator(float carrier, float modulator, float duration, const Tuning& tuning)
    : FmVoice(carrier, modulator), m_tuning(tuning) {
    // The tone waits until t is above 0, about 662 samples; until then only the noise is heard.
    t = -0.015f;
    const float a0 = tuning.amplitudeBase + 2.0f * RandomUnit();
    SetAmplitudeEnvelope(a0, 0.19f * duration, tuning.amplitudePeak, 0.92f * duration, 0.0f);
    SetPitchEnvelope(1.0f, 10.0f, 1.0f, 20.0f, 1.0f);
    pitch.samplesPerStep = 430;
    pitch.countdown = 430;
    // Drawn into named values because the order in which call arguments are evaluated is not
    // fixed.
    const float r1 = RandomUnit();
    const float r2 = RandomUnit();
    const float r3 = RandomUnit();
    const float i0 = 1.35f + 0.3f * r2;
    const float total = 0.7f * duration + 0.05f * r3;
    SetIndexEnvelope(i0, 0.1f * (r1 + duration), 1.0f, total, 0.85f);
    n = 0.0f;
    g = 0.8f + 0.2f * RandomUnit();
}

int FmExplosionGenerator::Generate(short* out, int samples) {
    if (IsFinished()) return 0;
    const float twoPi = m_tuning.twoPi;
    uint32_t& noise = *m_tuning.noise;
    for (int k = 0; k < samples; ++k) {
        float v = 0.0f;
        if (t > 0.0f)
            v = std::sin(std::sin(twoPi * fm * t) * index.value + twoPi * t * pitch.value * fc) * amplitude.value;
        noise = NextSynthNoise(noise);
        const float u = static_cast<float>(noise) * (1.0f / 2147483648.0f) - 1.0f;
        // Summing small steps, held within -1 to 1, gives a deeper noise than the raw values.
        n += 0.15f * u;
        if (n > 1.0f) n = 1.0f;
        if (n < -1.0f) n = -1.0f;
        // A gain of 0.8 reaches 0 after 10000 samples, about 0.23 s.
        g -= 0.00008f;
        if (g < 0.0f) g = 0.0f;
        out[k] = SynthToSample((g * n + v) * kSynthFullScale);
        StepEnvelopes();
        t += kSynthTimeStep;
    }
    // The size in bytes, two per sample.
    return samples * 2;
}

int FmToneGenerator::Generate(short* out, int samples) {
    if (IsFinished()) return 0;
    for (int k = 0; k < samples; ++k) {
        const float v = std::sin(std::sin(kSynthTwoPi * fm * t) * index.value + kSynthTwoPi * t * pitch.value * fc) *
                        amplitude.value;
        out[k] = SynthToSample(v * kSynthFullScale);
        StepEnvelopes();
        t += kSynthTimeStep;
    }
    return samples * 2;
}
