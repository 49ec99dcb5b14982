/*
 * Feeds a playing buffer from an Ogg file, half a ring at a time. The first refill writes the
 * first half and starts playback; later ones act only when StreamRingHalfDue finds the next half
 * free. remainingBytes carries the state: positive while there is data, 0 once it has run out, -1
 * after one half of silence, and the next due half then stops the stream.
 */
#include "audio/stream_ring.h"

#include <cstring>

#include "audio/ogg_file.h"
#include "audio/sound_entry.h"
#include "audio/sound_stream.h"

namespace {

// Decodes into one locked part until it is full; the rest stays silent when
// the data ends or a read fails.
void DecodePart(uint8_t* out, uint32_t bytes, OggFile* file) {
    uint32_t done = 0;
    while (done < bytes) {
        // A read may return fewer bytes than asked for, so it is repeated until the part is full.
        const int n = file->Read(out + done, static_cast<int>(bytes - done));
        if (n <= 0) break;
        done += static_cast<uint32_t>(n);
    }
    if (done < bytes) std::memset(out + done, 0, bytes - done);
}

}  // namespace

void FillFromOgg(PlatformSoundBuffer* buffer, uint32_t offset, uint32_t bytes, OggFile* file) {
    FillRingRegion(buffer, offset, bytes, [file](uint8_t* part, uint32_t n) { DecodePart(part, n, file); });
}

void FillSilence(PlatformSoundBuffer* buffer, uint32_t offset, uint32_t bytes) {
    FillRingRegion(buffer, offset, bytes, [](uint8_t* part, uint32_t n) { std::memset(part, 0, n); });
}

bool StreamRingHalfDue(SoundEntry* entry) {
    // A one-shot that reached its end has stopped with both cursors at 0,
    // where the tests below would never pass again: it is over.
    if (!entry->streamed && !entry->looping) {
        uint32_t status = 0;
        if (PlatformSoundGetStatus(entry->buffer, &status) && !(status & kSoundStatusPlaying)) {
            entry->remainingBytes = -1;
            if (entry->stream) entry->stream->Stop();
            return false;
        }
    }
    uint32_t play = 0, write = 0;
    if (!PlatformSoundGetCurrentPosition(entry->buffer, &play, &write)) return false;
    const uint32_t pos = entry->ringWritePosition;
    // The second form is for a write cursor that has wrapped: with play at 98000 and write at
    // 1000, positions from 98000 up and from 0 to 1000 lie between.
    const bool between = write >= play ? (pos >= play && pos <= write) : (pos >= play || pos <= write);
    if (between) return false;
    // Distance from the play cursor forward to the write position, around the ring. For position
    // 0, play at 49000 gives 51000, too early; play at 50200 gives 49800, so the half is due.
    const uint32_t ahead = pos >= play ? pos - play : pos + kStreamRingBytes - play;
    if (ahead > kStreamHalfBytes) return false;
    if (pos == play) entry->ringWritePosition = write;
    entry->ringWritePosition %= kStreamRingBytes;
    return true;
}

void RefillStreamRing(SoundEntry* entry, OggFile* file) {
    if (entry->firstFillPending) {
        if (entry->remainingBytes >= static_cast<int32_t>(kStreamHalfBytes)) {
            FillFromOgg(entry->buffer, 0, kStreamHalfBytes, file);
            entry->remainingBytes -= kStreamHalfBytes;
        } else {
            const uint32_t n = entry->remainingBytes > 0 ? static_cast<uint32_t>(entry->remainingBytes) : 0;
            FillFromOgg(entry->buffer, 0, n, file);
            FillSilence(entry->buffer, n, kStreamHalfBytes - n);
            entry->remainingBytes -= static_cast<int32_t>(n);
        }
        entry->lastWritePosition = 0;
        entry->ringWritePosition = kStreamHalfBytes;
        PlatformSoundSetCurrentPosition(entry->buffer, 0);
        // Streamed sounds loop the buffer because the ring is reused. A short one-shot plays
        // through once, and its stopping tells StreamRingHalfDue that it is over.
        PlatformSoundPlay(entry->buffer, entry->streamed || entry->looping ? kSoundPlayLooping : 0);
        entry->firstFillPending = false;
        return;
    }
    if (!StreamRingHalfDue(entry)) return;
    const uint32_t pos = entry->ringWritePosition;
    if (entry->remainingBytes <= 0) {
        FillSilence(entry->buffer, pos, kStreamHalfBytes);
        if (entry->remainingBytes == -1) {
            if (entry->stream) entry->stream->Stop();
        } else {
            entry->remainingBytes = -1;
        }
    } else if (entry->remainingBytes > static_cast<int32_t>(kStreamHalfBytes)) {
        FillFromOgg(entry->buffer, pos, kStreamHalfBytes, file);
        entry->remainingBytes -= kStreamHalfBytes;
    } else {
        const uint32_t n = static_cast<uint32_t>(entry->remainingBytes);
        FillFromOgg(entry->buffer, pos, n, file);
        // Must come before the looping fill below, so that the rest of this half continues from
        // the loop start without a gap.
        file->SeekFrame(entry->loopStart);
        const uint32_t restAt = (pos + n) % kStreamRingBytes;
        const uint32_t rest = kStreamHalfBytes - n;
        if (entry->looping) {
            FillFromOgg(entry->buffer, restAt, rest, file);
            // What follows the loop start, less what this half took of it.
            const int32_t align = entry->format.blockAlign ? entry->format.blockAlign : 4;
            // With 120000 bytes in total, loop start 0 and 20000 left, this half takes 20000 from
            // the end and 30000 from the start: 20000 + 120000 - 0 - 50000 = 90000 remain. The
            // loop start is in frames, hence the factor align.
            const int64_t left = int64_t(entry->remainingBytes) + entry->totalBytes -
                                 int64_t(entry->loopStart) * align - kStreamHalfBytes;
            entry->remainingBytes = static_cast<int32_t>(left < 0 ? 0 : left);
        } else {
            FillSilence(entry->buffer, restAt, rest);
            entry->remainingBytes = 0;
        }
    }
    entry->lastWritePosition = static_cast<int32_t>(pos);
    entry->ringWritePosition = (pos + kStreamHalfBytes) % kStreamRingBytes;
}
