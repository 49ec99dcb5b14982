#pragma once
// The records of the sound manager: one playing sound, one pooled buffer,
// one queued synthesized sound and one playing synthesized voice.
#include <cstdint>
#include <memory>

#include "core/math/types.h"
#include "platform/sound.h"

class SampleGenerator;
class SoundStream;

// Streamed sounds play through a ring of this many bytes, written in halves.
constexpr uint32_t kStreamRingBytes = 100000;
constexpr uint32_t kStreamHalfBytes = 50000;

// One playing sound. Guarded by the sound table lock.
struct SoundEntry {
    PlatformSoundBuffer* buffer = nullptr;      // own buffer (2D) or the pooled one (3D)
    PlatformSound3DBuffer* buffer3d = nullptr;  // null for 2D streams
    SoundBufferDesc desc;
    Sound3DBufferParams params3d;
    int32_t id = 0;
    // PCM bytes still to be written into the ring; -1 once the silence
    // after the end has been written.
    int32_t remainingBytes = 0;
    bool streamed = false;  // longer than the ring
    bool playing = false;
    bool looping = false;
    int32_t loopStart = 0;  // sample frame a looping stream restarts at
    int32_t lastWritePosition = 0;
    uint32_t ringWritePosition = 0;
    int32_t poolSlot = -1;  // -1: the entry has its own buffer
    int32_t totalBytes = 0;
    bool firstFillPending = false;
    SoundStream* stream = nullptr;  // owned
    // The entry's own copy of its buffer format (desc.format points here),
    // so nothing depends on the channel or sample that started it.
    SoundWaveFormat format;
};

// One of the 60 pre-created 3D buffers.
struct BufferSlot {
    PlatformSoundBuffer* buffer = nullptr;
    bool inUse = false;
};

struct SynthRequest {
    std::unique_ptr<SampleGenerator> generator;
    Vector3 position{0.0f, 0.0f, 0.0f};
};

// A synthesized sound playing in its own small looping 3D buffer.
struct SynthVoice {
    std::unique_ptr<SampleGenerator> generator;
    PlatformSoundBuffer* buffer = nullptr;
    PlatformSound3DBuffer* buffer3d = nullptr;
    int32_t writePosition = 0;
    int32_t bufferBytes = 0;
    // Bytes still to be played after the generator finished.
    int32_t countdown = 0;
};
