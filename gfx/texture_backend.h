#pragma once
// The texture record behind every Texture handle and what the texture code
// all back ends share (gfx/texture_common.cpp) asks of the back end linked
// with it. The record holds what every back end keeps; `device` points at
// the back end's own part (its API objects or memory), which the back end
// defines, makes and frees. Only the back ends and the shared texture code
// include this header.
#include <cstdint>
#include <string>

#include "platform/renderer.h"

struct TextureDevicePart;  // defined by the back end

struct TextureRecord : ResourceRecord {
    static ResourceRegistry<TextureRecord>& Registry() { return g_TextureRegistry; }

    TextureKind kind = kTextureRgba;
    std::string name;  // the file's; empty for a created texture
    // The size 2D drawing uses: the image's for a loaded file.
    int imageWidth = 0;
    int imageHeight = 0;
    // Level 0 as the device holds it.
    int width = 0;
    int height = 0;
    int depth = 1;
    bool mipmaps = false;  // as made; never for a volume
    // Sampling, kept so the device gets it whenever it binds or makes the
    // texture.
    bool wrapU = true, wrapV = true, wrapW = true;
    TextureFilter filter = kFilterLinear;
    // Null when nothing is on the device (not made, or released).
    TextureDevicePart* device = nullptr;
};

// ---------------------------------------------------------------------------
// Implemented by each back end.

// Texture::Create, after the checks every back end makes (power-of-two
// sizes, a square cube of depth 1, a kind of 2 to 5): whether this device
// can make such a texture at all. Nothing is made yet.
bool TextureDeviceCanCreate(TextureKind kind, int width, int height, int depth);
// Makes the device part of a fresh record whose fields are set (render lock
// held); false when the device refused, and the handle is then released.
bool TextureDeviceCreate(TextureRecord& record);
// Frees the record's device part, if any, and whatever still points at it
// (render lock held). The record itself stays.
void TextureDeviceFree(TextureRecord& record);
// The record's wrap and filter settings changed: applies them where the
// device keeps them with the texture (nothing where they go with Bind).
void TextureDeviceApplySampling(TextureRecord& record);
// Texture::LoadFromFile for an image file that is not already loaded and
// not a texture set (render lock held, the handle empty): fills the handle
// with a texture of the file, or returns false and leaves it empty. The
// recording and OpenGL back ends decode through FillTextureFromImageFile.
bool TextureDeviceLoadImageFile(Texture& texture, const std::string& name, bool blackTransparent, TextureKind kind,
                                bool mipmaps, bool smooth);
// TextureLock::GetFace for a locked cube map: the face's pixels and pitch;
// false when the face has none.
bool TextureDeviceLockedFace(const TextureLock& lock, int face, void** pixels, int* pitch);

// ---------------------------------------------------------------------------
// Offered to the back ends by the shared texture code.

// Decodes an image file (Image) and makes a texture of its size and kind
// (RGB, RGBA or alpha; RGB becomes RGBA when black is made transparent),
// filled through TextureLock. False leaves the texture empty.
bool FillTextureFromImageFile(Texture& texture, const std::string& name, bool blackTransparent, bool mipmaps);
// TextureDeviceLockedFace for a back end that locks a copy of level 0 with
// the six faces one after another, 4 bytes a texel, from `level`.
bool LockedFaceOfLevelCopy(const TextureLock& lock, uint8_t* level, int face, void** pixels, int* pitch);
