// Textures and texture locks of the recording back end. Pixels live in
// memory: 4 bytes a texel (B, G, R, A: 0xAARRGGBB read as a little-endian
// word) or 1 for alpha textures; cube faces and volume slices one after
// another. Loading decodes through Image and takes the kind from the
// image's channels.
#include <cctype>
#include <cstring>

#include "core/sys/threads.h"
#include "gfx/image.h"
#include "gfx_null/null_internal.h"
#include "platform/image.h"

#if __has_include("gfx/texture_set.h")
#include "gfx/texture_set.h"
#define KORRIN_HAVE_VOLUME_LOADER 1
#endif

ResourceRegistry<TextureRecord> g_TextureRegistry;

namespace {

bool IsPowerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }

bool SameNameIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::string Extension(const std::string& name) {
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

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
    if (!IsPowerOfTwo(width) || !IsPowerOfTwo(height) || !IsPowerOfTwo(depth)) return false;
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
    if (shared && SameNameIgnoringCase(shared->name, name)) return true;
    Release();
    if (kind == 0) return false;
    ScopedLock hold(g_RenderLock);
    if (TextureRecord* found = g_TextureRegistry.FindAndShare(
            [&](const TextureRecord& r) { return !r.name.empty() && SameNameIgnoringCase(r.name, name); })) {
        AdoptSharedRecord(found);
        return true;
    }
    const std::string ext = Extension(name);
    if (SameNameIgnoringCase(ext, "t3d")) {
        if (blackTransparent) return false;
#ifdef KORRIN_HAVE_VOLUME_LOADER
        if (!LoadVolumeTexture(*this, name, mipmaps)) return false;
        shared->name = name;
        return true;
#else
        return false;
#endif
    }
    if (SameNameIgnoringCase(ext, "dds") || g_Null.faults.textureCreate) return false;

    Image image;
    if (!image.LoadFromFile(name)) return false;
    if (!IsPowerOfTwo(image.width) || !IsPowerOfTwo(image.height)) return false;
    TextureKind made = kTextureRgba;
    if (image.channels == 3) made = blackTransparent ? kTextureRgba : kTextureRgb;
    else if (image.channels == 1) made = kTextureAlpha;
    if (!Create(image.width, image.height, made, 1, mipmaps)) return false;

    TextureRecord* r = shared;
    const size_t count = size_t(image.width) * size_t(image.height);
    if (made == kTextureAlpha) {
        if (image.channel.size() == count) std::memcpy(r->pixels.data(), image.channel.data(), count);
    } else {
        for (size_t i = 0; i < count; ++i) {
            uint32_t texel = image.pixels[i];
            if (blackTransparent && texel == 0xFF000000u) texel = 0;
            std::memcpy(&r->pixels[i * 4], &texel, 4);
        }
    }
    r->name = name;
    return true;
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
    if (!pixels || !texture || !texture->shared) return 0;
    const TextureRecord* r = texture->shared;
    if (x < 0 || y < 0 || x >= r->width || y >= r->height) return 0;
    const uint8_t* p = static_cast<const uint8_t*>(pixels) + size_t(y) * rowPitch;
    if (bitsPerPixel == 32) {
        uint32_t v;
        std::memcpy(&v, p + size_t(x) * 4, 4);
        return v;
    }
    return p[x];
}

void TextureLock::SetPixel(int x, int y, uint32_t value) {
    if (!pixels || !texture || !texture->shared) return;
    const TextureRecord* r = texture->shared;
    if (x < 0 || y < 0 || x >= r->width || y >= r->height) return;
    uint8_t* p = static_cast<uint8_t*>(pixels) + size_t(y) * rowPitch;
    if (bitsPerPixel == 32) std::memcpy(p + size_t(x) * 4, &value, 4);
    else p[x] = static_cast<uint8_t>(value);
}

Vector4 TextureLock::GetPixelColour(int x, int y) const {
    const uint32_t v = GetPixel(x, y);
    if (bitsPerPixel != 32) return Vector4{0, 0, 0, float(v & 0xFF) / 255.0f};
    return Vector4{float((v >> 16) & 0xFF) / 255.0f, float((v >> 8) & 0xFF) / 255.0f, float(v & 0xFF) / 255.0f,
                   float(v >> 24) / 255.0f};
}

void TextureLock::SetPixelColour(int x, int y, const Vector4& c) {
    auto byte = [](float f) { return static_cast<uint32_t>(static_cast<int>(f * 255.0f)) & 0xFFu; };
    if (bitsPerPixel != 32) {
        SetPixel(x, y, byte(c.w));
        return;
    }
    SetPixel(x, y, byte(c.w) << 24 | byte(c.x) << 16 | byte(c.y) << 8 | byte(c.z));
}

Vector4 TextureLock::SampleColour(float, float) const { return Vector4{0, 0, 0, 0}; }
