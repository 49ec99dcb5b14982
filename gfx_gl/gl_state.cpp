// States, transforms, viewport and clearing on OpenGL.
#include "core/math/matrix.h"
#include "gfx_gl/gl_deferred.h"
#include "gfx_gl/gl_internal.h"
#include "gfx_gl/gl_logic.h"

// Sets fixed-function OpenGL state from the renderer's own enums and reads it back by querying
// OpenGL and translating the answer. The matrices and the cull flip are the exceptions: they live
// in globals, since world and view must be combined into OpenGL's single model-view matrix and the
// flip has no OpenGL counterpart. Off the context thread the setters leave OpenGL alone, though
// the matrix setters still store their value. Stencil operations take one of three routes, picked
// from the capability flags.
GlMatrices g_GlMatrices = [] {
    GlMatrices m;
    Matrix4Identity(&m.projection);
    Matrix4Identity(&m.viewStored);
    Matrix4Identity(&m.world);
    return m;
}();
// Inverts how a cull mode maps to a winding. Change it through GfxSetCullFlip, which also
// reapplies the mode; a bare write would leave OpenGL on the old winding and make GfxGetCullMode
// misread it.
bool g_GfxCullFlip = false;

namespace {

// State calls belong to the frame on the context thread; elsewhere they do
// nothing (and getters answer defaults).
bool Ready() { return GlOnContextThread(); }

// The model-view matrix OpenGL reads column by column: world first, then view.
void LoadModelView() {
    // The matrices are already stored by now, so an early return loses only the load; the next
    // world or view change on the context thread loads both.
    if (!Ready()) return;
    const Matrix4 mv = GlModelViewMatrix(g_GlMatrices.world, g_GlMatrices.viewStored);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(mv.m);
}

// The extension counts only when separate stencil calls are absent, so at most one of the two
// mechanisms is ever driven.
bool UsesTwoSideExt() { return g_GlCaps.stencilTwoSideExt && !g_GlCaps.separateStencil; }

GLint GetInt(GLenum what) {
    GLint v = 0;
    glGetIntegerv(what, &v);
    return v;
}

// Selects the face the stencil getters read (two-sided extension only).
void SelectStencilFace(bool back) {
    if (UsesTwoSideExt()) g_GlEntry.glActiveStencilFaceEXT(back ? GL_BACK : GL_FRONT);
}

}  // namespace

void GfxSetEnabled(RenderCap cap, bool on) {
    if (!Ready()) return;
    switch (cap) {
    case kRenderCapDepthWrite: glDepthMask(on ? GL_TRUE : GL_FALSE); return;
    case kRenderCapWireframe: glPolygonMode(GL_FRONT_AND_BACK, on ? GL_LINE : GL_FILL); return;
    case kRenderCapColourWrite: {
        const GLboolean b = on ? GL_TRUE : GL_FALSE;
        glColorMask(b, b, b, b);
        return;
    }
    case kRenderCapTwoSidedStencil:
        // Only the extension has a switch for two-sided testing; on the other routes the request
        // is dropped.
        if (!UsesTwoSideExt()) return;
        break;
    default: break;
    }
    const GLenum capability = GlCapability(cap);
    // Zero means the cap has no OpenGL switch. Passing it on to glEnable would raise an OpenGL
    // error.
    if (capability == 0) return;
    if (on) glEnable(capability);
    else glDisable(capability);
}

bool GfxIsEnabled(RenderCap cap) {
    if (!Ready()) return false;
    // Four entries because the colour write mask returns one value per channel; a single GLboolean
    // would be overrun.
    GLboolean b[4] = {GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE};
    switch (cap) {
    case kRenderCapDepthWrite: glGetBooleanv(GL_DEPTH_WRITEMASK, b); return b[0] != GL_FALSE;
    // Red alone is enough, as GfxSetEnabled writes the same value to all four channels.
    case kRenderCapColourWrite: glGetBooleanv(GL_COLOR_WRITEMASK, b); return b[0] != GL_FALSE;
    case kRenderCapWireframe: {
        GLint modes[2] = {GL_FILL, GL_FILL};
        glGetIntegerv(GL_POLYGON_MODE, modes);
        return modes[1] == GL_LINE;  // the back face's mode
    }
    case kRenderCapTwoSidedStencil:
        // With no switch to query, the answer is fixed at true, whatever was last asked of
        // GfxSetEnabled.
        if (!UsesTwoSideExt()) return true;
        break;
    default: break;
    }
    const GLenum capability = GlCapability(cap);
    if (capability == 0) return false;
    glGetBooleanv(capability, b);
    return b[0] != GL_FALSE;
}

void GfxSetCullMode(CullMode mode) {
    if (!Ready()) return;
    // Any value other than back or front turns culling off and leaves the winding as it was.
    if (mode != kCullBack && mode != kCullFront) {
        glDisable(GL_CULL_FACE);
        return;
    }
    // The culled side is chosen by changing which winding counts as front, not by glCullFace, so
    // GfxGetCullMode can recover the mode from GL_FRONT_FACE and the flip.
    glFrontFace(GlFrontFaceForCull(mode, g_GfxCullFlip));
    glEnable(GL_CULL_FACE);
}

CullMode GfxGetCullMode() {
    if (!Ready()) return kCullBack;
    return CullModeFromGl(glIsEnabled(GL_CULL_FACE) != GL_FALSE, GLenum(GetInt(GL_FRONT_FACE)), g_GfxCullFlip);
}

void GfxSetCullFlip(bool flip) {
    if (!Ready()) return;  // the flag belongs to the context thread's state
    // Read the mode before changing the flag: the getter decodes the current winding with the flag
    // it was set under. Reapplying it afterwards keeps the same cull mode with the opposite
    // winding.
    const CullMode mode = GfxGetCullMode();
    g_GfxCullFlip = flip;
    GfxSetCullMode(mode);
}

void GfxSetDepthFunc(CompareFunc func) {
    if (Ready()) glDepthFunc(GlCompareFunc(func));
}
CompareFunc GfxGetDepthFunc() { return Ready() ? CompareFuncFromGl(GLenum(GetInt(GL_DEPTH_FUNC))) : kCompareLessEqual; }

// Function and reference apply to both faces, with every stencil bit compared. Under the extension
// glStencilFunc reaches only the active face, so the back is set first and the front last, which
// leaves the front active.
void GfxSetStencilFunc(CompareFunc func, int reference) {
    if (!Ready()) return;
    const GLenum f = GlCompareFunc(func);
    if (UsesTwoSideExt()) {
        g_GlEntry.glActiveStencilFaceEXT(GL_BACK);
        glStencilFunc(f, reference, ~0u);
        g_GlEntry.glActiveStencilFaceEXT(GL_FRONT);
    }
    glStencilFunc(f, reference, ~0u);
}

CompareFunc GfxGetStencilFunc(bool backFaces) {
    if (!Ready()) return kCompareAlways;
    SelectStencilFace(backFaces);
    return CompareFuncFromGl(GLenum(GetInt(GL_STENCIL_FUNC)));
}

int GfxGetStencilRef(bool backFaces) {
    if (!Ready()) return 0;
    SelectStencilFace(backFaces);
    return GetInt(GL_STENCIL_REF);
}

// Separate calls name the face directly. On the plain route there is one set of operations, so
// backFaces has no effect and the last call wins for both faces.
void GfxSetStencilOps(bool backFaces, StencilOp fail, StencilOp depthFail, StencilOp pass) {
    if (!Ready()) return;
    const GLenum a = GlStencilOp(fail), b = GlStencilOp(depthFail), c = GlStencilOp(pass);
    if (g_GlCaps.separateStencil) {
        g_GlEntry.glStencilOpSeparateATI(backFaces ? GL_BACK : GL_FRONT, a, b, c);
    } else if (UsesTwoSideExt()) {
        if (glIsEnabled(GL_STENCIL_TEST_TWO_SIDE_EXT)) g_GlEntry.glActiveStencilFaceEXT(backFaces ? GL_BACK : GL_FRONT);
        glStencilOp(a, b, c);
    } else {
        glStencilOp(a, b, c);
    }
}

StencilOp GfxGetStencilFailOp(bool backFaces) {
    if (!Ready()) return kStencilKeep;
    SelectStencilFace(backFaces);
    return StencilOpFromGl(GLenum(GetInt(GL_STENCIL_FAIL)));
}
StencilOp GfxGetStencilDepthFailOp(bool backFaces) {
    if (!Ready()) return kStencilKeep;
    SelectStencilFace(backFaces);
    return StencilOpFromGl(GLenum(GetInt(GL_STENCIL_PASS_DEPTH_FAIL)));
}
StencilOp GfxGetStencilPassOp(bool backFaces) {
    if (!Ready()) return kStencilKeep;
    SelectStencilFace(backFaces);
    return StencilOpFromGl(GLenum(GetInt(GL_STENCIL_PASS_DEPTH_PASS)));
}

void GfxSetAlphaFunc(CompareFunc func) {
    if (!Ready()) return;
    // glAlphaFunc sets function and reference together, so the current reference is read back and
    // passed again. GfxSetAlphaRef does the same for the function.
    GLfloat ref = 0;
    glGetFloatv(GL_ALPHA_TEST_REF, &ref);
    glAlphaFunc(GlCompareFunc(func), ref);
}
CompareFunc GfxGetAlphaFunc() { return Ready() ? CompareFuncFromGl(GLenum(GetInt(GL_ALPHA_TEST_FUNC))) : kCompareAlways; }

// The reference is 0..1 as given (OpenGL needs no scaling).
void GfxSetAlphaRef(float ref) {
    if (!Ready()) return;
    glAlphaFunc(GLenum(GetInt(GL_ALPHA_TEST_FUNC)), ref);
}
float GfxGetAlphaRef() {
    if (!Ready()) return 0.0f;
    GLfloat ref = 0;
    glGetFloatv(GL_ALPHA_TEST_REF, &ref);
    return ref;
}

void GfxSetBlendFunc(BlendFactor source, BlendFactor destination) {
    if (Ready()) glBlendFunc(GlBlendFactor(source), GlBlendFactor(destination));
}

// ---------------------------------------------------------------------------
// Transforms.

void GfxGetProjectionMatrix(Matrix4* out) {
    if (out) *out = g_GlMatrices.projection;
}

void GfxSetProjectionMatrix(const Matrix4* m) {
    if (!m) return;
    g_GlMatrices.projection = *m;
    // The copy is stored even without the context, so the getter answers the new matrix on any
    // thread.
    if (!Ready()) return;
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(m->m);
}

void GfxGetViewMatrix(Matrix4* out) {
    // The view is kept transposed for LoadModelView; transposing again gives callers back the
    // matrix they set.
    if (out) Matrix4Transpose(out, g_GlMatrices.viewStored);
}

void GfxSetViewMatrix(const Matrix4* m) {
    if (!m) return;
    Matrix4Transpose(&g_GlMatrices.viewStored, *m);
    LoadModelView();
}

void GfxGetWorldMatrix(Matrix4* out) {
    if (out) *out = g_GlMatrices.world;
}

void GfxSetWorldMatrix(const Matrix4* m) {
    if (!m) return;
    g_GlMatrices.world = *m;
    LoadModelView();
}

// ---------------------------------------------------------------------------
// Viewport and clear. OpenGL measures y from the bottom.

void GfxGetViewport(Viewport* out) {
    if (!out) return;
    GLint v[4] = {0, 0, 0, 0};
    if (Ready()) glGetIntegerv(GL_VIEWPORT, v);
    out->x = v[0];
    out->width = v[2];
    out->height = v[3];
    // Only y needs converting, and it depends on the device height and the viewport's own height.
    // GfxSetViewport uses the same helper for the opposite direction.
    out->y = GlFlipViewportY(g_GlDevice.setup.height, v[1], v[3]);
}

void GfxSetViewport(const Viewport* v) {
    if (!v || !Ready()) return;
    glViewport(v->x, GlFlipViewportY(g_GlDevice.setup.height, v->y, v->height), v->width, v->height);
}

void GfxClear(uint32_t colour, bool clearColour, bool clearDepth, bool clearStencil, int stencilValue) {
    if (!Ready()) return;
    glEnable(GL_DEPTH_TEST);
    // glClear obeys the depth mask, so with depth writes off the depth buffer would keep its old
    // contents. Depth test and depth writes both stay on after the call, even when nothing is
    // cleared.
    glDepthMask(GL_TRUE);
    GLbitfield mask = 0;
    // For example, 0x80FF0000 gives red 0, green 0, blue 1 and alpha 128/255, about 0.5.
    if (clearColour) {
        // 0xAABBGGRR: red in the lowest byte.
        glClearColor(float(colour & 0xFF) / 255.0f, float((colour >> 8) & 0xFF) / 255.0f,
                     float((colour >> 16) & 0xFF) / 255.0f, float((colour >> 24) & 0xFF) / 255.0f);
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if (clearDepth) {
        glClearDepth(1.0);
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    // A stencil request is silently dropped when the device has no stencil or a render texture is
    // bound; colour and depth are still cleared.
    if (clearStencil && GfxHasStencil() && !g_RenderTextureBound) {
        glClearStencil(stencilValue);
        mask |= GL_STENCIL_BUFFER_BIT;
    }
    if (mask) glClear(mask);
}
