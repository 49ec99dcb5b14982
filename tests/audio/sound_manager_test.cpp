// The sound manager over the in-memory device: start-up and its failures,
// ids, the pool, the table, the listener, and the synthesized voices with
// their queue and ring.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

#include "audio/music_channel.h"
#include "audio/sound_entry.h"
#include "audio/sound_manager.h"
#include "audio/sound_report.h"
#include "audio/synth/fm_synth_stream.h"
#include "audio/synth/sample_generator.h"
#include "audio_test_support.h"
#include "core/debug/debug_pane.h"
#include "gfx_null/null_backend.h"

namespace {

// A generator that writes its tag for `samples` samples and counts how many
// of its kind are alive.
class TaggedGenerator : public SampleGenerator {
public:
    // The count rises here and falls in the destructor, so a test can tell whether the manager
    // deleted a generator whose raw pointer it was handed.
    TaggedGenerator(int16_t tag, int samples) : m_tag(tag), m_left(samples) { ++s_alive; }
    ~TaggedGenerator() override { --s_alive; }
    // Returns bytes, not samples, hence the doubling for 16-bit output. With 3000 samples left, a
    // request for 2688 returns 5376 and leaves 312; the next such request returns 624, and after
    // that the result is 0.
    int Generate(short* out, int samples) override {
        if (m_left <= 0) return 0;
        const int n = samples < m_left ? samples : m_left;
        for (int i = 0; i < n; ++i) out[i] = m_tag;
        m_left -= n;
        return n * 2;
    }
    // True as soon as the last sample has been handed out, which is earlier than the moment the
    // device has played it.
    bool IsFinished() override { return m_left <= 0; }
    int16_t Tag() const { return m_tag; }

    // Shared by all tests in this binary and not reset between them, so each test has to bring it
    // back to 0 or the ones after it fail too.
    static std::atomic<int> s_alive;

private:
    int16_t m_tag;
    int m_left;
};
std::atomic<int> TaggedGenerator::s_alive{0};

// Secondary buffers that are not the 60 pooled ones.
std::vector<PlatformSoundBuffer*> VoiceBuffers() {
    // Voices are told from pooled buffers by size alone: 14336 bytes against 100000. The fake's
    // order is kept, and the tests below rely on it being the order of creation, with the oldest
    // voice at index 0.
    std::vector<PlatformSoundBuffer*> out;
    for (PlatformSoundBuffer* b : FakeSoundBuffers()) {
        FakeSoundBufferInfo info;
        if (FakeSoundGetBuffer(b, &info) && info.desc.bufferBytes == 14336) out.push_back(b);
    }
    return out;
}

class SoundManagerUnit : public SoundManagerTest {
protected:
    // Several tests end with voices still running, so their generators can only be gone once the
    // base teardown has run; the count is therefore checked after it.
    void TearDown() override {
        SoundManagerTest::TearDown();
        EXPECT_EQ(TaggedGenerator::s_alive, 0) << "a generator was not deleted";
    }
    // A synthesized stream in a pooled buffer (needs no file).
    int PlaySynthStream(const Vector3& at = Vector3{0.0f, 0.0f, 0.0f}) {
        // PlaySynthAt takes over the stream only when it returns a nonzero id. Until then the
        // unique_ptr owns it, so a refused stream is deleted here and an accepted one is released
        // to the manager.
        auto stream = std::make_unique<FmSynthStream>(40.0f, 90, 0.7f);
        const int id = SoundManager::PlaySynthAt(stream.get(), at);
        if (id) stream.release();
        return id;
    }
};

TEST_F(SoundManagerUnit, StartUpMakesThePoolThePrimaryFormatAndTheListener) {
    EXPECT_TRUE(SoundManager::HasDevice());
    EXPECT_EQ(FakeSoundDeviceCount(), 1);
    const std::vector<PlatformSoundBuffer*> buffers = FakeSoundBuffers();
    ASSERT_EQ(buffers.size(), 60u);
    FakeSoundBufferInfo info;
    ASSERT_TRUE(FakeSoundGetBuffer(buffers[0], &info));
    EXPECT_EQ(info.desc.flags, 0x38010u);
    // At one channel of 16 bits and 44100 samples per second this is 88200 bytes a second, so a
    // pooled buffer holds about 1.13 seconds.
    EXPECT_EQ(info.desc.bufferBytes, 100000u);
    EXPECT_EQ(info.desc.algorithm, Sound3DAlgorithm::HrtfLight);
    EXPECT_EQ(info.format.channels, 1);
    EXPECT_EQ(info.format.samplesPerSec, 44100u);
    EXPECT_EQ(info.format.blockAlign, 2);
    const SoundWaveFormat primary = FakeSoundPrimaryFormat();
    EXPECT_EQ(primary.channels, 2);
    EXPECT_EQ(primary.samplesPerSec, 44100u);
    EXPECT_EQ(primary.bitsPerSample, 16);
    // The factors are read from the applied set, not the pending one: start-up has to commit its
    // listener settings, not merely store them.
    SoundListenerParams pending, applied;
    ASSERT_TRUE(FakeSoundGetListener(&pending, &applied));
    EXPECT_FLOAT_EQ(applied.rolloffFactor, 0.03f);
    EXPECT_FLOAT_EQ(applied.distanceFactor, 1.0f);
    EXPECT_FLOAT_EQ(applied.dopplerFactor, 1.0f);

    SoundManager::Shutdown();
    EXPECT_FALSE(SoundManager::HasDevice());
    EXPECT_TRUE(FakeSoundBuffers().empty());
    EXPECT_EQ(FakeSoundDeviceCount(), 0);
    SoundManager::Shutdown();  // twice is harmless
}

TEST_F(SoundManagerUnit, StartUpFailures) {
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas in the table cannot capture anything; whatever
        // state a case needs has to be created inside its lambda.
        void (*arm)();
        bool initResult;
        const char* report;
    };
    const Case cases[] = {
        {"no device", [] { FakeSoundFailDevice(true); }, false, "SoundManager::Init()-Unable to create sound object"},
        {"no cooperative level", [] { FakeSoundFailCooperativeLevel(true); }, false,
         "SoundManager::Init()-Unable to set cooperative level"},
        {"the 17th pooled buffer",
         [] {
             // The counter has to outlive this call because the filter runs later, during Init.
             // Holding it by shared_ptr also keeps one count across copies of the filter. The size
             // test comes first, so only pooled buffers are counted and only the 17th one fails.
             auto made = std::make_shared<int>(0);
             FakeSoundSetCreateFilter(
                 [made](const SoundBufferDesc& d) { return d.bufferBytes == 100000 && ++*made == 17; });
         },
         false, "ConstructSoundBuffer - Unable to create initial sound buffer"},
        {"no primary format", [] { FakeSoundFailPrimaryFormat(true); }, true,
         "Init() - Primary sound buffer could not set format"},
        {"no listener", [] { FakeSoundFailListener(true); }, true, "Init() - Could not get 3d listener"},
    };
    for (const Case& c : cases) {
        // The order matters: the old manager goes first, then the fake is reset, which clears the
        // fault armed by the previous case, and only then is the new fault armed. Arming before
        // the reset would lose it.
        SoundManager::Shutdown();
        FakeSoundReset();
        ResetSoundErrors();
        c.arm();
        // The first three faults make Init fail. A missing primary format or listener is only
        // reported, and the manager goes on with its device.
        EXPECT_EQ(SoundManager::Init(nullptr), c.initResult) << c.name;
        EXPECT_EQ(SoundManager::HasDevice(), c.initResult) << c.name;
        EXPECT_EQ(LastSoundError(), c.report) << c.name;
        if (!c.initResult) {
            // A failed Init has to undo what it had already done. In the pooled buffer case 16
            // buffers exist when the 17th fails, and they must go along with the device.
            EXPECT_EQ(FakeSoundDeviceCount(), 0) << c.name << ": the device is released";
            EXPECT_TRUE(FakeSoundBuffers().empty()) << c.name;
        }
    }
    // Without a listener the listener calls do nothing.
    SoundManager::SetListener(Vector3{1.0f, 2.0f, 3.0f}, Vector3{1.0f, 0.0f, 0.0f});
    SoundManager::CommitListener();
    EXPECT_EQ(FakeSoundCommitCount(), 0);
    SoundManager::Shutdown();
    FakeSoundReset();
}

TEST_F(SoundManagerUnit, WithoutADeviceEverythingIsHarmless) {
    // The fixture has already started the manager with a working device, so it has to be shut down
    // before Init can be made to fail.
    SoundManager::Shutdown();
    FakeSoundFailDevice(true);
    ASSERT_FALSE(SoundManager::Init(nullptr));
    EXPECT_FALSE(SoundManager::HasDevice());
    EXPECT_EQ(SoundManager::FindSound(0), -1);
    EXPECT_EQ(SoundManager::FindSound(1), -1);
    EXPECT_FALSE(SoundManager::SoundExists(1));
    EXPECT_EQ(PlaySynthStream(), 0);
    // Unlike PlaySynthAt, PlaySynth takes ownership in every case tested here, even when it
    // refuses the request. The caller must not delete the generator afterwards.
    SoundManager::PlaySynth(new TaggedGenerator(1, 100), Vector3{0.0f, 0.0f, 0.0f});
    EXPECT_EQ(TaggedGenerator::s_alive, 0) << "deleted at once";
    SoundManager::StopSound(1);
    SoundManager::FreeSound(1);
    SoundManager::FadeOutSound(1);
    SoundManager::SetVolume(1, -100);
    SoundManager::SetSoundPosition(1, Vector3{1.0f, 1.0f, 1.0f});
    SoundManager::SetListener(Vector3{1.0f, 2.0f, 3.0f}, Vector3{1.0f, 0.0f, 0.0f});
    SoundManager::CommitListener();
    SoundManager::RunSoundThreadPass(0.02f);
    SoundManager::RunSynthStarterPass();
    MusicChannel channel;
    EXPECT_FALSE(channel.Load("data\\music\\Velmoor.ogg"));
    EXPECT_FALSE(channel.Play(true, 0, 0));
    EXPECT_FALSE(channel.IsPlaying());
    channel.Stop();
    SoundManager::Shutdown();
}

TEST_F(SoundManagerUnit, IdsCountUpAndRollBackWhenThePoolIsFull) {
    EXPECT_EQ(SoundManager::FindSound(0), -1) << "no id is 0";
    const int first = PlaySynthStream();
    const int second = PlaySynthStream();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
    // Ids start at 1 and two are already taken, so i = 2 expects id 3 and i = 59 expects id 60,
    // which fills the pool.
    for (int i = 2; i < 60; ++i) ASSERT_EQ(PlaySynthStream(), i + 1);
    EXPECT_EQ(SoundManager::PoolSlotsInUse(), 60);
    EXPECT_EQ(PlaySynthStream(), 0) << "all 60 pooled buffers in use";
    EXPECT_EQ(SoundManager::NextSoundId(), 61) << "the failed id is taken back";
    EXPECT_EQ(SoundManager::SoundCount(), 60);

    // Id 30 was the thirtieth sound and sat in pool slot 29. Freeing it opens that slot, but its
    // id is not handed out again: the next sound gets 61.
    SoundManager::FreeSound(30);
    EXPECT_FALSE(SoundManager::SoundExists(30));
    EXPECT_EQ(SoundManager::PoolSlotsInUse(), 59);
    EXPECT_EQ(PlaySynthStream(), 61);
    // Table index and pool slot are separate things. The new sound is appended at index 59, after
    // the 59 remaining entries, while its buffer comes from the freed slot 29.
    SoundEntry* last = SoundManager::GetEntry(59);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->poolSlot, 29) << "the lowest free slot";
    EXPECT_EQ(last->remainingBytes, 9999999);
    EXPECT_TRUE(last->streamed);
}

TEST_F(SoundManagerUnit, FreeingShiftsLaterEntriesDown) {
    const int a = PlaySynthStream(), b = PlaySynthStream(), c = PlaySynthStream();
    // FindSound returns an index into the table, which holds only until an earlier entry is freed:
    // b moves from 1 to 0. Code that keeps hold of a sound has to keep its id.
    EXPECT_EQ(SoundManager::FindSound(b), 1);
    SoundManager::FreeSound(a);
    EXPECT_EQ(SoundManager::FindSound(b), 0);
    EXPECT_EQ(SoundManager::FindSound(c), 1);
    EXPECT_EQ(SoundManager::GetEntry(0)->id, b);
    // Freeing an id that is already gone changes nothing but does leave a report, and so does
    // setting its volume.
    SoundManager::FreeSound(a);
    EXPECT_EQ(LastSoundError(), "FreeSound - could not free sound");
    SoundManager::SetVolume(a, -100);
    EXPECT_EQ(LastSoundError(), "SetVolume - could not find sound to set volume");
}

TEST_F(SoundManagerUnit, StopRewindsAndPositionReachesTheBuffer) {
    const int id = PlaySynthStream(Vector3{1.0f, 2.0f, 3.0f});
    SoundEntry* entry = SoundManager::GetEntry(0);
    PlatformSoundBuffer* buffer = entry->buffer;
    FakeSoundBufferInfo info;
    ASSERT_TRUE(FakeSoundGetBuffer(buffer, &info));
    EXPECT_EQ(info.pending3d.position.y, 2.0f) << "deferred";
    EXPECT_EQ(info.applied3d.position.y, 0.0f);
    SoundManager::RunSoundThreadPass(0.02f);
    ASSERT_TRUE(FakeSoundGetBuffer(buffer, &info));
    EXPECT_TRUE(info.playing);
    EXPECT_TRUE(info.looping);

    SoundManager::SetSoundPosition(id, Vector3{7.0f, 8.0f, 9.0f});
    // Moves the play cursor off 0, so that finding it at 0 after the stop proves a rewind and not
    // merely that it never moved.
    FakeSoundAdvance(buffer, 5000);
    SoundManager::StopSound(id);
    ASSERT_TRUE(FakeSoundGetBuffer(buffer, &info));
    EXPECT_EQ(info.pending3d.position.x, 7.0f);
    EXPECT_FALSE(info.playing);
    EXPECT_EQ(info.play, 0u);
    // The entry pointer can still be read here because StopSound leaves the entry in the table;
    // after FreeSound it could not be relied on.
    EXPECT_FALSE(entry->playing);
    EXPECT_TRUE(SoundManager::SoundExists(id)) << "stopping does not free";
}

// Only a buffer made with the volume control takes a volume, as under
// DirectSound: the 2D stream buffers do; the pooled 3D buffers and the synth
// voices refuse it (the failure is reported and they play at full volume).
TEST_F(SoundManagerUnit, VolumeReachesOnlyBuffersWithTheVolumeControl) {
    const int synth = PlaySynthStream();
    ASSERT_NE(synth, 0);
    EXPECT_EQ(LastSoundError(), "ConstructSoundBuffer - Could not set volume");
    PlatformSoundBuffer* pooled = SoundManager::GetEntry(0)->buffer;
    SoundManager::SetVolume(synth, -1234);
    FakeSoundBufferInfo info;
    ASSERT_TRUE(FakeSoundGetBuffer(pooled, &info));
    EXPECT_EQ(info.volume, 0);
    // Starts at a value the test does not expect anywhere, so the later checks on the stream
    // buffer can only pass if the call really writes the volume.
    int32_t volume = 1;
    EXPECT_FALSE(PlatformSoundGetVolume(pooled, &volume));

    MusicChannel channel;
    ASSERT_TRUE(channel.Load(Track(2, 44100, 1000)));
    ASSERT_TRUE(channel.Play(true, 0, -500));
    const int music = channel.GetSoundId();
    // Looked up by id because the synth stream started earlier already occupies index 0.
    PlatformSoundBuffer* stream = SoundManager::GetEntry(SoundManager::FindSound(music))->buffer;
    ASSERT_TRUE(PlatformSoundGetVolume(stream, &volume));
    EXPECT_EQ(volume, -500);
    SoundManager::SetVolume(music, -1234);
    ASSERT_TRUE(PlatformSoundGetVolume(stream, &volume));
    EXPECT_EQ(volume, -1234);

    // PlaySynth only queues the request. The voice's buffer is made by the starter pass, so there
    // is none to examine before that.
    SoundManager::PlaySynth(new TaggedGenerator(3, 44100), Vector3{0.0f, 0.0f, 0.0f});
    SoundManager::RunSynthStarterPass();
    ASSERT_EQ(VoiceBuffers().size(), 1u);
    EXPECT_FALSE(PlatformSoundSetVolume(VoiceBuffers()[0], -100));
    ASSERT_TRUE(FakeSoundGetBuffer(VoiceBuffers()[0], &info));
    EXPECT_EQ(info.volume, 0);
}

TEST_F(SoundManagerUnit, MusicOffRefusesStreamsAndEffectsOffRefusesSynths) {
    MusicChannel channel;
    ASSERT_TRUE(channel.Load(Track(2, 44100, 1000)));
    SoundManager::SetMusicEnabled(false);
    EXPECT_FALSE(channel.Play(true, 0, 0));
    EXPECT_FALSE(channel.IsPlaying());
    // A refused Play must not leave a table entry behind, and the channel must not think it is
    // playing. The loaded track stays usable, as the next Play shows.
    EXPECT_EQ(SoundManager::SoundCount(), 0);
    SoundManager::SetMusicEnabled(true);
    EXPECT_TRUE(channel.Play(true, 0, 0));

    SoundManager::SetEffectsEnabled(false);
    SoundManager::PlaySynth(new TaggedGenerator(1, 100), Vector3{0.0f, 0.0f, 0.0f});
    EXPECT_EQ(TaggedGenerator::s_alive, 0);
    EXPECT_EQ(SoundManager::QueuedSynthCount(), 0);
    // Switching effects off also makes SetListener do nothing: the pending position stays at 0
    // instead of moving to 5.
    SoundManager::SetListener(Vector3{5.0f, 0.0f, 0.0f}, Vector3{0.0f, 1.0f, 0.0f});
    SoundListenerParams pending;
    ASSERT_TRUE(FakeSoundGetListener(&pending, nullptr));
    EXPECT_EQ(pending.position.x, 0.0f);
}

TEST_F(SoundManagerUnit, TheListenerIsDeferredUntilCommitted) {
    SoundManager::SetListener(Vector3{5.0f, 6.0f, 7.0f}, Vector3{0.0f, 1.0f, 0.0f});
    SoundListenerParams pending, applied;
    ASSERT_TRUE(FakeSoundGetListener(&pending, &applied));
    EXPECT_EQ(pending.position.x, 5.0f);
    EXPECT_EQ(pending.front.y, 1.0f);
    // The caller passes only a position and a front vector; the manager supplies the top vector
    // itself, along positive z.
    EXPECT_EQ(pending.top.z, 1.0f);
    EXPECT_EQ(applied.position.x, 0.0f);
    SoundManager::CommitListener();
    ASSERT_TRUE(FakeSoundGetListener(&pending, &applied));
    EXPECT_EQ(applied.position.z, 7.0f);
    EXPECT_EQ(applied.top.z, 1.0f);
    // Moving the listener must leave the factors set at start-up alone, so the rolloff is checked
    // again after the commit.
    EXPECT_FLOAT_EQ(applied.rolloffFactor, 0.03f);
}

// --- Synthesized voices ------------------------------------------------------

TEST_F(SoundManagerUnit, AVoiceIsPrefilledPlaysLoopingAndIsRefilledUpToThePlayCursor) {
    // 44100 samples last one second, far more than this test consumes, so the generator does not
    // run dry and each 77 in the ring is its output.
    SoundManager::PlaySynth(new TaggedGenerator(77, 44100), Vector3{1.0f, 2.0f, 3.0f});
    EXPECT_EQ(SoundManager::QueuedSynthCount(), 1);
    SoundManager::RunSynthStarterPass();
    EXPECT_EQ(SoundManager::QueuedSynthCount(), 0);
    EXPECT_EQ(SoundManager::ActiveVoiceCount(), 1);
    ASSERT_EQ(VoiceBuffers().size(), 1u);
    PlatformSoundBuffer* buffer = VoiceBuffers()[0];
    FakeSoundBufferInfo info;
    ASSERT_TRUE(FakeSoundGetBuffer(buffer, &info));
    EXPECT_EQ(info.desc.flags, 0x18012u);
    EXPECT_EQ(info.format.channels, 1);
    EXPECT_EQ(info.format.samplesPerSec, 44100u);
    EXPECT_TRUE(info.playing);
    EXPECT_TRUE(info.looping);
    EXPECT_EQ(info.applied3d.minDistance, 0.5f);
    EXPECT_EQ(info.applied3d.maxDistance, 750.0f);
    EXPECT_EQ(info.applied3d.position.z, 3.0f);
    EXPECT_EQ(info.references, 2) << "its 8 and 3D interfaces";
    // 5376 bytes of prefill, the rest still zero.
    const Pcm ring = BufferSamples(buffer, 0, 14336);
    // 5376 bytes are 2688 samples, so index 2687 is the last one written and 2688 the first still
    // untouched.
    EXPECT_EQ(ring[0], 77);
    EXPECT_EQ(ring[2687], 77);
    EXPECT_EQ(ring[2688], 0);

    // Play cursor at 1000: less than an eighth of the ring is free beyond
    // the write position (5376 .. 1000 wraps to 9960): it fills to the end
    // and on to the play cursor.
    FakeSoundSetCursors(buffer, 1000, 5096);
    SoundManager::RunSoundThreadPass(0.02f);
    const Pcm after = BufferSamples(buffer, 0, 14336);
    // From 5376 to the end of the ring are 8960 bytes, and 1000 more lead up to the play cursor,
    // 9960 in all. Index 7167 is the ring's last sample and 499 the last one before byte 1000.
    EXPECT_EQ(after[7167], 77);
    EXPECT_EQ(after[499], 77);
    ASSERT_TRUE(FakeSoundGetBuffer(buffer, &info));
    // One lock for the prefill and one for this refill: a region that wraps past the end of the
    // ring still takes a single lock.
    EXPECT_EQ(info.locks, 2);

    // Less than an eighth (1792 bytes) since then: no lock.
    FakeSoundSetCursors(buffer, 2500, 6596);
    SoundManager::RunSoundThreadPass(0.02f);
    ASSERT_TRUE(FakeSoundGetBuffer(buffer, &info));
    EXPECT_EQ(info.locks, 2);
    FakeSoundSetCursors(buffer, 3000, 7096);
    SoundManager::RunSoundThreadPass(0.02f);
    ASSERT_TRUE(FakeSoundGetBuffer(buffer, &info));
    EXPECT_EQ(info.locks, 3);
}

TEST_F(SoundManagerUnit, AFinishedVoiceCountsDownItsRingThenEnds) {
    // 3000 samples: finished during the prefill's follow-up.
    SoundManager::PlaySynth(new TaggedGenerator(5, 3000), Vector3{0.0f, 0.0f, 0.0f});
    // The prefill takes 2688 of the 3000 samples, leaving 312 for the first refill, which
    // therefore comes up short and finds the generator finished.
    SoundManager::RunSynthStarterPass();
    PlatformSoundBuffer* buffer = VoiceBuffers()[0];
    FakeSoundSetWriteLeadFrames(512);
    int passes = 0;
    while (SoundManager::ActiveVoiceCount() > 0 && passes < 200) {
        // Each step plays 1764 bytes, so the ring of 14336 takes a little over 8 steps. The device
        // moves before the pass because a pass may release the buffer, and the loop then ends
        // without touching the pointer again.
        FakeSoundAdvance(buffer, 882 * 2);  // 20 ms
        SoundManager::RunSoundThreadPass(0.02f);
        ++passes;
    }
    EXPECT_EQ(SoundManager::ActiveVoiceCount(), 0);
    // It lives until the whole ring (14336 bytes, 163 ms) has played as
    // silence after the generator ended.
    EXPECT_GE(passes, 8);
    EXPECT_LE(passes, 14);
    EXPECT_TRUE(VoiceBuffers().empty()) << "both interfaces released";
}

TEST_F(SoundManagerUnit, TheStarterKeepsTheNewest16AndTheVoicesAreCappedAt8) {
    for (int i = 0; i < 20; ++i)
        SoundManager::PlaySynth(new TaggedGenerator(static_cast<int16_t>(100 + i), 44100), Vector3{0.0f, 0.0f, 0.0f});
    EXPECT_EQ(SoundManager::QueuedSynthCount(), 20);
    SoundManager::RunSynthStarterPass();
    // The starter takes the oldest request, 100, and then trims the other 19 to the newest 16,
    // tags 104 to 119. One voice and 16 waiting requests make the 17 generators still alive.
    EXPECT_EQ(SoundManager::ActiveVoiceCount(), 1);
    EXPECT_EQ(SoundManager::QueuedSynthCount(), 16);
    EXPECT_EQ(TaggedGenerator::s_alive, 17) << "requests 101 .. 103 were dropped";
    EXPECT_EQ(BufferSamples(VoiceBuffers()[0], 0, 2)[0], 100);
    for (int i = 0; i < 16; ++i) SoundManager::RunSynthStarterPass();
    // The starter begins one voice per pass and does not apply the cap of 8; that is left to the
    // sound thread's pass, so the count may go above it in between.
    EXPECT_EQ(SoundManager::ActiveVoiceCount(), 17);
    EXPECT_EQ(BufferSamples(VoiceBuffers()[1], 0, 2)[0], 104) << "the oldest kept request";
    SoundManager::RunSoundThreadPass(0.02f);
    EXPECT_EQ(SoundManager::ActiveVoiceCount(), 8);
    ASSERT_EQ(VoiceBuffers().size(), 8u);
    // The 17 voices carry tags 100 and 104 to 119. Cutting to the newest 8 removes nine of them,
    // 100 and 104 to 111, which leaves 112 in front.
    EXPECT_EQ(BufferSamples(VoiceBuffers()[0], 0, 2)[0], 112) << "the oldest voices were cut off";
}

TEST_F(SoundManagerUnit, WithSynthOffRequestsAreRefusedAndQueuedOnesWait) {
    NullReset();
    CreateDebugPane(scratch.File("dpane.history"));
    ASSERT_NE(g_DebugPane.load(), nullptr);
    for (int i = 0; i < 3; ++i) SoundManager::PlaySynth(new TaggedGenerator(1, 44100), Vector3{0.0f, 0.0f, 0.0f});
    // Switched off only after three requests are queued, to tell the two effects apart: a new
    // request is deleted at once, while those already waiting are neither started nor dropped.
    g_DebugPane.load()->SetState(DebugState::Synth, false);
    SoundManager::PlaySynth(new TaggedGenerator(2, 44100), Vector3{0.0f, 0.0f, 0.0f});
    EXPECT_EQ(TaggedGenerator::s_alive, 3);
    EXPECT_EQ(PlaySynthStream(), 0);
    SoundManager::RunSynthStarterPass();
    EXPECT_EQ(SoundManager::QueuedSynthCount(), 3) << "waiting untouched";
    EXPECT_EQ(SoundManager::ActiveVoiceCount(), 0);
    g_DebugPane.load()->SetState(DebugState::Synth, true);
    SoundManager::RunSynthStarterPass();
    EXPECT_EQ(SoundManager::ActiveVoiceCount(), 1);
    EXPECT_EQ(SoundManager::QueuedSynthCount(), 2);

    // With "sound" off no entry can be made and the sound thread rests.
    g_DebugPane.load()->SetState(DebugState::Sound, false);
    EXPECT_EQ(PlaySynthStream(), 0);
    // The pane is reached through a global, so left in place it would carry its switched-off sound
    // state into later tests.
    DestroyDebugPane();
}

TEST_F(SoundManagerUnit, AVoiceWhoseBufferCannotBeMadeIsDropped) {
    // The static buffer fails, the software retry works.
    FakeSoundSetCreateFilter([](const SoundBufferDesc& d) { return (d.flags & kSoundCapsStatic) != 0; });
    SoundManager::PlaySynth(new TaggedGenerator(1, 44100), Vector3{0.0f, 0.0f, 0.0f});
    SoundManager::RunSynthStarterPass();
    ASSERT_EQ(VoiceBuffers().size(), 1u);
    FakeSoundBufferInfo info;
    ASSERT_TRUE(FakeSoundGetBuffer(VoiceBuffers()[0], &info));
    EXPECT_EQ(info.desc.flags, (0x18012u & ~kSoundCapsStatic) | kSoundCapsLocSoftware);
    EXPECT_EQ(info.desc.algorithm, Sound3DAlgorithm::NoVirtualization);

    // Both fail: the request is dropped with its generator.
    FakeSoundSetCreateFilter([](const SoundBufferDesc& d) { return d.bufferBytes == 14336; });
    SoundManager::PlaySynth(new TaggedGenerator(2, 44100), Vector3{0.0f, 0.0f, 0.0f});
    SoundManager::RunSynthStarterPass();
    EXPECT_EQ(SoundManager::ActiveVoiceCount(), 1);
    EXPECT_EQ(SoundManager::QueuedSynthCount(), 0);
    // The one left belongs to the voice started earlier; the failed request's generator was
    // deleted although it had already left the queue.
    EXPECT_EQ(TaggedGenerator::s_alive, 1);
    FakeSoundSetCreateFilter(nullptr);
}

TEST_F(SoundManagerUnit, ShutdownFreesSoundsVoicesAndQueuedRequests) {
    MusicChannel channel;
    // 100000 stereo frames are 400000 bytes, more than the 100000-byte ring, so the track is
    // streamed and its file stays open while it plays.
    ASSERT_NE(Play(channel, Track(2, 44100, 100000), true, 0, 0), nullptr);
    PlaySynthStream();
    SoundManager::PlaySynth(new TaggedGenerator(1, 44100), Vector3{0.0f, 0.0f, 0.0f});
    SoundManager::RunSynthStarterPass();
    // Queued after the starter pass and never started, so Shutdown meets a running voice and a
    // waiting request at the same time, along with the two table entries.
    SoundManager::PlaySynth(new TaggedGenerator(2, 44100), Vector3{0.0f, 0.0f, 0.0f});
    SoundManager::RunSoundThreadPass(0.02f);
    const int filesBefore = OpenFileCount();
    SoundManager::Shutdown();
    EXPECT_EQ(TaggedGenerator::s_alive, 0);
    EXPECT_TRUE(FakeSoundBuffers().empty());
    EXPECT_EQ(FakeSoundDeviceCount(), 0);
    // A negative count means that open files could not be counted, and the comparison is then
    // skipped.
    if (filesBefore >= 0) {
        EXPECT_EQ(OpenFileCount(), filesBefore - 1) << "the stream's file is closed";
    }
    // The channel outlives the manager's sounds, so it has to notice that the sound it refers to
    // is gone.
    EXPECT_FALSE(channel.IsPlaying());
}

}  // namespace
