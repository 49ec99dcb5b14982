// The sun and the moon light only from above the horizon: a tree of the
// title's level seen from under its crown, as the level load planted it,
// drawn by the world's own renderer at every shader quality, at midnight
// (the sun straight below the ground) and at noon. At midnight the crown's
// undersides must stay as dark as the night around them; at noon the crown
// is green and lit over a blue sky.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "ai/bot_director.h"
#include "core/debug/debug_pane.h"
#include "core/math/matrix.h"
#include "core/settings/settings.h"
#include "gfx/camera/spring_camera.h"
#include "gfx/models/mesh.h"
#include "gfx/models/model.h"
#include "gfx/models/model_node.h"
#include "physics/collision_pools.h"
#include "scene/render/world_renderer.h"
#include "scene/terrain.h"
#include "scene/trees/tree.h"
#include "scene/trees/tree_template.h"
#include "scene/visibility_updater.h"
#include "support/scratch_dir.h"
#include "support/tree_data.h"
#include "ui/screens/world_view.h"
#include "visual/visual_env.h"
#include "world/unit_type_tables.h"
#include "world/world.h"

namespace {

const char* const kLevel = "data\\levels\\title.txt";
constexpr float kNear = 1.0f;
constexpr float kFar = 12500.0f;
constexpr float kPreDrawFar = 2500.0f;
constexpr float kFrustumBack = 2.0f;
constexpr float kMidnight = 0.0f;
constexpr float kNoon = 0.5f;
// Where the viewer stands: this far from the trunk's foot, eyes this high.
constexpr float kStandOff = 4.0f;
constexpr float kEyeHeight = 1.7f;

// Leaves and bark as noon shows them; the same pixels are then looked at
// by night.
bool Foliage(const Rgb& p) { return p.g > p.r + 8 && p.g > p.b + 8; }
bool Bark(const Rgb& p) { return p.r > p.b + 12 && p.r >= p.g && Luma(p) < 150; }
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

// The world and its renderer as the title and game screens hold them: the
// world takes the renderer's address before the renderer exists.
struct LevelView {
    LevelView() : world(&renderer, MakeBotDirector()), renderer(&world) {}
    World world;
    WorldRenderer renderer;
};

// The middle of the box around the branches below the trunk, which carry
// the leaves.
void GrowByBranches(ModelNode* node, Vector3* low, Vector3* high) {
    for (ModelNode* child : node->children) {
        if (child->mesh.shared)
            for (const Vector3& local : child->mesh.shared->shapePositions) {
                Vector3 p;
                Matrix4TransformPoint(&p, child->GetWorldMatrix(), local);
                *low = Vector3{std::min(low->x, p.x), std::min(low->y, p.y), std::min(low->z, p.z)};
                *high = Vector3{std::max(high->x, p.x), std::max(high->y, p.y), std::max(high->z, p.z)};
            }
        GrowByBranches(child, low, high);
    }
}

bool CrownCentre(Tree& tree, Vector3* centre) {
    ModelNode* root = tree.model.GetRootNode();
    if (!root || root->children.empty()) return false;
    Vector3 low{1e30f, 1e30f, 1e30f}, high{-1e30f, -1e30f, -1e30f};
    GrowByBranches(root->children.front(), &low, &high);
    if (low.x > high.x) return false;
    *centre = Vector3{(low.x + high.x) / 2, (low.y + high.y) / 2, (low.z + high.z) / 2};
    return true;
}

// The tree nearest the level's centre whose crown has a sky over it: no
// other tree's foot within `clear` of its own.
Tree* LoneTreeNearTheCentre(World& world, float clear) {
    Tree* best = nullptr;
    float bestDistance = 1e30f;
    for (Tree* tree : world.trees) {
        const Vector3 p = *tree->GetPosition();
        bool alone = true;
        for (Tree* other : world.trees) {
            if (other == tree) continue;
            const Vector3 q = *other->GetPosition();
            if (std::hypot(q.x - p.x, q.y - p.y) < clear) alone = false;
        }
        const float distance = std::hypot(p.x, p.y);
        if (alone && distance < bestDistance) {
            best = tree;
            bestDistance = distance;
        }
    }
    return best;
}

class SkyLightVisualTest : public VisualTest {
protected:
    void SetUp() override {
        VisualTest::SetUp();
        m_settings = g_Settings;
        SetDefaultSettings();
        CreateDebugPane(m_scratch.File("dpane.history"));
        CreateCollisionPools();
        // As the program's start-up: the level's scatter loads the branches
        // and leaves when it plants the first tree.
        RequestTreeTemplate();
        SoldierTypeTable::Load("data\\stats\\soldiers.txt");
        WeaponTypeTable::Load("data\\stats\\weapons.txt");
        GrenadeTypeTable::Load("data\\stats\\grenades.txt");
        VehicleTypeTable::Load("data\\stats\\vehicles.txt");
        ProjectileTypeTable::Load("data\\stats\\projectiles.txt");
    }
    void TearDown() override {
        m_view.reset();
        ReleaseTreeTemplate();
        ClearModelCache();
        DestroyCollisionPools();
        SoldierTypeTable::Clear();
        WeaponTypeTable::Clear();
        GrenadeTypeTable::Clear();
        VehicleTypeTable::Clear();
        ProjectileTypeTable::Clear();
        DestroyDebugPane();
        g_Settings = m_settings;
        VisualTest::TearDown();
    }

    // The options page's path after a change of quality.
    void ApplyQuality(int quality) {
        g_Settings.shaderQuality = quality;
        m_view->renderer.LoadShaders();
        m_view->renderer.RebuildPoolsNow(63);
        m_view->world.ApplyOptions();
    }

    // The view from eye to target at the hour, drawn as the game screen
    // draws its world, the time standing.
    Frame DrawAt(float phase, const Vector3& eye, const Vector3& target, const std::string& name) {
        World& world = m_view->world;
        WorldRenderer& renderer = m_view->renderer;
        SpringCamera camera(eye, target, Vector3{0, 0, 1});
        const auto makeCurrent = [&camera] { camera.MakeCurrent(nullptr, false); };
        world.phase = phase;
        world.SetTimeRunning(false);
        // A few frames, so that the visibility pass and the lighting have
        // caught up with the view and the hour.
        for (int i = 0; i < 3; ++i) {
            makeCurrent();
            world.Update(0.0f);
            renderer.Update(0.0f);
            if (VisibilityUpdater* culler = world.GetVisibilityUpdater()) culler->RunPasses();
            PreRenderWorldView(renderer, kNear, kPreDrawFar, makeCurrent);
            ClearScreen();
            RenderWorldView(world, renderer, kNear, kFar, kFrustumBack, makeCurrent);
        }
        return Grab(name);
    }

    ScratchDir m_scratch;
    Settings m_settings{};
    std::unique_ptr<LevelView> m_view;
};

TEST_F(SkyLightVisualTest, ATreeCrownSeenFromBelowIsDarkAtMidnightAndLitAtNoon) {
    ASSERT_TRUE(HasTreeData({"models/land/greenvale.mbm", "models/trees/trunk0a.mbm", "models/trees/trunk0b.mbm"}));
    m_view = std::make_unique<LevelView>();
    World& world = m_view->world;
    ASSERT_TRUE(world.LoadLevel(kLevel, LevelLoadMask::kAll)) << kLevel;
    ASSERT_FALSE(world.trees.empty()) << "the level planted no trees";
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
