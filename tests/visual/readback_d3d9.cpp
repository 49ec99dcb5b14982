// Direct3D 9: the device's render target 0 (the back buffer, or the render
// texture's surface while one is being drawn into) copied to a system-memory
// surface and locked.
#include <windows.h>
#include <d3d9.h>

#include "gfx_d3d9/d3d9_backend.h"
#include "visual/readback.h"

namespace {

// Copies the top-left pixels of the current render target into a Frame as tightly packed R, G, B,
// A bytes. ReadRenderTarget goes through a chain of steps that can fail; each failure puts its
// reason in *why and returns false before out is touched. The ComRelease holders give up the
// surface references on each of those exits.
template <typename T>
struct ComRelease {
    T* p = nullptr;
    ~ComRelease() {
        if (p) p->Release();
    }
};

}  // namespace

const char* ReadbackBackEndName() { return "d3d9"; }

bool ReadRenderTarget(int width, int height, Frame* out, std::string* why) {
    IDirect3DDevice9* device = GfxGetDevice();
    if (!device) {
        *why = "no Direct3D device";
        return false;
    }
    // GetRenderTarget adds a reference to the surface, and one left unreleased would make a later
    // device Reset fail.
    ComRelease<IDirect3DSurface9> target;
    if (FAILED(device->GetRenderTarget(0, &target.p)) || !target.p) {
        *why = "GetRenderTarget failed";
        return false;
    }
    D3DSURFACE_DESC desc;
    target.p->GetDesc(&desc);
    if (desc.Format != D3DFMT_X8R8G8B8 && desc.Format != D3DFMT_A8R8G8B8) {
        *why = "render target format " + std::to_string(int(desc.Format)) + " is not 32-bit RGB";
        return false;
    }
    if (int(desc.Width) < width || int(desc.Height) < height) {
        *why = "the render target is " + std::to_string(desc.Width) + "x" + std::to_string(desc.Height);
        return false;
    }
    // GetRenderTargetData needs a system-memory surface of the same size and format, so the whole
    // target is copied even when a smaller part was asked for.
    ComRelease<IDirect3DSurface9> copy;
    if (FAILED(device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM,
                                                   &copy.p, nullptr))) {
        *why = "CreateOffscreenPlainSurface failed";
        return false;
    }
    const HRESULT hr = device->GetRenderTargetData(target.p, copy.p);
    if (FAILED(hr)) {
        *why = "GetRenderTargetData failed (" + std::to_string(long(hr)) + ")";
        return false;
    }
    D3DLOCKED_RECT locked;
    if (FAILED(copy.p->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
        *why = "LockRect failed";
        return false;
    }
    out->width = width;
    out->height = height;
    out->rgba.resize(size_t(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        // Pitch may be larger than the row's pixels, so source rows step by it, while the
        // destination is packed: at width 800, row 2 starts at byte 6400.
        const uint8_t* src = static_cast<const uint8_t*>(locked.pBits) + size_t(y) * locked.Pitch;
        uint8_t* dst = &out->rgba[size_t(y) * width * 4];
        for (int x = 0; x < width; ++x) {
            // Memory order B, G, R, A.
            dst[x * 4 + 0] = src[x * 4 + 2];
            dst[x * 4 + 1] = src[x * 4 + 1];
            dst[x * 4 + 2] = src[x * 4 + 0];
            dst[x * 4 + 3] = desc.Format == D3DFMT_A8R8G8B8 ? src[x * 4 + 3] : 255;
        }
    }
    copy.p->UnlockRect();
    return true;
}
