// Render states, transforms, viewport and clearing on Direct3D 9. Getters
// read the device's state back; without a device they answer defaults.
#include "core/math/matrix.h"
#include "gfx/device_callbacks.h"
#include "gfx_d3d9/d3d9_internal.h"
#include "gfx_d3d9/portable/d3d9_logic.h"

namespace {

// Swaps front and back between the interface's cull mode and the device's winding. Setter and
// getter both apply it, so a mode reads back as it was set.
bool g_cullFlip = false;

DWORD GetState(D3DRENDERSTATETYPE state, DWORD fallback) {
    DWORD value = fallback;
    // The fallback is put back after a failed read, so callers don't depend on what the call left
    // in value.
    if (g_D3DDevice && FAILED(g_D3DDevice->GetRenderState(state, &value))) value = fallback;
    return value;
}

void SetState(D3DRENDERSTATETYPE state, DWORD value) {
    if (g_D3DDevice) g_D3DDevice->SetRenderState(state, value);
}

// The matrix must already be in Direct3D's layout, because the floats are reinterpreted here and
// not converted.
void SetTransform(D3DTRANSFORMSTATETYPE which, const Matrix4& apiLayout) {
    if (g_D3DDevice) g_D3DDevice->SetTransform(which, reinterpret_cast<const D3DMATRIX*>(apiLayout.m));
}

Matrix4 GetTransform(D3DTRANSFORMSTATETYPE which) {
    Matrix4 m;
    // Identity is the answer when there is no device to ask.
    Matrix4Identity(&m);
    if (g_D3DDevice) g_D3DDevice->GetTransform(which, reinterpret_cast<D3DMATRIX*>(m.m));
    return m;
}

// Whether the depth-stencil surface now in use has stencil bits: a render
// texture's depth surface has none, and clearing a stencil it lacks makes
// the whole clear fail.
bool DepthSurfaceHasStencil() {
    IDirect3DSurface9* surface = nullptr;
    // Having no depth surface bound counts as having no stencil. The device is used unchecked, so
    // callers must have tested it.
    if (FAILED(g_D3DDevice->GetDepthStencilSurface(&surface)) || !surface) return false;
    D3DSURFACE_DESC desc = {};
    const bool ok = SUCCEEDED(surface->GetDesc(&desc));
    // GetDepthStencilSurface added a reference, which is given back whether or not GetDesc worked.
    surface->Release();
    return ok && D3d9StencilBits(uint32_t(desc.Format)) > 0;
}

}  // namespace

// Each cap is one render state with its own pair of values: blending switches between 1 and 0,
// wireframe between two fill modes. An unknown cap sends nothing.
void GfxSetEnabled(RenderCap cap, bool on) {
    const D3d9StateSwitch s = D3d9RenderCapSwitch(cap);
    if (s.valid) SetState(D3DRENDERSTATETYPE(s.state), on ? s.on : s.off);
}

bool GfxIsEnabled(RenderCap cap) {
    const D3d9StateSwitch s = D3d9RenderCapSwitch(cap);
    if (!s.valid || !g_D3DDevice) return false;
    // The cap's off value is the fallback, so a failed read reports the cap as off.
    return D3d9RenderCapIsOn(cap, GetState(D3DRENDERSTATETYPE(s.state), s.off));
}

void GfxSetCullMode(CullMode mode) { SetState(D3DRS_CULLMODE, D3d9CullValue(mode, g_cullFlip)); }

CullMode GfxGetCullMode() { return CullModeFromD3d9(GetState(D3DRS_CULLMODE, D3DCULL_CCW), g_cullFlip); }

void GfxSetCullFlip(bool flip) {
    // The mode is read under the old flag and written under the new one; the other order would
    // swap it. With kCullBack set, turning the flip on moves the device from counter-clockwise to
    // clockwise culling, while GfxGetCullMode still answers kCullBack.
    const CullMode mode = GfxGetCullMode();
    g_cullFlip = flip;
    GfxSetCullMode(mode);
}

void GfxSetDepthFunc(CompareFunc func) { SetState(D3DRS_ZFUNC, D3d9CompareValue(func)); }
CompareFunc GfxGetDepthFunc() { return CompareFuncFromD3d9(GetState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL)); }

// Both faces get the same function and share the one reference; GfxSetStencilOps is what sets the
// faces apart.
void GfxSetStencilFunc(CompareFunc func, int reference) {
    const DWORD f = D3d9CompareValue(func);
    SetState(D3DRS_STENCILFUNC, f);
    SetState(D3DRS_STENCILREF, DWORD(reference));
    SetState(D3DRS_CCW_STENCILFUNC, f);
}

// The CCW states take effect only while two-sided stencil is on, which kRenderCapTwoSidedStencil
// controls.
void GfxSetStencilOps(bool backFaces, StencilOp fail, StencilOp depthFail, StencilOp pass) {
    SetState(backFaces ? D3DRS_CCW_STENCILFAIL : D3DRS_STENCILFAIL, D3d9StencilOpValue(fail));
    SetState(backFaces ? D3DRS_CCW_STENCILZFAIL : D3DRS_STENCILZFAIL, D3d9StencilOpValue(depthFail));
    SetState(backFaces ? D3DRS_CCW_STENCILPASS : D3DRS_STENCILPASS, D3d9StencilOpValue(pass));
}

CompareFunc GfxGetStencilFunc(bool backFaces) {
    return CompareFuncFromD3d9(GetState(backFaces ? D3DRS_CCW_STENCILFUNC : D3DRS_STENCILFUNC, D3DCMP_ALWAYS));
}
// One reference serves both faces here.
int GfxGetStencilRef(bool) { return int(GetState(D3DRS_STENCILREF, 0)); }
StencilOp GfxGetStencilFailOp(bool backFaces) {
    return StencilOpFromD3d9(GetState(backFaces ? D3DRS_CCW_STENCILFAIL : D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP));
}
StencilOp GfxGetStencilDepthFailOp(bool backFaces) {
    return StencilOpFromD3d9(GetState(backFaces ? D3DRS_CCW_STENCILZFAIL : D3DRS_STENCILZFAIL, D3DSTENCILOP_KEEP));
}
StencilOp GfxGetStencilPassOp(bool backFaces) {
    return StencilOpFromD3d9(GetState(backFaces ? D3DRS_CCW_STENCILPASS : D3DRS_STENCILPASS, D3DSTENCILOP_KEEP));
}

void GfxSetAlphaFunc(CompareFunc func) { SetState(D3DRS_ALPHAFUNC, D3d9CompareValue(func)); }
CompareFunc GfxGetAlphaFunc() { return CompareFuncFromD3d9(GetState(D3DRS_ALPHAFUNC, D3DCMP_ALWAYS)); }
void GfxSetAlphaRef(float ref) { SetState(D3DRS_ALPHAREF, D3d9AlphaRefValue(ref)); }
// Only the low eight bits hold the reference, so 128 reads back as about 0.502.
float GfxGetAlphaRef() { return float(GetState(D3DRS_ALPHAREF, 0) & 0xFF) / 255.0f; }

void GfxSetBlendFunc(BlendFactor source, BlendFactor destination) {
    const DWORD s = D3d9BlendValue(source), d = D3d9BlendValue(destination);
    // D3d9BlendValue gives 0 for a factor it doesn't know, and that half of the blend then keeps
    // its former value.
    if (s != 0) SetState(D3DRS_SRCBLEND, s);
    if (d != 0) SetState(D3DRS_DESTBLEND, d);
}

// ---------------------------------------------------------------------------
// Transforms: world and view are transposed on the way in and out; the
// projection is already in the API's layout and passes through unchanged.

void GfxSetWorldMatrix(const Matrix4* m) {
    if (!m) return;
    Matrix4 t;
    Matrix4Transpose(&t, *m);
    SetTransform(D3DTS_WORLD, t);
}

void GfxGetWorldMatrix(Matrix4* out) {
    if (out) Matrix4Transpose(out, GetTransform(D3DTS_WORLD));
}

void GfxSetViewMatrix(const Matrix4* m) {
    if (!m) return;
    Matrix4 t;
    Matrix4Transpose(&t, *m);
    SetTransform(D3DTS_VIEW, t);
}

void GfxGetViewMatrix(Matrix4* out) {
    if (out) Matrix4Transpose(out, GetTransform(D3DTS_VIEW));
}

void GfxSetProjectionMatrix(const Matrix4* m) {
    if (m) SetTransform(D3DTS_PROJECTION, *m);
}

void GfxGetProjectionMatrix(Matrix4* out) {
    if (out) *out = GetTransform(D3DTS_PROJECTION);
}

// ---------------------------------------------------------------------------
// Viewport and clear.

void GfxSetViewport(const Viewport* v) {
    if (!v || !g_D3DDevice) return;
    // The depth range is fixed at the full 0 to 1 and isn't taken from v.
    D3DVIEWPORT9 viewport = {DWORD(v->x), DWORD(v->y), DWORD(v->width), DWORD(v->height), 0.0f, 1.0f};
    g_D3DDevice->SetViewport(&viewport);
}

void GfxGetViewport(Viewport* out) {
    if (!out) return;
    // Zeroed first, so that without a device the answer is an empty rectangle at the origin.
    D3DVIEWPORT9 viewport = {};
    if (g_D3DDevice) g_D3DDevice->GetViewport(&viewport);
    out->x = int32_t(viewport.X);
    out->y = int32_t(viewport.Y);
    out->width = int32_t(viewport.Width);
    out->height = int32_t(viewport.Height);
}

void GfxClear(uint32_t colour, bool clearColour, bool clearDepth, bool clearStencil, int stencilValue) {
    if (!D3d9CanDraw()) return;
    DWORD flags = 0;
    if (clearColour) flags |= D3DCLEAR_TARGET;
    if (clearDepth) flags |= D3DCLEAR_ZBUFFER;
    // The flag is dropped when the stencil is missing, so that colour and depth are still cleared.
    // The surface query comes last and is skipped when an earlier condition already rules the
    // stencil out.
    if (clearStencil && GfxHasStencil() && !g_RenderTextureBound && DepthSurfaceHasStencil()) flags |= D3DCLEAR_STENCIL;
    // Happens, for example, when only the stencil was asked for and there is none; Direct3D
    // doesn't accept a clear without flags.
    if (flags == 0) return;
    // The rectangle count of 0 covers the whole viewport, and depth is cleared to 1.0, the far end
    // of its range.
    g_D3DDevice->Clear(0, nullptr, flags, colour, 1.0f, DWORD(stencilValue));
}
