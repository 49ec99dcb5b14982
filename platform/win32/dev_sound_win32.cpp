// The Windows sound device: DirectSound 8, one call per function. Handles
// are the interface pointers themselves (a buffer handle is an
// IDirectSoundBuffer, or an IDirectSoundBuffer8, whose first methods are the
// same).
#include <windows.h>
#include <mmsystem.h>
#include <dsound.h>

#include "platform/sound.h"
#include "platform/window.h"

namespace {

// Casts opaque handles to DirectSound interfaces and turns each HRESULT into a bool or a null
// handle, so a caller learns that a call failed but not why. Control starts with the device, then
// its cooperative level, then buffers made from it; 3D buffers and the listener are further
// interfaces queried from a buffer. No state is kept here: the game owns every handle it is given
// and releases each one itself. A null handle makes a call fail, or do nothing in the case of a
// release. Plain structs are copied to and from the DirectSound ones around the calls.
IDirectSound8* D(PlatformSoundDevice* h) { return reinterpret_cast<IDirectSound8*>(h); }
IDirectSoundBuffer* B(PlatformSoundBuffer* h) { return reinterpret_cast<IDirectSoundBuffer*>(h); }
IDirectSound3DBuffer* B3(PlatformSound3DBuffer* h) { return reinterpret_cast<IDirectSound3DBuffer*>(h); }
IDirectSound3DListener* L(PlatformSoundListener* h) { return reinterpret_cast<IDirectSound3DListener*>(h); }

// A deferred change is held by DirectSound until PlatformSoundListenerCommitDeferredSettings; an
// immediate one makes it recalculate the 3D mix at once.
DWORD Apply(Sound3DApply apply) { return apply == Sound3DApply::Deferred ? DS3D_DEFERRED : DS3D_IMMEDIATE; }

D3DVECTOR ToD3D(const Vector3& v) {
    D3DVECTOR out;
    out.x = v.x;
    out.y = v.y;
    out.z = v.z;
    return out;
}

Vector3 FromD3D(const D3DVECTOR& v) { return Vector3{v.x, v.y, v.z}; }

// Nothing is derived here, so the caller's fields must agree with each other. For 16-bit stereo
// PCM at 44100 Hz, blockAlign is 2 * 16 / 8 = 4 and avgBytesPerSec is 44100 * 4 = 176400.
WAVEFORMATEX ToWave(const SoundWaveFormat& f) {
    WAVEFORMATEX w{};
    w.wFormatTag = f.formatTag;
    w.nChannels = f.channels;
    w.nSamplesPerSec = f.samplesPerSec;
    w.nAvgBytesPerSec = f.avgBytesPerSec;
    w.nBlockAlign = f.blockAlign;
    w.wBitsPerSample = f.bitsPerSample;
    w.cbSize = f.extraSize;
    return w;
}

// A value outside the enumerators leaves the switch and gets the default algorithm too.
GUID Algorithm(Sound3DAlgorithm a) {
    switch (a) {
        case Sound3DAlgorithm::NoVirtualization: return DS3DALG_NO_VIRTUALIZATION;
        case Sound3DAlgorithm::HrtfFull: return DS3DALG_HRTF_FULL;
        case Sound3DAlgorithm::HrtfLight: return DS3DALG_HRTF_LIGHT;
        case Sound3DAlgorithm::Default: break;
    }
    return DS3DALG_DEFAULT;
}

// Cone angles are in degrees and the outside volume in hundredths of a decibel, passed on without
// conversion or range checks; DirectSound refuses bad values in SetAllParameters.
DS3DBUFFER ToD3D(const Sound3DBufferParams& p) {
    DS3DBUFFER d{};
    d.dwSize = sizeof(DS3DBUFFER);
    d.vPosition = ToD3D(p.position);
    d.vVelocity = ToD3D(p.velocity);
    d.dwInsideConeAngle = p.insideConeAngle;
    d.dwOutsideConeAngle = p.outsideConeAngle;
    d.vConeOrientation = ToD3D(p.coneOrientation);
    d.lConeOutsideVolume = p.coneOutsideVolume;
    d.flMinDistance = p.minDistance;
    d.flMaxDistance = p.maxDistance;
    d.dwMode = p.mode;
    return d;
}

DS3DLISTENER ToD3D(const SoundListenerParams& p) {
    DS3DLISTENER d{};
    d.dwSize = sizeof(DS3DLISTENER);
    d.vPosition = ToD3D(p.position);
    d.vVelocity = ToD3D(p.velocity);
    d.vOrientFront = ToD3D(p.front);
    d.vOrientTop = ToD3D(p.top);
    d.flDistanceFactor = p.distanceFactor;
    d.flRolloffFactor = p.rolloffFactor;
    d.flDopplerFactor = p.dopplerFactor;
    return d;
}

}  // namespace

// The null first argument picks the default playback device. The caller holds the one reference
// and gives it back through PlatformSoundReleaseDevice.
PlatformSoundDevice* PlatformSoundCreateDevice() {
    IDirectSound8* device = nullptr;
    if (FAILED(DirectSoundCreate8(nullptr, &device, nullptr))) return nullptr;
    return reinterpret_cast<PlatformSoundDevice*>(device);
}

bool PlatformSoundSetCooperativeLevel(PlatformSoundDevice* device, PlatformWindow* window) {
    if (!device) return false;
    HWND hwnd = window ? static_cast<HWND>(PlatformWindowNativeHandle(window)) : nullptr;
    // DirectSound needs a window; without the game's own, the desktop stands in.
    if (!hwnd) hwnd = GetDesktopWindow();
    // Priority level is what lets PlatformSoundSetFormat change the primary buffer's format; at
    // the normal level DirectSound refuses that.
    return SUCCEEDED(D(device)->SetCooperativeLevel(hwnd, DSSCL_PRIORITY));
}

void PlatformSoundReleaseDevice(PlatformSoundDevice* device) {
    if (device) D(device)->Release();
}

PlatformSoundBuffer* PlatformSoundCreateBuffer(PlatformSoundDevice* device, const SoundBufferDesc& desc) {
    if (!device) return nullptr;
    // Declared outside the if below because the description keeps a pointer to it, which must
    // still be valid when CreateSoundBuffer reads it.
    WAVEFORMATEX wave{};
    DSBUFFERDESC d{};
    d.dwSize = sizeof(DSBUFFERDESC);
    d.dwFlags = desc.flags;
    d.dwBufferBytes = desc.bufferBytes;
    d.dwReserved = 0;
    // A primary buffer must be described without a format, so a null one stays null in the
    // description; its format is set later by PlatformSoundSetFormat.
    if (desc.format) {
        wave = ToWave(*desc.format);
        d.lpwfxFormat = &wave;
    }
    d.guid3DAlgorithm = Algorithm(desc.algorithm);
    IDirectSoundBuffer* buffer = nullptr;
    if (FAILED(D(device)->CreateSoundBuffer(&d, &buffer, nullptr))) return nullptr;
    return reinterpret_cast<PlatformSoundBuffer*>(buffer);
}

// QueryInterface adds a reference, so the result and the buffer passed in are two handles, each
// needing its own PlatformSoundReleaseBuffer.
PlatformSoundBuffer* PlatformSoundQueryBuffer8(PlatformSoundBuffer* buffer) {
    void* out = nullptr;
    if (!buffer || FAILED(B(buffer)->QueryInterface(IID_IDirectSoundBuffer8, &out))) return nullptr;
    return static_cast<PlatformSoundBuffer*>(out);
}

// Succeeds only for a buffer created with the 3D control flag. The result holds its own reference,
// released through PlatformSoundRelease3DBuffer.
PlatformSound3DBuffer* PlatformSoundQuery3DBuffer(PlatformSoundBuffer* buffer) {
    void* out = nullptr;
    if (!buffer || FAILED(B(buffer)->QueryInterface(IID_IDirectSound3DBuffer, &out))) return nullptr;
    return static_cast<PlatformSound3DBuffer*>(out);
}

// DirectSound offers the listener only on a primary buffer created with 3D control.
PlatformSoundListener* PlatformSoundQueryListener(PlatformSoundBuffer* primary) {
    void* out = nullptr;
    if (!primary || FAILED(B(primary)->QueryInterface(IID_IDirectSound3DListener, &out))) return nullptr;
    return static_cast<PlatformSoundListener*>(out);
}

void PlatformSoundReleaseBuffer(PlatformSoundBuffer* buffer) {
    if (buffer) B(buffer)->Release();
}
void PlatformSoundRelease3DBuffer(PlatformSound3DBuffer* buffer3d) {
    if (buffer3d) B3(buffer3d)->Release();
}
void PlatformSoundReleaseListener(PlatformSoundListener* listener) {
    if (listener) L(listener)->Release();
}

bool PlatformSoundSetFormat(PlatformSoundBuffer* primary, const SoundWaveFormat& format) {
    if (!primary) return false;
    WAVEFORMATEX wave = ToWave(format);
    return SUCCEEDED(B(primary)->SetFormat(&wave));
}

// The offset is in bytes, not samples, and should fall on a whole sample block: with a blockAlign
// of 4, 400 is a block start and 402 is not.
bool PlatformSoundSetCurrentPosition(PlatformSoundBuffer* buffer, uint32_t bytes) {
    return buffer && SUCCEEDED(B(buffer)->SetCurrentPosition(bytes));
}

// Either output may be null. The stretch from the play to the write position is already committed
// to the hardware, so new data belongs at or after the write position.
bool PlatformSoundGetCurrentPosition(PlatformSoundBuffer* buffer, uint32_t* play, uint32_t* write) {
    DWORD p = 0, w = 0;
    if (!buffer || FAILED(B(buffer)->GetCurrentPosition(&p, &w))) return false;
    if (play) *play = p;
    if (write) *write = w;
    return true;
}

// Volume is attenuation in hundredths of a decibel, from 0 (unchanged) down to -10000 (silence);
// -600 is 6 dB quieter. The buffer needs the volume control flag.
bool PlatformSoundSetVolume(PlatformSoundBuffer* buffer, int32_t volume) {
    return buffer && SUCCEEDED(B(buffer)->SetVolume(volume));
}

bool PlatformSoundGetVolume(PlatformSoundBuffer* buffer, int32_t* volume) {
    LONG v = 0;
    if (!buffer || !volume || FAILED(B(buffer)->GetVolume(&v))) return false;
    *volume = v;
    return true;
}

// The result is a set of DSBSTATUS bits, so test single bits instead of comparing the whole value.
bool PlatformSoundGetStatus(PlatformSoundBuffer* buffer, uint32_t* status) {
    DWORD s = 0;
    if (!buffer || !status || FAILED(B(buffer)->GetStatus(&s))) return false;
    *status = s;
    return true;
}

// The locked range may wrap round the buffer's end and then comes back in two parts. In a
// 1000-byte buffer, offset 800 with 300 bytes gives 200 bytes at 800 and 100 bytes at the start.
// Without a wrap the second part is null with size 0. The outputs other than part1 may be null,
// and those are written only on success.
bool PlatformSoundLock(PlatformSoundBuffer* buffer, uint32_t offset, uint32_t bytes, void** part1, uint32_t* bytes1,
                       void** part2, uint32_t* bytes2, uint32_t flags) {
    if (!buffer) return false;
    DWORD n1 = 0, n2 = 0;
    void* p2 = nullptr;
    if (FAILED(B(buffer)->Lock(offset, bytes, part1, &n1, &p2, &n2, flags))) return false;
    if (bytes1) *bytes1 = n1;
    if (part2) *part2 = p2;
    if (bytes2) *bytes2 = n2;
    return true;
}

// Takes the pointers that PlatformSoundLock gave, with the number of bytes really written to each
// part.
bool PlatformSoundUnlock(PlatformSoundBuffer* buffer, void* part1, uint32_t bytes1, void* part2, uint32_t bytes2) {
    return buffer && SUCCEEDED(B(buffer)->Unlock(part1, bytes1, part2, bytes2));
}

// Playback starts at the current position, so rewind with PlatformSoundSetCurrentPosition to hear
// a sound from its beginning. The zeros are a reserved argument and the voice priority.
bool PlatformSoundPlay(PlatformSoundBuffer* buffer, uint32_t flags) {
    return buffer && SUCCEEDED(B(buffer)->Play(0, 0, flags));
}

// Stopping does not rewind: a later PlatformSoundPlay goes on from the same place.
bool PlatformSoundStop(PlatformSoundBuffer* buffer) { return buffer && SUCCEEDED(B(buffer)->Stop()); }

bool PlatformSound3DGetAllParameters(PlatformSound3DBuffer* buffer3d, Sound3DBufferParams* out) {
    if (!buffer3d || !out) return false;
    DS3DBUFFER d{};
    // DirectSound rejects the call unless the size is filled in beforehand, even though the struct
    // is only an output.
    d.dwSize = sizeof(DS3DBUFFER);
    if (FAILED(B3(buffer3d)->GetAllParameters(&d))) return false;
    out->position = FromD3D(d.vPosition);
    out->velocity = FromD3D(d.vVelocity);
    out->insideConeAngle = d.dwInsideConeAngle;
    out->outsideConeAngle = d.dwOutsideConeAngle;
    out->coneOrientation = FromD3D(d.vConeOrientation);
    out->coneOutsideVolume = d.lConeOutsideVolume;
    out->minDistance = d.flMinDistance;
    out->maxDistance = d.flMaxDistance;
    out->mode = d.dwMode;
    return true;
}

// Replaces the whole set at once. To change a few values, read the rest with
// PlatformSound3DGetAllParameters first.
bool PlatformSound3DSetAllParameters(PlatformSound3DBuffer* buffer3d, const Sound3DBufferParams& params,
                                     Sound3DApply apply) {
    if (!buffer3d) return false;
    DS3DBUFFER d = ToD3D(params);
    return SUCCEEDED(B3(buffer3d)->SetAllParameters(&d, Apply(apply)));
}

bool PlatformSound3DSetPosition(PlatformSound3DBuffer* buffer3d, const Vector3& p, Sound3DApply apply) {
    return buffer3d && SUCCEEDED(B3(buffer3d)->SetPosition(p.x, p.y, p.z, Apply(apply)));
}

bool PlatformSound3DSetMode(PlatformSound3DBuffer* buffer3d, uint32_t mode, Sound3DApply apply) {
    return buffer3d && SUCCEEDED(B3(buffer3d)->SetMode(mode, Apply(apply)));
}

// Closer than this distance the sound grows no louder; beyond it the sound fades.
bool PlatformSound3DSetMinDistance(PlatformSound3DBuffer* buffer3d, float distance, Sound3DApply apply) {
    return buffer3d && SUCCEEDED(B3(buffer3d)->SetMinDistance(distance, Apply(apply)));
}

// Past this distance the sound fades no further, which by itself does not make it silent.
bool PlatformSound3DSetMaxDistance(PlatformSound3DBuffer* buffer3d, float distance, Sound3DApply apply) {
    return buffer3d && SUCCEEDED(B3(buffer3d)->SetMaxDistance(distance, Apply(apply)));
}

bool PlatformSoundListenerGetAllParameters(PlatformSoundListener* listener, SoundListenerParams* out) {
    if (!listener || !out) return false;
    DS3DLISTENER d{};
    d.dwSize = sizeof(DS3DLISTENER);
    if (FAILED(L(listener)->GetAllParameters(&d))) return false;
    out->position = FromD3D(d.vPosition);
    out->velocity = FromD3D(d.vVelocity);
    out->front = FromD3D(d.vOrientFront);
    out->top = FromD3D(d.vOrientTop);
    out->distanceFactor = d.flDistanceFactor;
    out->rolloffFactor = d.flRolloffFactor;
    out->dopplerFactor = d.flDopplerFactor;
    return true;
}

bool PlatformSoundListenerSetAllParameters(PlatformSoundListener* listener, const SoundListenerParams& params,
                                           Sound3DApply apply) {
    if (!listener) return false;
    DS3DLISTENER d = ToD3D(params);
    return SUCCEEDED(L(listener)->SetAllParameters(&d, Apply(apply)));
}

bool PlatformSoundListenerSetPosition(PlatformSoundListener* listener, const Vector3& p, Sound3DApply apply) {
    return listener && SUCCEEDED(L(listener)->SetPosition(p.x, p.y, p.z, Apply(apply)));
}

// f points where the listener looks and t out of the top of the head. DirectSound bends t to a
// right angle with f if needed.
bool PlatformSoundListenerSetOrientation(PlatformSoundListener* listener, const Vector3& f, const Vector3& t,
                                         Sound3DApply apply) {
    return listener && SUCCEEDED(L(listener)->SetOrientation(f.x, f.y, f.z, t.x, t.y, t.z, Apply(apply)));
}

// Applies the deferred changes of the listener and of the 3D buffers together, with one
// recalculation instead of one per call.
bool PlatformSoundListenerCommitDeferredSettings(PlatformSoundListener* listener) {
    return listener && SUCCEEDED(L(listener)->CommitDeferredSettings());
}
