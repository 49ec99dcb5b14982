#pragma once
// The in-memory sound device of the unit tests, behind platform/sound.h.
// Buffers hold their bytes, volumes, 3D settings (pending and applied) and
// reference counts; nothing plays by itself: the test moves the cursors,
// either directly or by letting buffers play for some bytes or seconds
// (looping buffers wrap, a one-shot that reaches its end stops with both
// cursors at 0, the write cursor runs a settable lead ahead of the play
// cursor). Failures of the device calls can be armed. Any thread may call in.
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/sound.h"

// Back to a machine with a working device: every object still alive is
// freed (handles held by code under test become invalid), no failure
// armed, write lead 1024 frames.
void FakeSoundReset();

// --- Failures -----------------------------------------------------------------
void FakeSoundFailDevice(bool fail);            // PlatformSoundCreateDevice
void FakeSoundFailCooperativeLevel(bool fail);  // PlatformSoundSetCooperativeLevel
void FakeSoundFailPrimaryFormat(bool fail);     // PlatformSoundSetFormat
void FakeSoundFailListener(bool fail);          // PlatformSoundQueryListener
// PlatformSoundCreateBuffer fails while the predicate returns true for the
// description (null: never).
void FakeSoundSetCreateFilter(std::function<bool(const SoundBufferDesc&)> fail);
// The next `count` PlatformSoundLock calls fail.
void FakeSoundFailLocks(int count);

// --- What exists -----------------------------------------------------------------
int FakeSoundDeviceCount();
// Live secondary buffers, oldest first.
std::vector<PlatformSoundBuffer*> FakeSoundBuffers();
int FakeSoundBuffersCreated();  // secondary buffers ever created since the reset

struct FakeSoundBufferInfo {
    SoundBufferDesc desc;  // desc.format points at `format` below
    SoundWaveFormat format;
    int references = 0;
    bool playing = false;
    bool looping = false;
    uint32_t play = 0;
    uint32_t write = 0;
    int32_t volume = 0;
    Sound3DBufferParams pending3d;
    Sound3DBufferParams applied3d;
    int locks = 0;  // successful Lock calls
    int plays = 0;  // Play calls
    std::vector<uint8_t> bytes;
};
// False when the handle is not a live buffer.
bool FakeSoundGetBuffer(const void* handle, FakeSoundBufferInfo* out);

// --- Cursors -----------------------------------------------------------------------
void FakeSoundSetCursors(PlatformSoundBuffer* buffer, uint32_t play, uint32_t write);
// How far the write cursor runs ahead of the play cursor while playing.
void FakeSoundSetWriteLeadFrames(uint32_t frames);
// A playing buffer plays `bytes` more bytes (block aligned).
void FakeSoundAdvance(PlatformSoundBuffer* buffer, uint32_t bytes);
// Every playing buffer plays for `seconds` at its own byte rate.
void FakeSoundAdvanceAll(double seconds);
// Writes bytes into a buffer as if an earlier lock had (wrapping at its end).
void FakeSoundPoke(PlatformSoundBuffer* buffer, uint32_t offset, const std::vector<uint8_t>& bytes);

// --- Primary buffer and listener ---------------------------------------------------
SoundWaveFormat FakeSoundPrimaryFormat();  // the last format set
bool FakeSoundGetListener(SoundListenerParams* pending, SoundListenerParams* applied);
int FakeSoundCommitCount();
