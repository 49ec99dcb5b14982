#pragma once
// Streaming through a 100000-byte ring written in 50000-byte halves: the
// sound thread writes the half the play cursor has just left, decoding at
// most one half per call, then two halves of silence after the end before
// the stream reports finished.
#include <cstdint>

#include "platform/sound.h"

struct SoundEntry;
class OggFile;

void RefillStreamRing(SoundEntry* entry, OggFile* file);

// The cursor tests of a later refill: false when the ring write position
// lies between the play and write cursors (both included) or more than one
// half ahead of the play cursor; otherwise the half at the (wrapped) ring
// write position is due. A one-shot buffer that stopped at its end reports
// its stream stopped instead.
bool StreamRingHalfDue(SoundEntry* entry);

// Locks `bytes` bytes of the ring from `offset` (two parts when the region
// wraps at its end), calls fill(uint8_t* part, uint32_t partBytes) for each
// part in order, and unlocks. False when nothing was locked (0 bytes, or
// the lock failed).
template <typename Fill>
bool FillRingRegion(PlatformSoundBuffer* buffer, uint32_t offset, uint32_t bytes, Fill&& fill) {
    if (bytes == 0) return false;
    void* p1 = nullptr;
    void* p2 = nullptr;
    uint32_t n1 = 0, n2 = 0;
    if (!PlatformSoundLock(buffer, offset, bytes, &p1, &n1, &p2, &n2, 0)) return false;
    fill(static_cast<uint8_t*>(p1), n1);
    if (p2) fill(static_cast<uint8_t*>(p2), n2);
    PlatformSoundUnlock(buffer, p1, n1, p2, n2);
    return true;
}

// Decodes `bytes` bytes into the ring from `offset` (wrapping at its end).
// Whatever decoding cannot fill (the data ended early or failed) becomes
// silence. Nothing is written when the byte count is 0 or the lock fails.
void FillFromOgg(PlatformSoundBuffer* buffer, uint32_t offset, uint32_t bytes, OggFile* file);
// Zeroes `bytes` bytes from `offset`.
void FillSilence(PlatformSoundBuffer* buffer, uint32_t offset, uint32_t bytes);
