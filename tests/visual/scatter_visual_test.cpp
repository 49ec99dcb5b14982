// Scenery and shadows on the sample battlefield through the real back end:
// trees and boulders scattered over the valley by one seed, then soldiers
// standing on open grass with blob shadows (both blob modes) and stencil
// shadow volumes cast by the sun. The checks are what a player would see at
// once: every tree and boulder stands on the ground where it was placed,
// shadows darken the ground beside the soldiers and nothing else, and no
// shadow brightens anything.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "core/math/matrix.h"
#include "core/math/projection.h"
#include "core/math/random.h"
#include "core/settings/settings.h"
#include "gfx/camera/camera.h"
#include "gfx/camera/spring_camera.h"
#include "gfx/models/model.h"
#include "gfx/models/model_node.h"
#include "gfx/models/model.h"
#include "platform/renderer.h"
#include "physics/collision_pools.h"
#include "scene/lighting_manager.h"
#include "scene/scatter/scenery_scatter.h"
#include "scene/shadows/shadow_manager.h"
#include "scene/sky.h"
#include "scene/terrain.h"
#include "scene/trees/tree.h"
#include "scene/trees/tree_template.h"
#include "scene/visibility_updater.h"
#include "support/fake_scene_world.h"
#include "visual/visual_env.h"

namespace {

// Draws one shared valley from a fixed eye several times and compares the frames pixel by pixel,
// so that a difference between two of them is what the added scenery or the shadow mode drew.
// SetUpTestSuite builds the terrain, light, sky, visibility and shadow manager once into g_scene,
// and both tests draw it through DrawScene. ScatterWorld is the store that the scatter fills and
// the place where the shadow manager finds its casters. Project works with the camera of the
// latest DrawScene, so a frame has to be drawn before points are projected. What one test puts
// into the world stays there until it is cleared.
const char* const kTerrain = "data\\models\\land\\greenvale.mbm";
const char* const kLitProgram = "tests\\visual\\shaders\\visual_lit";
const char* const kSoldier = "data\\models\\characters\\soldier.mbm";
constexpr float kMorning = 0.38f;  // a low sun: long shadows

// The world of the scatter: its trees, its generic objects (the boulders)
// and the soldiers that cast shadows.
class ScatterWorld : public FakeWorld {
public:
    const std::list<Tree*>* GetTrees() override { return &trees; }
    // Takes ownership. The plain pointer is read from the stored element, because the argument is
    // empty after the move.
    Tree* AddTree(std::unique_ptr<Tree> tree) override {
        ownedTrees.push_back(std::move(tree));
        trees.push_back(ownedTrees.back().get());
        return trees.back();
    }
    // Loads the model in place in the list. A failed load takes the element out again before
    // returning null, so objects and objectPaths keep the same length and order.
    Model* CreateGenericObject(const std::string& path, const Vector3& position, float yaw) override {
        objects.emplace_back();
        Model& model = objects.back();
        if (!model.Load(path, true, false, true) || !model.GetRootNode()) {
            objects.pop_back();
            return nullptr;
        }
        Place(model, position, yaw);
        objectPaths.push_back(path);
        return &model;
    }
    // Answers only for the Soldiers list, so trees and boulders are not offered as casters here.
    // Entries are appended to out, and any other list leaves it as it was.
    void GatherShadowCasters(ShadowCasterList list, std::vector<ShadowCaster>& out) override {
        if (list != ShadowCasterList::Soldiers) return;
        for (Model& soldier : soldiers)
            out.push_back(ShadowCaster{soldier.GetRootNode()->position, 100.0f, soldier.GetRootNode(), nullptr});
    }

    // Turns the model about the z axis only, with yaw in radians; a yaw of 0 gives the identity
    // matrix. The model must have a root node, which CreateGenericObject checks before it calls
    // this.
    static void Place(Model& model, const Vector3& position, float yaw) {
        ModelNode* root = model.GetRootNode();
        const float c = std::cos(yaw), s = std::sin(yaw);
        root->SetRotation(Matrix3{{c, s, 0.0f, -s, c, 0.0f, 0.0f, 0.0f, 1.0f}}, false);
        root->SetPosition(position, false);
    }

    // ownedTrees keeps the trees alive, and trees holds the same pointers in the form GetTrees
    // returns. Clear both together, or trees is left with dangling pointers.
    std::list<std::unique_ptr<Tree>> ownedTrees;
    std::list<Tree*> trees;
    // A list, so that the addresses CreateGenericObject returns stay valid while more objects are
    // added.
    std::list<Model> objects;
    // Runs parallel to objects: entry k is the path the k-th object was loaded from.
    std::vector<std::string> objectPaths;
    std::list<Model> soldiers;
};

// The world is declared first and so destroyed last, after the terrain, lighting, visibility and
// shadow manager that were given its address.
struct Scene : ShadowCasterScene {
    ScatterWorld world;
    std::unique_ptr<Terrain> terrain;
    std::unique_ptr<LightingManager> lighting;
    std::unique_ptr<Sky> sky;
    std::unique_ptr<VisibilityUpdater> visibility;
    std::unique_ptr<ShadowManager> shadows;

    // The shadow pass: everything that casts, untextured.
    void RenderScene(int, bool, bool shadowPass) override {
        // Other passes draw nothing here, as DrawScene draws the visible models itself.
        if (!shadowPass) return;
        for (Model& m : world.soldiers) m.DrawUntextured();
        for (Model& m : world.objects) m.DrawUntextured();
    }
};

Scene* g_scene = nullptr;
Settings g_savedSettings;

// Positive when the pixel got darker, negative when it got brighter: a luma going from 100 to 80
// gives 20.
int Darkening(const Rgb& before, const Rgb& after) { return Luma(before) - Luma(after); }

class ScatterVisualTest : public VisualTest {
protected:
    // The settings are put in place before anything is built, and the collision pools and the tree
    // template exist before the scene does. Mode 0 is the one the tests use for a picture without
    // shadows; DrawScene switches to another only for its shadow pass.
    static void SetUpTestSuite() {
        g_savedSettings = g_Settings;
        g_Settings.shaderQuality = 1;
        g_Settings.terrainOption = 1;
        g_Settings.skyOption = 1;
        g_Settings.shadowMode = 0;
        CreateCollisionPools();
        LoadTreeTemplate();
        // A fixed seed makes random numbers drawn while the scene is built the same in each run.
        RandomSeed(1);
        g_scene = new Scene;
        Scene& s = *g_scene;
        s.terrain = std::make_unique<Terrain>(&s.world);
        s.lighting = std::make_unique<LightingManager>(&s.world);
        s.world.terrain = s.terrain.get();
        s.world.lighting = s.lighting.get();
        s.world.timeOfDay = kMorning;
        s.sky = std::make_unique<Sky>(s.lighting.get());
        s.visibility = std::make_unique<VisibilityUpdater>(&s.world);
        for (int i = 0; i < 7; ++i) s.visibility->AddFrustum();
        s.terrain->SetVisibilityUpdater(s.visibility.get());
        s.terrain->Load(kTerrain);
        s.shadows = std::make_unique<ShadowManager>(&s.world, s.lighting.get(), &s);
    }
    // Goes backwards through the set-up: the scene is deleted while the tree template and the
    // pools still exist, and the saved settings come back last.
    static void TearDownTestSuite() {
        delete g_scene;
        g_scene = nullptr;
        ReleaseTreeTemplate();
        DestroyCollisionPools();
        g_Settings = g_savedSettings;
    }

    void SetUp() override {
        VisualTest::SetUp();
        ASSERT_NE(g_scene, nullptr);
        // SetUpTestSuite does not look at how the terrain's loading went, so a missing file shows
        // up here, as a terrain without segments.
        ASSERT_TRUE(g_scene->terrain->HasSegments()) << "the sample terrain did not load: " << kTerrain;
        ASSERT_TRUE(m_lit.Load(kLitProgram, "")) << "the vertex-lit program does not compile";
    }
    void TearDown() override {
        m_lit.Release();
        VisualTest::TearDown();
    }

    // The result of the lookup is not checked: where GetHeightAt writes no height, the ground
    // counts as 0.
    static float Ground(float x, float y) {
        float z = 0.0f;
        Vector3 n{0, 0, 1};
        g_scene->terrain->GetHeightAt(x, y, &z, &n, nullptr);
        return z;
    }

    // Open, fairly level grass near (x, y).
    static Vector3 OpenGrass(float x, float y) {
        // Searches outwards in rings 2 units apart, up to a radius of 118, with 26 directions on
        // each ring. The first point that fits is returned, so it lies on the nearest ring that
        // has one.
        const Terrain& t = *g_scene->terrain;
        for (float r = 0; r < 120; r += 2)
            for (float a = 0; a < 6.28f; a += 0.25f) {
                const float px = x + r * std::cos(a), py = y + r * std::sin(a);
                const float m = t.SampleGroundMaterial(px, py);
                Vector3 n{0, 0, 1};
                float z = 0;
                // The order of the tests matters: z and n are filled by GetHeightAt, so the slope
                // can be judged only after it. A normal with z of at least 0.97 means ground
                // tilted by no more than about 14 degrees.
                if (m < 0.3f || m > 0.45f || !t.GetHeightAt(px, py, &z, &n, nullptr) || n.z < 0.97f) continue;
                return Vector3{px, py, z};
            }
        // Nothing fitted within the search, so the requested point itself is used, whatever its
        // ground is like.
        return Vector3{x, y, Ground(x, y)};
    }

    // The starting value lies far off the screen, so a point for which WorldToScreen writes
    // nothing is turned down by the edge test in standsThere.
    Vector3 Project(const Vector3& world) {
        Vector3 s{-1000, -1000, 0};
        WorldToScreen(&s, world);
        return s;
    }

    // Nothing of the terrain between the eye and the point.
    static bool InSight(const Vector3& eye, const Vector3& point) {
        // The direction is divided by its length, so eye and point must not coincide.
        Vector3 dir{point.x - eye.x, point.y - eye.y, point.z - eye.z};
        const float length = std::sqrt(dir.x * dir.x + dir.y * dir.y + dir.z * dir.z);
        dir = Vector3{dir.x / length, dir.y / length, dir.z / length};
        Vector3 hit, n;
        if (!g_scene->terrain->RayCast(Ray{eye, dir}, &hit, &n, false, 0)) return true;
        const float dx = hit.x - eye.x, dy = hit.y - eye.y, dz = hit.z - eye.z;
        // A hit up to half a unit before the point still counts as the ground at the point itself.
        // For a point 40 units away, a hit at 39.6 leaves it in sight and one at 39 hides it.
        return std::sqrt(dx * dx + dy * dy + dz * dz) > length - 0.5f;
    }

    // The scene pass: sky, objects and trees, terrain, shadows.
    void DrawScene(const Vector3& eye, const Vector3& target, bool scenery, int shadowMode) {
        // Two calls with the same eye and target differ only by scenery and shadowMode, which the
        // frame comparisons rely on. The camera and the sun direction it sets up stay in force
        // afterwards, and the tests use both.
        Scene& s = *g_scene;
        s.world.viewer = eye;
        SpringCamera camera(eye, target, Vector3{0, 0, 1});
        SetPerspective(0, 0, kScreenWidth, kScreenHeight, 1.0f, 12500.0f);
        camera.MakeCurrent(nullptr, false);
        Matrix4 projection;
        GfxGetProjectionMatrix(&projection);
        s.visibility->SetCurrentSlot(0);
        // Built from the projection just made current and with the same far distance, and before
        // the terrain, which was given this visibility updater, is rendered.
        s.visibility->BuildFrustum(&projection, 12500.0f, 2.0f, 0);
        // Comes before the sun's direction is read for the shader's light below.
        s.lighting->Update(0.0f);

        GfxClear(Packed(kBackground), true, true, true, 128);
        GfxSetCullMode(kCullBack);
        s.sky->Render(true);
        GfxSetEnabled(kRenderCapBlend, false);

        // Objects lit by the sun, leaves cut out; this program has no use
        // for normal maps, which the fixed stage would modulate the colour by.
        ReleaseModelNormalMaps();
        Matrix4 identity;
        Matrix4Identity(&identity);
        GfxSetWorldMatrix(&identity);
        m_lit.Use();
        const Vector3 d = s.lighting->sun.direction;
        const float light[3] = {d.x, d.y, d.z};
        const float colour[3] = {0.85f, 0.82f, 0.72f};
        const float ambient[3] = {0.62f, 0.62f, 0.6f};
        m_lit.SetUniform3fv("lightDir", light);
        m_lit.SetUniform3fv("lightColour", colour);
        m_lit.SetUniform3fv("ambient", ambient);
        m_lit.SetSampler("txtClr", 0);
        // Only stage 0 carries a texture for this program; emptying the others keeps one left from
        // an earlier draw out of the colour.
        for (int stage = 1; stage < 4; ++stage) GfxUnbindTexture(stage);
        GfxSetEnabled(kRenderCapAlphaTest, true);
        GfxSetAlphaFunc(kCompareGreater);
        // Texels with an alpha of 0.2 or less are dropped and write no depth either, so the ground
        // drawn later shows through the gaps between leaves.
        GfxSetAlphaRef(0.2f);
        // Soldiers are drawn whatever scenery says. The picture without shadows therefore contains
        // them too, and comparing it with a shadow mode leaves just the shadows.
        for (Model& m : s.world.soldiers) m.Draw(false);
        if (scenery) {
            for (Model& m : s.world.objects) m.Draw(false);
            for (Tree* tree : s.world.trees) tree->model.Draw(false);
        }
        GfxSetEnabled(kRenderCapAlphaTest, false);
        GfxUnbindShaderProgram();
        // The ground after the objects: what its programs leave set up on
        // the texture stages must not tint them.
        GfxSetCullMode(kCullBack);
        s.terrain->Render(false);
        GfxUnbindShaderProgram();
        for (int stage = 0; stage < 4; ++stage) GfxUnbindTexture(stage);

        // Shadows as the scene pass draws them: blending on.
        g_Settings.shadowMode = shadowMode;
        s.shadows->Update(0.0f);
        GfxSetEnabled(kRenderCapBlend, true);
        GfxSetBlendFunc(kBlendSrcAlpha, kBlendInvSrcAlpha);
        s.shadows->Render();
        GfxSetEnabled(kRenderCapBlend, false);
        GfxUnbindShaderProgram();
        for (int stage = 0; stage < 4; ++stage) GfxUnbindTexture(stage);
        g_Settings.shadowMode = 0;
    }

    ShaderProgram m_lit;
};

const Rect kScreen{0, 0, kScreenWidth, kScreenHeight};

TEST_F(ScatterVisualTest, TreesAndBouldersStandOnTheValleyFloor) {
    Scene& s = *g_scene;
    const Vector3 spot = OpenGrass(-120, -60);
    // The eye looks along the diagonal from inside the scattered area. With the spot at (-100,
    // -50), the eye is at (-130, -80) and the area runs from (-160, -110) to (40, 90).
    const Vector3 eye{spot.x - 30, spot.y - 30, spot.z + 9};
    const Vector3 target{spot.x + 40, spot.y + 40, spot.z};
    const ScatterArea area{{spot.x - 60, spot.y - 60, 0}, {spot.x + 140, spot.y + 140, 0}};
    // Seeded right before the scatter, so the layout does not depend on random numbers drawn
    // earlier.
    RandomSeed(2027);
    SceneryScatter scatter;
    scatter.Scatter(&s.world, 0.01f, 0.008f, 0.0f, &area);
    std::printf("scattered %zu trees and %zu boulders\n", s.world.trees.size(), s.world.objects.size());
    // Without these minimums the loops below could pass with nothing to look at.
    ASSERT_GT(s.world.trees.size(), 20u);
    ASSERT_GT(s.world.objects.size(), 10u);

    // Every tree on the ground at its spot, every boulder settled into it.
    for (Tree* tree : s.world.trees) {
        const Vector3 p = *tree->GetPosition();
        // A tree's position lies 0.1 above the ground: on ground at 5.0, z has to be within 0.01
        // of 5.1.
        EXPECT_NEAR(Ground(p.x, p.y) + 0.1f, p.z, 0.01f);
    }
    int k = 0;
    for (Model& boulder : s.world.objects) {
        const Vector3 p = boulder.GetRootNode()->position;
        // Reads the fifth character from the end of the path, which is the digit before a
        // four-character extension such as ".mbm". Digit 1 gives a probe of 1.0, digit 2 gives
        // 0.5. The first may thus sink up to 1.7 units into the ground, the second 0.85.
        const float probe = float(3 - (s.world.objectPaths[size_t(k++)].end()[-5] - '0')) * 0.5f;
        EXPECT_LE(p.z, Ground(p.x, p.y) + 0.01f);
        EXPECT_GE(p.z, Ground(p.x, p.y) - 1.7f * probe);
    }

    // The same view without and with the scenery; the pixels that differ are the trees and
    // boulders.
    DrawScene(eye, target, false, 0);
    const Frame bare = Grab("bare");
    DrawScene(eye, target, true, 0);
    const Frame f = Grab("scenery");
    ASSERT_TRUE(f.Valid());

    // On the screen, each near object in plain sight shows right above the
    // point where it meets the ground.
    auto standsThere = [&](const Vector3& base, const char* what) {
        // Returns false, without failing the test, for a point too near the screen's edge. True
        // means that the object was examined, even if the expectation below failed, so the
        // callers' counters count examined objects. The margins also keep the rectangle, 14 pixels
        // to each side and 14 up, inside both frames.
        const Vector3 at = Project(base);
        if (at.x < 20 || at.y < 30 || at.x > kScreenWidth - 20 || at.y > kScreenHeight - 10) return false;
        // A tilted trunk leans a little off its base point.
        const Rect above{int(at.x) - 14, int(at.y) - 14, 28, 12};
        // Counts differing pixels among the 336 of the rectangle; more than 30 have to differ.
        int changed = 0;
        for (int y = above.y; y < above.Bottom(); ++y)
            for (int x = above.x; x < above.Right(); ++x) changed += Near(bare.At(x, y), f.At(x, y), 10) ? 0 : 1;
        EXPECT_GT(changed, 30) << what << " at " << base.x << ", " << base.y << " (screen " << at.x << ", " << at.y
                               << ") is not drawn where it stands";
        return true;
    };
    // Works on its own copy of the list. Squared distances give the same order as real ones, so no
    // root is taken, and height is left out.
    auto nearest = [&](std::vector<Vector3> bases) {
        std::sort(bases.begin(), bases.end(), [&](const Vector3& a, const Vector3& b) {
            return (a.x - eye.x) * (a.x - eye.x) + (a.y - eye.y) * (a.y - eye.y) <
                   (b.x - eye.x) * (b.x - eye.x) + (b.y - eye.y) * (b.y - eye.y);
        });
        return bases;
    };
    std::vector<Vector3> treeBases, boulderBases;
    for (Tree* tree : s.world.trees) treeBases.push_back(*tree->GetPosition());
    for (Model& boulder : s.world.objects) {
        const Vector3 p = boulder.GetRootNode()->position;
        // A boulder's own position may lie below the surface, so its base is taken from the ground
        // height instead, slightly raised.
        boulderBases.push_back(Vector3{p.x, p.y, Ground(p.x, p.y) + 0.2f});
    }
    int checkedTrees = 0, checkedBoulders = 0;
    // Goes outwards from the eye until four trees have been examined. Hidden ones and ones off the
    // screen are passed over without counting.
    for (const Vector3& base : nearest(treeBases)) {
        if (checkedTrees == 4) break;
        // The sight line aims half a unit above the base, so the ground at the tree's foot does
        // not block it.
        if (!InSight(eye, Vector3{base.x, base.y, base.z + 0.5f})) continue;
        checkedTrees += standsThere(Vector3{base.x, base.y, base.z + 0.3f}, "tree") ? 1 : 0;
    }
    for (const Vector3& base : nearest(boulderBases)) {
        if (checkedBoulders == 4) break;
        if (!InSight(eye, Vector3{base.x, base.y, base.z + 0.3f})) continue;
        checkedBoulders += standsThere(base, "boulder") ? 1 : 0;
    }
    // Objects passed over cause no failure by themselves, so a minimum number must really have
    // been examined.
    EXPECT_GE(checkedTrees, 2);
    EXPECT_GE(checkedBoulders, 2);
    // A wood of green crowns rises from the ground.
    int changed = 0;
    for (int y = 0; y < kScreenHeight; ++y)
        for (int x = 0; x < kScreenWidth; ++x) changed += Near(bare.At(x, y), f.At(x, y), 10) ? 0 : 1;
    // More than a tenth of the screen has to change; at 800 x 600 that would be over 48000 pixels.
    EXPECT_GT(changed, kScreenWidth * kScreenHeight / 10) << "the scenery covers too little of the view";
}

TEST_F(ScatterVisualTest, SoldiersDarkenTheGroundBesideThemInEveryShadowMode) {
    Scene& s = *g_scene;
    // The scene is shared by the suite, so trees and boulders from another test may still be in
    // it. Boulders would also be drawn by RenderScene's shadow pass and spoil the comparison.
    s.world.ownedTrees.clear();
    s.world.trees.clear();
    s.world.objects.clear();
    s.world.objectPaths.clear();
    const Vector3 spot = OpenGrass(60, 40);
    // The first soldier stands exactly on the spot, and the check at the end of the mode loop
    // relies on that.
    const Vector3 places[] = {{0, 0, 0}, {2.5f, 1.0f, 0}, {-1.5f, 2.5f, 0}};
    for (const Vector3& offset : places) {
        s.world.soldiers.emplace_back();
        Model& soldier = s.world.soldiers.back();
        ASSERT_TRUE(soldier.Load(kSoldier, true, false, true)) << kSoldier;
        const float x = spot.x + offset.x, y = spot.y + offset.y;
        ScatterWorld::Place(soldier, Vector3{x, y, Ground(x, y)}, 0.7f);
    }
    const Vector3 eye{spot.x - 7, spot.y - 9, spot.z + 7};
    const Vector3 target{spot.x + 0.5f, spot.y + 1.0f, spot.z + 0.5f};

    // Has to come before the box is worked out: it sets the camera that Project uses and updates
    // the sun's direction.
    DrawScene(eye, target, false, 0);
    const Frame plain = Grab("no_shadows");
    // Where the soldiers and their shadows are: a box about the group on
    // the screen, grown toward where the sun throws the shadows.
    const Vector3 d = s.lighting->sun.direction;
    std::printf("sun direction %.2f %.2f %.2f\n", d.x, d.y, d.z);
    // The direction is the way the light travels, so a sun above the horizon has a negative z. The
    // limit also keeps the division below from growing: 2.0f / -d.z stays under 10.
    ASSERT_LT(d.z, -0.2f) << "the sun must be up";
    // Starts inside out, so the first projected point sets all four sides.
    int left = kScreenWidth, right = 0, top = kScreenHeight, bottom = 0;
    for (const Vector3& offset : places)
        for (float t : {0.0f, 1.0f}) {
            // With t at 0 the point is the soldier, with t at 1 the tip of the shadow. For a d.z
            // of -0.5 the reach is 4, so the tip lies 4 times d.x and d.y away.
            const float reach = t * 2.0f / -d.z;  // a 2-unit soldier's shadow length
            for (float h : {0.0f, 2.0f}) {
                const float x = spot.x + offset.x + d.x * reach, y = spot.y + offset.y + d.y * reach;
                // The height shrinks to nothing at the shadow's tip, which lies flat on the
                // ground; at the soldier it gives the feet and the head.
                const Vector3 p = Project(Vector3{x, y, Ground(x, y) + h * (1.0f - t)});
                left = std::min(left, int(p.x));
                right = std::max(right, int(p.x));
                top = std::min(top, int(p.y));
                bottom = std::max(bottom, int(p.y));
            }
        }
    // Leaves 40 pixels at the left, right and bottom and 30 at the top for the width of bodies and
    // shadows.
    const Rect group{left - 40, top - 30, right - left + 80, bottom - top + 70};

    const struct {
        int mode;
        const char* name;
        int least;  // pixels darkened at least this many
    } modes[] = {{1, "blob_shadows", 150}, {2, "node_shadows", 150}, {3, "volume_shadows", 300}};
    for (const auto& m : modes) {
        SCOPED_TRACE(m.name);
        // Same eye and target as the plain picture, so pixels can be compared one to one.
        DrawScene(eye, target, false, m.mode);
        const Frame f = Grab(m.name);
        ASSERT_TRUE(f.Valid());
        int darker = 0, darkerOutside = 0, brighter = 0;
        for (int y = 0; y < kScreenHeight; ++y)
            for (int x = 0; x < kScreenWidth; ++x) {
                const int change = Darkening(plain.At(x, y), f.At(x, y));
                const bool inside = x >= group.x && x < group.Right() && y >= group.y && y < group.Bottom();
                // Changes of 6 or less in either direction count as no change.
                if (change > 6) ++(inside ? darker : darkerOutside);
                if (change < -6) ++brighter;
            }
        std::printf("%s: %d pixels darker about the soldiers, %d elsewhere, %d brighter\n", m.name, darker,
                    darkerOutside, brighter);
        EXPECT_GT(darker, m.least) << "no shadow on the ground beside the soldiers";
        // The allowance grows with the shadow: with 500 darker pixels about the soldiers, fewer
        // than 70 may lie elsewhere.
        EXPECT_LT(darkerOutside, darker / 10 + 20) << "shadow far from the soldiers";
        EXPECT_LT(brighter, 20) << "a shadow brightened the picture";
        // The ground right beside the first soldier, on the sun's far side,
        // is darker than without the shadow.
        // Blobs lie under the feet: look just in front of them, toward the
        // camera. Volumes fall away from the sun.
        Vector3 toward{eye.x - spot.x, eye.y - spot.y, 0.0f};
        // The eye is 7 and 9 units away along the ground, so this length is about 11.4 and never
        // zero.
        const float flat = std::sqrt(toward.x * toward.x + toward.y * toward.y);
        toward = m.mode == 3 ? Vector3{d.x, d.y, 0.0f} : Vector3{toward.x / flat, toward.y / flat, 0.0f};
        // For volumes the direction is not of unit length, so the reach makes up for it: a
        // horizontal length of 0.8 gives 0.75, which lands 0.6 units from the soldier. The floor
        // of 0.2 keeps a sun nearly overhead from dividing by almost nothing. Blobs are checked
        // 0.3 units away, along a unit direction.
        const float reach = m.mode == 3 ? 0.6f / std::max(0.2f, std::sqrt(d.x * d.x + d.y * d.y)) : 0.3f;
        const Vector3 shade = Project(Vector3{spot.x + toward.x * reach, spot.y + toward.y * reach, spot.z + 0.05f});
        // The mean of a 6 x 6 square is compared rather than one pixel, so a single grass texel
        // does not decide the result.
        const Rect beside{int(shade.x) - 3, int(shade.y) - 3, 6, 6};
        EXPECT_LT(Luma(Mean(f, beside)), Luma(Mean(plain, beside)) - 3) << "the ground under the soldier is not darker";
    }
    // Leaves the shared world without soldiers, which DrawScene would otherwise put into each
    // later picture.
    s.world.soldiers.clear();
}

}  // namespace
