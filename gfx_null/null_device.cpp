// Device, frame and capability operations of the recording back end.
#include <cstring>

#include "core/sys/threads.h"
#include "gfx/device_backend.h"
#include "gfx/device_callbacks.h"
#include "gfx_null/null_internal.h"

namespace {

// Simulates the device in one global, g_Null, with no window or graphics library behind it.
// GfxInit resets that state and marks it ready, GfxBeginFrame opens a scene and GfxEndScene must
// close it before the next begin. Loss is requested by a flag and takes effect at the following
// GfxBeginFrame, which also handles the return.
Matrix4 IdentityMatrix() {
    Matrix4 m{};
    m.m[0] = m.m[5] = m.m[10] = m.m[15] = 1.0f;
    return m;
}

// The state a freshly created device has.
NullDevice PowerOnDevice(bool packedArgb) {
    NullDevice d;
    d.packedArgb = packedArgb;
    d.world = d.view = d.projection = IdentityMatrix();
    d.enabled[kRenderCapDepthTest] = true;
    d.enabled[kRenderCapDepthWrite] = true;
    d.enabled[kRenderCapColourWrite] = true;
    d.enabled[kRenderCapLighting] = true;
    return d;
}

void NotifyDeviceLost(bool lost) {
    SetDeviceLost(lost);
    g_Null.lost = lost;
}

}  // namespace

NullDevice g_Null = PowerOnDevice(true);

// The colour order is read before the assignment and carried over; everything else in g_Null,
// faults included, starts afresh.
void NullResetDevice() { g_Null = PowerOnDevice(g_Null.packedArgb); }

bool GfxPackedColorIsArgb() { return g_Null.packedArgb; }

bool GfxCheckRequirements(int* vertexProcessing, std::string* warnings) {
    if (vertexProcessing) *vertexProcessing = 1;
    (void)warnings;
    return false;
}

bool IsDirect3DMissing() { return false; }

bool GfxInit(PlatformWindow* window, const Setup* setup) {
    ArmExitShutdown();
    (void)window;  // tests run without a window
    ScopedLock hold(g_RenderLock);
    // Any refusal, even a second call on a ready device, sets the fatal flag, and while that
    // stands later calls fail too.
    if (g_Null.fatal || g_Null.ready || g_Null.faults.init || !ValidateSetup(setup, nullptr)) {
        g_Null.fatal = true;
        return false;
    }
    {
        // Faults are carried across the reset so that those set before GfxInit still apply to
        // later operations.
        const NullFaults faults = g_Null.faults;
        NullResetDevice();
        g_Null.faults = faults;
    }
    g_Null.setup = *setup;
    g_Null.viewport = Viewport{0, 0, setup->width, setup->height};
    g_Null.ready = true;
    // Ready must be set first, because GfxApplyDeviceDefaults returns at once on a device that is
    // not.
    GfxApplyDeviceDefaults();
    return true;
}

void GfxApplyDeviceDefaults() {
    if (!g_Null.ready || g_Null.lost) return;
    SetDefaultRenderState();
}

bool GfxBeginFrame(float dt, bool countFrame, bool allowReset) {
    if (!g_Null.ready || g_Null.sceneOpen) return false;
    // The request persists, so every begin fails until it is withdrawn with
    // NullSetDeviceLost(false).
    if (g_Null.lostRequested) {
        NotifyDeviceLost(true);
        return false;
    }
    if (g_Null.lost) {
        // Without permission to reset, the device stays lost and a later call can still restore
        // it.
        if (!allowReset) return false;
        // The lost flag has to be cleared before the defaults are applied, or they would be
        // skipped.
        NotifyDeviceLost(false);
        g_Null.sceneOpen = true;
        GfxApplyDeviceDefaults();
        return true;  // a restored frame is not counted
    }
    g_Null.sceneOpen = true;
    if (countFrame) {
        ++g_Null.frameCount;
        g_Null.frameTime += dt;
    }
    return true;
}

void GfxEndScene() { g_Null.sceneOpen = false; }

void GfxPresent() {
    if (g_Null.ready) ++g_Null.presentCount;
}

void GfxShutdown() {
    // Callbacks run before the lock is taken and while the device still reports ready.
    FireShutdownCallbacks();
    ScopedLock hold(g_RenderLock);
    g_Null.ready = false;
    g_Null.sceneOpen = false;
}

bool GfxSetDisplayMode(int width, int height) {
    if (!g_Null.ready || width <= 0 || height <= 0 || g_Null.faults.displayMode) return false;
    // Only the setup changes; the viewport keeps its values.
    g_Null.setup.width = width;
    g_Null.setup.height = height;
    return true;
}

// As the OpenGL build.
bool IsResolutionSelectable(int index) { return ResolutionSelectableUnlessFailed(index); }

bool GfxHasFatalError() { return g_Null.fatal; }
bool GfxIsDeviceReady() { return g_Null.ready; }
bool GfxHasStencil() { return g_Null.setup.stencilWanted; }
bool GfxHasTwoSidedStencil() { return true; }
bool GfxIs32BitColour() { return g_Null.setup.colour32; }
Setup* GfxGetSetup() { return &g_Null.setup; }

// ---------------------------------------------------------------------------
// Test interface.

void NullSetPackedColorIsArgb(bool argb) { g_Null.packedArgb = argb; }
void NullSetDeviceLost(bool lost) { g_Null.lostRequested = lost; }
void NullSetFatalError(bool fatal) { g_Null.fatal = fatal; }
int NullGetFrameCount() { return g_Null.frameCount; }
int NullGetPresentCount() { return g_Null.presentCount; }
bool NullIsSceneOpen() { return g_Null.sceneOpen; }
NullFaults& NullGetFaults() { return g_Null.faults; }

bool NullStartDevice(int width, int height) {
    // Resetting first clears a ready device left by an earlier test, which would make GfxInit
    // refuse.
    NullReset();
    Setup setup;
    setup.fullScreen = false;
    setup.width = width;
    setup.height = height;
    return GfxInit(nullptr, &setup);
}

void NullReset() {
    // Set before the reset, since NullResetDevice preserves whatever order it finds.
    g_Null.packedArgb = true;
    NullResetDevice();
    // These two globals live outside g_Null, so the device reset does not reach them.
    g_RenderTextureBound = false;
    g_CurrentShaderProgram = nullptr;
}
