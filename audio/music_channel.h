#pragma once
// One music or ambience slot: loads an Ogg file's stream information and
// plays it as a streamed 2D sound. A new Play fades the previous track out
// over 2 s while the new one starts. Main thread only.
#include <cstdint>
#include <string>

#include "platform/sound.h"

class MusicChannel {
public:
    MusicChannel();
    MusicChannel(const MusicChannel&) = delete;
    MusicChannel& operator=(const MusicChannel&) = delete;

    // Reads the file's channels, rate and length and prepares the buffer
    // format. False without a sound device, with an empty name, or when the
    // file cannot be used (the channel then keeps its earlier state).
    bool Load(const std::string& file);
    // Replaces the current stream with a new one on the loaded file; a
    // track played without loop frees itself when it ends.
    bool Play(bool loop, int loopStart, int volume);
    // Fades the current stream out and forgets it.
    void Stop();
    // A stream is held and its sound is still in the table.
    bool IsPlaying() const;

    const std::string& GetFileName() const { return m_fileName; }
    const SoundWaveFormat& GetWaveFormat() const { return m_format; }
    const SoundBufferDesc& GetBufferDesc() const { return m_desc; }
    int32_t GetPcmBytes() const { return m_pcmBytes; }
    bool IsLoaded() const { return m_loaded; }
    int GetSoundId() const { return m_soundId; }
    int GetLoopStart() const { return m_loopStart; }
    int GetVolume() const { return m_volume; }

private:
    std::string m_fileName;
    SoundWaveFormat m_format;
    SoundBufferDesc m_desc;  // format points at m_format
    int32_t m_pcmBytes = 0;
    bool m_loaded = false;
    // A stream is playing for this channel. The stream itself belongs to the
    // sound manager (which may free it at any time): the id reaches it.
    bool m_holdsStream = false;
    int m_soundId = 0;
    int m_loopStart = 0;
    int m_volume = 0;
};

// Sixty channels that live for the whole program and that nothing plays.
extern MusicChannel g_MusicChannels[60];
