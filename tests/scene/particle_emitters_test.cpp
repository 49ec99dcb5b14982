// Each emitter kind's state machine: what it claims, when it emits, when it
// stops and when the manager removes it.
#include <cmath>
#include <set>

#include "core/math/matrix.h"
#include "core/math/random.h"
#include "core/math/vector.h"
#include "gfx/models/model_node.h"
#include "gfx/models/model_startup.h"
#include "scene/particle_test_fixture.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

EmitterParams At(const Vector3& position) {
    EmitterParams p;
    p.position = position;
    return p;
}

class EmitterTest : public ParticleTest {
protected:
    // Runs the manager for seconds in frames of dt.
    void Run(float seconds, float dt = kFrame) {
        for (float t = 0.0f; t < seconds - 1e-6f; t += dt) m_manager->Update(dt);
    }
    bool IsActive(const ParticleEmitter* e) const {
        for (const ParticleEmitter* a : m_manager->activeEmitters)
            if (a == e) return true;
        return false;
    }
};

TEST_F(EmitterTest, EveryKindClaimsItsRingsAndStartsAsSpecified) {
    struct Case {
        int kind;
        int pool0, pool1;  // records claimed from each pool
        float particleLife;
        float life;
        size_t liveAtStart;
    };
    EmitterParams hud = At(Vector3{100, 50, 0});
    hud.life = 3.0f;
    hud.normal = Vector3{-0.7f, -1.0f, 0};
    const Case cases[] = {
        {kEmitterTrail, 0, 40, 1.5f, 1.5f, 0},
        {kEmitterFlameStream, 0, 80, 1.5f, 1.0f, 0},
        {kEmitterAttachedFire, 0, 80, 1.5f, 1.0f, 0},
        {kEmitterRicochet, 0, 5, 1.0f, 0.0f, 5},
        {kEmitterHudSprite, 0, 1, 3.0f, 3.0f, 1},
        {kEmitterMuzzleFlash, 20, 20, 1000000.0f, 1.0f, 0},
        {kEmitterExplosion, 40, 40, 1000000.0f, 3.0f, 40},
        {kEmitterBouncingFire, 0, 20, 0.6f, 3.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        EmitterParams params = c.kind == kEmitterHudSprite ? hud : At(Vector3{10, 0, 0});
        params.normal = c.kind == kEmitterHudSprite ? hud.normal : Vector3{0, 0, 1};
        params.velocity = Vector3{1, 0, -1};
        ParticleEmitter* e = m_manager->CreateEmitter(c.kind, &params);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->kind, c.kind);
        EXPECT_EQ(e->manager, m_manager.get());
        EXPECT_EQ(RecordsInUse(0), c.pool0);
        EXPECT_EQ(RecordsInUse(1), c.pool1);
        EXPECT_EQ(e->particleLife, c.particleLife);
        EXPECT_EQ(e->life, c.life);
        EXPECT_EQ(e->live.size(), c.liveAtStart);
        EXPECT_TRUE(e->IsAlive());
        EXPECT_EQ(m_manager->activeEmitters.back(), e);
        m_manager->Clear();
        EXPECT_EQ(RecordsInUse(0), 0);
        EXPECT_EQ(RecordsInUse(1), 0);
        EXPECT_TRUE(m_manager->activeEmitters.empty());
    }
}

TEST_F(EmitterTest, UnknownKindsAndFullPoolsStartNothing) {
    const EmitterParams params = At(Vector3{0, 0, 0});
    for (int kind : {-1, 8, 100}) EXPECT_EQ(m_manager->CreateEmitter(kind, &params), nullptr) << kind;
    EXPECT_TRUE(m_manager->activeEmitters.empty());
    // Pool 1 nearly full: nothing of 20 records or more fits.
    TrailEmitter hog;
    std::vector<Particle*> taken;
    ASSERT_TRUE(ParticlePool::Allocate(&hog, 1, taken, kParticlePoolSize - 19));
    EXPECT_EQ(m_manager->CreateEmitter(kEmitterTrail, &params), nullptr);
    EXPECT_TRUE(m_manager->trails.empty()) << "a failed start leaves no entry in its list";
    EXPECT_TRUE(m_manager->activeEmitters.empty());
    // A muzzle flash gets its streaks (pool 0) but not its flashes: it gives
    // the streaks back.
    EXPECT_EQ(m_manager->CreateEmitter(kEmitterMuzzleFlash, &params), nullptr);
    EXPECT_EQ(RecordsInUse(0), 0);
    EXPECT_EQ(RecordsInUse(1), kParticlePoolSize - 19);
    // An explosion that cannot claim its rings starts no burning balls.
    EmitterParams blast = params;
    blast.variant = 2;
    blast.normal = Vector3{0, 0, 1};
    EXPECT_EQ(m_manager->CreateEmitter(kEmitterExplosion, &blast), nullptr);
    EXPECT_TRUE(m_manager->bouncingFires.empty());
    EXPECT_EQ(RecordsInUse(0), 0);
    ParticlePool::Release(&hog, 1);
}

TEST_F(EmitterTest, TrailPuffsUntilExpiredAndGoesWhenTheLastPuffDies) {
    const EmitterParams params = At(Vector3{5, 0, 0});
    ParticleEmitter* trail = m_manager->CreateEmitter(kEmitterTrail, &params);
    ASSERT_NE(trail, nullptr);
    // At 0.1 s a frame every frame emits one puff.
    Run(1.0f, 0.1f);
    EXPECT_EQ(trail->live.size(), 10u);
    for (Particle* p : trail->live) EXPECT_GE(p->GetSize(), 0.1f);
    // Puffs rise slowly (gravity scale -0.1).
    EXPECT_GT(trail->live.front()->position.z, 0.0f);
    trail->Expire();
    m_manager->Update(0.1f);
    EXPECT_EQ(trail->live.size(), 10u) << "no puff after Expire";
    // The last puff was born with 1.5 s and dies once its life is below 0.
    Run(1.3f, 0.1f);
    EXPECT_TRUE(IsActive(trail));
    Run(0.3f, 0.1f);
    EXPECT_FALSE(IsActive(trail));
    EXPECT_TRUE(m_manager->trails.empty());
    EXPECT_EQ(RecordsInUse(1), 0);
}

TEST_F(EmitterTest, FlameStreamReusesLiveRecordsWhenFedFast) {
    const EmitterParams params = At(Vector3{0, 0, 1});
    auto* flame = static_cast<FlameStreamEmitter*>(m_manager->CreateEmitter(kEmitterFlameStream, &params));
    ASSERT_NE(flame, nullptr);
    EXPECT_EQ(flame->light, nullptr) << "no world, no light";
    for (int i = 0; i < 81; ++i) flame->EmitParticle(Vector3{10, 0, 0});
    ASSERT_EQ(flame->live.size(), 81u);
    EXPECT_EQ(flame->live.front(), flame->live.back()) << "the 81st flame takes the first record again";
    std::set<Particle*> distinct(flame->live.begin(), flame->live.end());
    EXPECT_EQ(distinct.size(), 80u);
    // Listed twice, that record is stepped twice a frame.
    const float before = flame->live.front()->life;
    m_manager->Update(0.1f);
    EXPECT_NEAR(flame->live.front()->life, before - 0.2f, 1e-5f);
    // It emits only when told; expired, it goes when its flames have.
    flame->Expire();
    Run(1.7f, 0.1f);
    EXPECT_FALSE(IsActive(flame));
}

TEST_F(EmitterTest, AttachedFireFollowsItsNode) {
    CreateModelNodePool();
    ModelNode* node = AllocModelNode();
    ASSERT_NE(node, nullptr);
    node->SetPosition(Vector3{1, 2, 3}, true);
    const EmitterParams params = At(Vector3{0, 0, 0});
    ParticleEmitter* fire = m_manager->CreateEmitter(kEmitterAttachedFire, &params);
    ASSERT_NE(fire, nullptr);
    fire->AttachToNode(node, Vector3{1.5f, 2, 3});
    m_manager->Update(kFrame);
    EXPECT_NEAR(fire->position.x, 1.5f, 1e-5f);
    // Moving and turning the node carries the fire along.
    Matrix3 turn;
    Matrix3FromAxisAngle(&turn, Vector3{0, 0, 1}, 3.14159265f / 2.0f);
    node->SetRotation(turn, false);
    node->SetPosition(Vector3{10, 0, 0}, false);
    m_manager->Update(kFrame);
    Vector3 expected;
    Matrix4TransformPoint(&expected, node->GetWorldMatrix(), Vector3{0.5f, 0, 0});
    EXPECT_NEAR(fire->position.x, expected.x, 1e-4f);
    EXPECT_NEAR(fire->position.y, expected.y, 1e-4f);
    EXPECT_NEAR(std::hypot(fire->position.x - 10.0f, fire->position.y), 0.5f, 1e-4f);
    // Emits every 0.03 s: about two flames per 1/60 s frame pair.
    Run(0.5f);
    EXPECT_GE(fire->live.size(), 14u);
    EXPECT_LE(fire->live.size(), 17u);
    // A null node only detaches: the fire stays where it was.
    const Vector3 kept = fire->position;
    fire->AttachToNode(nullptr, Vector3{100, 100, 100});
    node->SetPosition(Vector3{-50, 0, 0}, false);
    m_manager->Update(kFrame);
    EXPECT_NEAR(fire->position.x, kept.x, 1e-5f);
    fire->Expire();
    Run(1.2f);
    EXPECT_FALSE(IsActive(fire));
    FreeModelNode(node);
    DestroyModelNodePool();
}

TEST_F(EmitterTest, RicochetSparksFlyOffTheSurface) {
    RandomSeed(7);
    EmitterParams params = At(Vector3{3, 0, 0});
    params.velocity = Vector3{0.70710678f, 0, -0.70710678f};  // a bullet coming down at 45 degrees
    params.normal = Vector3{0, 0, 1};
    ParticleEmitter* ricochet = m_manager->CreateEmitter(kEmitterRicochet, &params);
    ASSERT_NE(ricochet, nullptr);
    EXPECT_EQ(ricochet->life, 0.0f);
    EXPECT_TRUE(ricochet->IsAlive()) << "alive while it has sparks";
    Vector3 mean{0, 0, 0};
    for (const Particle* spark : ricochet->live) {
        EXPECT_NEAR(Vector3Length(spark->velocity), 6.0f, 1e-4f);
        EXPECT_EQ(spark->life, 1.0f);
        mean = Vector3{mean.x + spark->velocity.x, mean.y + spark->velocity.y, mean.z + spark->velocity.z};
    }
    // Onward and up, as a mirror sends them.
    EXPECT_GT(mean.x, 0.0f);
    EXPECT_GT(mean.z, 0.0f);
    // Full gravity pulls them down; after a second they are gone.
    Run(1.05f);
    EXPECT_FALSE(IsActive(ricochet));
    EXPECT_TRUE(m_manager->ricochets.empty());
}

TEST_F(EmitterTest, HudSpriteCarriesScreenYInZAndFallsDownTheScreen) {
    EmitterParams params = At(Vector3{100, 50, 0});
    params.normal = Vector3{-0.7f, -1.0f, 0};
    params.gravity = -30.0f;
    params.drag = -0.04f;
    params.life = 3.0f;
    params.rotation = 0.5f;
    ParticleEmitter* sprite = m_manager->CreateEmitter(kEmitterHudSprite, &params);
    ASSERT_NE(sprite, nullptr);
    const Particle* record = sprite->live.front();
    EXPECT_EQ(record->position.x, 100.0f);
    EXPECT_EQ(record->position.y, 50.0f);
    EXPECT_EQ(record->position.z, 50.0f);
    EXPECT_NEAR(Vector3Length(record->velocity), 300.0f, 1e-3f);
    m_manager->Update(0.1f);
    EXPECT_LT(record->position.z, 50.0f) << "thrown up the screen first";
    Run(2.0f);
    // Thrown up and left, then pulled down the screen.
    EXPECT_LT(record->position.x, 100.0f);
    EXPECT_GT(record->position.z, 50.0f);
    // It spins faster as it ages and never wraps: about 2.5 t^2 + t.
    EXPECT_GT(record->GetRotation(), 10.0f);
    // The 3D pass leaves it to the HUD.
    NullClearLog();
    m_manager->Render();
    EXPECT_TRUE(QuadDraws().empty());
    Run(1.0f);
    EXPECT_FALSE(IsActive(sprite));
}

TEST_F(EmitterTest, MuzzleFlashKeepsItsLifeThroughTheFirstUpdate) {
    const EmitterParams params = At(Vector3{0, 0, 1});
    auto* muzzle = static_cast<MuzzleFlashEmitter*>(m_manager->CreateEmitter(kEmitterMuzzleFlash, &params));
    ASSERT_NE(muzzle, nullptr);
    Particle* streak = muzzle->EmitShot(Vector3{300, 0, 0}, nullptr);
    ASSERT_EQ(muzzle->live.size(), 1u);
    EXPECT_EQ(streak, muzzle->live.front());
    EXPECT_EQ(streak->life, 1000000.0f);
    Particle* flash = muzzle->liveFlashes.front();
    m_manager->Update(0.01f);
    EXPECT_EQ(flash->life, 0.125f);
    EXPECT_NEAR(flash->GetSize(), 1.0f, 1e-6f);
    m_manager->Update(0.01f);
    EXPECT_NEAR(flash->life, 0.115f, 1e-6f);
    // The bullet ends its streak; the flash burns out; the emitter lives on
    // until expired.
    streak->Expire();
    Run(0.2f, 0.01f);
    EXPECT_TRUE(muzzle->live.empty());
    EXPECT_TRUE(muzzle->liveFlashes.empty());
    EXPECT_TRUE(IsActive(muzzle));
    // More than 20 tracers in flight reuse the oldest record.
    Particle* first = muzzle->EmitShot(Vector3{300, 0, 0}, nullptr);
    for (int i = 0; i < 19; ++i) muzzle->EmitShot(Vector3{300, 0, 0}, nullptr);
    EXPECT_EQ(muzzle->EmitShot(Vector3{300, 0, 0}, nullptr), first);
    muzzle->Expire();
    for (Particle* s : muzzle->live) s->Expire();
    Run(0.2f, 0.01f);
    EXPECT_FALSE(IsActive(muzzle));
}

TEST_F(EmitterTest, BouncingFireFliesThreeSecondsLeavingFlames) {
    EmitterParams params = At(Vector3{0, 0, 50});
    params.velocity = Vector3{1, 0, 0};
    ParticleEmitter* ball = m_manager->CreateEmitter(kEmitterBouncingFire, &params);
    ASSERT_NE(ball, nullptr);
    EXPECT_EQ(ball->velocity.x, 10.0f);
    Run(1.0f, 0.01f);
    EXPECT_NEAR(ball->position.x, 10.0f, 0.2f);
    EXPECT_LT(ball->velocity.z, -9.0f) << "full gravity";
    // A flame every 0.03 s living 0.6 s: about 20 at a time, the whole ring.
    EXPECT_GE(ball->live.size(), 14u);
    Run(2.05f, 0.01f);
    EXPECT_EQ(ball->life, 0.0f);
    EXPECT_TRUE(IsActive(ball));
    Run(0.7f, 0.01f);
    EXPECT_FALSE(IsActive(ball));
}

}  // namespace
