// The Direct3D 9 device: the capability check, creation, the frame bracket,
// device loss and reset, shutdown and the state flags.
#include <deque>

#include "core/settings/settings.h"
#include "core/sys/threads.h"
#include "gfx/device_callbacks.h"
#include "gfx_d3d9/d3d9_internal.h"
#include "gfx_d3d9/portable/d3d9_logic.h"
#include "platform/window.h"

// Owns the Direct3D interface, the device and the flags that the rest of the back end asks before
// using them. GfxInit takes a Setup through validation, format choice and up to three CreateDevice
// calls, then applies the default states; GfxShutdown undoes this and also cleans up after several
// kinds of failed start. A frame runs GfxBeginFrame, the drawing, GfxEndScene and GfxPresent, and
// a lost device is noticed and reset in GfxBeginFrame. Creation, reset and shutdown hold
// g_RenderLock, because loading threads create resources under the same lock.
IDirect3D9* g_D3D = nullptr;
IDirect3DDevice9* g_D3DDevice = nullptr;
Setup g_GfxSetup;
// Filled by GfxInit and handed to Reset again after a loss, so a restored device keeps the size,
// formats and interval that creation settled on, including a depth format changed by the last
// creation attempt.
D3DPRESENT_PARAMETERS g_PresentParameters = {};
D3DFORMAT g_BackBufferFormat = D3DFMT_UNKNOWN;
bool g_GfxDeviceReady = false;
// While this is set GfxInit refuses to start. A failed start leaves it set, and a reset failure
// judged fatal sets it later.
bool g_GfxFatalError = false;
// Describes the frame, not the device's exact scene state: a render texture begun inside a frame
// ends the device scene for a while and leaves this flag true, which is how it knows to begin the
// scene again.
bool g_GfxSceneOpen = false;
bool g_NoDirect3D = false;
bool g_GfxPixelShaders = true;
// Until the capability check says otherwise.
bool g_GfxVolumeTextures = true;

namespace {

uint32_t g_frameCount = 0;
double g_frameTime = 0.0;
// Starts at the largest value so that any reading can lower it; GfxInit replaces it with the first
// reading of a new device.
uint32_t g_textureMemoryLowWater = 0xFFFFFFFFu;
int g_lostSleeps = 0;
std::deque<long> g_forcedCooperativeLevels;

// Results queued by D3d9ForceCooperativeLevels are used up one per call before the real device is
// asked. Queueing D3DERR_DEVICELOST and then D3DERR_DEVICENOTRESET makes one GfxBeginFrame sleep
// and the next one try a reset if it is allowed to.
HRESULT CooperativeLevel() {
    if (!g_forcedCooperativeLevels.empty()) {
        const HRESULT forced = HRESULT(g_forcedCooperativeLevels.front());
        g_forcedCooperativeLevels.pop_front();
        return forced;
    }
    return g_D3DDevice->TestCooperativeLevel();
}

// A reset needs every default-pool resource gone, including the device's
// own references through its bindings.
void UnbindDeviceResources() {
    for (UINT stream = 0; stream < 8; ++stream) g_D3DDevice->SetStreamSource(stream, nullptr, 0, 0);
    g_D3DDevice->SetIndices(nullptr);
    for (DWORD stage = 0; stage < 16; ++stage) g_D3DDevice->SetTexture(stage, nullptr);
    // The vertex texture samplers have numbers of their own, far above the sixteen pixel stages,
    // so the loop before this one does not reach them.
    for (DWORD stage = D3DVERTEXTEXTURESAMPLER0; stage <= D3DVERTEXTEXTURESAMPLER3; ++stage)
        g_D3DDevice->SetTexture(stage, nullptr);
    g_D3DDevice->SetVertexShader(nullptr);
    g_D3DDevice->SetPixelShader(nullptr);
}

// Reads the depth of the whole screen. If no screen context can be had it answers 32, and a
// windowed start then counts as 32-bit colour.
int DesktopBitsPerPixel() {
    HDC dc = GetDC(nullptr);
    const int bits = dc ? GetDeviceCaps(dc, BITSPIXEL) : 32;
    if (dc) ReleaseDC(nullptr, dc);
    return bits;
}

}  // namespace

// The numbers the device-free decisions use are Direct3D's.
constexpr bool Same(uint32_t a, uint32_t b) { return a == b; }
// A mismatch stops the build. That is what allows the portable code to choose a format by plain
// number and this file to turn the answer into a D3DFORMAT with a cast.
static_assert(Same(kD3dFmtA8R8G8B8, D3DFMT_A8R8G8B8) && Same(kD3dFmtX8R8G8B8, D3DFMT_X8R8G8B8) &&
                  Same(kD3dFmtA2R10G10B10, D3DFMT_A2R10G10B10) && Same(kD3dFmtR5G6B5, D3DFMT_R5G6B5) &&
                  Same(kD3dFmtX1R5G5B5, D3DFMT_X1R5G5B5) && Same(kD3dFmtA1R5G5B5, D3DFMT_A1R5G5B5) &&
                  Same(kD3dFmtA4R4G4B4, D3DFMT_A4R4G4B4) && Same(kD3dFmtA8, D3DFMT_A8) && Same(kD3dFmtP8, D3DFMT_P8) &&
                  Same(kD3dFmtL8, D3DFMT_L8) && Same(kD3dFmtD24S8, D3DFMT_D24S8) && Same(kD3dFmtD15S1, D3DFMT_D15S1) &&
                  Same(kD3dFmtD32, D3DFMT_D32) && Same(kD3dFmtD24X8, D3DFMT_D24X8) && Same(kD3dFmtD16, D3DFMT_D16) &&
                  Same(kD3dFmtD24X4S4, D3DFMT_D24X4S4) && Same(kD3dFmtD24FS8, D3DFMT_D24FS8) &&
                  Same(kD3dFmtR8G8B8, D3DFMT_R8G8B8) && Same(kD3dFmtA16B16G16R16, D3DFMT_A16B16G16R16) &&
                  Same(kD3dFmtA32B32G32R32F, D3DFMT_A32B32G32R32F) && Same(kD3dFmtCxV8U8, D3DFMT_CxV8U8) &&
                  Same(kD3dFmtDxt1, D3DFMT_DXT1) && Same(kD3dFmtDxt5, D3DFMT_DXT5) &&
                  Same(kD3dFmtMet1, D3DFMT_MULTI2_ARGB8) && Same(kD3dFmtQ16W16V16U16, D3DFMT_Q16W16V16U16) &&
                  Same(kD3dFmtG32R32F, D3DFMT_G32R32F) && Same(kD3dFmtD32FLockable, D3DFMT_D32F_LOCKABLE) &&
                  Same(kD3dFmtL16, D3DFMT_L16),
              "format numbers");
static_assert(Same(kD3dRsZEnable, D3DRS_ZENABLE) && Same(kD3dRsFillMode, D3DRS_FILLMODE) &&
                  Same(kD3dRsZWriteEnable, D3DRS_ZWRITEENABLE) && Same(kD3dRsAlphaTestEnable, D3DRS_ALPHATESTENABLE) &&
                  Same(kD3dRsAlphaBlendEnable, D3DRS_ALPHABLENDENABLE) &&
                  Same(kD3dRsStencilEnable, D3DRS_STENCILENABLE) && Same(kD3dRsLighting, D3DRS_LIGHTING) &&
                  Same(kD3dRsColorWriteEnable, D3DRS_COLORWRITEENABLE) &&
                  Same(kD3dRsTwoSidedStencilMode, D3DRS_TWOSIDEDSTENCILMODE),
              "render state numbers");
static_assert(Same(kD3dZbTrue, D3DZB_TRUE) && Same(kD3dFillWireframe, D3DFILL_WIREFRAME) &&
                  Same(kD3dFillSolid, D3DFILL_SOLID) &&
                  kD3dColorWriteAll == uint32_t(D3DCOLORWRITEENABLE_RED | D3DCOLORWRITEENABLE_GREEN |
                                                D3DCOLORWRITEENABLE_BLUE | D3DCOLORWRITEENABLE_ALPHA) &&
                  Same(kD3dCullNone, D3DCULL_NONE) && Same(kD3dCullCw, D3DCULL_CW) && Same(kD3dCullCcw, D3DCULL_CCW),
              "state values");
static_assert(Same(D3DCMP_NEVER, 1) && Same(D3DCMP_LESS, 2) && Same(D3DCMP_EQUAL, 3) && Same(D3DCMP_LESSEQUAL, 4) &&
                  Same(D3DCMP_GREATER, 5) && Same(D3DCMP_NOTEQUAL, 6) && Same(D3DCMP_GREATEREQUAL, 7) &&
                  Same(kD3dCmpAlways, D3DCMP_ALWAYS),
              "compare numbers");
static_assert(Same(kD3dStencilOpKeep, D3DSTENCILOP_KEEP) && Same(D3DSTENCILOP_ZERO, 2) &&
                  Same(D3DSTENCILOP_REPLACE, 3) && Same(D3DSTENCILOP_INCRSAT, 4) && Same(D3DSTENCILOP_DECRSAT, 5) &&
                  Same(D3DSTENCILOP_INVERT, 6) && Same(D3DSTENCILOP_INCR, 7) && Same(D3DSTENCILOP_DECR, 8),
              "stencil numbers");
static_assert(Same(D3DBLEND_ZERO, 1) && Same(D3DBLEND_INVDESTCOLOR, 10), "blend numbers");
static_assert(Same(kD3dTexfNone, D3DTEXF_NONE) && Same(kD3dTexfPoint, D3DTEXF_POINT) &&
                  Same(kD3dTexfLinear, D3DTEXF_LINEAR) && Same(kD3dTexfAnisotropic, D3DTEXF_ANISOTROPIC) &&
                  Same(kD3dAddressWrap, D3DTADDRESS_WRAP) && Same(kD3dAddressClamp, D3DTADDRESS_CLAMP),
              "sampler numbers");
static_assert(Same(kD3dPtPointList, D3DPT_POINTLIST) && Same(kD3dPtLineList, D3DPT_LINELIST) &&
                  Same(kD3dPtTriangleList, D3DPT_TRIANGLELIST) && Same(kD3dPtTriangleFan, D3DPT_TRIANGLEFAN),
              "primitive numbers");
static_assert(Same(kD3dDeclTypeFloat1, D3DDECLTYPE_FLOAT1) && Same(D3DDECLTYPE_FLOAT4, 3) &&
                  Same(kD3dDeclTypeColor, D3DDECLTYPE_D3DCOLOR) && Same(kD3dDeclTypeUnused, D3DDECLTYPE_UNUSED) &&
                  Same(kD3dDeclUsagePosition, D3DDECLUSAGE_POSITION) &&
                  Same(kD3dDeclUsageNormal, D3DDECLUSAGE_NORMAL) &&
                  Same(kD3dDeclUsageTexCoord, D3DDECLUSAGE_TEXCOORD) && Same(kD3dDeclUsageColor, D3DDECLUSAGE_COLOR),
              "declaration numbers");
static_assert(Same(kD3dUsageWriteOnly, D3DUSAGE_WRITEONLY) && Same(kD3dUsageDynamic, D3DUSAGE_DYNAMIC) &&
                  Same(kD3dPoolDefault, D3DPOOL_DEFAULT) && Same(kD3dPoolManaged, D3DPOOL_MANAGED) &&
                  Same(kD3dLockReadOnly, D3DLOCK_READONLY) && Same(kD3dLockDiscard, D3DLOCK_DISCARD),
              "buffer numbers");
// HRESULT failures are negative signed values, so the casts compare bit patterns. GfxBeginFrame
// casts a failed reset the same way before asking whether it is fatal.
static_assert(Same(kD3dErrDeviceLost, uint32_t(D3DERR_DEVICELOST)) &&
                  Same(kD3dErrDeviceNotReset, uint32_t(D3DERR_DEVICENOTRESET)) &&
                  Same(kD3dErrDriverInternalError, uint32_t(D3DERR_DRIVERINTERNALERROR)) &&
                  Same(kD3dErrOutOfVideoMemory, uint32_t(D3DERR_OUTOFVIDEOMEMORY)),
              "error numbers");
static_assert(sizeof(Matrix4) == sizeof(D3DMATRIX), "matrix layout");

// g_GfxDeviceReady stays true through a device loss and falls only at shutdown, so the lost flag
// has to be tested as well.
bool D3d9CanDraw() { return g_D3DDevice != nullptr && g_GfxDeviceReady && !IsDeviceLost(); }

// A running minimum: readings of 500, 450 and 480 MB leave 450 MB, and memory freed later does not
// raise it.
void D3d9NoteTextureMemory() {
    if (!g_D3DDevice) return;
    const UINT available = g_D3DDevice->GetAvailableTextureMem();
    if (available < g_textureMemoryLowWater) g_textureMemoryLowWater = available;
}

// Needs the interface but not a working device, so it can still answer while the device is lost.
// The format is judged together with g_BackBufferFormat, so the answer has meaning only after
// GfxInit has chosen that. Usage 0 asks about plain sampling, not about rendering into the
// texture.
bool D3d9TextureFormatSupported(D3DFORMAT format) {
    if (!g_D3D) return false;
    return SUCCEEDED(g_D3D->CheckDeviceFormat(UINT(g_GfxSetup.adapter), D3DDEVTYPE_HAL, g_BackBufferFormat, 0,
                                              D3DRTYPE_TEXTURE, format));
}

IDirect3DDevice9* GfxGetDevice() { return g_D3DDevice; }

// Covers only frames begun with countFrame on a device that needed no reset; a frame that resets
// returns before the counters. Three counted frames of 0.02 give 3 frames and 0.06 seconds.
D3d9FrameStatistics D3d9GetFrameStatistics() {
    D3d9FrameStatistics s;
    s.frames = g_frameCount;
    s.seconds = g_frameTime;
    return s;
}

uint32_t D3d9GetTextureMemoryLowWater() { return g_textureMemoryLowWater; }
int D3d9GetLostSleepCount() { return g_lostSleeps; }

// Replaces whatever is still queued. An empty list goes back to asking the real device at once.
void D3d9ForceCooperativeLevels(const std::vector<long>& results) {
    g_forcedCooperativeLevels.assign(results.begin(), results.end());
}

void D3d9ClearFatalErrorForTests() { g_GfxFatalError = false; }

// ---------------------------------------------------------------------------

bool GfxPackedColorIsArgb() { return true; }

// Gathers facts through a temporary interface, leaves the judgement to D3d9CheckRequirements and
// applies only the outputs that its result marks as set. It creates no device and does not touch
// g_D3D, so it can run before GfxInit. Either pointer may be null; warning text is appended to
// what the string already holds.
bool GfxCheckRequirements(int* vertexProcessing, std::string* warnings) {
    D3d9AdapterFacts facts;
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    facts.direct3dCreated = d3d != nullptr;
    if (d3d) {
        D3DADAPTER_IDENTIFIER9 id = {};
        // A failure here leaves the vendor and driver facts at their initial values and the check
        // goes on with the capabilities.
        if (SUCCEEDED(d3d->GetAdapterIdentifier(0, 0, &id))) {
            facts.vendorId = id.VendorId;
            facts.driverHigh = uint32_t(id.DriverVersion.HighPart);
            facts.driverLow = uint32_t(id.DriverVersion.LowPart);
        }
        D3DCAPS9 caps = {};
        facts.capsRead = SUCCEEDED(d3d->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps));
        if (facts.capsRead) {
            // The version is a packed number: 0xFFFF0300 for pixel shader 3.0 gives major version
            // 3.
            facts.pixelShaderMajor = int(D3DSHADER_VERSION_MAJOR(caps.PixelShaderVersion));
            facts.vertexShaderMajor = int(D3DSHADER_VERSION_MAJOR(caps.VertexShaderVersion));
            facts.volumeMaps = (caps.TextureCaps & D3DPTEXTURECAPS_VOLUMEMAP) != 0;
            facts.declTypes = caps.DeclTypes;
        }
        d3d->Release();
    }
    const D3d9Requirements r = D3d9CheckRequirements(facts);
    if (warnings) *warnings += r.appended;
    // This flag is only raised and the pixel shader flag only cleared here, so a later, better
    // result does not undo an earlier one.
    if (r.noDirect3D) g_NoDirect3D = true;
    if (r.clearPixelShaders) g_GfxPixelShaders = false;
    if (r.setVolumeTextures) g_GfxVolumeTextures = r.volumeTextures;
    if (r.setVertexProcessing && vertexProcessing) *vertexProcessing = r.vertexProcessing;
    return r.show;
}

bool IsDirect3DMissing() { return g_NoDirect3D; }

// This back end offers only the resolution it started with.
bool IsResolutionSelectable(int index) { return index == g_Settings.resolutionIndex; }

// Ignores its arguments and reports failure, in keeping with the fixed resolution above.
bool GfxSetDisplayMode(int, int) { return false; }

// Returns true only with a device that is ready and has its default states. The fatal flag is
// raised before the work starts, so each early return after that point counts as a failed start
// and needs no code of its own to say so.
bool GfxInit(PlatformWindow* window, const Setup* setup) {
    ArmExitShutdown();
    // GfxShutdown takes this lock again when it is called from the failure paths below, so the
    // lock has to be one that the same thread can enter twice.
    ScopedLock hold(g_RenderLock);
    if (g_GfxFatalError) return false;
    // Stays set unless the device comes up.
    g_GfxFatalError = true;
    if (g_D3DDevice || !window) return false;
    std::string error;
    if (!ValidateSetup(setup, &error)) {
        GfxShutdown();
        return false;
    }
    HWND hwnd = static_cast<HWND>(PlatformWindowNativeHandle(window));
    if (!hwnd) return false;

    // From here on the working copy is changed to match what the machine offers; the caller's
    // Setup stays as it was.
    g_GfxSetup = *setup;
    // A window shares the desktop's colour depth, so the requested depth is overruled: on a 16-bit
    // desktop colour32 becomes false whatever the caller asked for.
    if (!g_GfxSetup.fullScreen) g_GfxSetup.colour32 = DesktopBitsPerPixel() == 32;

    g_D3D = Direct3DCreate9(D3D_SDK_VERSION);
    if (!g_D3D) {
        GfxShutdown();
        return false;
    }
    const UINT adapter = UINT(g_GfxSetup.adapter);
    const BOOL windowed = g_GfxSetup.fullScreen ? FALSE : TRUE;

    // Each candidate is tried as both display and back buffer format in the chosen window mode.
    // The previous value of g_BackBufferFormat goes in as an argument too, so it must not be
    // cleared first.
    g_BackBufferFormat =
        D3DFORMAT(D3d9ChooseBackBufferFormat(g_GfxSetup.colour32, uint32_t(g_BackBufferFormat), [&](uint32_t format) {
            const D3DFORMAT f = D3DFORMAT(format);
            return SUCCEEDED(g_D3D->CheckDeviceType(adapter, D3DDEVTYPE_HAL, f, f, windowed));
        }));
    // Has to follow the back buffer choice, because a depth format is tested against it. The
    // chooser receives the address of stencilWanted and can change the value that GfxHasStencil
    // later reports.
    D3DFORMAT depthFormat = D3DFORMAT(D3d9ChooseDepthFormat(&g_GfxSetup.stencilWanted, [&](uint32_t format) {
        return SUCCEEDED(g_D3D->CheckDeviceFormat(adapter, D3DDEVTYPE_HAL, g_BackBufferFormat, D3DUSAGE_DEPTHSTENCIL,
                                                  D3DRTYPE_SURFACE, D3DFORMAT(format)));
    }));

    DWORD flags = g_GfxSetup.multithreaded ? D3DCREATE_MULTITHREADED : 0;
    // CreateDevice needs exactly one of these three modes: 2 is hardware, 1 is mixed and any other
    // value falls to software.
    if (g_GfxSetup.vertexProcessing == 2) flags |= D3DCREATE_HARDWARE_VERTEXPROCESSING;
    else if (g_GfxSetup.vertexProcessing == 1) flags |= D3DCREATE_MIXED_VERTEXPROCESSING;
    else flags |= D3DCREATE_SOFTWARE_VERTEXPROCESSING;

    D3DPRESENT_PARAMETERS& pp = g_PresentParameters;
    // pp refers to the global record, so this wipes what an earlier start left in it.
    pp = D3DPRESENT_PARAMETERS();
    pp.BackBufferWidth = UINT(g_GfxSetup.width);
    pp.BackBufferHeight = UINT(g_GfxSetup.height);
    pp.BackBufferFormat = g_BackBufferFormat;
    pp.BackBufferCount = g_GfxSetup.extraBackBuffer ? 2 : 1;
    pp.MultiSampleType = D3DMULTISAMPLE_NONE;
    pp.MultiSampleQuality = 0;
    // With this swap effect the back buffer's contents are undefined after Present, so each frame
    // has to draw the whole picture again.
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp.hDeviceWindow = hwnd;
    pp.Windowed = windowed;
    // The device makes this depth buffer itself and makes it again on Reset, so it is not among
    // the resources to release before a reset.
    pp.EnableAutoDepthStencil = TRUE;
    pp.AutoDepthStencilFormat = depthFormat;
    pp.Flags = 0;
    pp.FullScreen_RefreshRateInHz = 0;
    pp.PresentationInterval = g_GfxSetup.vsync ? D3DPRESENT_INTERVAL_ONE : D3DPRESENT_INTERVAL_IMMEDIATE;

    HRESULT hr = g_D3D->CreateDevice(adapter, D3DDEVTYPE_HAL, hwnd, flags, &pp, &g_D3DDevice);
    // Not a plain repeat: when the requested number of back buffers cannot be made, CreateDevice
    // writes the possible number into pp, and the second call can then succeed.
    if (FAILED(hr)) hr = g_D3D->CreateDevice(adapter, D3DDEVTYPE_HAL, hwnd, flags, &pp, &g_D3DDevice);
    if (FAILED(hr)) {
        // The last attempt gives up stencil for the 16-bit depth format, which has no stencil
        // bits. stencilWanted must be cleared with it, or GfxHasStencil would promise a buffer
        // that is not there.
        pp.AutoDepthStencilFormat = D3DFMT_D16;
        g_GfxSetup.stencilWanted = false;
        hr = g_D3D->CreateDevice(adapter, D3DDEVTYPE_HAL, hwnd, flags, &pp, &g_D3DDevice);
    }
    if (FAILED(hr)) {
        // With a null pointer GfxShutdown skips the device work and releases only the interface.
        g_D3DDevice = nullptr;
        GfxShutdown();
        return false;
    }

    D3DVIEWPORT9 viewport = {0, 0, DWORD(g_GfxSetup.width), DWORD(g_GfxSetup.height), 0.0f, 1.0f};
    g_D3DDevice->SetViewport(&viewport);
    g_textureMemoryLowWater = g_D3DDevice->GetAvailableTextureMem();
    // Both flags must be settled before the defaults are applied: D3d9CanDraw is false until the
    // device counts as ready, and the call below would then do nothing.
    g_GfxFatalError = false;
    g_GfxDeviceReady = true;
    GfxApplyDeviceDefaults();
    return true;
}

// Creation and Reset both leave the device with Direct3D's own states, so GfxInit and the frame
// that resets both come through here. It does nothing while the device is lost.
void GfxApplyDeviceDefaults() {
    if (!D3d9CanDraw()) return;
    g_D3DDevice->SetRenderState(D3DRS_CLIPPING, TRUE);
    g_D3DDevice->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_GOURAUD);
    // Stage 0 multiplies texture by vertex colour, for colour and alpha alike: a texel of 0.5
    // under a vertex value of 0.5 gives 0.25.
    g_D3DDevice->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    g_D3DDevice->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    g_D3DDevice->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    g_D3DDevice->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    g_D3DDevice->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    g_D3DDevice->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    for (DWORD stage = 1; stage < 8; ++stage) {
        g_D3DDevice->SetTextureStageState(stage, D3DTSS_COLOROP, D3DTOP_DISABLE);
        g_D3DDevice->SetTextureStageState(stage, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    }
    SetDefaultRenderState();
}

// True means a scene is open and the caller may draw and must call GfxEndScene; false means no new
// scene was opened. A device that is still lost costs a short sleep, one ready for reset is reset
// if allowReset permits, and with allowReset false it stays lost until a later frame permits it.
bool GfxBeginFrame(float dt, bool countFrame, bool allowReset) {
    if (!g_D3DDevice || g_GfxSceneOpen) return false;
    const HRESULT level = CooperativeLevel();
    if (FAILED(level)) {
        // The first failing frame fires the device-lost callbacks, which
        // release what the default pool holds.
        SetDeviceLost(true);
        if (level == D3DERR_DEVICELOST) {
            ++g_lostSleeps;
            // Keeps a game that is switched away from spinning: the cooperative level is asked
            // about ten times a second at most.
            Sleep(100);
            return false;
        }
        if (level != D3DERR_DEVICENOTRESET || !allowReset) return false;
        {
            // Loading threads create resources under the render lock; none
            // may appear in the middle of the reset.
            ScopedLock hold(g_RenderLock);
            UnbindDeviceResources();
            // Keeps the records in step with the device. A stale vertex buffer record would let
            // the range checks of the buffered draws pass with no stream set.
            D3d9ForgetBoundBuffers();
            const HRESULT reset = g_D3DDevice->Reset(&g_PresentParameters);
            if (FAILED(reset)) {
                // After a failure that is not fatal the device stays marked lost, and a later
                // frame can try again.
                if (D3d9ResetFailureIsFatal(uint32_t(reset))) g_GfxFatalError = true;
                return false;
            }
            // The reset device has no program, streams or textures set.
            g_CurrentShaderProgram = nullptr;
        }
        if (FAILED(g_D3DDevice->BeginScene())) return false;
        // Must come before the defaults, since D3d9CanDraw refuses while the lost flag is set.
        SetDeviceLost(false);
        g_GfxSceneOpen = true;
        GfxApplyDeviceDefaults();
        return true;
    }
    if (FAILED(g_D3DDevice->BeginScene())) return false;
    SetDeviceLost(false);
    g_GfxSceneOpen = true;
    if (countFrame) {
        ++g_frameCount;
        g_frameTime += dt;
    }
    return true;
}

// Does nothing without an open scene, so it may follow a GfxBeginFrame that returned false.
void GfxEndScene() {
    if (!g_GfxSceneOpen) return;
    if (g_D3DDevice) g_D3DDevice->EndScene();
    g_GfxSceneOpen = false;
}

// The result is not looked at: a device lost during Present is found by the cooperative level test
// of the next GfxBeginFrame. Present belongs after GfxEndScene, outside the scene.
void GfxPresent() {
    if (g_D3DDevice) g_D3DDevice->Present(nullptr, nullptr, nullptr, nullptr);
}

// Works after a full start, a partial one or an earlier shutdown, since each step tests what
// exists. The callbacks run first, while any device is still there for them.
void GfxShutdown() {
    FireShutdownCallbacks();
    ScopedLock hold(g_RenderLock);
    if (g_D3DDevice) {
        if (g_GfxSceneOpen) g_D3DDevice->EndScene();
        // Cleared before the render textures go: ending one that is still rendering would begin
        // the frame's scene again if this flag were set.
        g_GfxSceneOpen = false;
        GfxUnbindShaderProgram();
        UnbindDeviceResources();
        // Resources still held by handles let the device go now; the handles
        // stay valid and empty of device objects.
        D3d9ReleaseAllRenderTextureObjects();
        D3d9ReleaseAllBufferObjects();
        D3d9ReleaseAllTextureObjects();
    }
    // The device goes before the interface that made it. Both pointers become null, so a second
    // shutdown finds nothing to release.
    D3d9Release(g_D3DDevice);
    D3d9Release(g_D3D);
    g_GfxDeviceReady = false;
}

bool GfxHasFatalError() { return g_GfxFatalError; }
bool GfxIsDeviceReady() { return g_GfxDeviceReady; }
// Tells what was obtained, not what was asked for, since GfxInit can lower the wish.
bool GfxHasStencil() { return g_GfxSetup.stencilWanted; }
bool GfxHasTwoSidedStencil() { return true; }
bool GfxIs32BitColour() { return g_GfxSetup.colour32; }
// Gives out the live working copy. Changing its size or vsync does not alter g_PresentParameters,
// which is what a reset uses.
Setup* GfxGetSetup() { return &g_GfxSetup; }
