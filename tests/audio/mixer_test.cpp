// The Linux software mixer, driven by the test as its output device: the
// test pulls blocks of mixed frames and checks cursors, locks, the end of a
// one-shot, resampling, and the volume, distance and pan gains.
#ifndef _WIN32
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/sdl/sound_mixer.h"

namespace {

using Buffer = SoundMixer::Buffer;

// A buffer of the given shape with every sample set to `value` (or to the
// frame index when value is 0 and `ramp` is set).
Buffer* MakeBuffer(SoundMixer& mixer, int channels, int rate, uint32_t frames, uint32_t flags = 0, int16_t value = 0,
                   bool ramp = false) {
    // The format only has to live until CreateBuffer returns as far as this helper goes, but desc
    // points at it, so it is declared first and kept in scope for the call.
    const SoundWaveFormat format = MakePcmFormat(channels, rate);
    SoundBufferDesc desc;
    desc.flags = flags;
    desc.bufferBytes = frames * format.blockAlign;
    desc.format = &format;
    Buffer* b = mixer.CreateBuffer(desc);
    // A plain zero buffer is returned untouched, which relies on new buffers being silent; a test
    // below checks that. A refused description comes back as null.
    if (!b || (value == 0 && !ramp)) return b;
    void *p1 = nullptr, *p2 = nullptr;
    uint32_t n1 = 0, n2 = 0;
    EXPECT_TRUE(mixer.Lock(b, 0, 0, &p1, &n1, &p2, &n2, kSoundLockEntireBuffer));
    int16_t* s = static_cast<int16_t*>(p1);
    // Both samples of a stereo ramp frame get the same frame index. The cast to 16 bits limits a
    // ramp that must keep rising to 32768 frames.
    for (uint32_t i = 0; i < n1 / 2; ++i) s[i] = ramp ? static_cast<int16_t>(i / channels) : value;
    EXPECT_TRUE(mixer.Unlock(b, p1, n1, p2, n2));
    return b;
}

std::vector<float> Mix(SoundMixer& mixer, int frames) {
    // Output is interleaved stereo whatever the source's shape, so frame k has its left sample at
    // out[2 * k] and its right one at out[2 * k + 1].
    std::vector<float> out(2 * frames);
    mixer.Mix(out.data(), frames);
    return out;
}

// A listener at `position` facing +x with top +z (so +y is to its right).
SoundListenerParams FacingPlusX(const Vector3& position, float rolloff) {
    SoundListenerParams listener;
    listener.position = position;
    listener.front = Vector3{1.0f, 0.0f, 0.0f};
    listener.top = Vector3{0.0f, 0.0f, 1.0f};
    listener.rolloffFactor = rolloff;
    return listener;
}

// Both cursors are byte offsets into the buffer, not frames.
std::pair<uint32_t, uint32_t> Cursors(SoundMixer& mixer, Buffer* b) {
    uint32_t play = 0, write = 0;
    EXPECT_TRUE(mixer.GetCurrentPosition(b, &play, &write));
    return {play, write};
}

TEST(SoundMixer, AcceptsOnlyWhatDirectSoundAccepts) {
    struct Case {
        const char* name;
        int channels, rate;
        uint32_t bytes, flags;
        bool ok;
    };
    // Sizes must be whole frames: 1002 bytes at 4 bytes per stereo frame is 250.5 frames, so that
    // case is refused, while 1200 bytes for three channels is whole and fails on the channel count
    // alone.
    const Case cases[] = {
        {"mono 44.1 kHz", 1, 44100, 1000, 0, true},
        {"stereo 3D", 2, 44100, 1000, kSoundCapsCtrl3D, false},
        {"mono 3D", 1, 22050, 1000, kSoundCapsCtrl3D | kSoundCapsMute3DAtMaxDistance, true},
        {"three channels", 3, 44100, 1200, 0, false},
        {"size not whole frames", 2, 44100, 1002, 0, false},
        {"too small", 1, 44100, 2, 0, false},
        {"rate too low", 1, 50, 1000, 0, false},
        {"rate too high", 1, 400000, 1000, 0, false},
    };
    SoundMixer mixer;
    for (const Case& c : cases) {
        SoundWaveFormat f = MakePcmFormat(c.channels, c.rate);
        SoundBufferDesc desc;
        desc.flags = c.flags;
        desc.bufferBytes = c.bytes;
        desc.format = &f;
        Buffer* b = mixer.CreateBuffer(desc);
        EXPECT_EQ(b != nullptr, c.ok) << c.name;
        if (b) mixer.Release(b);
    }
    // A primary buffer is described without a size or format; its format is set afterwards through
    // SetFormat.
    SoundBufferDesc primary;
    primary.flags = kSoundCapsPrimaryBuffer | kSoundCapsCtrl3D;
    Buffer* p = mixer.CreateBuffer(primary);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(mixer.IsPrimary(p));
    EXPECT_TRUE(mixer.SetFormat(p, MakePcmFormat(2, 44100)));
    mixer.Release(p);
    EXPECT_EQ(mixer.BufferCount(), 0);
}

TEST(SoundMixer, NewBuffersAreSilentAndReleaseStopsAPlayingBuffer) {
    SoundMixer mixer;
    Buffer* b = MakeBuffer(mixer, 2, 44100, 4096);
    ASSERT_TRUE(mixer.Play(b, kSoundPlayLooping));
    for (float v : Mix(mixer, 1024)) ASSERT_EQ(v, 0.0f);

    Buffer* loud = MakeBuffer(mixer, 1, 44100, 4096, 0, 8000);
    ASSERT_TRUE(mixer.Play(loud, kSoundPlayLooping));
    // A sample of 8000 is 8000 / 32768 = 0.244, just above the threshold. The silent buffer is
    // still looping but adds nothing to the sum.
    EXPECT_GT(Mix(mixer, 16)[0], 0.2f);
    mixer.AddRef(loud);  // a second interface on the same buffer
    mixer.Release(loud);
    EXPECT_GT(Mix(mixer, 16)[0], 0.2f) << "one reference is still held";
    mixer.Release(loud);
    EXPECT_EQ(Mix(mixer, 16)[0], 0.0f);
    mixer.Release(b);
}

TEST(SoundMixer, LockSplitsAtTheWrapAndUnlockPublishes) {
    SoundMixer mixer;
    Buffer* b = MakeBuffer(mixer, 1, 44100, 1000);  // 2000 bytes
    void *p1 = nullptr, *p2 = nullptr;
    uint32_t n1 = 0, n2 = 0;
    // From byte 1600 there are 400 bytes to the end of the 2000-byte buffer, so the other 400 of
    // the 800 asked for come back as a second part at byte 0.
    ASSERT_TRUE(mixer.Lock(b, 1600, 800, &p1, &n1, &p2, &n2, 0));
    EXPECT_EQ(n1, 400u);
    EXPECT_EQ(n2, 400u);
    ASSERT_NE(p2, nullptr);
    // The refused call gets the same output variables, and the loops below still write through
    // them, so a failing Lock must leave them unchanged here.
    EXPECT_FALSE(mixer.Lock(b, 0, 10, &p1, &n1, &p2, &n2, 0)) << "one lock at a time";
    for (uint32_t i = 0; i < n1 / 2; ++i) static_cast<int16_t*>(p1)[i] = 1000;
    for (uint32_t i = 0; i < n2 / 2; ++i) static_cast<int16_t*>(p2)[i] = 2000;

    // Not audible before Unlock.
    ASSERT_TRUE(mixer.SetCurrentPosition(b, 1600));
    ASSERT_TRUE(mixer.Play(b, kSoundPlayLooping));
    EXPECT_EQ(Mix(mixer, 1)[0], 0.0f);
    ASSERT_TRUE(mixer.Stop(b));
    // The one frame mixed above moved the position on, so it is set back to the start of the
    // locked range before the second listen.
    ASSERT_TRUE(mixer.SetCurrentPosition(b, 1600));
    ASSERT_TRUE(mixer.Unlock(b, p1, n1, p2, n2));

    // The second part continues at the start of the buffer.
    ASSERT_TRUE(mixer.Play(b, kSoundPlayLooping));
    // Byte 1600 is frame 800, which leaves 200 frames before the wrap. Output frame 199 is
    // therefore the last 1000 and frame 200 the first 2000.
    const std::vector<float> out = Mix(mixer, 400);
    EXPECT_NEAR(out[0], 1000.0f / 32768.0f, 1e-6);
    EXPECT_NEAR(out[2 * 199], 1000.0f / 32768.0f, 1e-6);
    EXPECT_NEAR(out[2 * 200], 2000.0f / 32768.0f, 1e-6);
    EXPECT_NEAR(out[2 * 399], 2000.0f / 32768.0f, 1e-6);

    // Bad requests fail.
    EXPECT_FALSE(mixer.Lock(b, 2000, 10, &p1, &n1, &p2, &n2, 0));
    EXPECT_FALSE(mixer.Lock(b, 0, 2001, &p1, &n1, &p2, &n2, 0));
    // The range itself is valid but runs 100 bytes past the end, and a caller that passes null for
    // the second part could not be told about them.
    EXPECT_FALSE(mixer.Lock(b, 1900, 200, &p1, &n1, nullptr, nullptr, 0)) << "no room for the second part";
    mixer.Release(b);
}

TEST(SoundMixer, CursorsAdvanceByTheBlocksTakenAndWrap) {
    SoundMixer mixer;
    Buffer* b = MakeBuffer(mixer, 2, 44100, 3000);  // 12000 bytes
    EXPECT_EQ(Cursors(mixer, b), std::make_pair(0u, 0u));
    ASSERT_TRUE(mixer.Play(b, kSoundPlayLooping));
    EXPECT_EQ(Cursors(mixer, b), std::make_pair(0u, 0u));
    Mix(mixer, 1024);
    // The play cursor marks where the latest block began and the write cursor where the next one
    // will begin. 1024 stereo frames are 4096 bytes, so the two stay one block apart while
    // playing.
    EXPECT_EQ(Cursors(mixer, b), std::make_pair(0u, 4096u));
    Mix(mixer, 1024);
    EXPECT_EQ(Cursors(mixer, b), std::make_pair(4096u, 8192u));
    Mix(mixer, 1024);  // past the end: wraps to frame 72
    // 8192 + 4096 = 12288, which is 288 bytes beyond the 12000-byte buffer, or 72 frames of 4
    // bytes.
    EXPECT_EQ(Cursors(mixer, b), std::make_pair(8192u, 72u * 4));
    uint32_t status = 0;
    ASSERT_TRUE(mixer.GetStatus(b, &status));
    EXPECT_EQ(status, kSoundStatusPlaying | kSoundStatusLooping);

    // Stop keeps the position; Play resumes there.
    ASSERT_TRUE(mixer.Stop(b));
    // Once stopped, the play cursor catches up with the write cursor, so both give the place where
    // Play will resume.
    EXPECT_EQ(Cursors(mixer, b), std::make_pair(288u, 288u));
    ASSERT_TRUE(mixer.GetStatus(b, &status));
    EXPECT_EQ(status, 0u);
    mixer.Release(b);
}

TEST(SoundMixer, AOneShotStopsAtItsEndWithBothCursorsAtZero) {
    SoundMixer mixer;
    Buffer* b = MakeBuffer(mixer, 1, 44100, 2500, 0, 4000);
    ASSERT_TRUE(mixer.Play(b, 0));
    Mix(mixer, 1024);
    Mix(mixer, 1024);
    // Two blocks take 2048 of the 2500 frames, leaving 452 for this one: indices 0 to 451 carry
    // sound and the rest must be filled with silence.
    const std::vector<float> last = Mix(mixer, 1024);
    EXPECT_GT(last[2 * 451], 0.0f) << "frame 2499 is played";
    EXPECT_EQ(last[2 * 452], 0.0f) << "nothing after the end";
    EXPECT_EQ(last[2 * 1023], 0.0f);
    // Starts non-zero so that the check for 0 fails if GetStatus writes nothing.
    uint32_t status = 1;
    ASSERT_TRUE(mixer.GetStatus(b, &status));
    EXPECT_EQ(status, 0u);
    EXPECT_EQ(Cursors(mixer, b), std::make_pair(0u, 0u));
    // Played again it starts from the beginning.
    ASSERT_TRUE(mixer.Play(b, 0));
    EXPECT_GT(Mix(mixer, 1)[0], 0.0f);
    mixer.Release(b);
}

TEST(SoundMixer, ResamplesEachBufferToTheOutputRate) {
    struct Case {
        int rate;
        uint32_t writeAfter1024;  // frames of the source taken by 1024 output frames
    };
    // The source frames taken are 1024 * rate / 44100. For 48000 that is 1114.56, for which the
    // cursor is expected at whole frame 1115.
    for (const Case c : {Case{22050, 512}, Case{44100, 1024}, Case{48000, 1115}, Case{11025, 256}}) {
        SoundMixer mixer;
        // With sample i equal to i, an output value times 32768 is the source position it was read
        // from. At 22050 Hz, output frame 7 must give 3.5, halfway between samples 3 and 4. The
        // 20000 frames keep the ramp inside 16 bits and the block clear of the loop point.
        Buffer* b = MakeBuffer(mixer, 1, c.rate, 20000, 0, 0, true);  // sample i = i
        ASSERT_TRUE(mixer.Play(b, kSoundPlayLooping));
        const std::vector<float> out = Mix(mixer, 1024);
        EXPECT_EQ(Cursors(mixer, b).second, c.writeAfter1024 * 2) << c.rate;
        // Output frame k plays source position k * rate / 44100, linearly
        // interpolated.
        for (int k : {0, 1, 7, 500, 1023}) {
            const double expected = static_cast<double>(k) * c.rate / 44100.0;
            EXPECT_NEAR(out[2 * k] * 32768.0, expected, 1e-3 * expected + 0.01) << c.rate << " frame " << k;
            EXPECT_EQ(out[2 * k], out[2 * k + 1]);
        }
        mixer.Release(b);
    }
}

TEST(SoundMixer, VolumeIsHundredthsOfADecibel) {
    struct Case {
        int32_t volume;
        double gain;
    };
    // The gain is 10^(volume / 2000), so -600 gives 10^-0.3 = 0.501187. The lowest setting,
    // -10000, is expected to be silence.
    for (const Case c : {Case{0, 1.0}, Case{-600, 0.501187}, Case{-2000, 0.1}, Case{-6000, 0.001}, Case{-10000, 0.0}}) {
        SoundMixer mixer;
        Buffer* b = MakeBuffer(mixer, 2, 44100, 1000, kSoundCapsCtrlVolume, 16384);
        ASSERT_TRUE(mixer.SetVolume(b, c.volume));
        ASSERT_TRUE(mixer.Play(b, kSoundPlayLooping));
        const std::vector<float> out = Mix(mixer, 4);
        // The sample 16384 is 0.5 at full scale, hence the factor. The buffer is stereo, so each
        // output side carries its own source channel.
        EXPECT_NEAR(out[0], 0.5 * c.gain, 1e-5) << c.volume;
        EXPECT_NEAR(out[1], 0.5 * c.gain, 1e-5) << c.volume;
        int32_t v = 1;
        ASSERT_TRUE(mixer.GetVolume(b, &v));
        EXPECT_EQ(v, c.volume);
        mixer.Release(b);
    }
    SoundMixer mixer;
    Buffer* b = MakeBuffer(mixer, 1, 44100, 1000, kSoundCapsCtrlVolume);
    // The valid range is -10000 to 0; these two values lie one step outside it at either end.
    EXPECT_FALSE(mixer.SetVolume(b, 1));
    EXPECT_FALSE(mixer.SetVolume(b, -10001));
    mixer.Release(b);
}

// As DirectSound: a buffer made without the volume control (a pooled 3D
// buffer, a synth voice) refuses SetVolume and GetVolume and plays at full
// volume.
TEST(SoundMixer, VolumeNeedsTheVolumeControl) {
    for (const uint32_t flags : {0u, kSoundCapsCtrl3D | kSoundCapsGlobalFocus | kSoundCapsGetCurrentPosition2}) {
        SoundMixer mixer;
        Buffer* b = MakeBuffer(mixer, 1, 44100, 1000, flags, 16384);
        EXPECT_FALSE(mixer.SetVolume(b, -2000)) << flags;
        EXPECT_FALSE(mixer.SetVolume(b, 0)) << flags;
        // A recognisable start value, to show that a refused GetVolume leaves the caller's
        // variable alone.
        int32_t v = 7;
        EXPECT_FALSE(mixer.GetVolume(b, &v)) << flags;
        EXPECT_EQ(v, 7) << flags;
        float l = 0.0f, r = 0.0f;
        ASSERT_TRUE(mixer.GetGains(b, &l, &r));
        // A plain mono buffer plays at gain 1 on both sides. A 3D buffer left at its default
        // position is centred, which gives each side the square root of one half.
        EXPECT_NEAR(std::max(l, r), flags ? std::sqrt(0.5f) : 1.0f, 1e-4) << "full volume, flags " << flags;
        mixer.Release(b);
    }
}

// The expected gain is (minimum / distance)^rolloff, with the distance held between the minimum
// and maximum. Pan runs from -1 at the left to 1 at the right, and the angle (1 + pan) * pi / 4
// gives the left side its cosine and the right side its sine.
TEST(SoundMixer, DistanceAndPanFollowTheListenerFrame) {
    SoundMixer mixer;
    ASSERT_TRUE(mixer.SetListener(FacingPlusX(Vector3{10.0f, 0.0f, 0.0f}, 0.5f), Sound3DApply::Immediate));
    Buffer* b = MakeBuffer(mixer, 1, 44100, 1000, kSoundCapsCtrl3D | kSoundCapsCtrlVolume | kSoundCapsMute3DAtMaxDistance);
    Sound3DBufferParams p;
    p.minDistance = 2.0f;
    p.maxDistance = 50.0f;
    ASSERT_TRUE(mixer.Set3D(b, p, Sound3DApply::Immediate));

    // Each side's gain for a centred source: at pan 0 the angle is pi / 4, so the squares of the
    // two sides add up to 1. Sources ahead, behind and above all count as centred.
    const float c = std::sqrt(0.5f);
    struct Case {
        const char* name;
        Vector3 position;
        float left, right;
    };
    const Case cases[] = {
        {"ahead, inside the minimum distance", {11.0f, 0.0f, 0.0f}, c, c},
        {"at the listener", {10.0f, 0.0f, 0.0f}, c, c},
        {"right, at 8", {10.0f, 8.0f, 0.0f}, 0.0f, 0.5f},  // (2/8)^0.5
        {"left, at 8", {10.0f, -8.0f, 0.0f}, 0.5f, 0.0f},
        {"behind, at 32", {-22.0f, 0.0f, 0.0f}, c * 0.25f, c * 0.25f},  // (2/32)^0.5
        {"above, at the maximum", {10.0f, 0.0f, 50.0f}, c * 0.2f, c * 0.2f},
        {"beyond the maximum: muted", {10.0f, 0.0f, 50.5f}, 0.0f, 0.0f},
        // d = 2.83, gain (2 / 2.83)^0.5; pan 0.707, angle (1 + 0.707) pi / 4.
        {"45 degrees right",
         {12.0f, 2.0f, 0.0f},
         std::cos(1.7071068f * 0.7853982f) * 0.8408964f,
         std::sin(1.7071068f * 0.7853982f) * 0.8408964f},
    };
    for (const Case& k : cases) {
        ASSERT_TRUE(mixer.Set3DPosition(b, k.position, Sound3DApply::Immediate));
        // Negative start values make sure that an expected gain of 0 was really written.
        float l = -1.0f, r = -1.0f;
        ASSERT_TRUE(mixer.GetGains(b, &l, &r));
        EXPECT_NEAR(l, k.left, 1e-4) << k.name;
        EXPECT_NEAR(r, k.right, 1e-4) << k.name;
    }

    // Without the mute flag a source beyond the maximum keeps the gain at
    // the maximum distance.
    Buffer* unmuted = MakeBuffer(mixer, 1, 44100, 1000, kSoundCapsCtrl3D);
    ASSERT_TRUE(mixer.Set3D(unmuted, p, Sound3DApply::Immediate));
    // At 500 units the distance is held at 50, so the gain is (2 / 50)^0.5 = 0.2 rather than the
    // 0.063 that the full distance would give.
    ASSERT_TRUE(mixer.Set3DPosition(unmuted, Vector3{10.0f, 0.0f, 500.0f}, Sound3DApply::Immediate));
    float l = 0.0f, r = 0.0f;
    ASSERT_TRUE(mixer.GetGains(unmuted, &l, &r));
    EXPECT_NEAR(l, c * 0.2f, 1e-4);

    // Volume multiplies in; the mixed output carries the gains.
    ASSERT_TRUE(mixer.Set3DPosition(b, Vector3{10.0f, 8.0f, 0.0f}, Sound3DApply::Immediate));
    ASSERT_TRUE(mixer.SetVolume(b, -2000));
    ASSERT_TRUE(mixer.GetGains(b, &l, &r));
    // The 0.5 for 8 units to the right times 0.1 for -2000 hundredths of a decibel.
    EXPECT_NEAR(r, 0.05f, 1e-5);
    mixer.Release(unmuted);
    mixer.Release(b);
}

TEST(SoundMixer, DeferredSettingsWaitForTheCommit) {
    SoundMixer mixer;
    ASSERT_TRUE(mixer.SetListener(FacingPlusX(Vector3{0.0f, 0.0f, 0.0f}, 1.0f), Sound3DApply::Immediate));
    Buffer* b = MakeBuffer(mixer, 1, 44100, 1000, kSoundCapsCtrl3D);
    Sound3DBufferParams p;
    p.minDistance = 1.0f;
    p.position = Vector3{2.0f, 0.0f, 0.0f};
    ASSERT_TRUE(mixer.Set3D(b, p, Sound3DApply::Immediate));
    float l = 0.0f, r = 0.0f;
    ASSERT_TRUE(mixer.GetGains(b, &l, &r));
    // The source is 2 units ahead with rolloff 1, so this is 0.7071 * (1 / 2) = 0.354.
    const float before = l;

    // Applied alone, this move would put the source fully to the right of a listener still facing
    // +x and take the left gain to 0, so an early change would show in the comparison below.
    ASSERT_TRUE(mixer.Set3DPosition(b, Vector3{0.0f, 4.0f, 0.0f}, Sound3DApply::Deferred));
    ASSERT_TRUE(mixer.SetListenerPosition(Vector3{0.0f, 0.0f, 0.0f}, Sound3DApply::Deferred));
    ASSERT_TRUE(
        mixer.SetListenerOrientation(Vector3{0.0f, 1.0f, 0.0f}, Vector3{0.0f, 0.0f, 1.0f}, Sound3DApply::Deferred));
    ASSERT_TRUE(mixer.GetGains(b, &l, &r));
    EXPECT_EQ(l, before) << "nothing applied yet";
    Sound3DBufferParams read;
    ASSERT_TRUE(mixer.Get3D(b, &read));
    EXPECT_EQ(read.position.y, 4.0f) << "the pending values read back";

    mixer.CommitDeferredSettings();
    ASSERT_TRUE(mixer.GetGains(b, &l, &r));
    // Now 4 units straight ahead of a listener facing +y: centred, (1/4)^1.
    EXPECT_NEAR(l, std::sqrt(0.5f) * 0.25f, 1e-5);
    EXPECT_NEAR(r, std::sqrt(0.5f) * 0.25f, 1e-5);
    mixer.Release(b);
}

TEST(SoundMixer, ClampsTheSumTo16Bits) {
    SoundMixer mixer;
    Buffer* a = MakeBuffer(mixer, 1, 44100, 1000, 0, 30000);
    Buffer* b = MakeBuffer(mixer, 1, 44100, 1000, 0, 30000);
    Buffer* c = MakeBuffer(mixer, 1, 44100, 1000, 0, -30000);
    for (Buffer* x : {a, b}) ASSERT_TRUE(mixer.Play(x, kSoundPlayLooping));
    std::vector<int16_t> out(8);
    mixer.MixS16(out.data(), 4);
    // The two buffers sum to 60000, beyond the 16-bit maximum.
    EXPECT_EQ(out[0], 32767);
    ASSERT_TRUE(mixer.Play(c, kSoundPlayLooping));
    mixer.MixS16(out.data(), 4);
    // The third buffer brings the sum to 60000 - 30000 = 30000, which fits again. Clamping has to
    // follow the whole sum: limiting the first two to 32767 beforehand would leave 2767. Samples
    // are read by dividing by 32768 and written by multiplying by 32767, so 30000 comes out as
    // 29999.
    EXPECT_EQ(out[0], static_cast<int16_t>(std::lrint(30000.0 / 32768.0 * 32767.0)));
    for (Buffer* x : {a, b, c}) mixer.Release(x);
}

// Writers lock and unlock while another thread mixes (run under the thread
// sanitizer: the mixer lock must make this race-free).
TEST(SoundMixer, LocksAndMixingFromSeveralThreads) {
    SoundMixer mixer;
    std::vector<Buffer*> buffers;
    // Even indices are mono with 3D and odd ones stereo without it, since a stereo 3D buffer is
    // refused. The rates run from 22050 to 55125, so the mixer resamples both up and down.
    for (int i = 0; i < 4; ++i) {
        buffers.push_back(
            MakeBuffer(mixer, 1 + i % 2, 22050 + 11025 * i, 4096, kSoundCapsCtrlVolume | (i % 2 ? 0 : kSoundCapsCtrl3D)));
        ASSERT_TRUE(mixer.Play(buffers.back(), kSoundPlayLooping));
    }
    std::atomic<bool> stop{false};
    std::thread device([&] {
        std::vector<int16_t> out(2048);
        while (!stop) mixer.MixS16(out.data(), 1024);
    });
    std::vector<std::thread> writers;
    for (int t = 0; t < 3; ++t) {
        // The index t is captured by value because the loop changes it while the threads run; the
        // rest is shared by reference and outlives them.
        writers.emplace_back([&, t] {
            for (int round = 0; round < 300; ++round) {
                Buffer* b = buffers[(t + round) % buffers.size()];
                void *p1 = nullptr, *p2 = nullptr;
                uint32_t n1 = 0, n2 = 0, play = 0, write = 0;
                mixer.GetCurrentPosition(b, &play, &write);
                // Writers that drift apart can reach the same buffer, and a second lock on it is
                // refused, so a failed Lock is expected here and the round just skips its write.
                if (mixer.Lock(b, write, 1000, &p1, &n1, &p2, &n2, 0)) {
                    std::memset(p1, round & 0x7F, n1);
                    if (p2) std::memset(p2, round & 0x7F, n2);
                    mixer.Unlock(b, p1, n1, p2, n2);
                }
                mixer.SetVolume(b, -(round % 100) * 10);
                if (mixer.Has3D(b)) mixer.Set3DPosition(b, Vector3{1.0f * round, 2.0f, 0.0f}, Sound3DApply::Deferred);
                mixer.CommitDeferredSettings();
            }
        });
    }
    // The writers finish before the device thread is told to stop, so mixing runs alongside all
    // their rounds. Buffers are released only after both joins, when no thread can still use them.
    for (std::thread& w : writers) w.join();
    stop = true;
    device.join();
    for (Buffer* b : buffers) mixer.Release(b);
    EXPECT_EQ(mixer.BufferCount(), 0);
}

}  // namespace
#endif
