// The sun and the moon in every lit program of the game: a surface turned
// straight toward the light gets nothing from it while it stands below the
// horizon, next to nothing just above it, some of it on the way up and all
// of it high in the sky, so that night has no light from under the ground
// and dawn does not pop.
#include <dirent.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/math/types.h"
#include "gl/gl_context_fixture.h"
#include "support/scratch_dir.h"

namespace {

constexpr int kCentre = kTestScreen / 2;
const float kAmbient[3] = {0.1f, 0.1f, 0.1f};
const float kLightColour[3] = {0.8f, 0.8f, 0.8f};
const float kNoColour[3] = {0.0f, 0.0f, 0.0f};

struct LitProgram {
    std::string name;  // the base name under data/shaders
    bool fragment;     // it has a pixel stage of its own
};

bool Declares(const std::string& file, const char* text) {
    return ReadWholeFile(file).find(text) != std::string::npos;
}

// Every program whose stages take the sun and moon's direction.
std::vector<LitProgram> LitPrograms() {
    std::vector<LitProgram> found;
    DIR* dir = opendir("data/shaders");
    if (!dir) return found;
    while (dirent* e = readdir(dir)) {
        const std::string name = e->d_name;
        const size_t dot = name.rfind('.');
        if (dot == std::string::npos || name.substr(dot) != ".glsl_v") continue;
        const std::string base = name.substr(0, dot);
        const std::string vertex = "data/shaders/" + name, fragment = "data/shaders/" + base + ".glsl_f";
        const bool hasFragment = !ReadWholeFile(fragment).empty();
        if (Declares(vertex, "light0Dir") || (hasFragment && Declares(fragment, "light0Dir")))
            found.push_back({base, hasFragment});
    }
    closedir(dir);
    std::sort(found.begin(), found.end(), [](const LitProgram& a, const LitProgram& b) { return a.name < b.name; });
    return found;
}

// A texture of one colour: 2D, or 3D of two slices (the ground's sets).
bool FillTexture(Texture* texture, bool volume, const Vector4& colour) {
    if (!texture->Create(4, 4, kTextureRgba, volume ? 2 : 1, false)) return false;
    TextureLock lock(texture, false, true);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) lock.SetPixelColour(x, y, colour);
    void* pixels = nullptr;
    int rowPitch = 0, slicePitch = 0, bits = 0, w = 0, h = 0, d = 0;
    if (!lock.GetLayout(&pixels, &rowPitch, &slicePitch, &bits, &w, &h, &d)) return false;
    for (int slice = 1; slice < d; ++slice)
        std::memcpy(static_cast<uint8_t*>(pixels) + size_t(slice) * slicePitch, pixels, size_t(slicePitch));
    return true;
}

// The unit direction toward a light at height z, off to one side (no axis,
// which the ground's bump frame is built from).
Vector3 TowardLight(float z) {
    const float across = std::sqrt(1.0f - z * z);
    return Vector3{0.8f * across, 0.6f * across, z};
}

class GlSkyLightTest : public GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        ASSERT_TRUE(FillTexture(&m_white, false, Vector4{1, 1, 1, 1}));
        ASSERT_TRUE(FillTexture(&m_whiteSet, true, Vector4{1, 1, 1, 1}));
        // A flat normal map: the surface's own normal.
        ASSERT_TRUE(FillTexture(&m_flatNormals, true, Vector4{0.5f, 0.5f, 1.0f, 1.0f}));
        GfxSetEnabled(kRenderCapDepthTest, false);
    }
    void TearDown() override {
        GfxUnbindShaderProgram();
        for (int stage = 0; stage < 4; ++stage) GfxUnbindTexture(stage);
        GlTest::TearDown();
    }

    // The red level of a surface facing `toward`, white in texture and
    // vertex colour, lit by ambient and by light `which` (0 the sun, 1 the
    // moon) of the given colour from that direction.
    int Draw(ShaderProgram& program, bool ground, int which, const Vector3& toward, const float* colour) {
        GfxClear(0xFF000000u, true, true, true, 0);
        if (ground) {
            m_whiteSet.Bind(0);
            m_flatNormals.Bind(1);
        } else {
            m_white.Bind(0);
            GfxUnbindTexture(1);  // no normal map: the surface's own normal
        }
        program.Use();
        const float alpha = 1.0f;
        const float lightDir[3] = {toward.x, toward.y, toward.z};
        const float up[3] = {0.0f, 0.0f, 1.0f};
        // The viewer on the light's side, where its highlight is brightest.
        const float eye[3] = {kCentre + 1000.0f * toward.x, kCentre + 1000.0f * toward.y, 1000.0f * toward.z};
        program.SetUniform1fv("alpha", &alpha);
        program.SetUniform3fv("camPos", eye);
        // The ground finds the eye in the view matrix's translation.
        const float view[16] = {1, 0, 0, -eye[0], 0, 1, 0, -eye[1], 0, 0, 1, -eye[2], 0, 0, 0, 1};
        program.SetUniformMatrix4fv("ModelView", view, false);
        program.SetUniform3fv("lightAmbient", kAmbient);
        program.SetUniform3fv(which == 0 ? "light0Dir" : "light1Dir", lightDir);
        program.SetUniform3fv(which == 0 ? "light1Dir" : "light0Dir", up);
        program.SetUniform3fv(which == 0 ? "light0Clr" : "light1Clr", colour);
        program.SetUniform3fv(which == 0 ? "light1Clr" : "light0Clr", kNoColour);
        program.SetSampler(ground ? "landTex" : "txtClr", 0);
        program.SetSampler("txtBump", 1);
        // The sky's cube map on a stage of its own (nothing bound: black).
        program.SetSampler("txtRefl", 2);
        GfxBegin(kPrimitiveTriangleFan);
        GfxColorPacked(0xFFFFFFFFu);
        GfxNormal3f(toward.x, toward.y, toward.z);
        const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (const auto& c : corners) {
            // The grass reads (s, t, yaw): a tuft's middle, half way up.
            GfxTexCoord3f(0.5f, 0.5f, 0.0f);
            GfxVertex3f(c[0] * kTestScreen, c[1] * kTestScreen, 0.0f);
        }
        GfxEnd();
        GfxUnbindShaderProgram();
        return ReadPixel(kCentre, kCentre).r;
    }

    // What the light adds to a surface turned toward it (the same drawing
    // with the light's colour and without it) as it stands lower and higher.
    void CheckLightByHeight(ShaderProgram& program, bool ground, int which) {
        const auto added = [&](float z) {
            const Vector3 toward = TowardLight(z);
            return Draw(program, ground, which, toward, kLightColour) - Draw(program, ground, which, toward, kNoColour);
        };
        const int high = added(0.6f);
        ASSERT_GT(high, 100) << "the light high in the sky does not light the surface";
        EXPECT_NEAR(added(-0.9f), 0, 2) << "at midnight";
        EXPECT_NEAR(added(-0.3f), 0, 2) << "at night";
        EXPECT_NEAR(added(-0.05f), 0, 2) << "just below the horizon";
        // Rising over the horizon it comes up gradually.
        EXPECT_NEAR(added(0.01f), 0, 3) << "just over the horizon";
        const int dawn = added(0.125f);
        EXPECT_GT(dawn, 5) << "half way through the dawn";
        EXPECT_LT(dawn, high - 20) << "half way through the dawn";
    }

    Texture m_white, m_whiteSet, m_flatNormals;
};

}  // namespace

TEST_F(GlSkyLightTest, TheSunAndTheMoonLightNothingFromBelowTheHorizon) {
    const std::vector<LitProgram> programs = LitPrograms();
    std::vector<std::string> names;
    for (const LitProgram& p : programs) names.push_back(p.name);
    for (const char* expected : {"object_simp", "object_pl", "object_rc_pl_bump_crefl", "ground_3d_simp",
                                 "ground_3d_rc_pl_bump", "ground_bad_simp", "grass_full"})
        EXPECT_NE(std::find(names.begin(), names.end(), expected), names.end()) << expected << " not found";

    for (const LitProgram& p : programs) {
        const std::string base = "data\\shaders\\" + p.name;
        const bool ground = p.name.rfind("ground_3d", 0) == 0;
        // As the game loads it, and for frames without a lit point light.
        for (const std::vector<std::string>& defines :
             {std::vector<std::string>{}, std::vector<std::string>{"NO_POINT_LIGHTS"}}) {
            SCOPED_TRACE(p.name + (defines.empty() ? "" : " without point lights"));
            ShaderProgram program;
            ASSERT_TRUE(program.Load(base, p.fragment ? base : std::string(), defines)) << p.name;
            for (int which : {0, 1}) {
                SCOPED_TRACE(which == 0 ? "the sun" : "the moon");
                CheckLightByHeight(program, ground, which);
            }
        }
    }
}
