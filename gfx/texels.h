#pragma once
// Texture rules and texel access shared by the back ends: power-of-two
// sizes, file names compared without case, the file extension, packed
// colours, and TextureLock's texel reads and writes (32-bit words
// 0xAARRGGBB, 16-bit A4R4G4B4 words, or 8-bit alpha values).
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "core/math/types.h"

inline bool TexelSizeIsPowerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }

// Texture file names are matched as Windows matches them: without case.
inline bool SameTextureName(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// What follows the last dot of the file name ("" when the name has none).
inline std::string TextureFileExtension(const std::string& name) {
    const size_t dot = name.rfind('.');
    const size_t slash = name.find_last_of("\\/");
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return std::string();
    return name.substr(dot + 1);
}

// A float colour channel as a byte: times 255, truncated toward zero, the
// low 8 bits kept (no clamping: 2.0 gives 0xFE); a value no integer holds
// (NaN, huge) gives 0.
inline uint32_t ColourByte(float channel) {
    const float v = channel * 255.0f;
    if (!(v > -9.0e18f && v < 9.0e18f)) return 0;
    return static_cast<uint32_t>(static_cast<int64_t>(v)) & 0xFFu;
}

// A packed colour in the byte order the back end names: 0xAARRGGBB when
// argb, else 0xAABBGGRR.
inline uint32_t PackColour(float r, float g, float b, float a, bool argb) {
    const uint32_t red = ColourByte(r), green = ColourByte(g), blue = ColourByte(b), alpha = ColourByte(a);
    return argb ? alpha << 24 | red << 16 | green << 8 | blue : alpha << 24 | blue << 16 | green << 8 | red;
}

namespace texels_detail {

// Where the texel starts in a locked level; false outside width x height,
// without pixels or for a size other than 8, 16 or 32 bits.
inline bool TexelOffset(const void* pixels, int rowPitch, int bitsPerPixel, int width, int height, int x, int y,
                        size_t* offset) {
    if (!pixels || x < 0 || y < 0 || x >= width || y >= height) return false;
    if (bitsPerPixel != 8 && bitsPerPixel != 16 && bitsPerPixel != 32) return false;
    *offset = size_t(y) * size_t(rowPitch) + size_t(x) * size_t(bitsPerPixel / 8);
    return true;
}

inline uint32_t Nibble(float channel) {
    const float v = channel * 15.0f;
    if (!(v > -9.0e18f && v < 9.0e18f)) return 0;
    return static_cast<uint32_t>(static_cast<int64_t>(v)) & 0xFu;
}

}  // namespace texels_detail

// The texel at (x, y) of a locked level: 32-, 16- or 8-bit; 0 outside
// width x height, without pixels or for another size.
inline uint32_t ReadLockedTexel(const void* pixels, int rowPitch, int bitsPerPixel, int width, int height, int x,
                                int y) {
    size_t at = 0;
    if (!texels_detail::TexelOffset(pixels, rowPitch, bitsPerPixel, width, height, x, y, &at)) return 0;
    uint32_t v = 0;  // the texel's bytes are its low bytes, little-endian
    std::memcpy(&v, static_cast<const uint8_t*>(pixels) + at, size_t(bitsPerPixel / 8));
    return v;
}

// Writes the texel's low 8, 16 or 32 bits; false (nothing written) where
// ReadLockedTexel reads 0 for want of a texel.
inline bool WriteLockedTexel(void* pixels, int rowPitch, int bitsPerPixel, int width, int height, int x, int y,
                             uint32_t value) {
    size_t at = 0;
    if (!texels_detail::TexelOffset(pixels, rowPitch, bitsPerPixel, width, height, x, y, &at)) return false;
    std::memcpy(static_cast<uint8_t*>(pixels) + at, &value, size_t(bitsPerPixel / 8));
    return true;
}

// A texel's channels as 0..1 (x red, y green, z blue, w alpha): 32 bits as
// A8R8G8B8, 8 bits as alpha, others as A4R4G4B4 (the 16-bit textures of a
// 16-bit colour mode).
inline Vector4 TexelToColour(uint32_t texel, int bitsPerPixel) {
    if (bitsPerPixel == 8) return Vector4{0, 0, 0, float(texel & 0xFF) / 255.0f};
    if (bitsPerPixel == 32)
        return Vector4{float((texel >> 16) & 0xFF) / 255.0f, float((texel >> 8) & 0xFF) / 255.0f,
                       float(texel & 0xFF) / 255.0f, float(texel >> 24) / 255.0f};
    return Vector4{float((texel >> 8) & 0xF) / 15.0f, float((texel >> 4) & 0xF) / 15.0f, float(texel & 0xF) / 15.0f,
                   float((texel >> 12) & 0xF) / 15.0f};
}

// The texel of a colour, the reverse of TexelToColour: each channel scaled
// to its bits and truncated as ColourByte does.
inline uint32_t ColourToTexel(const Vector4& colour, int bitsPerPixel) {
    if (bitsPerPixel == 8) return ColourByte(colour.w);
    if (bitsPerPixel == 32)
        return ColourByte(colour.w) << 24 | ColourByte(colour.x) << 16 | ColourByte(colour.y) << 8 |
               ColourByte(colour.z);
    using texels_detail::Nibble;
    return Nibble(colour.w) << 12 | Nibble(colour.x) << 8 | Nibble(colour.y) << 4 | Nibble(colour.z);
}
