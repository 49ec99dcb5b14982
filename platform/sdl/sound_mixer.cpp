// The software mixer (see sound_mixer.h for the curves and cursor rules).
#include "platform/sdl/sound_mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace {

// The high 32 bits hold the frame index and the low 32 bits the fraction between two frames.
constexpr uint64_t kOne = uint64_t(1) << 32;      // one frame in 32.32 fixed point
constexpr float kSampleScale = 1.0f / 32768.0f;
// Turns a pan of -1 to 1, shifted to 0 to 2, into an angle from 0 to a quarter turn.
constexpr float kQuarterPi = 0.78539816f;

float Length(const Vector3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

}  // namespace

// One sound and its playback state. The control calls and the audio callback meet here, so the
// changing fields are touched only under the owner's m_lock; owner, flags, format and the sizes
// are fixed once CreateBuffer has returned, which lets some methods test the flags before locking.
// The mixer reads samples and advances position, while a caller writes through staging.
struct SoundMixer::Buffer {
    SoundMixer* owner = nullptr;
    int refs = 1;
    uint32_t flags = 0;
    SoundWaveFormat format;
    uint32_t bytes = 0;
    uint32_t frames = 0;
    std::vector<int16_t> samples;  // the buffer's bytes
    std::vector<uint8_t> staging;  // what a Lock hands out
    bool locked = false;
    bool playing = false;
    bool looping = false;
    uint64_t position = 0;  // next frame to mix, 32.32 fixed point
    uint64_t step = kOne;   // source frames per output frame
    // Both cursors are kept apart from position because they describe the last mixed block, not
    // just the point reached.
    uint32_t playFrame = 0;
    uint32_t writeFrame = 0;
    int32_t volume = 0;
    // The getters read the pending copy and ComputeGains the applied one; CommitDeferredSettings
    // copies the first over the second.
    Sound3DBufferParams pending3d;
    Sound3DBufferParams applied3d;

    bool primary() const { return (flags & kSoundCapsPrimaryBuffer) != 0; }
    bool has3d() const { return (flags & kSoundCapsCtrl3D) != 0; }
    uint8_t* data() { return reinterpret_cast<uint8_t*>(samples.data()); }
    // Jumps to a whole frame: the fraction is dropped and both cursors meet there.
    void SetFrame(uint32_t frame) {
        position = uint64_t(frame) << 32;
        playFrame = writeFrame = frame;
    }
};

// A volume of -2000 gives 10^-1 = 0.1, and -600 gives about 0.5. The lower cut matters because the
// power alone would yield 0.00001 at -10000, and MixBuffer skips its sample loops only for a gain
// of exactly 0.
float SoundVolumeToGain(int32_t volume) {
    if (volume <= kSoundVolumeMin) return 0.0f;
    if (volume >= kSoundVolumeMax) return 1.0f;
    return std::pow(10.0f, static_cast<float>(volume) / 2000.0f);
}

SoundMixer::SoundMixer() {
    m_listenerPending.distanceFactor = 1.0f;
    // Both copies start equal, so the first mix already uses the same listener that GetListener
    // reports.
    m_listenerApplied = m_listenerPending;
}

SoundMixer::~SoundMixer() = default;

// A primary buffer gets no samples and a frame count of 0, so it is never mixed; a description
// that gives it a size or format is refused. A secondary buffer starts as silence, stopped at
// frame 0.
SoundMixer::Buffer* SoundMixer::CreateBuffer(const SoundBufferDesc& desc) {
    auto b = std::make_unique<Buffer>();
    if (desc.flags & kSoundCapsPrimaryBuffer) {
        if (desc.bufferBytes != 0 || desc.format) return nullptr;
        b->format = MakePcmFormat(kOutputChannels, kOutputRate);
    } else {
        // This check has to come first: the lines below dereference the format and divide by its
        // block size.
        if (!SoundSecondaryDescIsValid(desc)) return nullptr;
        const SoundWaveFormat& f = *desc.format;
        b->format = f;
        b->bytes = desc.bufferBytes;
        b->frames = desc.bufferBytes / f.blockAlign;
        b->samples.assign(desc.bufferBytes / 2, 0);
        // Source frames per output frame: 22050 Hz gives 0x80000000, exactly half a frame, and
        // 44100 Hz gives kOne, which selects the plain copy loop in MixBuffer.
        b->step = (uint64_t(f.samplesPerSec) << 32) / kOutputRate;
    }
    b->owner = this;
    b->flags = desc.flags;
    Buffer* handle = b.get();
    std::lock_guard<std::mutex> lock(m_lock);
    // The list owns the buffer and callers hold a raw pointer. Since each buffer has its own
    // allocation, growth of the vector leaves those pointers valid until the last Release.
    m_buffers.push_back(std::move(b));
    return handle;
}

SoundMixer* SoundMixer::OwnerOf(const Buffer* buffer) { return buffer ? buffer->owner : nullptr; }

void SoundMixer::AddRef(Buffer* buffer) {
    std::lock_guard<std::mutex> lock(m_lock);
    ++buffer->refs;
}

// Erasing under the lock means a buffer cannot disappear while Mix is reading it. After the last
// reference the caller's pointer dangles.
void SoundMixer::Release(Buffer* buffer) {
    std::lock_guard<std::mutex> lock(m_lock);
    if (--buffer->refs > 0) return;
    m_buffers.erase(std::remove_if(m_buffers.begin(), m_buffers.end(),
                                   [buffer](const std::unique_ptr<Buffer>& b) { return b.get() == buffer; }),
                    m_buffers.end());
}

bool SoundMixer::IsPrimary(const Buffer* buffer) const { return buffer->primary(); }
bool SoundMixer::Has3D(const Buffer* buffer) const { return buffer->has3d(); }

// Only checks the request; nothing is stored, and the mix stays as it was.
bool SoundMixer::SetFormat(Buffer* primary, const SoundWaveFormat& format) {
    // The mix is always 44100 Hz stereo; the device converts what it must.
    return primary->primary() && SoundFormatIsValid(format);
}

// The offset is in bytes and rounds down to a whole frame: with 4-byte frames, 10 becomes frame 2.
// An offset equal to the buffer size is refused.
bool SoundMixer::SetCurrentPosition(Buffer* buffer, uint32_t bytes) {
    std::lock_guard<std::mutex> lock(m_lock);
    if (buffer->primary() || bytes >= buffer->bytes) return false;
    buffer->SetFrame(bytes / buffer->format.blockAlign);
    return true;
}

// Cursors are stored in frames and reported in bytes; either pointer may be null.
bool SoundMixer::GetCurrentPosition(Buffer* buffer, uint32_t* play, uint32_t* write) {
    std::lock_guard<std::mutex> lock(m_lock);
    if (buffer->primary()) return false;
    const uint32_t align = buffer->format.blockAlign;
    if (play) *play = buffer->playFrame * align;
    if (write) *write = buffer->writeFrame * align;
    return true;
}

bool SoundMixer::SetVolume(Buffer* buffer, int32_t volume) {
    if (!SoundVolumeIsSettable(buffer->flags, volume)) return false;
    std::lock_guard<std::mutex> lock(m_lock);
    buffer->volume = volume;
    return true;
}

bool SoundMixer::GetVolume(Buffer* buffer, int32_t* volume) {
    if (!(buffer->flags & kSoundCapsCtrlVolume)) return false;
    std::lock_guard<std::mutex> lock(m_lock);
    *volume = buffer->volume;
    return true;
}

// Looping is reported only while playing, because Stop leaves the looping flag as it was.
bool SoundMixer::GetStatus(Buffer* buffer, uint32_t* status) {
    std::lock_guard<std::mutex> lock(m_lock);
    *status =
        (buffer->playing ? kSoundStatusPlaying : 0) | (buffer->playing && buffer->looping ? kSoundStatusLooping : 0);
    return true;
}

// Hands out a range that may wrap round the end. In a 1000-byte buffer, offset 800 with 300 bytes
// gives 200 bytes at 800 and then 100 bytes at 0. Every refusal comes before the buffer is marked
// locked, so a failed call needs no Unlock.
bool SoundMixer::Lock(Buffer* buffer, uint32_t offset, uint32_t bytes, void** part1, uint32_t* bytes1, void** part2,
                      uint32_t* bytes2, uint32_t flags) {
    std::lock_guard<std::mutex> lock(m_lock);
    if (buffer->primary() || buffer->locked || !part1 || !bytes1) return false;
    if (flags & kSoundLockFromWriteCursor) offset = buffer->writeFrame * buffer->format.blockAlign;
    if (flags & kSoundLockEntireBuffer) bytes = buffer->bytes;
    // Keeping offset below the size here stops the unsigned subtraction below from wrapping.
    if (offset >= buffer->bytes || bytes == 0 || bytes > buffer->bytes) return false;
    // Allocated by the first lock and then reused, as the buffer's size does not change.
    if (buffer->staging.size() != buffer->bytes) buffer->staging.assign(buffer->bytes, 0);
    const uint32_t first = std::min(bytes, buffer->bytes - offset);
    const uint32_t second = bytes - first;
    if (second && (!part2 || !bytes2)) return false;
    // The range is filled with the current sound first, so bytes the caller leaves alone are
    // written back unchanged.
    std::memcpy(buffer->staging.data() + offset, buffer->data() + offset, first);
    std::memcpy(buffer->staging.data(), buffer->data(), second);
    *part1 = buffer->staging.data() + offset;
    *bytes1 = first;
    if (part2) *part2 = second ? buffer->staging.data() : nullptr;
    if (bytes2) *bytes2 = second;
    buffer->locked = true;
    return true;
}

bool SoundMixer::Unlock(Buffer* buffer, void* part1, uint32_t bytes1, void* part2, uint32_t bytes2) {
    std::lock_guard<std::mutex> lock(m_lock);
    if (!buffer->locked) return false;
    // Cleared before the copies, so the lock ends even when a part is refused.
    buffer->locked = false;
    uint8_t* base = buffer->staging.data();
    // The target offset comes from the pointer's place in staging, so a caller may return fewer
    // bytes than it locked. A null or empty part counts as success, and a part outside staging is
    // refused.
    const auto copyBack = [&](void* part, uint32_t n) {
        if (!part || n == 0) return true;
        const uint8_t* p = static_cast<const uint8_t*>(part);
        if (p < base || p + n > base + buffer->bytes) return false;
        std::memcpy(buffer->data() + (p - base), p, n);
        return true;
    };
    return copyBack(part1, bytes1) && copyBack(part2, bytes2);
}

// Playback goes on from the current position, so Play after Stop resumes; on a buffer that is
// already playing it changes only the looping flag. A primary buffer accepts the call without any
// effect.
bool SoundMixer::Play(Buffer* buffer, uint32_t flags) {
    std::lock_guard<std::mutex> lock(m_lock);
    if (buffer->primary()) return true;
    buffer->playing = true;
    buffer->looping = (flags & kSoundPlayLooping) != 0;
    return true;
}

bool SoundMixer::Stop(Buffer* buffer) {
    std::lock_guard<std::mutex> lock(m_lock);
    if (buffer->primary()) return true;
    if (buffer->playing) {
        buffer->playing = false;
        // While playing, the cursors lag at the last block's bounds. This brings them to the frame
        // reached, where the next Play starts, and drops the fraction.
        buffer->SetFrame(static_cast<uint32_t>(buffer->position >> 32) % buffer->frames);
    }
    return true;
}

// Returns the pending values, so a caller reads back a deferred change before it is committed.
bool SoundMixer::Get3D(Buffer* buffer, Sound3DBufferParams* out) {
    std::lock_guard<std::mutex> lock(m_lock);
    if (!buffer->has3d() || buffer->primary()) return false;
    *out = buffer->pending3d;
    return true;
}

namespace {

// A change of a buffer's 3D settings, under the mixer lock; false (and no
// change) when the buffer has no 3D interface or the value is refused.
template <typename Change>
bool Change3D(std::mutex& lock, SoundMixer::Buffer* buffer, bool valueValid, Sound3DApply apply, Change&& change) {
    if (!buffer->has3d() || buffer->primary() || !valueValid) return false;
    std::lock_guard<std::mutex> hold(lock);
    ApplySoundSetting(buffer->pending3d, buffer->applied3d, apply, change);
    return true;
}

}  // namespace

bool SoundMixer::Set3D(Buffer* buffer, const Sound3DBufferParams& params, Sound3DApply apply) {
    return Change3D(m_lock, buffer, true, apply, [&](Sound3DBufferParams& p) { p = params; });
}

bool SoundMixer::Set3DPosition(Buffer* buffer, const Vector3& position, Sound3DApply apply) {
    return Change3D(m_lock, buffer, true, apply, [&](Sound3DBufferParams& p) { p.position = position; });
}

bool SoundMixer::Set3DMode(Buffer* buffer, uint32_t mode, Sound3DApply apply) {
    return Change3D(m_lock, buffer, mode <= kSound3DModeDisable, apply, [&](Sound3DBufferParams& p) { p.mode = mode; });
}

bool SoundMixer::Set3DMinDistance(Buffer* buffer, float distance, Sound3DApply apply) {
    // Written as >= 0 so that a NaN distance is refused too.
    return Change3D(m_lock, buffer, distance >= 0.0f, apply,
                    [&](Sound3DBufferParams& p) { p.minDistance = distance; });
}

bool SoundMixer::Set3DMaxDistance(Buffer* buffer, float distance, Sound3DApply apply) {
    return Change3D(m_lock, buffer, distance >= 0.0f, apply,
                    [&](Sound3DBufferParams& p) { p.maxDistance = distance; });
}

bool SoundMixer::GetListener(SoundListenerParams* out) {
    std::lock_guard<std::mutex> lock(m_lock);
    *out = m_listenerPending;
    return true;
}

bool SoundMixer::SetListener(const SoundListenerParams& params, Sound3DApply apply) {
    std::lock_guard<std::mutex> lock(m_lock);
    ApplySoundSetting(m_listenerPending, m_listenerApplied, apply, [&](SoundListenerParams& l) { l = params; });
    return true;
}

bool SoundMixer::SetListenerPosition(const Vector3& position, Sound3DApply apply) {
    std::lock_guard<std::mutex> lock(m_lock);
    ApplySoundSetting(m_listenerPending, m_listenerApplied, apply,
                      [&](SoundListenerParams& l) { l.position = position; });
    return true;
}

// Both vectors change in one step under the lock, so no block is mixed with a new front and an old
// top.
bool SoundMixer::SetListenerOrientation(const Vector3& front, const Vector3& top, Sound3DApply apply) {
    std::lock_guard<std::mutex> lock(m_lock);
    ApplySoundSetting(m_listenerPending, m_listenerApplied, apply, [&](SoundListenerParams& l) {
        l.front = front;
        l.top = top;
    });
    return true;
}

// Listener and buffers are updated under a single lock, so the next block hears all the deferred
// moves together.
void SoundMixer::CommitDeferredSettings() {
    std::lock_guard<std::mutex> lock(m_lock);
    m_listenerApplied = m_listenerPending;
    for (const std::unique_ptr<Buffer>& b : m_buffers) b->applied3d = b->pending3d;
}

// Works from the applied settings and expects the caller to hold m_lock, as MixBuffer and GetGains
// do.
void SoundMixer::ComputeGains(const Buffer& b, float* left, float* right) const {
    const float volume = SoundVolumeToGain(b.volume);
    const Sound3DBufferParams& p = b.applied3d;
    // Without 3D each side gets the full volume, not the 0.707 of a centred 3D source.
    if (!b.has3d() || p.mode == kSound3DModeDisable) {
        *left = *right = volume;
        return;
    }
    const SoundListenerParams& l = m_listenerApplied;
    // Taken as it stands, the position is already relative to the listener; only normal mode
    // subtracts the listener's position and builds the right vector from its orientation.
    Vector3 v = p.position;
    Vector3 r{1.0f, 0.0f, 0.0f};  // head-relative: x is to the right
    if (p.mode == kSound3DModeNormal) {
        v = Vector3{p.position.x - l.position.x, p.position.y - l.position.y, p.position.z - l.position.z};
        // Left-handed: right = top x front.
        r = Vector3{l.top.y * l.front.z - l.top.z * l.front.y, l.top.z * l.front.x - l.top.x * l.front.z,
                    l.top.x * l.front.y - l.top.y * l.front.x};
        const float rl = Length(r);
        // Parallel front and top vectors give a zero r; it is left at zero, which centres the
        // sound instead of dividing by 0.
        if (rl > 0.0f) r = Vector3{r.x / rl, r.y / rl, r.z / rl};
    }
    const float d = Length(v);
    float distanceGain = 1.0f;
    if ((b.flags & kSoundCapsMute3DAtMaxDistance) && d > p.maxDistance) {
        distanceGain = 0.0f;
    } else if (p.minDistance > 0.0f) {
        const float clamped = std::min(d, p.maxDistance);
        // With minimum 1, maximum 100 and rolloff 1, a distance of 4 gives 0.25, and 400 is
        // clamped to 100 and gives 0.01. A maximum below the minimum leaves the gain at 1.
        if (clamped > p.minDistance) distanceGain = std::pow(p.minDistance / clamped, l.rolloffFactor);
    }
    float pan = 0.0f;
    // At distance 0 there is no direction, so pan stays centred. The clamp absorbs rounding that
    // could push the quotient just past 1.
    if (d > 0.0f) pan = std::max(-1.0f, std::min(1.0f, (v.x * r.x + v.y * r.y + v.z * r.z) / d));
    const float angle = (pan + 1.0f) * kQuarterPi;
    *left = volume * distanceGain * std::cos(angle);
    *right = volume * distanceGain * std::sin(angle);
}

// Adds one buffer to out, which must already hold the mix so far. The block is cut into runs that
// end where the buffer ends, so the inner loops need no wrap test on the position. Needs m_lock
// held and at least one frame in the buffer.
void SoundMixer::MixBuffer(Buffer& b, float* out, int frames) {
    float gl = 0.0f, gr = 0.0f;
    ComputeGains(b, &gl, &gr);
    gl *= kSampleScale;
    gr *= kSampleScale;
    const uint32_t startFrame = static_cast<uint32_t>(b.position >> 32);
    const uint64_t end = uint64_t(b.frames) << 32;
    const int16_t* src = b.samples.data();
    const bool stereo = b.format.channels == 2;
    // A silent buffer still advances below, so its cursors and its end keep time with the audible
    // ones.
    const bool silent = gl == 0.0f && gr == 0.0f;
    int k = 0;
    while (k < frames) {
        // Frames of this run before the position leaves the buffer.
        const uint64_t left = end - b.position;
        // Rounded up: with 4 frames left and a step of 1.5, three output frames are read at 0, 1.5
        // and 3, and the position leaves at 4.5.
        const uint64_t runFrames = (left + b.step - 1) / b.step;
        // The minimum is taken in 64 bits, before narrowing to int.
        const int n = static_cast<int>(std::min<uint64_t>(runFrames, uint64_t(frames - k)));
        float* o = out + 2 * k;
        uint64_t pos = b.position;
        if (silent) {
            // Nothing is added to out here.
            pos += b.step * uint64_t(n);
        } else if (b.step == kOne) {
            const uint32_t i0 = static_cast<uint32_t>(pos >> 32);
            if (stereo) {
                const int16_t* s = src + 2 * i0;
                for (int j = 0; j < n; ++j) {
                    o[2 * j] += s[2 * j] * gl;
                    o[2 * j + 1] += s[2 * j + 1] * gr;
                }
            } else {
                const int16_t* s = src + i0;
                for (int j = 0; j < n; ++j) {
                    const float v = s[j];
                    o[2 * j] += v * gl;
                    o[2 * j + 1] += v * gr;
                }
            }
            pos += uint64_t(n) << 32;
        } else {
            const uint32_t last = b.frames - 1;
            for (int j = 0; j < n; ++j) {
                const uint32_t i = static_cast<uint32_t>(pos >> 32);
                // The low 32 bits divided by 2^32: 0x80000000 becomes 0.5.
                const float f = static_cast<float>(static_cast<uint32_t>(pos)) * (1.0f / 4294967296.0f);
                // The frame after the last is the first again when looping,
                // silence when the one-shot ends there.
                const uint32_t next = i < last ? i + 1 : 0;
                const bool hasNext = i < last || b.looping;
                if (stereo) {
                    const float l0 = src[2 * i], r0 = src[2 * i + 1];
                    const float l1 = hasNext ? src[2 * next] : 0.0f, r1 = hasNext ? src[2 * next + 1] : 0.0f;
                    o[2 * j] += (l0 + (l1 - l0) * f) * gl;
                    o[2 * j + 1] += (r0 + (r1 - r0) * f) * gr;
                } else {
                    const float s0 = src[i];
                    const float s1 = hasNext ? src[next] : 0.0f;
                    // Samples 100 and 200 with a fraction of 0.25 give 125.
                    const float v = s0 + (s1 - s0) * f;
                    o[2 * j] += v * gl;
                    o[2 * j + 1] += v * gr;
                }
                pos += b.step;
            }
        }
        b.position = pos;
        k += n;
        if (b.position >= end) {
            if (b.looping) {
                // Keeps the overshoot: leaving a 4-frame loop at 4.5 resumes at 0.5, so the loop's
                // timing does not drift.
                b.position -= end;
            } else {
                b.playing = false;
                b.SetFrame(0);
                // Returns past the cursor update below, which would move the play cursor away from
                // 0; the rest of out keeps the other buffers' sound.
                return;
            }
        }
    }
    b.playFrame = startFrame;
    // A position between frames rounds up, so 10.5 gives 11. In a 100-frame loop, 99.5 gives 100,
    // which the modulo turns into 0.
    const uint32_t next = static_cast<uint32_t>(b.position >> 32) + (static_cast<uint32_t>(b.position) ? 1 : 0);
    b.writeFrame = next % b.frames;
}

// The output is cleared before the lock is taken, since it belongs to the caller. Sums are not
// clamped here, so several loud buffers can exceed 1.
void SoundMixer::Mix(float* out, int frames) {
    std::fill(out, out + 2 * frames, 0.0f);
    std::lock_guard<std::mutex> lock(m_lock);
    for (const std::unique_ptr<Buffer>& b : m_buffers) {
        // The frame count test also protects the modulo in MixBuffer from a zero divisor.
        if (b->playing && !b->primary() && b->frames > 0) MixBuffer(*b, out, frames);
    }
}

void SoundMixer::MixS16(int16_t* out, int frames) {
    // Grows to the largest block requested and is then reused. It is touched outside the lock.
    if (m_floatScratch.size() < size_t(2 * frames)) m_floatScratch.resize(2 * frames);
    float* f = m_floatScratch.data();
    Mix(f, frames);
    for (int i = 0; i < 2 * frames; ++i) {
        // Scaling by 32767 keeps full scale in range: 1.0 becomes 32767, where 32768 would not fit
        // in 16 bits.
        const float v = std::max(-1.0f, std::min(1.0f, f[i])) * 32767.0f;
        out[i] = static_cast<int16_t>(std::lrint(v));
    }
}

// These are the gains before the 16-bit sample scale is applied, and they are computed for a
// stopped buffer as well.
bool SoundMixer::GetGains(Buffer* buffer, float* left, float* right) {
    std::lock_guard<std::mutex> lock(m_lock);
    ComputeGains(*buffer, left, right);
    return true;
}

// Counts stopped and primary buffers too, so it shows which handles are still unreleased.
int SoundMixer::BufferCount() {
    std::lock_guard<std::mutex> lock(m_lock);
    return static_cast<int>(m_buffers.size());
}
