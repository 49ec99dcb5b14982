/*
 * Precomputes an envelope as a table and sets how many samples each point lasts, so that Step only
 * has to count and look up.
 */
#include "audio/synth/envelope.h"

void BuildEnvelope(float* table, float start, float attack, float peak, float total, float end) {
    // Negated comparisons, so a NaN also leaves the table alone.
    if (!(attack > 0.0f) || !(attack < total)) return;
    const int a = static_cast<int>(attack / total * kEnvelopePoints);
    for (int i = 0; i < a && i < kEnvelopePoints; ++i)
        table[i] = start + static_cast<float>(i) * (peak - start) / static_cast<float>(a);
    const int b = static_cast<int>((total - attack) / total * kEnvelopePoints);
    if (b > 0) {
        const float change = (end - peak) / static_cast<float>(b);
        for (int i = a; i < kEnvelopePoints - 1; ++i) table[i] = peak + static_cast<float>(i - a) * change;
    }
    table[kEnvelopePoints - 1] = end;
}

void Envelope::Set(float start, float attack, float peak, float total, float end) {
    value = start;
    BuildEnvelope(table, start, attack, peak, total, end);
    // One second gives 44100 / 2048 = 21.5, cut to 21; totals under 2048 samples would give 0 and
    // are raised to 1.
    samplesPerStep = static_cast<int>(total * kSynthSampleRate / kEnvelopePoints);
    if (samplesPerStep < 1) samplesPerStep = 1;
    countdown = samplesPerStep;
    index = 0;
}
