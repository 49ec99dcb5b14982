// The synthesizer: envelopes, the FM and partial generators sample for
// sample against the formulas they implement, the random parameters of each
// sound for fixed seeds of the game's 15-bit generator, and the 75-unit
// distance limit.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "audio/sound_manager.h"
#include "audio/synth/envelope.h"
#include "audio/synth/fm_generators.h"
#include "audio/synth/fm_synth_stream.h"
#include "audio/synth/partial_generator.h"
#include "audio/synth/synth_sounds.h"
#include "audio_test_support.h"
#include "core/math/random.h"
#include "gfx/camera/camera.h"

namespace {

// Checks the synthesizer by recomputing its output independently and comparing it, mostly sample
// for sample. For the FM and noise voices a test keeps its own envelopes, clock and noise state,
// advances them in step with the generator's samples and puts the result through the same clamp.
// Where a sound has random parameters, the test seeds the shared generator, draws the numbers
// itself, then seeds again so that the sound draws the same ones; the order of draws is therefore
// part of what is checked. Noise state outlives a single generator, so it is reset before an exact
// comparison. The last tests go through the sound manager to cover the distance limit and the life
// of a streamed voice.
constexpr float kTwoPi = 6.2831855f;
// Seconds per sample. The tests add this up one sample at a time instead of computing k * kDt,
// because the two round differently in float and the exact comparisons depend on the accumulated
// value.
constexpr float kDt = 1.0f / 44100.0f;

// Truncates toward zero, then limits symmetrically, so full scale is 32766 and neither 32767 nor
// -32768 can come out. For example 1.2 * 32766 = 39319 becomes 32766.
int16_t Clamp(float x) {
    int v = static_cast<int>(x);
    if (v > 32766) v = 32766;
    if (v < -32766) v = -32766;
    return static_cast<int16_t>(v);
}

// Generate takes a count of samples but returns bytes, hence the factor of 2. A short count is
// reported without stopping the test, and whatever was not written stays zero.
std::vector<int16_t> Generated(SampleGenerator& gen, int samples) {
    std::vector<int16_t> out(samples);
    EXPECT_EQ(gen.Generate(reinterpret_cast<short*>(out.data()), samples), samples * 2);
    return out;
}

TEST(Envelope, RisesToThePeakThenFallsToTheEnd) {
    std::vector<float> t(kEnvelopePoints, 7.0f);
    // The arguments are start, attack time, peak, total time and end. Half of the total goes to
    // the attack, so 1024 of the 2048 points climb by 2/1024 each: point 512 is 1 + 512 * 2/1024 =
    // 2.
    BuildEnvelope(t.data(), 1.0f, 0.5f, 3.0f, 1.0f, 0.0f);  // a = 1024, b = 1024
    EXPECT_FLOAT_EQ(t[0], 1.0f);
    EXPECT_FLOAT_EQ(t[512], 2.0f);
    EXPECT_FLOAT_EQ(t[1023], 1.0f + 1023.0f * 2.0f / 1024.0f);
    EXPECT_FLOAT_EQ(t[1024], 3.0f) << "the fall starts at the peak";
    EXPECT_FLOAT_EQ(t[1536], 3.0f - 512.0f * 3.0f / 1024.0f);
    EXPECT_FLOAT_EQ(t[2046], 3.0f - 1022.0f * 3.0f / 1024.0f);
    // The last point is the end value itself; the slope alone would only have come down to 3 -
    // 1023 * 3/1024, about 0.003.
    EXPECT_FLOAT_EQ(t[2047], 0.0f);

    // An attack at the very end: the rise fills all but the last point.
    BuildEnvelope(t.data(), 0.0f, 0.9999f, 1.0f, 1.0f, 5.0f);
    // 0.9999 * 2048 = 2047.8 is cut to 2047 rising points, which leaves a single point for the end
    // value.
    EXPECT_FLOAT_EQ(t[2046], 2046.0f / 2047.0f);
    EXPECT_FLOAT_EQ(t[2047], 5.0f);

    // Unless 0 < attack < total the table stays as it was.
    for (float attack : {0.0f, -1.0f, 1.0f, 2.0f}) {
        // The fill of 7 is a marker that none of these envelopes would produce throughout, so an
        // untouched table can be recognised.
        std::vector<float> u(kEnvelopePoints, 7.0f);
        BuildEnvelope(u.data(), 1.0f, attack, 3.0f, 1.0f, 0.0f);
        EXPECT_EQ(u, std::vector<float>(kEnvelopePoints, 7.0f)) << attack;
    }
}

TEST(Envelope, StepsThroughItsTableOncePerCountdownAndHolds) {
    Envelope e;
    // The step length is total * 44100 / 2048 cut to a whole number. Aiming at 3.5 keeps float
    // rounding well away from the border between 3 and 4.
    const float total = 3.5f * kEnvelopePoints / 44100.0f;  // 3 samples a step
    e.Set(2.0f, total / 2, 4.0f, total, 1.0f);
    EXPECT_EQ(e.samplesPerStep, 3);
    EXPECT_EQ(e.value, 2.0f);
    e.Step();
    e.Step();
    EXPECT_EQ(e.index, 0);
    EXPECT_EQ(e.value, 2.0f);
    e.Step();
    EXPECT_EQ(e.index, 1);
    EXPECT_EQ(e.value, e.table[1]);
    // The index is at 1 here, so 2046 more advances of 3 samples each bring it to 2047, the last
    // point.
    for (int i = 0; i < 3 * 2046; ++i) e.Step();
    EXPECT_TRUE(e.AtEnd());
    EXPECT_EQ(e.value, 1.0f);
    for (int i = 0; i < 100; ++i) e.Step();
    EXPECT_EQ(e.index, kEnvelopePoints - 1);
    EXPECT_EQ(e.value, 1.0f);
}

TEST(FmTone, MatchesTheFormulaSampleForSample) {
    FmToneGenerator gen(300.0f, 150.0f);
    gen.SetAmplitudeEnvelope(1.2f, 0.05f, 0.07f, 0.28f, 0.0f);
    gen.SetPitchEnvelope(0.9f, 0.01f, 1.0f, 0.3f, 1.0f);
    gen.SetIndexEnvelope(9.0f, 0.002f, 5.5f, 0.25f, 1.0f);
    // Copies of the generator's three envelopes, set with the same arguments and stepped by hand
    // below.
    Envelope p, i, a;
    a.Set(1.2f, 0.05f, 0.07f, 0.28f, 0.0f);
    p.Set(0.9f, 0.01f, 1.0f, 0.3f, 1.0f);
    i.Set(9.0f, 0.002f, 5.5f, 0.25f, 1.0f);
    const std::vector<int16_t> out = Generated(gen, 6000);
    float t = 0.0f;
    int clipped = 0;
    for (int k = 0; k < 6000; ++k) {
        // The inner sine runs at the modulator frequency and, scaled by the index envelope, shifts
        // the phase of the carrier. The pitch envelope multiplies the carrier's phase only. The
        // envelopes are read before they step, so sample 0 uses their start values.
        const float v = std::sin(std::sin(kTwoPi * 150.0f * t) * i.value + kTwoPi * t * p.value * 300.0f) * a.value;
        ASSERT_EQ(out[k], Clamp(v * 32766.0f)) << "sample " << k;
        clipped += std::abs(out[k]) == 32766;
        p.Step();
        i.Step();
        a.Step();
        t += kDt;
    }
    EXPECT_GT(clipped, 0) << "an amplitude above 1 clips at +-32766";
}

TEST(FmTone, EndsWhenTheAmplitudeEnvelopeEndsAtZero) {
    FmToneGenerator gen(300.0f, 150.0f);
    gen.SetAmplitudeEnvelope(1.0f, 0.05f, 0.07f, 0.25f, 0.0f);
    gen.SetPitchEnvelope(0.9f, 0.01f, 1.0f, 0.3f, 1.0f);
    gen.SetIndexEnvelope(9.0f, 0.002f, 5.5f, 0.25f, 1.0f);
    // 0.25 * 44100 / 2048 = 5.38 is cut to 5 samples a step, and reaching the last of 2048 points
    // takes 2047 steps: 10235 samples. The voice is thus a little shorter than the nominal 0.25 s.
    const int steps = static_cast<int>(0.25f * 44100 / 2048) * 2047;  // 5 x 2047 samples
    std::vector<short> out(steps);
    // Stopping one sample short pins down the exact end: the voice is still alive here, and the
    // next single sample finishes it.
    EXPECT_EQ(gen.Generate(out.data(), steps - 1), (steps - 1) * 2);
    EXPECT_FALSE(gen.IsFinished());
    EXPECT_EQ(gen.Generate(out.data(), 1), 2);
    EXPECT_TRUE(gen.IsFinished());
    EXPECT_EQ(gen.Generate(out.data(), 100), 0);
}

TEST(FmExplosion, DrawsItsParametersInOrderAndStartsWith15msOfNoiseOnly) {
    RandomSeed(1234);
    // The draws must stay in this order: start amplitude, the three index envelope numbers, then
    // the noise gain. Swapping any two changes the sound made from a given seed.
    const float a0 = 5.0f + 2.0f * RandomUnit();
    const float r1 = RandomUnit(), r2 = RandomUnit(), r3 = RandomUnit();
    const float g0 = 0.8f + 0.2f * RandomUnit();
    RandomSeed(1234);
    // The noise state is shared by all explosions, so without the reset the samples would depend
    // on which tests ran earlier.
    FmExplosionGenerator::ResetNoiseState();
    std::unique_ptr<FmExplosionGenerator> gen = CreateExplosionGenerator();
    EXPECT_EQ(gen->GetAmplitude().value, a0);
    EXPECT_EQ(gen->GetNoiseAmplitude(), g0);
    EXPECT_EQ(gen->GetPitch().samplesPerStep, 430);
    EXPECT_FLOAT_EQ(gen->GetTime(), -0.015f);
    // The index envelope: start from r2, rise time from r1, length from r3.
    const Envelope& index = gen->GetIndex();
    const float i0 = 1.35f + 0.3f * r2;
    // The second 0.7 is the voice's duration, the first a fixed share of it. The total lies
    // between 0.49 and 0.54 s.
    const float total = 0.7f * 0.7f + 0.05f * r3;
    const float attack = 0.1f * (r1 + 0.7f);
    const int rise = static_cast<int>(attack / total * 2048.0f);
    EXPECT_EQ(index.value, i0);
    EXPECT_EQ(index.samplesPerStep, static_cast<int>(total * 44100.0f / 2048.0f));
    ASSERT_GT(rise, 1);
    // The start value is at least 1.35 and the peak is 1, so this \"rise\" actually goes down; the
    // formula holds for either direction.
    EXPECT_FLOAT_EQ(index.table[rise - 1], i0 + (rise - 1) * (1.0f - i0) / rise);
    EXPECT_FLOAT_EQ(index.table[rise], 1.0f) << "the peak";
    EXPECT_FLOAT_EQ(index.table[kEnvelopePoints - 1], 0.85f);

    const std::vector<int16_t> out = Generated(*gen, 2000);
    // The noise layer by itself, from its own recurrence.
    uint32_t s = 0x83765561u;
    float n = 0.0f, g = g0, t = -0.015f;
    int silentOfTone = 0;
    // While the time is not above zero the tone is held back and the output is noise alone, which
    // lets the noise be checked by itself.
    for (int k = 0; k < 2000 && t <= 0.0f; ++k) {
        // Rotates the state right by 13 bits and mixes in its old low 16 bits; the 1 added next
        // wraps around at 32 bits.
        s = ((s >> 13) | (s << 19)) ^ (s & 0xFFFFu);
        s += 1;
        // The state is mapped from 0..2^32 to -1..1 and 0.15 of it is added to a running sum held
        // within -1..1. A state of 0x80000000 maps to 0 and leaves the sum unchanged.
        n = std::fmax(-1.0f, std::fmin(1.0f, n + 0.15f * (static_cast<float>(s) / 2147483648.0f - 1.0f)));
        // The gain drops before it is used. From 0.8 it reaches zero after about 10000 samples,
        // and the lower limit keeps it from turning negative.
        g = std::fmax(0.0f, g - 0.00008f);
        ASSERT_EQ(out[k], Clamp(g * n * 32766.0f)) << "sample " << k;
        ++silentOfTone;
        t += kDt;
    }
    // 0.015 * 44100 = 661.5, so samples 0 to 661 are noise only; the tolerance allows for rounding
    // in the accumulated time.
    EXPECT_NEAR(silentOfTone, 662, 1) << "15 ms at 44.1 kHz";
    // Then the FM voice comes in, fully driven: it clips.
    int clipped = 0;
    for (int k = 700; k < 2000; ++k) {
        EXPECT_LE(std::abs(out[k]), 32766);
        clipped += std::abs(out[k]) == 32766;
    }
    EXPECT_GT(clipped, 100);
}

TEST(FmExplosion, EndsAfterItsAmplitudeEnvelopeAndAllShareOneNoiseState) {
    RandomSeed(99);
    FmExplosionGenerator::ResetNoiseState();
    FmExplosionGenerator gen(40.0f, 90.0f, 0.7f);
    const int sps = gen.GetAmplitude().samplesPerStep;
    // 0.644 * 44100 / 2048 = 13.87, cut to 13 samples a step.
    EXPECT_EQ(sps, static_cast<int>(0.92f * 0.7f * 44100 / 2048));
    std::vector<short> block(1000);
    long total = 0;
    int n;
    while ((n = gen.Generate(block.data(), 1000)) > 0) total += n / 2;
    EXPECT_TRUE(gen.IsFinished());
    // The block in which the voice ends is still returned full, so the total is rounded up to
    // whole blocks: 2047 * 13 = 26611 gives 27000.
    EXPECT_EQ(total, (2047L * sps + 999) / 1000 * 1000);
    EXPECT_EQ(gen.Generate(block.data(), 1000), 0);

    // A second explosion continues the shared noise where the first left it.
    const uint32_t state = FmExplosionGenerator::NoiseState();
    EXPECT_NE(state, 0x83765561u);
    FmExplosionGenerator other(40.0f, 90.0f, 0.7f);
    // One sample advances the shared state exactly once, even during the lead-in where no tone
    // sounds.
    other.Generate(block.data(), 1);
    uint32_t expected = ((state >> 13) | (state << 19)) ^ (state & 0xFFFFu);
    EXPECT_EQ(FmExplosionGenerator::NoiseState(), expected + 1);
}

TEST(SynthSounds, FixedSeedsGiveTheSameSoundsAndDrawOnlyTheGamesGenerator) {
    for (uint32_t seed : {1u, 42u, 31337u}) {
        RandomSeed(seed);
        // A braced list is evaluated from left to right, so u[0] to u[4] keep the order of the
        // draws.
        const float u[5] = {RandomUnit(), RandomUnit(), RandomUnit(), RandomUnit(), RandomUnit()};
        RandomSeed(seed);
        std::unique_ptr<FmToneGenerator> a = CreateGunshotGenerator(false);
        EXPECT_EQ(a->GetCarrier(), 390.0f - 100.0f * u[0]);
        EXPECT_EQ(a->GetModulator(), 190.0f - 80.0f * u[1]);
        EXPECT_EQ(a->GetAmplitude().value, 1.0f + 0.25f * u[2]);
        EXPECT_EQ(a->GetIndex().value, 10.0f - 2.0f * u[4]);
        EXPECT_EQ(a->GetPitch().value, 0.9f);
        // The amplitude envelope lasts 0.25 s plus up to 0.05 s (u[3]) and
        // peaks at 0.07 after 0.05 s.
        const float length = 0.25f + 0.05f * u[3];
        // Depending on u[3] this is 5 (0.25 s gives 5.38) or 6 (0.3 s gives 6.46).
        EXPECT_EQ(a->GetAmplitude().samplesPerStep, static_cast<int>(length * 44100.0f / 2048.0f)) << seed;
        const int rise = static_cast<int>(0.05f / length * 2048.0f);
        EXPECT_FLOAT_EQ(a->GetAmplitude().table[rise], 0.07f) << seed;
        EXPECT_FLOAT_EQ(a->GetAmplitude().table[kEnvelopePoints - 1], 0.0f) << seed;
        RandomSeed(seed);
        std::unique_ptr<FmToneGenerator> lower = CreateGunshotGenerator(true);
        // The lower variant moves both frequency ranges down by 90 Hz and uses the same draws.
        EXPECT_FLOAT_EQ(lower->GetCarrier(), 300.0f - 100.0f * u[0]);
        EXPECT_FLOAT_EQ(lower->GetModulator(), 100.0f - 80.0f * u[1]);
        RandomSeed(seed);
        std::unique_ptr<FmToneGenerator> b = CreateGunshotGenerator(false);
        // A voice lasts 2047 * 5 = 10235 or 2047 * 6 = 12282 samples, so 12000 cover it wholly or
        // nearly so. One that ends inside the block still fills it.
        EXPECT_EQ(Generated(*a, 12000), Generated(*b, 12000)) << seed;
    }
    RandomSeed(1);
    std::unique_ptr<FmToneGenerator> one = CreateGunshotGenerator(false);
    RandomSeed(2);
    std::unique_ptr<FmToneGenerator> two = CreateGunshotGenerator(false);
    EXPECT_NE(Generated(*one, 4000), Generated(*two, 4000));
}

// The synthesized stream plays the explosion voice with its own tuning:
// amplitude 10 + 2r up to 4.2, 2 pi taken as 6.28, and a noise state of
// its own that explosions do not advance.
TEST(FmSynthStream, ItsOwnTuningAndNoiseSampleForSample) {
    const float duration = 0.3f;
    RandomSeed(21);
    float u[5];
    for (float& x : u) x = RandomUnit();
    RandomSeed(21);
    FmSynthStream::ResetNoiseState();
    FmExplosionGenerator::ResetNoiseState();
    // The stream has to be built before the explosion, since it must receive the first five draws
    // after the seed.
    FmSynthStream stream(40.0f, 90, duration);
    FmExplosionGenerator explosion(40.0f, 90.0f, 0.7f);
    Generated(explosion, 500);  // moves the explosions' noise on

    std::vector<int16_t> out(3000);
    ASSERT_EQ(stream.Generate(reinterpret_cast<short*>(out.data()), 3000), 6000);
    Envelope a, p, i;
    a.Set(10.0f + 2.0f * u[0], 0.19f * duration, 4.2f, 0.92f * duration, 0.0f);
    p.Set(1.0f, 10.0f, 1.0f, 20.0f, 1.0f);
    // Start, peak and end are all 1, so the pitch factor stays constant. 430 is also what 20 s
    // gives: 882000 / 2048 = 430.7, cut down.
    p.samplesPerStep = p.countdown = 430;
    i.Set(1.35f + 0.3f * u[2], 0.1f * (u[1] + duration), 1.0f, 0.7f * duration + 0.05f * u[3], 0.85f);
    float g = 0.8f + 0.2f * u[4], n = 0.0f, t = -0.015f;
    uint32_t s = 0x83765561u;
    int unclipped = 0;
    for (int k = 0; k < 3000; ++k) {
        const float v = t > 0.0f ? std::sin(std::sin(6.28f * 90.0f * t) * i.value + 6.28f * t * p.value * 40.0f) * a.value
                                 : 0.0f;
        s = ((s >> 13) | (s << 19)) ^ (s & 0xFFFFu);
        s += 1;
        n = std::fmax(-1.0f, std::fmin(1.0f, n + 0.15f * (static_cast<float>(s) / 2147483648.0f - 1.0f)));
        g = std::fmax(0.0f, g - 0.00008f);
        // Noise and tone are added before the limit is applied; limiting each by itself would give
        // other samples.
        ASSERT_EQ(out[k], Clamp((g * n + v) * 32766.0f)) << "sample " << k;
        // A clipped sample is 32766 whatever the exact amplitude, so only unclipped ones after the
        // tone begins can show a difference in tuning.
        unclipped += t > 0.0f && std::abs(out[k]) < 32766;
        // The envelopes also step during the 15 ms lead-in, so the tone enters with its amplitude
        // envelope already some 130 points along.
        p.Step();
        i.Step();
        a.Step();
        t += kDt;
    }
    EXPECT_GT(unclipped, 20) << "enough samples between the clipped peaks to see the tuning";
}

TEST(SynthSounds, ImpactPartialsFollowTheHitAngle) {
    const Vector3 up{0.0f, 0.0f, 1.0f};
    const Vector3 grazing{1.0f, 0.0f, 0.0f};
    const Vector3 headOn{0.0f, 0.0f, -1.0f};
    struct Case {
        const char* name;
        Vector3 direction;
        float base[3], spread[3], decay[3], amplitude;
    };
    // The two directions are the extremes: perpendicular to the surface normal, and straight
    // against it. Frequencies, decays and loudness all differ between them, while the random
    // spreads are the same.
    const Case cases[] = {
        {"grazing", grazing, {1520.0f, 7000.0f, 9270.0f}, {100, 250, 500}, {29, 35, 50}, 0.35f * 0.5f},
        {"head-on", headOn, {1200.0f, 7500.0f, 9000.0f}, {100, 250, 500}, {23, 27, 40}, 0.35f * 0.8f},
    };
    for (const Case& c : cases) {
        RandomSeed(5);
        const float u[3] = {RandomUnit(), RandomUnit(), RandomUnit()};
        RandomSeed(5);
        std::unique_ptr<PartialGenerator> gen = CreateBulletHitGenerator(up, c.direction);
        ASSERT_EQ(gen->GetPartials().size(), 3u);
        for (int i = 0; i < 3; ++i) {
            const Partial& p = gen->GetPartials()[i];
            // Each partial takes one draw, in the order of the list; decay and amplitude take
            // none.
            EXPECT_NEAR(p.frequency, c.base[i] + c.spread[i] * u[i], 0.01f) << c.name << " " << i;
            EXPECT_NEAR(p.decay, c.decay[i], 1e-4f) << c.name;
            EXPECT_NEAR(p.amplitude, c.amplitude, 1e-6f) << c.name;
        }
    }
    RandomSeed(5);
    const float u0 = RandomUnit(), u1 = RandomUnit();
    RandomSeed(5);
    std::unique_ptr<PartialGenerator> object = CreateBulletObjectHitGenerator(up, grazing);
    ASSERT_EQ(object->GetPartials().size(), 2u);
    EXPECT_NEAR(object->GetPartials()[0].frequency, 350.0f + 30.0f * u0, 1e-3f);
    EXPECT_NEAR(object->GetPartials()[1].frequency, 80.0f + 5.0f * u1, 1e-3f);
    EXPECT_NEAR(object->GetPartials()[0].amplitude, 0.25f * 1.5f + 0.1f, 1e-6f);
    RandomSeed(5);
    std::unique_ptr<PartialGenerator> ground = CreateBulletGroundHitGenerator(up, headOn);
    EXPECT_NEAR(ground->GetPartials()[0].frequency, 250.0f + 30.0f * u0, 1e-3f);
    EXPECT_NEAR(ground->GetPartials()[1].amplitude, 0.17f * 1.6f + 0.1f, 1e-6f);
}

TEST(Partials, SumDecayingCosinesAndPruneTheQuietOnes) {
    PartialGenerator gen;
    // The arguments are frequency, decay rate per second and amplitude. A decay of 0 never fades,
    // so this partial must survive every pruning.
    gen.AddPartial(440.0f, 0.0f, 0.3f);
    gen.AddPartial(1000.0f, 2000.0f, 0.5f);
    const std::vector<int16_t> out = Generated(gen, 100);
    float t = 0.0f;
    for (int k = 0; k < 100; ++k) {
        // At time 0 both cosines are 1, so the first sample is 0.8 of full scale.
        const float x = std::cos(kTwoPi * 440.0f * t) * std::exp(-0.0f * t) * 0.3f +
                        std::cos(kTwoPi * 1000.0f * t) * std::exp(-2000.0f * t) * 0.5f;
        ASSERT_EQ(out[k], Clamp(x * 32766.0f)) << k;
        t += kDt;
    }
    // The first pruning (after 11025 samples) finds both loud since the
    // start; by the second the fast one has been silent for a whole interval.
    Generated(gen, 10926);
    EXPECT_EQ(gen.GetPartials().size(), 2u);
    Generated(gen, 1);
    EXPECT_EQ(gen.GetPartials().size(), 2u);
    Generated(gen, 11026);
    ASSERT_EQ(gen.GetPartials().size(), 1u);
    EXPECT_EQ(gen.GetPartials()[0].frequency, 440.0f);

    PartialGenerator loud;
    loud.AddPartial(0.0f, 0.0f, 2.0f);
    // At time 0 the two add up to 2 - 4 = -2, which is beyond the negative limit.
    loud.AddPartial(0.5f, 0.0f, -4.0f);
    const std::vector<int16_t> clipped = Generated(loud, 2);
    EXPECT_EQ(clipped[0], -32766) << "never -32768";
    PartialGenerator empty;
    short s;
    EXPECT_TRUE(empty.IsFinished());
    EXPECT_EQ(empty.Generate(&s, 1), 0);
}

TEST(Partials, AnImpactDiesWithinASecondAndAHalf) {
    RandomSeed(3);
    std::unique_ptr<PartialGenerator> gen = CreateBulletHitGenerator(Vector3{0, 0, 1}, Vector3{1, 0, 0});
    std::vector<short> block(1024);
    long samples = 0;
    int n;
    while ((n = gen->Generate(block.data(), 1024)) > 0) samples += n / 2;
    EXPECT_TRUE(gen->IsFinished());
    // 66150 samples are 1.5 s. The lower bound, 11025, is the first pruning: until then no partial
    // is removed, so the voice cannot end sooner.
    EXPECT_LT(samples, 66150);
    EXPECT_GT(samples, 11025);
}

class SynthPlay : public SoundManagerTest {};

TEST_F(SynthPlay, SoundsBeyond75UnitsOfTheCameraAreNeverMade) {
    const Vector3 n{0.0f, 0.0f, 1.0f}, d{1.0f, 0.0f, 0.0f};
    RandomSeed(7);
    // The first number after seed 7 serves as a probe: if it comes up again after the refused
    // sounds, none of them has drawn from the generator.
    const int firstDraw = RandomInt();
    {
        RandomSeed(7);
        PlayExplosionSound(Vector3{0.0f, 0.0f, 0.0f});
        EXPECT_EQ(SoundManager::QueuedSynthCount(), 0) << "no listener source";
        SetSynthListenerSource(&CurrentCameraPosition);
        PlayExplosionSound(Vector3{0.0f, 0.0f, 0.0f});
        EXPECT_EQ(SoundManager::QueuedSynthCount(), 0) << "no camera";
        // The camera sits at x = 10, so distances count from there: the explosion at 85.01 is
        // 75.01 away. It goes out of scope with this block, before the starter passes run.
        ScopedTestCamera camera(Vector3{10.0f, 0.0f, 0.0f});
        PlayExplosionSound(Vector3{85.01f, 0.0f, 0.0f});
        PlayGunshotSound(Vector3{10.0f, -75.5f, 0.0f}, false);
        PlayBulletHitSound(Vector3{10.0f, 0.0f, 80.0f}, n, d);
        EXPECT_EQ(SoundManager::QueuedSynthCount(), 0);
        EXPECT_EQ(RandomInt(), firstDraw) << "nothing drawn for a sound not made";

        // 85 - 10 is exactly 75, and the sound is made: the limit itself is still within range.
        // The gunshot and the bullet hit below test the same border along the other axes.
        PlayExplosionSound(Vector3{85.0f, 0.0f, 0.0f});
        PlayGunshotSound(Vector3{10.0f, -75.0f, 0.0f}, true);
        PlayBulletHitSound(Vector3{10.0f, 0.0f, 75.0f}, n, d);
        PlayBulletObjectHitSound(Vector3{10.0f, 10.0f, 10.0f}, n, d);
        PlayBulletGroundHitSound(Vector3{-50.0f, 0.0f, 0.0f}, n, d);
        EXPECT_EQ(SoundManager::QueuedSynthCount(), 5);
    }
    for (int i = 0; i < 5; ++i) SoundManager::RunSynthStarterPass();
    EXPECT_EQ(SoundManager::ActiveVoiceCount(), 5);
}

TEST_F(SynthPlay, ASynthesizedStreamPlaysThroughAPooledBufferAndFreesItself) {
    RandomSeed(11);
    FmSynthStream::ResetNoiseState();
    FmSynthParams params;
    params.carrier = 40.0f;
    params.modulator = 90;
    params.duration = 0.3f;
    const int id = PlayFmSynthStream(&params, Vector3{1.0f, 1.0f, 0.0f});
    ASSERT_NE(id, 0);
    ASSERT_NE(params.stream, nullptr);
    int passes = 0;
    // The cap on passes turns a stream that never frees itself into a failed check instead of an
    // endless loop.
    while (SoundManager::SoundExists(id) && passes < 500) {
        SoundManager::RunSoundThreadPass(0.02f);
        // The fake device plays only when told to, so each pass moves it on by the same 0.02 s
        // that the sound thread was given.
        FakeSoundAdvanceAll(0.02);
        ++passes;
    }
    EXPECT_FALSE(SoundManager::SoundExists(id));
    EXPECT_EQ(SoundManager::PoolSlotsInUse(), 0);
    // The 0.3 s voice fits in the first half (0.57 s); the second half is
    // silence at once, and the half after that ends it as the play cursor
    // enters the second half.
    EXPECT_GT(passes, 20);
    // At 0.02 s a pass, the bounds stand for 0.4 s and 1.6 s of playback; the cursor enters the
    // second half after about 29 passes.
    EXPECT_LT(passes, 80);
}

}  // namespace
