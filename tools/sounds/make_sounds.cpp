// The sound generator: composes and synthesizes the game's music, intro
// sounds and voice banks from our own instruments and writes them as Ogg
// Vorbis files under the data folder given on the command line.
//
// Shapes the game relies on:
//   music/Velmoor.ogg        intro music, stereo 44.1 kHz, 12 s, played once
//   music/marchlemmings.ogg  title music, stereo 44.1 kHz, 24.3 s, loops from
//                            frame 13407 without a seam
//   music/fieldbattle.ogg    mission music, stereo 44.1 kHz, 30 s
//   music/valiantnobles.ogg  mission music, stereo 48 kHz, 30 s
//   sounds/titleintro/       swirlin0 (2.5 s stereo), shiney2 (1.5 s mono
//                            22.05 kHz), swirlout0 (2 s stereo)
//   sounds/<bank><i>.ogg     voice banks, mono 44.1 kHz, under a second: the
//                            format of the pooled 3D buffers that play them,
//                            which take the decoded samples as they are
//
// Unchanged files are left alone (see tools/common/asset_file.h).
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/common/asset_file.h"
#include "tools/sounds/ogg_writer.h"
#include "tools/sounds/sound_synth.h"

namespace fs = std::filesystem;
using snd::Track;

namespace {

constexpr long kMarchLoopStart = 13407;
// Voices play through the pooled 3D buffers, which are fixed at this rate.
constexpr int kVoiceRate = 44100;

// Returns false both when encoding yields nothing and when the write fails, so the caller can't
// tell which of them happened.
bool WriteTrack(const fs::path& path, const Track& track) {
    const std::string bytes =
        EncodeOggVorbis(track.Data().data(), track.Frames(), track.Channels(), track.Rate(), 0.3f);
    if (bytes.empty() || !asset_file::WriteIfChanged(path, bytes)) return false;
    std::printf("%s: %d channel(s), %d Hz, %ld frames\n", path.string().c_str(), track.Channels(), track.Rate(),
                track.Frames());
    return true;
}

float Hz(float midi) { return snd::MidiToHz(midi); }

Track Velmoor() {
    const int rate = 44100;
    Track t(rate, 2, 12.0);
    const float chords[5][4] = {
        {57, 60, 64, 69}, {53, 57, 60, 65}, {48, 55, 60, 64}, {55, 59, 62, 67}, {57, 60, 64, 69}};
    const int pattern[8] = {0, 1, 2, 3, 2, 1, 2, 1};
    // Only the first four chords take the arpeggio; they start at 0.3, 2.8, 5.3 and 7.8 s, and
    // eight notes 0.3125 s apart fill the 2.5 s up to the next. The fifth is left for the ending.
    for (int c = 0; c < 4; ++c) {
        const double start = 0.3 + 2.5 * c;
        t.Place(snd::Piano(rate, Hz(chords[c][0] - 12), 2.8f, 0.45f), start, -0.2f);
        t.Place(snd::Pad(rate, Hz(chords[c][0]), 2.8f, 0.08f, 900.0f), start, 0.0f);
        for (int i = 0; i < 8; ++i) {
            const int note = pattern[i];
            // Pan follows the chord tone, from -0.4 for the lowest to 0.35 for the highest.
            t.Place(snd::Piano(rate, Hz(chords[c][note]), 1.6f, 0.3f), start + 0.3125 * i, -0.4f + 0.25f * note);
        }
    }
    // The closing chord is rolled, its notes 40 ms apart. The last one starts at 10.42 s and would
    // ring to 12.32 s; with no loop start set, Place drops what lies past 12 s.
    for (int i = 0; i < 4; ++i)
        t.Place(snd::Piano(rate, Hz(chords[4][i]), 1.9f, 0.28f), 10.3 + 0.04 * i, -0.3f + 0.2f * i);
    // Normalizing comes before the fade so that the peak is measured on the full mix and the fade
    // still ends at zero.
    t.Normalize(0.7f);
    t.FadeOut(1.0);
    return t;
}

// A 12-bar march at 120 beats a minute after a 13407-frame snare pickup;
// the 12 bars loop.
Track MarchLemmings() {
    const int rate = 44100;
    const double beat = 0.5;
    // 12 bars of 4 beats at 0.5 s make 24 s, or 1058400 frames.
    const long loopFrames = static_cast<long>(12 * 4 * beat * rate);
    Track t(rate, 2, static_cast<double>(kMarchLoopStart + loopFrames) / rate);
    // Must be set before any note is placed: Place reads it as it mixes, to decide whether a tail
    // past the end wraps or is cut.
    t.SetLoopStart(kMarchLoopStart);
    const double l0 = static_cast<double>(kMarchLoopStart) / rate;
    // The hits grow louder (0.3, 0.45, 0.6), and the last one's 0.22 s tail rings over the first
    // downbeat.
    for (int i = 0; i < 3; ++i) t.Place(snd::Snare(rate, 0.3f + 0.15f * i, 100 + i), 0.1 * i, 0.1f);

    // Quarter notes per bar: a MIDI note, 0 to hold the previous one.
    const int melody[12][4] = {{72, 76, 79, 79}, {81, 79, 76, 72}, {74, 76, 77, 74}, {76, 0, 72, 0},
                               {79, 79, 81, 83}, {84, 0, 79, 0},   {77, 77, 76, 74}, {72, 0, 0, 0},
                               {72, 76, 79, 84}, {83, 81, 79, 76}, {77, 74, 71, 74}, {72, 0, 0, 0}};
    const int roots[12] = {48, 48, 53, 55, 48, 48, 53, 48, 48, 55, 55, 48};
    for (int bar = 0; bar < 12; ++bar) {
        const double b0 = l0 + bar * 4 * beat;
        for (int q = 0; q < 4; ++q) {
            if (melody[bar][q] == 0) continue;
            // Counts the zeros after a note to find how long it is held, within its bar only. In
            // {76, 0, 72, 0} each note gets length 2, so it sounds for 2 * 0.5 * 0.92 = 0.92 s,
            // leaving a small gap before the next.
            int length = 1;
            while (q + length < 4 && melody[bar][q + length] == 0) ++length;
            t.Place(snd::Fife(rate, Hz(melody[bar][q]), static_cast<float>(length * beat * 0.92), 0.22f), b0 + q * beat,
                    0.25f);
        }
        for (int q = 0; q < 4; ++q) {
            // Odd quarters play the fifth above the lowered root: a root of 48 gives 36, 43, 36,
            // 43.
            const float note = roots[bar] - 12 + ((q % 2) ? 7 : 0);
            t.Place(snd::Bass(rate, Hz(note), 0.45f, 0.35f), b0 + q * beat, -0.15f);
            // Seeds are built from the bar and beat, with a separate hundred for each kind of hit,
            // so no two noise hits in the march share a seed.
            t.Place(q % 2 ? snd::Snare(rate, 0.35f, 200 + bar * 4 + q) : snd::Kick(rate, 0.55f), b0 + q * beat,
                    q % 2 ? 0.15f : 0.0f);
            for (int e = 0; e < 2; ++e)
                t.Place(snd::HiHat(rate, 0.25f, 300 + bar * 8 + q * 2 + e), b0 + q * beat + e * beat / 2, 0.35f);
        }
        // Every fourth bar ends in a roll of four snares 0.125 s apart. In the last bar the final
        // hit starts 0.125 s before the end and lasts 0.22 s, so about 0.095 s of it wraps to the
        // loop start.
        if (bar % 4 == 3) {
            for (int s = 0; s < 4; ++s)
                t.Place(snd::Snare(rate, 0.18f + 0.05f * s, 400 + bar * 4 + s), b0 + 3 * beat + s * beat / 4, 0.15f);
        }
    }
    // No fade here: it would make the level jump where the loop joins.
    t.Normalize(0.7f);
    return t;
}

Track FieldBattle() {
    const int rate = 44100;
    // A bar lasts 2.4 s, so the 12 bars end at 29 s, inside the 30 s track and its closing
    // two-second fade.
    const double beat = 0.6;
    Track t(rate, 2, 30.0);
    const float chords[4][3] = {{50, 53, 57}, {46, 50, 53}, {48, 52, 55}, {45, 49, 52}};
    for (int bar = 0; bar < 12; ++bar) {
        const double b0 = 0.2 + bar * 4 * beat;
        const float* c = chords[bar % 4];
        for (int i = 0; i < 3; ++i) t.Place(snd::Pad(rate, Hz(c[i]), 2.6f, 0.1f, 700.0f), b0, -0.5f + 0.5f * i);
        t.Place(snd::Bass(rate, Hz(c[0] - 12), 2.2f, 0.4f), b0, 0.0f);
        // Offsets in beats, not seconds; 1.5 is the off-beat. Even entries use the low tom on the
        // left, odd ones the higher tom on the right.
        const double hits[4] = {0.0, 1.5, 2.0, 3.0};
        for (int h = 0; h < 4; ++h)
            t.Place(snd::Tom(rate, h % 2 ? 110.0f : 82.0f, 0.5f), b0 + hits[h] * beat, h % 2 ? 0.3f : -0.3f);
        // The brass waits until bar 4, at 9.8 s, then doubles the chord an octave up and repeats
        // its top note on beat 2.5.
        if (bar >= 4) {
            for (int i = 0; i < 3; ++i) t.Place(snd::Brass(rate, Hz(c[i] + 12), 0.5f, 0.15f), b0, 0.2f * (i - 1));
            t.Place(snd::Brass(rate, Hz(c[2] + 12), 0.3f, 0.12f), b0 + 2.5 * beat, 0.1f);
        }
    }
    t.Normalize(0.7f);
    t.FadeOut(2.0);
    return t;
}

Track ValiantNobles() {
    const int rate = 48000;
    const double beat = 60.0 / 110.0;
    Track t(rate, 2, 30.0);
    const float chords[4][3] = {{55, 59, 62}, {52, 55, 59}, {48, 52, 55}, {50, 54, 57}};
    const int melody[8][4] = {{67, 71, 74, 0},  {76, 74, 71, 0}, {72, 76, 79, 76}, {74, 0, 0, 0},
                              {79, 78, 76, 74}, {76, 71, 67, 0}, {72, 71, 69, 72}, {67, 0, 0, 0}};
    for (int bar = 0; bar < 13; ++bar) {
        const double b0 = 0.1 + bar * 4 * beat;
        const float* c = chords[bar % 4];
        for (int i = 0; i < 3; ++i) t.Place(snd::Pad(rate, Hz(c[i]), 2.4f, 0.09f, 1200.0f), b0, -0.6f + 0.6f * i);
        t.Place(snd::Bass(rate, Hz(c[0] - 12), 1.0f, 0.35f), b0, 0.0f);
        // Five semitones below the chord root is a fifth above the bass note that opened the bar.
        t.Place(snd::Bass(rate, Hz(c[0] - 5), 1.0f, 0.3f), b0 + 2 * beat, 0.0f);
        for (int q = 0; q < 4; ++q)
            t.Place(q % 2 ? snd::Snare(rate, 0.2f, 500 + bar * 4 + q) : snd::Kick(rate, 0.45f), b0 + q * beat, 0.0f);
        // The bounds match the eight melody rows, indexed by bar - 2. Widening them without adding
        // rows would read past the table.
        if (bar >= 2 && bar < 10) {
            const int* m = melody[bar - 2];
            for (int q = 0; q < 4; ++q) {
                if (m[q] == 0) continue;
                int length = 1;
                while (q + length < 4 && m[q + length] == 0) ++length;
                const float seconds = static_cast<float>(length * beat * 0.95);
                t.Place(snd::Brass(rate, Hz(m[q]), seconds, 0.2f), b0 + q * beat, -0.2f);
                // The fife doubles the brass an octave higher and much quieter, on the opposite
                // side.
                t.Place(snd::Fife(rate, Hz(m[q] + 12), seconds, 0.06f), b0 + q * beat, 0.3f);
            }
        }
    }
    t.Normalize(0.7f);
    t.FadeOut(2.0);
    return t;
}

// Inward, the pitch climbs from 200 to 1600 Hz while the sound moves left to right; outward, it
// falls from 1600 to 150 Hz and moves right to left.
Track Swirl(bool in) {
    const int rate = 44100;
    const float seconds = in ? 2.5f : 2.0f;
    Track t(rate, 2, seconds);
    const float from = in ? 200.0f : 1600.0f, to = in ? 1600.0f : 150.0f;
    t.Place(snd::Sweep(rate, from, to, seconds, 0.5f, in ? 11 : 12), 0.0, in ? -0.9f : 0.9f, in ? 0.9f : -0.9f);
    // A quieter second sweep runs a fifth higher and crosses the other way. At 0.9 of the length
    // it ends before the track does, even with its 0.05 s delay.
    t.Place(snd::Sweep(rate, from * 1.5f, to * 1.5f, seconds * 0.9f, 0.25f, in ? 13 : 14), 0.05, in ? 0.7f : -0.7f,
            in ? -0.7f : 0.7f);
    t.Normalize(0.6f);
    return t;
}

Track Shine() {
    const int rate = 22050;
    Track t(rate, 1, 1.5);
    t.Place(snd::Bell(rate, Hz(88), 1.4f, 0.5f), 0.0);
    t.Place(snd::Bell(rate, Hz(95), 1.3f, 0.3f), 0.08);
    t.Place(snd::Bell(rate, Hz(100), 1.2f, 0.2f), 0.16);
    t.Normalize(0.6f);
    return t;
}

// One gliding vowel, starting at `at` seconds. The formants pointer is not owned and must lead to
// three values that outlive the part.
struct VoicePart {
    float fromHz, toHz, seconds, at;
    const float* formants;
};

Track Voice(const std::vector<VoicePart>& parts) {
    const int rate = kVoiceRate;
    float length = 0.0f;
    // Parts may overlap or come in any order, so the length is the latest end, not a sum: 0 + 0.35
    // and 0.3 + 0.3 give 0.6 s, plus the 0.05 s margin.
    for (const VoicePart& p : parts) length = std::max(length, p.at + p.seconds);
    Track t(rate, 1, length + 0.05f);
    for (const VoicePart& p : parts) t.Place(snd::Vowel(rate, p.fromHz, p.toHz, p.seconds, 0.5f, p.formants), p.at);
    t.Normalize(0.7f);
    return t;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <data folder>\n", argv[0]);
        return 2;
    }
    const fs::path data = argv[1];
    const fs::path music = data / "music";
    const fs::path sounds = data / "sounds";
    // Formant frequencies in Hz. Vowel reads exactly three from each table through a bare pointer.
    static const float kA[3] = {730, 1090, 2440}, kE[3] = {530, 1840, 2480}, kO[3] = {570, 840, 2410},
                       kU[3] = {300, 870, 2240}, kI[3] = {270, 2290, 3010};
    struct Named {
        const char* name;
        std::vector<VoicePart> parts;
    };
    const std::vector<Named> voices = {
        {"allyengage0", {{140, 190, 0.35f, 0.0f, kE}, {190, 160, 0.3f, 0.3f, kO}}},
        {"allyengage1", {{150, 210, 0.5f, 0.0f, kA}}},
        {"allyengage2", {{130, 180, 0.25f, 0.0f, kI}, {180, 150, 0.3f, 0.22f, kA}}},
        {"allydeath0", {{220, 110, 0.8f, 0.0f, kA}}},
        {"allydeath1", {{200, 100, 0.7f, 0.0f, kO}}},
        {"allydeath2", {{240, 120, 0.9f, 0.0f, kU}}},
        {"plrdeath0", {{160, 80, 0.9f, 0.0f, kA}}},
        {"plrdeath1", {{150, 75, 1.0f, 0.0f, kO}}},
        {"plrdeath2", {{170, 85, 0.8f, 0.0f, kE}}},
        {"enemydeath0", {{260, 130, 0.7f, 0.0f, kA}}},
    };

    // Each track is synthesized only when its turn comes, so the first failure skips the work for
    // all later ones, the voices below included.
    bool ok = WriteTrack(music / "Velmoor.ogg", Velmoor()) &&
              WriteTrack(music / "marchlemmings.ogg", MarchLemmings()) &&
              WriteTrack(music / "fieldbattle.ogg", FieldBattle()) &&
              WriteTrack(music / "valiantnobles.ogg", ValiantNobles()) &&
              WriteTrack(sounds / "titleintro" / "swirlin0.ogg", Swirl(true)) &&
              WriteTrack(sounds / "titleintro" / "shiney2.ogg", Shine()) &&
              WriteTrack(sounds / "titleintro" / "swirlout0.ogg", Swirl(false));
    for (const Named& v : voices) ok = ok && WriteTrack(sounds / (std::string(v.name) + ".ogg"), Voice(v.parts));
    if (!ok) {
        std::fprintf(stderr, "writing the sounds failed\n");
        return 1;
    }
    return 0;
}
