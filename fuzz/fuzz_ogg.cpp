// libFuzzer target: Ogg Vorbis files through OggFile, as the sound streams
// open and decode them. Each input is tried as it is and, when that differs,
// with its page checksums repaired (so mutations reach the Vorbis headers).
#include <cstddef>
#include <cstdint>
#include <string>

#include "audio/ogg_file.h"
#include "fuzz_file_support.h"

namespace {

// Decodes up to `limit` bytes; every read must stay inside the buffer and
// deliver whole sample frames.
void Decode(OggFile& file, int64_t limit) {
    static char buffer[4096];
    const int frameBytes = file.Info().channels * 2;
    int64_t total = 0;
    while (total < limit) {
        const int n = file.Read(buffer, sizeof(buffer));
        if (n <= 0) return;
        if (n > static_cast<int>(sizeof(buffer))) FuzzFail("ogg read past the buffer");
        if (n % frameBytes != 0) FuzzFail("ogg read split a sample frame");
        total += n;
    }
}

void Check(const std::string& bytes) {
    FuzzWriteFile("input.ogg", bytes);
    OggFile file;
    if (!file.Open(FuzzGamePath("input.ogg"))) {
        if (file.IsOpen()) FuzzFail("refused ogg file left open");
        return;
    }
    const OggStreamInfo info = file.Info();
    int32_t secondBytes = 0;
    if ((info.channels != 1 && info.channels != 2) || info.rate <= 0 || info.totalFrames < 0 ||
        !OggPcmBytes(info.rate, info.channels, &secondBytes))
        FuzzFail("ogg stream information out of range");
    int32_t pcmBytes = 0;
    OggPcmBytes(info.totalFrames, info.channels, &pcmBytes);

    Decode(file, 1 << 20);
    const int64_t targets[] = {0, info.totalFrames / 2, info.totalFrames, info.totalFrames + 1, -1};
    for (int64_t frame : targets) {
        if (file.SeekFrame(frame)) Decode(file, 16384);
    }
    file.Clear();
    char probe[16];
    if (file.IsOpen() || file.Read(probe, sizeof(probe)) != 0) FuzzFail("cleared ogg file still reads");
}

}  // namespace

// libvorbisfile (1.3.7) leaks the headers of a chained file's links when a
// later link fails to parse while the file is opened (inside
// ov_open_callbacks, nothing a caller can free). Without debug symbols the
// libraries can only be named whole ("libvorbis" covers libvorbis and
// libvorbisfile: a short stack may end in either); a leak of ours still
// shows up outside them.
extern "C" const char* __lsan_default_suppressions() { return "leak:libvorbis\n"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    Check(bytes);
    const std::string repaired = RepairOggChecksums(bytes);
    if (repaired != bytes) Check(repaired);
    return 0;
}
