// Render textures on Direct3D 9: a D3DX render-to-surface object over a 2D
// target, or a D3DX render-to-environment-map object over a cube target.
// Both targets live in the default pool: the device-lost callback lets the
// D3DX objects drop their surfaces and releases the targets, and the
// device-restored callback brings both back (the contents are drawn again
// by their users every frame). Main-thread objects; no lock.
#include "gfx/device_callbacks.h"
#include "gfx/viewport.h"
#include "gfx_d3d9/d3d9_internal.h"
#include "gfx_d3d9/portable/d3d9_logic.h"

namespace {

bool g_callbacksRegistered = false;
// The level-0 surface a 2D target renders into between Begin and End.
IDirect3DSurface9* g_activeSurface = nullptr;
// The D3DX helpers begin and end device scenes of their own, which fails
// inside the frame's scene: a render texture begun inside a frame ends the
// frame's device scene and End begins it again.
bool g_frameSceneSuspended = false;

void SuspendFrameScene() {
    if (g_GfxSceneOpen && !g_frameSceneSuspended && g_D3DDevice) {
        g_D3DDevice->EndScene();
        g_frameSceneSuspended = true;
    }
}

void ResumeFrameScene() {
    if (!g_frameSceneSuspended) return;
    g_frameSceneSuspended = false;
    if (g_D3DDevice && g_GfxSceneOpen) g_D3DDevice->BeginScene();
}

// The D3DX object for the record (depth D24X8, else D16).
bool MakeHelper(RenderTextureRecord& r) {
    RenderTextureDevicePart& d = *r.device;
    for (D3DFORMAT depth : {D3DFMT_D24X8, D3DFMT_D16}) {
        HRESULT hr;
        if (r.cube) {
            if (d.envMap) return true;
            hr = D3DXCreateRenderToEnvMap(g_D3DDevice, UINT(r.width), 1, D3DFMT_X8R8G8B8, TRUE, depth, &d.envMap);
        } else {
            if (d.surface) return true;
            hr = D3DXCreateRenderToSurface(g_D3DDevice, UINT(r.width), UINT(r.height), D3DFMT_X8R8G8B8, TRUE, depth,
                                           &d.surface);
        }
        if (SUCCEEDED(hr)) return true;
    }
    return false;
}

bool MakeTarget(RenderTextureRecord& r) {
    RenderTextureDevicePart& d = *r.device;
    if (r.cube) {
        if (d.cubeTarget) return true;
        return SUCCEEDED(g_D3DDevice->CreateCubeTexture(UINT(r.width), 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8,
                                                        D3DPOOL_DEFAULT, &d.cubeTarget, nullptr));
    }
    if (d.target) return true;
    return SUCCEEDED(g_D3DDevice->CreateTexture(UINT(r.width), UINT(r.height), 1, D3DUSAGE_RENDERTARGET,
                                                D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &d.target, nullptr));
}

void EndRendering(RenderTextureDevicePart& d) {
    if (!d.rendering) return;
    if (d.surface) d.surface->EndScene(D3DX_FILTER_NONE);
    if (d.envMap) d.envMap->End(D3DX_FILTER_POINT);
    D3d9Release(g_activeSurface);
    d.rendering = false;
    ResumeFrameScene();
}

void OnDeviceLost() {
    g_RenderTextureRegistry.ForEach([](RenderTextureRecord& r) {
        if (!r.device) return;
        RenderTextureDevicePart& d = *r.device;
        EndRendering(d);
        if (d.surface) d.surface->OnLostDevice();
        if (d.envMap) d.envMap->OnLostDevice();
        D3d9Release(d.target);
        D3d9Release(d.cubeTarget);
    });
}

void OnDeviceRestored() {
    g_RenderTextureRegistry.ForEach([](RenderTextureRecord& r) {
        if (!r.device || !g_D3DDevice) return;
        RenderTextureDevicePart& d = *r.device;
        if (d.surface) d.surface->OnResetDevice();
        if (d.envMap) d.envMap->OnResetDevice();
        // A target asked for while the device was lost is made now.
        if (MakeHelper(r)) MakeTarget(r);
    });
}

void RegisterCallbacks() {
    if (g_callbacksRegistered) return;
    g_callbacksRegistered = true;
    AddDeviceLostCallback(OnDeviceLost);
    AddDeviceRestoredCallback(OnDeviceRestored);
}

void ReleaseObjects(RenderTextureDevicePart& d) {
    EndRendering(d);
    D3d9Release(d.surface);
    D3d9Release(d.envMap);
    D3d9Release(d.target);
    D3d9Release(d.cubeTarget);
}

}  // namespace

void D3d9ReleaseAllRenderTextureObjects() {
    g_RenderTextureRegistry.ForEach([](RenderTextureRecord& r) {
        if (r.device) ReleaseObjects(*r.device);
    });
    g_RenderTextureBound = false;
}

IDirect3DBaseTexture9* D3d9GetRenderTextureObject(const RenderTexture& target) {
    const RenderTextureRecord* r = target.shared;
    if (!r || !r->device) return nullptr;
    if (r->device->target) return r->device->target;
    return r->device->cubeTarget;
}

void RenderTexture::ReleaseDeviceData() {
    if (!shared || !shared->device) return;
    ReleaseObjects(*shared->device);
    delete shared->device;
    shared->device = nullptr;
}

bool RenderTexture::Create(int width, int height, bool cube, bool) {
    // Without a device the old target stays; past this point a failed
    // Create leaves the handle empty, as the other resources do.
    if (!g_D3DDevice || !GfxIsDeviceReady()) return false;
    Release();
    if (!RenderTextureShapeValid(width, height, cube)) return false;
    RegisterCallbacks();
    RenderTextureRecord* r = NewRenderTextureRecord(*this, width, height, cube);
    r->device = new RenderTextureDevicePart;
    // While the device is lost the objects are made when it is restored.
    if (IsDeviceLost()) return true;
    if (!MakeHelper(*r) || !MakeTarget(*r)) {
        ReleaseData();
        return false;
    }
    return true;
}

bool RenderTexture::Begin(bool setProjection, float zNear, float zFar, const Viewport* area, CubeFace face) {
    if (!shared || !shared->device || !g_D3DDevice) return false;
    RenderTextureRecord& r = *shared;
    RenderTextureDevicePart& d = *r.device;
    const int apiFace = D3d9ApiCubeFace(face);
    const Viewport rect = RenderTextureArea(r, area);
    SetViewportRect(rect.x, rect.y, rect.width, rect.height);

    if (!r.cube) {
        if (!d.surface || !d.target) return false;
        // A Begin without End on a 2D target starts over.
        if (d.rendering) EndRendering(d);
        IDirect3DSurface9* level = nullptr;
        if (FAILED(d.target->GetSurfaceLevel(0, &level)) || !level) return false;
        D3DVIEWPORT9 viewport = {DWORD(rect.x), DWORD(rect.y), DWORD(rect.width), DWORD(rect.height), 0.0f, 1.0f};
        SuspendFrameScene();
        if (FAILED(d.surface->BeginScene(level, &viewport))) {
            level->Release();
            ResumeFrameScene();
            return false;
        }
        D3d9Release(g_activeSurface);
        g_activeSurface = level;
    } else {
        if (!d.envMap || !d.cubeTarget || apiFace < 0) return false;
        if (!d.rendering) {
            SuspendFrameScene();
            if (FAILED(d.envMap->BeginCube(d.cubeTarget))) {
                ResumeFrameScene();
                return false;
            }
        }
        d.rendering = true;
        if (FAILED(d.envMap->Face(D3DCUBEMAP_FACES(apiFace), D3DX_FILTER_POINT))) return false;
    }
    if (setProjection) {
        const Matrix4 projection = D3d9RenderTextureProjection(r.cube, rect.width, rect.height, zNear, zFar);
        GfxSetProjectionMatrix(&projection);
    }
    d.rendering = true;
    return true;
}

void RenderTexture::End() {
    if (shared && shared->device) EndRendering(*shared->device);
    g_RenderTextureBound = false;
}

void RenderTexture::Bind(int stage) {
    if (!shared) {
        GfxUnbindTexture(stage);
        return;
    }
    if (!shared->device || shared->device->rendering || !g_D3DDevice || stage < 0) return;
    IDirect3DBaseTexture9* object = shared->device->target;
    if (!object) object = shared->device->cubeTarget;
    g_D3DDevice->SetTexture(DWORD(stage), object);
    if (object && !shared->skipBoundFlag) g_RenderTextureBound = true;
}

void GfxBuildCubeFaceViewMatrix(Matrix4* out, CubeFace face, const Vector3* eye) {
    if (out && eye) *out = D3d9CubeFaceViewMatrix(face, *eye);
}

void GfxUnbindFramebuffer() {}
