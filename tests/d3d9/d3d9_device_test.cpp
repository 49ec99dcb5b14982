// The device's life: start-up state, the frame bracket, device loss and a
// reset that brings every resource back.
#include "gfx_d3d9/d3d9_api.h"

#include <cstring>

#include "core/settings/settings.h"
#include "d3d9/d3d9_fixture.h"
#include "gfx/device_callbacks.h"
#include "gfx/viewport.h"
#include "gfx_d3d9/d3d9_backend.h"

namespace {

int g_lostCalls = 0;
int g_restoredCalls = 0;
void CountLost() { ++g_lostCalls; }
void CountRestored() { ++g_restoredCalls; }

class CallbackCounter {
public:
    CallbackCounter() {
        g_lostCalls = g_restoredCalls = 0;
        AddDeviceLostCallback(CountLost);
        AddDeviceRestoredCallback(CountRestored);
    }
    ~CallbackCounter() {
        RemoveDeviceLostCallback(CountLost);
        RemoveDeviceRestoredCallback(CountRestored);
    }
};

D3DFORMAT AutoDepthFormat() {
    IDirect3DSurface9* surface = nullptr;
    D3DSURFACE_DESC desc = {};
    if (SUCCEEDED(GfxGetDevice()->GetDepthStencilSurface(&surface)) && surface) {
        surface->GetDesc(&desc);
        surface->Release();
    }
    return desc.Format;
}

const VertexFormat kColourVertex = {{kElementFloat3, kUsagePosition}, {kElementPackedColour, kUsageColour}};
struct ColourVertex {
    float x, y, z;
    uint32_t colour;
};

// A pixel rectangle as two indexed triangles from the given buffers.
void FillRect(VertexBuffer& vb, IndexBuffer& ib, float x, float y, float w, float h, uint32_t colour) {
    {
        VertexBufferLock lock(&vb, true);
        ColourVertex* v = nullptr;
        ASSERT_TRUE(lock.GetPointer(&v));
        v[0] = {x, y, 0, colour};
        v[1] = {x + w, y, 0, colour};
        v[2] = {x + w, y + h, 0, colour};
        v[3] = {x, y + h, 0, colour};
    }
    {
        IndexBufferLock lock(&ib, true);
        uint16_t* i = nullptr;
        ASSERT_TRUE(lock.GetPointer(&i));
        const uint16_t quad[6] = {0, 1, 2, 0, 2, 3};
        std::memcpy(i, quad, sizeof(quad));
    }
}

}  // namespace

TEST(D3d9Device, ComesUpWindowedWithTheRequestedState) {
    ASSERT_TRUE(GfxIsDeviceReady());
    EXPECT_NE(nullptr, GfxGetDevice());
    EXPECT_EQ(kTestScreen, GfxGetSetup()->width);
    EXPECT_EQ(kTestScreen, GfxGetSetup()->height);
    EXPECT_TRUE(GfxPackedColorIsArgb());
    EXPECT_TRUE(GfxHasTwoSidedStencil());
    EXPECT_FALSE(GfxSetDisplayMode(640, 480));
    EXPECT_FALSE(GfxHasFatalError());
    EXPECT_FALSE(IsDirect3DMissing());
    // Windowed: the colour depth is the desktop's.
    HDC dc = GetDC(nullptr);
    const int bits = GetDeviceCaps(dc, BITSPIXEL);
    ReleaseDC(nullptr, dc);
    EXPECT_EQ(bits == 32, GfxIs32BitColour());
    // A stencil was wanted: the depth buffer has one exactly when the copy
    // says so.
    const D3DFORMAT depth = AutoDepthFormat();
    EXPECT_EQ(GfxHasStencil(), depth == D3DFMT_D24S8 || depth == D3DFMT_D15S1) << depth;
    EXPECT_TRUE(GfxHasStencil()) << "no stencil format offered";
    // Only the resolution the game started with is offered.
    EXPECT_TRUE(IsResolutionSelectable(g_Settings.resolutionIndex));
    EXPECT_FALSE(IsResolutionSelectable(g_Settings.resolutionIndex + 1));
}

TEST(D3d9Device, CapabilityCheckOfThisAdapter) {
    int mode = -7;
    std::string warnings = "before\n";
    const bool show = GfxCheckRequirements(&mode, &warnings);
    EXPECT_FALSE(IsDirect3DMissing());
    EXPECT_GE(mode, 0);
    EXPECT_LE(mode, 2);
    EXPECT_EQ(0u, warnings.find("before\n"));
    // Whatever is shown was appended after the caller's text.
    EXPECT_EQ(show, warnings.size() > 7) << warnings;
}

TEST(D3d9Device, SecondInitFailsAndLeavesTheFatalFlag) {
    const ::Setup setup = D3d9TestSetup();
    EXPECT_FALSE(GfxInit(D3d9TestWindow(), &setup));
    EXPECT_TRUE(GfxHasFatalError());
    EXPECT_TRUE(GfxIsDeviceReady());  // the first device is untouched
    D3d9ClearFatalErrorForTests();
    std::string error = "x";
    EXPECT_FALSE(ValidateSetup(nullptr, &error));
    EXPECT_EQ("Invalid pointer passed for Setup struct.", error);
    EXPECT_TRUE(ValidateSetup(&setup, &error));
    EXPECT_EQ("", error);
}

TEST(D3d9Device, FrameBracketCountsOnlyCountedFrames) {
    D3d9ForceCooperativeLevels({});
    const D3d9FrameStatistics before = D3d9GetFrameStatistics();
    ASSERT_TRUE(GfxBeginFrame(0.25f, true, true));
    EXPECT_FALSE(GfxBeginFrame(0.25f, true, true)) << "a scene is already open";
    GfxEndScene();
    GfxEndScene();  // nothing open: no second EndScene
    // The device agrees that no scene is open.
    EXPECT_EQ(D3DERR_INVALIDCALL, GfxGetDevice()->EndScene());
    GfxPresent();
    ASSERT_TRUE(GfxBeginFrame(0.5f, false, true));
    GfxEndScene();
    const D3d9FrameStatistics after = D3d9GetFrameStatistics();
    EXPECT_EQ(before.frames + 1, after.frames);
    EXPECT_DOUBLE_EQ(before.seconds + 0.25, after.seconds);
}

TEST(D3d9Device, LostFramesSleepAndFireTheLostCallbacksOnce) {
    CallbackCounter counter;
    const int sleeps = D3d9GetLostSleepCount();
    D3d9ForceCooperativeLevels({D3DERR_DEVICELOST, D3DERR_DEVICELOST, D3DERR_DEVICELOST, D3DERR_DEVICENOTRESET});
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(GfxBeginFrame(0.1f, true, true));
    EXPECT_EQ(sleeps + 3, D3d9GetLostSleepCount());
    EXPECT_EQ(1, g_lostCalls);
    EXPECT_TRUE(IsDeviceLost());
    // Clearing and device defaults do nothing meanwhile.
    GfxClear(0xFFFFFFFFu, true, true, true, 0);
    // A reset that is not allowed waits.
    EXPECT_FALSE(GfxBeginFrame(0.1f, true, false));
    EXPECT_TRUE(IsDeviceLost());
    EXPECT_EQ(0, g_restoredCalls);
    // The device itself is fine again: the next frame simply begins.
    const uint32_t frames = D3d9GetFrameStatistics().frames;
    ASSERT_TRUE(GfxBeginFrame(0.1f, true, true));
    EXPECT_FALSE(IsDeviceLost());
    EXPECT_EQ(1, g_restoredCalls);
    EXPECT_EQ(frames + 1, D3d9GetFrameStatistics().frames);
    GfxEndScene();
}

// The reset mend: managed textures and static buffers stay, dynamic buffers
// and render targets are released on loss and made again on restore, and
// the D3DX helpers drop and regain their surfaces. Without that, Reset
// fails for as long as a default-pool resource lives.
TEST(D3d9Device, ResetBringsEveryResourceBack) {
    CallbackCounter counter;
    Texture texture;
    ASSERT_TRUE(texture.Create(4, 4, kTextureRgba, 1, false));
    {
        TextureLock lock(&texture, false, true);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) lock.SetPixel(x, y, 0xFF00FF00u);
    }
    VertexBuffer staticVb, dynamicVb;
    IndexBuffer staticIb, dynamicIb;
    ASSERT_TRUE(staticVb.Create(4, kColourVertex, sizeof(ColourVertex), false, false));
    ASSERT_TRUE(dynamicVb.Create(4, kColourVertex, sizeof(ColourVertex), true, true));
    ASSERT_TRUE(staticIb.Create(6, false, false));
    ASSERT_TRUE(dynamicIb.Create(6, true, true));
    FillRect(staticVb, staticIb, 10, 10, 40, 40, 0xFFFF0000u);
    FillRect(dynamicVb, dynamicIb, 60, 10, 40, 40, 0xFF0000FFu);
    RenderTexture flat, cube;
    ASSERT_TRUE(flat.Create(64, 64, false, false));
    ASSERT_TRUE(cube.Create(32, 32, true, false));
    staticVb.Bind();
    dynamicIb.Bind();
    flat.Bind(1);

    GfxEndScene();
    const uint32_t frames = D3d9GetFrameStatistics().frames;
    D3d9ForceCooperativeLevels({D3DERR_DEVICENOTRESET});
    ASSERT_TRUE(GfxBeginFrame(0.1f, true, true)) << "the reset failed";
    EXPECT_EQ(1, g_lostCalls);
    EXPECT_EQ(1, g_restoredCalls);
    EXPECT_FALSE(IsDeviceLost());
    EXPECT_EQ(frames, D3d9GetFrameStatistics().frames) << "the reset frame is not counted";
    EXPECT_EQ(nullptr, GfxGetBoundVertexBuffer()) << "the reset device has no stream source";
    EXPECT_NE(nullptr, D3d9GetRenderTextureObject(flat));
    EXPECT_NE(nullptr, D3d9GetRenderTextureObject(cube));

    // The managed texture kept its contents.
    {
        TextureLock lock(&texture, true, false);
        EXPECT_EQ(0xFF00FF00u, lock.GetPixel(3, 3));
    }
    // Both buffer pairs draw, the dynamic one with its contents put back.
    SetDefaultRenderState();
    SetFullScreenOrtho2D();
    GfxClear(0xFF000000u, true, true, true, 0);
    staticVb.Bind();
    staticIb.Bind();
    GfxDrawIndexedTriangles(2);
    dynamicVb.Bind();
    dynamicIb.Bind();
    GfxDrawIndexedTriangles(2);
    // The render targets take drawing again.
    ASSERT_TRUE(flat.Begin(false, 1, 100, nullptr, kCubeFacePosX));
    GfxClear(0xFF808000u, true, true, false, 0);
    flat.End();
    ASSERT_TRUE(cube.Begin(false, 1, 100, nullptr, kCubeFaceNegZ));
    GfxClear(0xFF008080u, true, true, false, 0);
    cube.End();

    const std::vector<uint32_t> frame = CaptureBackBuffer();
    ASSERT_EQ(size_t(kTestScreen * kTestScreen), frame.size());
    EXPECT_TRUE(Near(frame[30 * kTestScreen + 30], 0xFF0000)) << Hex(frame[30 * kTestScreen + 30]);
    EXPECT_TRUE(Near(frame[30 * kTestScreen + 80], 0x0000FF)) << Hex(frame[30 * kTestScreen + 80]);
    const std::vector<uint32_t> flatTexels = CaptureTarget(flat, 0);
    ASSERT_FALSE(flatTexels.empty());
    EXPECT_TRUE(Near(flatTexels[5 * 64 + 5], 0x808000)) << Hex(flatTexels[5 * 64 + 5]);
    const std::vector<uint32_t> cubeTexels = CaptureTarget(cube, D3DCUBEMAP_FACE_NEGATIVE_Z);
    ASSERT_FALSE(cubeTexels.empty());
    EXPECT_TRUE(Near(cubeTexels[3 * 32 + 3], 0x008080)) << Hex(cubeTexels[3 * 32 + 3]);
    GfxEndScene();
}

// A lost device's default pool holds nothing defined, and a write-only
// buffer cannot be read back: what a dynamic buffer was last filled with
// comes back after the reset from what the game kept of the fill.
TEST(D3d9Device, DynamicBuffersComeBackWithWhatTheyWereFilledWith) {
    CallbackCounter counter;
    VertexBuffer vb;
    IndexBuffer ib;
    ASSERT_TRUE(vb.Create(4, kColourVertex, sizeof(ColourVertex), true, true));
    ASSERT_TRUE(ib.Create(6, true, true));
    FillRect(vb, ib, 60, 10, 40, 40, 0xFF0000FFu);
    // What a real device may leave in them once it is lost.
    const auto spoil = [](auto* api, UINT bytes) {
        ASSERT_NE(nullptr, api);
        void* p = nullptr;
        ASSERT_TRUE(SUCCEEDED(api->Lock(0, 0, &p, D3DLOCK_DISCARD)) && p);
        std::memset(p, 0, bytes);
        api->Unlock();
    };
    spoil(D3d9GetVertexBufferObject(vb), 4 * sizeof(ColourVertex));
    spoil(D3d9GetIndexBufferObject(ib), 6 * sizeof(uint16_t));

    GfxEndScene();
    D3d9ForceCooperativeLevels({D3DERR_DEVICENOTRESET});
    ASSERT_TRUE(GfxBeginFrame(0.1f, true, true)) << "the reset failed";
    ASSERT_EQ(1, g_restoredCalls);
    SetDefaultRenderState();
    SetFullScreenOrtho2D();
    GfxClear(0xFF000000u, true, true, true, 0);
    vb.Bind();
    ib.Bind();
    GfxDrawIndexedTriangles(2);
    const std::vector<uint32_t> frame = CaptureBackBuffer();
    ASSERT_EQ(size_t(kTestScreen * kTestScreen), frame.size());
    EXPECT_TRUE(Near(frame[30 * kTestScreen + 80], 0x0000FF)) << Hex(frame[30 * kTestScreen + 80]);
    GfxEndScene();
}

TEST(D3d9Device, ResourcesAskedForWhileLostArriveWithTheRestore) {
    CallbackCounter counter;
    GfxEndScene();
    D3d9ForceCooperativeLevels({D3DERR_DEVICELOST});
    EXPECT_FALSE(GfxBeginFrame(0.1f, true, true));
    ASSERT_TRUE(IsDeviceLost());
    VertexBuffer vb;
    RenderTexture target;
    ASSERT_TRUE(vb.Create(4, kColourVertex, sizeof(ColourVertex), true, true));
    ASSERT_TRUE(target.Create(16, 16, false, false));
    EXPECT_EQ(nullptr, D3d9GetRenderTextureObject(target));
    {
        VertexBufferLock lock(&vb, true);
        void* p = nullptr;
        EXPECT_FALSE(lock.GetPointer(&p)) << "no buffer while the device is lost";
    }
    D3d9ForceCooperativeLevels({D3DERR_DEVICENOTRESET});
    ASSERT_TRUE(GfxBeginFrame(0.1f, true, true));
    EXPECT_NE(nullptr, D3d9GetRenderTextureObject(target));
    {
        VertexBufferLock lock(&vb, true);
        void* p = nullptr;
        EXPECT_TRUE(lock.GetPointer(&p));
    }
    GfxEndScene();
}
