// Render states, transforms, the viewport and clearing on a real device.
#include "gfx_d3d9/d3d9_api.h"

#include "core/math/matrix.h"
#include "d3d9/d3d9_fixture.h"
#include "gfx/viewport.h"
#include "gfx_d3d9/d3d9_backend.h"

namespace {

// The result of GetRenderState is not checked here. The value starts as all ones, so a query that
// writes nothing fails where a test expects 0 or a small enum value.
DWORD RenderState(D3DRENDERSTATETYPE state) {
    DWORD value = 0xFFFFFFFFu;
    GfxGetDevice()->GetRenderState(state, &value);
    return value;
}

// Gives 16 different elements in steps of 0.25, which a float holds exactly, so they can be
// compared with EXPECT_EQ. Sample(-3) runs from -3 to 0.75, Sample(1) from 1 to 4.75 and Sample(7)
// from 7 to 10.75. No two matrices share a value, so a swapped element or a swapped matrix shows
// up.
Matrix4 Sample(float base) {
    Matrix4 m;
    for (int i = 0; i < 16; ++i) m.m[i] = base + float(i) * 0.25f;
    return m;
}

}  // namespace

using D3d9States = D3d9Test;

// Turns each capability on and off through the back end, then checks the raw device values behind
// those whose on or off value is more than a plain flag.
TEST_F(D3d9States, SwitchesReadBackAsSet) {
    const RenderCap caps[] = {kRenderCapDepthTest, kRenderCapDepthWrite,  kRenderCapBlend,
                              kRenderCapAlphaTest, kRenderCapStencil,     kRenderCapLighting,
                              kRenderCapWireframe, kRenderCapColourWrite, kRenderCapTwoSidedStencil};
    for (RenderCap cap : caps) {
        GfxSetEnabled(cap, true);
        EXPECT_TRUE(GfxIsEnabled(cap)) << cap;
        GfxSetEnabled(cap, false);
        EXPECT_FALSE(GfxIsEnabled(cap)) << cap;
    }
    // Turning wireframe off has to select solid filling, since the fill mode has no zero value
    // that means off.
    GfxSetEnabled(kRenderCapWireframe, false);
    EXPECT_EQ(DWORD(D3DFILL_SOLID), RenderState(D3DRS_FILLMODE));
    GfxSetEnabled(kRenderCapColourWrite, false);
    EXPECT_EQ(0u, RenderState(D3DRS_COLORWRITEENABLE));
    // Written straight to the device, past GfxSetEnabled. Red alone is 1, while enabled means the
    // full mask 1 + 2 + 4 + 8 = 15.
    GfxGetDevice()->SetRenderState(D3DRS_COLORWRITEENABLE, D3DCOLORWRITEENABLE_RED);
    EXPECT_FALSE(GfxIsEnabled(kRenderCapColourWrite)) << "one channel is not all four";
    GfxSetEnabled(kRenderCapColourWrite, true);
    EXPECT_EQ(15u, RenderState(D3DRS_COLORWRITEENABLE));
    GfxSetEnabled(kRenderCapDepthTest, true);
    EXPECT_EQ(DWORD(D3DZB_TRUE), RenderState(D3DRS_ZENABLE));
}

// The flip swaps which winding the device culls, while the logical mode that callers read back
// stays the same. Back is CW with the flip on. Front is CCW with it on and CW with it off.
TEST_F(D3d9States, CullModesAndTheWindingFlip) {
    GfxSetCullFlip(true);
    GfxSetCullMode(kCullBack);
    EXPECT_EQ(kCullBack, GfxGetCullMode());
    EXPECT_EQ(DWORD(D3DCULL_CW), RenderState(D3DRS_CULLMODE));
    GfxSetCullMode(kCullFront);
    EXPECT_EQ(kCullFront, GfxGetCullMode());
    // Changing the flip must also rewrite the cull state already on the device, without a new
    // GfxSetCullMode call. Front was stored as CCW under the flip and has to become CW here.
    GfxSetCullFlip(false);
    EXPECT_EQ(kCullFront, GfxGetCullMode());
    EXPECT_EQ(DWORD(D3DCULL_CW), RenderState(D3DRS_CULLMODE));
    GfxSetCullFlip(true);
    EXPECT_EQ(DWORD(D3DCULL_CCW), RenderState(D3DRS_CULLMODE)) << "front faces culled counter-clockwise";
    EXPECT_EQ(kCullFront, GfxGetCullMode());
    GfxSetCullFlip(false);
    EXPECT_EQ(DWORD(D3DCULL_CW), RenderState(D3DRS_CULLMODE));
    GfxSetCullMode(kCullNone);
    EXPECT_EQ(kCullNone, GfxGetCullMode());
}

TEST_F(D3d9States, TestsStencilAndBlendReachTheDevice) {
    GfxSetDepthFunc(kCompareGreater);
    EXPECT_EQ(kCompareGreater, GfxGetDepthFunc());
    EXPECT_EQ(DWORD(D3DCMP_GREATER), RenderState(D3DRS_ZFUNC));
    // One call sets the function for both faces and the reference. The compare mask is expected to
    // stay at all ones, so every stencil bit takes part.
    GfxSetStencilFunc(kCompareEqual, 5);
    EXPECT_EQ(kCompareEqual, GfxGetStencilFunc(false));
    EXPECT_EQ(kCompareEqual, GfxGetStencilFunc(true));
    EXPECT_EQ(5, GfxGetStencilRef());
    EXPECT_EQ(0xFFFFFFFFu, RenderState(D3DRS_STENCILMASK));
    // The first argument picks one of two separate sets of operations. The sets get different
    // values, so a write to the wrong one is seen in the getters below.
    GfxSetStencilOps(false, kStencilZero, kStencilIncrWrap, kStencilReplace);
    GfxSetStencilOps(true, kStencilInvert, kStencilDecrSat, kStencilDecrWrap);
    EXPECT_EQ(kStencilZero, GfxGetStencilFailOp(false));
    EXPECT_EQ(kStencilIncrWrap, GfxGetStencilDepthFailOp(false));
    EXPECT_EQ(kStencilReplace, GfxGetStencilPassOp(false));
    EXPECT_EQ(kStencilInvert, GfxGetStencilFailOp(true));
    EXPECT_EQ(kStencilDecrSat, GfxGetStencilDepthFailOp(true));
    EXPECT_EQ(kStencilDecrWrap, GfxGetStencilPassOp(true));
    // The wrapping increment is the API's INCR; the clamping one is INCRSAT. This state belongs to
    // the set chosen with false.
    EXPECT_EQ(DWORD(D3DSTENCILOP_INCR), RenderState(D3DRS_STENCILZFAIL));
    GfxSetAlphaFunc(kCompareGreaterEqual);
    // 0.5 * 255 is 127.5 and is cut to 127, so the value read back is 127 / 255, about 0.498, and
    // not 0.5.
    GfxSetAlphaRef(0.5f);
    EXPECT_EQ(127u, RenderState(D3DRS_ALPHAREF));
    EXPECT_EQ(kCompareGreaterEqual, GfxGetAlphaFunc()) << "the reference keeps the function";
    EXPECT_NEAR(127.0f / 255, GfxGetAlphaRef(), 1e-6f);
    GfxSetBlendFunc(kBlendDestColour, kBlendInvSrcColour);
    EXPECT_EQ(DWORD(D3DBLEND_DESTCOLOR), RenderState(D3DRS_SRCBLEND));
    EXPECT_EQ(DWORD(D3DBLEND_INVSRCCOLOR), RenderState(D3DRS_DESTBLEND));
}

TEST_F(D3d9States, TransformsRoundTripAndWorldAndViewAreTransposed) {
    const Matrix4 world = Sample(1), view = Sample(-3), projection = Sample(7);
    GfxSetWorldMatrix(&world);
    GfxSetViewMatrix(&view);
    GfxSetProjectionMatrix(&projection);
    Matrix4 w, v, p;
    GfxGetWorldMatrix(&w);
    GfxGetViewMatrix(&v);
    GfxGetProjectionMatrix(&p);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(world.m[i], w.m[i]);
        EXPECT_EQ(view.m[i], v.m[i]);
        EXPECT_EQ(projection.m[i], p.m[i]);
    }
    // The getters above undo the transposition, so a round trip alone cannot show it. The raw
    // device matrix is read for that: view.m[3] is -3 + 0.75 = -2.25 and must land in row 4,
    // column 1.
    D3DMATRIX api;
    GfxGetDevice()->GetTransform(D3DTS_VIEW, &api);
    EXPECT_EQ(view.m[3], api._41) << "engine translation in element 3 is the API's row 4";
    // The device draws with the projection exactly as set, whatever the
    // viewport.
    for (const Viewport& viewport : {Viewport{10, 20, 100, 50}, Viewport{0, 0, kTestScreen, kTestScreen}}) {
        // One viewport is small, off the origin and twice as wide as high, the other covers the
        // whole screen. Neither may scale or shift the projection.
        GfxSetViewport(&viewport);
        GfxGetDevice()->GetTransform(D3DTS_PROJECTION, &api);
        GfxGetProjectionMatrix(&p);
        for (int i = 0; i < 16; ++i) {
            // D3DMATRIX holds its rows one after another, so flat index i is row i / 4, column i %
            // 4. The projection is compared at equal indices because, unlike world and view, it is
            // not transposed.
            EXPECT_EQ(projection.m[i], reinterpret_cast<const float*>(api.m)[i]) << i;
            EXPECT_EQ(projection.m[i], p.m[i]) << i;
        }
    }
}

TEST_F(D3d9States, ViewportRoundTrip) {
    const Viewport set{10, 20, 100, 50};
    GfxSetViewport(&set);
    Viewport got;
    GfxGetViewport(&got);
    EXPECT_EQ(10, got.x);
    EXPECT_EQ(20, got.y);
    EXPECT_EQ(100, got.width);
    EXPECT_EQ(50, got.height);
    // The depth range is not part of what the test sets, so the back end has to supply 0 to 1. The
    // struct starts zeroed, so a MaxZ of 1 must come from the device.
    D3DVIEWPORT9 api = {};
    GfxGetDevice()->GetViewport(&api);
    EXPECT_EQ(0.0f, api.MinZ);
    EXPECT_EQ(1.0f, api.MaxZ);
}

TEST_F(D3d9States, ClearWritesTheColourInArgbOrder) {
    // The flags after the colour ask for colour, depth and stencil, and the last number is the
    // stencil value. Red, green and blue differ, so swapped channels would read 0x804020.
    GfxClear(0xFF204080u, true, false, false, 0);
    EXPECT_TRUE(Near(ReadPixel(5, 5), 0x204080)) << Hex(ReadPixel(5, 5));
}

// The stencil is cleared only when asked and allowed: a stencil-tested rect
// shows where the stencil equals the reference.
TEST_F(D3d9States, StencilClearAndTheBoundRenderTextureFlag) {
    ASSERT_TRUE(GfxHasStencil());
    // Draws white where the stencil equals the reference. The keep operations leave the stencil
    // unchanged, so the same contents can be tested again, and with the depth test off the stencil
    // alone decides. The stencil test is switched off afterwards so that it does not mask later
    // draws.
    auto stencilledRect = [](int reference) {
        GfxSetEnabled(kRenderCapStencil, true);
        GfxSetStencilFunc(kCompareEqual, reference);
        GfxSetStencilOps(false, kStencilKeep, kStencilKeep, kStencilKeep);
        GfxSetEnabled(kRenderCapDepthTest, false);
        DrawRect(0, 0, 64, 64, 0xFFFFFFFFu);
        GfxSetEnabled(kRenderCapStencil, false);
    };
    GfxClear(0xFF000000u, true, true, true, 3);
    stencilledRect(3);
    EXPECT_TRUE(Near(ReadPixel(10, 10), 0xFFFFFF)) << Hex(ReadPixel(10, 10));

    // Depth only: the stencil keeps 3.
    GfxClear(0xFF000000u, true, true, false, 7);
    // Had the clear written 7, the comparison with 3 would fail and the pixel would stay black.
    stencilledRect(3);
    EXPECT_TRUE(Near(ReadPixel(10, 10), 0xFFFFFF)) << Hex(ReadPixel(10, 10));

    // While a render texture is bound as a texture, the stencil stays.
    RenderTexture target;
    ASSERT_TRUE(target.Create(16, 16, false, false));
    // Binding the target as a texture raises the global flag, and GfxClear then leaves the stencil
    // out. The 9 asked for below must not replace the 3.
    target.Bind(1);
    EXPECT_TRUE(g_RenderTextureBound);
    GfxClear(0xFF000000u, true, true, true, 9);
    stencilledRect(3);
    EXPECT_TRUE(Near(ReadPixel(10, 10), 0xFFFFFF)) << Hex(ReadPixel(10, 10));
    // The target leaves its texture stage before it is rendered into, since Direct3D 9 does not
    // support sampling a surface that is also the render target.
    GfxUnbindTexture(1);

    // Rendering into the target (its depth surface has no stencil bits)
    // with a stencil clear asked for still clears its colour.
    ASSERT_TRUE(target.Begin(false, 1, 10, nullptr, kCubeFacePosX));
    // Direct3D 9 fails a whole Clear call that asks for stencil on a surface without stencil bits.
    // The back end has to drop that request for the colour to be cleared.
    GfxClear(0xFF00FF00u, true, true, true, 1);
    target.End();
    EXPECT_FALSE(g_RenderTextureBound) << "End clears the flag";
    // 16 x 16 texels make 256, and index 8 * 16 + 8 = 136 is the texel at (8, 8).
    const std::vector<uint32_t> texels = CaptureTarget(target, 0);
    ASSERT_EQ(256u, texels.size());
    EXPECT_TRUE(Near(texels[8 * 16 + 8], 0x00FF00)) << Hex(texels[8 * 16 + 8]);

    // The 2D projection is set again after the target pass, because the next rect is given in
    // screen pixels. With the flag down, the stencil clear to 9 takes effect again.
    SetFullScreenOrtho2D();
    GfxClear(0xFF000000u, true, true, true, 9);
    stencilledRect(9);
    EXPECT_TRUE(Near(ReadPixel(10, 10), 0xFFFFFF)) << Hex(ReadPixel(10, 10));
}
