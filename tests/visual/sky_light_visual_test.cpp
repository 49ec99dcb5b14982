// The sun and the moon light only from above the horizon: a tree of the
// title's level seen from under its crown, as the level load planted it,
// drawn by the world's own renderer at every shader quality, at midnight
// (the sun straight below the ground) and at noon. At midnight the crown's
// undersides must stay as dark as the night around them; at noon the crown
// is green and lit over a blue sky.
#include <cmath>
#include <cstdio>
#include <string>

#include "scene/terrain.h"
#include "scene/trees/tree.h"
#include "support/tree_data.h"
#include "visual/level_view.h"

namespace {

const char* const kLevel = "data\\levels\\title.txt";
constexpr float kMidnight = 0.0f;
constexpr float kNoon = 0.5f;
// Where the viewer stands: this far from the trunk's foot, eyes this high.
constexpr float kStandOff = 4.0f;
constexpr float kEyeHeight = 1.7f;

// Leaves and bark (Foliage, Bark) are picked as noon shows them; the same
// pixels are then looked at by night.
bool Skyish(const Rgb& p) { return p.b > p.r + 15 && p.b >= p.g; }

// The pixels of `noon` that pass the test, and the mean brightness of the
// same pixels in both frames.
struct Patch {
    int pixels = 0;
    double noonLuma = 0.0, nightLuma = 0.0;
    int brightByNight = 0;  // of them, how many are bright at midnight
};

Patch Measure(const Frame& noon, const Frame& night, const PixelTest& kind) {
    Patch patch;
    long noonSum = 0, nightSum = 0;
    for (int y = 0; y < noon.height; ++y)
        for (int x = 0; x < noon.width; ++x) {
            if (!kind(noon.At(x, y))) continue;
            const int byNight = Luma(night.At(x, y));
            ++patch.pixels;
            noonSum += Luma(noon.At(x, y));
            nightSum += byNight;
            if (byNight > 60) ++patch.brightByNight;
        }
    if (patch.pixels > 0) {
        patch.noonLuma = double(noonSum) / patch.pixels;
        patch.nightLuma = double(nightSum) / patch.pixels;
    }
    return patch;
}

class SkyLightVisualTest : public LevelViewVisualTest {};

TEST_F(SkyLightVisualTest, ATreeCrownSeenFromBelowIsDarkAtMidnightAndLitAtNoon) {
    ASSERT_TRUE(HasTreeData({"models/land/greenvale.mbm", "models/trees/trunk0a.mbm", "models/trees/trunk0b.mbm"}));
    ASSERT_TRUE(LoadLevel(kLevel));
    World& world = m_view->world;
    Tree* tree = LoneTreeNearTheCentre(world, 12.0f);
    ASSERT_NE(tree, nullptr) << "no tree stands alone";
    Vector3 crown;
    ASSERT_TRUE(CrownCentre(*tree, &crown)) << "the tree has no crown";

    // Under the crown, a few steps off the trunk on the side away from the
    // crown's lean, looking up into it.
    const Vector3 foot = *tree->GetPosition();
    float awayX = foot.x - crown.x, awayY = foot.y - crown.y;
    const float lean = std::hypot(awayX, awayY);
    if (lean < 0.5f) awayX = 1.0f, awayY = 0.0f;
    else awayX /= lean, awayY /= lean;
    const float eyeX = foot.x + awayX * kStandOff, eyeY = foot.y + awayY * kStandOff;
    const Vector3 eye{eyeX, eyeY, world.GetTerrain()->SampleHeight(eyeX, eyeY) + kEyeHeight};
    std::printf("tree at (%.1f, %.1f, %.1f), crown centre (%.1f, %.1f, %.1f), eye (%.1f, %.1f, %.1f)\n", foot.x,
                foot.y, foot.z, crown.x, crown.y, crown.z, eye.x, eye.y, eye.z);
    for (int quality = 0; quality <= 3; ++quality) {
        SCOPED_TRACE("shader quality " + std::to_string(quality));
        ApplyQuality(quality);
        std::printf("quality %d: object shader %s (level %d)\n", quality,
                    m_view->renderer.objectShaderBase.c_str(), m_view->renderer.objectShaderLevel);
        const std::string q = "q" + std::to_string(quality);
        const Frame night = DrawAt(kMidnight, eye, crown, q + "_midnight");
        const Frame noon = DrawAt(kNoon, eye, crown, q + "_noon");
        ASSERT_TRUE(night.Valid() && noon.Valid());

        // Noon: the crown fills much of the view, green and lit, over a
        // blue sky, on its brown trunk.
        const Rect screen{0, 0, noon.width, noon.height};
        EXPECT_GT(Share(noon, screen, Skyish), 0.2) << "the sky at noon";
        const Patch crown = Measure(noon, night, Foliage);
        const Patch trunk = Measure(noon, night, Bark);
        const double share = double(crown.pixels) / (noon.width * noon.height);
        EXPECT_GT(share, 0.1) << "the crown at noon";
        EXPECT_GT(trunk.pixels, noon.width * noon.height / 100) << "the trunk at noon";
        EXPECT_GT(crown.noonLuma, 30.0) << "the crown unlit at noon";
        std::printf("  crown: %.0f%% of the view, brightness %.1f at noon, %.1f at midnight (%d bright); "
                    "trunk: %.1f, %.1f\n",
                    share * 100.0, crown.noonLuma, crown.nightLuma, crown.brightByNight, trunk.noonLuma,
                    trunk.nightLuma);
        // Midnight: the moon lights it from above and the night's ambient
        // light from all round; the sun below the ground lights nothing.
        // The crown darkens as the trunk beside it does, and none of it
        // shines.
        ASSERT_GT(trunk.noonLuma, 0.0);
        EXPECT_LT(crown.nightLuma / crown.noonLuma, 1.25 * trunk.nightLuma / trunk.noonLuma)
            << "the crown stays lit at midnight: " << crown.nightLuma << " against " << crown.noonLuma
            << " at noon, while the trunk darkens from " << trunk.noonLuma << " to " << trunk.nightLuma;
        EXPECT_LT(crown.brightByNight, crown.pixels / 200) << "bright leaves at midnight";
    }
}

}  // namespace
