// The texel and colour rules every back end's TextureLock and immediate
// mode share (gfx/texels.h): texels of 32, 16 and 8 bits, and colour bytes.
#include "gfx/texels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

TEST(Texels, ReadWriteBySizeAndBounds) {
    uint8_t memory[4 * 16] = {};
    // 2 x 2 texels of 32 bits with a padded 16-byte row.
    EXPECT_TRUE(WriteLockedTexel(memory, 16, 32, 2, 2, 1, 1, 0xAABBCCDDu));
    EXPECT_EQ(0xAABBCCDDu, ReadLockedTexel(memory, 16, 32, 2, 2, 1, 1));
    uint32_t raw;
    std::memcpy(&raw, memory + 16 + 4, 4);
    EXPECT_EQ(0xAABBCCDDu, raw);
    EXPECT_FALSE(WriteLockedTexel(memory, 16, 32, 2, 2, 2, 0, 1));
    EXPECT_FALSE(WriteLockedTexel(memory, 16, 32, 2, 2, 0, -1, 1));
    EXPECT_EQ(0u, ReadLockedTexel(memory, 16, 32, 2, 2, 0, 2));

    // 16 bits: the low half of the value, two bytes a texel.
    EXPECT_TRUE(WriteLockedTexel(memory, 16, 16, 2, 2, 1, 0, 0x12345678u));
    EXPECT_EQ(0x5678u, ReadLockedTexel(memory, 16, 16, 2, 2, 1, 0));

    // An 8-bit texture's last texel reads one byte, not two past the row.
    uint8_t alpha[4] = {1, 2, 3, 4};
    EXPECT_EQ(4u, ReadLockedTexel(alpha, 2, 8, 2, 2, 1, 1));
    EXPECT_TRUE(WriteLockedTexel(alpha, 2, 8, 2, 2, 0, 1, 0x1FF));
    EXPECT_EQ(0xFF, alpha[2]);
    EXPECT_EQ(4, alpha[3]);

    // Other sizes and missing memory: nothing read or written.
    EXPECT_EQ(0u, ReadLockedTexel(memory, 16, 24, 2, 2, 0, 0));
    EXPECT_FALSE(WriteLockedTexel(memory, 16, 24, 2, 2, 0, 0, 5));
    EXPECT_EQ(0u, ReadLockedTexel(nullptr, 16, 32, 2, 2, 0, 0));
}

TEST(Texels, ColourPackingOfEverySize) {
    const Vector4 c = TexelToColour(0x80FF4000u, 32);
    EXPECT_FLOAT_EQ(1.0f, c.x);
    EXPECT_FLOAT_EQ(64.0f / 255, c.y);
    EXPECT_FLOAT_EQ(0.0f, c.z);
    EXPECT_FLOAT_EQ(128.0f / 255, c.w);
    EXPECT_EQ(0x80FF4000u, ColourToTexel(c, 32));
    const Vector4 s = TexelToColour(0xF0A5u, 16);  // A4R4G4B4
    EXPECT_FLOAT_EQ(1.0f, s.w);
    EXPECT_FLOAT_EQ(0.0f, s.x);
    EXPECT_FLOAT_EQ(10.0f / 15, s.y);
    EXPECT_FLOAT_EQ(5.0f / 15, s.z);
    EXPECT_EQ(0xF0A5u, ColourToTexel(s, 16));
    EXPECT_EQ(0x7u, ColourToTexel(Vector4{0, 0, 0.5f, 0}, 16));  // 7.5 truncated
    EXPECT_EQ(0x7Fu, ColourToTexel(Vector4{0, 0, 0, 0.5f}, 8));  // alpha only
}

TEST(Texels, PackedColoursInEitherByteOrder) {
    EXPECT_EQ(0xFFFF0000u, PackColour(1, 0, 0, 1, true));
    EXPECT_EQ(0xFF0000FFu, PackColour(1, 0, 0, 1, false));
    EXPECT_EQ(0x80402010u, PackColour(64.0f / 255, 32.0f / 255, 16.0f / 255, 128.0f / 255, true));
    EXPECT_EQ(0x80102040u, PackColour(64.0f / 255, 32.0f / 255, 16.0f / 255, 128.0f / 255, false));
    // No clamping: 2.0 gives 510, whose low byte is 0xFE; -1 gives -255 (0x01).
    EXPECT_EQ(0xFEu, ColourByte(2.0f));
    EXPECT_EQ(0x01u, ColourByte(-1.0f));
    EXPECT_EQ(0u, ColourByte(NAN));
    EXPECT_EQ(0u, ColourByte(1e30f));
}

}  // namespace
