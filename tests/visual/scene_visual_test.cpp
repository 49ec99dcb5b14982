// Trees and particle effects through the real back end: a grove of
// procedural trees on open ground with far trees as billboards, then every
// kind of effect in flight (explosions of all variants, the explosion
// model, smoke, flame stream, burning ball, attached fire, trails, muzzle
// flash with tracers, ricochet sparks, lightning, a ground flash and a
// falling HUD icon). Each frame is saved; the checks are what anyone would
// see at once: trees standing on the ground, green crowns above brown
// trunks, impostors upright and cut out, each effect where it was started
// and in its own colour, an explosion bright.
#include <cmath>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "core/math/matrix.h"
#include "core/math/projection.h"
#include "core/math/random.h"
#include "core/settings/settings.h"
#include "gfx/camera/camera.h"
#include "gfx/camera/smooth_camera.h"
#include "gfx/models/model.h"
#include "gfx/models/model_node.h"
#include "platform/renderer.h"
#include "gfx/viewport.h"
#include "physics/collision_pools.h"
#include "scene/particles/particle_manager.h"
#include "scene/trees/tree.h"
#include "scene/trees/tree_billboards.h"
#include "scene/trees/tree_template.h"
#include "scene/visibility_updater.h"
#include "support/fake_scene_world.h"
#include "visual/visual_env.h"

namespace {

const char* const kLitProgram = "tests\\visual\\shaders\\visual_lit";
constexpr float kPi = 3.14159265f;
constexpr float kFrame = 1.0f / 30.0f;

// The sky's light on the impostors at noon: all of their own colour.
const Vector3 kNoonLight{1.0f, 1.0f, 1.0f};
const Rgb kSky{150, 185, 220};
const Rgb kGround{96, 112, 64};
const Rgb kDuskSky{28, 34, 52};
const Rgb kDuskGround{44, 50, 36};

// Pixel kinds.
bool Foliage(const Rgb& p) { return p.g * 20 >= p.r * 27 && p.g > p.b + 12 && p.g < 200; }
bool Bark(const Rgb& p) { return p.r > p.b + 12 && p.r >= p.g && Luma(p) < 150; }
bool Bright(const Rgb& p) { return Luma(p) > 200; }
bool Fiery(const Rgb& p) { return p.r > 150 && p.r > p.b + 60; }
bool Bluish(const Rgb& p) { return p.b > 120 && p.b > p.r + 40; }
bool Yellowish(const Rgb& p) { return p.r > 170 && p.g > 150 && p.b < p.g - 30; }
bool Greyish(const Rgb& p) {
    return Luma(p) > 70 && std::abs(p.r - p.g) < 25 && std::abs(p.g - p.b) < 30;
}

Rect Around(const Vector3& screen, int halfWidth, int halfHeight) {
    return Rect{int(screen.x) - halfWidth, int(screen.y) - halfHeight, 2 * halfWidth, 2 * halfHeight};
}

class SceneVisualTest : public VisualTest {
protected:
    void SetUp() override {
        VisualTest::SetUp();
        m_settings = g_Settings;
        // Fixed-function texturing of the tree parts: no normal map on
        // stage 1 to modulate the colour.
        g_Settings.shaderQuality = 1;
        g_Settings.treeBillboards = 1;
        CreateCollisionPools();
        LoadTreeTemplate();
        ASSERT_TRUE(m_lit.Load(kLitProgram, "")) << "the vertex-lit program does not compile";
        SetPerspective(0, 0, kScreenWidth, kScreenHeight, 1.0f, 2000.0f);
        m_camera = std::make_unique<SmoothCamera>();
    }
    void TearDown() override {
        m_manager.reset();
        m_visibility.reset();
        m_world.drawnTrees.clear();
        m_trees.clear();
        m_camera.reset();
        ReleaseTreeTemplate();
        DestroyCollisionPools();
        g_Settings = m_settings;
        VisualTest::TearDown();
    }

    void LookFrom(const Vector3& eye, const Vector3& target) {
        m_camera->SetPosition(eye, true);
        m_camera->SetTarget(target, true);
        m_camera->SetUp(Vector3{0, 0, 1}, true);
        m_camera->MakeCurrent(nullptr, false);
    }

    Vector3 Project(const Vector3& world) {
        Vector3 s{-1000, -1000, 0};
        WorldToScreen(&s, world);
        return s;
    }

    void Clear(const Rgb& colour) { GfxClear(Packed(colour), true, true, true, 128); }

    void DrawGround(const Rgb& colour) {
        GfxUnbindShaderProgram();
        for (int stage = 0; stage < 4; ++stage) GfxUnbindTexture(stage);
        Matrix4 identity;
        Matrix4Identity(&identity);
        GfxSetWorldMatrix(&identity);
        GfxSetCullMode(kCullNone);
        GfxSetEnabled(kRenderCapDepthTest, true);
        GfxSetEnabled(kRenderCapDepthWrite, true);
        GfxBegin(kPrimitiveTriangles);
        GfxColorPacked(Packed(colour));
        const float e = 1500.0f;
        const float corners[6][2] = {{-e, -e}, {e, -e}, {e, e}, {-e, -e}, {e, e}, {-e, e}};
        for (const auto& c : corners) GfxVertex3f(c[0], c[1], 0.0f);
        GfxEnd();
    }

    Tree* Plant(uint32_t seed, const Vector3& at) {
        RandomSeed(seed);
        m_trees.push_back(std::make_unique<Tree>());
        Tree* tree = m_trees.back().get();
        tree->SetPosition(&at);
        m_world.drawnTrees.push_back(tree);
        return tree;
    }

    // The trees drawn as models: lit per vertex, leaves cut out at alpha 0.2.
    void DrawTreeModels() {
        m_lit.Use();
        const float light[3] = {0.45f, 0.55f, -0.7f};
        const float colour[3] = {0.85f, 0.85f, 0.8f};
        const float ambient[3] = {0.35f, 0.37f, 0.4f};
        m_lit.SetUniform3fv("lightDir", light);
        m_lit.SetUniform3fv("lightColour", colour);
        m_lit.SetUniform3fv("ambient", ambient);
        m_lit.SetSampler("txtClr", 0);
        for (int stage = 1; stage < 4; ++stage) GfxUnbindTexture(stage);
        GfxSetCullMode(kCullBack);
        GfxSetEnabled(kRenderCapAlphaTest, true);
        GfxSetAlphaFunc(kCompareGreater);
        GfxSetAlphaRef(0.2f);
        for (Tree* tree : m_world.drawnTrees)
            if (tree->drawnAsModel) tree->model.Draw(false);
        GfxUnbindShaderProgram();
    }

    void StartParticles() {
        RandomSeed(2024);
        m_visibility = std::make_unique<VisibilityUpdater>(&m_world);
        m_visibility->AddFrustum();
        Matrix4 projection;
        GfxGetProjectionMatrix(&projection);
        m_visibility->BuildFrustum(&projection, 12500.0f, 2.0f, 0);
        m_world.visibility = m_visibility.get();
        m_manager = std::make_unique<ParticleManager>();
        m_manager->world = &m_world;
    }

    // The manager's pass as the scene pass runs it: depth test on, blending on.
    void DrawParticles() {
        GfxSetEnabled(kRenderCapAlphaTest, false);
        GfxSetEnabled(kRenderCapBlend, true);
        GfxSetBlendFunc(kBlendSrcAlpha, kBlendInvSrcAlpha);
        GfxSetEnabled(kRenderCapDepthTest, true);
        GfxSetEnabled(kRenderCapDepthWrite, true);
        m_manager->Render();
    }

    void Step(int frames, const std::function<void()>& eachFrame = nullptr) {
        for (int i = 0; i < frames; ++i) {
            if (eachFrame) eachFrame();
            m_manager->Update(kFrame);
        }
    }

    // One frame of an effect group: updates, draws on the dusk ground and
    // grabs it.
    Frame Shoot(const std::string& name) {
        Clear(kDuskSky);
        DrawGround(kDuskGround);
        DrawParticles();
        return Grab(name);
    }

    Settings m_settings{};
    ShaderProgram m_lit;
    FakeWorld m_world;
    std::list<std::unique_ptr<Tree>> m_trees;
    std::unique_ptr<SmoothCamera> m_camera;
    std::unique_ptr<VisibilityUpdater> m_visibility;
    std::unique_ptr<ParticleManager> m_manager;
};

TEST_F(SceneVisualTest, GroveOfTreesWithBillboardsBeyond) {
    LookFrom(Vector3{0, 0, 6}, Vector3{60, 0, 9});
    const Vector3 grove[] = {{42, -12, 0}, {48, 8, 0}, {58, -2, 0}, {66, 18, 0}, {70, -20, 0}, {80, 4, 0}};
    const Vector3 far[] = {{170, -60, 0}, {200, 20, 0}, {240, -10, 0}, {300, 70, 0}, {260, -110, 0}};
    uint32_t seed = 1;
    for (const Vector3& at : grove) Plant(seed++, at);
    for (const Vector3& at : far) Plant(seed++, at);
    TreeBillboards billboards(&m_world);
    billboards.Update();
    ASSERT_EQ(billboards.billboards.size(), 5u);
    ASSERT_TRUE(billboards.fading.empty());

    Clear(kSky);
    DrawGround(kGround);
    DrawTreeModels();
    const Frame modelsOnly = Grab("models");
    GfxSetEnabled(kRenderCapBlend, true);
    GfxSetBlendFunc(kBlendSrcAlpha, kBlendInvSrcAlpha);
    billboards.Render(false, kNoonLight);
    GfxUnbindShaderProgram();
    GfxSetEnabled(kRenderCapAlphaTest, false);
    const Frame f = Grab();
    ASSERT_TRUE(f.Valid());

    const Rect screen{0, 0, f.width, f.height};
    EXPECT_GT(Share(f, screen, Foliage), 0.08) << "green crowns";
    EXPECT_GT(Count(f, screen, Bark), 300) << "brown trunks";
    // The grove's crowns are above its trunks: foliage mostly in the top half.
    EXPECT_GT(Count(f, Rect{0, 0, f.width, f.height / 2}, Foliage),
              2 * Count(f, Rect{0, f.height / 2, f.width, f.height / 2}, Foliage));

    // Each near tree stands on the ground: bark right above its base point,
    // ground right below it.
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const Vector3 base = Project(grove[i]);
        EXPECT_GT(Count(f, Rect{int(base.x) - 8, int(base.y) - 14, 16, 10}, Bark), 8) << "trunk above the base";
        EXPECT_GT(Count(f, Rect{int(base.x) - 6, int(base.y) + 4, 12, 6}, NearTo(kGround, 40)), 40)
            << "ground below the base";
    }

    // The impostors: green, upright (the crown in the upper half of the
    // quad) and cut out (no box around them).
    for (const Vector3& at : far) {
        SCOPED_TRACE(at.x);
        const Vector3 top = Project(Vector3{at.x, at.y, 16.0f});
        const Vector3 bottom = Project(Vector3{at.x, at.y, 0.0f});
        const int height = int(bottom.y - top.y);
        ASSERT_GT(height, 12);
        const Rect upper{int(top.x) - height / 2, int(top.y), height, height / 2};
        const Rect lower{int(top.x) - height / 2, int(top.y) + height / 2, height, height / 2};
        EXPECT_GT(Count(f, upper, Foliage), height * height / 12);
        EXPECT_GT(Count(f, upper, Foliage), 3 * Count(f, lower, Foliage)) << "upside down?";
        // Beside the trunk at the foot of the quad nothing is drawn.
        for (int dx : {2, height - 3}) {
            const int x = lower.x + dx, y = lower.Bottom() - 3;
            EXPECT_TRUE(Near(f.At(x, y), modelsOnly.At(x, y), 6)) << "a box around the impostor at " << x << "," << y;
        }
    }
}

TEST_F(SceneVisualTest, AnImpostorAloneIsTheTreeTheRightWayRound) {
    // One billboard straight ahead, large: the impostor's crown reaches
    // about 1.4 times as far to its right as to its left.
    LookFrom(Vector3{0, 0, 8}, Vector3{130, 0, 8});
    const Vector3 at{130, 0, 0};
    Plant(3, at);
    TreeBillboards billboards(&m_world);
    billboards.Update();
    ASSERT_EQ(billboards.billboards.size(), 1u);
    Clear(kSky);
    DrawGround(kGround);
    GfxSetEnabled(kRenderCapBlend, true);
    GfxSetBlendFunc(kBlendSrcAlpha, kBlendInvSrcAlpha);
    billboards.Render(false, kNoonLight);
    GfxUnbindShaderProgram();
    const Frame f = Grab();
    const Vector3 top = Project(Vector3{at.x, at.y, 16.0f});
    const Vector3 bottom = Project(Vector3{at.x, at.y, 0.0f});
    const int height = int(bottom.y - top.y);
    ASSERT_GT(height, 50);
    const Rect left{int(top.x) - height / 2, int(top.y), height / 2, height / 2};
    const Rect right{int(top.x), int(top.y), height / 2, height / 2};
    EXPECT_GT(Count(f, right, Foliage), Count(f, left, Foliage) * 115 / 100) << "mirrored?";
    EXPECT_GT(Count(f, left, Foliage), height * height / 40);
    EXPECT_GT(Count(f, Rect{int(top.x) - 4, int(bottom.y) - height / 4, 8, height / 4 - 2}, Bark), 6)
        << "the trunk down the middle to the ground";
}

TEST_F(SceneVisualTest, ExplosionsOfEveryVariantAndTheExplosionModel) {
    LookFrom(Vector3{0, 0, 4}, Vector3{40, 0, 3});
    StartParticles();
    EmitterParams blast;
    blast.normal = Vector3{0, 0, 1};
    blast.position = Vector3{30, -11, 5};
    blast.variant = 0;
    ASSERT_NE(m_manager->CreateEmitter(kEmitterExplosion, &blast), nullptr);
    Step(4);
    blast.position = Vector3{30, 0, 5};
    blast.variant = 1;
    ASSERT_NE(m_manager->CreateEmitter(kEmitterExplosion, &blast), nullptr);
    blast.position = Vector3{30, 11, 0.2f};
    blast.variant = 2;
    ASSERT_NE(m_manager->CreateEmitter(kEmitterExplosion, &blast), nullptr);
    ASSERT_EQ(m_manager->bouncingFires.size(), 5u) << "variant 2 throws five burning balls";
    m_manager->AddModelEffect(Vector3{45, -4, 12});
    Step(4);
    const Frame f = Shoot("");

    const Vector3 fiery = Project(Vector3{30, -11, 5});
    const Vector3 energy = Project(Vector3{30, 0, 5});
    const Vector3 impact = Project(Vector3{30, 11, 1});
    const Rect fieryBox = Around(fiery, 60, 60);
    EXPECT_GT(Count(f, fieryBox, Bright), 300) << "the fiery blast is bright";
    EXPECT_GT(Luma(Mean(f, Around(fiery, 25, 25))), Luma(kDuskSky) + 80);
    EXPECT_GT(Count(f, fieryBox, Fiery), 200) << "and red-orange at its edges";
    EXPECT_GT(Count(f, Around(energy, 60, 60), Bluish), 300) << "the energy blast is blue";
    EXPECT_LT(Count(f, Around(energy, 60, 60), Fiery), Count(f, Around(energy, 60, 60), Bluish) / 4);
    EXPECT_GT(Count(f, Around(impact, 70, 40), Fiery), 200) << "the impact burst is red";
    // The model effect: a textured ball of fire up and to the left.
    const Vector3 ball = Project(Vector3{45, -4, 12});
    EXPECT_GT(Count(f, Around(ball, 20, 20), Fiery), 400) << "the explosion model";
    // Nothing but sky and ground far from every blast (top corners).
    EXPECT_TRUE(Near(f.At(5, 5), kDuskSky, 8));
    EXPECT_TRUE(Near(f.At(f.width - 5, 5), kDuskSky, 8));

    // Two seconds later variant 0's fire has burnt down to its smoke.
    Step(60);
    const Frame later = Shoot("smoke");
    EXPECT_LT(Count(later, fieryBox, Bright), Count(f, fieryBox, Bright) / 2);
}

TEST_F(SceneVisualTest, FireTrailsFlamesAndBurningBall) {
    LookFrom(Vector3{0, 0, 5}, Vector3{40, 0, 3});
    StartParticles();
    // A rocket's trail crossing from left to right, 35 away.
    EmitterParams trail;
    trail.position = Vector3{35, -14, 6};
    ParticleEmitter* rocket = m_manager->CreateEmitter(kEmitterTrail, &trail);
    ASSERT_NE(rocket, nullptr);
    // A flame thrower at the left, spraying to the right and away.
    EmitterParams nozzle;
    nozzle.position = Vector3{18, -8, 1.5f};
    auto* flame = static_cast<FlameStreamEmitter*>(m_manager->CreateEmitter(kEmitterFlameStream, &nozzle));
    ASSERT_NE(flame, nullptr);
    // A burning ball thrown up from the right.
    EmitterParams ballStart;
    ballStart.position = Vector3{30, 8, 0.5f};
    ballStart.velocity = Vector3{0.0f, -0.35f, 0.94f};
    ASSERT_NE(m_manager->CreateEmitter(kEmitterBouncingFire, &ballStart), nullptr);
    // A fire burning on a node (a limb at the far right).
    ModelNode* limb = AllocModelNode();
    ASSERT_NE(limb, nullptr);
    limb->SetPosition(Vector3{25, 9, 1}, true);
    EmitterParams fireStart;
    ParticleEmitter* fire = m_manager->CreateEmitter(kEmitterAttachedFire, &fireStart);
    ASSERT_NE(fire, nullptr);
    fire->AttachToNode(limb, Vector3{25, 9, 1.5f});
    int frame = 0;
    Step(24, [&] {
        rocket->position = Vector3{35, -14 + 1.2f * float(frame), 6 + 0.1f * float(frame)};
        flame->EmitParticle(Vector3{4.0f, 9.0f, 1.0f});
        ++frame;
    });
    const Frame f = Shoot("");
    fire->AttachToNode(nullptr, Vector3{0, 0, 0});
    FreeModelNode(limb);

    // The trail: flame puffs all along the rocket's path.
    for (int k : {1, 9, 17}) {
        const Vector3 at = Project(Vector3{35, -14 + 1.2f * float(k), 6 + 0.1f * float(k)});
        EXPECT_GT(Count(f, Around(at, 16, 16), Differs(kDuskSky, 30)), 12) << "puffs near " << at.x << "," << at.y;
    }
    // The flame stream: orange flames from the nozzle to the right.
    const Vector3 flames = Project(Vector3{20, -4, 2});
    EXPECT_GT(Count(f, Around(flames, 50, 35), Fiery), 300) << "the flame stream";
    // The burning ball and the fire on the limb: orange at the right.
    EXPECT_GT(Count(f, Rect{f.width / 2, 0, f.width / 2, f.height}, Fiery), 200);
    const Vector3 limbFire = Project(Vector3{25, 9, 2});
    EXPECT_GT(Count(f, Around(limbFire, 20, 25), Differs(kDuskGround, 40)), 40) << "the attached fire";
}

TEST_F(SceneVisualTest, GunfireSparksSmokeLightningAndAGroundFlash) {
    LookFrom(Vector3{0, 0, 4}, Vector3{40, 0, 3});
    StartParticles();
    // A machine gun at the left firing across the view; the bullets drag
    // their tracers along as projectiles do.
    EmitterParams gun;
    gun.position = Vector3{9, -3, 2};
    auto* muzzle = static_cast<MuzzleFlashEmitter*>(m_manager->CreateEmitter(kEmitterMuzzleFlash, &gun));
    ASSERT_NE(muzzle, nullptr);
    struct Bullet {
        Particle* streak;
        Vector3 velocity;
    };
    std::vector<Bullet> bullets;
    int frame = 0;
    // Smoke rising from a fire on the right; lightning around a box in the
    // middle; a ground flash and ricochets in front.
    OrientedBox box;
    box.centre = Vector3{26, 2, 3};
    box.axis[0] = Vector3{1, 0, 0};
    box.axis[1] = Vector3{0, 1, 0};
    box.axis[2] = Vector3{0, 0, 1};
    box.half[0] = box.half[1] = 0.6f;
    box.half[2] = 1.6f;
    EmitterParams hud;
    hud.position = Vector3{540, 400, 0};
    hud.normal = Vector3{-0.7f, -1.0f, 0};
    hud.gravity = -30.0f;
    hud.drag = -0.04f;
    hud.life = 3.0f;
    hud.image = "data\\ui\\mg.png";
    ASSERT_NE(m_manager->CreateEmitter(kEmitterHudSprite, &hud), nullptr);
    m_manager->AddGroundFlash(Vector3{26, -9, 0.05f});
    Step(45, [&] {
        if (frame % 3 == 0) {
            const Vector3 v{50.0f, 30.0f, 1.0f};
            bullets.push_back(Bullet{muzzle->EmitShot(v, nullptr), v});
        }
        for (Bullet& b : bullets) {
            b.streak->position.x += b.velocity.x * kFrame;
            b.streak->position.y += b.velocity.y * kFrame;
            b.streak->position.z += b.velocity.z * kFrame;
        }
        for (int puff = 0; puff < 3; ++puff) {
            const float drift = RandomUnit() - RandomUnit();
            const float size = 0.2f + 0.3f * RandomUnit();
            m_manager->AddSmokePuff(Vector3{40, -14, 0.5f}, Vector3{0.3f * drift, 0.4f * drift, 1.2f},
                                    Vector3{0.3f, 0.3f, 0.3f}, size);
        }
        m_manager->AddLightningBolts(box, 5, Vector3{0.35f, 0.55f, 1.0f}, 1.0f, 1.25f);
        if (frame % 6 == 0) {
            EmitterParams hit;
            hit.position = Vector3{20, 1, 0};
            hit.velocity = Vector3{0.7f, 0, -0.7f};
            hit.normal = Vector3{0, 0, 1};
            m_manager->CreateEmitter(kEmitterRicochet, &hit);
        }
        ++frame;
    });
    const Frame f = Shoot("effects");

    const Vector3 muzzlePoint = Project(gun.position);
    EXPECT_GT(Count(f, Around(muzzlePoint, 25, 25), Yellowish), 30) << "the muzzle flash";
    // Tracers: thin (0.04) streaks along the line of fire, away from the
    // gun; at this distance a pixel or less across.
    int streaksSeen = 0;
    for (float t : {0.5f, 0.7f, 0.9f}) {
        const Vector3 along = Project(Vector3{9 + 50 * t, -3 + 30 * t, 2 + t});
        streaksSeen += Count(f, Around(along, 30, 20), Differs(kDuskGround, 25)) > 4;
    }
    EXPECT_GE(streaksSeen, 2) << "tracers along the line of fire";
    // Smoke: grey puffs above the fire.
    const Vector3 smoke = Project(Vector3{40, -14, 4});
    EXPECT_GT(Count(f, Around(smoke, 30, 40), Greyish), 150) << "smoke";
    // Lightning: blue-white arcs around the box.
    const Vector3 arcs = Project(box.centre);
    EXPECT_GT(Count(f, Around(arcs, 30, 40), Bluish) + Count(f, Around(arcs, 30, 40), Bright), 60) << "lightning";
    // The ground flash: a bright pool on the ground.
    const Vector3 flash = Project(Vector3{26, -9, 0});
    EXPECT_GT(Luma(Mean(f, Around(flash, 20, 6))), Luma(kDuskGround) + 60) << "ground flash";
    // Ricochet sparks: yellow specks over the ground in front.
    const Vector3 ricochet = Project(Vector3{21, 1, 0.5f});
    EXPECT_GT(Count(f, Around(ricochet, 40, 30), Yellowish), 5) << "ricochet sparks";

    // The HUD icon, drawn by the HUD in screen space.
    SetFullScreenOrtho2D();
    GfxSetEnabled(kRenderCapDepthTest, false);
    GfxSetEnabled(kRenderCapBlend, true);
    GfxSetBlendFunc(kBlendSrcAlpha, kBlendInvSrcAlpha);
    const Frame& before = f;
    m_manager->RenderOverlayEmitters();
    const Frame withIcon = Grab("hud");
    const HudSpriteEmitter& icon = m_manager->hudSprites.front();
    const Particle* record = icon.live.front();
    const Vector3 iconAt{record->position.x, record->position.z, 0};
    int changed = 0;
    const Rect around = Around(iconAt, 24, 24);
    for (int y = around.y; y < around.Bottom(); ++y)
        for (int x = around.x; x < around.Right(); ++x) changed += !Near(before.At(x, y), withIcon.At(x, y), 12);
    EXPECT_GT(changed, 60) << "the falling HUD icon at " << ToString(around);
    EXPECT_LT(iconAt.x, 540.0f) << "thrown to the left";
}

}  // namespace
