// libFuzzer target: PNG files through Image::LoadFromFile (the platform's
// decoder). Each input is tried as it is and, when that differs, with its
// chunk checksums repaired (so mutations reach the header and palette code).
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_file_support.h"
#include "gfx/image.h"
#include "platform/image.h"

namespace {

void Check(const std::string& bytes) {
    FuzzWriteFile("input.png", bytes);
    Image image;
    if (!image.LoadFromFile(FuzzGamePath("input.png"))) {
        if (!image.IsEmpty() || image.width != 0 || image.height != 0 || !image.channel.empty())
            FuzzFail("refused image is not empty");
        return;
    }
    if (image.width <= 0 || image.height <= 0 || image.width > kPlatformImageMaxSide ||
        image.height > kPlatformImageMaxSide)
        FuzzFail("decoded image size out of range");
    if (image.channels != 1 && image.channels != 3 && image.channels != 4) FuzzFail("decoded channel count");
    const size_t texels = static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
    if (image.pixels.size() != texels) FuzzFail("pixel count differs from the size");
    if (image.channels == 1 ? image.channel.size() != texels : !image.channel.empty())
        FuzzFail("index bytes do not match the channel count");
    // Opaque images stay opaque.
    if (image.channels == 3) {
        for (uint32_t texel : image.pixels)
            if ((texel >> 24) != 0xFF) FuzzFail("an RGB image has a transparent texel");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    Check(bytes);
    const std::string repaired = RepairPngChecksums(bytes);
    if (repaired != bytes) Check(repaired);
    return 0;
}
