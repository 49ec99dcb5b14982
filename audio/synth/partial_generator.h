#pragma once
// Impact sounds: a sum of exponentially decaying cosine partials. Partials
// whose output energy over the last 11025 samples stayed below 0.01 are
// removed; the generator is finished when none remain.
#include <vector>

#include "audio/synth/sample_generator.h"

struct Partial {
    float frequency;  // Hz
    float decay;      // per second
    float amplitude;
    float energy;  // sum of |output| since the last pruning
};

class PartialGenerator : public SampleGenerator {
public:
    static constexpr int kPruneInterval = 11025;
    static constexpr float kPruneEnergy = 0.01f;

    PartialGenerator() = default;
    void AddPartial(float frequency, float decay, float amplitude);
    int Generate(short* out, int samples) override;
    bool IsFinished() override { return m_partials.empty(); }

    const std::vector<Partial>& GetPartials() const { return m_partials; }
    float GetTime() const { return m_t; }

private:
    float m_t = 0.0f;
    int m_countdown = kPruneInterval;
    std::vector<Partial> m_partials;
};
