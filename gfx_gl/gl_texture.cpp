// Textures on OpenGL. Each texture keeps a CPU copy of level 0, which
// TextureLock hands out and the unlock uploads; images are decoded by the
// shared Image loader. Work asked for off the context thread waits for it
// (gl_deferred.h).
#include <algorithm>
#include <vector>

#include "core/sys/threads.h"
#include "gfx_gl/gl_deferred.h"
#include "gfx_gl/gl_internal.h"
#include "gfx_gl/gl_logic.h"
#include "gfx_gl/gl_mipmaps.h"

namespace {

constexpr int kStages = 8;
// The target each stage has enabled (stage 0 starts with 1D, as OpenGL's
// own default binding point). Only stage 0 ever enables one: drawing
// without a fragment program textures from stage 0 alone, as the Direct3D
// back end's stage defaults do; the other stages serve shader samplers,
// which read whatever is bound whether or not it is enabled.
GLenum g_stageTarget[kStages] = {GL_TEXTURE_1D};

int BytesPerTexel(const TextureRecord& r) { return r.kind == kTextureAlpha ? 1 : 4; }
size_t FaceBytes(const TextureRecord& r) { return size_t(r.width) * size_t(r.height) * BytesPerTexel(r); }

GLint ClampMode() { return g_GlCaps.borderClamp ? GL_CLAMP_TO_EDGE : GL_CLAMP; }

// Wrap and filter parameters of the bound texture from the record.
void ApplySampling(const TextureRecord& r) {
    const GLenum target = r.device->target;
    glTexParameteri(target, GL_TEXTURE_WRAP_S, r.wrapU ? GL_REPEAT : ClampMode());
    glTexParameteri(target, GL_TEXTURE_WRAP_T, r.wrapV ? GL_REPEAT : ClampMode());
    if (target == GL_TEXTURE_3D) glTexParameteri(target, GL_TEXTURE_WRAP_R, r.wrapW ? GL_REPEAT : ClampMode());
    const bool linear = r.filter != kFilterNone && r.filter != kFilterPoint;
    GLint minFilter;
    if (linear) minFilter = r.device->autoMipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR;
    else minFilter = r.device->autoMipmaps ? GL_NEAREST_MIPMAP_LINEAR : GL_NEAREST;
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, minFilter);
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER, linear ? GL_LINEAR : GL_NEAREST);
}

void UploadFace(const TextureRecord& r, int face) {
    const TextureDevicePart& p = *r.device;
    glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, GLint(p.internalFormat), r.width, r.height, 0,
                 p.pixelFormat, GL_UNSIGNED_BYTE, p.copy.data() + size_t(face) * FaceBytes(r));
}

// Levels 1 and down of a 2D texture from its copy of level 0.
void UploadSmallerLevels(const TextureRecord& r) {
    const TextureDevicePart& p = *r.device;
    const int bytes = BytesPerTexel(r);
    std::vector<uint8_t> level, next;
    const uint8_t* above = p.copy.data();
    int width = r.width, height = r.height;
    for (int n = 1; width > 1 || height > 1; ++n) {
        HalveTexels(above, width, height, bytes, &next);
        level.swap(next);
        width = std::max(1, width / 2);
        height = std::max(1, height / 2);
        glTexImage2D(GL_TEXTURE_2D, n, GLint(p.internalFormat), width, height, 0, p.pixelFormat, GL_UNSIGNED_BYTE,
                     level.data());
        above = level.data();
    }
}

// Uploads the whole CPU copy (context thread, texture bound).
void UploadAll(const TextureRecord& r) {
    const TextureDevicePart& p = *r.device;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (p.target == GL_TEXTURE_CUBE_MAP) {
        for (int face = 0; face < 6; ++face) UploadFace(r, face);
    } else if (p.target == GL_TEXTURE_3D) {
        g_GlEntry.glTexImage3DEXT(GL_TEXTURE_3D, 0, GLint(p.internalFormat), r.width, r.height, r.depth, 0,
                                  p.pixelFormat, GL_UNSIGNED_BYTE, p.copy.data());
    } else {
        glTexImage2D(GL_TEXTURE_2D, 0, GLint(p.internalFormat), r.width, r.height, 0, p.pixelFormat, GL_UNSIGNED_BYTE,
                     p.copy.data());
        if (p.autoMipmaps) UploadSmallerLevels(r);
    }
}

void MarkPending(TextureDevicePart* p) { p->pending = true; }

// The part's OpenGL name, obtained once on the context thread; false when
// none could be had.
bool EnsureName(TextureDevicePart& p) {
    if (p.name == 0) glGenTextures(1, &p.name);
    return p.name != 0;
}

// Makes the OpenGL texture of a record (or re-uploads its copy) on the
// context thread. False when no name could be obtained.
bool Realize(TextureRecord& r) {
    TextureDevicePart* p = r.device;
    if (!p) return false;
    if (!p->pending) return p->name != 0;
    if (!EnsureName(*p)) return false;
    glBindTexture(p->target, p->name);
    if (!p->configured) {
        // Mipmaps are uploaded with level 0 (gl_mipmaps.h), never made by the driver.
        if (g_GlCaps.generateMipmap) glTexParameteri(p->target, GL_GENERATE_MIPMAP_SGIS, GL_FALSE);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        p->configured = true;
    }
    UploadAll(r);
    ApplySampling(r);
    p->pending = false;
    return true;
}

void FreePart(TextureDevicePart*& p) {
    if (!p) return;
    if (p->name != 0) {
        if (GlOnContextThread()) glDeleteTextures(1, &p->name);
        else GlQueueTextureDelete(p->name);
    }
    delete p;
    p = nullptr;
}

}  // namespace

void GlActiveTexture(int stage) {
    if (g_GlEntry.glActiveTextureARB) g_GlEntry.glActiveTextureARB(GL_TEXTURE0_ARB + stage);
}

void GlBindTextureToStage(int stage, GLenum target, GLuint name) {
    if (stage < 0 || stage >= kStages || (stage > 0 && !g_GlEntry.glActiveTextureARB)) return;
    GlActiveTexture(stage);
    glBindTexture(target, name);
    const GLenum enabled = stage == 0 ? target : 0;
    if (g_stageTarget[stage] != enabled && g_stageTarget[stage] != 0) glDisable(g_stageTarget[stage]);
    if (enabled != 0) glEnable(enabled);
    g_stageTarget[stage] = enabled;
}

// ---------------------------------------------------------------------------
// Texture

bool TextureDeviceCanCreate(TextureKind kind, int width, int height, int depth) {
    if (kind == kTextureCubeRgba && !g_GlCaps.cubeMaps) return false;
    if (depth > 1 && !g_GlCaps.volumeTextures) return false;
    return GlTextureCopyBytes(kind, width, height, depth) != 0;
}

bool TextureDeviceCreate(TextureRecord& r) {
    auto part = std::make_unique<TextureDevicePart>();
    TextureDevicePart* p = part.get();
    p->target = r.kind == kTextureCubeRgba ? GL_TEXTURE_CUBE_MAP : r.depth == 1 ? GL_TEXTURE_2D : GL_TEXTURE_3D;
    p->internalFormat = r.kind == kTextureAlpha ? GL_ALPHA : r.kind == kTextureRgb ? GL_RGB : GL_RGBA;
    p->pixelFormat = r.kind == kTextureAlpha ? GL_ALPHA : GL_BGRA;
    p->autoMipmaps = g_GlCaps.generateMipmap && r.mipmaps && r.depth == 1 && r.kind != kTextureCubeRgba;
    if (!p->copy.Allocate(GlTextureCopyBytes(r.kind, r.width, r.height, r.depth))) return false;
    MarkPending(p);
    r.device = part.release();
    // The zeroed copy goes up at the first bind: a texture filled straight
    // away, as every loaded image is, is uploaded and its mipmaps made once,
    // not twice.
    return !GlOnContextThread() || EnsureName(*p);
}

void TextureDeviceFree(TextureRecord& r) {
    if (GlOnContextThread()) GfxUnbindTexture(0);
    FreePart(r.device);
}

void TextureDeviceApplySampling(TextureRecord& r) {
    if (!r.device || r.device->pending || !GlOnContextThread()) return;  // applied when realised
    glBindTexture(r.device->target, r.device->name);
    ApplySampling(r);
}

bool TextureDeviceLoadImageFile(Texture& texture, const std::string& name, bool blackTransparent, TextureKind,
                                bool mipmaps, bool) {
    return FillTextureFromImageFile(texture, name, blackTransparent, mipmaps);
}

bool TextureDeviceLockedFace(const TextureLock& lock, int face, void** pixels, int* pitch) {
    return LockedFaceOfLevelCopy(lock, static_cast<uint8_t*>(lock.pixels), face, pixels, pitch);
}

void Texture::Bind(int stage) const {
    if (!shared || !GlOnContextThread()) return;
    ScopedLock hold(g_RenderLock);  // a worker may be filling it
    if (!shared->device) return;
    // A first use uploads with the texture bound: on its own stage's unit,
    // not over another stage's texture.
    if (stage >= 0 && stage < kStages && (stage == 0 || g_GlEntry.glActiveTextureARB)) GlActiveTexture(stage);
    if (!Realize(*shared)) return;
    GlBindTextureToStage(stage, shared->device->target, shared->device->name);
}

void GfxUnbindTexture(int stage) {
    if (!GlOnContextThread() || stage < 0 || stage >= kStages) return;
    if (stage > 0 && !g_GlEntry.glActiveTextureARB) return;
    GlActiveTexture(stage);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);
    if (g_GlCaps.volumeTextures) {
        glBindTexture(GL_TEXTURE_3D, 0);
        glDisable(GL_TEXTURE_3D);
    }
    if (g_GlCaps.cubeMaps) {
        glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
        glDisable(GL_TEXTURE_CUBE_MAP);
    }
}

bool Texture::Restore() { return false; }  // OpenGL textures are never lost

bool Texture::HasNoDeviceObjects() const { return shared && (!shared->device || shared->device->name == 0); }

// Drops every texture's OpenGL object before the context goes (the CPU
// copies stay, so a later context gets them back).
void GlForgetTextureObjects() {
    g_TextureRegistry.ForEach([](TextureRecord& r) {
        if (!r.device) return;
        if (r.device->name != 0) glDeleteTextures(1, &r.device->name);
        r.device->name = 0;
        r.device->configured = false;
        MarkPending(r.device);
    });
    for (GLenum& target : g_stageTarget) target = 0;
    g_stageTarget[0] = GL_TEXTURE_1D;
}

// ---------------------------------------------------------------------------
// TextureLock: the CPU copy, uploaded at unlock when written.

TextureLock::TextureLock(Texture* target, bool read, bool write) : texture(target) {
    (void)read;
    if (!texture || !texture->shared || !texture->shared->device) return;
    ScopedLock hold(g_RenderLock);
    TextureRecord* r = texture->shared;
    written = write;
    pixels = r->device->copy.data();
    locked = r->device;
    bitsPerPixel = r->kind == kTextureAlpha ? 8 : 32;
    rowPitch = r->kind == kTextureAlpha ? r->width : r->width * 4;
    slicePitch = rowPitch * r->height;
}

void TextureLock::Unlock() {
    if (!locked) return;
    ScopedLock hold(g_RenderLock);
    TextureRecord* r = texture ? texture->shared : nullptr;
    if (written && r && r->device == locked) {
        TextureDevicePart* p = r->device;
        if (!GlOnContextThread() || p->pending) {
            MarkPending(p);
        } else {
            glBindTexture(p->target, p->name);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            if (p->target == GL_TEXTURE_CUBE_MAP) {
                for (int face = 0; face < 6; ++face)
                    if (faceDirty[face]) UploadFace(*r, face);
            } else {
                UploadAll(*r);
            }
        }
    }
    pixels = nullptr;
    locked = nullptr;
    written = false;
    for (bool& dirty : faceDirty) dirty = false;
}
