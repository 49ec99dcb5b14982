/*
 * Each instrument renders one note into its own mono buffer and keeps nothing between calls. Track
 * then mixes such buffers into interleaved storage: Place adds them at a time and pan position,
 * Normalize scales the sum to a chosen peak, and FadeOut ramps the end down. Nothing limits the
 * level while notes are added, so Normalize belongs after the last Place.
 */
#include "tools/sounds/sound_synth.h"

#include <algorithm>

namespace snd {

namespace {

// At least one sample long, so a zero or negative duration still gives a usable buffer.
Mono Make(int rate, float seconds) { return Mono(static_cast<size_t>(std::max(1.0f, seconds * rate)), 0.0f); }

// Linear attack, then hold, then linear release over the last `release` s.
float Envelope(float t, float length, float attack, float release) {
    float e = 1.0f;
    if (attack > 0.0f && t < attack) e = t / attack;
    const float tail = length - t;
    // Taking the smaller value lets attack and release overlap in short notes. With length 0.5 and
    // release 0.12, t = 0.44 leaves a tail of 0.06 and gives 0.5.
    if (release > 0.0f && tail < release) e = std::min(e, std::max(0.0f, tail / release));
    return e;
}

// One-pole low-pass coefficient for a cutoff.
float LowPassCoefficient(int rate, float hz) { return 1.0f - std::exp(-2.0f * kPi * hz / rate); }

// A drum's body: a sine whose pitch falls from base + sweep to base at
// sweepRate per second, fading at decay per second.
Mono FallingSine(int rate, float seconds, float baseHz, float sweepHz, float sweepRate, float decay, float amp) {
    Mono out = Make(rate, seconds);
    float phase = 0.0f;
    for (size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i) / rate;
        // Phase is summed in cycles because the pitch changes; multiplying the current pitch by t
        // would bend it wrongly. For the kick, 135 Hz drops to about 49.5 Hz after 0.1 s.
        phase += (baseHz + sweepHz * std::exp(-sweepRate * t)) / rate;
        out[i] = std::sin(2.0f * kPi * phase) * amp * std::exp(-decay * t);
    }
    return out;
}

}  // namespace

Mono Piano(int rate, float hz, float seconds, float amp) {
    Mono out = Make(rate, seconds);
    for (int k = 1; k <= 6; ++k) {
        // The partials are stretched slightly sharp of whole multiples, as on real strings: the
        // sixth by 1.44 percent. Higher ones are also quieter and die sooner.
        const float f = hz * k * (1.0f + 0.0004f * k * k);
        // Stops short of half the sample rate, where partials would alias. Since f rises with k,
        // all later ones would fail too.
        if (f > rate * 0.45f) break;
        const float a = amp / (k * 1.3f);
        const float decay = 1.2f + 0.9f * k;
        for (size_t i = 0; i < out.size(); ++i) {
            const float t = static_cast<float>(i) / rate;
            out[i] += a * std::sin(2.0f * kPi * f * t) * std::exp(-decay * t);
        }
    }
    for (size_t i = 0; i < out.size(); ++i) out[i] *= Envelope(static_cast<float>(i) / rate, seconds, 0.004f, 0.05f);
    return out;
}

Mono Pluck(int rate, float hz, float seconds, float amp, uint32_t seed) {
    Mono out = Make(rate, seconds);
    // The delay line's length sets the pitch: 440 Hz at 44100 gives 100 samples. The minimum of 2
    // keeps the two averaged samples distinct.
    const int period = std::max(2, static_cast<int>(rate / hz));
    Mono line(period);
    Noise noise(seed);
    for (float& v : line) v = noise.Next() * amp;
    int pos = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        const int next = (pos + 1) % period;
        const float v = line[pos];
        // Averaging neighbours dulls the tone on each trip round the line, and 0.498 instead of
        // 0.5 makes it lose energy as well.
        line[pos] = 0.498f * (v + line[next]);
        out[i] = v * Envelope(static_cast<float>(i) / rate, seconds, 0.0f, 0.03f);
        pos = next;
    }
    return out;
}

Mono Pad(int rate, float hz, float seconds, float amp, float cutoffHz) {
    Mono out = Make(rate, seconds);
    const float detune[3] = {0.996f, 1.0f, 1.005f};
    // Separate starting phases keep the three detuned sawtooths from lining up at the onset.
    float phase[3] = {0.0f, 0.33f, 0.71f};
    float low = 0.0f;
    const float c = LowPassCoefficient(rate, cutoffHz);
    for (size_t i = 0; i < out.size(); ++i) {
        float s = 0.0f;
        for (int v = 0; v < 3; ++v) {
            phase[v] += hz * detune[v] / rate;
            phase[v] -= std::floor(phase[v]);
            s += 2.0f * phase[v] - 1.0f;
        }
        low += c * (s / 3.0f - low);
        // The attack and release add up to 1.4 s; a shorter note never reaches full level.
        out[i] = low * amp * Envelope(static_cast<float>(i) / rate, seconds, 0.6f, 0.8f);
    }
    return out;
}

Mono Brass(int rate, float hz, float seconds, float amp) {
    Mono out = Make(rate, seconds);
    float phase = 0.0f, low = 0.0f;
    for (size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i) / rate;
        phase += hz / rate;
        phase -= std::floor(phase);
        // The filter opens from 1.5 to 6.5 times the pitch over 80 ms, then slowly closes, which
        // gives the brassy onset. The next line keeps the cutoff from falling below the note
        // itself.
        const float cutoff = hz * (1.5f + 5.0f * std::min(1.0f, t / 0.08f)) * std::exp(-1.5f * t);
        low += LowPassCoefficient(rate, std::max(hz, cutoff)) * ((2.0f * phase - 1.0f) - low);
        out[i] = low * amp * Envelope(t, seconds, 0.03f, 0.12f);
    }
    return out;
}

Mono Fife(int rate, float hz, float seconds, float amp) {
    Mono out = Make(rate, seconds);
    float phase = 0.0f;
    for (size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i) / rate;
        // The vibrato, 0.6 percent either way, grows in over the first 0.2 s, so the note starts
        // steady.
        const float vibrato = 1.0f + 0.006f * std::sin(2.0f * kPi * 5.5f * t) * std::min(1.0f, t / 0.2f);
        phase += hz * vibrato / rate;
        phase -= std::floor(phase);
        const float s = std::sin(2.0f * kPi * phase) + 0.3f * std::sin(6.0f * kPi * phase);
        out[i] = s * amp * Envelope(t, seconds, 0.02f, 0.06f);
    }
    return out;
}

Mono Bass(int rate, float hz, float seconds, float amp) {
    Mono out = Make(rate, seconds);
    for (size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i) / rate;
        const float s = std::sin(2.0f * kPi * hz * t) + 0.35f * std::sin(4.0f * kPi * hz * t);
        out[i] = s * amp * std::exp(-2.0f * t) * Envelope(t, seconds, 0.01f, 0.05f);
    }
    return out;
}

Mono Kick(int rate, float amp) { return FallingSine(rate, 0.35f, 45.0f, 90.0f, 30.0f, 9.0f, amp); }

Mono Snare(int rate, float amp, uint32_t seed) {
    Mono out = Make(rate, 0.22f);
    Noise noise(seed);
    float previous = 0.0f;
    for (size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i) / rate;
        const float n = noise.Next();
        const float high = n - previous;  // crude high-pass
        previous = n;
        // The noise outlasts the 185 Hz body tone, which decays faster.
        out[i] =
            (0.8f * high * std::exp(-18.0f * t) + 0.5f * std::sin(2.0f * kPi * 185.0f * t) * std::exp(-25.0f * t)) *
            amp;
    }
    return out;
}

Mono Tom(int rate, float hz, float amp) { return FallingSine(rate, 0.5f, hz, 0.5f * hz, 20.0f, 7.0f, amp); }

Mono HiHat(int rate, float amp, uint32_t seed) {
    Mono out = Make(rate, 0.06f);
    Noise noise(seed);
    float previous = 0.0f;
    for (size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i) / rate;
        const float n = noise.Next();
        // Differencing neighbouring noise samples removes the lows. The decay alone ends the
        // sound, at about 3 percent after 0.06 s.
        out[i] = (n - previous) * 0.5f * amp * std::exp(-60.0f * t);
        previous = n;
    }
    return out;
}

Mono Sweep(int rate, float fromHz, float toHz, float seconds, float amp, uint32_t seed) {
    Mono out = Make(rate, seconds);
    Noise noise(seed);
    float phase = 0.0f, low = 0.0f;
    for (size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i) / rate;
        // A geometric glide covers equal intervals in equal times: 200 to 1600 Hz passes 566 Hz
        // halfway. Both ends must be above zero.
        const float hz = fromHz * std::pow(toHz / fromHz, t / seconds);
        phase += hz / rate;
        phase -= std::floor(phase);
        // The noise filter follows at twice the pitch, so the hiss brightens or darkens with the
        // tone.
        low += LowPassCoefficient(rate, hz * 2.0f) * (noise.Next() - low);
        const float s = 0.7f * std::sin(2.0f * kPi * phase) + 0.2f * std::sin(4.0f * kPi * phase + 0.5f) + 0.6f * low;
        out[i] = s * amp * Envelope(t, seconds, seconds * 0.3f, seconds * 0.35f);
    }
    return out;
}

Mono Bell(int rate, float hz, float seconds, float amp) {
    Mono out = Make(rate, seconds);
    // Ratios that aren't whole multiples make the metallic sound. At 22050 Hz a 1318.5 Hz bell
    // keeps the first three; the fourth, near 11774 Hz, is over the 9922 Hz limit.
    const float ratios[5] = {1.0f, 2.76f, 5.4f, 8.93f, 13.34f};
    const float gains[5] = {1.0f, 0.6f, 0.4f, 0.25f, 0.15f};
    for (int k = 0; k < 5; ++k) {
        const float f = hz * ratios[k];
        if (f > rate * 0.45f) continue;
        for (size_t i = 0; i < out.size(); ++i) {
            const float t = static_cast<float>(i) / rate;
            out[i] += gains[k] * amp * std::sin(2.0f * kPi * f * t) * std::exp(-(2.0f + 1.5f * k) * t);
        }
    }
    for (size_t i = 0; i < out.size(); ++i) out[i] *= Envelope(static_cast<float>(i) / rate, seconds, 0.002f, 0.1f);
    return out;
}

Mono Vowel(int rate, float fromHz, float toHz, float seconds, float amp, const float formants[3]) {
    Mono out = Make(rate, seconds);
    // Two-pole resonators, one per formant.
    struct Resonator {
        float a1, a2, gain, y1 = 0.0f, y2 = 0.0f;
    } res[3];
    for (int k = 0; k < 3; ++k) {
        const float bandwidth = 80.0f + 40.0f * k;
        // The pole radius stays below 1, so the resonator rings out instead of growing; a wider
        // bandwidth shortens the ring.
        const float r = std::exp(-kPi * bandwidth / rate);
        res[k].a1 = 2.0f * r * std::cos(2.0f * kPi * formants[k] / rate);
        res[k].a2 = -r * r;
        res[k].gain = (1.0f - r) * (k == 0 ? 1.0f : 0.6f);
    }
    float phase = 0.0f;
    for (size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i) / rate;
        const float hz = fromHz + (toHz - fromHz) * (t / seconds);
        phase += hz / rate;
        float pulse = 0.0f;
        // One pulse per cycle stands in for the vocal cords, about every 200 samples at 220 Hz. A
        // single subtraction is enough while the pitch is below the sample rate.
        if (phase >= 1.0f) {
            phase -= 1.0f;
            pulse = 1.0f;
        }
        float s = 0.0f;
        for (Resonator& q : res) {
            const float y = q.gain * pulse * 40.0f + q.a1 * q.y1 + q.a2 * q.y2;
            // The older output must be shifted before y1 is overwritten.
            q.y2 = q.y1;
            q.y1 = y;
            s += y;
        }
        out[i] = s * amp * Envelope(t, seconds, 0.03f, seconds * 0.4f);
    }
    return out;
}

// A fraction of a frame is dropped: 12 s of stereo at 44100 is 529200 frames, or 1058400 floats.
Track::Track(int rate, int channels, double seconds)
    : m_rate(rate), m_channels(channels), m_data(static_cast<size_t>(seconds * rate) * channels, 0.0f) {}

void Track::Place(const Mono& note, double seconds, float panFrom, float panTo) {
    const long frames = Frames();
    const long start = static_cast<long>(seconds * m_rate);
    // Equal-power panning from -1 (left) to 1 (right). The factor 1.414 below makes a centred note
    // come out at its own level in both channels; mono tracks ignore pan.
    float gains[2] = {std::cos((panFrom + 1.0f) * kPi / 4.0f), std::sin((panFrom + 1.0f) * kPi / 4.0f)};
    for (size_t i = 0; i < note.size(); ++i) {
        if (panTo != panFrom && m_channels == 2) {
            const float pan = panFrom + (panTo - panFrom) * static_cast<float>(i) / static_cast<float>(note.size());
            gains[0] = std::cos((pan + 1.0f) * kPi / 4.0f);
            gains[1] = std::sin((pan + 1.0f) * kPi / 4.0f);
        }
        long f = start + static_cast<long>(i);
        if (f < 0) continue;
        // Past the end, a tail folds back into the loop, or is cut if there is none. With 1000
        // frames and a loop start of 200, frame 1005 lands on 205, and so does 1805.
        if (f >= frames) {
            if (m_loopStart < 0 || m_loopStart >= frames) break;
            f = m_loopStart + (f - frames) % (frames - m_loopStart);
        }
        if (m_channels == 1) {
            m_data[f] += note[i];
        } else {
            m_data[2 * f] += note[i] * gains[0] * 1.41421356f;
            m_data[2 * f + 1] += note[i] * gains[1] * 1.41421356f;
        }
    }
}

void Track::Normalize(float peak) {
    float loudest = 0.0f;
    // One peak over all channels keeps the stereo balance.
    for (float v : m_data) loudest = std::max(loudest, std::fabs(v));
    // A silent track stays as it is, avoiding a division by zero.
    if (loudest <= 0.0f) return;
    for (float& v : m_data) v *= peak / loudest;
}

void Track::FadeOut(double seconds) {
    const long frames = Frames();
    const long fade = std::min(frames, static_cast<long>(seconds * m_rate));
    for (long i = 0; i < fade; ++i) {
        const float g = static_cast<float>(i) / static_cast<float>(fade);
        // Runs backwards from the last frame, which gets gain 0, so the track ends in silence.
        for (int c = 0; c < m_channels; ++c) m_data[(frames - 1 - i) * m_channels + c] *= g;
    }
}

}  // namespace snd
