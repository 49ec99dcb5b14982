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
#include "core/math/projection.h"
#include "core/math/random.h"
#include "core/settings/settings.h"
#include "gfx/camera/spring_camera.h"
#include "gfx/models/model.h"
#include "platform/renderer.h"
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
// Blue minus red over the area, unrounded: the reflection shifts it by
// less than one level, which whole-level means can round away.
double MeanBlueOverRed(const Frame& f, const Rect& area) {
    long sum = 0;
    for (int y = area.y; y < area.Bottom(); ++y)
        for (int x = area.x; x < area.Right(); ++x) sum += f.At(x, y).b - f.At(x, y).r;
    return double(sum) / double(long(area.w) * area.h);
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

// Without a lit point light the frame is drawn with the programs that
// leave the point lights out: it must be the frame the full programs draw
// when their lights add nothing (a light too far away to show), and a near
// light must still light the scene.
TEST_F(WorldRenderVisualTest, FramesWithoutPointLightsLookTheSameAsWithAnUnseenOne) {
    if (m_renderer->objectShaderLevel < 1 && m_terrain->groundShaderLevel < 1) {
        ASSERT_TRUE(BackEndIsD3D9() && RunningUnderWine()) << "no program with point lights";
        GTEST_SKIP() << "the programs with point lights do not compile under Wine's HLSL compiler";
    }
    Populate();
    Look(Ground(m_centre.x, m_centre.y - 22.0f, 5.0f), Ground(m_centre.x, m_centre.y + 6.0f, 1.0f));
    LightingManager& lighting = *m_renderer->lighting;
    ASSERT_FALSE(lighting.AnyPointLightLit());
    DrawFrame();
    const Frame unlit = Grab("no_point_light");

    PointLight* light = lighting.AddSteadyLight(Vector3{m_centre.x, m_centre.y, 50000.0f}, Vector3{4.0f, 3.0f, 1.0f});
    lighting.Update(0.0f);
    ASSERT_TRUE(lighting.AnyPointLightLit());
    DrawFrame();
    const Frame unseen = Grab("unseen_point_light");
    // A rounding step here and there at most.
    EXPECT_EQ(Changed(unlit, unseen, kScreen, 1), 0) << "the frame without point lights differs";

    light->position = Ground(m_centre.x, m_centre.y + 1.0f, 2.5f);
    lighting.Update(0.0f);
    DrawFrame();
    const Frame lit = Grab("near_point_light");
    const Rect middle{kScreenWidth / 6, kScreenHeight / 4, kScreenWidth * 2 / 3, kScreenHeight / 2};
    EXPECT_GT(Changed(unlit, lit, middle, 20), middle.w * middle.h / 50) << "the near light lights nothing";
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
    EXPECT_GT(MeanBlueOverRed(mirrored, pond), MeanBlueOverRed(plain, pond)) << ToString(a) << " vs " << ToString(b);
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

namespace {

Vector3 Plus(const Vector3& a, const Vector3& b) { return Vector3{a.x + b.x, a.y + b.y, a.z + b.z}; }
Vector3 Times(const Vector3& a, float k) { return Vector3{a.x * k, a.y * k, a.z * k}; }
Vector3 Unit(const Vector3& a) {
    const float length = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
    return length > 0.0f ? Times(a, 1.0f / length) : a;
}
Vector3 Cross(const Vector3& a, const Vector3& b) {
    return Vector3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// The machine gun's olive receiver cover: the middle of its top face, in
// the model's own frame.
const Vector3 kCoverTop{0.11f, 0.0f, 0.26f};
// The machine gun's olive and the water's teal, lit: what a player sees of
// each whatever the shading path.
bool OliveLit(const Rgb& p) { return p.g > p.b + 12 && p.r > p.b + 8 && p.g >= p.r; }

Rect Centred(const Vector3& screen, int w, int h) { return Rect{int(screen.x) - w / 2, int(screen.y) - h / 2, w, h}; }

class HeldWeaponVisualTest : public WorldRenderVisualTest {
protected:
    // The held machine gun where the first-person view puts it: 0.35 to
    // the right, 0.85 down and 1.7 ahead of the eye, along the line to the
    // view's target, rolled by 0.1 and turned by 0.14.
    ModelNode* HoldWeapon() {
        const Vector3 forward = Unit(Vector3{m_target.x - m_eye.x, m_target.y - m_eye.y, m_target.z - m_eye.z});
        const Vector3 right = Unit(Vector3{-forward.y, forward.x, 0.0f});
        Vector3 up = Cross(right, forward);
        if (up.z < 0.0f) up = Times(up, -1.0f);
        const Vector3 w = Plus(Plus(Plus(m_eye, Times(right, 0.35f)), Times(up, -0.85f)), Times(forward, 1.7f));
        const Vector3 x = Unit(Vector3{m_target.x - w.x, m_target.y - w.y, m_target.z - w.z});
        const Vector3 y = Unit(Vector3{-x.y, x.x, 0.0f});
        const Vector3 z = Cross(x, y);
        const float a = 0.1f, b = 0.14f;
        const Vector3 y1 = Plus(Times(y, std::cos(a)), Times(z, std::sin(a)));
        const Vector3 z1 = Plus(Times(z, std::cos(a)), Times(y, -std::sin(a)));
        const Vector3 x2 = Plus(Times(x, std::cos(b)), Times(y1, std::sin(b)));
        const Vector3 y2 = Plus(Times(y1, std::cos(b)), Times(x, -std::sin(b)));
        const Matrix4 m{{x2.x, y2.x, z1.x, w.x, x2.y, y2.y, z1.y, w.y, x2.z, y2.z, z1.z, w.z, 0.0f, 0.0f, 0.0f, 1.0f}};
        m_models.push_back(std::make_unique<Model>());
        Model& model = *m_models.back();
        if (!model.Load(kRifle, true, false, true) || !model.GetRootNode()) return nullptr;
        ModelNode* root = model.GetRootNode();
        root->SetTransform(m, true);
        m_world.poolNodes[static_cast<int>(PoolSource::Weapons)].push_back(root);
        m_renderer->RebuildPoolsNow(kPoolAll);
        return root;
    }

    // The frame at one shader quality and reflection mode.
    Frame DrawAt(int quality, int reflection, const std::string& suffix) {
        g_Settings.shaderQuality = quality;
        g_Settings.reflectionMode = reflection;
        m_renderer->LoadShaders();
        m_renderer->lighting->Update(0.0f);
        DrawFrame();
        std::printf("%s: object shader %s, reflective %s\n", suffix.c_str(), m_renderer->objectShaderBase.c_str(),
                    m_renderer->reflectiveShaderBase.c_str());
        return Grab(suffix);
    }

    bool ToScreen(const Vector3& world, Vector3* screen) {
        SpringCamera camera(m_eye, m_target, Vector3{0, 0, 1});
        SetPerspective(0, 0, kScreenWidth, kScreenHeight, 1.0f, kFar);
        camera.MakeCurrent(nullptr, false);
        return WorldToScreen(screen, world);
    }
};

// The first-person weapon and a pond, as a player sees them in play. Both
// back ends draw them through the same object shaders, so they must come
// out in the same colours: the frames of both programs are compared region
// by region (tests/visual/backends_agree.py). The lowest quality without
// reflections is what the Direct3D program draws under Wine, whose HLSL
// compiler builds no textured pixel program; the game's own settings are
// compared wherever the Direct3D program has its reflective shader.
TEST_F(HeldWeaponVisualTest, TheHeldWeaponAndThePondKeepTheirColours) {
    Look(Ground(m_centre.x, m_centre.y + 16.0f, 2.2f), Ground(m_centre.x, m_centre.y + 30.0f, 0.0f));
    const Frame ground = DrawAt(0, 0, "ground");
    AddPond();
    ModelNode* weapon = HoldWeapon();
    ASSERT_NE(weapon, nullptr) << "cannot load " << kRifle;

    Vector3 coverWorld, cover, pondCentre;
    Matrix4TransformPoint(&coverWorld, weapon->GetWorldMatrix(), kCoverTop);
    ASSERT_TRUE(ToScreen(coverWorld, &cover));
    const SceneWaterQuad& quad = m_world.water.front();
    ASSERT_TRUE(ToScreen(Vector3{(quad.corners[0].x + quad.corners[2].x) / 2, (quad.corners[0].y + quad.corners[2].y) / 2,
                                 quad.corners[0].z},
                         &pondCentre));
    const Rect coverArea = Centred(cover, 6, 6), pondArea = Centred(pondCentre, 60, 10);
    const Rect lowerHalf{0, kScreenHeight / 2, kScreenWidth, kScreenHeight / 2};
    ASSERT_TRUE(lowerHalf.Contains(coverArea.x, coverArea.y))
        << "the held weapon is not in the lower half: " << ToString(coverArea);
    ASSERT_TRUE(kScreen.Contains(pondArea.x, pondArea.y) && kScreen.Contains(pondArea.Right(), pondArea.Bottom()))
        << "the pond is not in view: " << ToString(pondArea);

    const Frame common = DrawAt(0, 0, "common");
    const Rgb olive = Mean(common, coverArea), pond = Mean(common, pondArea), bare = Mean(ground, pondArea);
    EXPECT_TRUE(OliveLit(olive)) << "the weapon's cover is not olive: " << ToString(olive);
    // Half the water's teal over the grass: bluer, not greener.
    EXPECT_GT(pond.b - bare.b, 15) << "pond " << ToString(pond) << " over grass " << ToString(bare);
    EXPECT_LT(pond.g - pond.b, bare.g - bare.b - 30) << "pond " << ToString(pond) << " over grass " << ToString(bare);
    SaveComparedRegions("common", {{"weapon", coverArea, 10}, {"pond", pondArea, 10}});

    const Frame game = DrawAt(2, 2, "game");
    if (!m_renderer->reflectionAvailable) {
        ASSERT_TRUE(BackEndIsD3D9() && RunningUnderWine()) << "no reflective shader on this back end";
        std::printf("the game's settings are not compared: no reflective pixel program under Wine\n");
        return;
    }
    // The reflective shader mirrors the sky's blue in the gun's metal; in
    // the noon sun it is no darker than the lowest quality's lighting (the
    // gun has no normal map, and must not be lit as if it had a black one).
    const Rgb mirrored = Mean(game, coverArea);
    EXPECT_GT(mirrored.b - mirrored.r, olive.b - olive.r) << ToString(olive) << " vs " << ToString(mirrored);
    EXPECT_GE(Luma(mirrored), Luma(olive) - 8) << ToString(olive) << " vs " << ToString(mirrored);
    SaveComparedRegions("game", {{"weapon", coverArea, 14}, {"pond", pondArea, 14}});
}

}  // namespace
