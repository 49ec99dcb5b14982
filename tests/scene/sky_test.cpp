// The sky against the recording renderer: what it clears, the dome and
// cloud programs it picks, and the sun and moon billboards by the sun's
// height.
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "core/math/matrix.h"
#include "gfx/camera/spring_camera.h"
#include "gfx_null/null_backend.h"
#include "platform/files.h"
#include "scene/lighting_manager.h"
#include "scene/scene_test_support.h"
#include "scene/sky.h"
#include "support/source_tree.h"

namespace {

namespace fs = std::filesystem;

class SkyTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        // The generated sky models and images, copied into the scratch
        // folder; programs of the recording renderer need only their files.
        for (const char* file : {"data/models/sky/skyBG.mbm", "data/models/sky/sky3.mbm", "data/models/sky/simple.png",
                                 "data/pr_models/sun_base.png", "data/pr_models/sun_aura.png",
                                 "data/pr_models/moon_base.png", "data/pr_models/moon_aura.png"}) {
            const std::string source = SourceTreeFile(file);
            ASSERT_FALSE(source.empty()) << file << " is missing (the build generates it)";
            fs::create_directories(fs::path(file).parent_path());
            std::string why;
            ASSERT_TRUE(CopyPath(source, file, &why)) << why;
        }
        // Every program is present to begin with. A test that wants one to be missing removes it
        // before it creates its Sky.
        for (const char* base : {"skyBG", "cloud_full", "cloud_part", "cloud_bad", "billboard"}) Program(base, true);
        g_Settings.skyOption = 1;
        // The camera stands away from the origin, so its view matrix has a translation for the sky
        // to take out. Its height of 30 turns up again as the z of cameraPos.
        camera = std::make_unique<SpringCamera>(Vector3{10, 20, 30}, Vector3{110, 20, 30}, Vector3{0, 0, 1});
        camera->MakeCurrent(nullptr, false);
    }
    // Writes or removes both stages of a program. It only affects a Sky created afterwards, which
    // is how a test decides which programs load.
    static void Program(const std::string& base, bool present) {
        for (const char* stage : {".glsl_v", ".glsl_f"}) {
            const std::string file = "data/shaders/" + base + stage;
            if (!present) {
                fs::remove(file);
                continue;
            }
            fs::create_directories("data/shaders");
            // The stream is a temporary and closes at the end of the statement, so the file is
            // complete on disk before anything reads it.
            std::ofstream(file) << "void main() {}\n";
        }
    }
    std::unique_ptr<SpringCamera> camera;
};

struct Colour {
    float r, g, b, a;
};

// Splits a packed colour with alpha in the top byte, then red, green and blue, into parts from 0
// to 1; 0x66000000 gives black with an alpha of 0.4.
Colour Unpack(uint32_t argb) {
    return Colour{float((argb >> 16) & 255) / 255, float((argb >> 8) & 255) / 255, float(argb & 255) / 255,
                  float(argb >> 24) / 255};
}

TEST_F(SkyTest, ClearsDepthAndStencilAndDrawsAroundTheCamera) {
    LightingManager lighting(nullptr);
    lighting.Update(0.0f);
    Sky sky(&lighting);
    ASSERT_TRUE(sky.skyShader.IsLoaded());
    Matrix4 view;
    GfxGetViewMatrix(&view);
    // The translation sits in elements 3, 7 and 11. If the camera's were zero already, finding
    // zeros in the draw calls below would prove nothing.
    ASSERT_NE(view.m[3], 0.0f);
    NullClearLog();
    // The argument asks for the sun and moon. With false, two draws are left.
    sky.Render(false);
    ASSERT_EQ(NullGetClears().size(), 1u);
    const NullClear& clear = NullGetClears()[0];
    EXPECT_FALSE(clear.colourCleared);
    EXPECT_TRUE(clear.depthCleared);
    EXPECT_TRUE(clear.stencilCleared);
    // 128 is the middle of an 8-bit stencil, which leaves the shadow volumes room to count both up
    // and down from it.
    EXPECT_EQ(clear.stencilValue, 128);
    // Dome and clouds only, without depth, centred on the camera.
    const std::vector<NullDrawCall>& calls = NullGetDrawCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].program, &sky.skyShader);
    EXPECT_FALSE(calls[0].blend);
    EXPECT_EQ(calls[1].program, &sky.cloudFullShader);
    EXPECT_TRUE(calls[1].blend);
    for (const NullDrawCall& call : calls) {
        EXPECT_FALSE(call.depthTest);
        EXPECT_EQ(call.cullMode, kCullNone);
        EXPECT_EQ(call.view.m[3], 0.0f);
        EXPECT_EQ(call.view.m[7], 0.0f);
        EXPECT_EQ(call.view.m[11], 0.0f);
        // Only the translation is dropped. The rotation stays, so the sky still turns with the
        // view while the camera can't move closer to it.
        EXPECT_EQ(call.view.m[0], view.m[0]);
    }
    const std::vector<float> apex = NullGetUniform(sky.skyShader, "clrApex");
    ASSERT_EQ(apex.size(), 3u);
    EXPECT_EQ(apex[2], lighting.skyApexColour.z);
    EXPECT_EQ(NullGetUniform(sky.skyShader, "clrHorz").at(0), lighting.skyHorizonColour.x);
    // The view comes back, with depth on.
    Matrix4 after;
    GfxGetViewMatrix(&after);
    // Compared byte for byte, so the view must be the saved one and not a rebuilt one.
    EXPECT_EQ(std::memcmp(after.m, view.m, sizeof view.m), 0);
    EXPECT_TRUE(GfxIsEnabled(kRenderCapDepthTest));
    EXPECT_TRUE(GfxIsEnabled(kRenderCapDepthWrite));
}

TEST_F(SkyTest, CloudProgramsBySkyOptionAndWhatLoaded) {
    LightingManager lighting(nullptr);
    // With sky option 1 the full program is preferred, then the part one, and the bad one is the
    // last resort. Option 0 takes the bad one even though both others have loaded.
    struct Case {
        const char* what;
        int skyOption;
        bool full, part;
        const char* expected;  // full, part, bad
    } const cases[] = {
        {"everything", 1, true, true, "full"},
        {"no full clouds", 1, false, true, "part"},
        {"sky option 0", 0, true, true, "bad"},
        {"neither procedural program", 1, false, false, "bad"},
    };
    for (const Case& c : cases) {
        // The files have to be in place before the Sky below is created, and each case creates its
        // own so that nothing loaded earlier carries over.
        Program("cloud_full", c.full);
        Program("cloud_part", c.part);
        g_Settings.skyOption = c.skyOption;
        Sky sky(&lighting);
        sky.time = 2.0f;
        NullClearLog();
        sky.Render(false);
        ASSERT_EQ(NullGetDrawCalls().size(), 2u) << c.what;
        const NullDrawCall& clouds = NullGetDrawCalls()[1];
        const std::string expected = c.expected;
        ShaderProgram* program = expected == "full" ? &sky.cloudFullShader
                                 : expected == "part" ? &sky.cloudPartShader
                                                      : &sky.cloudBadShader;
        EXPECT_EQ(clouds.program, program) << c.what;
        EXPECT_FLOAT_EQ(NullGetUniform(*program, "time").at(0), 2.0f) << c.what;
        if (expected == "bad") {
            // Only the fallback draws with an image. The two procedural programs run without a
            // texture and take a second, slower clock instead: 0.2 * 2.0 = 0.4.
            EXPECT_EQ(clouds.textureNames[0], "data\\models\\sky\\simple.png") << c.what;
            EXPECT_TRUE(NullGetUniform(*program, "timeSlow").empty()) << c.what;
        } else {
            EXPECT_EQ(clouds.textures[0], nullptr) << c.what;
            EXPECT_FLOAT_EQ(NullGetUniform(*program, "timeSlow").at(0), 0.4f) << c.what;
        }
    }
}

TEST_F(SkyTest, SunAndMoonBillboardsByTheSunsHeight) {
    LightingManager lighting(nullptr);
    Sky sky(&lighting);
    // The expected factors fit (1 - |z|) squared: 1 with the sun on the horizon, 0 when it is
    // straight overhead, and 0.5 * 0.5 = 0.25 in between.
    struct Case {
        float sunZ;  // the z of the sun light's direction
        float e;
    } const cases[] = {{0.0f, 1.0f}, {-1.0f, 0.0f}, {0.5f, 0.25f}};
    for (const Case& c : cases) {
        // Keeps the direction at unit length, so z = 0.5 gives 0.866 for x. The sun is put 5000
        // units against its light's direction and the moon exactly opposite.
        const float side = std::sqrt(1.0f - c.sunZ * c.sunZ);
        lighting.sun.direction = Vector3{side, 0, c.sunZ};
        lighting.sun.position = Vector3{-5000 * side, 0, -5000 * c.sunZ};
        lighting.moon.position = Vector3{5000 * side, 0, 5000 * c.sunZ};
        EXPECT_FLOAT_EQ(SunHorizonFactor(c.sunZ), c.e);
        NullClearLog();
        sky.Render(true);
        const std::vector<NullDrawCall>& calls = NullGetDrawCalls();
        ASSERT_EQ(calls.size(), 6u);
        // Near the horizon the sun turns orange and both glows rise and get stronger. With e = 1
        // the sun is (1, 0.7, 0.55) and its glow is 500 higher with alpha 0.52; with e = 0 the sun
        // is white and the glow stays centred at 0.07.
        struct Expected {
            const char* texture;
            Vector3 centre;
            Colour colour;
        } const billboards[4] = {
            {"sun_base.png", lighting.sun.position, {1, 1 - 0.3f * c.e, 1 - 0.45f * c.e, 1}},
            {"sun_aura.png",
             {lighting.sun.position.x, 0, lighting.sun.position.z + 500 * c.e},
             {1, 1, 1, 0.45f * c.e + 0.07f}},
            {"moon_base.png", lighting.moon.position, {1, 1, 1, 1}},
            {"moon_aura.png",
             {lighting.moon.position.x, 0, lighting.moon.position.z + 300 * c.e},
             {1, 1, 1, 0.2f * c.e + 0.4f}},
        };
        for (int i = 0; i < 4; ++i) {
            // The first two calls are the dome and the clouds, so the billboards start at index 2.
            const NullDrawCall& call = calls[2 + i];
            EXPECT_EQ(call.program, &sky.billboardShader);
            EXPECT_EQ(call.primitive, kPrimitiveTriangleFan);
            EXPECT_EQ(call.textureNames[0], std::string("data\\pr_models\\") + billboards[i].texture);
            ASSERT_EQ(call.vertices.size(), 4u);
            const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
            for (int k = 0; k < 4; ++k) {
                const NullVertex& v = call.vertices[k];
                // All four vertices lie at the centre of the billboard and differ only in texture
                // coordinate. Spreading them into a quad is left to the program, which gets the
                // size as a uniform.
                EXPECT_TRUE(Near(billboards[i].centre, v.position, 0.05f)) << i;
                EXPECT_EQ(v.texCoord[0], corners[k][0]);
                EXPECT_EQ(v.texCoord[1], corners[k][1]);
                const Colour got = Unpack(v.colour);
                // Colours are stored in bytes, so a part may be off by one step of 1/255.
                EXPECT_NEAR(got.g, billboards[i].colour.g, 1.0f / 255 + 1e-4f) << i << " e " << c.e;
                EXPECT_NEAR(got.b, billboards[i].colour.b, 1.0f / 255 + 1e-4f) << i << " e " << c.e;
                EXPECT_NEAR(got.a, billboards[i].colour.a, 1.0f / 255 + 1e-4f) << i << " e " << c.e;
            }
        }
        // The last size set is the moon's glow.
        EXPECT_FLOAT_EQ(NullGetUniform(sky.billboardShader, "size").at(0), 30000.0f + 10000.0f * c.e);
        EXPECT_FLOAT_EQ(NullGetUniform(sky.billboardShader, "cameraPos").at(2), 30.0f);
        // The sun and moon shine by themselves, unlit by the hour.
        EXPECT_EQ(NullGetUniform(sky.billboardShader, "light"), (std::vector<float>{1, 1, 1}));
    }
}

TEST_F(SkyTest, CloudTimeRunsAtAFractionOfTheWorlds) {
    Sky sky(nullptr);
    sky.Update(2.0f);
    sky.Update(0.5f);
    // Both steps add up before the comparison: (2.0 + 0.5) * 0.15 = 0.375.
    EXPECT_FLOAT_EQ(sky.time, 0.375f);
    // Without a lighting manager the sky is black and has no sun or moon.
    NullClearLog();
    // The sun and moon are asked for and still left out; the two calls are the dome and the
    // clouds.
    sky.Render(true);
    EXPECT_EQ(NullGetDrawCalls().size(), 2u);
}

}  // namespace
