// The soldier in its animations, side by side, with the machine gun where
// the soldier code puts it (0.4 along the right forearm's -y, pointing that
// way): standing, running, firing, throwing, driving and striking with the
// left fist, seen from the front-right. The frame is saved for people to
// look at; the check is what anyone would see at once: six figures in a row.
#include <cmath>
#include <string>
#include <vector>

#include "core/helpers/orientation.h"
#include "core/math/matrix.h"
#include "gfx/camera/camera.h"
#include "gfx/models/model.h"
#include "platform/renderer.h"
#include "visual/visual_env.h"
#include "world/animation_player.h"
#include "world/animation_registry.h"

namespace {

const char* const kSoldier = "data\\models\\characters\\soldier.mbm";
const char* const kGun = "data\\models\\weapons\\mg.mbm";
const char* const kLitProgram = "tests\\visual\\shaders\\visual_lit";

struct Posed {
    const char* animation;  // "" for the rest pose
    float at;               // seconds into it
};

// Columns of soldiers standing along the world y axis.
const Posed kPoses[] = {{"", 0.0f}, {"run_f", 0.2f}, {"fire", 0.0f}, {"throw_g", 0.4f}, {"driver", 0.0f},
                        {"melee", 0.35f}};
constexpr int kPoseCount = 6;

Matrix4 Translation(float x, float y, float z) {
    Matrix4 m;
    Matrix4Identity(&m);
    m.m[3] = x;
    m.m[7] = y;
    m.m[11] = z;
    return m;
}

class AnimationVisualTest : public VisualTest {};

TEST_F(AnimationVisualTest, SoldierPosesWithTheGunInHand) {
    ASSERT_TRUE(AnimationRegistry::LoadList()) << "data\\animations\\list.txt (generated at build time)";
    ShaderProgram lit;
    ASSERT_TRUE(lit.Load(kLitProgram, "")) << "the vertex-lit program does not compile";

    SetPerspective(0, 0, kScreenWidth, kScreenHeight, 0.1f, 60.0f);
    Matrix4 view;
    // From the soldiers' front-left, a little above.
    Matrix4LookAt(&view, Vector3{7.5f, -4.0f, 2.2f}, Vector3{0.0f, 1.0f, 0.9f}, Vector3{0, 0, 1}, false, false);
    GfxSetViewMatrix(&view);
    GfxSetEnabled(kRenderCapDepthTest, true);
    GfxSetEnabled(kRenderCapDepthWrite, true);

    // The skin alone: the vertex-lit program's fixed-function stages would
    // also modulate by the normal map in the model's second slot.
    Texture skin;
    ASSERT_TRUE(skin.Load("data\\models\\characters\\skin.png", kTextureAsFile, true, true));
    std::vector<Model> soldiers(kPoseCount);
    std::vector<Model> guns(kPoseCount);
    std::vector<AnimationPlayer> players(kPoseCount);
    const float light[3] = {-0.4f, 0.6f, -0.7f}, colour[3] = {1.0f, 1.0f, 0.95f}, ambient[3] = {0.45f, 0.45f, 0.45f};
    for (int i = 0; i < kPoseCount; ++i) {
        ASSERT_TRUE(soldiers[i].Load(kSoldier, true, false, true));
        ASSERT_TRUE(guns[i].Load(kGun, true, false, true));
        ASSERT_TRUE(soldiers[i].ReplaceTexture("skin.png", skin, Texture(), nullptr));
        ModelNode* root = soldiers[i].GetRootNode();
        ASSERT_NE(root, nullptr);
        root->SetTransform(Translation(0.0f, -3.0f + 1.4f * static_cast<float>(i), 0.0f), false);
        AnimationPlayer& p = players[i];
        p.SetModel(&soldiers[i]);
        if (*kPoses[i].animation) { ASSERT_TRUE(p.Play(kPoses[i].animation, 0, 1.0f, 3, 1.0f, 0.0f)); }
        p.Update(0.0f);
        if (kPoses[i].at > 0) p.Update(kPoses[i].at);

        lit.Use();
        lit.SetUniform3fv("lightDir", light);
        lit.SetUniform3fv("lightColour", colour);
        lit.SetUniform3fv("ambient", ambient);
        lit.SetSampler("txtClr", 0);
        soldiers[i].Draw(false);

        // The gun as the soldier code holds it.
        const Matrix4& arm = soldiers[i].FindNode("RLowerArm")->GetWorldMatrix();
        const Vector3 d{-arm.m[1], -arm.m[5], -arm.m[9]};
        Matrix4 gun;
        Matrix4FromDirection(&gun, d);
        gun.m[3] = arm.m[3] + 0.4f * d.x;
        gun.m[7] = arm.m[7] + 0.4f * d.y;
        gun.m[11] = arm.m[11] + 0.4f * d.z;
        guns[i].GetRootNode()->SetTransform(gun, false);
        GfxUnbindShaderProgram();
        GfxUnbindTexture(0);
        GfxUnbindTexture(1);
        guns[i].Draw(false);
    }
    const Frame f = Grab("poses");
    const auto drawn = Differs(kBackground, 10);
    const Rect all = Bounds(f, Rect{0, 0, f.width, f.height}, drawn);
    ASSERT_FALSE(all.Empty()) << "nothing drawn";
    EXPECT_GT(all.w, kScreenWidth / 2) << "a row of soldiers";
    // Each sixth of the row holds a figure.
    for (int i = 0; i < kPoseCount; ++i) {
        const Rect column{all.x + all.w * i / kPoseCount, 0, all.w / kPoseCount, f.height};
        const Rect figure = Bounds(f, column, drawn);
        ASSERT_FALSE(figure.Empty()) << "pose " << i;
        EXPECT_GT(figure.h, 60) << "pose " << i;
    }
    for (Model& m : soldiers) m.ReleaseData();
    for (Model& m : guns) m.ReleaseData();
}

}  // namespace
