// A textured model from its .mbm file, lit from one side and then the
// other through a vertex-lit shader program, and normal-mapped through a
// per-pixel one.
#include <cmath>
#include <vector>

#include "core/math/matrix.h"
#include "core/settings/settings.h"
#include "gfx/camera/camera.h"
#include "gfx/models/model.h"
#include "gfx/renderer.h"
#include "visual/visual_env.h"

namespace {

const char* const kCrate = "data\\models\\props\\crate.mbm";
const char* const kCrateTexture = "data\\models\\props\\crate.png";

// Light travelling towards -y arrives from the screen's left in this view
// (the camera looks down -x with z up, so screen right is world -y).
const float kFromLeft[3] = {0, -1, 0};
const float kFromRight[3] = {0, 1, 0};
const float kLightColour[3] = {0.9f, 0.9f, 0.9f};
const float kAmbient[3] = {0.15f, 0.15f, 0.15f};

void SetCamera() {
    SetPerspective(0, 0, kScreenWidth, kScreenHeight, 0.1f, 50.0f);
    Matrix4 view;
    Matrix4LookAt(&view, Vector3{2.0f, 0.0f, 0.9f}, Vector3{0.0f, 0.0f, 0.4f}, Vector3{0.0f, 0.0f, 1.0f}, false,
                  false);
    GfxSetViewMatrix(&view);
    GfxSetEnabled(kRenderCapDepthTest, true);
    GfxSetEnabled(kRenderCapDepthWrite, true);
}

void UseLight(ShaderProgram& program, const float* direction) {
    program.Use();
    program.SetUniform3fv("lightDir", direction);
    program.SetUniform3fv("lightColour", kLightColour);
    program.SetUniform3fv("ambient", kAmbient);
}

PixelTest Drawn() { return Differs(kBackground, 10); }

// Where the model is and what it looks like in one frame.
struct ModelShot {
    Rect box;
    int leftLuma = 0;   // mean brightness of the box's left third
    int rightLuma = 0;  // and of its right third
    double brownShare = 0;
};

ModelShot Measure(const Frame& f) {
    ModelShot s;
    s.box = Bounds(f, Rect{0, 0, f.width, f.height}, Drawn());
    if (s.box.Empty()) return s;
    const int third = s.box.w / 3;
    s.leftLuma = Luma(Mean(f, Rect{s.box.x, s.box.y, third, s.box.h}));
    s.rightLuma = Luma(Mean(f, Rect{s.box.Right() - third, s.box.y, third, s.box.h}));
    const Rect inner = s.box.Inset(4);
    const int drawn = Count(f, inner, Drawn());
    const int brown = Count(f, inner, [](const Rgb& p) {
        return !Near(p, kBackground, 10) && p.r >= p.g && p.g >= p.b && p.r > p.b;
    });
    s.brownShare = drawn ? double(brown) / drawn : 0.0;
    return s;
}

std::string Describe(const ModelShot& s) {
    return "box " + ToString(s.box) + ", left third luma " + std::to_string(s.leftLuma) + ", right third luma " +
           std::to_string(s.rightLuma) + ", brown share " + std::to_string(s.brownShare);
}

// The crate in the middle of the screen at a sensible size.
void ExpectCrateInView(const ModelShot& s, const char* pass) {
    ASSERT_FALSE(s.box.Empty()) << pass << ": nothing drawn";
    EXPECT_GT(s.box.w, 80) << pass << ": " << Describe(s);
    EXPECT_LT(s.box.w, 400) << pass << ": " << Describe(s);
    EXPECT_GT(s.box.h, 120) << pass << ": " << Describe(s);
    EXPECT_LT(s.box.h, 420) << pass << ": " << Describe(s);
    EXPECT_NEAR(kScreenWidth / 2, s.box.x + s.box.w / 2, 30) << pass << ": " << Describe(s);
    // Brown everywhere: the texture, not a plain light colour.
    EXPECT_GT(s.brownShare, 0.8) << pass << ": " << Describe(s);
}

class ModelVisualTest : public VisualTest {
protected:
    void SetUp() override {
        VisualTest::SetUp();
        // Normal maps load with the model at shader quality 2 and above.
        m_savedQuality = g_Settings.shaderQuality;
        g_Settings.shaderQuality = 2;
        ASSERT_TRUE(m_crate.Load(kCrate, true, false, true)) << "cannot load " << kCrate;
        ASSERT_TRUE(m_colour.Load(kCrateTexture, kTextureAsFile, true, true));
        SetCamera();
    }
    void TearDown() override {
        g_Settings.shaderQuality = m_savedQuality;
        m_crate.ReleaseData();
        VisualTest::TearDown();
    }

    Model m_crate;
    Texture m_colour;
    int m_savedQuality = 0;
};

}  // namespace

TEST_F(ModelVisualTest, LitTexturedModel) {
    ShaderProgram lit;
    ASSERT_TRUE(lit.Load("tests\\visual\\shaders\\visual_lit", "")) << "the vertex-lit program does not compile";
    // Colour only: stage 1 stays empty for the fixed-function colour stage.
    ASSERT_TRUE(m_crate.ReplaceTexture("crate.png", m_colour, Texture(), nullptr));

    UseLight(lit, kFromLeft);
    m_crate.Draw(false);
    const ModelShot left = Measure(Grab("light_left"));

    ClearScreen();
    UseLight(lit, kFromRight);
    m_crate.Draw(false);
    const ModelShot right = Measure(Grab("light_right"));

    ExpectCrateInView(left, "light from the left");
    ExpectCrateInView(right, "light from the right");
    // The lit side is clearly brighter, and it follows the light.
    EXPECT_GT(left.leftLuma, left.rightLuma * 3 / 2) << "light from the left: " << Describe(left);
    EXPECT_GT(right.rightLuma, right.leftLuma * 3 / 2) << "light from the right: " << Describe(right);
    // The same model in the same place both times.
    EXPECT_NEAR(left.box.x, right.box.x, 2);
    EXPECT_NEAR(left.box.w, right.box.w, 2);
}

TEST_F(ModelVisualTest, NormalMappedModel) {
    ShaderProgram bump;
    if (!bump.Load("tests\\visual\\shaders\\visual_bump", "tests\\visual\\shaders\\visual_bump")) {
        // Wine's HLSL compiler has no tex2D; Windows' own compiles this program.
        if (BackEndIsD3D9() && RunningUnderWine())
            GTEST_SKIP() << "the pixel-shader program does not compile under Wine's HLSL compiler";
        FAIL() << "the normal-mapped program does not compile";
    }
    Texture flat;
    ASSERT_TRUE(flat.Create(4, 4, kTextureRgba, 1, false));
    {
        TextureLock lock(&flat, false, true);
        ASSERT_TRUE(lock.IsLocked());
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) lock.SetPixelColour(x, y, Vector4{0.5f, 0.5f, 1.0f, 1.0f});
    }

    // The model's own normal map (loaded beside crate.png as crate_norm.png).
    ASSERT_NE(nullptr, m_crate.GetRootNode());
    std::vector<MeshPart> parts;
    m_crate.GetRootNode()->mesh.GetDrawParts(parts);
    ASSERT_EQ(1u, parts.size());
    EXPECT_EQ("crate_norm.png", parts[0].second.GetName().substr(parts[0].second.GetName().size() >= 14
                                                                     ? parts[0].second.GetName().size() - 14
                                                                     : 0))
        << "normal map of the crate: \"" << parts[0].second.GetName() << "\"";
    EXPECT_TRUE(parts[0].second.HasMipmaps());
    m_crate.ClearTextureOverrides(nullptr);
    UseLight(bump, kFromLeft);
    bump.SetSampler("txtClr", 0);
    bump.SetSampler("txtBump", 1);
    m_crate.Draw(false);
    const Frame bumped = Grab("normal_map");
    const ModelShot withMap = Measure(bumped);

    // The same with a flat normal map.
    ClearScreen();
    ASSERT_TRUE(m_crate.ReplaceTexture("crate.png", m_colour, flat, nullptr));
    UseLight(bump, kFromLeft);
    bump.SetSampler("txtClr", 0);
    bump.SetSampler("txtBump", 1);
    m_crate.Draw(false);
    const Frame smooth = Grab("flat_normals");
    const ModelShot withoutMap = Measure(smooth);

    ExpectCrateInView(withMap, "normal map");
    ExpectCrateInView(withoutMap, "flat normal map");
    EXPECT_GT(withMap.leftLuma, withMap.rightLuma * 3 / 2) << Describe(withMap);
    EXPECT_GT(withoutMap.leftLuma, withoutMap.rightLuma * 3 / 2) << Describe(withoutMap);
    // The bumps change the shading of a fair part of the surface.
    const Rect box = withMap.box;
    int changed = 0, drawn = 0;
    for (int y = box.y; y < box.Bottom(); ++y)
        for (int x = box.x; x < box.Right(); ++x) {
            if (!Drawn()(bumped.At(x, y))) continue;
            ++drawn;
            changed += std::abs(Luma(bumped.At(x, y)) - Luma(smooth.At(x, y))) > 8 ? 1 : 0;
        }
    ASSERT_GT(drawn, 0);
    EXPECT_GT(double(changed) / drawn, 0.05) << changed << " of " << drawn
                                             << " pixels changed by the normal map";
}
