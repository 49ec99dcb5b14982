#pragma once
// The sound manager: the one sound service of the game. It owns the sound
// device, the 3D listener, a pool of 60 pre-created 3D buffers, the table of
// playing sounds keyed by id, and two worker threads: the "Sound Thread"
// (keeps streamed buffers filled, runs fades, frees finished sounds, refills
// synthesized voices) and the "ah synth starter thread" (turns queued
// synthesized sounds into playing voices).
//
// Every operation is static and safe without a device: it then does
// nothing or returns 0 (FindSound returns -1). Ids are positive and handed
// out in order from 1; 0 means no sound.
//
// Locks: the table lock (the manager's) before the synth voice lock; the
// synth queue lock before the voice lock; the table and queue locks are
// never held together. The device's own lock is a leaf below all of them.
#include <atomic>
#include <memory>

#include "core/math/types.h"
#include "core/sys/threads.h"

struct PlatformWindow;
struct SoundEntry;
struct SoundWaveFormat;
class MusicChannel;
class SampleGenerator;
class SoundSample;
class SoundStream;

// Gate 3D sounds, synthesized sounds and listener updates / streamed music.
extern std::atomic<bool> g_SoundEffectsEnabled;
extern std::atomic<bool> g_SoundMusicEnabled;

class SoundManager {
public:
    // Opens the sound device on the window and starts the sound threads;
    // false when there is no sound (the game then runs silent). True at once
    // while running.
    static bool Init(PlatformWindow* window);
    // Stops the threads, frees every sound and closes the device; does
    // nothing when Init never succeeded.
    static void Shutdown();
    static bool HasDevice();
    static void SetEffectsEnabled(bool enabled);
    static void SetMusicEnabled(bool enabled);
    // Deferred listener position and orientation (top is (0, 0, 1)).
    static void SetListener(const Vector3& position, const Vector3& front);
    // Applies every deferred 3D setting.
    static void CommitListener();

    // False while PlayStream would refuse every stream: no device, the
    // music option off, or the debug state "sound" off.
    static bool CanPlayStreams();
    // A streamed 2D sound through the owner's buffer format; the stream
    // passes to the manager when the id is not 0.
    static int PlayStream(SoundStream* stream, MusicChannel* owner, bool loop, int loopStart, int volume);
    // A 3D sound in a pooled buffer.
    static int PlaySound3D(SoundStream* stream, SoundSample* sample, const Vector3& position, const Vector3& velocity,
                           bool loop);
    // A synthesized stream in a pooled buffer.
    static int PlaySynthAt(SoundStream* stream, const Vector3& position);
    // Queues a synthesized sound for the starter thread; the generator
    // passes to the manager (it is deleted at once when it cannot play).
    static void PlaySynth(SampleGenerator* generator, const Vector3& position);
    // The sound's index in the table, or -1.
    static int FindSound(int id);
    static bool SoundExists(int id);
    // Stops and rewinds.
    static void StopSound(int id);
    // Stops, releases and deletes the entry and its stream.
    static void FreeSound(int id);
    static void FadeOutSound(int id);
    static void SetVolume(int id, int volume);
    // Deferred 3D position.
    static void SetSoundPosition(int id, const Vector3& position);

    // --- Inspection and stepping for tests --------------------------------------
    // With manual threads set before Init, no worker thread is started and
    // the test runs their passes itself.
    static void SetManualThreadsForTests(bool manual);
    static void RunSoundThreadPass(float dt);
    static void RunSynthStarterPass();
    static int SoundCount();
    // The entry at a table index (null when out of range). Only while no
    // sound thread runs.
    static SoundEntry* GetEntry(int index);
    static int ActiveVoiceCount();
    static int QueuedSynthCount();
    static int NextSoundId();
    static int PoolSlotsInUse();

private:
    SoundManager();
    ~SoundManager();
    SoundManager(const SoundManager&) = delete;
    SoundManager& operator=(const SoundManager&) = delete;

    static bool SetUpPrimaryBuffer();
    static bool SetUp3DListener();
    static void SoundThreadProc(Thread* thread, void* user);
    static void SynthStarterThreadProc(Thread* thread, void* user);
    static void StartSynth(SampleGenerator* generator, const Vector3& position);
    static void UpdateSynthVoices();

    SoundEntry* NewEntry();
    void DiscardNewestEntry(SoundEntry* entry);
    SoundEntry* ConstructSoundBuffer(MusicChannel* channel);
    SoundEntry* ConstructSoundBuffer(SoundSample* sample);
    SoundEntry* ConstructSoundBuffer();
    SoundEntry* Construct3DEntry(const SoundWaveFormat& format);
    int FindSoundLocked(int id);
    void StopSoundLocked(int id);
    void FreeSoundLocked(int id);
    void SoundThreadPass(float dt);
    void UpdateSounds(float dt);
    void FreeFinishedSounds();

    CriticalSection m_tableLock;
    std::unique_ptr<Thread> m_soundThread;
};

extern SoundManager* g_SoundManager;
