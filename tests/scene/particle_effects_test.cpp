// Lightning bolts, smoke puffs, ground flashes and model effects, and the
// manager's passes over everything.
#include <cmath>
#include <filesystem>

#include "core/debug/debug_pane.h"
#include "core/math/color.h"
#include "core/math/vector.h"
#include "gfx/models/model_startup.h"
#include "scene/particle_test_fixture.h"
#include "support/source_tree.h"

namespace {

// An axis-aligned box with edges of length 1. The half-lengths of 0.5 are what the bolt tests
// scale: a factor of 1.25 lets points stray 0.625 from the centre.
OrientedBox UnitBox(const Vector3& centre) {
    OrientedBox box;
    box.centre = centre;
    box.axis[0] = Vector3{1, 0, 0};
    box.axis[1] = Vector3{0, 1, 0};
    box.axis[2] = Vector3{0, 0, 1};
    box.half[0] = box.half[1] = box.half[2] = 0.5f;
    return box;
}

// Alpha is the top byte of a packed colour.
int AlphaByte(PackedColor c) { return int(c >> 24); }

class EffectsTest : public ParticleTest {};

TEST_F(EffectsTest, BoltsNarrowAndFadeOverTheirLastHalfSecond) {
    struct Case {
        float age;
        int glowAlpha, coreAlpha;
    };
    // Strength 1 gives a life of 0.5 s, so the fade starts at once and alpha follows life / 0.5.
    // At age 0.25 half is left and the core has 127 of 255; at age 0.4 a fifth is left, which
    // gives 51.
    const Case cases[] = {{0.0f, 191, 255}, {0.25f, 95, 127}, {0.4f, 38, 51}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.age);
        m_manager->AddLightningBolts(UnitBox(Vector3{10, 0, 0}), 5, Vector3{0.3f, 0.5f, 1}, 1.0f, 1.25f);
        ASSERT_EQ(m_manager->bolts.size(), 1u);
        EXPECT_EQ(m_manager->bolts.front().life, 0.5f);
        // Age 0 skips the update, so the first case draws the bolt exactly as it was added.
        if (c.age > 0) m_manager->UpdateLightningBolts(c.age);
        NullClearLog();
        m_manager->RenderLightningBolts();
        const std::vector<NullDrawCall> draws = QuadDraws();
        ASSERT_EQ(draws.size(), 2u) << "a glow pass and a core pass";
        // Five points make four segments, each a quad of two triangles, so a pass has 8.
        EXPECT_EQ(draws[0].primitiveCount, 8) << "four quads a pass for five points";
        // The core pass was written last.
        EXPECT_NEAR(AlphaByte(QuadVertices(4)[0].colour), c.coreAlpha, 1);
        // The next round expects exactly one bolt in the list and two draws, so this one must go.
        m_manager->bolts.clear();
    }
}

TEST_F(EffectsTest, BoltEndsArePointsInFrontOfItsPoints) {
    m_manager->AddLightningBolts(UnitBox(Vector3{10, 0, 0}), 5, Vector3{0.2f, 0.4f, 1}, 2.0f, 1.25f);
    const LightningBolt& bolt = m_manager->bolts.front();
    // Life is half a second per unit of strength.
    EXPECT_EQ(bolt.life, 1.0f) << "strength 2";
    ASSERT_EQ(bolt.points.size(), 5u);
    for (const Vector3& p : bolt.points) {
        // Within 1.25 half-lengths of the centre along each axis.
        EXPECT_LE(std::fabs(p.x - 10.0f), 0.625f + 1e-5f);
        EXPECT_LE(std::fabs(p.y), 0.625f + 1e-5f);
        EXPECT_LE(std::fabs(p.z), 0.625f + 1e-5f);
    }
    // Full width and alpha for the first half second of a 1 s bolt.
    m_manager->UpdateLightningBolts(0.4f);
    // 0.6 s of life is left here, still above the half second over which a bolt fades, so alpha
    // must be full.
    m_manager->RenderLightningBolts();
    // The core pass, written last: the first quad starts in one point, the
    // last ends in one, the ones between have width.
    const std::vector<ParticleVertex> v = QuadVertices(16);
    EXPECT_EQ(AlphaByte(v[0].colour), 255);
    // Vertices 0 and 1 are the starting edge of the first quad, 14 and 15 the closing edge of the
    // fourth. A tolerance of zero demands that each pair coincide exactly. Vertices 4 and 5 open
    // the second quad, at an inner point, and must lie apart.
    EXPECT_TRUE(Vector3Equals(v[0].position, v[1].position, 0.0f));
    EXPECT_TRUE(Vector3Equals(v[14].position, v[15].position, 0.0f));
    EXPECT_FALSE(Vector3Equals(v[4].position, v[5].position, 1e-6f));
    // 0.1 in front of its point, toward the camera at the origin.
    EXPECT_NEAR(v[0].position.x, bolt.points[0].x - 0.1f, 1e-5f);
    EXPECT_NEAR(v[15].position.x, bolt.points[4].x - 0.1f, 1e-5f);
}

TEST_F(EffectsTest, BoltsNeedTwoPointsAndACamera) {
    const OrientedBox box = UnitBox(Vector3{10, 0, 0});
    // One point spans no segment, and zero or negative counts are turned away in the same manner,
    // leaving no empty bolt in the list.
    for (int count : {0, 1, -3}) m_manager->AddLightningBolts(box, count, Vector3{1, 1, 1}, 1.0f, 1.0f);
    EXPECT_TRUE(m_manager->bolts.empty());
    m_camera.reset();  // no current camera any more
    // Five points would be enough, so the absent camera is the only reason for this call to add
    // nothing.
    m_manager->AddLightningBolts(box, 5, Vector3{1, 1, 1}, 1.0f, 1.0f);
    EXPECT_TRUE(m_manager->bolts.empty());
}

TEST_F(EffectsTest, BoltsBatchAcrossTwoHundredQuads) {
    // Four points make three quads, so 67 bolts make 201, one more than a batch holds. Each pass
    // therefore draws 200 quads (400 triangles) and then the one left over (2 triangles), and the
    // two passes give four draws.
    for (int i = 0; i < 67; ++i)
        m_manager->AddLightningBolts(UnitBox(Vector3{10, 0, 0}), 4, Vector3{1, 1, 1}, 1.0f, 1.0f);
    m_manager->RenderLightningBolts();
    const std::vector<NullDrawCall> draws = QuadDraws();
    ASSERT_EQ(draws.size(), 4u);
    EXPECT_EQ(draws[0].primitiveCount, 400);
    EXPECT_EQ(draws[1].primitiveCount, 2);
    EXPECT_EQ(draws[2].primitiveCount, 400);
    EXPECT_EQ(draws[3].primitiveCount, 2);
}

TEST_F(EffectsTest, BoltIsErasedByTheUpdateAfterItsLifeReachedZero) {
    m_manager->AddLightningBolts(UnitBox(Vector3{10, 0, 0}), 3, Vector3{1, 1, 1}, 1.0f, 1.0f);
    // 0.6 s is more than the 0.5 s of life, and life stops at 0 instead of going negative. The
    // bolt stays listed until the next update finds it spent.
    m_manager->UpdateLightningBolts(0.6f);
    ASSERT_EQ(m_manager->bolts.size(), 1u);
    EXPECT_EQ(m_manager->bolts.front().life, 0.0f);
    m_manager->UpdateLightningBolts(0.01f);
    EXPECT_TRUE(m_manager->bolts.empty());
}

TEST_F(EffectsTest, SmokePuffRisesSpinsAndFades) {
    m_manager->AddSmokePuff(Vector3{10, 0, 0}, Vector3{0, 0, 0}, Vector3{0.5f, 0.5f, 0.5f}, 0.4f);
    struct Step {
        float dt;
        // Both are totals since the puff was added, while dt is the time of one step. The puff
        // gains 0.98 of upward speed and 3 of spin a second: after 1.0 and 0.5 s that makes 1.47
        // and 4.5.
        float vz, spin;
        int alpha;  // of the drawn quad
    };
    // Alpha is (life / 3) squared.
    const Step steps[] = {{0.0f, 0.0f, 0.0f, 255}, {1.0f, 0.98f, 3.0f, 113}, {0.5f, 1.47f, 4.5f, 63},
                          {1.5f, 2.94f, 9.0f, 0}};
    for (const Step& s : steps) {
        if (s.dt > 0) m_manager->UpdateSmokePuffs(s.dt);
        // This must hold even after the last step, when the 3 s are used up: a puff with no life
        // left is still listed, and drawn with alpha 0, until the following update.
        ASSERT_EQ(m_manager->smokePuffs.size(), 1u);
        const SmokePuff& puff = m_manager->smokePuffs.front();
        EXPECT_NEAR(puff.velocity.z, s.vz, 1e-4f);
        EXPECT_NEAR(puff.spin, s.spin, 1e-4f);
        m_manager->RenderSmokePuffs();
        EXPECT_NEAR(AlphaByte(QuadVertices(4)[0].colour), s.alpha, 1) << "after " << s.dt;
    }
    m_manager->UpdateSmokePuffs(0.01f);
    EXPECT_TRUE(m_manager->smokePuffs.empty());
}

TEST_F(EffectsTest, GroundFlashGrowsThenFadesThroughOrange) {
    m_manager->AddGroundFlash(Vector3{10, 0, 0});
    // The flash grows by 25 a second, 2.5 for each step of 0.1 s. The fourth step would reach 10
    // and is held at 8.
    const float sizes[] = {2.5f, 5.0f, 7.5f, 8.0f, 8.0f};
    for (float size : sizes) {
        m_manager->UpdateGroundFlashes(0.1f);
        EXPECT_NEAR(m_manager->groundFlashes.front().size, size, 1e-5f);
    }
    // Life is set by hand so that the colour is checked at a known point of the fade: at 0.5,
    // green is down to 0.75 and blue and alpha to 0.5, with red still full.
    m_manager->groundFlashes.front().life = 0.5f;
    m_manager->RenderGroundFlashes();
    const std::vector<ParticleVertex> v = QuadVertices(4);
    EXPECT_EQ(v[0].colour, ColorToPacked(1.0f, 0.75f, 0.5f, 0.5f));
    // Flat on the ground around its centre.
    for (const ParticleVertex& corner : v) {
        EXPECT_EQ(corner.position.z, 0.0f);
        // Size is the distance from the centre to an edge, so a flash of size 8 is 16 across.
        EXPECT_NEAR(std::fabs(corner.position.x - 10.0f), 8.0f, 1e-5f);
    }
    // This uses up the remaining life exactly. The flash survives the update that brings it to 0
    // and goes in the next one.
    m_manager->UpdateGroundFlashes(0.5f);
    ASSERT_EQ(m_manager->groundFlashes.size(), 1u);
    m_manager->UpdateGroundFlashes(0.01f);
    EXPECT_TRUE(m_manager->groundFlashes.empty());
}

TEST_F(EffectsTest, ModelEffectsLastTwoSecondsDrawnOnlyWithTheirModel) {
    CreateModelNodePool();
    m_manager->AddModelEffect(Vector3{10, 0, 0});  // no model file in the scratch folder
    ASSERT_EQ(m_manager->modelEffects.size(), 1u);
    // An effect whose model cannot be loaded is still listed and lives out its time, so rendering
    // has to cope with a null root.
    EXPECT_EQ(m_manager->modelEffects.front().model.GetRootNode(), nullptr);
    NullClearLog();
    m_manager->Render();  // nothing to place, nothing drawn, no crash
    // The generated model, copied in.
    const std::string source = SourceTreeFile("data/particles/explosion.mbm");
    ASSERT_FALSE(source.empty()) << "data/particles/explosion.mbm is missing (the build makes it)";
    std::filesystem::create_directories("data/particles");
    // The file arrives only after the first effect was added, so the same call is seen to fail and
    // then succeed: the earlier miss must not stick.
    ASSERT_TRUE(CopyPath(source, "data/particles/explosion.mbm"));
    m_manager->AddModelEffect(Vector3{12, 0, 0});
    ASSERT_NE(m_manager->modelEffects.back().model.GetRootNode(), nullptr);
    NullClearLog();
    m_manager->Render();
    bool drewTheModel = false;
    // Particle quads are indexed triangles too, so draws from the shared quad buffer are passed
    // over and what remains is the model.
    for (const NullDrawCall& d : NullGetDrawCalls())
        if (d.kind == NullDrawKind::IndexedTriangles && d.vertexBuffer != g_ParticleQuadVertices.shared) {
            drewTheModel = true;
            // The x translation is 12, not 10, which shows that the draw belongs to the second
            // effect, the one with a model.
            EXPECT_NEAR(d.world.m[3], 12.0f, 1e-5f) << "placed at its position";
        }
    EXPECT_TRUE(drewTheModel);
    m_manager->Update(1.0f);
    EXPECT_EQ(m_manager->modelEffects.size(), 2u);
    // Model effects go in the very update that completes their two seconds, unlike bolts, puffs
    // and flashes, which stay for one more.
    m_manager->Update(1.0f);
    EXPECT_TRUE(m_manager->modelEffects.empty());
    // By now both effects are gone, so no model is in use when the cache is cleared and the node
    // pool destroyed.
    ClearModelCache();
    DestroyModelNodePool();
}

TEST_F(EffectsTest, TheRenderPassRestoresDepthWritesAndCountsEffects) {
    for (bool depthWrite : {true, false}) {
        // Both states are tried because a pass that simply switched depth writes on at its end
        // would pass with only the first.
        GfxSetEnabled(kRenderCapDepthWrite, depthWrite);
        m_manager->Render();
        EXPECT_EQ(GfxIsEnabled(kRenderCapDepthWrite), depthWrite);
    }
    // Emitters draw with depth writes off.
    EmitterParams params;
    params.position = Vector3{10, 0, 0};
    ParticleEmitter* trail = m_manager->CreateEmitter(kEmitterTrail, &params);
    ASSERT_NE(trail, nullptr);
    // A trail starts without puffs, so it needs this update to have something to draw.
    m_manager->Update(0.1f);
    NullClearLog();
    m_manager->Render();
    ASSERT_FALSE(QuadDraws().empty());
    // "particlecount" counts effects and emitters, not particles.
    ScratchDir history;
    CreateDebugPane(history.File("dpane.history"));
    m_manager->AddSmokePuff(Vector3{10, 0, 0}, Vector3{0, 0, 0}, Vector3{1, 1, 1}, 1.0f);
    m_manager->AddModelEffect(Vector3{10, 0, 0});
    // The hook is read after an update made with the pane already up.
    m_manager->Update(0.1f);
    bool found = false;
    for (const DebugHook& hook : g_DebugPane.load()->GetHooks())
        if (hook.name == "particlecount") {
            found = true;
            EXPECT_EQ(hook.type, kDebugHookInt);
            EXPECT_EQ(hook.value.intValue, 2);
        }
    EXPECT_TRUE(found);
    // The pane is reached through a global, so it is taken down here and not left for later tests.
    DestroyDebugPane();
}

}  // namespace
