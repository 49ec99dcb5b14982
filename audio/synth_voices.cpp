// Synthesized voices: the request queue, the starter thread that gives each
// request a small looping 3D buffer, the sound thread's refill of those
// rings, and the sound thread itself.
#include <chrono>
#include <cstring>
#include <thread>

#include "audio/sound_manager.h"
#include "audio/sound_manager_internal.h"
#include "audio/synth/sample_generator.h"
#include "core/debug/debug_pane.h"
#include "platform/time.h"

namespace {

constexpr uint32_t kVoiceFlags =
    kSoundCapsStatic | kSoundCapsCtrl3D | kSoundCapsGlobalFocus | kSoundCapsGetCurrentPosition2;  // 0x18012

void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// The starter thread's pass: start the oldest request, keep only the
// newest 16 of the rest.
void SynthStarterPass(void (*start)(SampleGenerator*, const Vector3&)) {
    // The atomic count lets an idle pass return without taking the lock. The queue is tested again
    // below, because it may have changed before the lock was obtained.
    if (g_Sound.queueCount.load() == 0) return;
    ScopedLock lock(g_Sound.queueLock);
    if (!DebugStateOn(DebugState::Synth) || g_Sound.queue.empty()) return;
    SynthRequest request = std::move(g_Sound.queue.front());
    // With 20 requests waiting, one is started, 19 remain and the 3 oldest of those are dropped
    // unheard.
    g_Sound.queue.pop_front();
    // Runs with queueLock held while StartSynth takes voiceLock, so the order is queueLock, then
    // voiceLock. Code holding voiceLock must not take queueLock, or the two threads can deadlock.
    start(request.generator.release(), request.position);
    while (g_Sound.queue.size() > static_cast<size_t>(kMaxQueuedSynths)) g_Sound.queue.pop_front();
    g_Sound.queueCount = static_cast<int>(g_Sound.queue.size());
}

}  // namespace

// StartSynth also calls this for a half-built voice, which has no generator yet and lacks at least
// one of its buffers.
void DestroySynthVoice(SynthVoice& voice) {
    voice.generator.reset();
    PlatformSoundRelease3DBuffer(voice.buffer3d);
    PlatformSoundReleaseBuffer(voice.buffer);
    voice.buffer3d = nullptr;
    voice.buffer = nullptr;
}

// Takes ownership on entry, so a request refused by the checks below has its generator deleted and
// the caller must not touch the pointer afterwards.
void SoundManager::PlaySynth(SampleGenerator* generator, const Vector3& position) {
    std::unique_ptr<SampleGenerator> owned(generator);
    if (!owned || !g_Sound.device || !g_SoundEffectsEnabled || !DebugStateOn(DebugState::Synth)) return;
    ScopedLock lock(g_Sound.queueLock);
    SynthRequest request;
    request.generator = std::move(owned);
    request.position = position;
    g_Sound.queue.push_back(std::move(request));
    g_Sound.queueCount = static_cast<int>(g_Sound.queue.size());
}

void SoundManager::SynthStarterThreadProc(Thread* thread, void*) {
    const int period = ThreadPeriodMs(8, 12);
    while (!thread->StopRequested()) {
        SynthStarterPass(&SoundManager::StartSynth);
        SleepMs(period);
    }
}

// Does one starter pass on the calling thread, starting at most one request.
void SoundManager::RunSynthStarterPass() {
    if (g_SoundManager) SynthStarterPass(&SoundManager::StartSynth);
}

void SoundManager::SoundThreadProc(Thread* thread, void* user) {
    auto* manager = static_cast<SoundManager*>(user);
    const int period = ThreadPeriodMs(20, 40);
    float dt = 0.0f;
    while (!thread->StopRequested()) {
        // A monotonic wall clock: fades run in real time whatever the load.
        const uint32_t start = PlatformTimeGetTime();
        manager->SoundThreadPass(dt);
        SleepMs(period);
        // Covers the pass and the sleep together and is handed to the next pass; the first pass
        // gets 0.
        dt = static_cast<float>(PlatformTimeGetTime() - start) * 0.001f;
    }
}

// Holds voiceLock from creation to push_back, so the sound thread sees the voice only when it is
// complete. The lock also covers the prefill, where explosion voices advance their shared noise
// state.
void SoundManager::StartSynth(SampleGenerator* generator, const Vector3& position) {
    std::unique_ptr<SampleGenerator> owned(generator);
    ScopedLock lock(g_Sound.voiceLock);
    const SoundWaveFormat format = MakePcmFormat(1, owned->GetSampleRate());
    SoundBufferDesc desc;
    desc.flags = kVoiceFlags;
    desc.bufferBytes = kSynthVoiceSamples * format.blockAlign;
    desc.format = &format;
    desc.algorithm = Sound3DAlgorithm::HrtfLight;
    PlatformSoundBuffer* created = PlatformSoundCreateBuffer(g_Sound.device, desc);
    if (!created) {
        // Second try with a software buffer and no virtualization. If that fails too, the request
        // is dropped and its generator deleted.
        desc.flags = (desc.flags & ~kSoundCapsStatic) | kSoundCapsLocSoftware;
        desc.algorithm = Sound3DAlgorithm::NoVirtualization;
        created = PlatformSoundCreateBuffer(g_Sound.device, desc);
    }
    if (!created) return;
    SynthVoice voice;
    voice.buffer = PlatformSoundQueryBuffer8(created);
    voice.buffer3d = PlatformSoundQuery3DBuffer(created);
    // The two queried interfaces keep the buffer alive, so the reference from creation can go.
    PlatformSoundReleaseBuffer(created);
    if (!voice.buffer || !voice.buffer3d) {
        DestroySynthVoice(voice);
        return;
    }
    voice.generator = std::move(owned);
    voice.bufferBytes = static_cast<int32_t>(desc.bufferBytes);
    voice.writePosition = 0;
    voice.countdown = 0;
    PlatformSoundSetVolume(voice.buffer, 0);
    PlatformSound3DSetMode(voice.buffer3d, kSound3DModeNormal, Sound3DApply::Immediate);
    PlatformSound3DSetMinDistance(voice.buffer3d, 0.5f, Sound3DApply::Immediate);
    PlatformSound3DSetMaxDistance(voice.buffer3d, 750.0f, Sound3DApply::Immediate);
    // Has to come before the play call, so that the cursor starts on generated samples.
    WriteSynthRing(voice, kSynthPrefillBytes);
    PlatformSound3DSetPosition(voice.buffer3d, position, Sound3DApply::Immediate);
    PlatformSoundPlay(voice.buffer, kSoundPlayLooping);
    g_Sound.voices.push_back(std::move(voice));
    g_Sound.voiceCount = static_cast<int>(g_Sound.voices.size());
}

// With forcedBytes 0, refills the stretch the play cursor has passed since the last write.
// UpdateSynthVoices counts the returned size as playback progress.
int WriteSynthRing(SynthVoice& voice, int forcedBytes) {
    uint32_t playCursor = 0;
    PlatformSoundGetCurrentPosition(voice.buffer, &playCursor, nullptr);
    const int size = voice.bufferBytes;
    const int play = static_cast<int>(playCursor);
    int n = forcedBytes;
    if (n == 0) {
        // The distance wraps with the ring: at size 8000, write position 6000 and cursor 1000 it
        // is -5000 + 8000 = 3000. Gaps under an eighth of the ring, 1000 here, wait for a later
        // pass.
        n = play - voice.writePosition;
        if (play < voice.writePosition) n += size;
        if (n < size / 8) return 0;
    }
    void* p1 = nullptr;
    void* p2 = nullptr;
    uint32_t n1 = 0, n2 = 0;
    // Locking the entire buffer makes p1 the start of the ring, so positions index it directly and
    // the loop does the wrapping itself.
    if (!PlatformSoundLock(voice.buffer, 0, 0, &p1, &n1, &p2, &n2, kSoundLockEntireBuffer)) return 0;
    uint8_t* base = static_cast<uint8_t*>(p1);
    int pos = voice.writePosition;
    int left = n;
    while (left > 0) {
        int chunk = 0;
        // The prefill case: neither comparison below holds when both positions are 0, and the
        // chunk would stay empty.
        if (pos == 0 && play == 0)
            chunk = left;
        else if (pos < play)
            chunk = play - pos;
        else if (pos > play)
            chunk = size - pos;
        if (chunk > left) chunk = left;
        if (chunk > size - pos) chunk = size - pos;
        if (chunk <= 0) break;
        // A generator that ends inside the chunk may write less than asked; the next round then
        // finds it finished and fills the remainder with silence.
        int written = chunk;
        if (voice.generator->IsFinished())
            std::memset(base + pos, 0, chunk);
        else
            written = voice.generator->Generate(reinterpret_cast<short*>(base + pos), chunk / 2);
        if (written <= 0) break;
        pos += written;
        if (pos >= size) pos -= size;
        left -= written;
    }
    voice.writePosition = pos;
    PlatformSoundUnlock(voice.buffer, p1, n1, p2, n2);
    return n;
}

void SoundManager::UpdateSynthVoices() {
    if (!DebugStateOn(DebugState::Synth)) return;
    ScopedLock lock(g_Sound.voiceLock);
    for (SynthVoice& voice : g_Sound.voices) {
        const bool wasFinished = voice.generator->IsFinished();
        voice.countdown -= WriteSynthRing(voice, 0);
        // The last samples are still unplayed when the generator finishes, so the voice lives on
        // until a full ring's worth of further refills, all silence, has been counted down.
        if (!wasFinished && voice.generator->IsFinished()) voice.countdown = voice.bufferBytes;
    }
    for (auto it = g_Sound.voices.begin(); it != g_Sound.voices.end();) {
        if (it->generator->IsFinished() && it->countdown <= 0) {
            DestroySynthVoice(*it);
            it = g_Sound.voices.erase(it);
        } else {
            ++it;
        }
    }
    // New voices are added at the back, so those cut here are the oldest, even if they still
    // sound.
    while (g_Sound.voices.size() > static_cast<size_t>(kMaxSynthVoices)) {
        DestroySynthVoice(g_Sound.voices.front());
        g_Sound.voices.pop_front();
    }
    g_Sound.voiceCount = static_cast<int>(g_Sound.voices.size());
    DebugPane::SetHookInt(static_cast<int>(g_Sound.voices.size()), "ahsynthcount");
}
