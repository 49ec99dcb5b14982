// Decoded images kept under gen\: a later load reads the cache instead of
// decoding, and any cache that does not match its source file and this
// decoder exactly is decoded again and rewritten.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "gfx/image.h"
#include "gfx/image_cache.h"
#include "gfx_test_support.h"
#include "support/scratch_dir.h"

namespace {

constexpr size_t kHeaderBytes = 56;  // magic 8, decoder 16, stamp 16, four counts 16
constexpr size_t kWidthAt = 40, kChannelsAt = 48, kIndexBytesAt = 52, kDecoderAt = 8, kStampAt = 24;

const char* const kImage = "data\\pic.png";
const char* const kImageHost = "data/pic.png";
const char* const kCacheHost = "gen/data/pic.png.pix";

// 2 x 2 RGBA: texel (0, 0) is 0x800A141E as decoded.
std::string RgbaPng() {
    return MakePng(2, 2, 8, 6, Bytes({10, 20, 30, 128, 0, 0, 0, 0, 0, 0, 0, 0, 40, 50, 60, 7}));
}

class ImageCacheTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InitGdiplus(); }
    static void TearDownTestSuite() { ShutdownGdiplus(); }
    void SetUp() override {
        ASSERT_TRUE(cwd.Active());
        std::filesystem::create_directories("data");
        ASSERT_TRUE(WriteWholeFile(kImageHost, RgbaPng()));
    }

    // The first texel of a load of the image.
    static uint32_t LoadFirstTexel() {
        Image image;
        EXPECT_TRUE(image.LoadFromFile(kImage));
        return image.pixels.empty() ? 0 : image.pixels[0];
    }
    // The cache as written, with texel (0, 0) changed to a value no decode
    // of the source gives: a load that returns it read the cache.
    static std::string MarkedCache() {
        std::string bytes = ReadWholeFile(kCacheHost);
        EXPECT_EQ(kHeaderBytes + 4 * 4, bytes.size());
        const uint32_t marked = 0x11223344u;
        if (bytes.size() >= kHeaderBytes + 4) std::memcpy(&bytes[kHeaderBytes], &marked, 4);
        return bytes;
    }

    ScratchDir scratch;
    ScopedWorkingDir cwd{scratch.Path()};
};

}  // namespace

TEST_F(ImageCacheTest, TheFirstLoadWritesTheCacheAndTheNextReadsIt) {
    EXPECT_EQ(0x800A141Eu, LoadFirstTexel());
    const std::string cache = ReadWholeFile(kCacheHost);
    ASSERT_EQ(kHeaderBytes + 4 * 4, cache.size());
    ASSERT_TRUE(WriteWholeFile(kCacheHost, MarkedCache()));
    EXPECT_EQ(0x11223344u, LoadFirstTexel());
    Image image;
    ASSERT_TRUE(image.LoadFromFile(kImage));
    EXPECT_EQ(2, image.width);
    EXPECT_EQ(2, image.height);
    EXPECT_EQ(4, image.channels);
    EXPECT_TRUE(image.channel.empty());
}

TEST_F(ImageCacheTest, ASingleChannelImageKeepsItsIndexBytes) {
    const std::string palette = Bytes({255, 0, 0, 0, 255, 0, 0, 0, 255});
    ASSERT_TRUE(WriteWholeFile(kImageHost, MakePng(2, 2, 8, 3, Bytes({0, 1, 2, 1}), palette)));
    Image decoded, cached;
    ASSERT_TRUE(decoded.LoadFromFile(kImage));
    ASSERT_EQ(kHeaderBytes + 4 * 4 + 4, ReadWholeFile(kCacheHost).size());
    ASSERT_TRUE(cached.LoadFromFile(kImage));
    EXPECT_EQ(decoded.pixels, cached.pixels);
    EXPECT_EQ(decoded.channel, cached.channel);
    EXPECT_EQ(decoded.channels, cached.channels);
}

// Each way a cache can stop matching: the load decodes the source again
// (texel (0, 0) as decoded, not the cache's mark) and leaves a good cache.
TEST_F(ImageCacheTest, ACacheThatDoesNotMatchIsDecodedAgainAndRewritten) {
    const auto setInt = [](std::string* bytes, size_t at, int32_t value) { std::memcpy(&(*bytes)[at], &value, 4); };
    struct Case {
        const char* what;
        std::function<void(std::string*)> spoil;  // the marked cache's bytes
    };
    const Case cases[] = {
        {"cut short", [](std::string* b) { b->pop_back(); }},
        {"longer than its header says", [](std::string* b) { b->push_back('x'); }},
        {"only a header", [](std::string* b) { b->resize(kHeaderBytes); }},
        {"shorter than a header", [](std::string* b) { b->resize(10); }},
        {"empty", [](std::string* b) { b->clear(); }},
        {"another magic", [](std::string* b) { (*b)[7] ^= 1; }},
        {"another decoder", [](std::string* b) { (*b)[kDecoderAt] ^= 0x20; }},
        {"another source length", [](std::string* b) { (*b)[kStampAt] ^= 1; }},
        {"another source time", [](std::string* b) { (*b)[kStampAt + 8] ^= 1; }},
        {"a zero width", [&](std::string* b) { setInt(b, kWidthAt, 0); }},
        {"a negative width", [&](std::string* b) { setInt(b, kWidthAt, -2); }},
        {"a width beyond the decoder's", [&](std::string* b) { setInt(b, kWidthAt, 1 << 20); }},
        {"two channels", [&](std::string* b) { setInt(b, kChannelsAt, 2); }},
        {"index bytes for a four-channel image", [&](std::string* b) { setInt(b, kIndexBytesAt, 4); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoadFirstTexel();  // a good cache to start from
        std::string bytes = MarkedCache();
        c.spoil(&bytes);
        ASSERT_TRUE(WriteWholeFile(kCacheHost, bytes));
        EXPECT_EQ(0x800A141Eu, LoadFirstTexel());
        EXPECT_EQ(kHeaderBytes + 4 * 4, ReadWholeFile(kCacheHost).size());
        Image again;
        EXPECT_TRUE(ReadImageCache(kImage, &again));
        EXPECT_EQ(0x800A141Eu, again.pixels.empty() ? 0 : again.pixels[0]);
    }
}

TEST_F(ImageCacheTest, AChangedSourceIsDecodedAgain) {
    EXPECT_EQ(0x800A141Eu, LoadFirstTexel());
    // Another image, another length: texel (0, 0) opaque white.
    ASSERT_TRUE(WriteWholeFile(kImageHost, MakePng(4, 4, 8, 0, std::string(16, '\xff'))));
    Image image;
    ASSERT_TRUE(image.LoadFromFile(kImage));
    EXPECT_EQ(4, image.width);
    EXPECT_EQ(0xFFFFFFFFu, image.pixels[0]);
}

// The source rewritten after its cache was made: the load reads the new
// file (decoding it, or failing when it no longer decodes), never the
// cache's marked texel.
TEST_F(ImageCacheTest, ARewrittenSourceIsDecodedAgainNeverReadFromTheOldCache) {
    const std::string same = RgbaPng();
    const std::string sameLengthOtherTexel = MakePng(2, 2, 8, 6, Bytes({11, 20, 30, 128, 0, 0, 0, 0, 0, 0, 0, 0, 40, 50, 60, 7}));
    ASSERT_EQ(same.size(), sameLengthOtherTexel.size());
    const std::string garbage(same.size(), 'x');
    struct Case {
        const char* what;
        std::string bytes;
        bool decodes;
        uint32_t firstTexel;
    };
    const Case cases[] = {
        {"the same bytes written again", same, true, 0x800A141Eu},
        {"another texel, the same length", sameLengthOtherTexel, true, 0x800B141Eu},
        {"cut short", same.substr(0, same.size() / 2), false, 0},
        {"no PNG, the same length", garbage, false, 0},
        {"empty", std::string(), false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(WriteWholeFile(kImageHost, same));
        LoadFirstTexel();
        ASSERT_TRUE(WriteWholeFile(kCacheHost, MarkedCache()));
        ASSERT_EQ(0x11223344u, LoadFirstTexel());
        // A later write time, even where the file system keeps whole seconds.
        const auto before = std::filesystem::last_write_time(kImageHost);
        ASSERT_TRUE(WriteWholeFile(kImageHost, c.bytes));
        std::filesystem::last_write_time(kImageHost, before + std::chrono::seconds(2));
        Image image;
        EXPECT_EQ(c.decodes, image.LoadFromFile(kImage));
        if (c.decodes) {
            EXPECT_EQ(c.firstTexel, image.pixels.empty() ? 0 : image.pixels[0]);
        } else {
            EXPECT_TRUE(image.IsEmpty());
            Image cached;
            EXPECT_FALSE(ReadImageCache(kImage, &cached));
        }
    }
}

TEST_F(ImageCacheTest, AMissingSourceIsNotReadFromItsCache) {
    EXPECT_EQ(0x800A141Eu, LoadFirstTexel());
    ASSERT_EQ(0, std::remove(kImageHost));
    Image image;
    EXPECT_FALSE(image.LoadFromFile(kImage));
    EXPECT_TRUE(image.IsEmpty());
}

TEST_F(ImageCacheTest, PathsOutsideTheWorkingFolderAreNeverCached) {
    for (const char* path : {"", "..\\pic.png", "/tmp/pic.png", "data\\..\\..\\pic.png", "C:\\pic.png"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ("", ImageCachePath(path));
    }
    EXPECT_EQ("gen\\data\\pic.png.pix", ImageCachePath(kImage));
    const std::string absolute = scratch.File("elsewhere.png");
    ASSERT_TRUE(WriteWholeFile(absolute, RgbaPng()));
    Image image;
    ASSERT_TRUE(image.LoadFromFile(absolute));
    EXPECT_EQ(0x800A141Eu, image.pixels[0]);
    EXPECT_TRUE(ReadWholeFile("gen/elsewhere.png.pix").empty());
}
