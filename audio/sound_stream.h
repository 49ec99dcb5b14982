#pragma once
// What keeps a playing sound's buffer filled: the sound thread calls Update
// on the stream of every playing entry (under the sound table lock), and a
// fade lowers its volume to -3000 before it reports finished. Once handed to
// the sound manager a stream belongs to it and is touched only under the
// table lock.
#include <cstdint>
#include <string>

#include "audio/ogg_file.h"

struct SoundEntry;

// What produces a sound: a music stream (2D, own buffer), a sound stream
// (3D, pooled buffer) or a synthesized stream (pooled buffer).
constexpr int32_t kStreamKindMusic = 0;
constexpr int32_t kStreamKindSound = 1;
constexpr int32_t kStreamKindSynth = 2;

class SoundStream {
public:
    explicit SoundStream(int32_t kind) : kind(kind) {}
    virtual ~SoundStream() = default;
    SoundStream(const SoundStream&) = delete;
    SoundStream& operator=(const SoundStream&) = delete;

    virtual bool IsFinished() = 0;
    virtual bool IsAutoFree() = 0;
    virtual void Stop() = 0;
    virtual void Update(SoundEntry* entry, float dt) = 0;
    virtual int Generate(short* out, int samples);
    virtual void Close();
    virtual void FadeOut();

    int32_t kind;
    int32_t id = 0;      // the entry that plays it, 0 until played
    bool active = true;  // finished once cleared
    bool fading = false;
    bool autoFree = false;
    float fadeLength = 0.0f;
    int32_t volume = 0;  // buffer volume read back when playback starts
    float currentVolume = 0.0f;
    float elapsed = 0.0f;
    float startVolume = 0.0f;
    float targetVolume = -3000.0f;
    float volumeChange = 0.0f;
    float fadeDuration = 0.0f;

protected:
    // Starts a fade from the stored volume to -3000 over `seconds`; the
    // stream frees itself when it has faded.
    void StartFade(float seconds);
    // One fade step: the buffer volume follows the fade, and the stream is
    // finished once the fade time is over.
    void StepFade(SoundEntry* entry, float dt);
};

// An Ogg file streamed through its entry's ring. Music reads its buffer's
// volume back when playback starts (the fade starts from it) and fades
// over 2 s; a 3D sound fades over 0.2 s.
class OggFileStream : public SoundStream {
public:
    bool Open(const std::string& gamePath) { return m_file.Open(gamePath); }

    bool IsFinished() override { return !active; }
    bool IsAutoFree() override { return autoFree; }
    void Stop() override { active = false; }
    void Update(SoundEntry* entry, float dt) override;
    void Close() override { m_file.Clear(); }
    void FadeOut() override { StartFade(kind == kStreamKindMusic ? 2.0f : 0.2f); }
    void SetAutoFree(bool on) { autoFree = on; }

protected:
    explicit OggFileStream(int32_t kind) : SoundStream(kind) {}

private:
    OggFile m_file;
};

// A music file streamed through its own 2D buffer.
class OggMusicStream : public OggFileStream {
public:
    OggMusicStream() : OggFileStream(kStreamKindMusic) {}
};

// A sound file streamed through a pooled 3D buffer.
class OggSoundStream : public OggFileStream {
public:
    OggSoundStream() : OggFileStream(kStreamKindSound) {}
};
