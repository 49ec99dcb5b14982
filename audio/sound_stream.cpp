/*
 * Moves file streams forward once per sound thread pass: the ring is refilled, then the fade is
 * stepped. StartFade only sets fields. When the fade time is over, StepFade clears active, and
 * since autoFree is set the table then frees the stream.
 */
#include "audio/sound_stream.h"

#include "audio/sound_entry.h"
#include "audio/stream_ring.h"
#include "platform/sound.h"

int SoundStream::Generate(short*, int) { return 0; }

void SoundStream::Close() {}

void SoundStream::FadeOut() {}

void SoundStream::StartFade(float seconds) {
    fadeLength = seconds;
    fadeDuration = seconds;
    fading = true;
    startVolume = static_cast<float>(volume);
    currentVolume = startVolume;
    elapsed = 0.0f;
    targetVolume = -3000.0f;
    volumeChange = targetVolume - startVolume;
    autoFree = true;
}

void SoundStream::StepFade(SoundEntry* entry, float dt) {
    if (!fading) return;
    elapsed += dt;
    const bool over = elapsed >= fadeDuration;
    // Linear in time: from 0 over 0.2 s, after 0.1 s this gives 0.5 x -3000 + 0 = -1500.
    currentVolume = over ? targetVolume : elapsed / fadeDuration * volumeChange + startVolume;
    PlatformSoundSetVolume(entry->buffer, static_cast<int32_t>(currentVolume));
    if (over) {
        active = false;
        fading = false;
    }
}

void OggFileStream::Update(SoundEntry* entry, float dt) {
    // Must come before the refill, which clears firstFillPending.
    if (kind == kStreamKindMusic && entry->firstFillPending) {
        int32_t v = 0;
        if (PlatformSoundGetVolume(entry->buffer, &v)) volume = v;
    }
    RefillStreamRing(entry, &m_file);
    StepFade(entry, dt);
}
