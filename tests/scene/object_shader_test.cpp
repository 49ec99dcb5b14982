// The object-shader ladder at every quality level and reflection mode, its
// fallbacks, and what ChooseObjectShader sets.
#include <gtest/gtest.h>

#include <filesystem>

#include "gfx_null/null_backend.h"
#include "scene/world_renderer_fixture.h"

namespace {

// A row holds the settings and faults that go in and the programs that must come out. The two
// level fields are not proof that a program loaded: with reflections off or the cube target
// failing, the reflective level stays at the quality (3 in the second row) while its name is
// empty. Level -1 comes out when files are missing all the way down the ladder.
struct ShaderCase {
    int quality;
    int reflectionMode;
    bool cubeFails;             // the cube render target cannot be made
    const char* missingShader;  // a shader whose files are absent, or null
    const char* object;         // expected base names ("" for none)
    int objectLevel;
    const char* reflective;
    int reflectiveLevel;
    bool reflectionAvailable;
};

#define SH "data\\shaders\\"
// The plain and the reflective program step down separately. At quality 3 without object_rc_pl the
// plain one drops to object_pl_bump at level 2, while the reflective one keeps its level 3 shader.
// Missing names have no folder, as the test joins them to data/shaders itself; expected names
// carry the full prefix.
const ShaderCase kShaderCases[] = {
    {3, 1, false, nullptr, SH "object_rc_pl", 3, SH "object_rc_pl_bump_crefl", 3, true},
    {3, 0, false, nullptr, SH "object_rc_pl", 3, "", 3, false},
    {2, 1, false, nullptr, SH "object_pl_bump", 2, SH "object_pl_bump_crefl", 2, true},
    {2, 0, false, nullptr, SH "object_pl_bump", 2, "", 2, false},
    // Quality 1 takes the plain reflective shader, not a bump shader
    // without normal maps.
    {1, 1, false, nullptr, SH "object_pl", 1, SH "object_pl_crefl", 1, true},
    {1, 2, false, nullptr, SH "object_pl", 1, SH "object_pl_crefl", 1, true},
    {0, 1, false, nullptr, SH "object_simp", 0, SH "object_simp_crefl", 0, true},
    {0, 0, false, nullptr, SH "object_simp", 0, "", 0, false},
    {2, 1, true, nullptr, SH "object_pl_bump", 2, "", 2, false},
    // Fallbacks down the ladder when a file is missing.
    {3, 1, false, "object_rc_pl", SH "object_pl_bump", 2, SH "object_rc_pl_bump_crefl", 3, true},
    {3, 1, false, "object_rc_pl_bump_crefl", SH "object_rc_pl", 3, SH "object_pl_bump_crefl", 2, true},
    {1, 1, false, "object_pl_crefl", SH "object_pl", 1, SH "object_simp_crefl", 0, true},
    {0, 1, false, "object_simp_crefl", SH "object_simp", 0, "", -1, false},
    {0, 0, false, "object_simp", "", -1, "", 0, false},
};
#undef SH

class ObjectShaderTable : public WorldRendererTest, public ::testing::WithParamInterface<ShaderCase> {};

}  // namespace

TEST_P(ObjectShaderTable, LoadShadersChoosesByQualityAndReflection) {
    const ShaderCase& c = GetParam();
    CopyShaders();
    // Both stage files go before MakeRenderer, because the renderer picks its programs while it is
    // being made and a later removal would change nothing.
    if (c.missingShader)
        for (const char* ext : {".glsl_v", ".glsl_f"})
            std::filesystem::remove(std::filesystem::path("data/shaders") / (std::string(c.missingShader) + ext));
    g_Settings.shaderQuality = c.quality;
    g_Settings.reflectionMode = c.reflectionMode;
    // The fault is on only while the renderer is made, and is cleared again so that it cannot leak
    // into the next case.
    NullGetFaults().renderTextureCreate = c.cubeFails;
    auto renderer = MakeRenderer();
    NullGetFaults().renderTextureCreate = false;
    EXPECT_EQ(renderer->objectShaderBase, c.object);
    EXPECT_EQ(renderer->objectShaderLevel, c.objectLevel);
    EXPECT_EQ(renderer->reflectiveShaderBase, c.reflective);
    EXPECT_EQ(renderer->reflectiveShaderLevel, c.reflectiveLevel);
    EXPECT_EQ(renderer->reflectionAvailable != 0, c.reflectionAvailable);
    // The first character decides: an expected name of "" starts with its terminator, so the
    // program must not be loaded.
    EXPECT_EQ(renderer->objectShader.IsLoaded(), *c.object != 0);
    EXPECT_EQ(renderer->reflectiveObjectShader.IsLoaded(), *c.reflective != 0);
    // Each program with point lights (level 1 and up) comes once more
    // without them.
    const std::vector<std::string> noLights{"NO_POINT_LIGHTS"};
    const ShaderProgram& object = renderer->objectShaderNoPointLights;
    const ShaderProgram& reflective = renderer->reflectiveShaderNoPointLights;
    // The level reached counts here, not the quality asked for. At quality 1 without
    // object_pl_crefl, the plain program at level 1 has its variant, but the reflective one fell
    // to object_simp_crefl at level 0 and has none.
    EXPECT_EQ(object.IsLoaded(), *c.object != 0 && c.objectLevel >= 1);
    EXPECT_EQ(reflective.IsLoaded(), *c.reflective != 0 && c.reflectiveLevel >= 1);
    if (object.IsLoaded()) {
        EXPECT_EQ(NullGetDefines(object), noLights);
    }
    if (reflective.IsLoaded()) {
        EXPECT_EQ(NullGetDefines(reflective), noLights);
    }
    // The main program is built without defines, which is what tells it apart from its variant.
    EXPECT_TRUE(NullGetDefines(renderer->objectShader).empty());
}

// Each row runs as a test of its own, with a fresh fixture and its index in the test name.
INSTANTIATE_TEST_SUITE_P(Table, ObjectShaderTable, ::testing::ValuesIn(kShaderCases));

TEST_F(WorldRendererTest, ChooseObjectShaderSetsSamplersByQuality) {
    CopyShaders();
    struct Case {
        int quality;
        // The reflection cube sits in stage 1 at qualities 0 and 1, and moves to stage 2 from
        // quality 2, where the normal map takes stage 1.
        int clr, bump, refl;  // expected sampler stages (-1 unset)
    } cases[] = {{0, -1, -1, 1}, {1, 0, -1, 1}, {2, 0, 1, 2}, {3, 0, 1, 2}};
    for (const Case& c : cases) {
        g_Settings.shaderQuality = c.quality;
        auto renderer = MakeRenderer();
        // No point light is lit: from quality 1, whose shaders have them,
        // the programs without them are drawn with.
        ShaderProgram* const expectedReflective =
            c.quality >= 1 ? &renderer->reflectiveShaderNoPointLights : &renderer->reflectiveObjectShader;
        ShaderProgram* const expectedPlain =
            c.quality >= 1 ? &renderer->objectShaderNoPointLights : &renderer->objectShader;
        ShaderProgram* reflective = renderer->ChooseObjectShader(true);
        // Fatal on a mismatch, since the pointer is dereferenced in the checks below.
        ASSERT_EQ(reflective, expectedReflective) << c.quality;
        EXPECT_EQ(g_CurrentShaderProgram, reflective);
        EXPECT_EQ(NullGetSampler(*reflective, "txtClr"), c.clr) << c.quality;
        EXPECT_EQ(NullGetSampler(*reflective, "txtBump"), c.bump) << c.quality;
        EXPECT_EQ(NullGetSampler(*reflective, "txtRefl"), c.refl) << c.quality;
        EXPECT_EQ(NullGetBoundTexture(c.refl), renderer->reflectionCube.shared) << c.quality;
        EXPECT_EQ(NullGetUniform(*reflective, "alpha"), std::vector<float>{1.0f});
        EXPECT_EQ(NullGetUniform(*reflective, "camPos").size(), 0u);  // no current camera
        EXPECT_EQ(renderer->ChooseObjectShader(false), expectedPlain);
        // The shadow pass keeps the extrusion program current.
        renderer->shadowPass = 1;
        // Unbinding first makes the null check below meaningful: the plain program chosen just
        // before would otherwise still be current. In the shadow pass the call returns the main
        // plain program, even though a reflective one is asked for and no light is lit.
        GfxUnbindShaderProgram();
        EXPECT_EQ(renderer->ChooseObjectShader(true), &renderer->objectShader);
        EXPECT_EQ(g_CurrentShaderProgram, nullptr);
    }
}

TEST_F(WorldRendererTest, PostTargetSizeAndCoordinateRange) {
    // A screen side goes up to the next power of two, and one that already is a power of two stays
    // as it is.
    EXPECT_EQ(PostTargetSize(800), 1024);
    EXPECT_EQ(PostTargetSize(1024), 1024);
    EXPECT_EQ(PostTargetSize(1280), 2048);
    CopyShaders();
    auto renderer = MakeRenderer();  // a 1024 x 768 screen
    ASSERT_TRUE(renderer->postAvailable);
    EXPECT_EQ(renderer->postTarget.GetWidth(), 1024);
    EXPECT_EQ(renderer->postTarget.GetHeight(), 1024);
    EXPECT_FLOAT_EQ(renderer->maxU, 1.0f);
    // The 768 rows sit in a target 1024 high, so the used part ends at 768 / 1024 = 0.75. The
    // width fills its target exactly.
    EXPECT_FLOAT_EQ(renderer->maxV, 0.75f);

    g_Settings.postEffectOption = 0;
    // Loading again on the same renderer must take back the availability that the first load
    // granted.
    renderer->LoadShaders();
    EXPECT_FALSE(renderer->postAvailable);
    // The option goes back on before the target is made to fail, so the failure is the only reason
    // left for the effect to be unavailable.
    g_Settings.postEffectOption = 1;
    NullGetFaults().renderTextureCreate = true;
    renderer->LoadShaders();
    NullGetFaults().renderTextureCreate = false;
    EXPECT_FALSE(renderer->postAvailable);
}
