// The sample battlefield as a player sees it: sky, sun, clouds, lit ground
// and grass at noon, and the same place at night, through the renderer's
// real shaders (or, where the back end cannot compile them, the fallbacks
// the terrain and sky choose).
#include <cmath>
#include <memory>

#include "core/math/matrix.h"
#include "core/math/random.h"
#include "core/settings/settings.h"
#include "gfx/camera/camera.h"
#include "gfx/camera/spring_camera.h"
#include "platform/renderer.h"
#include "physics/collision_pools.h"
#include "scene/lighting_manager.h"
#include "scene/sky.h"
#include "scene/terrain.h"
#include "scene/visibility_updater.h"
#include "support/fake_scene_world.h"
#include "visual/visual_env.h"

namespace {

const char* const kTerrain = "data\\models\\land\\greenvale.mbm";
constexpr float kNoon = 0.5f;
constexpr float kMidnight = 0.0f;

struct Scene {
    FakeWorld world;
    std::unique_ptr<Terrain> terrain;
    std::unique_ptr<LightingManager> lighting;
    std::unique_ptr<Sky> sky;
    std::unique_ptr<VisibilityUpdater> visibility;
};

Scene* g_scene = nullptr;
Settings g_savedSettings;

bool Skyish(const Rgb& p) { return p.b > p.r + 15 && p.b >= p.g; }
// The sun's disc: white-hot with a warm cast.
bool Sunlit(const Rgb& p) { return p.r > 235 && p.g > 200 && p.r - p.b > 15; }
bool Greenish(const Rgb& p) { return p.g > p.r + 8 && p.g > p.b + 8; }

class TerrainVisualTest : public VisualTest {
protected:
    static void SetUpTestSuite() {
        g_savedSettings = g_Settings;
        g_Settings.shaderQuality = 2;
        g_Settings.terrainOption = 1;
        g_Settings.skyOption = 1;
        g_Settings.shadowMode = 0;
        CreateCollisionPools();
        RandomSeed(1);
        g_scene = new Scene;
        g_scene->terrain = std::make_unique<Terrain>(&g_scene->world);
        g_scene->lighting = std::make_unique<LightingManager>(&g_scene->world);
        g_scene->world.terrain = g_scene->terrain.get();
        g_scene->world.lighting = g_scene->lighting.get();
        g_scene->sky = std::make_unique<Sky>(g_scene->lighting.get());
        g_scene->visibility = std::make_unique<VisibilityUpdater>(&g_scene->world);
        for (int i = 0; i < 7; ++i) g_scene->visibility->AddFrustum();
        g_scene->terrain->SetVisibilityUpdater(g_scene->visibility.get());
        g_scene->terrain->Load(kTerrain);
        // A build draws random numbers (the model's id) that a load from
        // the caches does not: the same meadow either way.
        RandomSeed(1);
        g_scene->terrain->ScatterGrass();
    }
    static void TearDownTestSuite() {
        delete g_scene;
        g_scene = nullptr;
        DestroyCollisionPools();
        g_Settings = g_savedSettings;
    }

    void SetUp() override {
        VisualTest::SetUp();
        ASSERT_NE(g_scene, nullptr);
        ASSERT_TRUE(g_scene->terrain->HasSegments()) << "the sample terrain did not load: " << kTerrain;
    }

    // What this back end draws with: the real programs where they compile,
    // the fallbacks the terrain and sky choose where they do not.
    static void ReportPrograms() {
        const Scene& s = *g_scene;
        const int level = s.terrain->groundShaderLevel;
        const char* clouds = s.sky->cloudFullShader.IsLoaded()   ? "cloud_full"
                             : s.sky->cloudPartShader.IsLoaded() ? "cloud_part"
                                                                 : "cloud_bad";
        std::printf("ground program level %d, clouds %s, grass %s, dome %s, billboards %s\n", level, clouds,
                    s.terrain->grassShader.IsLoaded() ? "grass_full" : "none",
                    s.sky->skyShader.IsLoaded() ? "skyBG" : "none",
                    s.sky->billboardShader.IsLoaded() ? "billboard" : "none");
        // The vertex programs every back end must run.
        EXPECT_TRUE(s.terrain->grassShader.IsLoaded());
        EXPECT_TRUE(s.sky->skyShader.IsLoaded());
        EXPECT_TRUE(s.sky->cloudBadShader.IsLoaded());
        EXPECT_TRUE(s.sky->billboardShader.IsLoaded());
        EXPECT_TRUE(s.terrain->texturesLoaded);
        if (!BackEndIsD3D9()) {
            // GLSL: the bump-mapped ground and the procedural clouds.
            EXPECT_EQ(level, 2);
            EXPECT_TRUE(s.sky->cloudFullShader.IsLoaded());
        } else if (RunningUnderWine()) {
            // Wine's HLSL compiler builds no pixel program of these: the
            // per-vertex ground and the image clouds stand in.
            EXPECT_EQ(level, 0);
            EXPECT_FALSE(s.sky->cloudFullShader.IsLoaded() || s.sky->cloudPartShader.IsLoaded());
        }
    }

    // A spot on grass near (x, y), the eye `height` above it.
    static Vector3 GrassSpot(float x, float y, float height) {
        const Terrain& t = *g_scene->terrain;
        for (float r = 0; r < 60; r += 2)
            for (float a = 0; a < 6.28f; a += 0.3f) {
                const float px = x + r * std::cos(a), py = y + r * std::sin(a);
                const float m = t.SampleGroundMaterial(px, py);
                if (m >= 0.3f && m <= 0.45f) return Vector3{px, py, t.SampleHeight(px, py) + height};
            }
        return Vector3{x, y, t.SampleHeight(x, y) + height};
    }

    // One scene pass: sky, terrain, then (when asked) the grass.
    void DrawScene(const Vector3& eye, const Vector3& target, const Vector3& up, float timeOfDay, bool grass) {
        Scene& s = *g_scene;
        s.world.timeOfDay = timeOfDay;
        s.world.viewer = eye;
        SpringCamera camera(eye, target, up);
        SetPerspective(0, 0, kScreenWidth, kScreenHeight, 1.0f, 12500.0f);
        camera.MakeCurrent(nullptr, false);
        Matrix4 projection;
        GfxGetProjectionMatrix(&projection);
        s.visibility->SetCurrentSlot(0);
        s.visibility->BuildFrustum(&projection, 12500.0f, 2.0f, 0);
        s.lighting->Update(0.0f);
        // Bring the grass about the camera in, as a second of play would.
        for (int i = 0; i < 4; ++i) s.terrain->Update(1.0f);

        ClearScreen();
        GfxSetCullMode(kCullBack);
        s.sky->Render(true);
        GfxSetEnabled(kRenderCapBlend, false);
        GfxSetCullMode(kCullBack);
        s.terrain->Render(false);
        if (grass) {
            GfxSetEnabled(kRenderCapBlend, true);
            GfxSetBlendFunc(kBlendSrcAlpha, kBlendInvSrcAlpha);
            GfxSetEnabled(kRenderCapDepthWrite, false);
            s.terrain->RenderGrass();
            GfxSetEnabled(kRenderCapDepthWrite, true);
            GfxSetEnabled(kRenderCapBlend, false);
        }
        GfxUnbindShaderProgram();
        for (int stage = 0; stage < 4; ++stage) GfxUnbindTexture(stage);
        // Cameras made here end with the call: none stays current.
    }
};

const Rect kTopBand{0, 0, kScreenWidth, 70};
const Rect kBottomBand{0, kScreenHeight - 90, kScreenWidth, 90};
const Rect kLowerHalf{0, kScreenHeight / 2, kScreenWidth, kScreenHeight / 2};
const Rect kScreen{0, 0, kScreenWidth, kScreenHeight};

TEST_F(TerrainVisualTest, NoonAndNightAcrossTheValley) {
    // From the foot of the western hills, east across the river valley
    // toward the ridge.
    const Vector3 eye = GrassSpot(-150, -80, 3.0f);
    const Vector3 target{150, 0, eye.z - 12};
    const Vector3 up{0, 0, 1};
    ReportPrograms();

    DrawScene(eye, target, up, kNoon, false);
    const Frame bare = Grab("noon_no_grass");
    DrawScene(eye, target, up, kNoon, true);
    const Frame noon = Grab("noon");

    // Sky above the horizon, ground below.
    EXPECT_GT(Share(noon, kTopBand, Skyish), 0.8) << "no daylight sky at the top: " << ToString(Mean(noon, kTopBand));
    EXPECT_LT(Share(noon, kBottomBand, Skyish), 0.1) << "sky at the bottom";
    EXPECT_EQ(Count(noon, kScreen, NearTo(kBackground, 3)), 0) << "pixels left uncleared: the sky must cover all";
    const Rgb ground = Mean(noon, kBottomBand);
    EXPECT_GT(Luma(ground), 70) << "the ground is not lit: " << ToString(ground);
    // The grass: tufts change the near ground, and they are green.
    int changed = 0, green = 0;
    for (int y = kLowerHalf.y; y < kLowerHalf.Bottom(); ++y)
        for (int x = 0; x < kScreenWidth; ++x) {
            const Rgb a = bare.At(x, y), b = noon.At(x, y);
            if (Near(a, b, 12)) continue;
            ++changed;
            green += Greenish(b) ? 1 : 0;
        }
    EXPECT_GT(changed, kScreenWidth * kScreenHeight / 2 / 50) << "no grass near the camera";
    EXPECT_GT(green, changed / 2) << "the grass is not green";

    DrawScene(eye, target, up, kMidnight, true);
    const Frame night = Grab("night");
    const int dayLuma = Luma(Mean(noon, kScreen)), nightLuma = Luma(Mean(night, kScreen));
    EXPECT_LT(nightLuma * 2, dayLuma) << "night " << nightLuma << " against day " << dayLuma;
    EXPECT_LT(Luma(Mean(night, kTopBand)), 40) << "the night sky is not dark";
    // The ground is still there by moonlight: darker than by day, but not black.
    EXPECT_GT(Luma(Mean(night, kBottomBand)), 3);
    EXPECT_LT(Luma(Mean(night, kBottomBand)) * 2, Luma(ground));
}

TEST_F(TerrainVisualTest, TheSunStandsOverheadAtNoon) {
    // Looking up, 80 degrees above the northern horizon.
    const Vector3 eye = GrassSpot(-150, -80, 3.0f);
    const Vector3 target{eye.x, eye.y + 17.6f, eye.z + 100};
    DrawScene(eye, target, Vector3{0, 0, 1}, kNoon, false);
    const Frame noon = Grab("noon_sun");
    // The zenith lies 10 degrees above the middle of the view.
    const Rect around{kScreenWidth / 2 - 60, kScreenHeight / 2 - 160, 120, 120};
    const Rect sun = Bounds(noon, kScreen, Sunlit);
    ASSERT_FALSE(sun.Empty()) << "no sun in the noon sky";
    EXPECT_GT(Count(noon, around, Sunlit), 100) << "the sun is not overhead: " << ToString(sun);
    EXPECT_EQ(CountOutside(noon, kScreen, Rect{around.x - 40, around.y - 40, around.w + 80, around.h + 80}, Sunlit), 0)
        << "sunlit pixels away from the sun: " << ToString(sun);
    EXPECT_GT(Share(noon, kScreen, Skyish), 0.5) << "no blue sky around the sun";

    DrawScene(eye, target, Vector3{0, 0, 1}, kMidnight, false);
    const Frame night = Grab("night_moon");
    EXPECT_EQ(Count(night, kScreen, Sunlit), 0) << "the sun at midnight";
    // The moon stands where the sun stood: a pale disc.
    EXPECT_GT(Count(night, around, [](const Rgb& p) { return Luma(p) > 120; }), 100) << "no moon overhead at midnight";
}

}  // namespace
