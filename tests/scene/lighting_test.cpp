// Lighting by time of day: the colour curves, sun, moon and ambient, point
// lights and their ranking, the shader constants of each level, and the
// lightmap with its thread.
#include <chrono>
#include <cmath>
#include <fstream>
#include <thread>

#include "core/settings/settings.h"
#include "gfx/camera/spring_camera.h"
#include "gfx_null/null_backend.h"
#include "platform/files.h"
#include "scene/lighting_manager.h"
#include "scene/scene_test_support.h"
#include "scene/terrain_fixture.h"

namespace {

const Vector3 kApex[8] = {{0, 0, 0.1f},      {0, 0, 0.15f},     {0.3f, 0.1f, 0.5f}, {0.4f, 0.3f, 0.7f},
                          {0.4f, 0.5f, 1.0f}, {0.4f, 0.3f, 0.8f}, {0.6f, 0.1f, 0.5f}, {0, 0, 0.15f}};
const Vector3 kHorizon[8] = {{0, 0, 0.05f},      {0, 0, 0.1f},       {0.5f, 0.4f, 0.2f},  {0.6f, 0.6f, 0.5f},
                             {0.7f, 0.7f, 1.0f}, {0.45f, 0.4f, 0.9f}, {0.5f, 0.15f, 0.3f}, {0, 0, 0.1f}};

// A height-field terrain in a world with a lighting manager.
struct LitField {
    LitField(float start, float size, int quads, int cells, HeightFunction height) {
        MakeHeightFieldTerrain(terrain, start, start, size, quads, cells, height, 0.375f);
        world.terrain = &terrain;
        lighting = std::make_unique<LightingManager>(&world);
    }
    FakeWorld world;
    Terrain terrain{&world};
    std::unique_ptr<LightingManager> lighting;
};

class LightingTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        g_Settings.shaderQuality = 2;
        g_Settings.shadowMode = 0;
    }
    // A program of the null back end: it loads when its source exists.
    void LoadProgram(ShaderProgram& program) {
        std::ofstream(HostPath("probe.glsl_v")) << "void main() {}\n";
        ASSERT_TRUE(program.Load("probe", ""));
        program.Use();
    }
};

TEST(ColourSplineTests, PassesThroughEveryPointAndClosesOnItself) {
    for (const Vector3(*points)[8] : {&kApex, &kHorizon}) {
        ColourSpline s;
        s.points.assign(std::begin(*points), std::end(*points));
        s.Build();
        ASSERT_EQ(s.segments.size(), 8u);
        EXPECT_FLOAT_EQ(s.segmentWidth, 0.125f);
        for (int k = 0; k < 8; ++k) {
            Vector3 c;
            s.Evaluate(&c, k / 8.0f);
            EXPECT_TRUE(Near((*points)[k], c, 1e-5f)) << "point " << k;
        }
        // Past the end: the value at 0.9999999, the end of segment 7, which
        // is point 0 again; before the start: point 0.
        Vector3 end, before;
        s.Evaluate(&end, 1.0f);
        s.Evaluate(&before, -3.0f);
        EXPECT_TRUE(Near((*points)[0], end, 1e-4f));
        EXPECT_TRUE(Near((*points)[0], before, 1e-6f));
    }
}

TEST(ColourSplineTests, SegmentControlPointsFollowTheNeighbours) {
    ColourSpline s;
    s.points = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    s.Build();
    // Segment 1 runs from C1 to C2: P1 = C1 + (C2 - C0) / 2, P2 = C2 - (C3 - C1) / 2.
    EXPECT_TRUE(Near(Vector3{1.5f, 0.5f, 0}, s.segments[1].p[1], 1e-6f));
    EXPECT_TRUE(Near(Vector3{1.5f, 0.5f, 0}, s.segments[1].p[2], 1e-6f));
    // Halfway: (P0 + 3 P1 + 3 P2 + P3) / 8.
    Vector3 mid;
    s.Evaluate(&mid, 0.25f + 0.125f);
    EXPECT_TRUE(Near(Vector3{1.375f, 0.5f, 0}, mid, 1e-5f));
    ColourSpline empty;
    empty.Build();
    Vector3 black{1, 1, 1};
    empty.Evaluate(&black, 0.5f);
    EXPECT_TRUE(Near(Vector3{0, 0, 0}, black, 0.0f));
}

TEST_F(LightingTest, SunMoonAmbientAndSkyByTimeOfDay) {
    FakeWorld world;
    LightingManager lighting(&world);
    const float r = 1.0f / std::sqrt(2.0f);
    struct Case {
        float t;
        Vector3 sunDirection;
        float ambient;
    } const cases[] = {
        {0.0f, {0, 0, 1}, 0.1f},     // midnight: the sun below, its light going up
        {0.25f, {r, -r, 0}, 0.2f},   // morning: level
        {0.5f, {0, 0, -1}, 0.3f},    // noon: overhead
        {0.75f, {-r, r, 0}, 0.2f},
    };
    for (const Case& c : cases) {
        world.timeOfDay = c.t;
        lighting.Update(0.0f);
        EXPECT_TRUE(Near(c.sunDirection, lighting.sun.direction, 1e-5f)) << "t " << c.t;
        EXPECT_TRUE(Near(Vector3{-c.sunDirection.x, -c.sunDirection.y, -c.sunDirection.z}, lighting.moon.direction,
                         1e-5f));
        EXPECT_TRUE(Near(Vector3{-5000 * c.sunDirection.x, -5000 * c.sunDirection.y, -5000 * c.sunDirection.z},
                         lighting.sun.position, 0.05f));
        EXPECT_TRUE(Near(Vector3{5000 * c.sunDirection.x, 5000 * c.sunDirection.y, 5000 * c.sunDirection.z},
                         lighting.moon.position, 0.05f));
        EXPECT_NEAR(lighting.ambient.x, c.ambient, 1e-5f);
        Vector3 apex, horizon;
        lighting.apexSpline.Evaluate(&apex, c.t);
        lighting.horizonSpline.Evaluate(&horizon, c.t);
        EXPECT_TRUE(Near(apex, lighting.skyApexColour, 0.0f));
        EXPECT_TRUE(Near(horizon, lighting.skyHorizonColour, 0.0f));
    }
    // Noon is point 4 of the curves: the brightest blue.
    world.timeOfDay = 0.5f;
    lighting.Update(0.0f);
    EXPECT_TRUE(Near(kApex[4], lighting.skyApexColour, 1e-5f));
    EXPECT_TRUE(Near(kHorizon[4], lighting.skyHorizonColour, 1e-5f));
}

TEST_F(LightingTest, AnUpwardFaceGetsTheAmbientAndOnlyTheLightsAboveTheHorizon) {
    // The shaders' fade: nothing below the horizon, all from a quarter up.
    struct Fade {
        float z, share;
    } const fades[] = {{-1.0f, 0.0f}, {0.0f, 0.0f}, {0.125f, 0.5f}, {0.25f, 1.0f}, {1.0f, 1.0f}};
    for (const Fade& f : fades) EXPECT_NEAR(AboveHorizon(f.z), f.share, 1e-6f) << "z " << f.z;

    FakeWorld world;
    LightingManager lighting(&world);
    // The hour at which the sun stands an eighth of the way up: its light
    // half faded in, falling on an upward face at that height.
    const float lowSun = std::acos(-0.125f) / 6.2831855f;
    struct Case {
        float t;
        Vector3 light;
    } const cases[] = {
        {0.0f, {0.35f, 0.35f, 0.65f}},  // midnight: the moon overhead, the sun below lights nothing
        {0.25f, {0.2f, 0.2f, 0.2f}},    // both on the horizon: the ambient alone
        {lowSun, {0.2125f + 0.0625f, 0.2125f + 0.0625f * 0.9f, 0.2125f + 0.0625f * 0.8f}},
        {0.5f, {1.0f, 1.0f, 1.0f}},     // noon: more than full, held at 1
    };
    for (const Case& c : cases) {
        world.timeOfDay = c.t;
        lighting.Update(0.0f);
        EXPECT_TRUE(Near(c.light, lighting.UpwardLight(), 1e-4f)) << "t " << c.t;
    }
}

TEST_F(LightingTest, LightColoursByShadowMode) {
    g_Settings.shadowMode = 3;
    LightingManager bright(nullptr);
    EXPECT_TRUE(Near(Vector3{1.1f, 1.0f, 0.9f}, bright.sun.colour, 1e-6f));
    EXPECT_TRUE(Near(Vector3{0.4f, 0.4f, 0.7f}, bright.moon.colour, 1e-6f));
    EXPECT_TRUE(Near(Vector3{0.35f, 0.35f, 0.35f}, bright.ambient, 1e-6f));
    g_Settings.shadowMode = 1;
    LightingManager plain(nullptr);
    EXPECT_TRUE(Near(Vector3{1.0f, 0.9f, 0.8f}, plain.sun.colour, 1e-6f));
    EXPECT_TRUE(Near(Vector3{0.25f, 0.25f, 0.55f}, plain.moon.colour, 1e-6f));
    EXPECT_TRUE(Near(Vector3{0.3f, 0.3f, 0.3f}, plain.ambient, 1e-6f));
    for (uint8_t texel : plain.lightmapData) ASSERT_EQ(texel, 128);
}

TEST_F(LightingTest, PointLightsLiveTheirLifetimeAndTheBestEightReachTheShaders) {
    FakeWorld world;
    LightingManager lighting(&world);
    g_Settings.shaderQuality = 0;
    EXPECT_EQ(lighting.AddPointLight(Vector3{0, 0, 0}, Vector3{5, 4, 1}, 1.5f), nullptr);
    PointLight* steady = lighting.AddSteadyLight(Vector3{0, 0, 0}, Vector3{1, 1, 1});
    ASSERT_NE(steady, nullptr);
    EXPECT_EQ(lighting.pointLights.size(), 1u);
    g_Settings.shaderQuality = 2;

    // Ten lights along x: nearer ranks higher, so the eight nearest stay.
    steady->position = Vector3{1000, 0, 0};
    for (int i = 0; i < 9; ++i)
        ASSERT_NE(lighting.AddPointLight(Vector3{float(i * 10), 0, 0}, Vector3{1, 0, 0}, 10.0f), nullptr);
    lighting.Update(0.0f);
    EXPECT_EQ(lighting.nearestCount, 8);
    PointLight* nearest[8];
    ASSERT_EQ(lighting.GetNearestLights(nearest), 8);
    for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(nearest[i]->position.x, float(i * 10)) << i;
    EXPECT_NE(lighting.nearestLights[7], steady);

    // A light whose time runs out exactly survives that frame, then goes.
    LightingManager timed(&world);
    PointLight* light = timed.AddPointLight(Vector3{0, 0, 0}, Vector3{3, 0, 0}, 0.5f);
    timed.Update(0.5f);
    ASSERT_EQ(timed.pointLights.size(), 1u);
    EXPECT_EQ(light->remaining, 0.0f);
    EXPECT_EQ(timed.nearestCount, 1);
    timed.Update(0.01f);
    EXPECT_TRUE(timed.pointLights.empty());
    EXPECT_EQ(timed.nearestCount, 0);
    for (PointLight* entry : timed.nearestLights) EXPECT_EQ(entry, &timed.noLight);

    // Fading out over nothing, or a light made with no lifetime, ends it at
    // the next update instead of ranking by 0 / 0.
    PointLight* flame = timed.AddSteadyLight(Vector3{1, 2, 3}, Vector3{1, 1, 1});
    timed.AddPointLight(Vector3{1, 2, 3}, Vector3{1, 1, 1}, 0.0f);
    timed.FadeOutLight(flame, 0.0f);
    EXPECT_EQ(flame->temporary, 1);
    timed.Update(0.0f);
    EXPECT_TRUE(timed.pointLights.empty());
    for (const PointLight& l : lighting.pointLights) EXPECT_TRUE(std::isfinite(l.rank));
}

TEST_F(LightingTest, EqualRanksKeepTheirOrder) {
    FakeWorld world;
    LightingManager lighting(&world);
    // Four pairs at equal distances on either side of the viewer.
    for (int i = 0; i < 4; ++i) {
        lighting.AddPointLight(Vector3{float(10 + i), 0, 0}, Vector3{1, 0, 0}, 2.0f);
        lighting.AddPointLight(Vector3{-float(10 + i), 0, 0}, Vector3{0, 1, 0}, 2.0f);
    }
    lighting.Update(0.0f);
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(lighting.nearestLights[2 * i]->position.x, float(10 + i));
        EXPECT_FLOAT_EQ(lighting.nearestLights[2 * i + 1]->position.x, -float(10 + i));
    }
}

TEST_F(LightingTest, ShaderConstantsByLevel) {
    FakeWorld world;
    world.timeOfDay = 0.3f;
    LightingManager lighting(&world);
    lighting.AddPointLight(Vector3{1, 2, 3}, Vector3{4, 2, 0}, 2.0f);
    lighting.AddSteadyLight(Vector3{-50, 0, 0}, Vector3{0, 0, 2});
    lighting.Update(0.5f);  // the first light is at 1.5 / 2 of its life

    struct Case {
        int level;
        bool directional;
        bool pointLights;
    } const cases[] = {{0, true, false}, {1, true, true}, {2, true, true}, {3, true, true}, {4, false, false},
                       {-1, false, false}};
    for (const Case& c : cases) {
        ShaderProgram program;
        LoadProgram(program);
        lighting.SetShaderConstants(&program, c.level);
        const std::vector<float> ambient = NullGetUniform(program, "lightAmbient");
        EXPECT_EQ(!ambient.empty(), c.directional) << "level " << c.level;
        EXPECT_EQ(!NullGetUniform(program, "vpl3Clr").empty(), c.pointLights) << "level " << c.level;
        if (c.directional) {
            EXPECT_FLOAT_EQ(ambient[0], lighting.ambient.x);
            const std::vector<float> dir = NullGetUniform(program, "light0Dir");
            ASSERT_EQ(dir.size(), 3u);
            EXPECT_FLOAT_EQ(dir[2], -lighting.sun.direction.z);
            EXPECT_FLOAT_EQ(NullGetUniform(program, "light1Dir")[2], -lighting.moon.direction.z);
            EXPECT_FLOAT_EQ(NullGetUniform(program, "light0Clr")[0], 1.0f);
            EXPECT_FLOAT_EQ(NullGetUniform(program, "light1Clr")[2], 0.55f);
        }
        if (!c.pointLights) continue;
        // Nearest the viewer at the origin: the fading light, then the steady one.
        const std::vector<float> pos0 = NullGetUniform(program, "pl0Pos"), clr0 = NullGetUniform(program, "pl0Clr");
        ASSERT_EQ(pos0.size(), 3u);
        EXPECT_FLOAT_EQ(pos0[2], 3.0f);
        EXPECT_FLOAT_EQ(clr0[0], 3.0f);  // 4 x 1.5 / 2
        EXPECT_FLOAT_EQ(clr0[1], 1.5f);
        EXPECT_FLOAT_EQ(NullGetUniform(program, "pl1Clr")[2], 2.0f);
        // The placeholders: position and colour 0.
        for (const char* name : {"pl2Pos", "pl3Clr", "vpl0Pos", "vpl0Clr", "vpl3Pos"})
            for (float f : NullGetUniform(program, name)) EXPECT_EQ(f, 0.0f) << name;
    }
}

TEST_F(LightingTest, TheProgramWithoutPointLightsServesWhileNoneGivesLight) {
    struct Case {
        const char* what;
        Vector3 colour;
        float lifetime;     // 0: no light at all
        float elapsed;      // seconds of it gone at the update
        bool lightFreeLoaded;
        bool full;          // the full program is chosen
    } const cases[] = {
        {"no light", {0, 0, 0}, 0.0f, 0.0f, true, false},
        {"a burning light", {1, 0.5f, 0}, 2.0f, 0.5f, true, true},
        {"a black light", {0, 0, 0}, 2.0f, 0.5f, true, false},
        {"a light at the end of its life", {1, 1, 1}, 0.5f, 0.5f, true, false},
        {"no light-free program", {0, 0, 0}, 0.0f, 0.0f, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeWorld world;
        LightingManager lighting(&world);
        if (c.lifetime > 0.0f) ASSERT_NE(lighting.AddPointLight(Vector3{0, 0, 2}, c.colour, c.lifetime), nullptr);
        lighting.Update(c.elapsed);
        ShaderProgram full, lightFree;
        LoadProgram(full);
        if (c.lightFreeLoaded) LoadProgram(lightFree);
        EXPECT_EQ(lighting.ChooseProgram(&full, &lightFree), c.full ? &full : &lightFree);
        EXPECT_EQ(lighting.ChooseProgram(&full, nullptr), &full);
    }
}

TEST_F(LightingTest, LightmapMatrixMapsTheBoundsToTheUnitBox) {
    FakeWorld world;
    Terrain terrain(&world);
    MakeHeightFieldTerrain(terrain, -40, -20, 80, 8, 2, FlatGround, 0.375f);
    world.terrain = &terrain;
    LightingManager lighting(&world);
    lighting.Update(0.0f);
    EXPECT_TRUE(Near(Vector3{-40, -20, -1}, lighting.boundsMin, 1e-5f));
    EXPECT_TRUE(Near(Vector3{40, 60, 10}, lighting.boundsMax, 1e-5f));
    Matrix4 m;
    lighting.GetLightmapMatrix(&m);
    auto apply = [&](const Vector3& p) {
        return Vector3{m.m[0] * p.x + m.m[1] * p.y + m.m[2] * p.z + m.m[3], m.m[4] * p.x + m.m[5] * p.y + m.m[6] * p.z + m.m[7],
                       m.m[8] * p.x + m.m[9] * p.y + m.m[10] * p.z + m.m[11]};
    };
    EXPECT_TRUE(Near(Vector3{0, 0, 0}, apply(lighting.boundsMin), 1e-5f));
    EXPECT_TRUE(Near(Vector3{1, 1, 1}, apply(lighting.boundsMax), 1e-5f));
    EXPECT_TRUE(Near(Vector3{0.5f, 0.5f, 0.5f}, apply(Vector3{0, 20, 4.5f}), 1e-5f));
}

float Ridge(float x, float) { return (x > -20.0f && x < -10.0f) ? 60.0f : 0.0f; }

TEST_F(LightingTest, LightmapTexelsByLightShadowAndGlare) {
    g_Settings.shaderQuality = 3;
    LitField field(-100, 200, 40, 4, Ridge);
    LightingManager& lighting = *field.lighting;
    FakeWorld& world = field.world;
    SpringCamera camera(Vector3{30, 0, 200}, Vector3{30, 0, 0}, Vector3{0, 1, 0});
    camera.MakeCurrent(nullptr, false);
    lighting.StopLightmapThread();

    struct Case {
        const char* what;
        float t;
        Vector3 p;
        int low, high;
    } const cases[] = {
        // Noon, the camera straight above: the sun's glare at its fullest.
        {"noon below the camera", 0.5f, {30, 0, -0.01f}, 255, 255},
        // Midnight: only the moon (0.3 + 0.4).
        {"midnight below the camera", 0.0f, {30, 0, -0.01f}, 178, 178},
        // Early morning, the sun low in the -x, +y sky: the ridge shades the
        // ground just east of it; the moon is below the ground.
        {"behind the ridge", 0.27f, {-5, 0, -0.01f}, 76, 76},
        {"in the low sun", 0.27f, {30, 40, -0.01f}, 77, 140},
    };
    for (const Case& c : cases) {
        world.timeOfDay = c.t;
        lighting.Update(0.0f);
        lighting.StopLightmapThread();
        const int texel = lighting.LightmapTexel(c.p);
        EXPECT_GE(texel, c.low) << c.what;
        EXPECT_LE(texel, c.high) << c.what;
    }
}

TEST_F(LightingTest, LightmapOverAFlatTerrainPeaksUnderTheCamera) {
    g_Settings.shaderQuality = 3;
    LitField field(-64, 128, 16, 2, FlatGround);
    LightingManager& lighting = *field.lighting;
    SpringCamera camera(Vector3{0, 0, 40}, Vector3{0, 0, 0}, Vector3{0, 1, 0});
    camera.MakeCurrent(nullptr, false);
    lighting.Update(0.0f);  // computes once on this thread and uploads
    lighting.StopLightmapThread();
    EXPECT_EQ(lighting.lightmapUploads, 1);
    int peak = 0, low = 255;
    for (int r = 0; r < kLightmapSize; ++r)
        for (int j = 0; j < kLightmapSize - 1; ++j) {
            peak = std::max(peak, int(lighting.lightmapData[r * kLightmapSize + j]));
            low = std::min(low, int(lighting.lightmapData[r * kLightmapSize + j]));
        }
    // The glare falls off from the middle; the last column and row lie past
    // the terrain and take their neighbours' average.
    EXPECT_EQ(peak, 255);
    EXPECT_GE(low, 76);
    EXPECT_LT(low, 200);
    const int centre = lighting.lightmapData[16 * kLightmapSize + 15];
    const int corner = lighting.lightmapData[1 * kLightmapSize + 1];
    EXPECT_GT(centre, corner);
    for (int r = 0; r < kLightmapSize; ++r) {
        const int hole = lighting.lightmapData[r * kLightmapSize + 31];
        EXPECT_GE(hole, std::min(low, 128)) << "row " << r;
        EXPECT_LE(hole, std::max(peak, 128)) << "row " << r;
    }

    // The texture holds the bytes row by row.
    TextureLock texels(&lighting.lightmapTexture, true, false);
    void* pixels = nullptr;
    int pitch = 0, slice = 0, bits = 0, w = 0, h = 0, d = 0;
    ASSERT_TRUE(texels.GetLayout(&pixels, &pitch, &slice, &bits, &w, &h, &d));
    EXPECT_EQ(bits, 8);
    const uint8_t* rows = static_cast<const uint8_t*>(pixels);
    EXPECT_EQ(rows[16 * pitch + 15], centre);
}

TEST_F(LightingTest, TheThreadKeepsTheLightmapCurrent) {
    g_Settings.shaderQuality = 3;
    LitField field(-64, 128, 16, 2, FlatGround);
    LightingManager& lighting = *field.lighting;
    FakeWorld& world = field.world;
    SpringCamera camera(Vector3{0, 0, 40}, Vector3{0, 0, 0}, Vector3{0, 1, 0});
    camera.MakeCurrent(nullptr, false);
    lighting.Update(0.0f);
    EXPECT_TRUE(lighting.IsLightmapThreadRunning());
    // The main thread goes on updating while the thread computes; each
    // finished map is uploaded and the next one requested (the first
    // request is the first update's: the thread may have taken it already,
    // so only the uploads tell). Bounded by time: a loaded machine computes
    // slowly.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (int frame = 0; lighting.lightmapUploads < 4 && std::chrono::steady_clock::now() < deadline; ++frame) {
        world.timeOfDay = 0.3f + 0.001f * frame;
        camera.SetPosition(Vector3{float(frame % 50), 0, 40}, true);
        lighting.Update(0.016f);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_GE(lighting.lightmapUploads, 4);
    lighting.StopLightmapThread();
    EXPECT_FALSE(lighting.IsLightmapThreadRunning());
}

TEST_F(LightingTest, BelowQualityThreeThereIsNoLightmapWork) {
    g_Settings.shaderQuality = 2;
    LitField field(-64, 128, 8, 2, FlatGround);
    LightingManager& lighting = *field.lighting;
    lighting.Update(0.0f);
    lighting.Update(0.0f);
    EXPECT_FALSE(lighting.lightmapTexture.IsEmpty());  // made either way
    EXPECT_FALSE(lighting.IsLightmapThreadRunning());
    EXPECT_EQ(lighting.lightmapUploads, 0);
    for (uint8_t texel : lighting.lightmapData) ASSERT_EQ(texel, 128);
}

TEST_F(LightingTest, ALightmapTextureThatCannotBeMadeIsTriedOnce) {
    g_Settings.shaderQuality = 3;
    LitField field(-64, 128, 8, 2, FlatGround);
    LightingManager& lighting = *field.lighting;
    NullGetFaults().textureCreate = true;
    lighting.Update(0.0f);
    NullGetFaults().textureCreate = false;
    lighting.Update(0.0f);
    EXPECT_TRUE(lighting.lightmapTexture.IsEmpty());
    EXPECT_FALSE(lighting.IsLightmapThreadRunning());
    for (uint8_t texel : lighting.lightmapData) ASSERT_EQ(texel, 128);
}

}  // namespace
