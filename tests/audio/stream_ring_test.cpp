// Streaming through the 100000-byte ring: the test plays the fake device
// (moving its cursors a sound-thread period at a time), runs the sound
// thread's pass between steps, and records what the device plays; that must
// be the file's audio (looped as asked) followed by silence, never stale
// ring contents.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "audio/music_channel.h"
#include "audio/ogg_file.h"
#include "audio/sound_entry.h"
#include "audio/sound_manager.h"
#include "audio/sound_stream.h"
#include "audio/stream_ring.h"
#include "audio_test_support.h"

namespace {

constexpr float kPass = 0.02f;  // the sound thread's period

// Plays one buffer of the fake device and keeps what it played.
class DevicePlayer {
public:
    explicit DevicePlayer(PlatformSoundBuffer* buffer) : m_buffer(buffer) {}

    // One sound-thread pass, then the device plays for one period. False
    // once the buffer is gone.
    bool Step() {
        SoundManager::RunSoundThreadPass(kPass);
        FakeSoundBufferInfo info;
        if (!FakeSoundGetBuffer(m_buffer, &info)) return false;
        if (!info.playing) return true;
        const uint32_t size = info.desc.bufferBytes;
        uint32_t bytes = static_cast<uint32_t>(kPass * info.format.avgBytesPerSec);
        bytes -= bytes % info.format.blockAlign;
        const uint32_t audible = info.looping ? bytes : std::min(bytes, size - info.play);
        const Pcm part = BufferSamples(m_buffer, info.play, audible);
        played.insert(played.end(), part.begin(), part.end());
        FakeSoundAdvance(m_buffer, bytes);
        return true;
    }

    Pcm played;

private:
    PlatformSoundBuffer* m_buffer;
};

Pcm Concat(const Pcm& a, const Pcm& b) {
    Pcm out = a;
    out.insert(out.end(), b.begin(), b.end());
    return out;
}

// How many leading samples agree.
size_t MatchingPrefix(const Pcm& played, const Pcm& expected) {
    size_t n = 0;
    while (n < played.size() && n < expected.size() && played[n] == expected[n]) ++n;
    return n;
}

bool AllZero(const Pcm& pcm, size_t from) {
    return std::all_of(pcm.begin() + std::min(from, pcm.size()), pcm.end(), [](int16_t s) { return s == 0; });
}

class StreamRing : public SoundManagerTest {};

TEST_F(StreamRing, PlaysEveryShapeOfFileAsTheRingRulesSay) {
    struct Case {
        const char* name;
        int channels, rate;
        long frames;
        bool loop;
        int loopStart;
    };
    const Case cases[] = {
        {"short one-shot, stereo", 2, 44100, 10000, false, 0},
        {"one-shot between the half and the ring, stereo", 2, 44100, 20000, false, 0},
        {"long one-shot, mono 22.05 kHz", 1, 22050, 70000, false, 0},
        {"long one-shot, stereo 48 kHz", 2, 48000, 40000, false, 0},
        {"long loop from 0, stereo", 2, 44100, 40000, true, 0},
        {"long loop from 13407, stereo", 2, 44100, 40000, true, 13407},
        {"long loop from 1000, mono", 1, 22050, 60000, true, 1000},
        {"loop between the half and the ring, mono", 1, 44100, 40000, true, 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Track(c.channels, c.rate, c.frames);
        const Pcm pcm = DecodeAll(path);
        ASSERT_EQ(pcm.size(), static_cast<size_t>(c.frames * c.channels));

        MusicChannel channel;
        SoundEntry* entry = Play(channel, path, c.loop, c.loopStart, -400);
        ASSERT_NE(entry, nullptr);
        ASSERT_EQ(SoundManager::SoundCount(), 1);
        EXPECT_EQ(entry->streamed, c.frames * c.channels * 2 > 100000);
        DevicePlayer device(entry->buffer);

        // Past the end of the file (and a loop or two) at the file's pace.
        const double seconds = 2.5 * c.frames / c.rate + 1.0;
        for (int i = 0; i < seconds / kPass && device.Step(); ++i) {
        }
        Pcm expected = pcm;
        if (c.loop) {
            const Pcm tail(pcm.begin() + c.loopStart * c.channels, pcm.end());
            while (expected.size() < device.played.size()) expected = Concat(expected, tail);
            ASSERT_GE(device.played.size(), pcm.size() * 2);
            EXPECT_EQ(MatchingPrefix(device.played, expected), device.played.size());
            EXPECT_TRUE(channel.IsPlaying()) << "a loop plays until stopped";
        } else {
            EXPECT_EQ(MatchingPrefix(device.played, expected), pcm.size());
            EXPECT_TRUE(AllZero(device.played, pcm.size())) << "only silence after the end";
            EXPECT_FALSE(channel.IsPlaying()) << "a one-shot frees itself";
            EXPECT_EQ(SoundManager::SoundCount(), 0);
        }
        channel.Stop();
        for (int i = 0; i < 150; ++i) SoundManager::RunSoundThreadPass(kPass);
        EXPECT_EQ(SoundManager::SoundCount(), 0);
    }
}

// The first fill writes one half and starts the buffer; the next pass the
// other half; after that a half only when the play cursor has left it.
TEST_F(StreamRing, WritesAHalfOnlyWhenThePlayCursorLeftIt) {
    MusicChannel channel;
    SoundEntry* entry = Play(channel, Track(2, 44100, 100000), true, 0, 0);
    ASSERT_NE(entry, nullptr);
    PlatformSoundBuffer* buffer = entry->buffer;
    const auto locks = [&] {
        FakeSoundBufferInfo info;
        EXPECT_TRUE(FakeSoundGetBuffer(buffer, &info));
        return info.locks;
    };

    SoundManager::RunSoundThreadPass(kPass);
    FakeSoundBufferInfo info;
    ASSERT_TRUE(FakeSoundGetBuffer(buffer, &info));
    EXPECT_TRUE(info.playing);
    EXPECT_TRUE(info.looping) << "a streamed track loops its ring";
    EXPECT_EQ(entry->ringWritePosition, 50000u);
    EXPECT_EQ(entry->remainingBytes, 400000 - 50000);
    EXPECT_EQ(locks(), 1);

    FakeSoundSetCursors(buffer, 4000, 8096);
    SoundManager::RunSoundThreadPass(kPass);
    EXPECT_EQ(entry->ringWritePosition, 0u);
    EXPECT_EQ(entry->lastWritePosition, 50000);
    EXPECT_EQ(locks(), 2);

    // Still in the first half: the next half (at 0) is more than 50000 ahead.
    FakeSoundSetCursors(buffer, 30000, 34096);
    SoundManager::RunSoundThreadPass(kPass);
    EXPECT_EQ(locks(), 2);
    // The half's start lies between the cursors: not yet.
    FakeSoundSetCursors(buffer, 98000, 2096);
    SoundManager::RunSoundThreadPass(kPass);
    EXPECT_EQ(locks(), 2);
    // In the second half: the first half is written.
    FakeSoundSetCursors(buffer, 50004, 54100);
    SoundManager::RunSoundThreadPass(kPass);
    EXPECT_EQ(locks(), 3);
    EXPECT_EQ(entry->ringWritePosition, 50000u);
    EXPECT_EQ(entry->remainingBytes, 400000 - 150000);
}

// A one-shot that ran to its end between two passes has stopped with both
// cursors at 0, where the cursor tests never pass again: it still ends.
TEST_F(StreamRing, AOneShotThatStoppedUnseenStillFinishes) {
    MusicChannel channel;
    SoundEntry* entry = Play(channel, Track(2, 44100, 5000), false, 0, 0);
    ASSERT_NE(entry, nullptr);
    PlatformSoundBuffer* buffer = entry->buffer;
    SoundManager::RunSoundThreadPass(kPass);
    FakeSoundAdvance(buffer, 100000);
    FakeSoundBufferInfo info;
    ASSERT_TRUE(FakeSoundGetBuffer(buffer, &info));
    ASSERT_FALSE(info.playing);
    ASSERT_EQ(info.play, 0u);
    SoundManager::RunSoundThreadPass(kPass);
    EXPECT_EQ(SoundManager::SoundCount(), 0);
    EXPECT_FALSE(channel.IsPlaying());
}

// A looping track shorter than half the ring plays once, then the ring
// loops silence; the stream reports finished but stays until stopped.
TEST_F(StreamRing, AShortLoopPlaysOnceThenSilence) {
    const std::string path = Track(1, 22050, 15000);
    const Pcm pcm = DecodeAll(path);
    MusicChannel channel;
    SoundEntry* entry = Play(channel, path, true, 0, 0);
    ASSERT_NE(entry, nullptr);
    DevicePlayer device(entry->buffer);
    for (int i = 0; i < 300; ++i) ASSERT_TRUE(device.Step());
    EXPECT_EQ(MatchingPrefix(device.played, pcm), pcm.size());
    EXPECT_TRUE(AllZero(device.played, pcm.size()));
    EXPECT_TRUE(entry->stream->IsFinished());
    EXPECT_EQ(SoundManager::SoundCount(), 1);
    EXPECT_TRUE(channel.IsPlaying());
}

TEST_F(StreamRing, StopFadesTo3000Over2SecondsThenFrees) {
    MusicChannel channel;
    SoundEntry* entry = Play(channel, Track(2, 44100, 200000), true, 0, -400);
    ASSERT_NE(entry, nullptr);
    PlatformSoundBuffer* buffer = entry->buffer;
    DevicePlayer device(buffer);
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(device.Step());
    EXPECT_EQ(entry->stream->volume, -400) << "read back from the buffer";

    channel.Stop();
    EXPECT_FALSE(channel.IsPlaying()) << "the channel forgets the stream at once";
    EXPECT_EQ(SoundManager::SoundCount(), 1);
    // Each pass moves the volume by (-3000 - -400) x 0.02 / 2 = -26.
    for (int i = 1; i <= 99; ++i) {
        ASSERT_TRUE(device.Step());
        FakeSoundBufferInfo info;
        ASSERT_TRUE(FakeSoundGetBuffer(buffer, &info));
        EXPECT_NEAR(info.volume, -400 - 26 * i, 1) << "pass " << i;
    }
    device.Step();
    device.Step();
    EXPECT_EQ(SoundManager::SoundCount(), 0);
}

TEST_F(StreamRing, PlayingAgainFadesThePreviousTrackWhileTheNewOnePlays) {
    MusicChannel channel;
    ASSERT_NE(Play(channel, Track(2, 44100, 200000), true, 0, 0), nullptr);
    const int first = channel.GetSoundId();
    SoundManager::RunSoundThreadPass(kPass);
    ASSERT_TRUE(channel.Play(true, 0, 0));
    const int second = channel.GetSoundId();
    EXPECT_EQ(second, first + 1);
    EXPECT_EQ(SoundManager::SoundCount(), 2);
    for (int i = 0; i < 50; ++i) SoundManager::RunSoundThreadPass(kPass);
    EXPECT_TRUE(SoundManager::SoundExists(first)) << "still fading after 1 s";
    for (int i = 0; i < 60; ++i) SoundManager::RunSoundThreadPass(kPass);
    EXPECT_FALSE(SoundManager::SoundExists(first));
    EXPECT_TRUE(SoundManager::SoundExists(second));
    EXPECT_TRUE(channel.IsPlaying());
}

TEST_F(StreamRing, DecodingThatEndsEarlyLeavesSilenceNotStaleBytes) {
    const std::string path = Track(1, 22050, 1000);
    const Pcm pcm = DecodeAll(path);
    ASSERT_EQ(pcm.size(), 1000u);
    const SoundWaveFormat format = MakePcmFormat(1, 22050);
    SoundBufferDesc desc;
    desc.bufferBytes = 100000;
    desc.format = &format;
    PlatformSoundDevice* device = PlatformSoundCreateDevice();
    PlatformSoundBuffer* buffer = PlatformSoundCreateBuffer(device, desc);
    ASSERT_NE(buffer, nullptr);
    const std::vector<uint8_t> stale(100000, 0x55);

    // Across the ring's end: 2000 bytes of audio, then silence in both parts.
    FakeSoundPoke(buffer, 0, stale);
    OggFile file;
    ASSERT_TRUE(file.Open(path));
    FillFromOgg(buffer, 99000, 4000, &file);
    const Pcm ring = BufferSamples(buffer, 99000, 4000);
    EXPECT_EQ(Pcm(ring.begin(), ring.begin() + 1000), pcm);
    EXPECT_TRUE(AllZero(ring, 1000));
    EXPECT_EQ(BufferSamples(buffer, 3000, 2)[0], 0x5555) << "nothing beyond the region";

    // A failed lock writes nothing; a region of 0 bytes neither.
    FakeSoundPoke(buffer, 0, stale);
    FakeSoundFailLocks(1);
    FillFromOgg(buffer, 0, 4000, &file);
    FillFromOgg(buffer, 0, 0, &file);
    FillSilence(buffer, 0, 0);
    EXPECT_EQ(BufferSamples(buffer, 0, 2)[0], 0x5555);

    FillSilence(buffer, 99990, 20);
    EXPECT_TRUE(AllZero(BufferSamples(buffer, 99990, 20), 0));
    EXPECT_EQ(BufferSamples(buffer, 10, 2)[0], 0x5555);
    PlatformSoundReleaseBuffer(buffer);
    PlatformSoundReleaseDevice(device);
}

}  // namespace
