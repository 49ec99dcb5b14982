// States, transforms, viewport and clearing of the recording back end: each
// setter stores its value and each getter returns it as given.
#include "gfx_null/null_internal.h"

namespace {

// Guards the index into the enabled array, and relies on the capabilities being numbered
// consecutively between these two.
bool ValidCap(RenderCap cap) { return cap >= kRenderCapDepthTest && cap <= kRenderCapTwoSidedStencil; }

}  // namespace

void GfxSetEnabled(RenderCap cap, bool on) {
    if (ValidCap(cap)) g_Null.enabled[cap] = on;
}

// The check comes first so that an invalid capability reads nothing and reports false.
bool GfxIsEnabled(RenderCap cap) { return ValidCap(cap) && g_Null.enabled[cap]; }

void GfxSetCullMode(CullMode mode) { g_Null.cullMode = mode; }
CullMode GfxGetCullMode() { return g_Null.cullMode; }
// NullRecordDraw does not copy the flip; a draw record shows only the cull mode.
void GfxSetCullFlip(bool flip) { g_Null.cullFlip = flip; }

void GfxSetDepthFunc(CompareFunc func) { g_Null.depthFunc = func; }
CompareFunc GfxGetDepthFunc() { return g_Null.depthFunc; }

// One function and one reference serve both faces, which is why their getters ignore the face
// argument.
void GfxSetStencilFunc(CompareFunc func, int reference) {
    g_Null.stencilFunc = func;
    g_Null.stencilRef = reference;
}

// Row 1 holds the back faces and row 0 the front. The order within a row is fail, depth fail,
// pass, and the three getters below depend on it.
void GfxSetStencilOps(bool backFaces, StencilOp fail, StencilOp depthFail, StencilOp pass) {
    StencilOp* ops = g_Null.stencilOps[backFaces ? 1 : 0];
    ops[0] = fail;
    ops[1] = depthFail;
    ops[2] = pass;
}

CompareFunc GfxGetStencilFunc(bool) { return g_Null.stencilFunc; }
int GfxGetStencilRef(bool) { return g_Null.stencilRef; }
StencilOp GfxGetStencilFailOp(bool backFaces) { return g_Null.stencilOps[backFaces ? 1 : 0][0]; }
StencilOp GfxGetStencilDepthFailOp(bool backFaces) { return g_Null.stencilOps[backFaces ? 1 : 0][1]; }
StencilOp GfxGetStencilPassOp(bool backFaces) { return g_Null.stencilOps[backFaces ? 1 : 0][2]; }

void GfxSetAlphaFunc(CompareFunc func) { g_Null.alphaFunc = func; }
CompareFunc GfxGetAlphaFunc() { return g_Null.alphaFunc; }
void GfxSetAlphaRef(float ref) { g_Null.alphaRef = ref; }
float GfxGetAlphaRef() { return g_Null.alphaRef; }

// Draw records note whether blending is on, but not these factors.
void GfxSetBlendFunc(BlendFactor source, BlendFactor destination) {
    g_Null.blendSource = source;
    g_Null.blendDest = destination;
}

// A null pointer keeps the former matrix, here and in the view, projection and viewport setters.
// The matrix is copied, so the caller may change its own afterwards.
void GfxSetWorldMatrix(const Matrix4* m) {
    if (m) g_Null.world = *m;
}
void GfxGetWorldMatrix(Matrix4* out) {
    if (out) *out = g_Null.world;
}
void GfxSetViewMatrix(const Matrix4* m) {
    if (m) g_Null.view = *m;
}
void GfxGetViewMatrix(Matrix4* out) {
    if (out) *out = g_Null.view;
}
void GfxSetProjectionMatrix(const Matrix4* m) {
    if (m) g_Null.projection = *m;
}
void GfxGetProjectionMatrix(Matrix4* out) {
    if (out) *out = g_Null.projection;
}

void GfxSetViewport(const Viewport* viewport) {
    if (viewport) g_Null.viewport = *viewport;
}
void GfxGetViewport(Viewport* out) {
    if (out) *out = g_Null.viewport;
}

void GfxClear(uint32_t colour, bool clearColour, bool clearDepth, bool clearStencil, int stencilValue) {
    // A device that is not ready or is lost logs no clear at all.
    if (!g_Null.ready || g_Null.lost) return;
    NullClear clear;
    clear.colour = colour;
    clear.colourCleared = clearColour;
    clear.depthCleared = clearDepth;
    // The stencil counts as cleared only if the device has one and no render texture is flagged as
    // bound. The value below is logged either way.
    clear.stencilCleared = clearStencil && GfxHasStencil() && !g_RenderTextureBound;
    clear.stencilValue = stencilValue;
    clear.renderTarget = g_Null.renderTarget;
    g_Null.clears.push_back(clear);
}

// Both logs are returned by reference to the live vectors, so later draws, clears or NullClearLog
// change what the caller sees. Copy them to keep a snapshot.
const std::vector<NullClear>& NullGetClears() { return g_Null.clears; }
const std::vector<NullDrawCall>& NullGetDrawCalls() { return g_Null.draws; }

// Only the logs are emptied; states, matrices and bindings stay, so the next draw still records
// them.
void NullClearLog() {
    g_Null.draws.clear();
    g_Null.clears.clear();
}
