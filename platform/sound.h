#pragma once
// The sound device, in DirectSound 8's model: one device object, a primary
// buffer that carries the output format and the 3D listener, and secondary
// buffers that the game fills through two-part locks while they play. Each
// function stands for one DirectSound call and keeps its meaning:
// cursors are block-aligned byte offsets, volumes are hundredths of a
// decibel (0 full, -10000 silent), 3D settings may be deferred until the
// listener commits them.
//
// Windows: DirectSound 8. Linux: our own software mixer on an SDL2 audio
// device. Unit tests: an in-memory device whose cursors the test moves
// (platform/fake/fake_sound.h). Without a device every create call fails and
// the game runs silent.
//
// Handles are reference counted like COM interfaces: a create or query hands
// out one reference, a release gives it back, and a buffer goes away (and
// stops) when its last reference is released.
#include <cstdint>

#include "core/math/types.h"

struct PlatformWindow;
struct PlatformSoundDevice;    // IDirectSound8
struct PlatformSoundBuffer;    // IDirectSoundBuffer / IDirectSoundBuffer8
struct PlatformSound3DBuffer;  // IDirectSound3DBuffer
struct PlatformSoundListener;  // IDirectSound3DListener

// WAVEFORMATEX. Only 16-bit PCM with one or two channels is played.
struct SoundWaveFormat {
    uint16_t formatTag = 1;  // WAVE_FORMAT_PCM
    uint16_t channels = 0;
    uint32_t samplesPerSec = 0;
    uint32_t avgBytesPerSec = 0;
    uint16_t blockAlign = 0;
    uint16_t bitsPerSample = 0;
    uint16_t extraSize = 0;
};

// The 16-bit PCM format with its derived fields filled.
inline SoundWaveFormat MakePcmFormat(int channels, int samplesPerSec) {
    SoundWaveFormat f;
    f.channels = static_cast<uint16_t>(channels);
    f.samplesPerSec = static_cast<uint32_t>(samplesPerSec);
    f.bitsPerSample = 16;
    f.blockAlign = static_cast<uint16_t>(channels * 2);
    f.avgBytesPerSec = f.samplesPerSec * f.blockAlign;
    return f;
}

// DSBCAPS_* buffer flags, with DirectSound's values.
constexpr uint32_t kSoundCapsPrimaryBuffer = 0x00000001;
constexpr uint32_t kSoundCapsStatic = 0x00000002;
constexpr uint32_t kSoundCapsLocHardware = 0x00000004;
constexpr uint32_t kSoundCapsLocSoftware = 0x00000008;
constexpr uint32_t kSoundCapsCtrl3D = 0x00000010;
constexpr uint32_t kSoundCapsCtrlFrequency = 0x00000020;
constexpr uint32_t kSoundCapsCtrlPan = 0x00000040;
constexpr uint32_t kSoundCapsCtrlVolume = 0x00000080;
constexpr uint32_t kSoundCapsGlobalFocus = 0x00008000;
constexpr uint32_t kSoundCapsGetCurrentPosition2 = 0x00010000;
constexpr uint32_t kSoundCapsMute3DAtMaxDistance = 0x00020000;

// DS3DALG_*: how a 3D buffer is rendered (every one is plain panning in the
// software mixer).
enum class Sound3DAlgorithm { Default, NoVirtualization, HrtfFull, HrtfLight };

// DSBUFFERDESC.
struct SoundBufferDesc {
    uint32_t size = 36;
    uint32_t flags = 0;
    uint32_t bufferBytes = 0;
    uint32_t reserved = 0;
    const SoundWaveFormat* format = nullptr;
    Sound3DAlgorithm algorithm = Sound3DAlgorithm::Default;
};

// Lock flags (DSBLOCK_*), play flags (DSBPLAY_*) and status bits
// (DSBSTATUS_*).
constexpr uint32_t kSoundLockFromWriteCursor = 0x1;
constexpr uint32_t kSoundLockEntireBuffer = 0x2;
constexpr uint32_t kSoundPlayLooping = 0x1;
constexpr uint32_t kSoundStatusPlaying = 0x1;
constexpr uint32_t kSoundStatusLooping = 0x4;

constexpr int32_t kSoundVolumeMax = 0;       // DSBVOLUME_MAX
constexpr int32_t kSoundVolumeMin = -10000;  // DSBVOLUME_MIN

// When a 3D setting takes effect (DS3D_IMMEDIATE / DS3D_DEFERRED).
enum class Sound3DApply { Immediate, Deferred };

// DS3DMODE_*.
constexpr uint32_t kSound3DModeNormal = 0;
constexpr uint32_t kSound3DModeHeadRelative = 1;
constexpr uint32_t kSound3DModeDisable = 2;

// DS3DBUFFER.
struct Sound3DBufferParams {
    uint32_t size = 64;
    Vector3 position{0.0f, 0.0f, 0.0f};
    Vector3 velocity{0.0f, 0.0f, 0.0f};
    uint32_t insideConeAngle = 360;
    uint32_t outsideConeAngle = 360;
    Vector3 coneOrientation{0.0f, 0.0f, 1.0f};
    int32_t coneOutsideVolume = 0;
    float minDistance = 1.0f;
    float maxDistance = 1000000000.0f;
    uint32_t mode = kSound3DModeNormal;
};

// DS3DLISTENER.
struct SoundListenerParams {
    uint32_t size = 64;
    Vector3 position{0.0f, 0.0f, 0.0f};
    Vector3 velocity{0.0f, 0.0f, 0.0f};
    Vector3 front{0.0f, 0.0f, 1.0f};
    Vector3 top{0.0f, 1.0f, 0.0f};
    float distanceFactor = 1.0f;
    float rolloffFactor = 1.0f;
    float dopplerFactor = 1.0f;
};

// --- Rules every device keeps ----------------------------------------------
// The formats a device plays (DirectSound's own limits): 16-bit PCM with one
// or two channels at 100 to 200000 Hz.
inline bool SoundFormatIsValid(const SoundWaveFormat& f) {
    return f.formatTag == 1 && f.bitsPerSample == 16 && (f.channels == 1 || f.channels == 2) &&
           f.blockAlign == f.channels * 2 && f.samplesPerSec >= 100 && f.samplesPerSec <= 200000;
}

// What CreateSoundBuffer accepts as a secondary buffer: a valid format, a
// size of 4 to 0x0FFFFFFF bytes in whole blocks, and mono only for a 3D
// buffer (it is positioned as one point).
inline bool SoundSecondaryDescIsValid(const SoundBufferDesc& desc) {
    if (!desc.format || !SoundFormatIsValid(*desc.format)) return false;
    const SoundWaveFormat& f = *desc.format;
    return desc.bufferBytes >= 4 && desc.bufferBytes <= 0x0FFFFFFF && desc.bufferBytes % f.blockAlign == 0 &&
           (!(desc.flags & kSoundCapsCtrl3D) || f.channels == 1);
}

// The volume control of a buffer (DirectSound's DSERR_CONTROLUNAVAIL
// otherwise): a volume inside DSBVOLUME_MIN..MAX on a buffer made with it.
inline bool SoundVolumeIsSettable(uint32_t flags, int32_t volume) {
    return (flags & kSoundCapsCtrlVolume) != 0 && volume <= kSoundVolumeMax && volume >= kSoundVolumeMin;
}

// A 3D or listener setting: the pending copy always takes it, the applied
// copy (what is heard) only when it is immediate; a commit copies the rest.
template <typename Params, typename Change>
void ApplySoundSetting(Params& pending, Params& applied, Sound3DApply apply, Change&& change) {
    change(pending);
    if (apply == Sound3DApply::Immediate) change(applied);
}

// --- Device --------------------------------------------------------------
// DirectSoundCreate8 on the default device; null when there is none.
PlatformSoundDevice* PlatformSoundCreateDevice();
// SetCooperativeLevel(window, DSSCL_PRIORITY).
bool PlatformSoundSetCooperativeLevel(PlatformSoundDevice* device, PlatformWindow* window);
// Release. Null is harmless.
void PlatformSoundReleaseDevice(PlatformSoundDevice* device);

// --- Buffers ---------------------------------------------------------------
// CreateSoundBuffer: a primary buffer (kSoundCapsPrimaryBuffer, size 0, no
// format) or a secondary buffer whose bytes start zeroed. Null on failure:
// a format other than 16-bit PCM with 1 or 2 channels, a 3D buffer that is
// not mono, a size that is not a whole number of blocks.
PlatformSoundBuffer* PlatformSoundCreateBuffer(PlatformSoundDevice* device, const SoundBufferDesc& desc);
// QueryInterface for IDirectSoundBuffer8, IDirectSound3DBuffer (buffers
// made with kSoundCapsCtrl3D) and IDirectSound3DListener (a primary buffer
// made with kSoundCapsCtrl3D). Each adds a reference; null when the buffer
// has no such interface.
PlatformSoundBuffer* PlatformSoundQueryBuffer8(PlatformSoundBuffer* buffer);
PlatformSound3DBuffer* PlatformSoundQuery3DBuffer(PlatformSoundBuffer* buffer);
PlatformSoundListener* PlatformSoundQueryListener(PlatformSoundBuffer* primary);
// Release of one reference. Null is harmless.
void PlatformSoundReleaseBuffer(PlatformSoundBuffer* buffer);
void PlatformSoundRelease3DBuffer(PlatformSound3DBuffer* buffer3d);
void PlatformSoundReleaseListener(PlatformSoundListener* listener);

// SetFormat of the primary buffer: the output format.
bool PlatformSoundSetFormat(PlatformSoundBuffer* primary, const SoundWaveFormat& format);
bool PlatformSoundSetCurrentPosition(PlatformSoundBuffer* buffer, uint32_t bytes);
// The play cursor (where the device is playing) and the write cursor (up
// to which the device has already taken data; writing is safe from here).
bool PlatformSoundGetCurrentPosition(PlatformSoundBuffer* buffer, uint32_t* play, uint32_t* write);
// Only for a buffer made with kSoundCapsCtrlVolume: DirectSound refuses
// the volume of any other (the pooled 3D buffers and the synth voices play
// at full volume). Volumes outside kSoundVolumeMin..Max are refused too.
bool PlatformSoundSetVolume(PlatformSoundBuffer* buffer, int32_t volume);
bool PlatformSoundGetVolume(PlatformSoundBuffer* buffer, int32_t* volume);
// kSoundStatus* bits.
bool PlatformSoundGetStatus(PlatformSoundBuffer* buffer, uint32_t* status);
// Lock of `bytes` bytes from `offset` (or the whole buffer with
// kSoundLockEntireBuffer): the first part runs to the buffer's end at most,
// the second (null, 0 when not needed) continues at its start. What is
// written becomes audible once Unlock is called with the same parts.
bool PlatformSoundLock(PlatformSoundBuffer* buffer, uint32_t offset, uint32_t bytes, void** part1, uint32_t* bytes1,
                       void** part2, uint32_t* bytes2, uint32_t flags);
bool PlatformSoundUnlock(PlatformSoundBuffer* buffer, void* part1, uint32_t bytes1, void* part2, uint32_t bytes2);
// Play from the current position; with kSoundPlayLooping it wraps at the
// end, else it stops there (a finished one-shot reports both cursors at 0).
bool PlatformSoundPlay(PlatformSoundBuffer* buffer, uint32_t flags);
bool PlatformSoundStop(PlatformSoundBuffer* buffer);

// --- 3D buffers ---------------------------------------------------------------
bool PlatformSound3DGetAllParameters(PlatformSound3DBuffer* buffer3d, Sound3DBufferParams* out);
bool PlatformSound3DSetAllParameters(PlatformSound3DBuffer* buffer3d, const Sound3DBufferParams& params,
                                     Sound3DApply apply);
bool PlatformSound3DSetPosition(PlatformSound3DBuffer* buffer3d, const Vector3& position, Sound3DApply apply);
bool PlatformSound3DSetMode(PlatformSound3DBuffer* buffer3d, uint32_t mode, Sound3DApply apply);
bool PlatformSound3DSetMinDistance(PlatformSound3DBuffer* buffer3d, float distance, Sound3DApply apply);
bool PlatformSound3DSetMaxDistance(PlatformSound3DBuffer* buffer3d, float distance, Sound3DApply apply);

// --- Listener -------------------------------------------------------------------
bool PlatformSoundListenerGetAllParameters(PlatformSoundListener* listener, SoundListenerParams* out);
bool PlatformSoundListenerSetAllParameters(PlatformSoundListener* listener, const SoundListenerParams& params,
                                           Sound3DApply apply);
bool PlatformSoundListenerSetPosition(PlatformSoundListener* listener, const Vector3& position, Sound3DApply apply);
bool PlatformSoundListenerSetOrientation(PlatformSoundListener* listener, const Vector3& front, const Vector3& top,
                                         Sound3DApply apply);
// Every deferred setting of the listener and of all 3D buffers takes effect
// at once.
bool PlatformSoundListenerCommitDeferredSettings(PlatformSoundListener* listener);
