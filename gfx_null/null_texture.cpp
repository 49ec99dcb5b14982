// Textures and texture locks of the recording back end. Pixels live in
// memory: 4 bytes a texel (B, G, R, A: 0xAARRGGBB read as a little-endian
// word) or 1 for alpha textures; cube faces and volume slices one after
// another. Loading decodes through Image and takes the kind from the
// image's channels.
#include "core/sys/threads.h"
#include "gfx_null/null_internal.h"
#include "gfx/texels.h"
#include "platform/image.h"

ResourceRegistry<TextureRecord> g_TextureRegistry;

namespace {

size_t FaceCount(const TextureRecord& r) { return r.kind == kTextureCubeRgba ? 6 : 1; }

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
    if (!shared) return;
    for (int i = 0; i < kNullTextureStages; ++i) {
        if (g_Null.textures[i] == shared) {
            g_Null.textures[i] = nullptr;
            g_Null.textureNames[i].clear();
        }
    }
    shared->pixels.clear();
    shared->pixels.shrink_to_fit();
    shared->hasDeviceData = false;
}

bool Texture::Create(int width, int height, TextureKind kind, int depth, bool mipmaps) {
    Release();
    if (!TexelSizeIsPowerOfTwo(width) || !TexelSizeIsPowerOfTwo(height) || !TexelSizeIsPowerOfTwo(depth)) return false;
    if (kind == kTextureCubeRgba) {
        if (depth != 1 || width != height) return false;
    } else if (depth != 1) {
        mipmaps = false;
    }
    if (kind < kTextureAlpha || kind > kTextureCubeRgba) return false;
    if (g_Null.faults.textureCreate) return false;
    // Bound the memory a single texture may take (the largest side a decoder
    // accepts, squared, four bytes a texel).
    const size_t bpp = kind == kTextureAlpha ? 1 : 4;
    const size_t faces = kind == kTextureCubeRgba ? 6 : 1;
    const size_t limit = size_t(kPlatformImageMaxSide) * kPlatformImageMaxSide * 4;
    const size_t texels = size_t(width) * size_t(height);
    if (texels > limit / size_t(depth) / faces / bpp) return false;

    ScopedLock hold(g_RenderLock);
    TextureRecord* r = NewRecord();
    r->kind = kind;
    r->imageWidth = r->width = width;
    r->imageHeight = r->height = height;
    r->depth = depth;
    r->mipmaps = mipmaps;
    r->bytesPerPixel = static_cast<int>(bpp);
    r->pixels.assign(texels * size_t(depth) * faces * bpp, 0);
    r->hasDeviceData = true;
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

bool Texture::LoadFromFile(const std::string& name, bool blackTransparent, TextureKind kind, bool mipmaps,
                           bool smooth) {
    (void)smooth;
    return LoadTextureFile(*this, name, blackTransparent, kind, mipmaps);
}

void Texture::Bind(int stage) const {
    if (stage < 0 || stage >= kNullTextureStages) return;
    if (!shared || !shared->hasDeviceData) {
        GfxUnbindTexture(stage);
        return;
    }
    g_Null.textures[stage] = shared;
    g_Null.textureNames[stage] = shared->name;
}

void GfxUnbindTexture(int stage) {
    if (stage < 0 || stage >= kNullTextureStages) return;
    g_Null.textures[stage] = nullptr;
    g_Null.textureNames[stage].clear();
}

const void* NullGetBoundTexture(int stage) {
    return stage >= 0 && stage < kNullTextureStages ? g_Null.textures[stage] : nullptr;
}

void Texture::SetWrap(bool u, bool v, bool w) {
    if (!shared) return;
    shared->wrapU = u;
    shared->wrapV = v;
    shared->wrapW = w;
}

void Texture::SetFilter(TextureFilter filter) {
    if (shared) shared->filter = filter;
}

bool Texture::Restore() {
    if (!shared || shared->hasDeviceData || g_Null.lost) return false;
    ScopedLock hold(g_RenderLock);
    shared->pixels.assign(size_t(shared->width) * shared->height * shared->depth * FaceCount(*shared) *
                              shared->bytesPerPixel,
                          0);
    shared->hasDeviceData = true;
    return true;
}

bool Texture::HasNoDeviceObjects() const { return shared && !shared->hasDeviceData; }

std::string Texture::GetName() const { return shared ? shared->name : std::string(); }
int Texture::GetWidth() const { return shared ? shared->imageWidth : 0; }
int Texture::GetHeight() const { return shared ? shared->imageHeight : 0; }
int Texture::GetDepth() const { return shared ? shared->depth : 0; }
TextureKind Texture::GetKind() const { return shared ? shared->kind : TextureKind(0); }
bool Texture::HasMipmaps() const { return shared && shared->mipmaps; }
int32_t Texture::RefCount() const { return shared ? shared->refCount.load() : 0; }

// ---------------------------------------------------------------------------
// TextureLock

TextureLock::TextureLock(Texture* target, bool read, bool write) : texture(target) {
    (void)read;
    if (!texture || !texture->shared || !texture->shared->hasDeviceData || g_Null.faults.textureLock) return;
    TextureRecord* r = texture->shared;
    written = write;
    bitsPerPixel = r->bytesPerPixel * 8;
    rowPitch = r->width * r->bytesPerPixel;
    slicePitch = rowPitch * r->height;
    if (r->kind == kTextureCubeRgba) {
        locked = r->pixels.data();  // faces through GetFace
        for (bool& dirty : faceDirty) dirty = false;
    } else {
        pixels = r->pixels.data();
        locked = pixels;
    }
}

TextureLock::~TextureLock() { Unlock(); }

void TextureLock::Unlock() {
    pixels = nullptr;
    locked = nullptr;
}

bool TextureLock::IsLocked() const { return locked != nullptr; }

bool TextureLock::GetLayout(void** outPixels, int* outRowPitch, int* outSlicePitch, int* outBits, int* width,
                            int* height, int* depth) {
    if (outPixels) *outPixels = pixels;
    if (!pixels || !texture || !texture->shared) return false;
    if (outRowPitch) *outRowPitch = rowPitch;
    if (outSlicePitch) *outSlicePitch = slicePitch;
    if (outBits) *outBits = bitsPerPixel;
    if (width) *width = texture->shared->width;
    if (height) *height = texture->shared->height;
    if (depth) *depth = texture->shared->depth;
    return true;
}

bool TextureLock::GetFace(int face, void** outPixels, int* pitch, int* outBits, int* width, int* height) {
    if (outPixels) *outPixels = nullptr;
    if (!locked || !texture || !texture->shared || texture->shared->kind != kTextureCubeRgba) return false;
    if (face < 0 || face > 5) return false;
    faceDirty[face] = true;
    TextureRecord* r = texture->shared;
    if (outPixels) *outPixels = r->pixels.data() + size_t(face) * r->width * r->height * 4;
    if (pitch) *pitch = rowPitch;
    if (outBits) *outBits = bitsPerPixel;
    if (width) *width = r->width;
    if (height) *height = r->height;
    return true;
}

uint32_t TextureLock::GetPixel(int x, int y) const {
    if (!texture || !texture->shared) return 0;
    const TextureRecord* r = texture->shared;
    return ReadLockedTexel(pixels, rowPitch, bitsPerPixel, r->width, r->height, x, y);
}

void TextureLock::SetPixel(int x, int y, uint32_t value) {
    if (!texture || !texture->shared) return;
    const TextureRecord* r = texture->shared;
    WriteLockedTexel(pixels, rowPitch, bitsPerPixel, r->width, r->height, x, y, value);
}

Vector4 TextureLock::GetPixelColour(int x, int y) const { return TexelToColour(GetPixel(x, y), bitsPerPixel); }

void TextureLock::SetPixelColour(int x, int y, const Vector4& c) { SetPixel(x, y, ColourToTexel(c, bitsPerPixel)); }

Vector4 TextureLock::SampleColour(float, float) const { return Vector4{0, 0, 0, 0}; }
