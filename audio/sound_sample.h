#pragma once
// A loaded Ogg file from which 3D instances can be played (each instance
// streams the file through a pooled 3D buffer). Always mono. Main thread.
#include <cstdint>
#include <list>
#include <string>

#include "core/math/types.h"
#include "platform/sound.h"

class OggSoundStream;

class SoundSample {
public:
    SoundSample() = default;
    SoundSample(const SoundSample&) = delete;
    SoundSample& operator=(const SoundSample&) = delete;

    // Like MusicChannel::Load, with a mono format at the file's rate.
    bool Load(const std::string& file);
    // A 3D instance; looping instances are kept until StopInstance, others
    // free themselves when they end. Null when not loaded or not played.
    OggSoundStream* Play3D(const Vector3& position, const Vector3& velocity, bool loop);
    void StopInstance(OggSoundStream* instance);
    void SetInstancePosition(OggSoundStream* instance, const Vector3& position);

    bool IsLoaded() const { return m_loaded; }
    const std::string& GetFileName() const { return m_fileName; }
    const SoundWaveFormat& GetWaveFormat() const { return m_format; }
    int32_t GetPcmBytes() const { return m_pcmBytes; }

private:
    struct Instance {
        OggSoundStream* stream;
        int id;
    };

    std::string m_fileName;
    SoundWaveFormat m_format;
    int32_t m_pcmBytes = 0;
    bool m_loaded = false;
    OggSoundStream* m_lastPlayed = nullptr;
    // Looping instances, identified by their stream and reached by id.
    std::list<Instance> m_looping;
};
