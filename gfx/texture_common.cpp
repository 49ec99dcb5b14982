// What every back end's textures do alike: the handle, the checks before a
// texture is made, finding a loaded file again by its name, texture sets,
// the record's settings and sizes, and TextureLock's texel access. The
// device work goes through gfx/texture_backend.h.
#include <cstring>

#include "core/sys/threads.h"
#include "gfx/image.h"
#include "gfx/texels.h"
#include "gfx/texture_backend.h"
#include "gfx/texture_set.h"

ResourceRegistry<TextureRecord> g_TextureRegistry;

namespace {

// Power-of-two sizes, a cube map square with depth 1, a kind of 2 to 5.
bool ShapeValid(int width, int height, TextureKind kind, int depth) {
    if (!TexelSizeIsPowerOfTwo(width) || !TexelSizeIsPowerOfTwo(height) || !TexelSizeIsPowerOfTwo(depth)) return false;
    if (kind == kTextureCubeRgba && (depth != 1 || width != height)) return false;
    return kind >= kTextureAlpha && kind <= kTextureCubeRgba;
}

// Copies a decoded image into level 0 of a texture of its size: 4 bytes a
// texel (opaque black made transparent when asked), or the image's channel
// bytes for an alpha texture (left as they are when the decoder gave none).
void CopyImageTexels(const Image& image, bool alphaTexture, bool blackTransparent, uint8_t* out) {
    const size_t count = size_t(image.width) * size_t(image.height);
    if (alphaTexture) {
        if (image.channel.size() == count) std::memcpy(out, image.channel.data(), count);
        return;
    }
    // One block copy: most images are taken as they are.
    std::memcpy(out, image.pixels.data(), count * 4);
    if (!blackTransparent) return;
    for (size_t i = 0; i < count; ++i) {
        if (image.pixels[i] != 0xFF000000u) continue;
        const uint32_t clear = 0;
        std::memcpy(out + i * 4, &clear, 4);
    }
}

// The locked level's texels as the texel helpers take them.
struct LockedLevel {
    void* pixels = nullptr;
    int rowPitch = 0;
    int bitsPerPixel = 0;
    int width = 0;
    int height = 0;
};

LockedLevel LevelOf(const TextureLock& lock) {
    LockedLevel level;
    if (!lock.locked || !lock.texture || !lock.texture->shared) return level;
    level.pixels = lock.pixels;
    level.rowPitch = lock.rowPitch;
    level.bitsPerPixel = lock.bitsPerPixel;
    level.width = lock.texture->shared->width;
    level.height = lock.texture->shared->height;
    return level;
}

}  // namespace

// ---------------------------------------------------------------------------
// Texture

Texture::Texture(const Texture& other) : ResourceHandle<TextureRecord>(other) {}

Texture& Texture::operator=(const Texture& other) {
    ResourceHandle<TextureRecord>::operator=(other);
    return *this;
}

Texture::~Texture() { ReleaseData(); }

void Texture::Release() { ReleaseData(); }
void Texture::ReleaseData() { ResourceHandle<TextureRecord>::ReleaseData(); }

void Texture::ReleaseDeviceData() {
    ScopedLock hold(g_RenderLock);
    if (shared) TextureDeviceFree(*shared);
}

bool Texture::Create(int width, int height, TextureKind kind, int depth, bool mipmaps) {
    Release();
    if (!ShapeValid(width, height, kind, depth) || !TextureDeviceCanCreate(kind, width, height, depth)) return false;
    ScopedLock hold(g_RenderLock);
    TextureRecord* r = NewRecord();
    r->kind = kind;
    r->imageWidth = r->width = width;
    r->imageHeight = r->height = height;
    r->depth = depth;
    r->mipmaps = mipmaps && depth == 1;
    if (!TextureDeviceCreate(*r)) {
        Release();
        return false;
    }
    return true;
}

bool Texture::Load(const std::string& name, TextureKind kind, bool mipmaps, bool smooth) {
    return LoadFromFile(name, false, kind, mipmaps, smooth);
}

bool Texture::LoadImage(const std::string& name) {
    if (!LoadFromFile(name, true, kTextureAsFile, false, false)) return false;
    SetWrap(false, false, true);
    return true;
}

// The texture already holding the name keeps it; a live texture of that
// name (any case) is shared; a ".t3d" list becomes a volume texture; any
// other file is the back end's to load.
bool Texture::LoadFromFile(const std::string& name, bool blackTransparent, TextureKind kind, bool mipmaps,
                           bool smooth) {
    if (shared && SameTextureName(shared->name, name)) return true;
    Release();
    if (kind == 0) return false;
    ScopedLock hold(g_RenderLock);
    if (TextureRecord* found = g_TextureRegistry.FindAndShare(
            [&](const TextureRecord& r) { return !r.name.empty() && SameTextureName(r.name, name); })) {
        AdoptSharedRecord(found);
        return true;
    }
    if (SameTextureName(TextureFileExtension(name), "t3d")) {
        if (blackTransparent || !LoadVolumeTexture(*this, name, mipmaps) || !shared) return false;
    } else if (!TextureDeviceLoadImageFile(*this, name, blackTransparent, kind, mipmaps, smooth) || !shared) {
        return false;
    }
    shared->name = name;
    return true;
}

bool FillTextureFromImageFile(Texture& texture, const std::string& name, bool blackTransparent, bool mipmaps) {
    Image image;
    if (!image.LoadFromFile(name) || !TexelSizeIsPowerOfTwo(image.width) || !TexelSizeIsPowerOfTwo(image.height))
        return false;
    TextureKind made = kTextureRgba;
    if (image.channels == 3) made = blackTransparent ? kTextureRgba : kTextureRgb;
    else if (image.channels == 1) made = kTextureAlpha;
    if (!texture.Create(image.width, image.height, made, 1, mipmaps)) return false;
    TextureLock lock(&texture, false, true);
    void* pixels = nullptr;
    int pitch = 0, slice = 0, bits = 0, width = 0, height = 0, depth = 0;
    if (!lock.GetLayout(&pixels, &pitch, &slice, &bits, &width, &height, &depth)) {
        lock.Unlock();
        texture.Release();
        return false;
    }
    CopyImageTexels(image, bits != 32, blackTransparent, static_cast<uint8_t*>(pixels));
    return true;
}

bool LockedFaceOfLevelCopy(const TextureLock& lock, uint8_t* level, int face, void** pixels, int* pitch) {
    const TextureRecord& r = *lock.texture->shared;
    *pixels = level + size_t(face) * r.width * r.height * 4;
    *pitch = lock.rowPitch;
    return true;
}

void Texture::SetWrap(bool u, bool v, bool w) {
    if (!shared) return;
    shared->wrapU = u;
    shared->wrapV = v;
    shared->wrapW = w;
    TextureDeviceApplySampling(*shared);
}

void Texture::SetFilter(TextureFilter filter) {
    if (!shared) return;
    shared->filter = filter;
    TextureDeviceApplySampling(*shared);
}

std::string Texture::GetName() const { return shared ? shared->name : std::string(); }
int Texture::GetWidth() const { return shared ? shared->imageWidth : 0; }
int Texture::GetHeight() const { return shared ? shared->imageHeight : 0; }
int Texture::GetDepth() const { return shared ? shared->depth : 0; }
TextureKind Texture::GetKind() const { return shared ? shared->kind : TextureKind(0); }
bool Texture::HasMipmaps() const { return shared && shared->mipmaps; }
int32_t Texture::RefCount() const { return shared ? shared->refCount.load() : 0; }

// ---------------------------------------------------------------------------
// TextureLock: the back end locks and unlocks; the layout, the faces and the
// texels are read alike.

TextureLock::~TextureLock() { Unlock(); }

bool TextureLock::IsLocked() const { return locked != nullptr; }

bool TextureLock::GetLayout(void** outPixels, int* outRowPitch, int* outSlicePitch, int* outBits, int* width,
                            int* height, int* depth) {
    if (outPixels) *outPixels = pixels;
    // A cube lock has no level of its own: its faces come from GetFace.
    if (!pixels || !locked || !texture || !texture->shared) return false;
    const TextureRecord* r = texture->shared;
    if (outRowPitch) *outRowPitch = rowPitch;
    if (outSlicePitch) *outSlicePitch = slicePitch;
    if (outBits) *outBits = bitsPerPixel;
    if (width) *width = r->width;
    if (height) *height = r->height;
    if (depth) *depth = r->depth;
    return true;
}

bool TextureLock::GetFace(int face, void** outPixels, int* pitch, int* outBits, int* width, int* height) {
    if (outPixels) *outPixels = nullptr;
    if (!locked || !texture || !texture->shared || texture->shared->kind != kTextureCubeRgba) return false;
    if (face < 0 || face > 5) return false;
    faceDirty[face] = true;
    void* facePixels = nullptr;
    int facePitch = 0;
    const bool found = TextureDeviceLockedFace(*this, face, &facePixels, &facePitch);
    const TextureRecord* r = texture->shared;
    if (outPixels) *outPixels = facePixels;
    if (pitch) *pitch = facePitch;
    if (outBits) *outBits = bitsPerPixel;
    if (width) *width = r->width;
    if (height) *height = r->height;
    return found;
}

uint32_t TextureLock::GetPixel(int x, int y) const {
    const LockedLevel l = LevelOf(*this);
    return ReadLockedTexel(l.pixels, l.rowPitch, l.bitsPerPixel, l.width, l.height, x, y);
}

void TextureLock::SetPixel(int x, int y, uint32_t value) {
    const LockedLevel l = LevelOf(*this);
    if (WriteLockedTexel(l.pixels, l.rowPitch, l.bitsPerPixel, l.width, l.height, x, y, value)) written = true;
}

Vector4 TextureLock::GetPixelColour(int x, int y) const { return TexelToColour(GetPixel(x, y), bitsPerPixel); }

void TextureLock::SetPixelColour(int x, int y, const Vector4& c) { SetPixel(x, y, ColourToTexel(c, bitsPerPixel)); }

Vector4 TextureLock::SampleColour(float, float) const { return Vector4{0, 0, 0, 0}; }
