// Textures made in code and loaded from files, drawn as sprites: at image
// size, turned, stretched, faded; and the mouse cursor sprite.
#include <cmath>

#include "core/input/mouse.h"
#include "core_draw/cursor_draw.h"
#include "gfx/draw2d.h"
#include "platform/renderer.h"
#include "visual/visual_env.h"

namespace {

const Rgb kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255};

// 32 x 32: top-left red, top-right green, bottom-left blue, bottom-right
// fully transparent white.
bool MakeQuadrantTexture(Texture* t) {
    if (!t->Create(32, 32, kTextureRgba, 1, false)) return false;
    TextureLock lock(t, false, true);
    if (!lock.IsLocked()) return false;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            Vector4 c{1, 1, 1, 0};
            if (y < 16) c = x < 16 ? Vector4{1, 0, 0, 1} : Vector4{0, 1, 0, 1};
            else if (x < 16) c = Vector4{0, 0, 1, 1};
            lock.SetPixelColour(x, y, c);
        }
    return true;
}

// The four quadrants of a drawn box, each shrunk by `inset` pixels.
struct Quadrants {
    Rect q[4];  // top-left, top-right, bottom-left, bottom-right
};

Quadrants Split(const Rect& r, int inset) {
    const int hw = r.w / 2, hh = r.h / 2;
    Quadrants out;
    out.q[0] = Rect{r.x, r.y, hw, hh}.Inset(inset);
    out.q[1] = Rect{r.x + hw, r.y, hw, hh}.Inset(inset);
    out.q[2] = Rect{r.x, r.y + hh, hw, hh}.Inset(inset);
    out.q[3] = Rect{r.x + hw, r.y + hh, hw, hh}.Inset(inset);
    return out;
}

const char* const kQuadrantNames[4] = {"top-left", "top-right", "bottom-left", "bottom-right"};

// Each quadrant of the box must show its expected colour.
void ExpectQuadrants(const Frame& f, const Rect& box, int inset, const Rgb (&expected)[4], int tolerance,
                     const char* what) {
    const Quadrants qs = Split(box, inset);
    for (int i = 0; i < 4; ++i)
        EXPECT_GT(Share(f, qs.q[i], NearTo(expected[i], tolerance)), 0.97)
            << what << ": " << kQuadrantNames[i] << " quadrant " << ToString(qs.q[i]) << " is "
            << ToString(Mean(f, qs.q[i])) << ", not " << ToString(expected[i]);
}

}  // namespace

TEST_F(VisualTest, SpritesFromCodeTextures) {
    Texture t;
    ASSERT_TRUE(MakeQuadrantTexture(&t)) << "Texture::Create / TextureLock failed";
    const Rect plain{40, 40, 32, 32};
    const Rect turned{168, 24, 64, 64};   // centred on (200, 56), scale 2
    const Rect stretched{300, 40, 96, 64};
    const Rect faded{440, 40, 32, 32};
    DrawSprite(float(plain.x), float(plain.y), t, 1.0f);
    DrawSpriteRotated(200, 56, 3.14159265f / 2, 2.0f, t, 1.0f);
    DrawTexturedRect(float(stretched.x), float(stretched.y), float(stretched.Right()), float(stretched.Bottom()), t,
                     1.0f);
    DrawSprite(float(faded.x), float(faded.y), t, 0.5f);
    const Frame f = Grab();
    ASSERT_TRUE(f.Valid());

    const Rgb upright[4] = {kRed, kGreen, kBlue, kBackground};
    ExpectQuadrants(f, plain, 1, upright, 10, "sprite");
    EXPECT_NEAR(plain.w, Bounds(f, Rect{30, 30, 60, 60}, Differs(kBackground, 20)).w, 1);
    // A quarter turn clockwise on screen: red moves to the top right.
    const Rgb quarter[4] = {kBlue, kRed, kBackground, kGreen};
    ExpectQuadrants(f, turned, 3, quarter, 12, "sprite turned 90 degrees");
    ExpectQuadrants(f, stretched, 4, upright, 12, "stretched sprite");
    const auto mix = [](const Rgb& c) {
        return Rgb{(c.r + kBackground.r) / 2, (c.g + kBackground.g) / 2, (c.b + kBackground.b) / 2};
    };
    const Rgb half[4] = {mix(kRed), mix(kGreen), mix(kBlue), kBackground};
    ExpectQuadrants(f, faded, 1, half, 14, "sprite at alpha 0.5");

    EXPECT_EQ(0, StrayPixels(f, Rect{0, 0, kScreenWidth, kScreenHeight}, {plain, turned, stretched, faded}, 2));
}

TEST_F(VisualTest, SpriteFromImageFileAndCursor) {
    Texture crate;
    ASSERT_TRUE(crate.LoadImage("data\\models\\props\\crate.png")) << "cannot load crate.png";
    ASSERT_EQ(32, crate.GetWidth());
    ASSERT_EQ(32, crate.GetHeight());
    const Rect sprite{40, 120, 32, 32};
    DrawSprite(float(sprite.x), float(sprite.y), crate, 1.0f);
    // An RGB file (no alpha channel): mostly (128, 128, 247), a normal map.
    Texture rgb;
    ASSERT_TRUE(rgb.LoadImage("data\\models\\props\\crate_norm.png")) << "cannot load crate_norm.png";
    const Rect rgbSprite{120, 120, 32, 32};
    DrawSprite(float(rgbSprite.x), float(rgbSprite.y), rgb, 1.0f);

    InputSetCursorImage("data\\ui\\target.png", 0.0f);
    InputSetCursorPosition(320, 300, true, true);
    InputDrawCursor();
    const Frame f = Grab();
    ASSERT_TRUE(f.Valid());

    // The crate image: a dark brown frame around lighter planks.
    const auto brown = [](const Rgb& p) { return p.r > p.g && p.g > p.b && p.r - p.b > 30; };
    EXPECT_GT(Share(f, sprite.Inset(1), brown), 0.9) << "crate sprite " << ToString(Mean(f, sprite.Inset(1)));
    const Rgb frame = Mean(f, Rect{sprite.x, sprite.y, sprite.w, 2});
    const Rgb planks = Mean(f, Rect{sprite.x + 6, sprite.y + 6, 6, 6});
    EXPECT_GT(Luma(planks), Luma(frame) + 20) << "frame " << ToString(frame) << " planks " << ToString(planks);
    EXPECT_NEAR(sprite.w, Bounds(f, Rect{20, 100, 80, 80}, Differs(kBackground, 20)).w, 1);
    // The RGB image keeps its channel order: blue stays blue.
    const Rgb normals = Mean(f, rgbSprite);
    EXPECT_TRUE(Near(normals, Rgb{128, 128, 247}, 20)) << "the RGB image drew as " << ToString(normals);

    // The cursor: the crosshair centred on the mouse position.
    int cx = 0, cy = 0;
    std::string why;
    ASSERT_TRUE(FindCrosshair(f, Rect{240, 220, 160, 160}, kBackground, &cx, &cy, &why)) << why;
    EXPECT_NEAR(320, cx, 2);
    EXPECT_NEAR(300, cy, 2);
    EXPECT_EQ(0, StrayPixels(f, Rect{0, 0, kScreenWidth, kScreenHeight}, {sprite, rgbSprite, Rect{304, 284, 32, 32}}, 2));
}
