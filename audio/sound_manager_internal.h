#pragma once
// The sound manager's process-wide state, shared by its source files.
#include <atomic>
#include <deque>
#include <list>
#include <memory>
#include <vector>

#include "audio/sound_entry.h"
#include "core/sys/threads.h"
#include "platform/sound.h"

constexpr int kSoundPoolSize = 60;
constexpr int kMaxQueuedSynths = 16;
constexpr int kMaxSynthVoices = 8;
constexpr int kSynthVoiceSamples = 7168;
constexpr int kSynthPrefillBytes = 5376;

struct SoundGlobals {
    // Set by Init before any thread starts and cleared by Shutdown after
    // they stopped; atomic because every thread checks it.
    std::atomic<PlatformSoundDevice*> device{nullptr};
    PlatformSoundListener* listener = nullptr;
    SoundListenerParams listenerParams;

    // Guarded by the table lock.
    SoundBufferDesc poolDesc;
    SoundWaveFormat poolFormat;
    Sound3DBufferParams template3d;
    BufferSlot pool[kSoundPoolSize];
    std::vector<SoundEntry*> table;
    std::vector<int> ids;
    int nextId = 1;
    std::vector<SoundEntry*> finished;

    // The synth queue and its lock; the count is read without the lock.
    CriticalSection queueLock;
    std::deque<SynthRequest> queue;
    std::atomic<int> queueCount{0};

    // The playing voices and their lock.
    CriticalSection voiceLock;
    std::list<SynthVoice> voices;
    std::atomic<int> voiceCount{0};

    std::unique_ptr<Thread> starterThread;
    bool manualThreads = false;
};

extern SoundGlobals g_Sound;

// Fills a voice's ring from its write position up to the play cursor (or
// `forcedBytes` bytes when not 0); the bytes requested, 0 when it skipped.
int WriteSynthRing(SynthVoice& voice, int forcedBytes);
// Stops nothing: releases the voice's buffers and deletes its generator.
void DestroySynthVoice(SynthVoice& voice);
