#pragma once
// One time-varying parameter of an FM voice: a 2048-point table stepped by a
// countdown of samples, so no per-sample envelope arithmetic is needed.

constexpr int kEnvelopePoints = 2048;
constexpr int kSynthSampleRate = 44100;
constexpr float kSynthTimeStep = 1.0f / 44100.0f;
constexpr float kSynthTwoPi = 6.2831855f;
constexpr float kSynthFullScale = 32766.0f;

// Fills the table: points 0 .. a-1 rise from start towards peak (point i =
// start + i (peak - start) / a, a = (int)(attack / total x 2048)); the fall
// starts from the peak itself at point a (the value the rise reaches after
// its a steps) and changes by (end - peak) / b per point up to point 2046
// (b = (int)((total - attack) / total x 2048)); point 2047 is the end value.
// Unless 0 < attack < total the table is left as it was.
void BuildEnvelope(float* table, float start, float attack, float peak, float total, float end);

struct Envelope {
    float value = 0.0f;
    float table[kEnvelopePoints] = {};
    int index = 0;
    int countdown = 0;
    int samplesPerStep = 1;

    // The value becomes `start`, the table is rebuilt, and the envelope runs
    // through its points in `total` seconds, then holds the last one.
    void Set(float start, float attack, float peak, float total, float end);
    // One sample: when the countdown runs out it restarts, the index moves
    // on (stopping at the last point) and the value follows the table.
    void Step() {
        if (--countdown > 0) return;
        countdown = samplesPerStep;
        if (index < kEnvelopePoints - 1) ++index;
        value = table[index];
    }
    bool AtEnd() const { return index >= kEnvelopePoints - 1; }
};

// Clamps to [-32766, 32766] and truncates towards zero.
inline short SynthToSample(float x) {
    if (x > kSynthFullScale) x = kSynthFullScale;
    if (x < -kSynthFullScale) x = -kSynthFullScale;
    return static_cast<short>(static_cast<int>(x));
}
