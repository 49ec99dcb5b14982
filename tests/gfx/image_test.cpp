// Decoding of small PNG files written by the test: the channel count and the
// single-channel index bytes follow the GDI+ table.
//
// Windows' GDI+ reports 8-bit grey and palette-with-transparency PNGs as
// 8-bit indexed; Wine's reports them as 32-bit ARGB. The Windows build keeps
// whatever GDI+ says, so for those files it accepts either answer as long as
// the colours are right and the index bytes exist exactly when the image has
// one channel.
#include <gtest/gtest.h>

#include "gfx/image.h"
#include "gfx_test_support.h"
#include "support/scratch_dir.h"

namespace {

struct ChannelCase {
    const char* name;
    int bitDepth;
    int colourType;
    std::string rows;  // 2 x 2 pixels
    std::string palette;
    std::string transparency;
    int channels;
    bool indexedOnWindows;  // GDI+ may report it indexed or ARGB (see the top)
    uint32_t firstPixel;  // 0xAARRGGBB of texel (0, 0)
    uint32_t lastPixel;   // texel (1, 1)
};

// On Linux the table is exact; on Windows files GDI+ may see either way
// give 1 or 4.
void ExpectChannels(const Image& image, int expected, bool gdiplusMayDiffer) {
#ifdef _WIN32
    if (gdiplusMayDiffer) {
        EXPECT_TRUE(image.channels == expected || image.channels == 4) << image.channels;
        return;
    }
#else
    (void)gdiplusMayDiffer;
#endif
    EXPECT_EQ(image.channels, expected);
}

class ImageTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InitGdiplus(); }
    static void TearDownTestSuite() { ShutdownGdiplus(); }
    ScratchDir scratch;
};

TEST_F(ImageTest, ChannelsFollowThePixelFormatTable) {
    const std::string palette = Bytes({255, 0, 0, 0, 255, 0, 0, 0, 255});
    const ChannelCase cases[] = {
        {"palette 8-bit", 8, 3, Bytes({0, 1, 2, 1}), palette, "", 1, false, 0xFFFF0000u, 0xFF00FF00u},
        {"grey 8-bit", 8, 0, Bytes({0, 64, 128, 255}), "", "", 1, true, 0xFF000000u, 0xFFFFFFFFu},
        {"rgb 8-bit", 8, 2, Bytes({10, 20, 30, 0, 0, 0, 0, 0, 0, 40, 50, 60}), "", "", 3, false, 0xFF0A141Eu,
         0xFF28323Cu},
        {"rgba 8-bit", 8, 6, Bytes({10, 20, 30, 128, 0, 0, 0, 0, 0, 0, 0, 0, 40, 50, 60, 7}), "", "", 4, false,
         0x800A141Eu, 0x0728323Cu},
        {"grey+alpha 8-bit", 8, 4, Bytes({200, 100, 0, 0, 0, 0, 50, 255}), "", "", 4, false, 0x64C8C8C8u,
         0xFF323232u},
        {"rgb 16-bit", 16, 2,
         Bytes({0x12, 0, 0x34, 0, 0x56, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xAB, 0, 0xCD, 0, 0xEF, 0}), "", "",
         4, false, 0xFF123456u, 0xFFABCDEFu},
        {"rgb 8-bit with a transparent colour", 8, 2, Bytes({10, 20, 30, 0, 0, 0, 0, 0, 0, 40, 50, 60}), "",
         Bytes({0, 10, 0, 20, 0, 30}), 4, false, 0x000A141Eu, 0xFF28323Cu},
        {"palette 4-bit", 4, 3, Bytes({0x01, 0x20}), palette, "", 4, false, 0xFFFF0000u, 0xFFFF0000u},
    };
    for (const ChannelCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = scratch.File("case.png");
        ASSERT_TRUE(WriteWholeFile(path, MakePng(2, 2, c.bitDepth, c.colourType, c.rows, c.palette, c.transparency)));
        Image image;
        ASSERT_TRUE(image.LoadFromFile(path));
        EXPECT_EQ(image.GetWidth(), 2);
        EXPECT_EQ(image.GetHeight(), 2);
        ExpectChannels(image, c.channels, c.indexedOnWindows);
        ASSERT_EQ(image.pixels.size(), 4u);
        EXPECT_EQ(image.pixels[0], c.firstPixel);
        EXPECT_EQ(image.pixels[3], c.lastPixel);
        EXPECT_EQ(image.channel.size(), image.channels == 1 ? 4u : 0u);
    }
}

TEST_F(ImageTest, SingleChannelImagesKeepTheRawIndices) {
    // Palette order deliberately unsorted: the indices must come back as
    // stored, and the colours from the palette (alpha from tRNS).
    const std::string palette = Bytes({9, 9, 9, 200, 100, 50, 1, 2, 3});
    const std::string path = scratch.File("indexed.png");
    ASSERT_TRUE(WriteWholeFile(path, MakePng(2, 2, 8, 3, Bytes({2, 0, 1, 2}), palette, Bytes({255, 128}))));
    Image indexed;
    ASSERT_TRUE(indexed.LoadFromFile(path));
    ExpectChannels(indexed, 1, true);
    if (indexed.channels == 1) {
        ASSERT_EQ(indexed.channel.size(), 4u);
        EXPECT_EQ(indexed.channel[0], 2);
        EXPECT_EQ(indexed.channel[1], 0);
        EXPECT_EQ(indexed.channel[2], 1);
        EXPECT_EQ(indexed.channel[3], 2);
    }
    EXPECT_EQ(indexed.pixels[0], 0xFF010203u);
    EXPECT_EQ(indexed.pixels[2], 0x80C86432u);

    ASSERT_TRUE(WriteWholeFile(path, MakePng(2, 2, 8, 0, Bytes({0, 7, 130, 255}))));
    Image grey;
    ASSERT_TRUE(grey.LoadFromFile(path));
    ExpectChannels(grey, 1, true);
    if (grey.channels == 1) {
        ASSERT_EQ(grey.channel.size(), 4u);
        EXPECT_EQ(grey.channel[1], 7);
        EXPECT_EQ(grey.channel[2], 130);
    }
    EXPECT_EQ(grey.pixels[2], 0xFF828282u);

    // A plain palette image is indexed on every platform.
    ASSERT_TRUE(WriteWholeFile(path, MakePng(2, 2, 8, 3, Bytes({2, 0, 1, 2}), palette)));
    Image plain;
    ASSERT_TRUE(plain.LoadFromFile(path));
    ASSERT_EQ(plain.channels, 1);
    ASSERT_EQ(plain.channel.size(), 4u);
    EXPECT_EQ(plain.channel[0], 2);
    EXPECT_EQ(plain.channel[2], 1);
    EXPECT_EQ(plain.pixels[1], 0xFF090909u);
}

TEST_F(ImageTest, RowsRunFromTheTop) {
    // 1 x 3, distinct rows.
    const std::string path = scratch.File("rows.png");
    ASSERT_TRUE(WriteWholeFile(path, MakePng(1, 3, 8, 2, Bytes({255, 0, 0, 0, 255, 0, 0, 0, 255}))));
    Image image;
    ASSERT_TRUE(image.LoadFromFile(path));
    ASSERT_EQ(image.GetHeight(), 3);
    EXPECT_EQ(image.pixels[0], 0xFFFF0000u);
    EXPECT_EQ(image.pixels[1], 0xFF00FF00u);
    EXPECT_EQ(image.pixels[2], 0xFF0000FFu);
}

TEST_F(ImageTest, UnreadableFilesFailAndLeaveTheImageEmpty) {
    const std::string good = MakePng(2, 2, 8, 2, std::string(12, '\x40'));
    const std::string path = scratch.File("broken.png");
    struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"truncated", good.substr(0, good.size() / 2)},
        {"not a png", "hello, this is text"},
        {"empty", ""},
        {"zero width", WithHeaderSize(good, 0, 2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteWholeFile(path, c.bytes));
        Image image;
        EXPECT_FALSE(image.LoadFromFile(path));
        EXPECT_TRUE(image.IsEmpty());
        EXPECT_EQ(image.GetWidth(), 0);
        EXPECT_EQ(image.channels, 0);
    }
    Image missing;
    EXPECT_FALSE(missing.LoadFromFile(scratch.File("no-such-file.png")));
}

TEST_F(ImageTest, LoadingAgainReplacesTheOldContents) {
    const std::string indexedPath = scratch.File("a.png");
    const std::string rgbPath = scratch.File("b.png");
    ASSERT_TRUE(WriteWholeFile(indexedPath, MakePng(2, 2, 8, 0, Bytes({1, 2, 3, 4}))));
    ASSERT_TRUE(WriteWholeFile(rgbPath, MakePng(1, 1, 8, 2, Bytes({1, 2, 3}))));
    Image image;
    ASSERT_TRUE(image.LoadFromFile(indexedPath));
    ASSERT_TRUE(image.LoadFromFile(rgbPath));
    EXPECT_EQ(image.GetWidth(), 1);
    EXPECT_EQ(image.channels, 3);
    EXPECT_TRUE(image.channel.empty());
    Image copy = image;
    EXPECT_EQ(copy.pixels, image.pixels);
    image.Free();
    EXPECT_TRUE(image.IsEmpty());
    EXPECT_EQ(copy.pixels.size(), 1u);
}

}  // namespace
