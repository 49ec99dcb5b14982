#include "audio/ogg_file.h"

// Leaves out the library's unused static callback tables.
#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <cstdio>
#include <limits>

#include "audio/vorbis_setup_check.h"
#include "platform/files.h"

namespace {

size_t ReadCallback(void* out, size_t size, size_t count, void* source) {
    return std::fread(out, size, count, static_cast<FILE*>(source));
}

int SeekCallback(void* source, ogg_int64_t offset, int whence) {
#ifdef _WIN32
    return _fseeki64(static_cast<FILE*>(source), offset, whence);
#else
    return fseeko(static_cast<FILE*>(source), static_cast<off_t>(offset), whence);
#endif
}

int CloseCallback(void* source) { return std::fclose(static_cast<FILE*>(source)); }

long TellCallback(void* source) {
#ifdef _WIN32
    return static_cast<long>(_ftelli64(static_cast<FILE*>(source)));
#else
    return static_cast<long>(ftello(static_cast<FILE*>(source)));
#endif
}

}  // namespace

OggFile::OggFile() : m_file(std::make_unique<OggVorbis_File>()) {}

OggFile::~OggFile() { Clear(); }

bool OggFile::Open(const std::string& gamePath) {
    Clear();
    if (gamePath.empty()) return false;
    FILE* fp = OpenGameFile(gamePath, "rb");
    if (!fp) return false;
    // Some damaged setup headers pass the library's own checks and crash its
    // decoder later; those files are refused here.
    if (!VorbisSetupIsSafe(fp)) {
        std::fclose(fp);
        return false;
    }
    const ov_callbacks callbacks = {ReadCallback, SeekCallback, CloseCallback, TellCallback};
    if (ov_open_callbacks(fp, m_file.get(), nullptr, 0, callbacks) != 0) {
        // The library leaves the file to us when it refuses it.
        std::fclose(fp);
        return false;
    }
    m_open = true;
    const vorbis_info* info = ov_info(m_file.get(), 0);  // the first stream sets the shape
    const ogg_int64_t frames = ov_pcm_total(m_file.get(), -1);
    // The header's rate is an unsigned 32-bit field: one second of PCM must
    // fit the 32-bit byte counts of the sound formats.
    int32_t secondBytes = 0;
    if (!info || (info->channels != 1 && info->channels != 2) || info->rate <= 0 ||
        !OggPcmBytes(info->rate, info->channels, &secondBytes) || frames < 0) {
        Clear();
        return false;
    }
    // The library leaves a chained file (one stream after another) at its
    // last stream once it has scanned it: decoding starts from the top.
    if (ov_streams(m_file.get()) > 1 && ov_pcm_seek(m_file.get(), 0) != 0) {
        Clear();
        return false;
    }
    m_info.channels = info->channels;
    m_info.rate = static_cast<int>(info->rate);
    m_info.totalFrames = frames;
    return true;
}

int OggFile::Read(void* out, int bytes) {
    if (!m_open || bytes <= 0) return 0;
    int section = 0;
    const long n = ov_read(m_file.get(), static_cast<char*>(out), bytes, 0, 2, 1, &section);
    // A chained file may go on in another shape; what follows is not the
    // sound the buffer was made for, so the data ends there.
    if (n > 0 && section != 0) {
        const vorbis_info* info = ov_info(m_file.get(), section);
        if (!info || info->channels != m_info.channels || info->rate != m_info.rate) return 0;
    }
    return static_cast<int>(n);
}

bool OggFile::SeekFrame(int64_t frame) { return m_open && ov_pcm_seek(m_file.get(), frame) == 0; }

void OggFile::Clear() {
    if (m_open) ov_clear(m_file.get());
    m_open = false;
    m_info = OggStreamInfo();
}

bool OggPcmBytes(int64_t frames, int channels, int32_t* out) {
    if (frames < 0 || channels <= 0) return false;
    const int64_t limit = std::numeric_limits<int32_t>::max();
    if (frames > limit / (int64_t(channels) * 2)) return false;
    *out = static_cast<int32_t>(frames * channels * 2);
    return true;
}
