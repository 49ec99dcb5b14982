#pragma once
// Texture rules and texel access shared by the back ends: power-of-two
// sizes, file names compared without case, the file extension, loading a
// texture file into a back end that keeps level 0 in memory (the null back
// end, and the OpenGL back end's CPU copy), and TextureLock's texel reads
// and writes (32-bit words 0xAARRGGBB, or 8-bit alpha values).
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>

#include "core/math/types.h"
#include "core/sys/threads.h"
#include "gfx/image.h"
#include "gfx/renderer.h"
#include "gfx/texture_set.h"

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

// Texture::LoadFromFile for a back end whose texture records keep their
// file name: the texture already holding the name keeps it; a live texture
// of that name (any case) is shared; a ".t3d" list becomes a volume
// texture; anything else is decoded into a texture of the image's kind
// (RGB, RGBA or alpha; RGB becomes RGBA when black is made transparent)
// and filled through TextureLock. False leaves the texture empty.
template <class Handle>
bool LoadTextureFile(Handle& texture, const std::string& name, bool blackTransparent, TextureKind kind,
                     bool mipmaps) {
    using Record = std::remove_pointer_t<decltype(texture.shared)>;
    if (texture.shared && SameTextureName(texture.shared->name, name)) return true;
    texture.Release();
    if (kind == 0) return false;
    ScopedLock hold(g_RenderLock);
    if (Record* found = Record::Registry().FindAndShare(
            [&](const Record& r) { return !r.name.empty() && SameTextureName(r.name, name); })) {
        texture.AdoptSharedRecord(found);
        return true;
    }
    if (SameTextureName(TextureFileExtension(name), "t3d")) {
        if (blackTransparent || !LoadVolumeTexture(texture, name, mipmaps) || !texture.shared) return false;
        texture.shared->name = name;
        return true;
    }
    Image image;
    if (!image.LoadFromFile(name) || !TexelSizeIsPowerOfTwo(image.width) || !TexelSizeIsPowerOfTwo(image.height))
        return false;
    TextureKind made = kTextureRgba;
    if (image.channels == 3) made = blackTransparent ? kTextureRgba : kTextureRgb;
    else if (image.channels == 1) made = kTextureAlpha;
    if (!texture.Create(image.width, image.height, made, 1, mipmaps)) return false;
    {
        TextureLock lock(&texture, false, true);
        void* pixels = nullptr;
        int pitch = 0, slice = 0, bits = 0, width = 0, height = 0, depth = 0;
        if (!lock.GetLayout(&pixels, &pitch, &slice, &bits, &width, &height, &depth)) {
            lock.Unlock();
            texture.Release();
            return false;
        }
        CopyImageTexels(image, bits != 32, blackTransparent, static_cast<uint8_t*>(pixels));
    }
    texture.shared->name = name;
    return true;
}
