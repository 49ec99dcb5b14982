// libFuzzer target: decoded-image caches (.pix under gen\). The input is a
// cache file whose source stamp is set to the one the reader expects (so
// mutations reach the sizes and the texels); it either reads into an image
// the decoders could have made, which writes back to the same bytes, or
// fails and leaves the image empty.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "fuzz_file_support.h"
#include "gfx/image.h"
#include "gfx/image_cache.h"
#include "platform/image.h"

namespace {

constexpr size_t kStampAt = 24;
constexpr ImageSourceStamp kSource{1234, 5678};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    if (bytes.size() >= kStampAt + 16) {
        std::memcpy(&bytes[kStampAt], &kSource.size, 8);
        std::memcpy(&bytes[kStampAt + 8], &kSource.writeTime, 8);
    }
    FuzzWriteFile("input.pix", bytes);
    FILE* file = std::fopen(FuzzHostPath("input.pix").c_str(), "rb");
    if (!file) FuzzFail("cannot open the written input");
    Image image;
    const bool read = ReadImageCacheFile(file, kSource, &image);
    std::fclose(file);
    if (!read) {
        if (!image.IsEmpty() || image.width != 0 || image.height != 0 || !image.channel.empty())
            FuzzFail("refused cache left an image behind");
        return 0;
    }
    if (image.width <= 0 || image.height <= 0 || image.width > kPlatformImageMaxSide ||
        image.height > kPlatformImageMaxSide)
        FuzzFail("image size out of range");
    if (image.channels != 1 && image.channels != 3 && image.channels != 4) FuzzFail("channel count");
    const size_t texels = static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
    if (image.pixels.size() != texels) FuzzFail("pixel count differs from the size");
    if (!image.channel.empty() && (image.channels != 1 || image.channel.size() != texels))
        FuzzFail("index bytes without a single channel, or of the wrong count");
    if (ImageCacheBytes(kSource, image) != bytes) FuzzFail("the image writes back differently");
    return 0;
}
