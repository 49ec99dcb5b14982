// The in-memory sound device (see fake_sound.h). One mutex guards all of it
// and is a leaf. Locks hand out a copy that Unlock writes back, as the real
// mixer does, so tests may read buffers while the code under test writes.
#include "platform/fake/fake_sound.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>

namespace {

// Stands for a device, a primary buffer or a secondary buffer, told apart by the two flags. Its
// address is the handle given out, and the 3D buffer and listener interfaces are that same address
// under another type, so one reference count covers them.
struct FakeObject {
    bool primary = false;
    bool isDevice = false;
    int refs = 1;
    FakeSoundBufferInfo info;
    std::vector<uint8_t> staging;
    bool locked = false;
};

// The listener settings sit here and not in an object, so all listener handles read and change the
// same pair. A commit copies pending to applied.
struct FakeState {
    std::vector<std::unique_ptr<FakeObject>> objects;  // devices, primaries and buffers
    bool failDevice = false;
    bool failCooperative = false;
    bool failFormat = false;
    bool failListener = false;
    std::function<bool(const SoundBufferDesc&)> createFilter;
    int failLocks = 0;
    int created = 0;
    uint32_t leadFrames = 1024;
    SoundWaveFormat primaryFormat;
    SoundListenerParams pending;
    SoundListenerParams applied;
    int commits = 0;
};

// The mutex is not recursive. Find, FindBuffer, SetLead and AdvanceLocked expect it to be held
// already, while ReleaseObject, With3D, Change3D and ChangeListener take it themselves and must be
// called without it.
std::mutex g_mutex;
FakeState& State() {
    static FakeState* state = new FakeState;  // outlives every static destructor
    return *state;
}

// Compares addresses without following the handle, so null or a handle already released is simply
// not found, as long as no new object has taken that address.
FakeObject* Find(const void* handle) {
    for (auto& o : State().objects)
        if (o.get() == handle) return o.get();
    return nullptr;
}

// Finds secondary buffers only; a device or primary gives null, so those cannot be played, locked
// or positioned.
FakeObject* FindBuffer(const void* handle) {
    FakeObject* o = Find(handle);
    return o && !o->isDevice && !o->primary ? o : nullptr;
}

void ReleaseObject(const void* handle) {
    std::lock_guard<std::mutex> lock(g_mutex);
    auto& objs = State().objects;
    for (auto it = objs.begin(); it != objs.end(); ++it) {
        if (it->get() != handle) continue;
        // Other holders keep the object alive. At 0 the erase frees it and invalidates the
        // iterator, so the return must follow at once.
        if (--(*it)->refs <= 0) objs.erase(it);
        return;
    }
}

// The size of one frame in bytes. The fallback of 1 keeps the callers' modulo from dividing by
// zero when no format is set.
uint32_t Align(const FakeObject& o) { return o.info.format.blockAlign ? o.info.format.blockAlign : 1; }

// Puts the write cursor ahead of play while playing, and level with it when stopped. With 1024
// lead frames of 4 bytes, play 6000 and size 8192, 6000 + 4096 = 10096 wraps to 1904.
void SetLead(FakeObject& o) {
    const uint32_t size = o.info.desc.bufferBytes;
    o.info.write = o.info.playing ? (o.info.play + State().leadFrames * Align(o)) % size : o.info.play;
}

// Moves play by whole frames, dropping the rest. From 900 in a 1000-byte buffer, 300 bytes reach
// 1200: a looping buffer goes on at 200, another stops with both cursors at 0. Landing exactly on
// the end counts as reaching it.
void AdvanceLocked(FakeObject& o, uint64_t bytes) {
    if (!o.info.playing) return;
    const uint32_t size = o.info.desc.bufferBytes;
    bytes -= bytes % Align(o);
    const uint64_t pos = o.info.play + bytes;
    if (pos >= size && !o.info.looping) {
        o.info.playing = false;
        o.info.play = o.info.write = 0;
        return;
    }
    o.info.play = static_cast<uint32_t>(pos % size);
    SetLead(o);
}

// Runs fn on a live secondary buffer created with 3D control, with the mutex held, and tells
// whether it ran. fn must not call the public functions, which lock again.
template <typename Fn>
bool With3D(const void* handle, Fn&& fn) {
    std::lock_guard<std::mutex> lock(g_mutex);
    FakeObject* o = FindBuffer(handle);
    if (!o || !(o->info.desc.flags & kSoundCapsCtrl3D)) return false;
    fn(*o);
    return true;
}

template <typename Change>
bool Change3D(const void* handle, Sound3DApply apply, Change&& change) {
    return With3D(handle, [&](FakeObject& o) { ApplySoundSetting(o.info.pending3d, o.info.applied3d, apply, change); });
}

// Like Change3D, but it changes the shared settings in State; the handle only has to belong to a
// live object.
template <typename Change>
bool ChangeListener(const void* handle, Sound3DApply apply, Change&& change) {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!Find(handle)) return false;
    ApplySoundSetting(State().pending, State().applied, apply, change);
    return true;
}

}  // namespace

// --- Test controls -------------------------------------------------------------

void FakeSoundReset() {
    std::lock_guard<std::mutex> lock(g_mutex);
    // Frees all objects whatever their reference counts, so handles kept from before are no longer
    // found.
    State() = FakeState();
}

void FakeSoundFailDevice(bool fail) {
    std::lock_guard<std::mutex> lock(g_mutex);
    State().failDevice = fail;
}
void FakeSoundFailCooperativeLevel(bool fail) {
    std::lock_guard<std::mutex> lock(g_mutex);
    State().failCooperative = fail;
}
void FakeSoundFailPrimaryFormat(bool fail) {
    std::lock_guard<std::mutex> lock(g_mutex);
    State().failFormat = fail;
}
void FakeSoundFailListener(bool fail) {
    std::lock_guard<std::mutex> lock(g_mutex);
    State().failListener = fail;
}
void FakeSoundSetCreateFilter(std::function<bool(const SoundBufferDesc&)> fail) {
    std::lock_guard<std::mutex> lock(g_mutex);
    State().createFilter = std::move(fail);
}
void FakeSoundFailLocks(int count) {
    std::lock_guard<std::mutex> lock(g_mutex);
    State().failLocks = count;
}

int FakeSoundDeviceCount() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return static_cast<int>(
        std::count_if(State().objects.begin(), State().objects.end(), [](const auto& o) { return o->isDevice; }));
}

// Lists them in order of creation. No reference is added, so a handle lasts only as long as
// something else holds the buffer.
std::vector<PlatformSoundBuffer*> FakeSoundBuffers() {
    std::lock_guard<std::mutex> lock(g_mutex);
    std::vector<PlatformSoundBuffer*> out;
    for (auto& o : State().objects)
        if (!o->isDevice && !o->primary) out.push_back(reinterpret_cast<PlatformSoundBuffer*>(o.get()));
    return out;
}

// Counts secondary buffers made since the reset; releasing one does not lower it.
int FakeSoundBuffersCreated() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return State().created;
}

bool FakeSoundGetBuffer(const void* handle, FakeSoundBufferInfo* out) {
    std::lock_guard<std::mutex> lock(g_mutex);
    FakeObject* o = FindBuffer(handle);
    if (!o) return false;
    *out = o->info;
    out->references = o->refs;
    // The stored description has a null format pointer, so it is aimed at the format inside the
    // caller's own struct. Copying that struct later leaves the copy pointing into the first one.
    out->desc.format = &out->format;
    return true;
}

void FakeSoundSetCursors(PlatformSoundBuffer* buffer, uint32_t play, uint32_t write) {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (FakeObject* o = FindBuffer(buffer)) {
        o->info.play = play;
        o->info.write = write;
    }
}

void FakeSoundSetWriteLeadFrames(uint32_t frames) {
    std::lock_guard<std::mutex> lock(g_mutex);
    State().leadFrames = frames;
}

void FakeSoundAdvance(PlatformSoundBuffer* buffer, uint32_t bytes) {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (FakeObject* o = FindBuffer(buffer)) AdvanceLocked(*o, bytes);
}

void FakeSoundAdvanceAll(double seconds) {
    std::lock_guard<std::mutex> lock(g_mutex);
    for (auto& o : State().objects) {
        if (o->isDevice || o->primary) continue;
        // Seconds become bytes through the format's byte rate: 0.5 at 176400 bytes per second is
        // 88200. AdvanceLocked then cuts this to whole frames.
        AdvanceLocked(*o, static_cast<uint64_t>(seconds * o->info.format.avgBytesPerSec));
    }
}

// Writes straight into the stored data, past the staging copy, so a later Unlock of the same range
// overwrites it. Offsets wrap: 4 bytes at 98 in a 100-byte buffer go to 98, 99, 0 and 1.
void FakeSoundPoke(PlatformSoundBuffer* buffer, uint32_t offset, const std::vector<uint8_t>& bytes) {
    std::lock_guard<std::mutex> lock(g_mutex);
    FakeObject* o = FindBuffer(buffer);
    if (!o || o->info.bytes.empty()) return;
    const size_t size = o->info.bytes.size();
    for (size_t i = 0; i < bytes.size(); ++i) o->info.bytes[(offset + i) % size] = bytes[i];
}

SoundWaveFormat FakeSoundPrimaryFormat() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return State().primaryFormat;
}

bool FakeSoundGetListener(SoundListenerParams* pending, SoundListenerParams* applied) {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (pending) *pending = State().pending;
    if (applied) *applied = State().applied;
    return true;
}

int FakeSoundCommitCount() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return State().commits;
}

// --- platform/sound.h ------------------------------------------------------------

PlatformSoundDevice* PlatformSoundCreateDevice() {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (State().failDevice) return nullptr;
    auto o = std::make_unique<FakeObject>();
    o->isDevice = true;
    // The object stays where it is on the heap when its unique_ptr moves or the vector grows, so
    // the address remains a valid handle.
    auto* handle = reinterpret_cast<PlatformSoundDevice*>(o.get());
    State().objects.push_back(std::move(o));
    return handle;
}

bool PlatformSoundSetCooperativeLevel(PlatformSoundDevice* device, PlatformWindow*) {
    std::lock_guard<std::mutex> lock(g_mutex);
    return Find(device) && !State().failCooperative;
}

void PlatformSoundReleaseDevice(PlatformSoundDevice* device) {
    if (device) ReleaseObject(device);
}

PlatformSoundBuffer* PlatformSoundCreateBuffer(PlatformSoundDevice* device, const SoundBufferDesc& desc) {
    std::function<bool(const SoundBufferDesc&)> filter;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        // Takes a copy, so that a filter replaced in the meantime is not destroyed while it runs.
        filter = State().createFilter;
    }
    // The filter runs outside the lock: it may call back into the fake.
    if (filter && filter(desc)) return nullptr;
    std::lock_guard<std::mutex> lock(g_mutex);
    FakeObject* dev = Find(device);
    if (!dev || !dev->isDevice) return nullptr;
    auto o = std::make_unique<FakeObject>();
    o->info.desc = desc;
    if (desc.flags & kSoundCapsPrimaryBuffer) {
        if (desc.bufferBytes != 0 || desc.format) return nullptr;
        o->primary = true;
    } else {
        if (!SoundSecondaryDescIsValid(desc)) return nullptr;
        o->info.format = *desc.format;
        o->info.bytes.assign(desc.bufferBytes, 0);
        ++State().created;
    }
    // The format has been copied by value above; the caller's pointer may not outlive its own
    // data, so it is not kept.
    o->info.desc.format = nullptr;
    auto* handle = reinterpret_cast<PlatformSoundBuffer*>(o.get());
    State().objects.push_back(std::move(o));
    return handle;
}

// Returns the same handle with one more reference, so each successful query needs a release of its
// own: after creation and one query the count is 2.
PlatformSoundBuffer* PlatformSoundQueryBuffer8(PlatformSoundBuffer* buffer) {
    std::lock_guard<std::mutex> lock(g_mutex);
    FakeObject* o = FindBuffer(buffer);
    if (!o) return nullptr;
    ++o->refs;
    return buffer;
}

PlatformSound3DBuffer* PlatformSoundQuery3DBuffer(PlatformSoundBuffer* buffer) {
    std::lock_guard<std::mutex> lock(g_mutex);
    FakeObject* o = FindBuffer(buffer);
    if (!o || !(o->info.desc.flags & kSoundCapsCtrl3D)) return nullptr;
    ++o->refs;
    return reinterpret_cast<PlatformSound3DBuffer*>(buffer);
}

PlatformSoundListener* PlatformSoundQueryListener(PlatformSoundBuffer* primary) {
    std::lock_guard<std::mutex> lock(g_mutex);
    FakeObject* o = Find(primary);
    if (!o || !o->primary || !(o->info.desc.flags & kSoundCapsCtrl3D) || State().failListener) return nullptr;
    ++o->refs;
    return reinterpret_cast<PlatformSoundListener*>(primary);
}

void PlatformSoundReleaseBuffer(PlatformSoundBuffer* buffer) {
    if (buffer) ReleaseObject(buffer);
}
void PlatformSoundRelease3DBuffer(PlatformSound3DBuffer* buffer3d) {
    if (buffer3d) ReleaseObject(buffer3d);
}
void PlatformSoundReleaseListener(PlatformSoundListener* listener) {
    if (listener) ReleaseObject(listener);
}

bool PlatformSoundSetFormat(PlatformSoundBuffer* primary, const SoundWaveFormat& format) {
    std::lock_guard<std::mutex> lock(g_mutex);
    FakeObject* o = Find(primary);
    if (!o || !o->primary || State().failFormat) return false;
    State().primaryFormat = format;
    return true;
}

bool PlatformSoundSetCurrentPosition(PlatformSoundBuffer* buffer, uint32_t bytes) {
    std::lock_guard<std::mutex> lock(g_mutex);
    FakeObject* o = FindBuffer(buffer);
    if (!o || bytes >= o->info.desc.bufferBytes) return false;
    // Rounded down to a frame start: 1003 with 4-byte frames becomes 1000. SetLead then brings the
    // write cursor along.
    o->info.play = bytes - bytes % Align(*o);
    SetLead(*o);
    return true;
}

bool PlatformSoundGetCurrentPosition(PlatformSoundBuffer* buffer, uint32_t* play, uint32_t* write) {
    std::lock_guard<std::mutex> lock(g_mutex);
    FakeObject* o = FindBuffer(buffer);
    if (!o) return false;
    if (play) *play = o->info.play;
    if (write) *write = o->info.write;
    return true;
}

bool PlatformSoundSetVolume(PlatformSoundBuffer* buffer, int32_t volume) {
    std::lock_guard<std::mutex> lock(g_mutex);
    FakeObject* o = FindBuffer(buffer);
    if (!o || !SoundVolumeIsSettable(o->info.desc.flags, volume)) return false;
    o->info.volume = volume;
    return true;
}

bool PlatformSoundGetVolume(PlatformSoundBuffer* buffer, int32_t* volume) {
    std::lock_guard<std::mutex> lock(g_mutex);
    FakeObject* o = FindBuffer(buffer);
    if (!o || !volume || !(o->info.desc.flags & kSoundCapsCtrlVolume)) return false;
    *volume = o->info.volume;
    return true;
}

// Looping is reported only together with playing, so a stopped looping buffer gives 0.
bool PlatformSoundGetStatus(PlatformSoundBuffer* buffer, uint32_t* status) {
    std::lock_guard<std::mutex> lock(g_mutex);
    FakeObject* o = FindBuffer(buffer);
    if (!o || !status) return false;
    *status =
        (o->info.playing ? kSoundStatusPlaying : 0) | (o->info.playing && o->info.looping ? kSoundStatusLooping : 0);
    return true;
}

// Refuses a buffer that is already locked, as there is one staging copy per buffer. An armed
// failure is used up before the range is checked, so a request with a bad range can consume it. A
// refusal changes neither the data nor the lock.
bool PlatformSoundLock(PlatformSoundBuffer* buffer, uint32_t offset, uint32_t bytes, void** part1, uint32_t* bytes1,
                       void** part2, uint32_t* bytes2, uint32_t flags) {
    std::lock_guard<std::mutex> lock(g_mutex);
    FakeObject* o = FindBuffer(buffer);
    if (!o || o->locked || !part1 || !bytes1) return false;
    if (State().failLocks > 0) {
        --State().failLocks;
        return false;
    }
    const uint32_t size = o->info.desc.bufferBytes;
    if (flags & kSoundLockFromWriteCursor) offset = o->info.write;
    if (flags & kSoundLockEntireBuffer) bytes = size;
    if (offset >= size || bytes == 0 || bytes > size) return false;
    // A range past the end continues at the start: 300 bytes from 900 in a 1000-byte buffer give
    // 100 in the first part and 200 in the second.
    const uint32_t first = std::min(bytes, size - offset);
    const uint32_t second = bytes - first;
    if (second && (!part2 || !bytes2)) return false;
    // The whole buffer is copied, so bytes the caller leaves alone go back as they were at the
    // lock, and offsets in staging equal offsets in the buffer.
    o->staging = o->info.bytes;
    *part1 = o->staging.data() + offset;
    *bytes1 = first;
    if (part2) *part2 = second ? o->staging.data() : nullptr;
    if (bytes2) *bytes2 = second;
    o->locked = true;
    ++o->info.locks;
    return true;
}

// Copies back only the ranges handed in; writes outside them are lost. Each pointer's distance
// from the start of staging gives its offset in the buffer. The lock ends even if a range is then
// refused.
bool PlatformSoundUnlock(PlatformSoundBuffer* buffer, void* part1, uint32_t bytes1, void* part2, uint32_t bytes2) {
    std::lock_guard<std::mutex> lock(g_mutex);
    FakeObject* o = FindBuffer(buffer);
    if (!o || !o->locked) return false;
    o->locked = false;
    const uint8_t* base = o->staging.data();
    const size_t size = o->staging.size();
    for (auto [part, n] : {std::pair<void*, uint32_t>{part1, bytes1}, {part2, bytes2}}) {
        if (!part || n == 0) continue;
        const uint8_t* p = static_cast<const uint8_t*>(part);
        if (p < base || p + n > base + size) return false;
        std::memcpy(o->info.bytes.data() + (p - base), p, n);
    }
    return true;
}

// The cursors are not touched: play goes on from where it stood, and the write cursor takes its
// lead at the next advance or position change.
bool PlatformSoundPlay(PlatformSoundBuffer* buffer, uint32_t flags) {
    std::lock_guard<std::mutex> lock(g_mutex);
    FakeObject* o = FindBuffer(buffer);
    if (!o) return false;
    o->info.playing = true;
    o->info.looping = (flags & kSoundPlayLooping) != 0;
    ++o->info.plays;
    return true;
}

bool PlatformSoundStop(PlatformSoundBuffer* buffer) {
    std::lock_guard<std::mutex> lock(g_mutex);
    FakeObject* o = FindBuffer(buffer);
    if (!o) return false;
    o->info.playing = false;
    // A stopped buffer has no lead, as in SetLead. Play stays put, so a later start resumes there.
    o->info.write = o->info.play;
    return true;
}

bool PlatformSound3DGetAllParameters(PlatformSound3DBuffer* buffer3d, Sound3DBufferParams* out) {
    return out && With3D(buffer3d, [&](FakeObject& o) { *out = o.info.pending3d; });
}

bool PlatformSound3DSetAllParameters(PlatformSound3DBuffer* buffer3d, const Sound3DBufferParams& params,
                                     Sound3DApply apply) {
    return Change3D(buffer3d, apply, [&](Sound3DBufferParams& p) { p = params; });
}

bool PlatformSound3DSetPosition(PlatformSound3DBuffer* buffer3d, const Vector3& position, Sound3DApply apply) {
    return Change3D(buffer3d, apply, [&](Sound3DBufferParams& p) { p.position = position; });
}

bool PlatformSound3DSetMode(PlatformSound3DBuffer* buffer3d, uint32_t mode, Sound3DApply apply) {
    return Change3D(buffer3d, apply, [&](Sound3DBufferParams& p) { p.mode = mode; });
}

bool PlatformSound3DSetMinDistance(PlatformSound3DBuffer* buffer3d, float distance, Sound3DApply apply) {
    return Change3D(buffer3d, apply, [&](Sound3DBufferParams& p) { p.minDistance = distance; });
}

bool PlatformSound3DSetMaxDistance(PlatformSound3DBuffer* buffer3d, float distance, Sound3DApply apply) {
    return Change3D(buffer3d, apply, [&](Sound3DBufferParams& p) { p.maxDistance = distance; });
}

bool PlatformSoundListenerGetAllParameters(PlatformSoundListener* listener, SoundListenerParams* out) {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!Find(listener) || !out) return false;
    *out = State().pending;
    return true;
}

bool PlatformSoundListenerSetAllParameters(PlatformSoundListener* listener, const SoundListenerParams& params,
                                           Sound3DApply apply) {
    return ChangeListener(listener, apply, [&](SoundListenerParams& l) { l = params; });
}

bool PlatformSoundListenerSetPosition(PlatformSoundListener* listener, const Vector3& position, Sound3DApply apply) {
    return ChangeListener(listener, apply, [&](SoundListenerParams& l) { l.position = position; });
}

bool PlatformSoundListenerSetOrientation(PlatformSoundListener* listener, const Vector3& front, const Vector3& top,
                                         Sound3DApply apply) {
    return ChangeListener(listener, apply, [&](SoundListenerParams& l) {
        l.front = front;
        l.top = top;
    });
}

// One commit covers the listener and the 3D settings of all objects at once, whichever device they
// came from.
bool PlatformSoundListenerCommitDeferredSettings(PlatformSoundListener* listener) {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!Find(listener)) return false;
    State().applied = State().pending;
    for (auto& o : State().objects) o->info.applied3d = o->info.pending3d;
    ++State().commits;
    return true;
}
