// The world renderer's frame through the real back end: the sample valley
// with soldiers, a jeep, crates and rifles drawn through the render pools,
// a pond mirroring the sky from the reflection cube map, and the post
// effect (under-water waver, then screen static) replacing the scene pass.
// The checks are what a player would see: the models stand in the valley,
// the pond changes with the reflection, the wavering frame is still the
// same way up (sky at the top) on both back ends, static greys it out.
#include <cmath>
#include <memory>
#include <vector>

#include "core/math/matrix.h"
#include "core/math/random.h"
#include "core/settings/settings.h"
#include "gfx/camera/spring_camera.h"
#include "gfx/models/model.h"
#include "gfx/renderer.h"
#include "physics/collision_pools.h"
#include "scene/lighting_manager.h"
#include "scene/render/world_renderer.h"
#include "scene/terrain.h"
#include "scene/visibility_updater.h"
#include "support/fake_scene_world.h"
#include "visual/visual_env.h"

namespace {

const char* const kTerrain = "data\\models\\land\\greenvale.mbm";
const char* const kSoldier = "data\\models\\characters\\soldier.mbm";
const char* const kJeep = "data\\models\\vehicles\\jeep.mbm";
const char* const kCrate = "data\\models\\props\\crate.mbm";
const char* const kRifle = "data\\models\\weapons\\mg.mbm";
constexpr float kFar = 2500.0f;

bool Skyish(const Rgb& p) { return p.b > p.r + 15 && p.b >= p.g; }
int Changed(const Frame& a, const Frame& b, const Rect& area, int tolerance) {
    int n = 0;
    for (int y = area.y; y < area.Bottom(); ++y)
        for (int x = area.x; x < area.Right(); ++x) n += Near(a.At(x, y), b.At(x, y), tolerance) ? 0 : 1;
    return n;
}

const Rect kScreen{0, 0, kScreenWidth, kScreenHeight};
const Rect kTopBand{0, 0, kScreenWidth, 60};
const Rect kBottomBand{0, kScreenHeight - 80, kScreenWidth, 80};

class WorldRenderVisualTest : public VisualTest {
protected:
    void SetUp() override {
        VisualTest::SetUp();
        m_settings = g_Settings;
        g_Settings.shaderQuality = 2;
        g_Settings.terrainOption = 1;
        g_Settings.skyOption = 1;
        g_Settings.shadowMode = 0;
        g_Settings.reflectionMode = 2;
        g_Settings.postEffectOption = 1;
        g_Settings.treeBillboards = 0;
        CreateCollisionPools();
        RandomSeed(7);
        m_terrain = std::make_unique<Terrain>(&m_world);
        m_visibility = std::make_unique<VisibilityUpdater>(&m_world);
        for (int i = 0; i < 7; ++i) m_visibility->AddFrustum();
        m_world.visibility = m_visibility.get();
        m_world.terrain = m_terrain.get();
        m_terrain->SetVisibilityUpdater(m_visibility.get());
        ASSERT_TRUE(m_terrain->Load(kTerrain)) << "the sample terrain did not load";
        m_renderer = std::make_unique<WorldRenderer>(&m_world);
        m_renderer->StopThreads();
        m_world.lighting = m_renderer->lighting;
        m_renderer->LoadShaders();
        m_renderer->lighting->Update(0.0f);
    }
    void TearDown() override {
        m_renderer.reset();
        m_models.clear();
        m_visibility.reset();
        m_terrain.reset();
        DestroyCollisionPools();
        g_Settings = m_settings;
        VisualTest::TearDown();
    }

    Vector3 Ground(float x, float y, float lift = 0.0f) { return Vector3{x, y, m_terrain->SampleHeight(x, y) + lift}; }

    // A model instance standing at p, turned by yaw, as a source of a pool.
    void Place(const char* file, PoolSource source, const Vector3& p, float yaw) {
        m_models.push_back(std::make_unique<Model>());
        Model& model = *m_models.back();
        ASSERT_TRUE(model.Load(file, true, false, true)) << "cannot load " << file;
        ModelNode* root = model.GetRootNode();
        ASSERT_NE(root, nullptr);
        Matrix3 rotation;
        Matrix3FromAxisAngle(&rotation, Vector3{0.0f, 0.0f, 1.0f}, yaw);
        root->SetRotation(rotation, true);
        root->SetPosition(p, true);
        m_world.poolNodes[static_cast<int>(source)].push_back(root);
    }

    void Populate() {
        const Vector3 c = m_centre;
        for (int i = 0; i < 5; ++i)
            Place(kSoldier, PoolSource::Soldiers, Ground(c.x - 6.0f + 3.0f * i, c.y + 2.0f * (i % 2)), 0.4f * i);
        Place(kJeep, PoolSource::Vehicles, Ground(c.x + 4.0f, c.y + 12.0f), 0.7f);
        for (int i = 0; i < 4; ++i) Place(kCrate, PoolSource::Objects, Ground(c.x - 10.0f + 2.5f * i, c.y + 9.0f, 0.5f), 0.3f * i);
        Place(kRifle, PoolSource::Weapons, Ground(c.x + 9.0f, c.y + 4.0f, 0.3f), 1.2f);
        m_renderer->RebuildPoolsNow(kPoolAll);
    }

    void AddPond() {
        const Vector3 c = Ground(m_centre.x, m_centre.y + 30.0f);
        const float z = c.z + 0.6f, e = 9.0f;
        m_world.water.push_back(
            SceneWaterQuad{{{c.x - e, c.y - e, z}, {c.x + e, c.y - e, z}, {c.x + e, c.y + e, z}, {c.x - e, c.y + e, z}}});
    }

    // One frame as the screens draw it: the pre-draw hook, then the draw hook.
    void DrawFrame() {
        SpringCamera camera(m_eye, m_target, Vector3{0, 0, 1});
        m_world.viewer = m_eye;
        SetPerspective(0, 0, kScreenWidth, kScreenHeight, 1.0f, kFar);
        camera.MakeCurrent(nullptr, false);
        m_renderer->PreRender(0);
        ClearScreen();
        SetPerspective(0, 0, kScreenWidth, kScreenHeight, 1.0f, kFar);
        Matrix4 projection;
        GfxGetProjectionMatrix(&projection);
        m_visibility->SetCurrentSlot(0);
        m_visibility->BuildFrustum(&projection, kFar, 2.0f, 0);
        camera.MakeCurrent(nullptr, false);
        m_renderer->RenderScene(0, false, false);
        GfxUnbindShaderProgram();
        for (int stage = 0; stage < 4; ++stage) GfxUnbindTexture(stage);
        GfxSetEnabled(kRenderCapBlend, false);
    }

    void Look(const Vector3& eye, const Vector3& target) {
        m_eye = eye;
        m_target = target;
    }

    Settings m_settings{};
    FakeWorld m_world;
    std::unique_ptr<Terrain> m_terrain;
    std::unique_ptr<VisibilityUpdater> m_visibility;
    std::unique_ptr<WorldRenderer> m_renderer;
    std::vector<std::unique_ptr<Model>> m_models;
    Vector3 m_centre{-120.0f, -60.0f, 0.0f};
    Vector3 m_eye, m_target;
};

TEST_F(WorldRenderVisualTest, ModelsDrawnThroughThePools) {
    std::printf("object shader %s (level %d), reflective %s (level %d), post effect %s\n",
                m_renderer->objectShaderBase.c_str(), m_renderer->objectShaderLevel,
                m_renderer->reflectiveShaderBase.c_str(), m_renderer->reflectiveShaderLevel,
                m_renderer->postAvailable ? "available" : "not available");
    if (!BackEndIsD3D9()) {
        EXPECT_EQ(m_renderer->objectShaderLevel, 2);
        EXPECT_TRUE(m_renderer->reflectionAvailable);
        EXPECT_TRUE(m_renderer->postAvailable);
    }
    Look(Ground(m_centre.x, m_centre.y - 22.0f, 5.0f), Ground(m_centre.x, m_centre.y + 6.0f, 1.0f));
    DrawFrame();
    const Frame bare = Grab("bare");
    Populate();
    DrawFrame();
    const Frame pooled = Grab("pools");
    // Every instance is one draw call per mesh part it has.
    size_t instances = m_renderer->GetActiveSoldierPool()->InstanceCount() + m_renderer->vehiclePool.InstanceCount() +
                       m_renderer->objectPool.InstanceCount() + m_renderer->weaponPool.InstanceCount();
    EXPECT_EQ(static_cast<size_t>(m_renderer->poolDrawCalls), instances);
    EXPECT_GT(m_renderer->GetActiveSoldierPool()->entries.size(), 0u);
    // The models stand in the middle of the picture, over the ground.
    const Rect middle{kScreenWidth / 6, kScreenHeight / 4, kScreenWidth * 2 / 3, kScreenHeight / 2};
    const int changed = Changed(bare, pooled, middle, 20);
    EXPECT_GT(changed, middle.w * middle.h / 60) << "the pooled models are not drawn";
    EXPECT_LT(Changed(bare, pooled, kTopBand, 20), kTopBand.w * kTopBand.h / 50) << "models in the sky";
}

TEST_F(WorldRenderVisualTest, PondMirrorsTheSky) {
    AddPond();
    Look(Ground(m_centre.x, m_centre.y + 6.0f, 6.0f), Ground(m_centre.x, m_centre.y + 30.0f, 0.0f));
    g_Settings.reflectionMode = 0;
    m_renderer->LoadShaders();
    DrawFrame();
    const Frame plain = Grab("pond_plain");
    g_Settings.reflectionMode = 2;
    m_renderer->LoadShaders();
    if (!m_renderer->reflectionAvailable) {
        ASSERT_TRUE(BackEndIsD3D9() && RunningUnderWine()) << "no reflective shader on this back end";
        GTEST_SKIP() << "the reflective pixel programs do not compile under Wine's HLSL compiler";
    }
    DrawFrame();
    const Frame mirrored = Grab("pond_reflection");
    const Rect pond{kScreenWidth / 4, kScreenHeight / 3, kScreenWidth / 2, kScreenHeight / 2};
    const Rgb a = Mean(plain, pond), b = Mean(mirrored, pond);
    EXPECT_GT(Changed(plain, mirrored, pond, 10), pond.w * pond.h / 10)
        << "the reflection does not change the pond: " << ToString(a) << " vs " << ToString(b);
    // The sky it mirrors is blue: the pond turns bluer, not darker.
    EXPECT_GT(b.b - b.r, a.b - a.r) << ToString(a) << " vs " << ToString(b);
}

TEST_F(WorldRenderVisualTest, PostEffectWaversAndShowsStaticTheSameWayUp) {
    Populate();
    Look(Ground(m_centre.x, m_centre.y - 22.0f, 5.0f), Ground(m_centre.x, m_centre.y + 30.0f, 10.0f));
    DrawFrame();
    const Frame normal = Grab("post_off");
    if (!m_renderer->postAvailable) {
        ASSERT_TRUE(BackEndIsD3D9() && RunningUnderWine()) << "no post effect on this back end";
        GTEST_SKIP() << "the post-effect pixel program does not compile under Wine's HLSL compiler";
    }
    ASSERT_GT(Share(normal, kTopBand, Skyish), 0.8) << "the view must show sky at the top";

    // Under water: the waver only.
    m_renderer->SetWaverTarget(0.5f);
    for (int i = 0; i < 60; ++i) m_renderer->Update(1.0f / 60.0f);
    ASSERT_TRUE(m_renderer->postActive);
    DrawFrame();
    const Frame waver = Grab("post_waver");
    EXPECT_GT(Share(waver, kTopBand, Skyish), 0.7) << "the post effect turned the frame over";
    EXPECT_LT(Share(waver, kBottomBand, Skyish), 0.1) << "sky at the bottom of the post frame";
    const int moved = Changed(normal, waver, kScreen, 12);
    EXPECT_GT(moved, kScreenWidth * kScreenHeight / 100) << "the waver changes nothing";
    EXPECT_LT(Luma(Mean(waver, kScreen)) - Luma(Mean(normal, kScreen)), 20);

    // Hurt: static over the frame.
    m_renderer->SetWaverTarget(0.0f);
    m_renderer->waver = 0.0f;
    m_renderer->AddStatic(0.9f);
    m_renderer->Update(0.0f);
    DrawFrame();
    const Frame noisy = Grab("post_static");
    EXPECT_GT(Changed(normal, noisy, kScreen, 25), kScreenWidth * kScreenHeight / 3) << "no static";
    EXPECT_GT(Changed(normal, noisy, kTopBand, 25), kTopBand.w * kTopBand.h / 2) << "no static over the sky";
    EXPECT_LT(Mean(noisy, kTopBand).b - Mean(noisy, kTopBand).r, Mean(normal, kTopBand).b - Mean(normal, kTopBand).r)
        << "the static does not grey the sky";
}

}  // namespace
