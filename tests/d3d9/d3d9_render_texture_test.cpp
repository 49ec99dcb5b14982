// Render textures on a real device: 2D and cube targets rendered into,
// read back and sampled.
#include "gfx_d3d9/d3d9_api.h"

#include <cmath>
#include <string>

#include "d3d9/d3d9_fixture.h"
#include "gfx/viewport.h"
#include "gfx_d3d9/d3d9_backend.h"

using D3d9RenderTextures = D3d9Test;

TEST_F(D3d9RenderTextures, CreationRules) {
    RenderTexture t;
    // 256 x 128 is valid for a 2D target but not for a cube, whose faces must be square.
    EXPECT_FALSE(t.Create(256, 128, true, false)) << "a cube map is square";
    EXPECT_TRUE(t.IsEmpty());
    ASSERT_TRUE(t.Create(128, 64, false, true));
    EXPECT_EQ(128, t.GetWidth());
    EXPECT_EQ(64, t.GetHeight());
    EXPECT_FALSE(t.IsCube());
    RenderTexture cube;
    ASSERT_TRUE(cube.Create(32, 32, true, false));
    EXPECT_TRUE(cube.IsCube());
    EXPECT_EQ(D3DRTYPE_CUBETEXTURE, D3d9GetRenderTextureObject(cube)->GetType());
    // A failed Create leaves nothing of the old target behind.
    EXPECT_FALSE(t.Create(0, 64, false, false));
    EXPECT_TRUE(t.IsEmpty());
    EXPECT_EQ(nullptr, D3d9GetRenderTextureObject(t));
}

// Without a ready device Create fails before it releases anything: the old
// target is kept.
TEST_F(D3d9RenderTextures, CreateWithoutAReadyDeviceKeepsTheOldTarget) {
    RenderTexture t;
    ASSERT_TRUE(t.Create(32, 32, false, false));
    // SetUp opened a scene, which is closed before the device goes away.
    GfxEndScene();
    GfxShutdown();
    EXPECT_FALSE(t.Create(64, 64, false, false));
    EXPECT_FALSE(t.IsEmpty());
    EXPECT_EQ(32, t.GetWidth());
    // Released before a new device is made, so that the handle does not carry the old target over
    // to it.
    t.Release();
    // The device back for the tests that follow.
    ::Setup setup = D3d9TestSetup();
    std::string warnings;
    GfxCheckRequirements(&setup.vertexProcessing, &warnings);
    ASSERT_TRUE(GfxInit(D3d9TestWindow(), &setup));
    // TearDown ends a scene and presents, so the test must leave a frame open as SetUp did.
    ASSERT_TRUE(GfxBeginFrame(0.0f, true, true));
}

TEST_F(D3d9RenderTextures, TwoDimensionalTargetIsDrawnAndSampled) {
    RenderTexture target;
    ASSERT_TRUE(target.Create(64, 64, false, false));
    ASSERT_TRUE(target.Begin(false, 1, 100, nullptr, kCubeFacePosX));
    Viewport v;
    GfxGetViewport(&v);
    EXPECT_EQ(0, v.x);
    EXPECT_EQ(64, v.width) << "no area: the whole target";
    EXPECT_EQ(64, v.height);
    // Binding while rendering into it does nothing.
    target.Bind(0);
    EXPECT_FALSE(g_RenderTextureBound);
    GfxClear(0xFF0000FFu, true, true, false, 0);
    // Maps one unit to one texel of the 64 x 64 target, so the rectangle covers exactly its left
    // half and the blue clear shows on the right.
    SetOrtho2D(0, 0, 64, 64);
    GfxSetEnabled(kRenderCapDepthTest, false);
    DrawRect(0, 0, 32, 64, 0xFFFF0000u);
    target.End();

    const std::vector<uint32_t> texels = CaptureTarget(target, 0);
    ASSERT_EQ(size_t(64 * 64), texels.size());
    // Both samples are in row 10: column 10 is in the red half, column 50 in the blue.
    EXPECT_TRUE(Near(texels[10 * 64 + 10], 0xFF0000)) << Hex(texels[10 * 64 + 10]);
    EXPECT_TRUE(Near(texels[10 * 64 + 50], 0x0000FF)) << Hex(texels[10 * 64 + 50]);

    // Replaces the 64 x 64 projection set above, so that the next rectangle is measured in screen
    // pixels again.
    SetFullScreenOrtho2D();
    target.Bind(0);
    EXPECT_TRUE(g_RenderTextureBound);
    // The 64 texel target is drawn twice as large, which puts the red and blue border at x = 64.
    // The samples at 20 and 108 lie 44 pixels to either side, clear of any blending there.
    DrawRect(0, 0, 128, 128, 0xFFFFFFFFu);
    GfxUnbindTexture(0);
    const std::vector<uint32_t> frame = CaptureBackBuffer();
    ASSERT_FALSE(frame.empty());
    EXPECT_TRUE(Near(frame[64 * kTestScreen + 20], 0xFF0000)) << Hex(frame[64 * kTestScreen + 20]);
    EXPECT_TRUE(Near(frame[64 * kTestScreen + 108], 0x0000FF)) << Hex(frame[64 * kTestScreen + 108]);
    // An empty handle unbinds the stage.
    target.Bind(3);
    RenderTexture empty;
    empty.Bind(3);
    // Starts as a non-null value, so that a null afterwards can only have come from GetTexture.
    IDirect3DBaseTexture9* bound = reinterpret_cast<IDirect3DBaseTexture9*>(1);
    GfxGetDevice()->GetTexture(3, &bound);
    EXPECT_EQ(nullptr, bound);
}

TEST_F(D3d9RenderTextures, ProjectionOfAnArea) {
    RenderTexture target;
    ASSERT_TRUE(target.Create(512, 256, false, false));
    const Viewport area{0, 0, 512, 256};
    ASSERT_TRUE(target.Begin(true, 1, 100, &area, kCubeFacePosX));
    target.End();
    Matrix4 p;
    // Read after End, so the projection set by Begin is still the current one.
    GfxGetProjectionMatrix(&p);
    // The area is twice as wide as high, so the cotangent of half of 45 degrees, about 2.414, is
    // halved to about 1.207.
    EXPECT_NEAR(0.5f / std::tan(3.14159265f / 8), p.m[0], 1e-4f);
    EXPECT_NEAR(1.0f, p.m[11], 1e-6f);
    RenderTexture cube;
    ASSERT_TRUE(cube.Create(64, 64, true, false));
    ASSERT_TRUE(cube.Begin(true, 1, 100, nullptr, kCubeFaceNegY));
    cube.End();
    GfxGetProjectionMatrix(&p);
    // Half of 90 degrees has cotangent 1, and a square face needs no aspect correction.
    EXPECT_NEAR(1.0f, p.m[0], 1e-4f) << "90 degrees for a cube face";
    EXPECT_NEAR(1.0f, p.m[5], 1e-4f);
}

TEST_F(D3d9RenderTextures, CubeFacesLandOnTheirApiFaces) {
    RenderTexture cube;
    ASSERT_TRUE(cube.Create(16, 16, true, false));
    // Neighbouring reds are 16 apart and Near allows 8, so no face can pass for another.
    const uint32_t colours[6] = {0xFF100000u, 0xFF200000u, 0xFF300000u, 0xFF400000u, 0xFF500000u, 0xFF600000u};
    for (int face = 0; face < 6; ++face) {
        // Begin moves straight from one face to the next without an End between them; the single
        // End after the loop closes the last face.
        ASSERT_TRUE(cube.Begin(false, 1, 100, nullptr, CubeFace(face))) << face;
        GfxClear(colours[face], true, true, false, 0);
    }
    cube.End();
    // Engine face 4 is -Z, the API's face 5, and 5 is +Z, the API's 4.
    const int apiFace[6] = {0, 1, 2, 3, 5, 4};
    for (int face = 0; face < 6; ++face) {
        const std::vector<uint32_t> texels = CaptureTarget(cube, apiFace[face]);
        ASSERT_EQ(256u, texels.size());
        // Element 8 * 16 + 8 = 136 is a texel in the middle of the 16 x 16 face.
        EXPECT_TRUE(Near(texels[8 * 16 + 8], colours[face] & 0xFFFFFF)) << face << " " << Hex(texels[8 * 16 + 8]);
    }
    Matrix4 view;
    const Vector3 eye{0, 0, 0};
    GfxBuildCubeFaceViewMatrix(&view, kCubeFaceNegZ, &eye);
    EXPECT_NEAR(-1.0f, view.m[10], 1e-6f) << "face 4 looks along -Z";
}
