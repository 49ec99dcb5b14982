// The smaller mipmap levels made on the CPU: the size of each level and the
// rounded mean of the texels above each texel.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "gfx_gl/gl_mipmaps.h"

namespace {

// Runs HalveTexels over a table of small images and compares the output size and bytes with
// hand-computed ones. Each case carries its input, its dimensions and the expected level, and its
// text labels a failure. A side of 1 stays 1, so such an image averages two texels instead of
// four.
struct HalveCase {
    const char* what;
    int width, height, bytesPerTexel;
    std::vector<uint8_t> texels;
    int outWidth, outHeight;
    std::vector<uint8_t> expected;
};

}  // namespace

TEST(GlMipmaps, EachTexelIsTheRoundedMeanOfTheTexelsAboveIt) {
    // Halves round up: 255 + 255 + 0 + 0 = 510, and 510 / 4 = 127.5 gives 128.
    const HalveCase cases[] = {
        {"2 x 2 alpha: (1 + 2 + 3 + 4) / 4 = 2.5 rounds up", 2, 2, 1, {1, 2, 3, 4}, 1, 1, {3}},
        {"2 x 2 alpha: 1.25 rounds down", 2, 2, 1, {0, 1, 2, 2}, 1, 1, {1}},
        {"4 x 2 alpha: two blocks side by side", 4, 2, 1, {0, 0, 100, 200, 0, 0, 200, 200}, 2, 1, {0, 175}},
        {"2 x 4 alpha: two blocks one above the other", 2, 4, 1, {10, 10, 10, 10, 255, 255, 0, 0}, 1, 2, {10, 128}},
        {"2 x 1: a row of two", 2, 1, 1, {0, 255}, 1, 1, {128}},
        {"1 x 2: a column of two", 1, 2, 1, {100, 50}, 1, 1, {75}},
        {"2 x 2 four bytes a texel: each byte on its own",
         2, 2, 4,
         {0, 10, 200, 255, 4, 10, 100, 255, 8, 10, 0, 0, 12, 10, 100, 0},
         1, 1,
         {6, 10, 100, 128}},
        {"4 x 1 four bytes a texel", 4, 1, 4, {0, 0, 0, 0, 2, 2, 2, 2, 10, 20, 30, 40, 30, 20, 10, 0}, 2, 1,
         {1, 1, 1, 1, 20, 20, 20, 20}},
    };
    for (const HalveCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Guards the table itself: HalveTexels gets only a pointer and dimensions, so a list that
        // is too short would be read past its end.
        ASSERT_EQ(size_t(c.width * c.height * c.bytesPerTexel), c.texels.size());
        std::vector<uint8_t> out(3, 77);  // a stale buffer is resized, not appended to
        HalveTexels(c.texels.data(), c.width, c.height, c.bytesPerTexel, &out);
        EXPECT_EQ(size_t(c.outWidth * c.outHeight * c.bytesPerTexel), out.size());
        EXPECT_EQ(c.expected, out);
    }
}
