// Textures and texture locks of the recording back end. Pixels live in
// memory: 4 bytes a texel (B, G, R, A: 0xAARRGGBB read as a little-endian
// word) or 1 for alpha textures; cube faces and volume slices one after
// another. Loading decodes through Image and takes the kind from the
// image's channels.
#include <memory>

#include "core/sys/threads.h"
#include "gfx_null/null_internal.h"
#include "platform/image.h"

namespace {

size_t FaceCount(const TextureRecord& r) { return r.kind == kTextureCubeRgba ? 6 : 1; }
int BytesPerTexel(TextureKind kind) { return kind == kTextureAlpha ? 1 : 4; }

// Zeroed level-0 memory of the record's shape; null when there is no memory.
TextureDevicePart* NewPart(const TextureRecord& r) {
    auto part = std::make_unique<TextureDevicePart>();
    part->bytesPerPixel = BytesPerTexel(r.kind);
    if (!part->pixels.Allocate(size_t(r.width) * r.height * r.depth * FaceCount(r) * part->bytesPerPixel))
        return nullptr;
    return part.release();
}

}  // namespace

bool TextureDeviceCanCreate(TextureKind kind, int width, int height, int depth) {
    if (g_Null.faults.textureCreate) return false;
    // Bound the memory a single texture may take (the largest side a decoder
    // accepts, squared, four bytes a texel).
    const size_t faces = kind == kTextureCubeRgba ? 6 : 1;
    const size_t limit = size_t(kPlatformImageMaxSide) * kPlatformImageMaxSide * 4;
    const size_t texels = size_t(width) * size_t(height);
    return texels <= limit / size_t(depth) / faces / size_t(BytesPerTexel(kind));
}

bool TextureDeviceCreate(TextureRecord& record) {
    record.device = NewPart(record);
    return record.device != nullptr;
}

void TextureDeviceFree(TextureRecord& record) {
    for (int i = 0; i < kNullTextureStages; ++i) {
        if (g_Null.textures[i] == &record) {
            g_Null.textures[i] = nullptr;
            g_Null.textureNames[i].clear();
        }
    }
    delete record.device;
    record.device = nullptr;
}

void TextureDeviceApplySampling(TextureRecord&) {}

bool TextureDeviceLoadImageFile(Texture& texture, const std::string& name, bool blackTransparent, TextureKind,
                                bool mipmaps, bool) {
    return FillTextureFromImageFile(texture, name, blackTransparent, mipmaps);
}

bool TextureDeviceLockedFace(const TextureLock& lock, int face, void** pixels, int* pitch) {
    // A cube lock hands out no level pointer of its own.
    return LockedFaceOfLevelCopy(lock, lock.texture->shared->device->pixels.data(), face, pixels, pitch);
}

// ---------------------------------------------------------------------------
// Texture

void Texture::Bind(int stage) const {
    if (stage < 0 || stage >= kNullTextureStages) return;
    if (!shared || !shared->device) {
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

bool Texture::Restore() {
    if (!shared || shared->device || g_Null.lost) return false;
    ScopedLock hold(g_RenderLock);
    shared->device = NewPart(*shared);
    return shared->device != nullptr;
}

bool Texture::HasNoDeviceObjects() const { return shared && !shared->device; }

// ---------------------------------------------------------------------------
// TextureLock

TextureLock::TextureLock(Texture* target, bool read, bool write) : texture(target) {
    (void)read;
    if (!texture || !texture->shared || !texture->shared->device || g_Null.faults.textureLock) return;
    TextureRecord* r = texture->shared;
    TextureDevicePart* part = r->device;
    written = write;
    bitsPerPixel = part->bytesPerPixel * 8;
    rowPitch = r->width * part->bytesPerPixel;
    slicePitch = rowPitch * r->height;
    if (r->kind == kTextureCubeRgba) {
        locked = part->pixels.data();  // faces through GetFace
        for (bool& dirty : faceDirty) dirty = false;
    } else {
        pixels = part->pixels.data();
        locked = pixels;
    }
}

void TextureLock::Unlock() {
    pixels = nullptr;
    locked = nullptr;
}
