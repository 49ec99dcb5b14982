/*
 * Sums decaying cosines into 16-bit samples and drops the partials that have become too quiet to
 * matter, which is also how the sound comes to its end.
 */
#include "audio/synth/partial_generator.h"

#include <algorithm>
#include <cmath>

#include "audio/synth/envelope.h"

void PartialGenerator::AddPartial(float frequency, float decay, float amplitude) {
    m_partials.push_back(Partial{frequency, decay, amplitude, 0.0f});
}

int PartialGenerator::Generate(short* out, int samples) {
    if (m_partials.empty()) return 0;
    for (int k = 0; k < samples; ++k) {
        float sum = 0.0f;
        for (Partial& p : m_partials) {
            const float x = std::cos(kSynthTwoPi * p.frequency * m_t) * std::exp(-p.decay * m_t) * p.amplitude;
            p.energy += std::fabs(x);
            sum += x;
        }
        out[k] = SynthToSample(sum * kSynthFullScale);
        m_t += kSynthTimeStep;
    }
    // Tested once per call, so pruning waits for the end of a block: with blocks of 4000 samples
    // the countdown goes 11025, 7025, 3025, -975 and pruning happens after 12000.
    m_countdown -= samples;
    if (m_countdown < 0) {
        m_partials.erase(std::remove_if(m_partials.begin(), m_partials.end(),
                                        [](const Partial& p) { return p.energy < kPruneEnergy; }),
                         m_partials.end());
        for (Partial& p : m_partials) p.energy = 0.0f;
        m_countdown = kPruneInterval;
    }
    return samples * 2;
}
