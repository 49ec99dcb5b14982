// The two sound threads running for real against the in-memory device while
// the main thread plays, fades, frees and moves the listener, a "device"
// thread plays the buffers and moves the clock, and the debug console comes
// and goes. Run under the thread sanitizer this catches data races and lock
// order inversions.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "audio/music_channel.h"
#include "audio/sound_manager.h"
#include "audio/synth/fm_generators.h"
#include "audio/synth/synth_sounds.h"
#include "audio_test_support.h"
#include "core/debug/debug_pane.h"
#include "core/math/random.h"
#include "gfx_null/null_backend.h"
#include "platform/fake/fake_time.h"

namespace {

TEST(SoundThreads, PlayFadeFreeAndListenWhileBothThreadsRun) {
    ScratchDir scratch;
    const std::string longPath = scratch.File("long.ogg");
    const std::string shortPath = scratch.File("short.ogg");
    ASSERT_TRUE(WriteOggFixture(longPath, 2, 44100, 60000));
    ASSERT_TRUE(WriteOggFixture(shortPath, 1, 22050, 3000));
    NullReset();
    FakeSoundReset();
    FakeClockReset();
    SoundManager::SetManualThreadsForTests(false);
    ASSERT_TRUE(SoundManager::Init(nullptr));

    RandomSeed(17);
    ScopedTestCamera camera(Vector3{0.0f, 0.0f, 0.0f});
    MusicChannel music, effect;
    ASSERT_TRUE(music.Load(longPath));
    ASSERT_TRUE(effect.Load(shortPath));
    // The "device": plays every buffer and moves the clock the sound thread
    // measures its passes by.
    std::atomic<bool> stop{false};
    std::thread device([&] {
        while (!stop) {
            FakeSoundAdvanceAll(0.01);
            FakeClockAdvanceSeconds(0.01);
            std::this_thread::sleep_for(std::chrono::milliseconds(4));
        }
    });

    // A fixed schedule of rounds (not a time budget), so every run covers
    // the same calls however busy the machine is.
    for (int round = 0; round < 240; ++round) {
        if (round % 40 == 0) music.Play(round % 80 == 0, 0, -200);
        if (round % 7 == 0) effect.Play(false, 0, 0);
        if (round % 25 == 10) CreateDebugPane(scratch.File("dpane.history"));
        if (round % 25 == 20) DestroyDebugPane();
        PlayGunshotSound(Vector3{1.0f, 2.0f, 0.0f}, round % 2 == 0);
        if (round % 3 == 0) PlayExplosionSound(Vector3{3.0f, 0.0f, 0.0f});
        if (round % 5 == 0) PlayBulletHitSound(Vector3{0.0f, 4.0f, 0.0f}, Vector3{0, 0, 1}, Vector3{1, 0, 0});
        SoundManager::SetListener(Vector3{0.1f * round, 0.0f, 0.0f}, Vector3{1.0f, 0.0f, 0.0f});
        SoundManager::CommitListener();
        (void)music.IsPlaying();
        (void)SoundManager::SoundExists(round);
        if (round % 11 == 0) SoundManager::FreeSound(effect.GetSoundId());
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
    DestroyDebugPane();
    music.Stop();
    // Once nothing new is asked for, the starter drains the queue and the
    // sound thread cuts the voices back to 8; how soon depends on the
    // machine, so the test waits for it (with a generous limit).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while ((SoundManager::QueuedSynthCount() > 0 || SoundManager::ActiveVoiceCount() > 8) &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(SoundManager::QueuedSynthCount(), 0);
    EXPECT_LE(SoundManager::ActiveVoiceCount(), 8);
    SoundManager::Shutdown();
    stop = true;
    device.join();
    EXPECT_TRUE(FakeSoundBuffers().empty());
    FakeSoundReset();
    FakeClockReset();
}

}  // namespace
