// Trees as a player meets them, drawn by the world's own renderer over the
// title's level as the level load planted it (the branches and leaves
// built as the program's start-up asks): a tree drawn as its model keeps
// its leafy crown near and far at noon, and a far tree drawn as a
// billboard is green and lit at noon and darkens at midnight as the ground
// does, so that no crown glows over the dark night. Each tree is found by
// the frame without it: the same view with the tree hidden or moved away.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "core/math/primitives.h"
#include "core/sys/threads.h"
#include "gfx/models/model_node.h"
#include "scene/terrain.h"
#include "scene/trees/tree.h"
#include "scene/trees/tree_billboards.h"
#include "support/tree_data.h"
#include "visual/level_view.h"

namespace {

const char* const kLevel = "data\\levels\\title.txt";
constexpr float kMidnight = 0.0f;
constexpr float kNoon = 0.5f;
// A few steps off, across a field, and most of the way to where billboards
// would take over (they are off here: every tree is its model).
constexpr float kModelDistances[] = {20.0f, 50.0f, 100.0f};
constexpr float kBillboardDistance = 200.0f;
// Where a crown stands above the tree's foot: the branches start 9 up the
// trunk and reach some 6 higher.
constexpr float kCrownHeight = 12.0f;
// No other tree stands within this of the line of sight, nor of the eye.
constexpr float kClearOfSight = 8.0f;
constexpr int kDirections = 16;
constexpr float kEyeAboveGround = 2.0f;
// A pixel is the tree's where it differs by more than this from the view
// without the tree.
constexpr int kTreeTolerance = 12;

// One tree seen from `distance` away, level with the point looked at.
struct TreeSight {
    Tree* tree = nullptr;
    Vector3 eye{0, 0, 0};
    Vector3 target{0, 0, 0};
};

float DistanceAcross(const Vector3& p, const Vector3& a, const Vector3& b) {
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float length2 = dx * dx + dy * dy;
    float t = length2 > 0.0f ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length2 : 0.0f;
    t = std::fmin(std::fmax(t, 0.0f), 1.0f);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// Over the ground, through no hill, past every other tree.
bool ClearSight(World& world, const Tree* tree, const Vector3& eye, const Vector3& target) {
    Terrain* terrain = world.GetTerrain();
    float ground = 0.0f;
    Vector3 normal{0, 0, 1};
    if (!terrain->GetHeightAt(eye.x, eye.y, &ground, &normal, nullptr) || eye.z < ground + kEyeAboveGround)
        return false;
    Vector3 hit, hitNormal;
    if (terrain->IntersectSegment(LineSegment{eye, target}, &hit, &hitNormal, true, 0)) return false;
    for (const Tree* other : world.trees)
        if (other != tree && DistanceAcross(*other->GetPosition(), eye, target) < kClearOfSight) return false;
    return true;
}

// Trees nearest the level's centre first, each looked at from every
// direction round it in turn: the first clear sight of the point `height`
// above a tree's foot.
bool FindSight(World& world, float distance, float height, TreeSight* out) {
    std::vector<Tree*> trees(world.trees.begin(), world.trees.end());
    std::stable_sort(trees.begin(), trees.end(), [](Tree* a, Tree* b) {
        return std::hypot(a->GetPosition()->x, a->GetPosition()->y) <
               std::hypot(b->GetPosition()->x, b->GetPosition()->y);
    });
    for (Tree* tree : trees) {
        const Vector3 foot = *tree->GetPosition();
        const Vector3 target{foot.x, foot.y, foot.z + height};
        for (int k = 0; k < kDirections; ++k) {
            const float a = 6.2831855f * float(k) / float(kDirections);
            const Vector3 eye{target.x + distance * std::cos(a), target.y + distance * std::sin(a), target.z};
            if (!ClearSight(world, tree, eye, target)) continue;
            *out = TreeSight{tree, eye, target};
            return true;
        }
    }
    return false;
}

// The pixels where `with` shows the tree that `without` lacks.
struct TreePixels {
    int pixels = 0;
    int foliage = 0, bark = 0;  // as they look in `with`
    double luma = 0.0;          // their mean brightness in `with`
};

TreePixels TreeIn(const Frame& with, const Frame& without) {
    TreePixels tree;
    long sum = 0;
    for (int y = 0; y < with.height; ++y)
        for (int x = 0; x < with.width; ++x) {
            const Rgb& p = with.At(x, y);
            if (Near(p, without.At(x, y), kTreeTolerance)) continue;
            ++tree.pixels;
            sum += Luma(p);
            if (Foliage(p)) ++tree.foliage;
            if (Bark(p)) ++tree.bark;
        }
    if (tree.pixels > 0) tree.luma = double(sum) / tree.pixels;
    return tree;
}

// The mean brightness of `frame` over the pixels where `with` and
// `without` differ.
double LumaWhereTheyDiffer(const Frame& frame, const Frame& with, const Frame& without, int* brightPixels) {
    long sum = 0;
    int pixels = 0;
    *brightPixels = 0;
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) {
            if (Near(with.At(x, y), without.At(x, y), kTreeTolerance)) continue;
            const int luma = Luma(frame.At(x, y));
            ++pixels;
            sum += luma;
            if (luma > 60) ++*brightPixels;
        }
    return pixels > 0 ? double(sum) / pixels : 0.0;
}

double MeanLuma(const Frame& frame, const Rect& area) { return Luma(Mean(frame, area)); }

class TreeVisualTest : public LevelViewVisualTest {
protected:
    // Moved as the level editor moves a tree, under the world lock that the
    // visibility thread takes.
    void MoveTree(Tree* tree, const Vector3& to) {
        ScopedLock hold(m_view->world.GetLock());
        tree->SetPosition(&to);
    }
};

TEST_F(TreeVisualTest, ModelTreesKeepTheirCrownsNearAndFarAtNoon) {
    ASSERT_TRUE(HasTreeData({"models/land/greenvale.mbm", "models/trees/branch0.mbm", "models/trees/leaves0.mbm"}));
    // Every tree drawn as its model, at any distance.
    g_Settings.treeBillboards = 0;
    ASSERT_TRUE(LoadLevel(kLevel));
    World& world = m_view->world;
    for (float distance : kModelDistances) {
        const std::string name = "crown_at_" + std::to_string(int(distance));
        SCOPED_TRACE(name);
        TreeSight sight;
        ASSERT_TRUE(FindSight(world, distance, kCrownHeight, &sight)) << "no tree in clear sight";
        ModelNode* root = sight.tree->model.GetRootNode();
        ASSERT_NE(root, nullptr);
        const Frame with = DrawAt(kNoon, sight.eye, sight.target, name);
        root->SetVisible(false);
        const Frame without = DrawAt(kNoon, sight.eye, sight.target, name + "_without");
        root->SetVisible(true);
        ASSERT_TRUE(with.Valid() && without.Valid());

        // A leafy crown, green and lit, many times the size of the trunk
        // it stands on.
        const TreePixels tree = TreeIn(with, without);
        std::printf("%s: the tree covers %d pixels: %d leaves, %d bark, brightness %.1f\n", name.c_str(),
                    tree.pixels, tree.foliage, tree.bark, tree.luma);
        EXPECT_GT(tree.foliage, 200) << "no crown";
        EXPECT_GT(tree.foliage, 2 * tree.bark) << "a bare trunk";
        EXPECT_GT(tree.luma, 30.0) << "unlit at noon";
    }
}

TEST_F(TreeVisualTest, AFarTreesBillboardIsLitAtNoonAndDarkAtMidnight) {
    ASSERT_TRUE(HasTreeData({"models/land/greenvale.mbm", "pr_models/tree.png"}));
    ASSERT_TRUE(LoadLevel(kLevel));
    World& world = m_view->world;
    TreeSight sight;
    ASSERT_TRUE(FindSight(world, kBillboardDistance, kBillboardLift, &sight)) << "no tree in clear sight";
    Tree* tree = sight.tree;
    const Vector3 foot = *tree->GetPosition();
    const Frame noon = DrawAt(kNoon, sight.eye, sight.target, "billboard_noon");
    ASSERT_FALSE(tree->drawnAsModel) << "not a billboard " << kBillboardDistance << " away";
    ASSERT_FALSE(tree->IsCulled()) << "the tree in view is culled";
    const Frame night = DrawAt(kMidnight, sight.eye, sight.target, "billboard_midnight");
    // The same views with the tree as far behind the eye as it stood ahead.
    MoveTree(tree, Vector3{2 * sight.eye.x - foot.x, 2 * sight.eye.y - foot.y, foot.z});
    const Frame noonWithout = DrawAt(kNoon, sight.eye, sight.target, "billboard_noon_without");
    const Frame nightWithout = DrawAt(kMidnight, sight.eye, sight.target, "billboard_midnight_without");
    MoveTree(tree, foot);
    ASSERT_TRUE(noon.Valid() && night.Valid() && noonWithout.Valid() && nightWithout.Valid());

    // Noon: a green crown, lit.
    const TreePixels billboard = TreeIn(noon, noonWithout);
    EXPECT_GT(billboard.pixels, 150) << "no billboard";
    EXPECT_GT(billboard.foliage, billboard.pixels / 2) << "not green";
    EXPECT_GT(billboard.luma, 40.0) << "unlit at noon";

    // Midnight: it darkens as the ground between it and the eye does, and
    // none of it shines.
    int brightByNight = 0;
    const double byNight = LumaWhereTheyDiffer(night, noon, noonWithout, &brightByNight);
    const Rect ground{0, noon.height * 3 / 4, noon.width, noon.height / 4};
    const double groundNoon = MeanLuma(noonWithout, ground), groundNight = MeanLuma(nightWithout, ground);
    std::printf("billboard: %d pixels, brightness %.1f at noon, %.1f at midnight (%d bright); ground: %.1f, %.1f\n",
                billboard.pixels, billboard.luma, byNight, brightByNight, groundNoon, groundNight);
    ASSERT_GT(groundNoon, 0.0);
    EXPECT_LT(byNight / billboard.luma, 1.25 * groundNight / groundNoon)
        << "the billboard stays lit at midnight: " << byNight << " against " << billboard.luma
        << " at noon, while the ground darkens from " << groundNoon << " to " << groundNight;
    EXPECT_LT(brightByNight, billboard.pixels / 100) << "a bright crown at midnight";
}

}  // namespace
