#pragma once
// The software mixer behind the Linux sound device: DirectSound's buffers
// (two-part locks, play and write cursors, looping and one-shot play,
// volume in hundredths of a decibel, 3D position with minimum and maximum
// distance, a listener with deferred settings) mixed into 44100 Hz stereo.
// It knows nothing of SDL: the device calls Mix from its audio callback,
// tests and benchmarks call it directly as their own output device.
//
// One lock guards everything and is a leaf: no other lock is ever taken
// while it is held, so any thread may call in at any time.
//
// Curves (DirectSound leaves them to the implementation):
//   volume    gain = 10^(mB / 2000); -10000 and below is silence.
//   distance  d = |source - listener|; gain 1 up to the minimum distance,
//             beyond it (min / d)^rolloff with d clamped at the maximum
//             distance (rolloff from the listener; 1 = real world, -6 dB per
//             doubling). With kSoundCapsMute3DAtMaxDistance a source beyond
//             the maximum distance is silent. A minimum distance of 0 or less
//             turns the distance gain off.
//   pan       equal power: the listener's right vector r = top x front
//             (left-handed, so top (0,0,1) gives r = (-f.y, f.x, 0));
//             p = v.r / |v| in [-1, 1], angle a = (p + 1) pi / 4,
//             left = cos a, right = sin a (a centred source gets 0.707 on
//             each side). A source at the listener is centred.
//   pitch     each buffer's own rate is resampled to 44100 Hz by linear
//             interpolation; Doppler and cones are not rendered.
//
// Cursors: the play cursor is where the last mixed block of the buffer
// began, the write cursor where the next one begins (the data between them
// has been taken). A one-shot that reaches its end stops with both at 0.
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/sound.h"

class SoundMixer {
public:
    static constexpr int kOutputRate = 44100;
    static constexpr int kOutputChannels = 2;

    struct Buffer;

    SoundMixer();
    ~SoundMixer();  // frees the buffers still referenced
    SoundMixer(const SoundMixer&) = delete;
    SoundMixer& operator=(const SoundMixer&) = delete;

    // Null when the description is not one DirectSound would accept (see
    // platform/sound.h). The new buffer holds one reference.
    Buffer* CreateBuffer(const SoundBufferDesc& desc);
    static SoundMixer* OwnerOf(const Buffer* buffer);
    void AddRef(Buffer* buffer);
    // Frees the buffer (it stops) with its last reference.
    void Release(Buffer* buffer);
    bool IsPrimary(const Buffer* buffer) const;
    bool Has3D(const Buffer* buffer) const;

    bool SetFormat(Buffer* primary, const SoundWaveFormat& format);
    bool SetCurrentPosition(Buffer* buffer, uint32_t bytes);
    bool GetCurrentPosition(Buffer* buffer, uint32_t* play, uint32_t* write);
    bool SetVolume(Buffer* buffer, int32_t volume);
    bool GetVolume(Buffer* buffer, int32_t* volume);
    bool GetStatus(Buffer* buffer, uint32_t* status);
    // The parts point into a copy of the buffer that Unlock writes back
    // under the lock, so the mixer never reads bytes that are being written.
    // One lock at a time per buffer.
    bool Lock(Buffer* buffer, uint32_t offset, uint32_t bytes, void** part1, uint32_t* bytes1, void** part2,
              uint32_t* bytes2, uint32_t flags);
    bool Unlock(Buffer* buffer, void* part1, uint32_t bytes1, void* part2, uint32_t bytes2);
    bool Play(Buffer* buffer, uint32_t flags);
    bool Stop(Buffer* buffer);

    bool Get3D(Buffer* buffer, Sound3DBufferParams* out);
    bool Set3D(Buffer* buffer, const Sound3DBufferParams& params, Sound3DApply apply);
    bool Set3DPosition(Buffer* buffer, const Vector3& position, Sound3DApply apply);
    bool Set3DMode(Buffer* buffer, uint32_t mode, Sound3DApply apply);
    bool Set3DMinDistance(Buffer* buffer, float distance, Sound3DApply apply);
    bool Set3DMaxDistance(Buffer* buffer, float distance, Sound3DApply apply);

    bool GetListener(SoundListenerParams* out);
    bool SetListener(const SoundListenerParams& params, Sound3DApply apply);
    bool SetListenerPosition(const Vector3& position, Sound3DApply apply);
    bool SetListenerOrientation(const Vector3& front, const Vector3& top, Sound3DApply apply);
    void CommitDeferredSettings();

    // Mixes `frames` frames of every playing buffer into out (interleaved
    // stereo, overwritten) and moves the cursors on.
    void Mix(float* out, int frames);
    // The same, clamped to 16 bits. One caller at a time (the device's
    // audio callback): it mixes through a scratch block of its own.
    void MixS16(int16_t* out, int frames);

    // The left and right gains the next Mix gives a buffer (tests).
    bool GetGains(Buffer* buffer, float* left, float* right);
    int BufferCount();

private:
    void ComputeGains(const Buffer& buffer, float* left, float* right) const;
    void MixBuffer(Buffer& buffer, float* out, int frames);

    std::mutex m_lock;
    std::vector<std::unique_ptr<Buffer>> m_buffers;
    SoundListenerParams m_listenerPending;
    SoundListenerParams m_listenerApplied;
    std::vector<float> m_floatScratch;
};

// gain = 10^(mB / 2000), 0 at -10000 and below, 1 at 0 and above.
float SoundVolumeToGain(int32_t volume);
