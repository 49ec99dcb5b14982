// Boxes, gradients, lines, points and blending in the 2D pixel projection.
#include "gfx/draw2d.h"
#include "visual/visual_env.h"

namespace {

const Rgb kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kWhite{255, 255, 255}, kYellow{255, 255, 0};

void SolidBox(const Rect& r, uint32_t colour) {
    DrawGradientRect(float(r.x), float(r.y), float(r.w), float(r.h), colour, colour, colour, colour);
}

}  // namespace

TEST_F(VisualTest, BoxesGradientsLinesAndPoints) {
    const Rect solid{20, 20, 100, 60};
    const Rect gradient{160, 20, 128, 64};
    SolidBox(solid, Packed(kRed));
    // Corner order: top-left, top-right, bottom-left, bottom-right.
    DrawGradientRect(float(gradient.x), float(gradient.y), float(gradient.w), float(gradient.h), Packed(kRed),
                     Packed(kGreen), Packed(kBlue), Packed(kWhite));
    DrawLine2D(20, 120, Packed(kYellow), 300, 120, Packed(kYellow));
    DrawLine2D(20, 140, Packed(kRed), 300, 140, Packed(kBlue));
    DrawPoint2D(400, 130, Packed(kWhite));
    const Frame f = Grab();
    ASSERT_TRUE(f.Valid());

    // The solid box fills its rectangle exactly (one pixel of slack at the edges).
    EXPECT_EQ(1.0, Share(f, solid.Inset(1), NearTo(kRed, 8))) << "solid box " << ToString(Mean(f, solid.Inset(1)));
    EXPECT_NEAR(solid.w, Bounds(f, Rect{0, 0, 150, 100}, NearTo(kRed, 60)).w, 1);
    EXPECT_NEAR(solid.h, Bounds(f, Rect{0, 0, 150, 100}, NearTo(kRed, 60)).h, 1);

    // Each gradient corner shows its own colour, the centre their mean.
    struct Corner {
        int x, y;
        Rgb colour;
        const char* name;
    } corners[] = {{gradient.x + 3, gradient.y + 3, kRed, "top-left"},
                   {gradient.Right() - 4, gradient.y + 3, kGreen, "top-right"},
                   {gradient.x + 3, gradient.Bottom() - 4, kBlue, "bottom-left"},
                   {gradient.Right() - 4, gradient.Bottom() - 4, kWhite, "bottom-right"}};
    for (const Corner& c : corners)
        EXPECT_TRUE(Near(f.At(c.x, c.y), c.colour, 40)) << c.name << " corner is " << ToString(f.At(c.x, c.y));
    const Rgb centre = Mean(f, Rect{gradient.x + gradient.w / 2 - 1, gradient.y + gradient.h / 2 - 1, 3, 3});
    EXPECT_TRUE(Near(centre, Rgb{127, 127, 127}, 30)) << "gradient centre " << ToString(centre);
    // Red falls off from left to right along the top.
    EXPECT_GT(f.At(gradient.x + 10, gradient.y + 2).r, f.At(gradient.x + gradient.w / 2, gradient.y + 2).r + 40);
    EXPECT_GT(f.At(gradient.x + gradient.w / 2, gradient.y + 2).r, f.At(gradient.Right() - 10, gradient.y + 2).r + 40);

    // The yellow line covers every column from end to end within a pixel of y = 120.
    for (int x = 25; x < 295; ++x)
        ASSERT_GT(Count(f, Rect{x, 119, 1, 3}, NearTo(kYellow, 70)), 0) << "gap in the line at x = " << x;
    // The coloured line fades from red to blue.
    const Rect redEnd = Bounds(f, Rect{20, 138, 40, 5}, [](const Rgb& p) { return p.r > 180 && p.b < 90; });
    const Rect blueEnd = Bounds(f, Rect{260, 138, 40, 5}, [](const Rgb& p) { return p.b > 180 && p.r < 90; });
    EXPECT_FALSE(redEnd.Empty()) << "no red at the line's start";
    EXPECT_FALSE(blueEnd.Empty()) << "no blue at the line's end";
    // The point lights at least one pixel next to (400, 130).
    EXPECT_GT(Count(f, Rect{398, 128, 5, 5}, NearTo(kWhite, 60)), 0) << "no point";

    // Nothing else anywhere.
    EXPECT_EQ(0, StrayPixels(f, Rect{0, 0, kScreenWidth, kScreenHeight},
                             {solid, gradient, Rect{20, 120, 281, 1}, Rect{20, 140, 281, 1}, Rect{400, 130, 1, 1}}, 2));
}

TEST_F(VisualTest, BlendingAndAlphaTest) {
    const Rect half{20, 180, 100, 50};
    const Rect clear{160, 180, 100, 50};
    const Rect under{300, 180, 120, 50};
    const Rect over{360, 180, 120, 50};
    SolidBox(half, Packed(kWhite, 128));
    // Alpha 0 is dropped by the default alpha test and blending alike.
    SolidBox(clear, Packed(kRed, 0));
    SolidBox(under, Packed(kRed));
    SolidBox(over, Packed(kGreen, 128));
    const Frame f = Grab();
    ASSERT_TRUE(f.Valid());

    const Rgb mixWhite{(kBackground.r + 255) / 2, (kBackground.g + 255) / 2, (kBackground.b + 255) / 2};
    EXPECT_GT(Share(f, half.Inset(1), NearTo(mixWhite, 12)), 0.99) << "half white over background "
                                                                    << ToString(Mean(f, half.Inset(1)));
    EXPECT_EQ(0, Count(f, clear, Differs(kBackground, 6))) << "a fully transparent box left pixels";
    EXPECT_GT(Share(f, Rect{under.x + 2, under.y + 2, over.x - under.x - 4, under.h - 4}, NearTo(kRed, 8)), 0.99);
    const Rect both{over.x + 2, over.y + 2, under.Right() - over.x - 4, over.h - 4};
    EXPECT_GT(Share(f, both, NearTo(Rgb{127, 128, 0}, 12)), 0.99) << "green over red " << ToString(Mean(f, both));
    const Rgb mixGreen{kBackground.r / 2, (kBackground.g + 255) / 2, kBackground.b / 2};
    const Rect greenOnly{under.Right() + 2, over.y + 2, over.Right() - under.Right() - 4, over.h - 4};
    EXPECT_GT(Share(f, greenOnly, NearTo(mixGreen, 12)), 0.99) << "green over background " << ToString(Mean(f, greenOnly));
    EXPECT_EQ(0, StrayPixels(f, Rect{0, 0, kScreenWidth, kScreenHeight}, {half, under, over}, 2));
}
