// The particle system in a world: burning balls bounce off its terrain, a
// flame stream lights its flames through the world's lighting, particles
// outside the camera's view are not drawn, and the shared pointers never
// outlive their manager.
#include <cmath>
#include <memory>

#include "core/math/vector.h"
#include "gfx/camera/spring_camera.h"
#include "scene/lighting_manager.h"
#include "scene/particles/particle_manager.h"
#include "scene/particles/particle_visibility.h"
#include "scene/particles/particle_quads.h"
#include "scene/terrain_fixture.h"
#include "scene/tree_test_fixture.h"
#include "scene/visibility_updater.h"
#include "support/null_renderer_fixture.h"

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kFrame = 1.0f / 60.0f;

// Matching the buffer as well as the kind keeps indexed draws from other buffers out of the count.
// The comparison adds 1 when both hold and 0 otherwise.
int QuadDrawCount() {
    int n = 0;
    for (const NullDrawCall& d : NullGetDrawCalls())
        n += d.kind == NullDrawKind::IndexedTriangles && d.vertexBuffer == g_ParticleQuadVertices.shared;
    return n;
}

int LineDrawCount() {
    int n = 0;
    for (const NullDrawCall& d : NullGetDrawCalls())
        n += d.kind == NullDrawKind::Lines && d.vertexBuffer == g_ParticleLineVertices.shared;
    return n;
}

class ParticleWorldTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        // The eye stands at height 10 and looks level along +x, which is why the visibility test
        // places its emitters at height 10 on either side of x = 0.
        m_camera = std::make_unique<SpringCamera>(Vector3{0, 0, 10}, Vector3{100, 0, 10}, Vector3{0, 0, 1});
        m_camera->MakeCurrent(nullptr, false);
        m_manager = std::make_unique<ParticleManager>();
        m_manager->world = &m_world;
    }
    void TearDown() override {
        // The manager goes first, while the camera and the world it points to are still there.
        m_manager.reset();
        m_camera.reset();
        SceneTest::TearDown();
    }

    TreeWorld m_world;
    std::unique_ptr<SpringCamera> m_camera;
    std::unique_ptr<ParticleManager> m_manager;
};

TEST_F(ParticleWorldTest, BurningBallBouncesOffTheGroundLosingHalfItsSpeed) {
    Terrain terrain(&m_world);
    MakeHeightFieldTerrain(terrain, -50, -50, 100, 10, 2, FlatGround, 0.375f);
    m_world.terrain = &terrain;
    EmitterParams params;
    params.position = Vector3{0, 0, 2};
    params.velocity = Vector3{0.6f, 0, -0.8f};
    ParticleEmitter* ball = m_manager->CreateEmitter(kEmitterBouncingFire, &params);
    ASSERT_NE(ball, nullptr);
    Vector3 before = ball->velocity;
    // before is overwritten at the start of each frame, so after the loop it holds the velocity
    // that went into the bouncing frame. The limit of 60 frames, one second, makes a ball that
    // does not bounce fail the assertion below instead of looping on.
    for (int frame = 0; frame < 60 && ball->velocity.z < 0.0f; ++frame) {
        before = ball->velocity;
        m_manager->Update(kFrame);
    }
    ASSERT_GT(ball->velocity.z, 0.0f) << "it bounced";
    // This frame's step before the bounce: gravity, then the mirror at half speed.
    const Vector3 stepped{before.x, before.y, before.z - 9.8f * kFrame};
    // The ground is flat, so the bounce flips only z while both parts are halved. A ball entering
    // the frame at -5 is at about -5.163 after gravity and leaves at about +2.58.
    EXPECT_NEAR(ball->velocity.x, 0.5f * stepped.x, 1e-3f);
    EXPECT_NEAR(ball->velocity.z, -0.5f * stepped.z, 1e-3f);
    // The terrain is a local that dies with this test, so the world must drop its pointer before
    // that.
    m_world.terrain = nullptr;
    m_manager->Clear();
}

TEST_F(ParticleWorldTest, FlameStreamLightFollowsAndFadesWithItsFlames) {
    LightingManager lighting(&m_world);
    m_world.lighting = &lighting;
    EmitterParams params;
    params.position = Vector3{0, 0, 1};
    auto* flame = static_cast<FlameStreamEmitter*>(m_manager->CreateEmitter(kEmitterFlameStream, &params));
    ASSERT_NE(flame, nullptr);
    // Kept apart from the emitter because the light is still read after the stream has left the
    // manager, when flame can no longer be used.
    PointLight* light = flame->light;
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->temporary, 0) << "a steady light";
    for (int frame = 0; frame < 60; ++frame) {
        // One flame per frame for a second, sent along +x, moves the middle of the flames away
        // from the emitter at x = 0, and the light must follow.
        flame->EmitParticle(Vector3{10, 0, 0});
        m_manager->Update(kFrame);
    }
    // Towards the middle of the flames, brighter with more of them, orange.
    EXPECT_GT(light->position.x, 1.0f);
    EXPECT_GT(light->colour.x, 0.5f);
    EXPECT_NEAR(light->colour.y, light->colour.x / 2.0f, 1e-5f);
    EXPECT_NEAR(light->colour.z, light->colour.x * 0.3f, 1e-5f);
    flame->Expire();
    // Two seconds without new flames let the remaining ones burn out; only then does the stream
    // leave the list and let go of its light.
    for (int frame = 0; frame < 120; ++frame) m_manager->Update(kFrame);
    EXPECT_TRUE(m_manager->flameStreams.empty());
    EXPECT_EQ(light->temporary, 1) << "left to fade out";
    EXPECT_NEAR(light->lifetime, 0.3f, 1e-6f);
    m_world.lighting = nullptr;
}

TEST_F(ParticleWorldTest, ParticlesOutsideTheViewAreNotDrawn) {
    VisibilityUpdater visibility(&m_world);
    visibility.AddFrustum();
    Matrix4 projection;
    BuildPerspectiveMatrix(&projection, kPi / 4.0f, 480.0f / 640.0f, 1.0f, 12500.0f);
    // The frustum is built while the fixture's camera is current, looking along +x, so x = 50
    // falls inside it and x = -50 behind it.
    visibility.BuildFrustum(&projection, 12500.0f, 2.0f, 0);
    m_world.visibility = &visibility;
    EmitterParams ahead, behind;
    ahead.position = Vector3{50, 0, 10};
    behind.position = Vector3{-50, 0, 10};
    ParticleEmitter* seen = m_manager->CreateEmitter(kEmitterTrail, &ahead);
    ParticleEmitter* hidden = m_manager->CreateEmitter(kEmitterTrail, &behind);
    ASSERT_NE(seen, nullptr);
    ASSERT_NE(hidden, nullptr);
    // Update is what copies the world's visibility into particleVisibility, so it has to run
    // before Render for the culling to take effect.
    m_manager->Update(0.1f);
    EXPECT_EQ(particleVisibility, &visibility);
    NullClearLog();
    m_manager->Render();
    EXPECT_EQ(QuadDrawCount(), 1) << "only the trail in front of the camera";
    // Ricochet sparks are drawn as lines, culled by their emitter.
    EmitterParams spark;
    spark.position = Vector3{30, 0, 10};
    spark.velocity = Vector3{1, 0, -1};
    spark.normal = Vector3{0, 0, 1};
    ASSERT_NE(m_manager->CreateEmitter(kEmitterRicochet, &spark), nullptr);
    // Without this the count would also cover draws from the earlier Render.
    NullClearLog();
    m_manager->Render();
    EXPECT_EQ(LineDrawCount(), 1);
    m_manager->Clear();
    m_manager->Update(0.1f);
    // Clearing the world's pointer is not enough, as particleVisibility keeps the old address
    // until the next Update. That Update must run before the local visibility object is destroyed.
    m_world.visibility = nullptr;
    m_manager->Update(0.1f);
    EXPECT_EQ(particleVisibility, nullptr);
}

TEST_F(ParticleWorldTest, AManagerTakesItsGlobalsWithIt) {
    // The fixture's manager stays alive beside this one; the globals follow whichever manager
    // updated last.
    auto other = std::make_unique<ParticleManager>();
    TreeWorld otherWorld;
    VisibilityUpdater visibility(&otherWorld);
    otherWorld.visibility = &visibility;
    other->world = &otherWorld;
    other->Update(kFrame);
    EXPECT_EQ(g_ParticleManager, other.get());
    EXPECT_EQ(particleVisibility, &visibility);
    // Destroyed by hand while otherWorld and its visibility still exist. Both globals must be null
    // at once, without waiting for another Update, and the fixture's manager claims
    // g_ParticleManager again with its own.
    other.reset();
    EXPECT_EQ(g_ParticleManager, nullptr) << "never left pointing at a destroyed manager";
    EXPECT_EQ(particleVisibility, nullptr);
    m_manager->Update(kFrame);
    EXPECT_EQ(g_ParticleManager, m_manager.get());
}

}  // namespace
