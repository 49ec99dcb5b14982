// The sound manager's life: the device, the primary buffer's format, the 3D
// listener, the buffer pool and the two threads.
#include "audio/sound_manager.h"

#include "audio/sound_manager_internal.h"
#include "audio/sound_report.h"
#include "audio/sound_stream.h"
#include "audio/synth/sample_generator.h"
#include "core/debug/debug_pane.h"

SoundGlobals g_Sound;
// Doubles as the running flag: set by Init, null again after Shutdown or a failed pool.
SoundManager* g_SoundManager = nullptr;
std::atomic<bool> g_SoundEffectsEnabled{true};
std::atomic<bool> g_SoundMusicEnabled{true};

namespace {

constexpr uint32_t kPoolFlags = kSoundCapsCtrl3D | kSoundCapsGlobalFocus | kSoundCapsGetCurrentPosition2 |
                                kSoundCapsMute3DAtMaxDistance;  // 0x38010
// With 2-byte mono samples at 44100 Hz, 88200 bytes a second, one buffer holds about 1.13 s; all
// 60 take 6,000,000 bytes.
constexpr uint32_t kPoolBufferBytes = 100000;
constexpr int kReservedTableEntries = 20;

}  // namespace

// Failing to get the device, the cooperative level or a pool buffer undoes what was made and
// returns false. A primary format or listener that fails is only reported, and sound goes on
// without it.
bool SoundManager::Init(PlatformWindow* window) {
    // Running already: a second device and second threads would only leak.
    if (g_SoundManager) return true;
    g_Sound.device = nullptr;
    PlatformSoundDevice* device = PlatformSoundCreateDevice();
    if (!device) {
        ReportSoundError("SoundManager::Init()-Unable to create sound object");
        return false;
    }
    if (!PlatformSoundSetCooperativeLevel(device, window)) {
        ReportSoundError("SoundManager::Init()-Unable to set cooperative level");
        PlatformSoundReleaseDevice(device);
        return false;
    }
    // Published only now, because the two set-up helpers and the manager's constructor read it
    // from g_Sound. A failure above therefore has just the local device to release.
    g_Sound.device = device;

    if (!SetUpPrimaryBuffer()) ReportSoundError("Init() - Primary sound buffer could not set format");
    if (!SetUp3DListener()) ReportSoundError("Init() - Could not get 3d listener");

    // Must come before the constructor, which starts the threads. Ids begin at 1 again after each
    // Init, as 0 means no sound.
    g_Sound.nextId = 1;
    g_SoundManager = new SoundManager();

    bool poolMade = true;
    {
        // The threads may already be running, so the templates and the pool are filled under the
        // lock that guards them.
        ScopedLock lock(g_SoundManager->m_tableLock);
        g_Sound.poolFormat = MakePcmFormat(1, 44100);
        g_Sound.poolDesc = SoundBufferDesc();
        g_Sound.poolDesc.flags = kPoolFlags;
        g_Sound.poolDesc.bufferBytes = kPoolBufferBytes;
        g_Sound.poolDesc.format = &g_Sound.poolFormat;
        g_Sound.poolDesc.algorithm = Sound3DAlgorithm::HrtfLight;
        g_Sound.template3d = Sound3DBufferParams();
        // Cones of 360 degrees make a sound equally loud in every direction, so the orientation
        // below has no effect.
        g_Sound.template3d.insideConeAngle = 360;
        g_Sound.template3d.outsideConeAngle = 360;
        g_Sound.template3d.coneOrientation = Vector3{0.0f, 0.0f, 0.0f};
        g_Sound.template3d.coneOutsideVolume = 0;
        g_Sound.template3d.minDistance = 0.0f;
        // The pool flags mute a sound beyond this distance; a billion units keeps that from
        // happening in practice.
        g_Sound.template3d.maxDistance = 1000000000.0f;
        g_Sound.template3d.mode = kSound3DModeNormal;
        for (BufferSlot& slot : g_Sound.pool) {
            slot = BufferSlot();
            slot.buffer = PlatformSoundCreateBuffer(device, g_Sound.poolDesc);
            if (!slot.buffer) {
                poolMade = false;
                break;
            }
        }
    }
    // Handled outside the block above so that the table lock is free again: the destructor takes
    // that lock and then destroys it with the manager.
    if (!poolMade) {
        ReportSoundError("ConstructSoundBuffer - Unable to create initial sound buffer");
        // The device is still set at this point, which the destructor needs in order to release
        // the pool buffers already made.
        delete g_SoundManager;
        g_SoundManager = nullptr;
        PlatformSoundReleaseListener(g_Sound.listener);
        g_Sound.listener = nullptr;
        PlatformSoundReleaseDevice(device);
        g_Sound.device = nullptr;
        return false;
    }
    return true;
}

// The primary buffer is held only long enough to set its format, stereo at 44100 Hz. When it
// cannot be created, the table's reserve is skipped too, and the table simply grows on demand.
bool SoundManager::SetUpPrimaryBuffer() {
    SoundBufferDesc desc;
    desc.flags = kSoundCapsPrimaryBuffer;
    desc.bufferBytes = 0;
    PlatformSoundBuffer* primary = PlatformSoundCreateBuffer(g_Sound.device, desc);
    if (!primary) {
        ReportSoundError("SetUpPrimaryBuffer() - Could not create primary sound buffer");
        return false;
    }
    const bool formatSet = PlatformSoundSetFormat(primary, MakePcmFormat(2, 44100));
    PlatformSoundReleaseBuffer(primary);
    g_Sound.table.reserve(kReservedTableEntries);
    return formatSet;
}

// The listener is obtained from a primary buffer created with 3D control. False leaves
// g_Sound.listener null, which SetListener, CommitListener and the constructor check for.
bool SoundManager::SetUp3DListener() {
    SoundBufferDesc desc;
    desc.flags = kSoundCapsPrimaryBuffer | kSoundCapsCtrl3D;
    desc.bufferBytes = 0;
    PlatformSoundBuffer* primary = PlatformSoundCreateBuffer(g_Sound.device, desc);
    if (!primary) return false;
    g_Sound.listener = PlatformSoundQueryListener(primary);
    if (!g_Sound.listener) {
        PlatformSoundReleaseBuffer(primary);
        return false;
    }
    // Reading first keeps the device's own values in the fields not changed below. If the read
    // fails, the set still goes ahead with whatever listenerParams holds.
    if (!PlatformSoundListenerGetAllParameters(g_Sound.listener, &g_Sound.listenerParams))
        ReportSoundError("SetUp3DListener() - Could not get listener parameters");
    g_Sound.listenerParams.distanceFactor = 1.0f;
    // Far below 1.0, so sounds fade slowly with distance.
    g_Sound.listenerParams.rolloffFactor = 0.03f;
    g_Sound.listenerParams.dopplerFactor = 1.0f;
    if (!PlatformSoundListenerSetAllParameters(g_Sound.listener, g_Sound.listenerParams, Sound3DApply::Immediate))
        ReportSoundError("SetUp3DListener() - Could not set listener parameters");
    PlatformSoundReleaseBuffer(primary);
    return true;
}

// Puts the listener at the origin and at rest. The whole parameter block is written, so the
// factors chosen by SetUp3DListener, which Init runs first, are kept.
SoundManager::SoundManager() {
    if (g_Sound.device) {
        g_Sound.listenerParams.position = Vector3{0.0f, 0.0f, 0.0f};
        g_Sound.listenerParams.velocity = Vector3{0.0f, 0.0f, 0.0f};
        if (g_Sound.listener &&
            !PlatformSoundListenerSetAllParameters(g_Sound.listener, g_Sound.listenerParams, Sound3DApply::Immediate))
            ReportSoundError("SoundManager() - Could not set listener parameters in Constructor");
    }
    // The flag counts only here, so it has to be set before Init. Both thread pointers then stay
    // null and the destructor's resets do nothing.
    if (g_Sound.manualThreads) return;
    m_soundThread = std::make_unique<Thread>(&SoundManager::SoundThreadProc, "Sound Thread", this);
    m_soundThread->SetPriority(kThreadPriorityAboveNormal);
    g_Sound.starterThread =
        std::make_unique<Thread>(&SoundManager::SynthStarterThreadProc, "ah synth starter thread", nullptr);
    g_Sound.starterThread->SetPriority(kThreadPriorityAboveNormal);
}

// The threads stop first, so nothing can start or refill a sound while it is being freed. The
// voice, queue and table locks are then taken one after another, never nested, which keeps to the
// lock order.
SoundManager::~SoundManager() {
    // Each stops and joins its thread.
    m_soundThread.reset();
    g_Sound.starterThread.reset();
    {
        ScopedLock lock(g_Sound.voiceLock);
        for (SynthVoice& voice : g_Sound.voices) DestroySynthVoice(voice);
        g_Sound.voices.clear();
        g_Sound.voiceCount = 0;
    }
    {
        ScopedLock lock(g_Sound.queueLock);
        g_Sound.queue.clear();
        g_Sound.queueCount = 0;
    }
    ScopedLock lock(m_tableLock);
    if (g_Sound.device) {
        // Takes the front id afresh each round, because freeing a sound changes the list.
        while (!g_Sound.ids.empty()) {
            const int id = g_Sound.ids.front();
            FreeSoundLocked(id);
            // An id without an entry would never leave the list.
            if (!g_Sound.ids.empty() && g_Sound.ids.front() == id) g_Sound.ids.erase(g_Sound.ids.begin());
        }
        // Released after the sounds, since 3D entries play through these pooled buffers.
        for (BufferSlot& slot : g_Sound.pool) {
            PlatformSoundReleaseBuffer(slot.buffer);
            slot = BufferSlot();
        }
    }
    // Entries left over (possible only without a device) go with the manager.
    for (SoundEntry* entry : g_Sound.table) {
        delete entry->stream;
        delete entry;
    }
    g_Sound.table.clear();
    g_Sound.finished.clear();
}

// A null device means Init never succeeded or Shutdown already ran, so a second call is harmless.
void SoundManager::Shutdown() {
    PlatformSoundDevice* device = g_Sound.device;
    if (!device) return;
    // g_Sound.device must stay set until this is done: without it the destructor skips the sounds
    // in the id list and the pool buffers.
    delete g_SoundManager;
    g_SoundManager = nullptr;
    // The destructor has emptied the table; this gives back the reserved memory, which g_Sound
    // would otherwise keep until the program ends.
    g_Sound.table.clear();
    g_Sound.table.shrink_to_fit();
    g_Sound.ids.clear();
    // The listener holds the primary buffer: it goes before the device.
    PlatformSoundReleaseListener(g_Sound.listener);
    g_Sound.listener = nullptr;
    g_Sound.device = nullptr;
    PlatformSoundReleaseDevice(device);
}

bool SoundManager::HasDevice() { return g_Sound.device.load() != nullptr; }

// Both the manager and the device are tested, because the device is set before the manager exists
// in Init and is cleared after it in Shutdown.
bool SoundManager::CanPlayStreams() {
    return g_SoundManager && HasDevice() && g_SoundMusicEnabled && DebugStateOn(DebugState::Sound);
}

// Only flips the flag; a sound already playing is not stopped here.
void SoundManager::SetEffectsEnabled(bool enabled) { g_SoundEffectsEnabled = enabled; }

void SoundManager::SetMusicEnabled(bool enabled) { g_SoundMusicEnabled = enabled; }

// Position and orientation are both deferred, so CommitListener applies them together and no sound
// is heard with one new and the other old. With effects off, the listener stays where it was.
void SoundManager::SetListener(const Vector3& position, const Vector3& front) {
    if (!g_Sound.device || !g_Sound.listener || !g_SoundEffectsEnabled || !DebugStateOn(DebugState::Sound)) return;
    PlatformSoundListenerSetPosition(g_Sound.listener, position, Sound3DApply::Deferred);
    PlatformSoundListenerSetOrientation(g_Sound.listener, front, Vector3{0.0f, 0.0f, 1.0f}, Sound3DApply::Deferred);
    DebugPane::SetHookVector3(position, "3dlistener");
}

// Does not look at the effects option, so settings deferred before it was turned off still take
// effect.
void SoundManager::CommitListener() {
    if (g_Sound.device && g_Sound.listener) PlatformSoundListenerCommitDeferredSettings(g_Sound.listener);
}

// --- Tests -------------------------------------------------------------------

void SoundManager::SetManualThreadsForTests(bool manual) { g_Sound.manualThreads = manual; }

void SoundManager::RunSoundThreadPass(float dt) {
    if (g_SoundManager) g_SoundManager->SoundThreadPass(dt);
}

int SoundManager::SoundCount() {
    if (!g_SoundManager) return 0;
    ScopedLock lock(g_SoundManager->m_tableLock);
    return static_cast<int>(g_Sound.table.size());
}

// The lock covers only the lookup. The pointer is used after it is released, when a running sound
// thread could delete the entry.
SoundEntry* SoundManager::GetEntry(int index) {
    if (!g_SoundManager) return nullptr;
    ScopedLock lock(g_SoundManager->m_tableLock);
    // The cast keeps the comparison signed. With 3 entries, indexes 0 to 2 pass, while -1 and 3
    // give null.
    if (index < 0 || index >= static_cast<int>(g_Sound.table.size())) return nullptr;
    return g_Sound.table[index];
}

// Reads the atomic count, so it needs neither the voice lock nor a manager.
int SoundManager::ActiveVoiceCount() { return g_Sound.voiceCount; }

int SoundManager::QueuedSynthCount() { return g_Sound.queueCount; }

int SoundManager::NextSoundId() {
    // The lock belongs to the manager, so without one the number is read directly. Shutdown does
    // not reset it; Init does.
    if (!g_SoundManager) return g_Sound.nextId;
    ScopedLock lock(g_SoundManager->m_tableLock);
    return g_Sound.nextId;
}

int SoundManager::PoolSlotsInUse() {
    if (!g_SoundManager) return 0;
    ScopedLock lock(g_SoundManager->m_tableLock);
    int n = 0;
    for (const BufferSlot& slot : g_Sound.pool) n += slot.inUse ? 1 : 0;
    return n;
}
