// ".t3d" texture sets: lists of equally sized images that become one volume
// texture, through Texture::Load on the null back end.
#include <cstring>
#include <filesystem>
#include <vector>

#include <gtest/gtest.h>

#include "gfx/texture_set.h"
#include "gfx_test_support.h"
#include "support/scratch_dir.h"

namespace {

// The helpers put files into one scratch folder through File(), while Game() names the same files
// as a game path, so each test writes its images and list first and then loads the list by its
// game path. Write() asserts inside a void helper: a failed write marks the test as failed but
// returns only from the helper, and the test body goes on.
class TextureSetTest : public NullDeviceTest {
protected:
    // A game path for a file of the scratch folder ('\' before the name, as
    // the game writes paths).
    std::string Game(const std::string& name) const { return scratch.Path() + "\\" + name; }
    void Write(const std::string& name, const std::string& bytes) {
        ASSERT_TRUE(WriteWholeFile(scratch.File(name), bytes));
    }
    // A size x size RGBA image filled with one texel value (R, G, B, A bytes).
    void WriteRgba(const std::string& name, int size, int r, int g, int b, int a) {
        // MakePng takes the bare texel bytes, row after row without padding: a 4 x 4 image is 16
        // texels of 4 bytes, so 64 bytes.
        std::string rows;
        for (int i = 0; i < size * size; ++i) rows += Bytes({r, g, b, a});
        Write(name, MakePng(size, size, 8, 6, rows));
    }
    // Each pixel is one byte holding a palette index. The palette has four RGB entries, so index
    // must stay within 0..3. No entry has a channel equal to its own index except entry 0, which
    // lets a test tell a stored index from a looked-up colour.
    void WriteIndexed(const std::string& name, int size, int index) {
        Write(name, MakePng(size, size, 8, 3, std::string(size * size, static_cast<char>(index)),
                            Bytes({0, 0, 0, 10, 20, 30, 40, 50, 60, 70, 80, 90})));
    }
    ScratchDir scratch;
};

// A copy of a locked volume texture's bytes with its layout.
struct LockedVolume {
    // Bytes from one row to the next. It may exceed width times texel size, so offsets must be
    // built from the pitches.
    int rowPitch = 0;
    int slicePitch = 0;
    int bits = 0;
    std::vector<unsigned char> bytes;

    // Reads through memcpy because offset need not be aligned for a uint32_t. An offset whose four
    // bytes don't all lie inside the copy gives 0 instead of reading past the end.
    uint32_t Texel32(size_t offset) const {
        uint32_t texel = 0;
        if (offset + 4 <= bytes.size()) std::memcpy(&texel, bytes.data() + offset, 4);
        return texel;
    }
};

// Copies the texels out while the lock is held, so callers can check them after the lock has ended
// on return. Returns false when the lock gives no layout or no pixels, and then out->bytes is left
// as it was.
bool ReadVolume(Texture& texture, LockedVolume* out) {
    TextureLock lock(&texture, true, false);
    void* pixels = nullptr;
    int w = 0, h = 0, d = 0;
    if (!lock.GetLayout(&pixels, &out->rowPitch, &out->slicePitch, &out->bits, &w, &h, &d) || !pixels) return false;
    const auto* first = static_cast<const unsigned char*>(pixels);
    // The copy spans whole slices with their padding, slicePitch times depth, so offsets made from
    // the two pitches are valid in the copy as well.
    out->bytes.assign(first, first + static_cast<size_t>(out->slicePitch) * static_cast<size_t>(d));
    return true;
}

TEST_F(TextureSetTest, TwoImagesMakeAVolumeInListOrder) {
    WriteRgba("a.png", 4, 255, 0, 0, 255);
    WriteRgba("b.png", 4, 0, 0, 255, 128);
    Write("set.t3d", "a.png\nb.png\n");
    Texture texture;
    ASSERT_TRUE(texture.Load(Game("set.t3d"), kTextureAsFile, false, false));
    EXPECT_EQ(texture.GetKind(), kTextureRgba);
    EXPECT_EQ(texture.GetDepth(), 2);
    EXPECT_EQ(texture.GetWidth(), 4);

    LockedVolume volume;
    ASSERT_TRUE(ReadVolume(texture, &volume));
    ASSERT_EQ(volume.bits, 32);
    EXPECT_EQ(volume.Texel32(0), 0xFFFF0000u);  // A8R8G8B8 of slice 0 = the first line
    // One slice pitch reaches slice 1, three row pitches its last row, and 12 bytes the fourth
    // 4-byte texel. The image b.png has blue 255 and alpha 128, hence 0x80 on top and 0xFF at the
    // bottom.
    EXPECT_EQ(volume.Texel32(static_cast<size_t>(volume.slicePitch + volume.rowPitch * 3 + 12)),
              0x800000FFu);  // last texel of slice 1
}

TEST_F(TextureSetTest, AnEmptyLineEndsTheListAndCrLfIsAccepted) {
    WriteRgba("a.png", 4, 1, 2, 3, 255);
    WriteRgba("b.png", 4, 4, 5, 6, 255);
    // The file missing.png is never written, so the load can succeed only if reading stops at the
    // empty line. That line is a lone CR LF here, so the CR must not count as a name.
    Write("set.t3d", "a.png\r\nb.png\r\n\r\nmissing.png\r\n");
    Texture texture;
    ASSERT_TRUE(texture.Load(Game("set.t3d"), kTextureAsFile, false, false));
    EXPECT_EQ(texture.GetDepth(), 2);
}

TEST_F(TextureSetTest, IndexedImagesMakeAnAlphaVolumeOfTheIndices) {
    WriteIndexed("a.png", 8, 3);
    WriteIndexed("b.png", 8, 1);
    Write("alpha.t3d", "a.png\nb.png\n");
    Texture texture;
    ASSERT_TRUE(texture.Load(Game("alpha.t3d"), kTextureAsFile, false, false));
    EXPECT_EQ(texture.GetKind(), kTextureAlpha);
    LockedVolume volume;
    ASSERT_TRUE(ReadVolume(texture, &volume));
    ASSERT_EQ(volume.bits, 8);
    // Asserted before indexing, because the checks below read bytes[slicePitch + 5] directly.
    ASSERT_GT(volume.bytes.size(), static_cast<size_t>(volume.slicePitch + 5));
    EXPECT_EQ(volume.bytes[0], 3);
    // With one byte per texel this is the sixth texel in the first row of slice 1. It holds the
    // index 1 and not a channel of palette entry 1 (10, 20, 30).
    EXPECT_EQ(volume.bytes[static_cast<size_t>(volume.slicePitch + 5)], 1);
}

TEST_F(TextureSetTest, RgbAndRgbaImagesMayShareASet) {
    // Three channels of 8 bits: 4 x 4 x 3 = 48 bytes, all 0x10.
    Write("rgb.png", MakePng(4, 4, 8, 2, std::string(48, '\x10')));
    WriteRgba("rgba.png", 4, 9, 9, 9, 9);
    Write("mixed.t3d", "rgb.png\nrgba.png\n");
    Texture texture;
    ASSERT_TRUE(texture.Load(Game("mixed.t3d"), kTextureAsFile, false, false));
    LockedVolume volume;
    ASSERT_TRUE(ReadVolume(texture, &volume));
    EXPECT_EQ(volume.Texel32(0), 0xFF101010u);  // a 24-bit image has opaque alpha
}

TEST_F(TextureSetTest, BadSetsFailAndLeaveTheTextureEmpty) {
    WriteRgba("a.png", 4, 1, 1, 1, 255);
    WriteRgba("b.png", 4, 2, 2, 2, 255);
    WriteRgba("c.png", 4, 3, 3, 3, 255);
    WriteRgba("big.png", 8, 3, 3, 3, 255);
    WriteIndexed("i.png", 4, 1);
    Write("np2.png", MakePng(3, 3, 8, 2, std::string(27, '\x01')));
    std::filesystem::create_directories(scratch.File("sub"));
    WriteRgba("sub/inner.png", 4, 1, 1, 1, 255);
    struct {
        const char* name;
        const char* list;
    } cases[] = {
        {"three images (not a power of two)", "a.png\nb.png\nc.png\n"},
        {"sizes differ", "a.png\nbig.png\n"},
        {"one channel and more mixed", "a.png\ni.png\n"},
        {"a missing image", "a.png\nnothing.png\n"},
        {"a side that is not a power of two", "np2.png\nnp2.png\n"},
        {"a name climbing out of the folder", "a.png\n..\\a.png\n"},
        {"an absolute name", "a.png\n\\tmp\\a.png\n"},
        {"an empty list", "\nb.png\n"},
        {"more slices than a volume may hold", nullptr},
    };
    // These images are valid, equal in size and 65536 in number, itself a power of two, so only
    // the limit on the volume's size is left to refuse the set.
    WriteRgba("big64.png", 64, 3, 3, 3, 255);
    std::string tooManySlices;
    // 65536 x 64 x 64 x 4 bytes (1 GiB): refused before the slices are decoded.
    for (int i = 0; i < 65536; ++i) tooManySlices += "big64.png\n";
    // Every case overwrites the same bad.t3d and starts with a fresh Texture. The set is tried
    // through Texture::Load and through LoadVolumeTexture directly, and the texture must be empty
    // after each. A null list stands for the long generated one.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Write("bad.t3d", c.list ? std::string(c.list) : tooManySlices);
        Texture texture;
        EXPECT_FALSE(texture.Load(Game("bad.t3d"), kTextureAsFile, false, false));
        EXPECT_TRUE(texture.IsEmpty());
        EXPECT_FALSE(LoadVolumeTexture(texture, Game("bad.t3d"), false));
        EXPECT_TRUE(texture.IsEmpty());
    }
    // Here the list file itself does not exist, unlike the case above where only an image named in
    // it is missing.
    Texture texture;
    EXPECT_FALSE(LoadVolumeTexture(texture, Game("no-list.t3d"), false));
    // A set is never a user-interface image.
    Write("ok.t3d", "a.png\nb.png\n");
    EXPECT_FALSE(texture.LoadImage(Game("ok.t3d")));
    // Names below the list's folder are fine.
    Write("sub.t3d", "sub\\inner.png\nsub\\inner.png\n");
    EXPECT_TRUE(LoadVolumeTexture(texture, Game("sub.t3d"), false));
}

}  // namespace
