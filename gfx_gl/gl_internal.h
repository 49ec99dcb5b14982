#pragma once
// Records and shared state of the OpenGL back end (its own files only).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gfx/buffer_backend.h"
#include "gfx/render_texture_backend.h"
#include "platform/renderer.h"
#include "gfx/shader_backend.h"
#include "gfx/texture_backend.h"
#include "gfx/zeroed_bytes.h"
#include "gfx_gl/gl_api.h"

struct PlatformGlContext;

// The device: the Setup copy, the window and its context.
struct GlDevice {
    Setup setup;
    PlatformWindow* window = nullptr;
    PlatformGlContext* context = nullptr;
    int desktopBits = 32;
};
extern GlDevice g_GlDevice;

// The three stored matrices: projection as given, view transposed, world
// as given (engine layout).
struct GlMatrices {
    Matrix4 projection;
    Matrix4 viewStored;
    Matrix4 world;
};
extern GlMatrices g_GlMatrices;
extern bool g_GfxCullFlip;

// ---------------------------------------------------------------------------
// Buffers.

// A buffer keeps all its bytes in memory, as a Direct3D managed buffer
// does: every lock (on any thread) hands out this copy, and the OpenGL
// buffer is filled from it on the context thread (see gl_deferred.h).
struct GlBufferPart {
    GLuint name = 0;
    GLenum usage = 0;
    std::vector<uint8_t> copy;
    // The copy is newer than the OpenGL buffer (or there is none yet).
    bool pending = false;
};

struct VertexBufferDevicePart : GlBufferPart {};
struct IndexBufferDevicePart : GlBufferPart {};

// Forgets the bound buffers so the next Bind really binds (immediate mode
// unbinds them in OpenGL).
void GlForgetBoundBuffers();

// ---------------------------------------------------------------------------
// Textures.

struct TextureDevicePart {
    GLuint name = 0;
    ZeroedBytes copy;  // the CPU copy of level 0
    GLenum target = GL_TEXTURE_2D;
    GLenum internalFormat = GL_RGBA;
    GLenum pixelFormat = GL_BGRA;
    bool autoMipmaps = false;  // OpenGL makes the mipmaps as level 0 changes
    // Contents to upload (made off the context thread, or not yet used).
    bool pending = false;
    bool configured = false;  // the object's fixed parameters are set
};

struct RenderTextureDevicePart {
    GLuint framebuffer = 0;
    GLuint texture = 0;
    GLuint depth = 0;
    GLenum target = GL_TEXTURE_2D;
    bool cube = false;
    bool rendering = false;
};

// Before the context goes (GfxShutdown): every object is deleted; buffers
// and textures keep their CPU copies, so both come back (pending) under a
// later context; render targets cannot be drawn into again.
void GlForgetBufferObjects();
void GlForgetTextureObjects();
void GlForgetRenderTextureObjects();

// ---------------------------------------------------------------------------
// Shader programs.

struct ShaderProgramRecord {
    GLhandleARB program = 0;
    GLhandleARB vertex = 0;
    GLhandleARB fragment = 0;
    // Locations of the standard uniforms, -1 when the program lacks them.
    GLint modelMatrix = -1;
    GLint modelView = -1;
    GLint viewProjectionMatrix = -1;
    GLint worldRotMatrix = -1;
};

// Binds a texture object to a stage as Texture::Bind does: the stage's
// remembered target is disabled when it differs, the new one enabled on
// stage 0 only (fixed-function drawing textures from stage 0 alone).
void GlBindTextureToStage(int stage, GLenum target, GLuint name);
// Texture-unit selection that tolerates a missing multitexture extension.
void GlActiveTexture(int stage);
