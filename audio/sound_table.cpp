// The table of playing sounds: creating entries, the play operations,
// lookups, stopping, fading, freeing, and the sound thread's pass over the
// table. Every operation holds the table lock.
#include <algorithm>
#include <memory>

#include "audio/music_channel.h"
#include "audio/sound_manager.h"
#include "audio/sound_manager_internal.h"
#include "audio/sound_report.h"
#include "audio/sound_sample.h"
#include "audio/sound_stream.h"
#include "core/debug/debug_pane.h"

namespace {

// A synth entry has no channel or sample to take a length from, so this count goes into its
// remainingBytes.
constexpr int32_t kSynthStreamBytes = 9999999;

}  // namespace

// The entry is in the table and its id in the id list at once, so the caller must hold the table
// lock and, if it cannot finish the entry, undo this with DiscardNewestEntry. A poolSlot of -1
// marks a buffer the entry owns itself; FreeSoundLocked releases such a buffer instead of
// returning it to the pool.
SoundEntry* SoundManager::NewEntry() {
    auto* entry = new SoundEntry();
    entry->poolSlot = -1;
    g_Sound.table.push_back(entry);
    entry->id = g_Sound.nextId++;
    g_Sound.ids.push_back(entry->id);
    return entry;
}

// Takes back the entry NewEntry just made, so the next sound reuses its id.
void SoundManager::DiscardNewestEntry(SoundEntry* entry) {
    // Correct only while the entry is still the last one in both lists, which the table lock
    // ensures between NewEntry and here. With nextId at 7, NewEntry gives out 7 and leaves 8; this
    // brings it back to 7.
    delete entry;
    g_Sound.table.pop_back();
    g_Sound.ids.pop_back();
    --g_Sound.nextId;
}

SoundEntry* SoundManager::ConstructSoundBuffer(MusicChannel* channel) {
    if (!DebugStateOn(DebugState::Sound) || !channel) return nullptr;
    SoundEntry* entry = NewEntry();
    entry->desc = channel->GetBufferDesc();
    entry->format = channel->GetWaveFormat();
    // Points at the entry's own copy of the format, which lives as long as the description does.
    entry->desc.format = &entry->format;
    entry->totalBytes = entry->remainingBytes = channel->GetPcmBytes();
    PlatformSoundBuffer* created = PlatformSoundCreateBuffer(g_Sound.device, entry->desc);
    if (!created) {
        ReportSoundError("ConstructSoundBuffer - Unable to create sound buffer");
        DiscardNewestEntry(entry);
        return nullptr;
    }
    entry->buffer = PlatformSoundQueryBuffer8(created);
    // Released whether or not the query succeeded, so entry->buffer is the one reference left for
    // FreeSoundLocked to release.
    PlatformSoundReleaseBuffer(created);
    if (!entry->buffer) {
        // An entry without a buffer would never play nor end.
        ReportSoundError("ConstructSoundBuffer -Could not transfer sound interface");
        DiscardNewestEntry(entry);
        return nullptr;
    }
    // Sound data that fits the ring (up to 100000 bytes) can be played once through and stop by
    // itself. Anything longer needs the buffer to run in a loop while its halves are rewritten.
    entry->streamed = entry->remainingBytes > static_cast<int32_t>(kStreamRingBytes);
    PlatformSoundSetCurrentPosition(entry->buffer, 0);
    return entry;
}

// Builds an entry around a buffer borrowed from the fixed pool. It returns null when no slot is
// free, and the new entry and its id are then taken back. The slot stays marked as used until
// FreeSoundLocked clears it.
SoundEntry* SoundManager::Construct3DEntry(const SoundWaveFormat& format) {
    SoundEntry* entry = NewEntry();
    entry->desc = g_Sound.poolDesc;
    entry->params3d = g_Sound.template3d;
    entry->format = format;
    entry->desc.format = &entry->format;
    int slot = -1;
    for (int i = 0; i < kSoundPoolSize; ++i) {
        // A slot can be free and still have no buffer, so both are tested.
        if (!g_Sound.pool[i].inUse && g_Sound.pool[i].buffer) {
            slot = i;
            break;
        }
    }
    if (slot < 0) {
        DiscardNewestEntry(entry);
        return nullptr;
    }
    g_Sound.pool[slot].inUse = true;
    entry->poolSlot = slot;
    entry->buffer = g_Sound.pool[slot].buffer;
    entry->buffer3d = PlatformSoundQuery3DBuffer(entry->buffer);
    if (!entry->buffer3d) {
        ReportSoundError("ConstructSoundBuffer - Could not get 3d buffer");
        ReportSoundError("ConstructSoundBuffer - 3d sound buffer missing");
    } else {
        PlatformSound3DSetAllParameters(entry->buffer3d, entry->params3d, Sound3DApply::Deferred);
    }
    return entry;
}

SoundEntry* SoundManager::ConstructSoundBuffer(SoundSample* sample) {
    if (!DebugStateOn(DebugState::Sound) || !sample) return nullptr;
    SoundEntry* entry = Construct3DEntry(sample->GetWaveFormat());
    if (!entry) return nullptr;
    entry->totalBytes = entry->remainingBytes = sample->GetPcmBytes();
    entry->streamed = entry->remainingBytes > static_cast<int32_t>(kStreamRingBytes);
    PlatformSoundSetCurrentPosition(entry->buffer, 0);
    // Pool buffers are reused, and a fade leaves its buffer at -3000, so the volume is put back to
    // 0 for the new sound.
    if (!PlatformSoundSetVolume(entry->buffer, 0)) ReportSoundError("ConstructSoundBuffer - Could not set volume");
    return entry;
}

SoundEntry* SoundManager::ConstructSoundBuffer() {
    if (!DebugStateOn(DebugState::Sound)) return nullptr;
    SoundEntry* entry = Construct3DEntry(g_Sound.poolFormat);
    if (!entry) return nullptr;
    // Marked as streamed whatever its length, since there is no end of data at which the buffer
    // could stop by itself.
    entry->streamed = true;
    entry->remainingBytes = kSynthStreamBytes;
    entry->lastWritePosition = 0;
    entry->ringWritePosition = 0;
    PlatformSoundSetCurrentPosition(entry->buffer, 0);
    if (!PlatformSoundSetVolume(entry->buffer, 0)) ReportSoundError("ConstructSoundBuffer - Could not set volume");
    return entry;
}

// Returns the new id, or 0 when nothing was played. On 0 the stream was not stored and remains the
// caller's; otherwise the entry owns it and FreeSoundLocked deletes it. Nothing is audible yet on
// return: the entry is only marked, and the sound thread fills the buffer and starts it.
int SoundManager::PlayStream(SoundStream* stream, MusicChannel* owner, bool loop, int loopStart, int volume) {
    SoundManager* m = g_SoundManager;
    if (!g_SoundMusicEnabled || !m || !stream) return 0;
    ScopedLock lock(m->m_tableLock);
    SoundEntry* entry = m->ConstructSoundBuffer(owner);
    if (!entry) return 0;
    entry->loopStart = loopStart;
    // Set before the first update, because a music stream reads this volume back then and later
    // starts its fade from it.
    PlatformSoundSetVolume(entry->buffer, volume);
    entry->stream = stream;
    // The id is the stream's before the sound thread can see it.
    stream->id = entry->id;
    entry->looping = loop;
    entry->playing = true;
    entry->firstFillPending = true;
    return entry->id;
}

int SoundManager::PlaySound3D(SoundStream* stream, SoundSample* sample, const Vector3& position,
                              const Vector3& velocity, bool loop) {
    SoundManager* m = g_SoundManager;
    if (!g_SoundEffectsEnabled || !m || !stream) return 0;
    ScopedLock lock(m->m_tableLock);
    SoundEntry* entry = m->ConstructSoundBuffer(sample);
    if (!entry) return 0;
    // Reads the whole parameter set first, so that the fields not assigned below keep their values
    // when the set is written back.
    PlatformSound3DGetAllParameters(entry->buffer3d, &entry->params3d);
    entry->params3d.position = position;
    entry->params3d.velocity = velocity;
    // Sampled sounds get their own distance range here; PlaySynthAt leaves the distances it read
    // back.
    entry->params3d.minDistance = 5.0f;
    entry->params3d.maxDistance = 50.0f;
    PlatformSound3DSetAllParameters(entry->buffer3d, entry->params3d, Sound3DApply::Deferred);
    entry->loopStart = 0;
    entry->looping = loop;
    entry->stream = stream;
    stream->id = entry->id;
    entry->playing = true;
    entry->firstFillPending = true;
    return entry->id;
}

// Needs both debug states on: Synth is tested here and Sound in ConstructSoundBuffer. Velocity and
// distances stay as the buffer reports them, and only the position is replaced.
int SoundManager::PlaySynthAt(SoundStream* stream, const Vector3& position) {
    SoundManager* m = g_SoundManager;
    if (!DebugStateOn(DebugState::Synth) || !m || !stream) return 0;
    ScopedLock lock(m->m_tableLock);
    SoundEntry* entry = m->ConstructSoundBuffer();
    if (!entry) return 0;
    PlatformSound3DGetAllParameters(entry->buffer3d, &entry->params3d);
    entry->params3d.position = position;
    PlatformSound3DSetAllParameters(entry->buffer3d, entry->params3d, Sound3DApply::Deferred);
    entry->stream = stream;
    stream->id = entry->id;
    entry->looping = false;
    entry->playing = true;
    entry->firstFillPending = true;
    return entry->id;
}

// The caller must hold the table lock. The result is an index into the table, good only until an
// entry is erased, or -1 when the id is not found.
int SoundManager::FindSoundLocked(int id) {
    // No device: no sound exists (not even id 0).
    if (!g_Sound.device) return -1;
    for (size_t i = 0; i < g_Sound.table.size(); ++i) {
        if (g_Sound.table[i]->id != id) continue;
        // An entry counts only if its id is in the id list too; a mismatch is reported and the
        // search goes on.
        if (std::find(g_Sound.ids.begin(), g_Sound.ids.end(), id) != g_Sound.ids.end()) return static_cast<int>(i);
        ReportSoundError("FindSound - Not your sound to find son");
    }
    return -1;
}

// The lock is released on return and the sound thread may then erase entries, so the index can go
// stale; SoundExists uses only its sign.
int SoundManager::FindSound(int id) {
    SoundManager* m = g_SoundManager;
    if (!m) return -1;
    ScopedLock lock(m->m_tableLock);
    return m->FindSoundLocked(id);
}

bool SoundManager::SoundExists(int id) { return FindSound(id) >= 0; }

// Stops the buffer but keeps the entry, its stream and its pool slot. UpdateSounds skips entries
// that are not playing, so a sound stopped by id stays in the table until FreeSound is called for
// it.
void SoundManager::StopSoundLocked(int id) {
    if (!g_Sound.device) return;
    const int index = FindSoundLocked(id);
    if (index < 0) return;
    SoundEntry* entry = g_Sound.table[index];
    PlatformSoundStop(entry->buffer);
    entry->playing = false;
    entry->looping = false;
    PlatformSoundSetCurrentPosition(entry->buffer, 0);
}

void SoundManager::StopSound(int id) {
    SoundManager* m = g_SoundManager;
    if (!m) return;
    ScopedLock lock(m->m_tableLock);
    m->StopSoundLocked(id);
}

// Only starts the fade; later passes of the sound thread carry it out. For a file stream StartFade
// also sets autoFree, so a looping sound that would otherwise stay is freed once it has faded.
void SoundManager::FadeOutSound(int id) {
    SoundManager* m = g_SoundManager;
    if (!m) return;
    ScopedLock lock(m->m_tableLock);
    const int index = m->FindSoundLocked(id);
    if (index >= 0 && g_Sound.table[index]->stream) g_Sound.table[index]->stream->FadeOut();
}

void SoundManager::SetVolume(int id, int volume) {
    SoundManager* m = g_SoundManager;
    if (!m || !DebugStateOn(DebugState::Sound)) return;
    ScopedLock lock(m->m_tableLock);
    const int index = m->FindSoundLocked(id);
    if (index >= 0)
        PlatformSoundSetVolume(g_Sound.table[index]->buffer, volume);
    else
        ReportSoundError("SetVolume - could not find sound to set volume");
}

void SoundManager::SetSoundPosition(int id, const Vector3& position) {
    SoundManager* m = g_SoundManager;
    if (!m) return;
    ScopedLock lock(m->m_tableLock);
    const int index = m->FindSoundLocked(id);
    if (index >= 0) PlatformSound3DSetPosition(g_Sound.table[index]->buffer3d, position, Sound3DApply::Deferred);
}

// Takes the entry out of the table, then stops the buffer before closing the stream that feeds it.
// Stream and entry are deleted here, so pointers to them held elsewhere are no longer valid
// afterwards.
void SoundManager::FreeSoundLocked(int id) {
    if (!g_Sound.device) return;
    const int index = FindSoundLocked(id);
    if (index < 0) {
        ReportSoundError("FreeSound - could not free sound");
        return;
    }
    SoundEntry* entry = g_Sound.table[index];
    g_Sound.table.erase(g_Sound.table.begin() + index);
    PlatformSoundStop(entry->buffer);
    if (entry->stream && entry->stream->kind != kStreamKindSynth) entry->stream->Close();
    if (entry->poolSlot < 0) {
        PlatformSoundReleaseBuffer(entry->buffer);
    } else {
        // Only the 3D interface is released, as Construct3DEntry queries it again for each sound.
        // The buffer itself stays in the pool, rewound, and the slot is given back last.
        PlatformSoundRelease3DBuffer(entry->buffer3d);
        PlatformSoundSetCurrentPosition(g_Sound.pool[entry->poolSlot].buffer, 0);
        g_Sound.pool[entry->poolSlot].inUse = false;
    }
    delete entry->stream;
    delete entry;
    auto it = std::find(g_Sound.ids.begin(), g_Sound.ids.end(), id);
    if (it != g_Sound.ids.end())
        g_Sound.ids.erase(it);
    else
        ReportSoundError("FreeSound - could not find sound id to free");
}

void SoundManager::FreeSound(int id) {
    SoundManager* m = g_SoundManager;
    if (!m) return;
    ScopedLock lock(m->m_tableLock);
    m->FreeSoundLocked(id);
}

// Finished sounds are collected rather than freed, because erasing from the table would break this
// loop. StopSoundLocked leaves the table's size alone and clears playing, so an entry is not
// collected twice. A finished stream without autoFree stays in the table.
void SoundManager::UpdateSounds(float dt) {
    for (SoundEntry* entry : g_Sound.table) {
        if (!entry->playing || !entry->stream) continue;
        SoundStream* stream = entry->stream;
        stream->Update(entry, dt);
        if (stream->IsFinished() && stream->IsAutoFree()) {
            StopSoundLocked(stream->id);
            g_Sound.finished.push_back(entry);
        }
    }
    DebugPane::SetHookInt(static_cast<int>(g_Sound.table.size()), "soundcount");
}

void SoundManager::FreeFinishedSounds() {
    for (SoundEntry* entry : g_Sound.finished) FreeSoundLocked(entry->id);
    // The pointers refer to deleted entries by now, so they must not survive into the next pass.
    g_Sound.finished.clear();
}

// One lock covers the whole pass, so no other thread can free a collected entry between the update
// and the freeing.
void SoundManager::SoundThreadPass(float dt) {
    ScopedLock lock(m_tableLock);
    if (!DebugStateOn(DebugState::Sound)) return;
    UpdateSounds(dt);
    FreeFinishedSounds();
    UpdateSynthVoices();
}
