#pragma once
// Texture rules and texel access shared by the back ends that keep a
// texture's level 0 in memory (this one, and the OpenGL back end's CPU
// copy): power-of-two sizes, file names compared without case, the file
// extension, image texels copied into a texture, and TextureLock's texel
// reads and writes (32-bit words 0xAARRGGBB, or 8-bit alpha values).
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "core/math/types.h"
#include "gfx/image.h"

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

// Copies a decoded image into level 0 of a texture of its size: 4 bytes a
// texel (opaque black made transparent when asked), or the image's channel
// bytes for an alpha texture (left as they are when the decoder gave none).
inline void CopyImageTexels(const Image& image, bool alphaTexture, bool blackTransparent, uint8_t* out) {
    const size_t count = size_t(image.width) * size_t(image.height);
    if (alphaTexture) {
        if (image.channel.size() == count) std::memcpy(out, image.channel.data(), count);
        return;
    }
    for (size_t i = 0; i < count; ++i) {
        uint32_t texel = image.pixels[i];
        if (blackTransparent && texel == 0xFF000000u) texel = 0;
        std::memcpy(out + i * 4, &texel, 4);
    }
}

// The texel at (x, y) of a locked level; 0 outside width x height or
// without pixels.
inline uint32_t ReadLockedTexel(const void* pixels, int rowPitch, int bitsPerPixel, int width, int height, int x,
                                int y) {
    if (!pixels || x < 0 || y < 0 || x >= width || y >= height) return 0;
    const uint8_t* row = static_cast<const uint8_t*>(pixels) + size_t(y) * size_t(rowPitch);
    if (bitsPerPixel != 32) return row[x];
    uint32_t v;
    std::memcpy(&v, row + size_t(x) * 4, 4);
    return v;
}

// Writes the texel; false (nothing written) outside or without pixels.
inline bool WriteLockedTexel(void* pixels, int rowPitch, int bitsPerPixel, int width, int height, int x, int y,
                             uint32_t value) {
    if (!pixels || x < 0 || y < 0 || x >= width || y >= height) return false;
    uint8_t* row = static_cast<uint8_t*>(pixels) + size_t(y) * size_t(rowPitch);
    if (bitsPerPixel == 32) std::memcpy(row + size_t(x) * 4, &value, 4);
    else row[x] = static_cast<uint8_t>(value);
    return true;
}

// A 32-bit texel's channels (A8R8G8B8) as 0..1; an 8-bit texel is alpha.
inline Vector4 TexelToColour(uint32_t texel, int bitsPerPixel) {
    if (bitsPerPixel != 32) return Vector4{0, 0, 0, float(texel & 0xFF) / 255.0f};
    return Vector4{float((texel >> 16) & 0xFF) / 255.0f, float((texel >> 8) & 0xFF) / 255.0f,
                   float(texel & 0xFF) / 255.0f, float(texel >> 24) / 255.0f};
}

// The texel of a colour: each channel x 255, truncated and kept to its low
// byte (a value too large for any integer gives 0).
inline uint32_t ColourToTexel(const Vector4& colour, int bitsPerPixel) {
    const auto byte = [](float f) {
        const float v = f * 255.0f;
        return v > -1.0e9f && v < 1.0e9f ? static_cast<uint32_t>(static_cast<int64_t>(v)) & 0xFFu : 0u;
    };
    if (bitsPerPixel != 32) return byte(colour.w);
    return byte(colour.w) << 24 | byte(colour.x) << 16 | byte(colour.y) << 8 | byte(colour.z);
}
