// What the real world answers the scene: the time of day, the viewer, the
// camera's shake, the local player's sphere, the shadows of carried weapons
// and the tint of burning parts, seen through a world renderer on the null
// back end.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>

#include "core/debug/debug_states.h"
#include "gfx/models/model_node.h"
#include "gfx_null/null_backend.h"
#include "scene/lighting_manager.h"
#include "scene/render/world_renderer.h"
#include "support/tree_data.h"
#include "world/game_camera.h"
#include "world/weapon.h"
#include "soldier_fixture.h"

namespace fs = std::filesystem;

namespace {

constexpr float kTwoPi = 6.2831855f;

// Compares axis by axis, not by distance. The limit is inclusive, so a tolerance of 0 asks for
// exactly equal components, which the position checks below use.
bool Near(const Vector3& a, const Vector3& b, float tolerance) {
    return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance &&
           std::fabs(a.z - b.z) <= tolerance;
}

// Puts a WorldRenderer on the fixture's world, so a test changes the world and reads the result
// from the renderer's lighting, static level or draw calls.
class WorldSceneHooksTest : public SoldierTest {
protected:
    void SetUp() override {
        // A fatal assertion only leaves the function it is in, so without this wrapper SetUp would
        // carry on after a failed base SetUp.
        ASSERT_NO_FATAL_FAILURE(SoldierTest::SetUp());
        // The camera is a global, so shake left by an earlier test would otherwise reach this
        // renderer's static.
        g_GameCamera.shake = 0.0f;
        renderer = std::make_unique<WorldRenderer>(world.get());
    }
    void TearDown() override {
        world->SetLocalPlayer(nullptr);
        // The renderer holds a pointer to the world, so it is released before the base class takes
        // its turn.
        renderer.reset();
        g_GameCamera.shake = 0.0f;
        SoldierTest::TearDown();
    }
    LightingManager& Lighting() { return *renderer->lighting; }

    std::unique_ptr<WorldRenderer> renderer;
};

TEST_F(WorldSceneHooksTest, TheLightingFollowsTheWorldsPhase) {
    // Sun direction d = R(2 pi t) (0, 0, 1) about (1, 1, 0); the sky's apex
    // passes through its control point t x 8.
    const float h = std::sqrt(0.5f);
    // Worked for a quarter day: turning (0,0,1) by 90 degrees about (1,1,0) gives (h,-h,0), with h
    // about 0.707. The ambient follows 0.2 - 0.1 cos(2 pi t), so 0.1 at midnight, 0.2 at dawn and
    // dusk, 0.3 at noon. The four phases fall on the sky's control points 0, 2, 4 and 6, where the
    // colour is the point's own and not a blend.
    const struct {
        float phase;
        Vector3 sunDirection;
        float ambient;
        Vector3 apex;
    } cases[] = {
        {0.0f, {0, 0, 1}, 0.1f, {0, 0, 0.1f}},              // midnight: the sun below, lighting upwards
        {0.25f, {h, -h, 0}, 0.2f, {0.3f, 0.1f, 0.5f}},      // dawn: level light
        {0.5f, {0, 0, -1}, 0.3f, {0.4f, 0.5f, 1.0f}},       // noon: straight down
        {0.75f, {-h, h, 0}, 0.2f, {0.6f, 0.1f, 0.5f}},      // dusk
    };
    for (const auto& c : cases) {
        world->phase = c.phase;
        // A step of zero seconds recomputes the lighting from the phase just set without letting
        // time pass.
        renderer->Update(0.0f);
        EXPECT_FLOAT_EQ(world->GetTimeOfDay(), c.phase);
        EXPECT_TRUE(Near(Lighting().sun.direction, c.sunDirection, 1e-4f)) << "phase " << c.phase;
        // The moon is expected exactly opposite the sun, hence the negated direction.
        EXPECT_TRUE(Near(Lighting().moon.direction, Vector3{-c.sunDirection.x, -c.sunDirection.y, -c.sunDirection.z},
                         1e-4f))
            << "phase " << c.phase;
        EXPECT_NEAR(Lighting().ambient.x, c.ambient, 1e-4f) << "phase " << c.phase;
        EXPECT_TRUE(Near(Lighting().skyApexColour, c.apex, 1e-4f)) << "phase " << c.phase;
    }
    // The world's own frames move the day on: 0.02 a second.
    world->phase = 0.0f;
    // Ten frames of 1.25 s are 12.5 s, and 12.5 x 0.02 = 0.25, which is dawn again.
    for (int i = 0; i < 10; ++i) world->Update(1.25f);
    renderer->Update(0.0f);
    EXPECT_NEAR(world->phase, 0.25f, 1e-4f);
    // Worked from the phase actually reached, not from 0.25, so rounding gathered over the ten
    // steps does not count against the ambient. The sun check below allows a wider tolerance
    // instead.
    const float a = 0.2f - 0.1f * std::cos(kTwoPi * world->phase);
    EXPECT_NEAR(Lighting().ambient.x, a, 1e-4f);
    EXPECT_TRUE(Near(Lighting().sun.direction, Vector3{h, -h, 0}, 1e-3f));
}

TEST_F(WorldSceneHooksTest, TheViewerIsTheLocalPlayer) {
    Soldier* player = Add(Vector3{400.0f, -250.0f, 3.0f});
    ASSERT_NE(player, nullptr);
    world->SetLocalPlayer(player);
    // No frame has run since the player was set, so the answer has to come from him and not from a
    // position stored by Update.
    EXPECT_TRUE(Near(*world->GetViewerPosition(), *player->GetPosition(), 0.0f)) << "asked before any frame";
    world->Update(0.02f);
    EXPECT_TRUE(Near(world->viewerPosition, *player->GetPosition(), 0.0f)) << "the frame keeps where he is";
    // A copy, because the checks at the end need the place after he has stopped being the local
    // player.
    const Vector3 last = *player->GetPosition();

    // Point lights rank by their distance from the viewer: the one by the
    // player comes first though the other was lit first, by the origin.
    PointLight* atOrigin = Lighting().AddSteadyLight(Vector3{0, 0, 2}, Vector3{1, 1, 1});
    // This light is about 1.4 units from the player, while the one at the origin is over 470 away.
    // Lit second but expected first, it tells ranking by distance from ranking by age.
    PointLight* byPlayer = Lighting().AddSteadyLight(Vector3{last.x + 1.0f, last.y, last.z + 1.0f}, Vector3{1, 1, 1});
    renderer->Update(0.0f);
    ASSERT_EQ(Lighting().nearestCount, 2);
    EXPECT_EQ(Lighting().nearestLights[0], byPlayer);
    EXPECT_EQ(Lighting().nearestLights[1], atOrigin);

    // Without a player the last place he was stands.
    world->SetLocalPlayer(nullptr);
    EXPECT_TRUE(Near(*world->GetViewerPosition(), last, 0.0f));
    // A frame without a player must leave the stored position alone, not reset it to the origin.
    world->Update(0.02f);
    EXPECT_TRUE(Near(*world->GetViewerPosition(), last, 0.0f));
}

TEST_F(WorldSceneHooksTest, HurtingThePlayerShowsStaticOnce) {
    Soldier* player = Add(Vector3{0.0f, 0.0f, 0.0f});
    ASSERT_NE(player, nullptr);
    world->SetLocalPlayer(player);
    Attack attack;
    attack.position = Vector3{2.0f, 0.0f, 1.0f};
    attack.amount = 30.0f;
    player->TakeDamage(attack);
    // The 30 points of damage show up as a shake of 0.3. The static levels below are worked from
    // that figure, so the test stops here if it is off.
    ASSERT_NEAR(g_GameCamera.shake, 0.3f, 1e-6f);
    // The shake reaches the static and is spent; the static then fades by
    // 0.5 a second.
    renderer->Update(0.1f);
    // 0.3 taken over from the camera, less 0.5 x 0.1 s of fading, leaves 0.25.
    EXPECT_NEAR(renderer->staticLevel, 0.25f, 1e-5f);
    EXPECT_EQ(g_GameCamera.shake, 0.0f);
    renderer->Update(0.1f);
    // With the shake already spent nothing is added this time, so only the fade acts: 0.25 - 0.05
    // = 0.2.
    EXPECT_NEAR(renderer->staticLevel, 0.2f, 1e-5f);
}

TEST_F(WorldSceneHooksTest, TheQuadViewCentresOnTheLocalPlayer) {
    Vector3 position;
    // Starts at a value no real sphere has, so a call that returned true without writing the
    // radius would fail the comparison below.
    float radius = -1.0f;
    EXPECT_FALSE(world->GetLocalPlayerSphere(&position, &radius)) << "no player";
    Soldier* player = Add(Vector3{12.0f, 7.0f, 1.0f});
    ASSERT_NE(player, nullptr);
    world->SetLocalPlayer(player);
    ASSERT_TRUE(world->GetLocalPlayerSphere(&position, &radius));
    EXPECT_TRUE(Near(position, *player->GetPosition(), 0.0f));
    // Rules out the case where both radii are zero and the equality proves nothing.
    EXPECT_GT(player->collision.sphereRadius, 0.0f);
    EXPECT_EQ(radius, player->collision.sphereRadius);
}

// The terrain pass draws the collision grid's cells around the player while
// "quad" is on.
TEST_F(WorldSceneHooksTest, TheTerrainPassDrawsTheGridAroundThePlayer) {
    ASSERT_TRUE(LinkTreeData({"levels", "models/land"}, {"models/land/greenvale.mbm"}));
    ASSERT_TRUE(world->LoadLevel("data\\levels\\land02.txt", LevelLoadMask::kTerrain)) << ProblemText();
    const Terrain& land = world->terrain;
    Vector3 centre{(land.minX + land.maxX) * 0.5f, (land.minY + land.maxY) * 0.5f, 0.0f};
    // One unit above the ground at the middle of the map, so the player is over the terrain and
    // well inside its bounds.
    centre.z = world->terrain.SampleHeight(centre.x, centre.y) + 1.0f;
    Soldier* player = Add(centre);
    ASSERT_NE(player, nullptr);
    DebugStateValue(DebugState::Quad) = true;
    // Counts the draw calls of a single terrain pass. The log is cleared first because it would
    // otherwise still hold the draws of earlier passes.
    auto drawsOfTerrainPass = [&] {
        NullClearLog();
        renderer->RenderTerrain();
        return NullGetDrawCalls().size();
    };
    // The soldier is already in the world here but is not yet the local player, so the rise in the
    // next count comes from that role and not from his being added.
    const size_t withoutPlayer = drawsOfTerrainPass();
    world->SetLocalPlayer(player);
    const size_t withPlayer = drawsOfTerrainPass();
    // Turned off for the third count, which also keeps the global switch from staying on for later
    // tests.
    DebugStateValue(DebugState::Quad) = false;
    const size_t quadOff = drawsOfTerrainPass();
    EXPECT_GT(withPlayer, withoutPlayer);
    // Equal counts show that the extra draws need both the switch and a local player.
    EXPECT_EQ(quadOff, withoutPlayer);
}

TEST_F(WorldSceneHooksTest, CarriedWeaponsCastShadows) {
    Soldier* a = Add(Vector3{5.0f, 0.0f, 0.0f});
    Soldier* b = Add(Vector3{-5.0f, 3.0f, 0.0f}, 1);
    ASSERT_TRUE(a && b);
    std::vector<const Weapon*> carried;
    // Collected soldier by soldier, then weapon by weapon. The casters are compared by index
    // below, so GatherShadowCasters has to keep this same order.
    for (const Soldier* soldier : world->soldiers)
        for (const Weapon* weapon : soldier->weapons) carried.push_back(weapon);
    // With nothing carried, the size check and the loop below would pass without testing anything.
    ASSERT_FALSE(carried.empty()) << "the soldiers were set up without weapons";
    std::vector<ShadowCaster> casters;
    world->GatherShadowCasters(ShadowCasterList::CarriedWeapons, casters);
    ASSERT_EQ(casters.size(), carried.size());
    for (size_t i = 0; i < carried.size(); ++i) {
        EXPECT_TRUE(Near(casters[i].position, *carried[i]->GetPosition(), 0.0f)) << "weapon " << i;
        // Compares pointers: the caster must refer to the weapon's own node tree, not to a copy of
        // it.
        EXPECT_EQ(casters[i].root, carried[i]->model.GetRootNode()) << "weapon " << i;
    }
}

TEST_F(WorldSceneHooksTest, BurningPartsSmokeInTheirSoldierTypesTint) {
    const struct {
        int type;
        Vector3 tint;
    } cases[] = {
        {0, {1.0f, 1.0f, 0.1f}}, {1, {1.0f, 0.1f, 0.1f}}, {2, {1.0f, 0.5f, 0.1f}},
        {3, {1.0f, 1.0f, 1.0f}}, {4, {0.1f, 0.1f, 1.0f}},
    };
    for (const auto& c : cases) {
        // Puffs from the previous type would spoil both the count of one and the reading of
        // front().
        world->particles.smokePuffs.clear();
        ModelNode* node = AllocModelNode();
        ASSERT_NE(node, nullptr);
        RigidBody state;
        state.position = Vector3{0, 0, 1};
        LooseBodyPart* part = world->AddLooseBodyPart(node, &state, nullptr, c.type, 3.0f);
        world->UpdateLooseBodyParts(0.06f);  // one smoke tick
        ASSERT_EQ(world->particles.smokePuffs.size(), 1u) << "type " << c.type;
        EXPECT_TRUE(Near(world->particles.smokePuffs.front().colour, c.tint, 1e-6f)) << "type " << c.type;
        // Removed before the next type's turn, so this part cannot add a puff of its own to that
        // count.
        world->DeleteLooseBodyPart(part);
    }
}

}  // namespace
