// The Linux sound device: the software mixer (sound_mixer.h) feeding an SDL2
// audio device opened at 44100 Hz, 16-bit stereo. Handles are the mixer's
// own objects: a buffer, its 3D interface and (for a primary buffer) its
// listener interface are the same object with one reference count.
#include <SDL.h>

#include <memory>

#include "platform/sdl/sound_mixer.h"
#include "platform/sound.h"

// Plays the mixer's output through SDL and forwards the game's sound calls to that mixer. Once a
// device is created, SDL's audio thread keeps calling AudioCallback, which has the mixer fill each
// block. Buffer, 3D and listener calls turn their handle back into a mixer buffer with B, find its
// mixer with M and pass the call on; a null handle gives false or null, or does nothing in a
// release. Each successful query adds a reference that needs its own release. Buffer calls use the
// device's mixer, so they must come before PlatformSoundReleaseDevice.
struct PlatformSoundDevice {
    SoundMixer mixer;
    // SDL never gives out 0 for an opened device, so 0 marks failure.
    SDL_AudioDeviceID id = 0;
};

namespace {

// Frames per callback: 1024 at 44100 Hz is about 23 ms of sound. A larger block delays new sounds,
// a smaller one leaves less time to mix.
constexpr int kCallbackFrames = 1024;

// The three handle types are just different names for one address, so these casts hold only for
// pointers that came from the mixer's CreateBuffer.
SoundMixer::Buffer* B(PlatformSoundBuffer* h) { return reinterpret_cast<SoundMixer::Buffer*>(h); }
SoundMixer::Buffer* B(PlatformSound3DBuffer* h) { return reinterpret_cast<SoundMixer::Buffer*>(h); }
SoundMixer::Buffer* B(PlatformSoundListener* h) { return reinterpret_cast<SoundMixer::Buffer*>(h); }
SoundMixer* M(SoundMixer::Buffer* b) { return SoundMixer::OwnerOf(b); }

// Runs on SDL's audio thread, alongside the game's calls into the same mixer.
void AudioCallback(void* user, Uint8* stream, int length) {
    auto* device = static_cast<PlatformSoundDevice*>(user);
    // SDL gives the length in bytes, and a frame is two 16-bit samples, 4 bytes: 4096 bytes are
    // 1024 frames.
    device->mixer.MixS16(reinterpret_cast<int16_t*>(stream), length / 4);
}

}  // namespace

PlatformSoundDevice* PlatformSoundCreateDevice() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;
    // Owned here until the end, so a failed open frees it. The callback keeps the raw address,
    // which stays valid because release() does not move the object.
    auto device = std::make_unique<PlatformSoundDevice>();
    SDL_AudioSpec want{};
    SDL_AudioSpec have{};
    want.freq = SoundMixer::kOutputRate;
    want.format = AUDIO_S16SYS;
    want.channels = SoundMixer::kOutputChannels;
    want.samples = kCallbackFrames;
    want.callback = AudioCallback;
    want.userdata = device.get();
    // No allowed changes: SDL converts to whatever the hardware takes.
    device->id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device->id == 0) {
        // Undoes the initialisation above, as SDL counts them.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    // SDL opens audio devices paused; the callback starts from here, with the device fully set up.
    SDL_PauseAudioDevice(device->id, 0);
    // The handle is the game's until PlatformSoundReleaseDevice.
    return device.release();
}

// There is no level to set, so any device succeeds.
bool PlatformSoundSetCooperativeLevel(PlatformSoundDevice* device, PlatformWindow*) { return device != nullptr; }

void PlatformSoundReleaseDevice(PlatformSoundDevice* device) {
    if (!device) return;
    // Waits for a callback in progress, so the mixer is no longer used.
    SDL_CloseAudioDevice(device->id);
    delete device;
    // Comes after the close and balances the SDL_InitSubSystem in PlatformSoundCreateDevice.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

PlatformSoundBuffer* PlatformSoundCreateBuffer(PlatformSoundDevice* device, const SoundBufferDesc& desc) {
    if (!device) return nullptr;
    return reinterpret_cast<PlatformSoundBuffer*>(device->mixer.CreateBuffer(desc));
}

// Gives back the same handle with one more reference. A primary buffer is refused.
PlatformSoundBuffer* PlatformSoundQueryBuffer8(PlatformSoundBuffer* buffer) {
    if (!buffer || M(B(buffer))->IsPrimary(B(buffer))) return nullptr;
    M(B(buffer))->AddRef(B(buffer));
    return buffer;
}

// Needs a secondary buffer that has 3D. The result is the same object, so the buffer and its 3D
// interface are each released once.
PlatformSound3DBuffer* PlatformSoundQuery3DBuffer(PlatformSoundBuffer* buffer) {
    if (!buffer || M(B(buffer))->IsPrimary(B(buffer)) || !M(B(buffer))->Has3D(B(buffer))) return nullptr;
    M(B(buffer))->AddRef(B(buffer));
    return reinterpret_cast<PlatformSound3DBuffer*>(buffer);
}

// The reverse of the 3D query: only a primary buffer with 3D has a listener.
PlatformSoundListener* PlatformSoundQueryListener(PlatformSoundBuffer* primary) {
    if (!primary || !M(B(primary))->IsPrimary(B(primary)) || !M(B(primary))->Has3D(B(primary))) return nullptr;
    M(B(primary))->AddRef(B(primary));
    return reinterpret_cast<PlatformSoundListener*>(primary);
}

// The three release functions drop one reference each on the same shared count, so their order
// among themselves does not matter.
void PlatformSoundReleaseBuffer(PlatformSoundBuffer* buffer) {
    if (buffer) M(B(buffer))->Release(B(buffer));
}
void PlatformSoundRelease3DBuffer(PlatformSound3DBuffer* buffer3d) {
    if (buffer3d) M(B(buffer3d))->Release(B(buffer3d));
}
void PlatformSoundReleaseListener(PlatformSoundListener* listener) {
    if (listener) M(B(listener))->Release(B(listener));
}

bool PlatformSoundSetFormat(PlatformSoundBuffer* primary, const SoundWaveFormat& format) {
    return primary && M(B(primary))->SetFormat(B(primary), format);
}
bool PlatformSoundSetCurrentPosition(PlatformSoundBuffer* buffer, uint32_t bytes) {
    return buffer && M(B(buffer))->SetCurrentPosition(B(buffer), bytes);
}
// Both pointers are passed on as given, while the volume and status getters refuse a null output
// themselves.
bool PlatformSoundGetCurrentPosition(PlatformSoundBuffer* buffer, uint32_t* play, uint32_t* write) {
    return buffer && M(B(buffer))->GetCurrentPosition(B(buffer), play, write);
}
bool PlatformSoundSetVolume(PlatformSoundBuffer* buffer, int32_t volume) {
    return buffer && M(B(buffer))->SetVolume(B(buffer), volume);
}
bool PlatformSoundGetVolume(PlatformSoundBuffer* buffer, int32_t* volume) {
    return buffer && volume && M(B(buffer))->GetVolume(B(buffer), volume);
}
bool PlatformSoundGetStatus(PlatformSoundBuffer* buffer, uint32_t* status) {
    return buffer && status && M(B(buffer))->GetStatus(B(buffer), status);
}
// Has the shape of DirectSound's Lock, where a range running past the end wraps round and comes
// back as a second part. Both parts are handed back through PlatformSoundUnlock.
bool PlatformSoundLock(PlatformSoundBuffer* buffer, uint32_t offset, uint32_t bytes, void** part1, uint32_t* bytes1,
                       void** part2, uint32_t* bytes2, uint32_t flags) {
    return buffer && M(B(buffer))->Lock(B(buffer), offset, bytes, part1, bytes1, part2, bytes2, flags);
}
bool PlatformSoundUnlock(PlatformSoundBuffer* buffer, void* part1, uint32_t bytes1, void* part2, uint32_t bytes2) {
    return buffer && M(B(buffer))->Unlock(B(buffer), part1, bytes1, part2, bytes2);
}
bool PlatformSoundPlay(PlatformSoundBuffer* buffer, uint32_t flags) {
    return buffer && M(B(buffer))->Play(B(buffer), flags);
}
bool PlatformSoundStop(PlatformSoundBuffer* buffer) { return buffer && M(B(buffer))->Stop(B(buffer)); }

bool PlatformSound3DGetAllParameters(PlatformSound3DBuffer* buffer3d, Sound3DBufferParams* out) {
    return buffer3d && out && M(B(buffer3d))->Get3D(B(buffer3d), out);
}
// The apply value goes to the mixer unchanged, here and in the setters below;
// PlatformSoundListenerCommitDeferredSettings commits what was deferred.
bool PlatformSound3DSetAllParameters(PlatformSound3DBuffer* buffer3d, const Sound3DBufferParams& params,
                                     Sound3DApply apply) {
    return buffer3d && M(B(buffer3d))->Set3D(B(buffer3d), params, apply);
}
bool PlatformSound3DSetPosition(PlatformSound3DBuffer* buffer3d, const Vector3& position, Sound3DApply apply) {
    return buffer3d && M(B(buffer3d))->Set3DPosition(B(buffer3d), position, apply);
}
bool PlatformSound3DSetMode(PlatformSound3DBuffer* buffer3d, uint32_t mode, Sound3DApply apply) {
    return buffer3d && M(B(buffer3d))->Set3DMode(B(buffer3d), mode, apply);
}
bool PlatformSound3DSetMinDistance(PlatformSound3DBuffer* buffer3d, float distance, Sound3DApply apply) {
    return buffer3d && M(B(buffer3d))->Set3DMinDistance(B(buffer3d), distance, apply);
}
bool PlatformSound3DSetMaxDistance(PlatformSound3DBuffer* buffer3d, float distance, Sound3DApply apply) {
    return buffer3d && M(B(buffer3d))->Set3DMaxDistance(B(buffer3d), distance, apply);
}

// The listener belongs to the mixer as a whole, so the handle serves only to find the mixer and is
// not passed on.
bool PlatformSoundListenerGetAllParameters(PlatformSoundListener* listener, SoundListenerParams* out) {
    return listener && out && M(B(listener))->GetListener(out);
}
bool PlatformSoundListenerSetAllParameters(PlatformSoundListener* listener, const SoundListenerParams& params,
                                           Sound3DApply apply) {
    return listener && M(B(listener))->SetListener(params, apply);
}
bool PlatformSoundListenerSetPosition(PlatformSoundListener* listener, const Vector3& position, Sound3DApply apply) {
    return listener && M(B(listener))->SetListenerPosition(position, apply);
}
bool PlatformSoundListenerSetOrientation(PlatformSoundListener* listener, const Vector3& front, const Vector3& top,
                                         Sound3DApply apply) {
    return listener && M(B(listener))->SetListenerOrientation(front, top, apply);
}
// Commits for the whole mixer, not for one buffer. The mixer call reports nothing back, so any
// non-null listener gives true.
bool PlatformSoundListenerCommitDeferredSettings(PlatformSoundListener* listener) {
    if (!listener) return false;
    M(B(listener))->CommitDeferredSettings();
    return true;
}
