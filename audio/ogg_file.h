#pragma once
// One Ogg Vorbis file opened for decoding through libvorbisfile. The file is
// read through our own callbacks (no FILE* crosses into the library), and
// closed on every path: by Clear, by the destructor, or at once when the
// library refuses it.
#include <cstdint>
#include <memory>
#include <string>

struct OggVorbis_File;

struct OggStreamInfo {
    int channels = 0;
    int rate = 0;
    int64_t totalFrames = 0;  // sample frames of the whole file
};

class OggFile {
public:
    OggFile();
    ~OggFile();
    OggFile(const OggFile&) = delete;
    OggFile& operator=(const OggFile&) = delete;

    // Opens a game path ("data\music\x.ogg") and reads its stream
    // information. False when the file is missing or unreadable, is not Ogg
    // Vorbis, has a setup header the decoder would crash on, has a channel
    // count other than 1 or 2, a rate whose second of PCM does not fit a
    // 32-bit byte count, or its length is unknown; nothing stays open
    // then.
    bool Open(const std::string& gamePath);
    bool IsOpen() const { return m_open; }
    const OggStreamInfo& Info() const { return m_info; }
    // ov_read: little-endian signed 16-bit. Bytes decoded, 0 at the end of
    // the data (also where a chained file changes its channels or rate),
    // below 0 on a decoding error.
    int Read(void* out, int bytes);
    // ov_pcm_seek to a sample frame.
    bool SeekFrame(int64_t frame);
    // ov_clear; harmless when nothing is open.
    void Clear();

private:
    std::unique_ptr<OggVorbis_File> m_file;
    bool m_open = false;
    OggStreamInfo m_info;
};

// PCM bytes of frames x channels x 2 samples; false when that does not fit
// a 32-bit signed count (or is negative).
bool OggPcmBytes(int64_t frames, int channels, int32_t* out);
