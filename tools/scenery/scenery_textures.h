#pragma once
// The boulders' textures and the ground shadow blob. Each boulder has an
// earthy, mossy face for soft ground (boulderK.png), a bare grey one for
// stony ground (boulderKstone.png) and one normal map of cracks and grain
// (boulderK_norm.png), all 128 x 128 and tiling.
#include <vector>

#include "tools/common/texture_paint.h"

namespace scenery_gen {

struct RockTextures {
    paint::Image mossy{128, 128};
    paint::Image stone{128, 128};
    std::vector<float> height;
};

inline RockTextures Rock(int k) {
    const int size = 128;
    RockTextures out;
    out.height.resize(size_t(size) * size);
    const int seed = 500 + 37 * k;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float u = float(x) / size, v = float(y) / size;
            const float grain = paint::Layered(u, v, 8, 8, 4, seed);
            const float blotch = paint::Layered(u, v, 3, 3, 3, seed + 11);
            // Cracks: thin valleys where a coarse noise crosses one half.
            const float crackField = paint::Layered(u, v, 4, 4, 2, seed + 23);
            const float crack = paint::SoftStep(std::fabs(crackField - 0.5f), 0.008f, 0.03f);
            const float h = 0.55f * grain + 0.45f * blotch - 0.5f * crack;
            out.height[size_t(y) * size + x] = h;
            const float shade = 0.72f + 0.35f * grain - 0.35f * crack;
            // Grey stone with a faint warm cast per boulder.
            const float warm = 0.02f * float(k);
            paint::Rgba grey{(0.50f + warm) * shade, 0.49f * shade, (0.46f - warm) * shade, 1.0f};
            out.stone.At(x, y) = grey;
            // Moss and earth in the blotches.
            const float moss = paint::SoftStep(1.0f - blotch, 0.35f, 0.55f) * (0.6f + 0.4f * grain);
            paint::Rgba m{0.30f * shade, 0.38f * shade, 0.18f * shade, 1.0f};
            paint::Rgba earthy{0.47f * shade, 0.42f * shade, 0.34f * shade, 1.0f};
            paint::Rgba& p = out.mossy.At(x, y);
            p.r = earthy.r + (m.r - earthy.r) * moss;
            p.g = earthy.g + (m.g - earthy.g) * moss;
            p.b = earthy.b + (m.b - earthy.b) * moss;
            p.a = 1.0f;
        }
    return out;
}

// A soft round shadow: black, opaque in the middle and fading to nothing
// at the edge; drawn with the blob's alpha over the ground.
inline paint::Image ShadowBlob(int size) {
    paint::Image image(size, size);
    const float c = 0.5f * float(size - 1);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float dx = (float(x) - c) / c, dy = (float(y) - c) / c;
            const float d = std::sqrt(dx * dx + dy * dy);
            image.At(x, y) = paint::Rgba{0.0f, 0.0f, 0.0f, paint::SoftStep(d, 0.25f, 0.98f)};
        }
    return image;
}

}  // namespace scenery_gen
