// Soldiers of the world in action, drawn where their own update puts their
// bodies and weapons: a gunner running, a rocketeer firing at a point to
// its left, a flamer jumping, a grenadier reloading, a swordsman winding up
// a grenade throw, and a gunner of the second side in its own uniform.
// Two frames a third of a second apart are saved for people to look at;
// the checks are what anyone would see: six figures, the second side's
// uniform redder than the first's, and the runner's legs moving. And a
// soldier built again from his pieces, running beside a new one.
#include <cmath>
#include <memory>
#include <vector>

#include "ai/bot_director.h"
#include "core/math/matrix.h"
#include "core/math/vector.h"
#include "gfx/camera/camera.h"
#include "gfx/models/model.h"
#include "gfx/models/model_node.h"
#include "gfx/models/model_startup.h"
#include "platform/renderer.h"
#include "physics/collision_pools.h"
#include "visual/visual_env.h"
#include "world/animation_registry.h"
#include "world/collision/body_part_hits.h"
#include "world/soldier.h"
#include "world/unit_type_tables.h"
#include "world/weapon.h"
#include "world/world.h"

namespace {

const char* const kLitProgram = "tests\\visual\\shaders\\visual_lit";
constexpr int kFigures = 6;

class SoldierVisualTest : public VisualTest {
protected:
    void SetUp() override {
        VisualTest::SetUp();
        CreateCollisionPools();
        ASSERT_TRUE(SoldierTypeTable::Load("data\\stats\\soldiers.txt"));
        ASSERT_TRUE(WeaponTypeTable::Load("data\\stats\\weapons.txt"));
        ASSERT_TRUE(GrenadeTypeTable::Load("data\\stats\\grenades.txt"));
        ASSERT_TRUE(ProjectileTypeTable::Load("data\\stats\\projectiles.txt"));
        ASSERT_TRUE(AnimationRegistry::LoadList()) << "data\\animations\\list.txt (generated at build time)";
        AnimationRegistry::Load("throw_g");
        world = std::make_unique<World>(nullptr, MakeBotDirector());
    }
    void TearDown() override {
        world.reset();
        AnimationRegistry::UnloadAll();
        AnimationRegistry::ClearList();
        SoldierTypeTable::Clear();
        WeaponTypeTable::Clear();
        GrenadeTypeTable::Clear();
        ProjectileTypeTable::Clear();
        ClearModelCache();
        DestroyCollisionPools();
        VisualTest::TearDown();
    }

    void Step(float dt) {
        for (Soldier* s : world->soldiers) {
            s->Think(dt);
            s->Update(dt);
        }
    }

    // Every soldier's body and the weapon in its hand.
    void Draw(ShaderProgram& lit) {
        ClearScreen();
        SetPerspective(0, 0, kScreenWidth, kScreenHeight, 0.1f, 80.0f);
        Matrix4 view;
        Matrix4LookAt(&view, Vector3{9.0f, -2.5f, 2.4f}, Vector3{0.0f, 0.0f, 0.9f}, Vector3{0, 0, 1}, false, false);
        GfxSetViewMatrix(&view);
        GfxSetEnabled(kRenderCapDepthTest, true);
        GfxSetEnabled(kRenderCapDepthWrite, true);
        const float light[3] = {-0.4f, 0.6f, -0.7f}, colour[3] = {1.0f, 1.0f, 0.95f}, ambient[3] = {0.45f, 0.45f, 0.45f};
        for (Soldier* s : world->soldiers) {
            lit.Use();
            lit.SetUniform3fv("lightDir", light);
            lit.SetUniform3fv("lightColour", colour);
            lit.SetUniform3fv("ambient", ambient);
            lit.SetSampler("txtClr", 0);
            s->model.Draw(false);
            GfxUnbindShaderProgram();
            GfxUnbindTexture(0);
            GfxUnbindTexture(1);
            if (Weapon* w = s->GetCurrentWeapon()) w->model.Draw(false);
        }
    }

    std::unique_ptr<World> world;
};

// Columns of figures from the left of the frame.
Rect Column(const Rect& all, int i) { return Rect{all.x + all.w * i / kFigures, 0, all.w / kFigures, kScreenHeight}; }

TEST_F(SoldierVisualTest, SoldiersRunAimJumpReloadAndThrow) {
    ShaderProgram lit;
    ASSERT_TRUE(lit.Load(kLitProgram, "")) << "the vertex-lit program does not compile";
    // Side by side along y, facing the camera's side (+x).
    const struct {
        int type;
        int side;
    } roster[kFigures] = {{0, 0}, {1, 0}, {2, 0}, {4, 0}, {3, 0}, {0, 1}};
    for (int i = 0; i < kFigures; ++i) {
        const Vector3 at{0.0f, 4.0f - 1.6f * static_cast<float>(i), 0.0f};
        Soldier* s = world->AddSoldier(roster[i].type, roster[i].side, &at, 0.0f);
        ASSERT_NE(s, nullptr);
        ASSERT_NE(s->model.GetRootNode(), nullptr) << "the soldier model of type " << roster[i].type;
        s->motion.onGround = 1;
    }
    std::vector<Soldier*>& s = world->soldiers;
    Step(0.0f);
    const Vector3 forward{1, 0, 0};
    s[0]->SetMoveVelocity(&forward);
    const Vector3 leftAndUp{0.3f, 1.0f, 0.4f};
    Vector3 aim = leftAndUp;
    Vector3Normalize(&aim);
    s[1]->SetTargetPoint(&aim, 30.0f, true);
    s[2]->Jump(false);
    s[3]->GetCurrentWeapon()->clip = 0;
    s[3]->RequestReload();
    EXPECT_TRUE(s[4]->StartCarriedGrenadeThrow());
    for (int i = 0; i < 6; ++i) {
        s[1]->Fire();
        Step(1.0f / 30.0f);
    }
    EXPECT_EQ(s[3]->action, kActionReload);
    EXPECT_TRUE(s[1]->animation.IsPlaying("fire"));
    EXPECT_TRUE(s[0]->animation.IsPlaying("run_f"));

    Draw(lit);
    const Frame first = Grab("a");
    for (int i = 0; i < 10; ++i) {
        s[1]->Fire();
        Step(1.0f / 30.0f);
    }
    Draw(lit);
    const Frame second = Grab("b");

    const auto drawn = Differs(kBackground, 10);
    const Rect all = Bounds(first, Rect{0, 0, first.width, first.height}, drawn);
    ASSERT_FALSE(all.Empty()) << "nothing drawn";
    EXPECT_GT(all.w, kScreenWidth / 2) << "a row of soldiers";
    for (int i = 0; i < kFigures; ++i) {
        const Rect figure = Bounds(first, Column(all, i), drawn);
        ASSERT_FALSE(figure.Empty()) << "figure " << i;
        EXPECT_GT(figure.h, 50) << "figure " << i;
    }
    // The second side wears its own uniform: rust camouflage where the
    // first side's gunner wears greens.
    const Rect own = Column(all, 0), other = Column(all, kFigures - 1);
    const auto reddish = [](const Rgb& p) { return p.r > p.g + 6 && !Near(p, kBackground, 10); };
    const auto greenish = [](const Rgb& p) { return p.g > p.r + 6 && !Near(p, kBackground, 10); };
    EXPECT_GT(Count(first, own, greenish), 2 * Count(first, own, reddish)) << "side 0 in greens";
    EXPECT_GT(Count(first, other, reddish), 2 * Count(first, other, greenish)) << "side 1 wears the second skin set";
    // The runner's legs move between the frames; the reloading grenadier
    // only breathes.
    int moved = 0;
    const Rect runner = Column(all, 0);
    for (int y = runner.y; y < runner.y + runner.h; ++y)
        for (int x = runner.x; x < runner.x + runner.w; ++x) moved += Near(first.At(x, y), second.At(x, y), 10) ? 0 : 1;
    EXPECT_GT(moved, 100) << "the run animation advances";
}

// A soldier torn apart and built again from his pieces runs as a new one
// does: seen from the side, mid-stride, his legs stand as far apart as
// those of a soldier set up fresh who started running in the same frame,
// and both farther than those of a soldier standing still.
TEST_F(SoldierVisualTest, ASoldierBuiltFromHisPiecesRunsWithEveryLimb) {
    ShaderProgram lit;
    ASSERT_TRUE(lit.Load(kLitProgram, "")) << "the vertex-lit program does not compile";
    const Vector3 standingAt{0.0f, 2.4f, 0.0f}, freshAt{0.0f, 0.0f, 0.0f}, rebuiltAt{0.0f, -2.4f, 0.0f};
    Soldier* standing = world->AddSoldier(0, 0, &standingAt, 0.0f);
    Soldier* fresh = world->AddSoldier(0, 0, &freshAt, 0.0f);
    const Vector3 away{30.0f, 30.0f, 0.0f};
    Soldier* collector = world->AddSoldier(0, 0, &away, 0.0f);
    Soldier* victim = world->AddSoldier(0, 1, &away, 0.0f);
    ASSERT_TRUE(standing && fresh && collector && victim);
    Step(1.0f / 30.0f);

    // Torn apart; the collector takes each piece once it may be taken.
    Attack blast;
    blast.amount = 1000.0f;
    victim->TakeDamage(blast);
    HandleBodyPartHit(victim, nullptr, kBodyPartHitOther, nullptr, nullptr);
    const std::vector<LooseBodyPart*> pieces = world->groundParts;
    ASSERT_EQ(static_cast<size_t>(kSoldierBoneCount), pieces.size());
    for (float t = 0.0f; t < kLoosePartPickupDelay + 0.1f; t += 0.1f) world->UpdateLooseBodyParts(0.1f);
    for (LooseBodyPart* piece : pieces) {
        const Vector3 centre = piece->collision->sphereCentre;
        const Vector3 at{centre.x, centre.y, centre.z - 1.0f};
        collector->SetPosition(&at);
        Step(1.0f / 30.0f);
        Step(1.0f / 30.0f);
    }
    ASSERT_TRUE(collector->HasFullBodyPartSet());
    for (int i = 0; i < 120 && !victim->IsAlive(); ++i) Step(1.0f / 30.0f);
    ASSERT_TRUE(victim->IsAlive()) << "the pieces were not built into a soldier";
    collector->SetPosition(&away);
    victim->SetPosition(&rebuiltAt);
    victim->SetYaw(0.0f);
    for (float& flash : victim->hitFlash) flash = 0.0f;
    Step(0.5f);

    // All three face across the view (+y); two start running together.
    const float acrossYaw = -1.5707963f;
    for (Soldier* s : {standing, fresh, victim}) {
        s->SetYaw(acrossYaw);
        s->motion.onGround = 1;
    }
    Step(1.0f / 30.0f);
    const Vector3 across{0.0f, 1.0f, 0.0f};
    fresh->SetMoveVelocity(&across);
    victim->SetMoveVelocity(&across);
    for (int i = 0; i < 5; ++i) Step(0.035f);  // the first stride's key pose

    Draw(lit);  // the collector stands behind the camera
    const Frame frame = Grab();
    const auto drawn = Differs(kBackground, 10);
    const Rect all = Bounds(frame, Rect{0, 0, frame.width, frame.height}, drawn);
    ASSERT_FALSE(all.Empty()) << "nothing drawn";
    // Across the frame the standing soldier is on the left (+y), the one
    // built again on the right, nearest the camera: each figure's stride
    // is measured against his height.
    const auto legSpread = [&](int column) {
        const Rect third{all.x + all.w * column / 3, 0, all.w / 3, kScreenHeight};
        const Rect figure = Bounds(frame, third, drawn);
        const Rect legs{figure.x, figure.y + figure.h * 3 / 4, figure.w, figure.h / 4};
        return figure.h > 0 ? static_cast<double>(Bounds(frame, legs, drawn).w) / figure.h : 0.0;
    };
    const double still = legSpread(0), running = legSpread(1), rebuilt = legSpread(2);
    EXPECT_GT(running, 1.5 * still) << "the fresh soldier is not mid-stride";
    EXPECT_GT(rebuilt, 1.5 * still) << "the soldier built again runs with his legs together";
    EXPECT_GT(rebuilt, 0.75 * running);
}

}  // namespace
