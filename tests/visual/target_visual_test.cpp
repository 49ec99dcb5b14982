// Render textures: drawn into, read back directly, then drawn as a sprite.
#include "gfx/draw2d.h"
#include "platform/renderer.h"
#include "gfx/viewport.h"
#include "visual/visual_env.h"

namespace {

const Rgb kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255};
constexpr int kTargetSize = 128;

void SolidBox(float x, float y, float w, float h, uint32_t colour) {
    DrawGradientRect(x, y, w, h, colour, colour, colour, colour);
}

// The 2D pixel projection over the target, without touching the viewport
// (Begin set it to the whole target).
void TargetOrtho(int size) {
    const Matrix4 identity = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
    GfxSetWorldMatrix(&identity);
    GfxSetViewMatrix(&identity);
    const float s = float(size);
    const Matrix4 projection = {{2.0f / s, 0, 0, 0, 0, -2.0f / s, 0, 0, 0, 0, -1.0f, 0, -1.0f, 1.0f, 0, 1}};
    GfxSetProjectionMatrix(&projection);
}

struct Quadrant {
    Rect r;
    Rgb c;
    const char* name;
};

// Red top-left and blue bottom-right on green; mirrored top to bottom when
// `mirrored`.
void Pattern(int x, int y, bool mirrored, Quadrant (&out)[4]) {
    const int h = kTargetSize / 2;
    const int top = mirrored ? y + h : y, bottom = mirrored ? y : y + h;
    out[0] = {Rect{x, top, h, h}, kRed, "top-left"};
    out[1] = {Rect{x + h, top, h, h}, kGreen, "top-right"};
    out[2] = {Rect{x, bottom, h, h}, kGreen, "bottom-left"};
    out[3] = {Rect{x + h, bottom, h, h}, kBlue, "bottom-right"};
}

void ExpectTargetPattern(const Frame& f, int x, int y, bool mirrored, const char* what) {
    Quadrant q[4];
    Pattern(x, y, mirrored, q);
    for (const Quadrant& one : q)
        EXPECT_GT(Share(f, one.r.Inset(2), NearTo(one.c, 12)), 0.98)
            << what << ": " << one.name << " quadrant " << ToString(one.r) << " is "
            << ToString(Mean(f, one.r.Inset(2))) << ", not " << ToString(one.c);
}

}  // namespace

TEST_F(VisualTest, RenderTextureDrawnIntoAndSampled) {
    RenderTexture target;
    ASSERT_TRUE(target.Create(kTargetSize, kTargetSize, false, true)) << "RenderTexture::Create failed";
    ASSERT_EQ(kTargetSize, target.GetWidth());
    ASSERT_TRUE(target.Begin(false, 0.1f, 100.0f, nullptr, kCubeFacePosX)) << "RenderTexture::Begin failed";
    TargetOrtho(kTargetSize);
    GfxClear(Packed(kGreen), true, true, true, 0);
    SolidBox(0, 0, 64, 64, Packed(kRed));
    SolidBox(64, 64, 64, 64, Packed(kBlue));
    const Frame inside = GrabTarget(kTargetSize, kTargetSize, "target");
    target.End();

    SetFullScreenOrtho2D();
    const Rect sprite{100, 100, kTargetSize, kTargetSize};
    DrawRenderTextureSprite(float(sprite.x), float(sprite.y), target, 1.0f);
    GfxUnbindTexture(0);
    const Frame f = Grab();
    ASSERT_TRUE(inside.Valid());
    ASSERT_TRUE(f.Valid());

    // What was drawn into the target, read from the target itself.
    ExpectTargetPattern(inside, 0, 0, false, "render texture read back");
    // The target sampled onto the screen at its size, texture row 0 at the
    // sprite's top. Direct3D keeps a target's rows top-down, so it shows
    // upright; OpenGL keeps a framebuffer's rows bottom-up and neither the
    // projection nor the sprite turns them, so it shows mirrored top to
    // bottom.
    ExpectTargetPattern(f, sprite.x, sprite.y, !BackEndIsD3D9(), "render texture drawn as a sprite");
    EXPECT_EQ(0, StrayPixels(f, Rect{0, 0, kScreenWidth, kScreenHeight}, {sprite}, 1));
}
