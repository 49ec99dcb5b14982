// Writes, under the data folder given as the only argument:
// temp/hackwater.png        256 x 256 tiling water: deep blue-green with
//                           lighter ripple crests
// temp/hackwater_norm.png   the ripples' normal map (x, y, z in 0..255)
// misc/static.png           128 x 128 grey snow for the screen static
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "../common/asset_file.h"
#include "../common/noise.h"
#include "../common/png_writer.h"

namespace fs = std::filesystem;

namespace {

// Ripple divides by this size as well, so the pattern spans the image exactly once whatever the
// value.
constexpr int kWaterSize = 256;
constexpr int kStaticSize = 128;
constexpr float kPi = 3.14159265358979f;

// Ripple height 0..1, tiling over the image: two noise layers and a few
// crossing waves with whole periods.
float Ripple(int x, int y) {
    const float u = static_cast<float>(x) / kWaterSize, v = static_cast<float>(y) / kWaterSize;
    float h = noise::Fbm(u * 8.0f, v * 8.0f, 4, 31u, 8) * 0.6f;
    // The factors 3 and 2 must stay whole numbers so that the sine meets itself at the image
    // edges. The noise height shifts the phase, which bends the crests. The next wave is bent by
    // the sum so far, so swapping the two changes the picture. The weights 0.6, 0.2 and 0.2 add up
    // to 1.
    h += 0.2f * (0.5f + 0.5f * std::sin(2.0f * kPi * (3.0f * u + 2.0f * v) + 4.0f * h));
    h += 0.2f * (0.5f + 0.5f * std::sin(2.0f * kPi * (-2.0f * u + 5.0f * v) + 3.0f * h));
    return h;
}

// An empty encoding counts as failure and leaves the file on disk untouched.
bool Write(const fs::path& path, int size, int channels, const std::vector<uint8_t>& pixels) {
    const std::string png = png_writer::Encode(size, size, channels, pixels);
    return !png.empty() && asset_file::WriteIfChanged(path, png);
}

// Rounds to nearest, so 0.5 gives 128. The clamp comes before the cast because converting an
// out-of-range float to uint8_t is undefined.
uint8_t Byte(float v) { return static_cast<uint8_t>(std::clamp(v * 255.0f + 0.5f, 0.0f, 255.0f)); }

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_water <data folder>\n");
        return 2;
    }
    const fs::path data = argv[1];
    std::vector<float> height(static_cast<size_t>(kWaterSize) * kWaterSize);
    for (int y = 0; y < kWaterSize; ++y)
        for (int x = 0; x < kWaterSize; ++x) height[static_cast<size_t>(y) * kWaterSize + x] = Ripple(x, y);
    auto at = [&](int x, int y) {
        // Adding the size first keeps the remainder from going negative: -1 becomes 255, and 256
        // becomes 0.
        x = (x + kWaterSize) % kWaterSize;
        y = (y + kWaterSize) % kWaterSize;
        return height[static_cast<size_t>(y) * kWaterSize + x];
    };

    std::vector<uint8_t> colour(static_cast<size_t>(kWaterSize) * kWaterSize * 3);
    std::vector<uint8_t> normals(colour.size());
    for (int y = 0; y < kWaterSize; ++y)
        for (int x = 0; x < kWaterSize; ++x) {
            const float h = at(x, y);
            uint8_t* c = &colour[(static_cast<size_t>(y) * kWaterSize + x) * 3];
            // Squaring the height holds red back in the troughs, so the crests look paler.
            c[0] = Byte(0.05f + 0.18f * h * h);
            c[1] = Byte(0.22f + 0.25f * h);
            c[2] = Byte(0.32f + 0.28f * h);
            // Differences of the wrapped neighbours, so the normals tile too. The factor 4 sets
            // how steep the ripples look.
            const float dx = (at(x + 1, y) - at(x - 1, y)) * 4.0f, dy = (at(x, y + 1) - at(x, y - 1)) * 4.0f;
            const float len = std::sqrt(dx * dx + dy * dy + 1.0f);
            uint8_t* n = &normals[(static_cast<size_t>(y) * kWaterSize + x) * 3];
            // The normal leans away from rising height. Level water gives 128, 128, 255.
            n[0] = Byte(0.5f - 0.5f * dx / len);
            n[1] = Byte(0.5f - 0.5f * dy / len);
            n[2] = Byte(0.5f + 0.5f / len);
        }

    std::vector<uint8_t> snow(static_cast<size_t>(kStaticSize) * kStaticSize * 3);
    for (int y = 0; y < kStaticSize; ++y)
        for (int x = 0; x < kStaticSize; ++x) {
            // Mostly dark grain with bright specks, and faint scan lines.
            const float grain = static_cast<float>(noise::Hash(x, y, 77u) & 0xFF) / 255.0f;
            // The power darkens the middle greys: grain 0.5 becomes about 0.33, byte 84 on even
            // rows and 67 on odd ones.
            const float v = std::pow(grain, 1.6f) * (y % 2 == 0 ? 1.0f : 0.8f);
            uint8_t* s = &snow[(static_cast<size_t>(y) * kStaticSize + x) * 3];
            s[0] = s[1] = s[2] = Byte(v);
        }

    bool ok = Write(data / "temp" / "hackwater.png", kWaterSize, 3, colour);
    // Unlike &&, &= still runs the write after an earlier one failed.
    ok &= Write(data / "temp" / "hackwater_norm.png", kWaterSize, 3, normals);
    ok &= Write(data / "misc" / "static.png", kStaticSize, 3, snow);
    return ok ? 0 : 1;
}
