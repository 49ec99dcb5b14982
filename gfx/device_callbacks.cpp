#include "gfx/device_callbacks.h"

#include <algorithm>
#include <atomic>
#include <list>

#include "core/math/types.h"
#include "platform/renderer.h"
#include "gfx/viewport.h"

namespace {

// Function-local statics: usable from any static constructor that registers
// a callback, and alive until after every ordinary global is gone.
std::list<DeviceCallback>& DeviceLostCallbacks() {
    static std::list<DeviceCallback> list;
    return list;
}
std::list<DeviceCallback>& DeviceRestoredCallbacks() {
    static std::list<DeviceCallback> list;
    return list;
}
std::list<DeviceCallback>& ShutdownCallbacks() {
    static std::list<DeviceCallback> list;
    return list;
}

// Written by the main thread, read by loading threads deciding whether to
// defer device work until the restore.
std::atomic<bool> g_DeviceLost{false};

void RemoveFirst(std::list<DeviceCallback>& list, DeviceCallback fn) {
    const auto it = std::find(list.begin(), list.end(), fn);
    if (it != list.end()) list.erase(it);
}

void Fire(const std::list<DeviceCallback>& list) {
    for (DeviceCallback fn : list) {
        if (fn) fn();
    }
}

// Shuts the device down at process exit when the program did not; after the
// normal shutdown the device is no longer ready and this does nothing.
//
// Static objects are destroyed in the reverse order of their construction,
// and across files that order is not ours to choose. This one is therefore
// made by the first GfxInit, when every file's statics (the render lock,
// the back end's state, the font atlases, the shared text label) already
// exist, so it is destroyed before any of them; the callback lists it fires
// are made before it for the same reason.
struct ExitShutdown {
    ExitShutdown() {
        DeviceLostCallbacks();
        DeviceRestoredCallbacks();
        ShutdownCallbacks();
    }
    ~ExitShutdown() {
        try {
            if (GfxIsDeviceReady()) GfxShutdown();
        } catch (...) {
        }
    }
};

const Matrix4 kIdentity = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};

}  // namespace

void AddDeviceLostCallback(DeviceCallback fn) { DeviceLostCallbacks().push_front(fn); }
void AddDeviceRestoredCallback(DeviceCallback fn) { DeviceRestoredCallbacks().push_front(fn); }
void AddShutdownCallback(DeviceCallback fn) { ShutdownCallbacks().push_front(fn); }

void RemoveDeviceLostCallback(DeviceCallback fn) { RemoveFirst(DeviceLostCallbacks(), fn); }
void RemoveDeviceRestoredCallback(DeviceCallback fn) { RemoveFirst(DeviceRestoredCallbacks(), fn); }

void FireDeviceLostCallbacks() { Fire(DeviceLostCallbacks()); }
void FireDeviceRestoredCallbacks() { Fire(DeviceRestoredCallbacks()); }
void FireShutdownCallbacks() { Fire(ShutdownCallbacks()); }

void ArmExitShutdown() { static ExitShutdown exitShutdown; }

void SetDeviceLost(bool lost) {
    const bool old = g_DeviceLost.exchange(lost);
    if (lost && !old) FireDeviceLostCallbacks();
    if (!lost && old) FireDeviceRestoredCallbacks();
}

bool IsDeviceLost() { return g_DeviceLost.load(); }

void SetDefaultRenderState() {
    GfxSetEnabled(kRenderCapDepthTest, true);
    GfxSetEnabled(kRenderCapDepthWrite, true);
    GfxSetEnabled(kRenderCapBlend, true);
    GfxSetEnabled(kRenderCapAlphaTest, true);
    GfxSetEnabled(kRenderCapStencil, false);
    GfxSetEnabled(kRenderCapLighting, false);
    GfxSetEnabled(kRenderCapWireframe, false);
    GfxSetEnabled(kRenderCapColourWrite, true);
    GfxSetCullMode(kCullBack);
    GfxSetAlphaRef(0.0f);
    GfxSetAlphaFunc(kCompareNotEqual);
    GfxSetDepthFunc(kCompareLessEqual);
    GfxSetBlendFunc(kBlendSrcAlpha, kBlendInvSrcAlpha);
    GfxSetProjectionMatrix(&kIdentity);
    GfxSetViewMatrix(&kIdentity);
    GfxSetWorldMatrix(&kIdentity);
    SetFullScreenViewport();
}
