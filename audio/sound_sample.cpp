/*
 * Checks an Ogg file at load and opens it anew for each 3D instance, so instances read
 * independently of each other. Play3D hands its stream to the sound manager, and only looping ones
 * are remembered here with their id. StopInstance starts a fade on one of those and forgets it;
 * the sound thread frees the stream later.
 */
#include "audio/sound_sample.h"

#include <memory>

#include "audio/ogg_file.h"
#include "audio/sound_manager.h"
#include "audio/sound_stream.h"

bool SoundSample::Load(const std::string& file) {
    if (!SoundManager::HasDevice() || file.empty()) return false;
    OggFile ogg;
    if (!ogg.Open(file)) return false;
    const OggStreamInfo info = ogg.Info();
    int32_t bytes = 0;
    if (!OggPcmBytes(info.totalFrames, 1, &bytes)) return false;
    m_format = MakePcmFormat(1, info.rate);
    m_pcmBytes = bytes;
    m_fileName = file;
    m_loaded = true;
    return true;
}

OggSoundStream* SoundSample::Play3D(const Vector3& position, const Vector3& velocity, bool loop) {
    if (!m_loaded) return nullptr;
    auto stream = std::make_unique<OggSoundStream>();
    if (!stream->Open(m_fileName)) return nullptr;
    stream->active = true;
    if (!loop) stream->autoFree = true;
    const int id = SoundManager::PlaySound3D(stream.get(), this, position, velocity, loop);
    // Id 0 means the manager did not take the stream, so the unique_ptr still owns and deletes it;
    // with another id the sound table owns it.
    if (id == 0) return nullptr;
    OggSoundStream* instance = stream.release();
    if (loop) m_looping.push_back(Instance{instance, id});
    m_lastPlayed = instance;
    return instance;
}

void SoundSample::StopInstance(OggSoundStream* instance) {
    for (auto it = m_looping.begin(); it != m_looping.end(); ++it) {
        if (it->stream != instance) continue;
        SoundManager::FadeOutSound(it->id);
        m_lastPlayed = nullptr;
        m_looping.erase(it);
        return;
    }
}

void SoundSample::SetInstancePosition(OggSoundStream* instance, const Vector3& position) {
    for (const Instance& i : m_looping) {
        if (i.stream == instance) {
            SoundManager::SetSoundPosition(i.id, position);
            return;
        }
    }
}
