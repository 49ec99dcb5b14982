#pragma once
// Small synthesis kit of the sound generator: instruments that render one
// note into a mono buffer, and a track that places notes in time and in the
// stereo field. A track may have a loop region: what runs past its end is
// added at the loop start, so the track loops without a seam.
#include <cmath>
#include <cstdint>
#include <vector>

namespace snd {

constexpr float kPi = 3.14159265f;

inline float MidiToHz(float note) { return 440.0f * std::pow(2.0f, (note - 69.0f) / 12.0f); }

// A fixed-seed noise source, the same on every machine.
class Noise {
public:
    explicit Noise(uint32_t seed = 22222) : m_state(seed) {}
    float Next() {
        m_state = m_state * 1664525u + 1013904223u;
        return static_cast<float>(m_state >> 8) / 8388608.0f - 1.0f;
    }

private:
    uint32_t m_state;
};

using Mono = std::vector<float>;

// Decaying harmonics with a slightly stretched series: a soft piano.
Mono Piano(int rate, float hz, float seconds, float amp);
// Karplus-Strong string.
Mono Pluck(int rate, float hz, float seconds, float amp, uint32_t seed);
// Detuned saws through a one-pole low-pass, slow attack and release.
Mono Pad(int rate, float hz, float seconds, float amp, float cutoffHz);
// Saw with an opening filter: a brass-like stab.
Mono Brass(int rate, float hz, float seconds, float amp);
// Square-ish lead with vibrato (fife).
Mono Fife(int rate, float hz, float seconds, float amp);
Mono Bass(int rate, float hz, float seconds, float amp);
Mono Kick(int rate, float amp);
Mono Snare(int rate, float amp, uint32_t seed);
Mono Tom(int rate, float hz, float amp);
Mono HiHat(int rate, float amp, uint32_t seed);
// A rising (or falling) swept tone with breathy noise and a fade in/out.
Mono Sweep(int rate, float fromHz, float toHz, float seconds, float amp, uint32_t seed);
// An inharmonic bell.
Mono Bell(int rate, float hz, float seconds, float amp);
// A vowel: a pulse train at a gliding pitch through three formants.
Mono Vowel(int rate, float fromHz, float toHz, float seconds, float amp, const float formants[3]);

class Track {
public:
    Track(int rate, int channels, double seconds);
    int Rate() const { return m_rate; }
    int Channels() const { return m_channels; }
    long Frames() const { return static_cast<long>(m_data.size()) / m_channels; }
    // Frames from loopStart to the end repeat; later writes wrap into them.
    void SetLoopStart(long frame) { m_loopStart = frame; }
    // Adds a note at `seconds` with an equal-power pan (-1 left, 1 right;
    // mono tracks ignore it).
    void Place(const Mono& note, double seconds, float pan = 0.0f) { Place(note, seconds, pan, pan); }
    // The same with the pan moving from panFrom to panTo over the note.
    void Place(const Mono& note, double seconds, float panFrom, float panTo);
    // Scales so the loudest sample is `peak`.
    void Normalize(float peak);
    // Fades the last `seconds` to silence.
    void FadeOut(double seconds);
    const std::vector<float>& Data() const { return m_data; }

private:
    int m_rate;
    int m_channels;
    long m_loopStart = -1;
    std::vector<float> m_data;
};

}  // namespace snd
