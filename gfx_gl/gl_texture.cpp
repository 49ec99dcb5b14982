// Textures on OpenGL. Each texture keeps a CPU copy of level 0, which
// TextureLock hands out and the unlock uploads; images are decoded by the
// shared Image loader. Work asked for off the context thread waits for it
// (gl_deferred.h).
#include <memory>

#include "core/sys/threads.h"
#include "gfx_gl/gl_deferred.h"
#include "gfx_gl/gl_internal.h"
#include "gfx_gl/gl_logic.h"
#include "gfx/texels.h"

ResourceRegistry<TextureRecord> g_TextureRegistry;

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
    const GLenum target = r.gl->target;
    glTexParameteri(target, GL_TEXTURE_WRAP_S, r.wrapU ? GL_REPEAT : ClampMode());
    glTexParameteri(target, GL_TEXTURE_WRAP_T, r.wrapV ? GL_REPEAT : ClampMode());
    if (target == GL_TEXTURE_3D) glTexParameteri(target, GL_TEXTURE_WRAP_R, r.wrapW ? GL_REPEAT : ClampMode());
    const bool linear = r.filter != kFilterNone && r.filter != kFilterPoint;
    GLint minFilter;
    if (linear) minFilter = r.autoMipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR;
    else minFilter = r.autoMipmaps ? GL_NEAREST_MIPMAP_LINEAR : GL_NEAREST;
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, minFilter);
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER, linear ? GL_LINEAR : GL_NEAREST);
}

void UploadFace(const TextureRecord& r, int face) {
    const GlTexturePart& p = *r.gl;
    glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, GLint(p.internalFormat), r.width, r.height, 0,
                 p.pixelFormat, GL_UNSIGNED_BYTE, p.copy.data() + size_t(face) * FaceBytes(r));
}

// Uploads the whole CPU copy (context thread, texture bound).
void UploadAll(const TextureRecord& r) {
    const GlTexturePart& p = *r.gl;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (p.target == GL_TEXTURE_CUBE_MAP) {
        for (int face = 0; face < 6; ++face) UploadFace(r, face);
    } else if (p.target == GL_TEXTURE_3D) {
        g_GlEntry.glTexImage3DEXT(GL_TEXTURE_3D, 0, GLint(p.internalFormat), r.width, r.height, r.lockDepth, 0,
                                  p.pixelFormat, GL_UNSIGNED_BYTE, p.copy.data());
    } else {
        glTexImage2D(GL_TEXTURE_2D, 0, GLint(p.internalFormat), r.width, r.height, 0, p.pixelFormat, GL_UNSIGNED_BYTE,
                     p.copy.data());
    }
}

void MarkPending(GlTexturePart* p) {
    if (!p->pending) {
        p->pending = true;
        g_GlPendingRecords.fetch_add(1, std::memory_order_acq_rel);
    }
}

// The part's OpenGL name, obtained once on the context thread; false when
// none could be had.
bool EnsureName(GlTexturePart& p) {
    if (p.name == 0) glGenTextures(1, &p.name);
    return p.name != 0;
}

// Makes the OpenGL texture of a record (or re-uploads its copy) on the
// context thread. False when no name could be obtained.
bool Realize(TextureRecord& r) {
    GlTexturePart* p = r.gl.get();
    if (!p) return false;
    if (!p->pending) return p->name != 0;
    if (!EnsureName(*p)) return false;
    glBindTexture(p->target, p->name);
    if (!p->configured) {
        if (g_GlCaps.generateMipmap)
            glTexParameteri(p->target, GL_GENERATE_MIPMAP_SGIS, r.autoMipmaps ? GL_TRUE : GL_FALSE);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        p->configured = true;
    }
    UploadAll(r);
    ApplySampling(r);
    p->pending = false;
    g_GlPendingRecords.fetch_sub(1, std::memory_order_acq_rel);
    return true;
}

void FreePart(std::unique_ptr<GlTexturePart>& p) {
    if (!p) return;
    if (p->pending) g_GlPendingRecords.fetch_sub(1, std::memory_order_acq_rel);
    if (p->name != 0) {
        if (GlOnContextThread()) glDeleteTextures(1, &p->name);
        else GlQueueTextureDelete(p->name);
    }
    p.reset();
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

void GlRealizePendingTextures() {
    // Uploads bind on the active unit; what a stage had bound there stays.
    GLint bound2d = 0, bound3d = 0, boundCube = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound2d);
    if (g_GlCaps.volumeTextures) glGetIntegerv(GL_TEXTURE_BINDING_3D, &bound3d);
    if (g_GlCaps.cubeMaps) glGetIntegerv(GL_TEXTURE_BINDING_CUBE_MAP, &boundCube);
    g_TextureRegistry.ForEach([](TextureRecord& r) {
        if (r.gl && r.gl->pending) Realize(r);
    });
    glBindTexture(GL_TEXTURE_2D, GLuint(bound2d));
    if (g_GlCaps.volumeTextures) glBindTexture(GL_TEXTURE_3D, GLuint(bound3d));
    if (g_GlCaps.cubeMaps) glBindTexture(GL_TEXTURE_CUBE_MAP, GLuint(boundCube));
}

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
    if (GlOnContextThread()) GfxUnbindTexture(0);
    FreePart(shared->gl);
}

bool Texture::Create(int width, int height, TextureKind kind, int depth, bool mipmaps) {
    Release();
    if (!TexelSizeIsPowerOfTwo(width) || !TexelSizeIsPowerOfTwo(height) || !TexelSizeIsPowerOfTwo(depth)) return false;
    if (kind == kTextureCubeRgba && (!g_GlCaps.cubeMaps || depth != 1 || width != height)) return false;
    if (depth > 1 && !g_GlCaps.volumeTextures) return false;
    if (kind < kTextureAlpha || kind > kTextureCubeRgba) return false;
    const size_t bytes = GlTextureCopyBytes(kind, width, height, depth);
    if (bytes == 0) return false;

    ScopedLock hold(g_RenderLock);
    auto p = std::make_unique<GlTexturePart>();
    p->target = kind == kTextureCubeRgba ? GL_TEXTURE_CUBE_MAP : depth == 1 ? GL_TEXTURE_2D : GL_TEXTURE_3D;
    p->internalFormat = kind == kTextureAlpha ? GL_ALPHA : kind == kTextureRgb ? GL_RGB : GL_RGBA;
    p->pixelFormat = kind == kTextureAlpha ? GL_ALPHA : GL_BGRA;
    // Zeroed, so a partly written texture never shows stale memory.
    p->copy.assign(bytes, 0);
    MarkPending(p.get());

    TextureRecord* r = NewRecord();
    r->kind = kind;
    r->name.clear();
    r->width = r->lockWidth = width;
    r->height = r->lockHeight = height;
    r->lockDepth = depth;
    r->mipmapsRequested = mipmaps;
    r->autoMipmaps = g_GlCaps.generateMipmap && mipmaps && depth == 1 && kind != kTextureCubeRgba;
    r->gl = std::move(p);
    // The zeroed copy goes up at the first use (a bind, or the frame's
    // pending work): a texture filled straight away, as every loaded image
    // is, is uploaded and its mipmaps made once, not twice.
    if (GlOnContextThread() && !EnsureName(*r->gl)) {
        Release();
        return false;
    }
    SetWrap(true, true, true);
    SetFilter(kFilterLinear);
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
    if (!shared || !GlOnContextThread()) return;
    ScopedLock hold(g_RenderLock);  // a worker may be filling it
    if (!shared->gl) return;
    // A first use uploads with the texture bound: on its own stage's unit,
    // not over another stage's texture.
    if (stage >= 0 && stage < kStages && (stage == 0 || g_GlEntry.glActiveTextureARB)) GlActiveTexture(stage);
    if (!Realize(*shared)) return;
    GlBindTextureToStage(stage, shared->gl->target, shared->gl->name);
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

void Texture::SetWrap(bool u, bool v, bool w) {
    if (!shared) return;
    shared->wrapU = u;
    shared->wrapV = v;
    shared->wrapW = w;
    if (!shared->gl || shared->gl->pending || !GlOnContextThread()) return;  // applied when realised
    glBindTexture(shared->gl->target, shared->gl->name);
    ApplySampling(*shared);
}

void Texture::SetFilter(TextureFilter filter) {
    if (!shared) return;
    shared->filter = filter;
    if (!shared->gl || shared->gl->pending || !GlOnContextThread()) return;
    glBindTexture(shared->gl->target, shared->gl->name);
    ApplySampling(*shared);
}

bool Texture::Restore() { return false; }  // OpenGL textures are never lost

bool Texture::HasNoDeviceObjects() const { return shared && (!shared->gl || shared->gl->name == 0); }

std::string Texture::GetName() const { return shared ? shared->name : std::string(); }
int Texture::GetWidth() const { return shared ? shared->width : 0; }
int Texture::GetHeight() const { return shared ? shared->height : 0; }
int Texture::GetDepth() const { return shared ? shared->lockDepth : 0; }
TextureKind Texture::GetKind() const { return shared ? shared->kind : TextureKind(0); }
bool Texture::HasMipmaps() const { return shared && shared->mipmapsRequested; }
int32_t Texture::RefCount() const { return shared ? shared->refCount.load() : 0; }

// Drops every texture's OpenGL object before the context goes (the CPU
// copies stay, so a later context gets them back).
void GlForgetTextureObjects() {
    g_TextureRegistry.ForEach([](TextureRecord& r) {
        if (!r.gl) return;
        if (r.gl->name != 0) glDeleteTextures(1, &r.gl->name);
        r.gl->name = 0;
        r.gl->configured = false;
        MarkPending(r.gl.get());
    });
    for (GLenum& target : g_stageTarget) target = 0;
    g_stageTarget[0] = GL_TEXTURE_1D;
}

// ---------------------------------------------------------------------------
// TextureLock: the CPU copy, uploaded at unlock when written.

TextureLock::TextureLock(Texture* target, bool read, bool write) : texture(target) {
    (void)read;
    if (!texture || !texture->shared || !texture->shared->gl) return;
    ScopedLock hold(g_RenderLock);
    TextureRecord* r = texture->shared;
    written = write;
    pixels = r->gl->copy.data();
    locked = r->gl.get();
    bitsPerPixel = r->kind == kTextureAlpha ? 8 : 32;
    rowPitch = r->kind == kTextureAlpha ? r->width : r->width * 4;
    slicePitch = rowPitch * r->height;
}

TextureLock::~TextureLock() { Unlock(); }

bool TextureLock::IsLocked() const { return locked != nullptr; }

void TextureLock::Unlock() {
    if (!locked) return;
    ScopedLock hold(g_RenderLock);
    TextureRecord* r = texture ? texture->shared : nullptr;
    if (written && r && r->gl.get() == locked) {
        GlTexturePart* p = r->gl.get();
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

bool TextureLock::GetLayout(void** outPixels, int* outRowPitch, int* outSlicePitch, int* outBits, int* width,
                            int* height, int* depth) {
    if (outPixels) *outPixels = pixels;
    if (!locked || !texture || !texture->shared) return false;
    const TextureRecord* r = texture->shared;
    if (outRowPitch) *outRowPitch = rowPitch;
    if (outSlicePitch) *outSlicePitch = slicePitch;
    if (outBits) *outBits = bitsPerPixel;
    if (width) *width = r->lockWidth;
    if (height) *height = r->lockHeight;
    if (depth) *depth = r->lockDepth;
    return true;
}

bool TextureLock::GetFace(int face, void** outPixels, int* pitch, int* outBits, int* width, int* height) {
    if (outPixels) *outPixels = nullptr;
    if (!locked || !texture || !texture->shared || face < 0 || face > 5) return false;
    const TextureRecord* r = texture->shared;
    if (r->kind != kTextureCubeRgba) return false;
    faceDirty[face] = true;
    if (outPixels) *outPixels = static_cast<uint8_t*>(pixels) + size_t(face) * r->width * r->height * 4;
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
    if (WriteLockedTexel(pixels, rowPitch, bitsPerPixel, r->width, r->height, x, y, value)) written = true;
}

Vector4 TextureLock::GetPixelColour(int x, int y) const { return TexelToColour(GetPixel(x, y), bitsPerPixel); }

void TextureLock::SetPixelColour(int x, int y, const Vector4& c) { SetPixel(x, y, ColourToTexel(c, bitsPerPixel)); }

Vector4 TextureLock::SampleColour(float, float) const { return Vector4{0, 0, 0, 0}; }
