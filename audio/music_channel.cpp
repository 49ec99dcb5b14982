/*
 * Load reads an Ogg file's stream information and stores only a PCM format, a buffer description
 * and the name, so each Play opens the file again. Play needs an earlier successful Load. Once
 * playing, the channel knows its stream only by sound id, because the sound manager owns it. Stop
 * and a repeated Play pass that id to FadeOutSound and then forget it.
 */
#include "audio/music_channel.h"

#include <memory>

#include "audio/ogg_file.h"
#include "audio/sound_manager.h"
#include "audio/sound_stream.h"

MusicChannel g_MusicChannels[60];

namespace {

constexpr uint32_t kStreamFlags =
    kSoundCapsCtrlFrequency | kSoundCapsCtrlVolume | kSoundCapsGlobalFocus | kSoundCapsGetCurrentPosition2;  // 0x180A0
// At 44100 Hz stereo, 176400 bytes a second, this is about 0.57 s of sound.
constexpr uint32_t kStreamBufferBytes = 100000;

}  // namespace

MusicChannel::MusicChannel() { m_desc.format = &m_format; }

bool MusicChannel::Load(const std::string& file) {
    if (!SoundManager::HasDevice() || file.empty()) return false;
    OggFile ogg;
    if (!ogg.Open(file)) return false;
    const OggStreamInfo info = ogg.Info();
    int32_t bytes = 0;
    if (!OggPcmBytes(info.totalFrames, info.channels, &bytes)) return false;
    m_format = MakePcmFormat(info.channels, info.rate);
    // The reset drops the format pointer set by the constructor, so it is assigned again below.
    m_desc = SoundBufferDesc();
    m_desc.flags = kStreamFlags;
    m_desc.bufferBytes = kStreamBufferBytes;
    m_desc.format = &m_format;
    m_pcmBytes = bytes;
    m_fileName = file;
    m_loaded = true;
    return true;
}

bool MusicChannel::Play(bool loop, int loopStart, int volume) {
    if (!m_loaded) return false;
    // The old track goes first: if the new stream then fails to open, the channel holds nothing.
    if (m_holdsStream) {
        SoundManager::FadeOutSound(m_soundId);
        m_holdsStream = false;
    }
    auto stream = std::make_unique<OggMusicStream>();
    stream->fading = false;
    stream->fadeLength = 0.0f;
    if (!stream->Open(m_fileName)) return false;
    // Set before the hand-over: from then on the sound thread owns the
    // stream's fields.
    stream->active = true;
    if (!loop) stream->autoFree = true;
    const int id = SoundManager::PlayStream(stream.get(), this, loop, loopStart, volume);
    // Refused: the unique_ptr still owns the stream and deletes it.
    if (id == 0) return false;
    stream.release();  // the sound manager's now
    m_holdsStream = true;
    m_soundId = id;
    m_loopStart = loopStart;
    m_volume = volume;
    return true;
}

void MusicChannel::Stop() {
    if (!m_holdsStream) return;
    SoundManager::FadeOutSound(m_soundId);
    m_holdsStream = false;
}

bool MusicChannel::IsPlaying() const { return m_holdsStream && SoundManager::SoundExists(m_soundId); }
