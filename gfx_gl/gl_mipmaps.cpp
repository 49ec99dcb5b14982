/*
 * Shrinks an image by averaging blocks of texels byte by byte, with zero neighbour steps along a
 * side of 1 so that one loop serves all shapes.
 */
#include "gfx_gl/gl_mipmaps.h"

#include <algorithm>
#include <cstddef>

void HalveTexels(const uint8_t* texels, int width, int height, int bytesPerTexel, std::vector<uint8_t>* out) {
    // An odd side drops its last row or column: width 5 gives 2 texels, made from columns 0 to 3.
    const int w = std::max(1, width / 2), h = std::max(1, height / 2);
    // Along a side of 1 the "second" row or column is the first again.
    const size_t rowBytes = size_t(width) * size_t(bytesPerTexel);
    const size_t down = height > 1 ? rowBytes : 0;
    const size_t right = width > 1 ? size_t(bytesPerTexel) : 0;
    // texels must not point into out, since resizing may move or cut the storage.
    out->resize(size_t(w) * size_t(h) * size_t(bytesPerTexel));
    uint8_t* to = out->data();
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = texels + size_t(y) * (down ? 2 * rowBytes : 0);
        for (int x = 0; x < w; ++x) {
            const uint8_t* a = row + size_t(x) * (right ? 2 * right : 0);
            // Adding 2 before the division rounds to nearest: 1, 2, 2, 2 sum to 7 and give 2.
            for (int b = 0; b < bytesPerTexel; ++b)
                *to++ = uint8_t((unsigned(a[b]) + a[b + right] + a[b + down] + a[b + down + right] + 2) / 4);
        }
    }
}
