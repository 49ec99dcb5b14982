/*
 * Builds a level together with its renderer, finds trees in it to look at, and draws it to frames
 * from a fixed camera. LoadLevel must succeed before ApplyQuality or DrawAt, which both work
 * through m_view. Quality goes through the global g_Settings, which SetUp saves and TearDown puts
 * back.
 */
#include "visual/level_view.h"

#include <algorithm>
#include <cmath>

#include "ai/bot_director.h"
#include "core/debug/debug_pane.h"
#include "core/math/matrix.h"
#include "core/math/random.h"
#include "gfx/camera/spring_camera.h"
#include "gfx/models/mesh.h"
#include "gfx/models/model.h"
#include "gfx/models/model_node.h"
#include "scene/trees/tree.h"
#include "scene/trees/tree_template.h"
#include "scene/visibility_updater.h"
#include "ui/screens/world_view.h"

namespace {

// The game screen's view.
constexpr float kNear = 1.0f;
constexpr float kFar = 12500.0f;
constexpr float kPreDrawFar = 2500.0f;
constexpr float kFrustumBack = 2.0f;

// Recurses through the descendants and widens the box by their mesh points in world space. The
// starting node's own mesh is left out, so passing the trunk measures only what grows from it.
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

}  // namespace

// Members are built in the struct's declaration order and destroyed in reverse, so the renderer
// goes while the world it points to still exists.
LevelView::LevelView() : world(&renderer, MakeBotDirector()), renderer(&world) {}

bool CrownCentre(Tree& tree, Vector3* centre) {
    ModelNode* root = tree.model.GetRootNode();
    if (!root || root->children.empty()) return false;
    // The box starts inside out: if no point is added, low.x stays above high.x and centre is left
    // untouched.
    Vector3 low{1e30f, 1e30f, 1e30f}, high{-1e30f, -1e30f, -1e30f};
    GrowByBranches(root->children.front(), &low, &high);
    if (low.x > high.x) return false;
    *centre = Vector3{(low.x + high.x) / 2, (low.y + high.y) / 2, (low.z + high.z) / 2};
    return true;
}

bool Foliage(const Rgb& p) { return p.g > p.r + 8 && p.g > p.b + 8; }
// Never true together with Foliage, which needs green above red.
bool Bark(const Rgb& p) { return p.r > p.b + 12 && p.r >= p.g && Luma(p) < 150; }

Tree* LoneTreeNearTheCentre(World& world, float clear) {
    Tree* best = nullptr;
    float bestDistance = 1e30f;
    for (Tree* tree : world.trees) {
        const Vector3 p = *tree->GetPosition();
        bool alone = true;
        for (Tree* other : world.trees) {
            if (other == tree) continue;
            const Vector3 q = *other->GetPosition();
            // Measured on the ground plane, height ignored. With clear at 10, a neighbour offset
            // by (6, 8) is exactly 10 away and still leaves the tree alone.
            if (std::hypot(q.x - p.x, q.y - p.y) < clear) alone = false;
        }
        const float distance = std::hypot(p.x, p.y);
        if (alone && distance < bestDistance) {
            best = tree;
            bestDistance = distance;
        }
    }
    // Null when no tree stands alone; on equal distances the earlier tree wins.
    return best;
}

void LevelViewVisualTest::SetUp() {
    VisualTest::SetUp();
    m_settings = g_Settings;
    SetDefaultSettings();
    CreateDebugPane(m_scratch.File("dpane.history"));
    LoadWorldStartupData();
}

void LevelViewVisualTest::TearDown() {
    // The view goes first, so that no world outlives the startup data.
    m_view.reset();
    ReleaseWorldStartupData();
    DestroyDebugPane();
    g_Settings = m_settings;
    VisualTest::TearDown();
}

::testing::AssertionResult LevelViewVisualTest::LoadLevel(const char* level, uint32_t seed) {
    // Seeding before construction makes random draws in the constructors repeatable too.
    RandomSeed(seed);
    m_view = std::make_unique<LevelView>();
    if (!m_view->world.LoadLevel(level, LevelLoadMask::kAll)) return ::testing::AssertionFailure() << level;
    if (m_view->world.trees.empty()) return ::testing::AssertionFailure() << level << " planted no trees";
    return ::testing::AssertionSuccess();
}

void LevelViewVisualTest::ApplyQuality(int quality) {
    g_Settings.shaderQuality = quality;
    m_view->renderer.LoadShaders();
    m_view->renderer.RebuildPoolsNow(kPoolAll);
    m_view->world.ApplyOptions();
}

Frame LevelViewVisualTest::DrawAt(float phase, const Vector3& eye, const Vector3& target, const std::string& name) {
    World& world = m_view->world;
    WorldRenderer& renderer = m_view->renderer;
    SpringCamera camera(eye, target, Vector3{0, 0, 1});
    const auto makeCurrent = [&camera] { camera.MakeCurrent(nullptr, false); };
    world.phase = phase;
    world.SetTimeRunning(false);
    // A few frames, so that the visibility pass and the lighting have
    // caught up with the view and the hour.
    for (int i = 0; i < 3; ++i) {
        // Set anew in each round and also handed to both passes as a callback, so they can restore
        // this view.
        makeCurrent();
        world.Update(0.0f);
        renderer.Update(0.0f);
        if (VisibilityUpdater* culler = world.GetVisibilityUpdater()) culler->RunPasses();
        PreRenderWorldView(renderer, kNear, kPreDrawFar, makeCurrent);
        ClearScreen();
        RenderWorldView(world, renderer, kNear, kFar, kFrustumBack, makeCurrent);
    }
    // Each round clears the screen, so the grab holds only the third.
    return Grab(name);
}
