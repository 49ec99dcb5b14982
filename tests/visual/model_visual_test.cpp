// Textured models from their .mbm files through the model cache: the crate
// lit from one side and then the other by a vertex-lit shader program, the
// crate and the soldier normal-mapped by a per-pixel one.
#include <cmath>
#include <vector>

#include "core/math/matrix.h"
#include "gfx/camera/camera.h"
#include "gfx/models/mesh.h"
#include "gfx/models/model.h"
#include "platform/renderer.h"
#include "visual/visual_env.h"

namespace {

const char* const kCrate = "data\\models\\props\\crate.mbm";
const char* const kCrateTexture = "data\\models\\props\\crate.png";
const char* const kSoldier = "data\\models\\characters\\soldier.mbm";
const char* const kLitProgram = "tests\\visual\\shaders\\visual_lit";
const char* const kBumpProgram = "tests\\visual\\shaders\\visual_bump";

// The camera looks down -x with z up, so screen right is world -y: light
// travelling towards -y arrives from the screen's left.
const float kFromLeft[3] = {0, -1, 0};
const float kFromRight[3] = {0, 1, 0};
const float kLightColour[3] = {0.9f, 0.9f, 0.9f};
const float kAmbient[3] = {0.15f, 0.15f, 0.15f};

void SetCamera(const Vector3& eye, const Vector3& target) {
    SetPerspective(0, 0, kScreenWidth, kScreenHeight, 0.1f, 50.0f);
    Matrix4 view;
    Matrix4LookAt(&view, eye, target, Vector3{0.0f, 0.0f, 1.0f}, false, false);
    GfxSetViewMatrix(&view);
    GfxSetEnabled(kRenderCapDepthTest, true);
    GfxSetEnabled(kRenderCapDepthWrite, true);
}

void UseLight(ShaderProgram& program, const float* direction) {
    program.Use();
    program.SetUniform3fv("lightDir", direction);
    program.SetUniform3fv("lightColour", kLightColour);
    program.SetUniform3fv("ambient", kAmbient);
    program.SetSampler("txtClr", 0);
    program.SetSampler("txtBump", 1);
}

PixelTest Drawn() { return Differs(kBackground, 10); }

// Where a model is and how it is shaded in one frame.
struct ModelShot {
    Rect box;
    int leftLuma = 0;   // mean brightness of the drawn pixels in the box's left third
    int rightLuma = 0;  // and in its right third
    double tintShare = 0;  // share of drawn pixels with the texture's hue
};

int DrawnLuma(const Frame& f, const Rect& area) {
    long sum = 0, n = 0;
    for (int y = area.y; y < area.Bottom(); ++y)
        for (int x = area.x; x < area.Right(); ++x)
            if (Drawn()(f.At(x, y))) {
                sum += Luma(f.At(x, y));
                ++n;
            }
    return n ? int(sum / n) : 0;
}

ModelShot Measure(const Frame& f, const PixelTest& tint) {
    ModelShot s;
    s.box = Bounds(f, Rect{0, 0, f.width, f.height}, Drawn());
    if (s.box.Empty()) return s;
    const int third = s.box.w / 3;
    s.leftLuma = DrawnLuma(f, Rect{s.box.x, s.box.y, third, s.box.h});
    s.rightLuma = DrawnLuma(f, Rect{s.box.Right() - third, s.box.y, third, s.box.h});
    const int drawn = Count(f, s.box, Drawn());
    const int tinted = Count(f, s.box, [&tint](const Rgb& p) { return Drawn()(p) && tint(p); });
    s.tintShare = drawn ? double(tinted) / drawn : 0.0;
    return s;
}

std::string Describe(const ModelShot& s) {
    return "box " + ToString(s.box) + ", left third luma " + std::to_string(s.leftLuma) + ", right third luma " +
           std::to_string(s.rightLuma) + ", texture hue share " + std::to_string(s.tintShare);
}

// The crate texture's wood (dark lines and shading keep the order r > g > b).
bool Wood(const Rgb& p) { return p.r >= p.g && p.g >= p.b && p.r > p.b; }
// The soldier's olive skin.
// The swordsman's night-black and steel uniform (skin.png): blue at least
// as strong as green, green as red.
bool Steel(const Rgb& p) { return p.b >= p.g && p.g >= p.r - 2; }

// The lowest drawn row of one column (-1 when the column is empty).
int LowestDrawn(const Frame& f, const Rect& box, int x) {
    for (int y = box.Bottom() - 1; y >= box.y; --y)
        if (Drawn()(f.At(x, y))) return y;
    return -1;
}

// The crate in the middle of the screen at a sensible size, showing the
// texture, and from the outside: its nearest vertical edge faces the camera,
// so the bottom outline is lowest in the middle (seen from inside, the far
// corner would make a notch there).
void ExpectCrateInView(const Frame& f, const ModelShot& s, const char* pass) {
    ASSERT_FALSE(s.box.Empty()) << pass << ": nothing drawn";
    EXPECT_GT(s.box.w, 120) << pass << ": " << Describe(s);
    EXPECT_LT(s.box.w, 400) << pass << ": " << Describe(s);
    EXPECT_GT(s.box.h, 150) << pass << ": " << Describe(s);
    EXPECT_LT(s.box.h, 420) << pass << ": " << Describe(s);
    EXPECT_NEAR(kScreenWidth / 2, s.box.x + s.box.w / 2, 30) << pass << ": " << Describe(s);
    EXPECT_GT(s.tintShare, 0.9) << pass << ": the texture's colour is missing: " << Describe(s);
    const int middle = LowestDrawn(f, s.box, s.box.x + s.box.w / 2);
    const int quarter = LowestDrawn(f, s.box, s.box.x + s.box.w / 4);
    const int threeQuarters = LowestDrawn(f, s.box, s.box.x + 3 * s.box.w / 4);
    EXPECT_GT(middle, quarter + 4) << pass << ": bottom outline at 1/4, 1/2, 3/4 of the width: " << quarter << ", "
                                   << middle << ", " << threeQuarters
                                   << " (a notch in the middle: the crate shows its inside faces)";
    EXPECT_GT(middle, threeQuarters + 4) << pass;
}

class ModelVisualTest : public VisualTest {
protected:
    void SetUp() override {
        VisualTest::SetUp();
        ASSERT_TRUE(m_crate.Load(kCrate, true, false, true)) << "cannot load " << kCrate;
        ASSERT_TRUE(m_colour.Load(kCrateTexture, kTextureAsFile, true, true));
        SetCamera(Vector3{2.0f, 0.0f, 0.9f}, Vector3{0.0f, 0.0f, 0.4f});
    }
    void TearDown() override {
        m_crate.ReleaseData();
        VisualTest::TearDown();
    }

    // Loads the per-pixel program; false when the test must skip.
    bool LoadBumpProgram(ShaderProgram* program) {
        if (program->Load(kBumpProgram, kBumpProgram)) return true;
        // Wine's HLSL compiler lacks tex2D; Windows' own compiles the program.
        if (BackEndIsD3D9() && RunningUnderWine()) return false;
        ADD_FAILURE() << "the normal-mapped program does not compile";
        return false;
    }

    Model m_crate;
    Texture m_colour;
};

}  // namespace

TEST_F(ModelVisualTest, LitTexturedModel) {
    ShaderProgram lit;
    ASSERT_TRUE(lit.Load(kLitProgram, "")) << "the vertex-lit program does not compile";
    // Colour only: stage 1 stays empty for the fixed-function colour stage.
    ASSERT_TRUE(m_crate.ReplaceTexture("crate.png", m_colour, Texture(), nullptr));

    UseLight(lit, kFromLeft);
    m_crate.Draw(false);
    const Frame leftFrame = Grab("light_left");
    const ModelShot left = Measure(leftFrame, Wood);

    ClearScreen();
    UseLight(lit, kFromRight);
    m_crate.Draw(false);
    const Frame rightFrame = Grab("light_right");
    const ModelShot right = Measure(rightFrame, Wood);

    ExpectCrateInView(leftFrame, left, "light from the left");
    ExpectCrateInView(rightFrame, right, "light from the right");
    // The lit side is clearly brighter, and it follows the light.
    EXPECT_GT(left.leftLuma, left.rightLuma * 3 / 2) << "light from the left: " << Describe(left);
    EXPECT_GT(right.rightLuma, right.leftLuma * 3 / 2) << "light from the right: " << Describe(right);
    // The same model in the same place both times.
    EXPECT_NEAR(left.box.x, right.box.x, 2);
    EXPECT_NEAR(left.box.w, right.box.w, 2);
}

TEST_F(ModelVisualTest, NormalMappedCrate) {
    ShaderProgram bump;
    if (!LoadBumpProgram(&bump)) {
        if (HasFailure()) return;
        GTEST_SKIP() << "the pixel-shader program does not compile under Wine's HLSL compiler";
    }
    Texture flat;
    ASSERT_TRUE(flat.Create(4, 4, kTextureRgba, 1, false));
    {
        TextureLock lock(&flat, false, true);
        ASSERT_TRUE(lock.IsLocked());
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) lock.SetPixelColour(x, y, Vector4{0.5f, 0.5f, 1.0f, 1.0f});
    }

    // The texture with its "_norm" companion, as the game puts one on.
    ASSERT_TRUE(m_crate.ReplaceTextureWithNormalMap("crate.png", m_colour));
    std::vector<MeshPart> parts;
    m_crate.GetRootNode()->mesh.GetDrawParts(parts);
    ASSERT_EQ(1u, parts.size());
    ASSERT_EQ(std::string("data\\models\\props\\crate_norm.png"), parts[0].second.GetName());
    UseLight(bump, kFromLeft);
    m_crate.Draw(false);
    const Frame bumped = Grab("normal_map");
    const ModelShot withMap = Measure(bumped, Wood);

    // The same with a flat normal map.
    ClearScreen();
    ASSERT_TRUE(m_crate.ReplaceTexture("crate.png", m_colour, flat, nullptr));
    UseLight(bump, kFromLeft);
    m_crate.Draw(false);
    const Frame smooth = Grab("flat_normals");
    const ModelShot withoutMap = Measure(smooth, Wood);

    ExpectCrateInView(bumped, withMap, "normal map");
    ExpectCrateInView(smooth, withoutMap, "flat normal map");
    EXPECT_GT(withMap.leftLuma, withMap.rightLuma * 3 / 2) << "normal map: " << Describe(withMap);
    EXPECT_GT(withoutMap.leftLuma, withoutMap.rightLuma * 3 / 2) << "flat normal map: " << Describe(withoutMap);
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
    EXPECT_GT(double(changed) / drawn, 0.05) << changed << " of " << drawn << " pixels changed by the normal map";
}

TEST_F(ModelVisualTest, SoldierWithItsNormalMap) {
    ShaderProgram bump;
    if (!LoadBumpProgram(&bump)) {
        if (HasFailure()) return;
        GTEST_SKIP() << "the pixel-shader program does not compile under Wine's HLSL compiler";
    }
    Model soldier;
    ASSERT_TRUE(soldier.Load(kSoldier, true, false, true)) << "cannot load " << kSoldier;
    // The limbs carry the skin and, in the file's second slot, its normal map.
    ModelNode* chest = soldier.FindNode("Chest");
    ASSERT_NE(nullptr, chest) << "no Chest bone";
    std::vector<MeshPart> parts;
    chest->mesh.GetDrawParts(parts);
    ASSERT_FALSE(parts.empty());
    // The models are shared with the other checks in this program, and one
    // of them draws without normal maps: load them for this check and leave
    // them as they were found.
    struct NormalMapsAsFound {
        bool released;
        ~NormalMapsAsFound() {
            if (released) ReleaseModelNormalMaps();
        }
    } asFound{parts[0].second.GetName().empty()};
    if (asFound.released) {
        LoadModelNormalMaps();
        parts.clear();
        chest->mesh.GetDrawParts(parts);
        ASSERT_FALSE(parts.empty());
    }
    EXPECT_EQ(std::string("data\\models\\characters\\skin_norm.png"), parts[0].second.GetName());

    const float soldierLight[2][3] = {{0, -1, 0}, {0, 1, 0}};
    ModelShot shots[2];
    for (int i = 0; i < 2; ++i) {
        ClearScreen();
        SetCamera(Vector3{4.0f, 0.0f, 1.0f}, Vector3{0.0f, 0.0f, 0.9f});
        UseLight(bump, soldierLight[i]);
        soldier.Draw(false);
        const Frame f = Grab(i == 0 ? "light_left" : "light_right");
        shots[i] = Measure(f, Steel);
        ASSERT_FALSE(shots[i].box.Empty()) << "the soldier is not drawn";
        EXPECT_GT(shots[i].box.h, 150) << Describe(shots[i]);
        EXPECT_GT(shots[i].box.h, shots[i].box.w * 3 / 2) << "standing upright: " << Describe(shots[i]);
        EXPECT_NEAR(kScreenWidth / 2, shots[i].box.x + shots[i].box.w / 2, 40) << Describe(shots[i]);
        // Most of it: webbing, face, boots and armbands are other colours.
        EXPECT_GT(shots[i].tintShare, 0.55) << "steel-grey uniform: " << Describe(shots[i]);
    }
    EXPECT_GT(shots[0].leftLuma, shots[0].rightLuma * 5 / 4) << "light from the left: " << Describe(shots[0]);
    EXPECT_GT(shots[1].rightLuma, shots[1].leftLuma * 5 / 4) << "light from the right: " << Describe(shots[1]);
}
