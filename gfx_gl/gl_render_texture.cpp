// Render textures on OpenGL framebuffer objects: a colour texture (2D or
// cube) and a depth renderbuffer. Main-thread objects, used inside frames.
#include "gfx_gl/gl_deferred.h"
#include "gfx_gl/gl_internal.h"
#include "gfx_gl/gl_logic.h"

namespace {

// The extension entry points are called only where framebuffers are supported, and the context
// belongs to one thread. Complete and DeleteObjects do not check this themselves and rely on their
// callers.
bool Usable() { return g_GlCaps.framebuffers && GlOnContextThread(); }

// With linear filtering, GL_CLAMP can blend the border colour into the edge texels; clamping to
// the edge avoids that where it is available.
GLint ClampMode() { return g_GlCaps.borderClamp ? GL_CLAMP_TO_EDGE : GL_CLAMP; }

bool Complete() {
    return g_GlEntry.glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT) == GL_FRAMEBUFFER_COMPLETE_EXT;
}

// Skips names that are 0 and zeroes them afterwards, so it works on a half-built object and does
// nothing the second time. Begin takes a framebuffer of 0 as the sign that there is nothing to
// draw into.
void DeleteObjects(RenderTextureDevicePart* p) {
    if (p->framebuffer) g_GlEntry.glDeleteFramebuffersEXT(1, &p->framebuffer);
    if (p->depth) g_GlEntry.glDeleteRenderbuffersEXT(1, &p->depth);
    if (p->texture) glDeleteTextures(1, &p->texture);
    p->framebuffer = p->depth = p->texture = 0;
}

}  // namespace

void RenderTexture::ReleaseDeviceData() {
    if (!shared || !shared->device) return;
    // Without the context the objects died with it.
    if (GlOnContextThread() && g_GlCaps.framebuffers) DeleteObjects(shared->device);
    delete shared->device;
    shared->device = nullptr;
}

// Builds the colour texture and the depth buffer, then tries up to three attachment set-ups until
// the driver reports a complete framebuffer. A failure after the record is made goes through
// ReleaseData and returns false.
bool RenderTexture::Create(int width, int height, bool cube, bool fallback) {
    // Checked before anything is allocated, so a refused call makes no record and no OpenGL
    // object.
    if (!Usable() || !RenderTextureShapeValid(width, height, cube)) return false;
    GlActiveTexture(0);
    RenderTextureRecord* r = NewRenderTextureRecord(*this, width, height, cube);
    r->device = new RenderTextureDevicePart;
    RenderTextureDevicePart* p = r->device;
    p->cube = cube;

    g_GlEntry.glGenFramebuffersEXT(1, &p->framebuffer);
    glGenTextures(1, &p->texture);
    g_GlEntry.glGenRenderbuffersEXT(1, &p->depth);
    if (!p->framebuffer || !p->texture || !p->depth) {
        ReleaseData();
        return false;
    }
    p->target = cube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
    glBindTexture(GL_TEXTURE_2D, 0);
    // The cube target may be named only where cube maps exist; elsewhere the call would raise an
    // OpenGL error.
    if (g_GlCaps.cubeMaps) glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
    glBindTexture(p->target, p->texture);
    GLenum attachTarget = GL_TEXTURE_2D;
    if (cube) {
        // The null pointer reserves storage without filling it. All six faces need the same size
        // and format for the cube texture to be complete.
        for (int face = 0; face < 6; ++face)
            glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, 4, width, height, 0, GL_RGBA, GL_INT, nullptr);
        // Only level 0 exists. The default minifying filter reads mipmaps and would leave the
        // texture incomplete.
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, ClampMode());
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_T, ClampMode());
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_R, ClampMode());
        glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
        // One face is enough for the completeness check; Begin attaches the face that is really
        // drawn.
        attachTarget = GL_TEXTURE_CUBE_MAP_POSITIVE_X;
    } else {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, width, height, 0, GL_RGB, GL_INT, nullptr);
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    g_GlEntry.glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, p->framebuffer);
    g_GlEntry.glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, attachTarget, p->texture, 0);
    g_GlEntry.glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, p->depth);
    g_GlEntry.glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT, GL_DEPTH_COMPONENT24, width, height);
    g_GlEntry.glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT, p->depth);

    bool complete = Complete();
    // The depth renderbuffer is still bound here, so the same object simply gets new storage. That
    // is why it is unbound only after the last attempt.
    if (!complete) {
        // Second attempt: a 16-bit depth buffer.
        g_GlEntry.glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT, GL_DEPTH_COMPONENT16, width, height);
        g_GlEntry.glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT,
                                               p->depth);
        complete = Complete();
    }
    if (complete) {
        // Set only when one of the first two attempts succeeds. Bind then leaves
        // g_RenderTextureBound alone for this texture.
        r->skipBoundFlag = true;
    } else if (fallback) {
        // Third attempt: nothing on the stencil attachment point.
        g_GlEntry.glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_STENCIL_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT, 0);
        complete = Complete();
    }
    // Runs on success and failure alike, so drawing goes back to the window's framebuffer before
    // Create returns.
    g_GlEntry.glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, 0);
    g_GlEntry.glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    if (!complete) {
        ReleaseData();
        return false;
    }
    return true;
}

// May be called again before End: the framebuffer then stays bound and only the face, viewport and
// projection change, so six cube faces can be drawn with a single End.
bool RenderTexture::Begin(bool setProjection, float zNear, float zFar, const Viewport* area, CubeFace face) {
    if (!Usable() || !shared || !shared->device) return false;
    RenderTextureDevicePart* p = shared->device;
    if (p->framebuffer == 0) return false;
    // A face outside the cube changes nothing.
    const int index = p->cube ? GlCubeFaceIndex(face) : 0;
    if (index < 0 || index > 5) return false;
    if (p->cube) GfxSetCullFlip(true);  // a cube face mirrors the winding
    if (!p->rendering) {
        GlActiveTexture(0);
        // Sampling a texture while drawing into it is undefined, so it is taken off unit 0 first.
        // Bind refuses it for as long as rendering is set.
        glBindTexture(p->target, 0);
        g_GlEntry.glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, p->framebuffer);
    }
    if (p->cube) {
        g_GlEntry.glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT,
                                            GL_TEXTURE_CUBE_MAP_POSITIVE_X + index, p->texture, 0);
    }
    const Viewport rect = RenderTextureArea(*shared, area);
    glViewport(rect.x, rect.y, rect.width, rect.height);
    if (setProjection) {
        // Uses the size of the area rather than of the whole texture, so the aspect fits the
        // viewport just set.
        const Matrix4 projection = GlRenderTextureProjection(p->cube, rect.width, rect.height, zNear, zFar);
        GfxSetProjectionMatrix(&projection);
    }
    p->rendering = true;
    return true;
}

// Restores the window's framebuffer and the normal winding, but neither the viewport nor the
// projection that Begin changed; the caller sets those again.
void RenderTexture::End() {
    if (!Usable()) return;
    g_GlEntry.glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    if (shared && shared->device) shared->device->rendering = false;
    GfxSetCullFlip(false);
    g_RenderTextureBound = false;
}

void RenderTexture::Bind(int stage) {
    if (!Usable()) return;
    if (!shared || !shared->device) {
        // A texture without device data clears the stage, so the texture bound there before is not
        // drawn by mistake.
        GfxUnbindTexture(stage);
        return;
    }
    // The stage keeps what it had, since this texture is the current drawing target.
    if (shared->device->rendering) return;
    GlBindTextureToStage(stage, shared->device->target, shared->device->texture);
    if (!shared->skipBoundFlag) g_RenderTextureBound = true;
}

void GfxBuildCubeFaceViewMatrix(Matrix4* out, CubeFace face, const Vector3* eye) {
    // If either pointer is null, nothing is written and out keeps its old contents.
    if (out && eye) *out = GlCubeFaceViewMatrix(face, *eye);
}

void GfxUnbindFramebuffer() {
    if (Usable()) g_GlEntry.glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
}

// Deletes every render target's objects before the context goes; the
// handles stay but can no longer be drawn into.
void GlForgetRenderTextureObjects() {
    g_RenderTextureRegistry.ForEach([](RenderTextureRecord& r) {
        if (!r.device) return;
        // Unlike ReleaseDeviceData, this keeps the device part with its names zeroed, so a later
        // Begin stops at its framebuffer test.
        if (g_GlCaps.framebuffers) DeleteObjects(r.device);
        r.device->rendering = false;
    });
}
