// libFuzzer target: ".t3d" texture-set lists through Texture::Load on the
// null back end. The input is the list; the scratch folder holds a few
// small images of different sizes and kinds for it to name (see
// MakeImages), plus a broken one. A set that loads must be a power-of-two
// volume of one of the images' sizes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "fuzz_file_support.h"
#include "platform/renderer.h"
#include "gfx_null/null_backend.h"

namespace {

std::string Png(int width, int height, int bitDepth, int colourType, int bytesPerTexel, int seed,
                const std::string& palette = std::string()) {
    std::vector<uint8_t> rows(static_cast<size_t>(width) * height * bytesPerTexel);
    for (size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<uint8_t>(seed + i * 7);
    png_writer::RawImage image;
    image.width = width;
    image.height = height;
    image.bitDepth = bitDepth;
    image.colourType = colourType;
    image.rows = std::move(rows);
    image.palette.assign(palette.begin(), palette.end());
    return png_writer::EncodeRaw(image);
}

void MakeImages() {
    std::filesystem::create_directories(FuzzScratch() / "d");
    FuzzWriteFile("a.png", Png(4, 4, 8, 6, 4, 1));    // RGBA 4 x 4
    FuzzWriteFile("b.png", Png(4, 4, 8, 6, 4, 50));   // RGBA 4 x 4
    FuzzWriteFile("c.png", Png(4, 4, 8, 2, 3, 9));    // RGB 4 x 4
    FuzzWriteFile("g.png", Png(4, 4, 8, 0, 1, 3));    // grey 4 x 4 (one channel)
    std::string palette;
    for (int i = 0; i < 256 * 3; ++i) palette.push_back(static_cast<char>(i));
    FuzzWriteFile("p.png", Png(4, 4, 8, 3, 1, 0, palette));  // palette 4 x 4 (one channel)
    FuzzWriteFile("w.png", Png(8, 4, 8, 6, 4, 2));    // RGBA 8 x 4
    FuzzWriteFile("n.png", Png(3, 3, 8, 6, 4, 4));    // RGBA 3 x 3: not a power of two
    FuzzWriteFile("x.png", std::string("\x89PNG\r\n\x1a\n broken", 16));
    FuzzWriteFile("d/e.png", Png(4, 4, 8, 6, 4, 5));  // RGBA 4 x 4 in a subfolder
}

bool IsPowerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

void Check(bool mipmaps) {
    Texture texture;
    if (texture.Load(FuzzGamePath("set.t3d"), kTextureAsFile, mipmaps, false)) {
        const int w = texture.GetWidth(), h = texture.GetHeight(), d = texture.GetDepth();
        if (!IsPowerOfTwo(w) || !IsPowerOfTwo(h) || !IsPowerOfTwo(d)) FuzzFail("a texture set of another size");
        if (!((w == 4 && h == 4) || (w == 8 && h == 4))) FuzzFail("a texture set no image has the size of");
        if (texture.GetKind() != kTextureRgba && texture.GetKind() != kTextureAlpha)
            FuzzFail("a texture set of another kind");
        TextureLock lock(&texture, true, false);
        void* pixels = nullptr;
        int pitch = 0, slice = 0, bits = 0, lw = 0, lh = 0, ld = 0;
        if (!lock.GetLayout(&pixels, &pitch, &slice, &bits, &lw, &lh, &ld) || lw != w || lh != h || ld != d)
            FuzzFail("a loaded texture set cannot be read back");
    } else if (!texture.GetName().empty() || texture.GetWidth() != 0) {
        FuzzFail("a refused texture set left the texture filled");
    }
    texture.Release();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = false;
    if (!ready) {
        ready = true;
        MakeImages();
        if (!NullStartDevice(64, 64)) FuzzFail("the null device did not start");
    }
    FuzzWriteFile("set.t3d", data, size);
    Check(false);
    Check(true);
    return 0;
}
