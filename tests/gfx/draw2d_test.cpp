// 2D drawing through immediate mode, read back from the null back end's log.
#include <gtest/gtest.h>

#include "gfx/draw2d.h"
#include "gfx_test_support.h"
#include "support/scratch_dir.h"

namespace {

// Draws with one 64 x 32 sprite and checks the vertices, colours and render state that the null
// back end recorded for the call. SetUp loads the sprite and then empties the log, so that
// OnlyCall sees just what the test draws. A test that draws again must call NullClearLog first, or
// OnlyCall reports a failure. State such as depth test and cull mode is checked twice: in the
// recorded call, as it was during the draw, and on the device afterwards, to show that it was put
// back.
class Draw2DTest : public NullDeviceTest {
protected:
    void SetUp() override {
        NullDeviceTest::SetUp();
        // A fatal failure in the base SetUp returns from that function only, so without this check
        // the sprite would be loaded with no device ready.
        if (HasFatalFailure()) return;
        // A 64 x 32 sprite image.
        path = scratch.File("sprite.png");
        // Bit depth 8 with colour type 6 is RGBA, four bytes a pixel, hence 64 x 32 x 4 bytes of
        // rows.
        ASSERT_TRUE(WriteWholeFile(path, MakePng(64, 32, 8, 6, std::string(64 * 32 * 4, '\x7f'))));
        ASSERT_TRUE(sprite.Load(path, kTextureRgba, false, false));
        NullClearLog();
    }
    void TearDown() override {
        // The texture is released before the base class shuts the device down.
        sprite.Release();
        NullDeviceTest::TearDown();
    }

    // The one draw call of the log; an empty call (and a failure) when the
    // log holds another number.
    static const NullDrawCall& OnlyCall() {
        // Static because the function returns a reference, which must outlive the call even when
        // the log is empty.
        static const NullDrawCall kNone{};
        const auto& calls = NullGetDrawCalls();
        EXPECT_EQ(calls.size(), 1u);
        return calls.empty() ? kNone : calls.back();
    }

    ScratchDir scratch;
    std::string path;
    Texture sprite;
};

void ExpectCorner(const NullVertex& v, float x, float y, float u, float t) {
    EXPECT_FLOAT_EQ(v.position.x, x);
    EXPECT_FLOAT_EQ(v.position.y, y);
    EXPECT_FLOAT_EQ(v.position.z, 0.0f);
    EXPECT_FLOAT_EQ(v.texCoord[0], u);
    EXPECT_FLOAT_EQ(v.texCoord[1], t);
}

TEST_F(Draw2DTest, SpriteCoversItsImageWithTheTexelOffset) {
    GfxSetEnabled(kRenderCapDepthTest, true);
    DrawSprite(10, 20, sprite, 1.0f);
    const NullDrawCall& call = OnlyCall();
    EXPECT_EQ(call.primitive, kPrimitiveTriangleFan);
    EXPECT_EQ(call.primitiveCount, 2);
    ASSERT_EQ(call.vertices.size(), 4u);
    // Each corner is shifted by 0.005: left is 10 + 0.005, right is 10 + 64 + 0.005 and bottom is
    // 20 + 32 + 0.005.
    ExpectCorner(call.vertices[0], 10.005f, 20.005f, 0, 0);
    ExpectCorner(call.vertices[1], 74.005f, 20.005f, 1, 0);
    ExpectCorner(call.vertices[2], 74.005f, 52.005f, 1, 1);
    ExpectCorner(call.vertices[3], 10.005f, 52.005f, 0, 1);
    EXPECT_EQ(call.vertices[0].colour, 0xFFFFFFFFu);
    EXPECT_FALSE(call.depthTest);               // off during the draw
    EXPECT_TRUE(GfxIsEnabled(kRenderCapDepthTest));  // and back after
    EXPECT_EQ(call.textureNames[0], path);
    EXPECT_EQ(call.program, nullptr);
}

TEST_F(Draw2DTest, AlphaIsClampedAndTruncated) {
    const struct {
        float alpha;
        uint32_t colour;
    } cases[] = {{1.7f, 0xFFFFFFFFu}, {-0.2f, 0x00FFFFFFu}, {0.5f, 0x7FFFFFFFu}, {0.999f, 0xFEFFFFFFu}};
    for (const auto& c : cases) {
        NullClearLog();
        DrawSprite(0, 0, sprite, c.alpha);
        EXPECT_EQ(OnlyCall().vertices[2].colour, c.colour) << c.alpha;
    }
}

TEST_F(Draw2DTest, RotatedSpriteIsCentredWithoutOffset) {
    DrawSpriteRotated(100, 50, 0.0f, 1.0f, sprite, 1.0f);
    const NullDrawCall& flat = OnlyCall();
    ASSERT_EQ(flat.vertices.size(), 4u);
    // The position is the sprite's centre here: half extents 32 and 16 put the top-left corner at
    // 100 - 32 = 68 and 50 - 16 = 34, with no 0.005 added.
    ExpectCorner(flat.vertices[0], 68, 34, 0, 0);
    ExpectCorner(flat.vertices[2], 132, 66, 1, 1);

    // A quarter turn: clockwise on screen with y down, half extents 64 and 32
    // at scale 2.
    NullClearLog();
    DrawSpriteRotated(100, 50, 1.57079633f, 2.0f, sprite, 1.0f);
    const NullDrawCall& turned = OnlyCall();
    ASSERT_EQ(turned.vertices.size(), 4u);
    // Top-left corner (-64, -32) turns to (32, -64).
    EXPECT_NEAR(turned.vertices[0].position.x, 132.0f, 1e-3f);
    // The turned corner offset (32, -64) is added to the centre: 100 + 32 = 132 and 50 - 64 = -14.
    // The tolerance allows for the rounded angle.
    EXPECT_NEAR(turned.vertices[0].position.y, -14.0f, 1e-3f);
}

TEST_F(Draw2DTest, ColouredVariantsPlaceTheirCornerColours) {
    DrawSpriteRotatedColoured(0, 0, 0.0f, 1.0f, 0.5f, sprite, 1, 2, 3, 4);
    const NullDrawCall& rotated = OnlyCall();
    ASSERT_EQ(rotated.vertices.size(), 4u);
    EXPECT_EQ(rotated.vertices[0].colour, 1u);
    EXPECT_EQ(rotated.vertices[1].colour, 2u);
    EXPECT_EQ(rotated.vertices[2].colour, 3u);
    EXPECT_EQ(rotated.vertices[3].colour, 4u);
    EXPECT_FLOAT_EQ(rotated.vertices[2].position.y, 8.0f);  // 32 x 0.5 / 2

    NullClearLog();
    // Front culling differs from the kCullNone expected during the draw, so the last check can
    // tell a restored mode from one left behind.
    GfxSetCullMode(kCullFront);
    DrawTexturedRectColoured(50, 40, 10, 20, sprite, 5, 6, 7, 8);  // mirrored
    const NullDrawCall& rect = OnlyCall();
    ASSERT_EQ(rect.vertices.size(), 4u);
    // The corners keep the order of the arguments and are not sorted: vertex 0 is at the larger
    // coordinates and still has texture coordinate (0, 0).
    ExpectCorner(rect.vertices[0], 50.005f, 40.005f, 0, 0);
    ExpectCorner(rect.vertices[2], 10.005f, 20.005f, 1, 1);
    EXPECT_EQ(rect.vertices[3].colour, 8u);
    EXPECT_EQ(rect.cullMode, kCullNone);
    EXPECT_EQ(GfxGetCullMode(), kCullFront);
}

TEST_F(Draw2DTest, GradientFanAroundTheAveragedCentre) {
    GfxSetEnabled(kRenderCapDepthTest, false);
    DrawGradientRect(0, 0, 100, 50, 0xFF000000u, 0xFF000003u, 0xFF000000u, 0xFF000000u);
    const NullDrawCall& call = OnlyCall();
    // The centre, four corners and the first corner again to close the fan, which makes four
    // triangles.
    ASSERT_EQ(call.vertices.size(), 6u);
    EXPECT_EQ(call.primitiveCount, 4);
    EXPECT_EQ(call.vertices[0].colour, 0xFF000000u);  // 3 / 4 truncates
    EXPECT_FLOAT_EQ(call.vertices[0].position.x, 50.0f);
    EXPECT_FLOAT_EQ(call.vertices[0].position.y, 25.0f);
    // Depth test was off before the draw, so it must stay off: the call restores the earlier state
    // instead of just switching it on.
    EXPECT_FALSE(GfxIsEnabled(kRenderCapDepthTest));

    NullClearLog();
    // Corner order of the arguments: top-left, top-right, bottom-left, bottom-right.
    DrawGradientRect(10, 10, 20, 20, 0x04000000u, 0x08000000u, 0x0C000000u, 0x10000000u);
    const NullDrawCall& c2 = OnlyCall();
    // The average of the four alphas: (4 + 8 + 12 + 16) / 4 = 10, which is 0x0A.
    EXPECT_EQ(c2.vertices[0].colour, 0x0A000000u);
    EXPECT_EQ(c2.vertices[2].colour, 0x08000000u);  // top-right
    // The fan goes round the rectangle, so bottom-right comes before bottom-left, unlike in the
    // argument list.
    EXPECT_EQ(c2.vertices[3].colour, 0x10000000u);  // bottom-right
    EXPECT_EQ(c2.vertices[4].colour, 0x0C000000u);  // bottom-left
    EXPECT_EQ(c2.vertices[5].colour, 0x04000000u);
}

TEST_F(Draw2DTest, EmptyTextureDrawsADegenerateQuadUnbound) {
    // Binds a real texture first, so that the null texture in the recorded call shows that the
    // draw unbound it.
    sprite.Bind(0);
    Texture empty;
    DrawSprite(5, 5, empty, 1.0f);
    const NullDrawCall& call = OnlyCall();
    EXPECT_EQ(call.textures[0], nullptr);
    // An empty texture has no width, so the right edge falls on the left one, at 5 + 0 + 0.005.
    EXPECT_FLOAT_EQ(call.vertices[2].position.x, 5.005f);
}

TEST_F(Draw2DTest, LinesAndPoints) {
    GfxSetEnabled(kRenderCapDepthTest, true);
    DrawLine2D(1, 2, 0xFF0000FFu, 3, 4, 0xFF00FF00u);
    const NullDrawCall& line = OnlyCall();
    EXPECT_EQ(line.primitive, kPrimitiveLines);
    ASSERT_EQ(line.vertices.size(), 2u);
    EXPECT_EQ(line.vertices[1].colour, 0xFF00FF00u);
    EXPECT_FALSE(line.depthTest);
    NullClearLog();
    DrawPoint3D(1, 2, 3, 7);
    EXPECT_TRUE(OnlyCall().depthTest);  // 3D: as current
    EXPECT_FLOAT_EQ(OnlyCall().vertices[0].position.z, 3.0f);
    EXPECT_TRUE(GfxIsEnabled(kRenderCapDepthTest));
}

}  // namespace
