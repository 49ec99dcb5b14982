// The explosion's three variants: what each throws out, how its groups
// age, the one-time smoke of variant 0 and the burning balls of variant 2.
#include <cmath>

#include "core/math/random.h"
#include "core/math/vector.h"
#include "scene/particle_test_fixture.h"
#include "scene/particles/view_basis.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

class ExplosionTest : public ParticleTest {
protected:
    ExplosionEmitter* Blast(int variant, const Vector3& normal = Vector3{0, 0, 1}) {
        EmitterParams params;
        params.position = Vector3{20, 0, 0};
        params.normal = normal;
        params.variant = variant;
        return static_cast<ExplosionEmitter*>(m_manager->CreateEmitter(kEmitterExplosion, &params));
    }
    void Run(float seconds) {
        for (float t = 0.0f; t < seconds - 1e-6f; t += kFrame) m_manager->Update(kFrame);
    }
};

TEST_F(ExplosionTest, GroupsByVariant) {
    struct Case {
        int variant;
        size_t sparks, cores, balls;
        float life;
        int pool1;
    };
    const Case cases[] = {
        {0, 40, 20, 0, 3.0f, 40},
        {1, 15, 20, 20, 1.0f, 40},
        {2, 0, 20, 10, 3.0f, 60 + 5 * 20},  // and five burning balls of 20
        {3, 0, 20, 10, 3.0f, 60 + 5 * 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variant);
        ExplosionEmitter* e = Blast(c.variant);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->live.size(), c.sparks);
        EXPECT_EQ(e->coreLive.size(), c.cores);
        EXPECT_EQ(e->ballLive.size(), c.balls);
        EXPECT_EQ(e->life, c.life);
        EXPECT_EQ(RecordsInUse(0), 40);
        EXPECT_EQ(RecordsInUse(1), c.pool1);
        EXPECT_TRUE(e->ring.empty()) << "the base ring stays empty";
        m_manager->Clear();
    }
}

TEST_F(ExplosionTest, VariantZeroSmokesOnceASecondIn) {
    ExplosionEmitter* e = Blast(0);
    ASSERT_NE(e, nullptr);
    // Sparks fly across the line of sight (+x here).
    for (const Particle* spark : e->live) {
        EXPECT_NEAR(spark->velocity.x, 0.0f, 1e-4f);
        EXPECT_LE(Vector3Length(spark->velocity), 32.0f * std::sqrt(2.0f) + 1e-3f);
    }
    // Cores are born with 2..3 s, so all live at 1 s.
    Run(0.98f);
    EXPECT_TRUE(e->ballLive.empty());
    Run(0.05f);
    ASSERT_EQ(e->coreLive.size(), 20u);
    EXPECT_EQ(e->ballLive.size(), e->coreLive.size()) << "one smoke ball per live core";
    for (const Particle* smoke : e->ballLive) EXPECT_GT(smoke->life, 4.9f);
    Run(0.5f);
    EXPECT_EQ(e->ballLive.size(), 20u) << "only once";
    EXPECT_TRUE(e->live.empty()) << "sparks live one second";
    // The smoke lives 5 s: the explosion goes about 6 s after the blast.
    Run(4.3f);
    EXPECT_EQ(m_manager->explosions.size(), 1u);
    Run(0.4f);
    EXPECT_TRUE(m_manager->explosions.empty());
    EXPECT_EQ(RecordsInUse(0) + RecordsInUse(1), 0);
}

TEST_F(ExplosionTest, VariantOneBladesFanOutInTheScreenPlane) {
    RandomSeed(3);
    ExplosionEmitter* e = Blast(1);
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(e->live.size(), 15u);
    for (size_t k = 0; k < e->live.size(); ++k) {
        // Up turned about the line of sight (+x here) in 24 degree steps,
        // times a random length.
        const Vector3 v = e->live[k]->velocity;
        const float speed = Vector3Length(v);
        EXPECT_LE(speed, 16.0f + 1e-3f);
        if (speed < 1e-3f) continue;
        const float angle = 6.2831855f * float(k) / 15.0f;
        EXPECT_NEAR(v.x / speed, 0.0f, 1e-4f) << "blade " << k;
        EXPECT_NEAR(v.y / speed, -std::sin(angle), 1e-4f) << "blade " << k;
        EXPECT_NEAR(v.z / speed, std::cos(angle), 1e-4f) << "blade " << k;
    }
    // Blades do not move; they and the shock ring live one second, the
    // cores up to three.
    const Vector3 before = e->live[3]->position;
    Run(0.5f);
    ASSERT_EQ(e->live.size(), 15u);
    EXPECT_TRUE(Vector3Equals(before, e->live[3]->position, 0.0f));
    Run(0.55f);
    EXPECT_TRUE(e->live.empty());
    EXPECT_TRUE(e->ballLive.empty());
    EXPECT_FALSE(e->coreLive.empty());
}

TEST_F(ExplosionTest, ImpactRingSpreadsAlongTheSurface) {
    for (const Vector3& eye : {Vector3{0, 0, 0}, Vector3{20, 0, 30}}) {
        // The second camera looks straight down the surface normal.
        LookFrom(eye, Vector3{20, 0, 0});
        m_camera->SetUp(Vector3{1, 0, 0}, true);
        UpdateViewBasis();
        ExplosionEmitter* e = Blast(2);
        ASSERT_NE(e, nullptr);
        ASSERT_EQ(e->coreLive.size(), 20u);
        for (const Particle* ring : e->coreLive) {
            EXPECT_NEAR(ring->position.z, 0.5f, 1e-5f) << "0.5 above the hit point";
            EXPECT_NEAR(ring->velocity.z, 0.0f, 1e-4f) << "along the surface";
            EXPECT_NEAR(Vector3Length(ring->velocity), 6.0f, 1e-3f);
        }
        // 20 records over 19 steps: the first and the last share a direction.
        EXPECT_TRUE(Vector3Equals(e->coreLive.front()->velocity, e->coreLive.back()->velocity, 1e-3f));
        // The five burning balls start before the explosion itself.
        ASSERT_EQ(m_manager->bouncingFires.size(), 5u);
        ASSERT_EQ(m_manager->activeEmitters.size(), 6u);
        EXPECT_EQ(m_manager->activeEmitters.back(), e);
        for (const BouncingFireEmitter& ball : m_manager->bouncingFires) {
            EXPECT_NEAR(Vector3Length(ball.velocity), 10.0f, 1e-3f);
            EXPECT_GT(ball.velocity.z, 0.0f) << "thrown off the surface";
        }
        m_manager->Clear();
    }
}

TEST_F(ExplosionTest, VariantThreeIsVariantTwo) {
    RandomSeed(11);
    ExplosionEmitter* two = Blast(2);
    ASSERT_NE(two, nullptr);
    std::vector<Vector3> twoVelocities;
    for (const Particle* p : two->ballLive) twoVelocities.push_back(p->velocity);
    m_manager->Clear();
    RandomSeed(11);
    ExplosionEmitter* three = Blast(3);
    ASSERT_NE(three, nullptr);
    ASSERT_EQ(three->ballLive.size(), twoVelocities.size());
    for (size_t i = 0; i < twoVelocities.size(); ++i)
        EXPECT_TRUE(Vector3Equals(twoVelocities[i], three->ballLive[i]->velocity, 0.0f));
}

TEST_F(ExplosionTest, CurvesOfCoresAndSmoke) {
    struct Case {
        float life, core, smoke;
    };
    // A core born above 2.5 s starts faint, is full from 2.5 down to 2 and
    // then fades; smoke grows to full by 3.5 s, holds to 2.5 and shrinks.
    const Case cases[] = {
        {5.0f, 1.0f, 0.0f}, {3.0f, 0.2f, 1.0f},  {2.5f, 1.0f, 1.0f},
        {2.2f, 1.0f, 0.88f}, {2.0f, 1.0f, 0.8f}, {1.0f, 0.5f, 0.4f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(ExplosionCoreCurve(c.life), c.core, 1e-5f) << c.life;
        EXPECT_NEAR(ExplosionSmokeCurve(c.life), c.smoke, 1e-5f) << c.life;
    }
}

TEST_F(ExplosionTest, EveryVariantDrawsOnlyWhatItHas) {
    struct Case {
        int variant;
        int firstPassDraws, secondPassDraws;
    };
    // Variant 0: sparks, cores (+ smoke later); 1: circle, cores, blades,
    // ring; 2: cores, debris (sparks empty), plus each ball's flames once
    // they have any.
    const Case cases[] = {{0, 2, 0}, {1, 4, 0}, {2, 2, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variant);
        ExplosionEmitter* e = Blast(c.variant);
        ASSERT_NE(e, nullptr);
        NullClearLog();
        e->Render();
        EXPECT_EQ(static_cast<int>(QuadDraws().size()), c.firstPassDraws);
        NullClearLog();
        e->RenderSecondPass();
        EXPECT_EQ(static_cast<int>(QuadDraws().size()), c.secondPassDraws);
        m_manager->Clear();
    }
    // Variant 0's smoke darkens in the second pass.
    ExplosionEmitter* e = Blast(0);
    Run(1.1f);
    NullClearLog();
    e->RenderSecondPass();
    EXPECT_EQ(QuadDraws().size(), 1u);
}

}  // namespace
