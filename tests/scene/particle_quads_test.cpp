// The shared motion step, the quad builders and the batch drawing.
#include <cmath>

#include "core/math/color.h"
#include "core/math/matrix.h"
#include "core/math/vector.h"
#include "scene/particle_test_fixture.h"
#include "scene/particles/particle_batch.h"
#include "scene/particles/particle_step.h"
#include "scene/particles/view_basis.h"

namespace {

::testing::AssertionResult Near(const Vector3& expected, const Vector3& actual, float tolerance = 1e-4f) {
    // The tolerance applies to each axis by itself and not to the distance. A NaN coordinate makes
    // its comparison false, so it is reported as a failure.
    if (std::fabs(expected.x - actual.x) <= tolerance && std::fabs(expected.y - actual.y) <= tolerance &&
        std::fabs(expected.z - actual.z) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "expected (" << expected.x << ", " << expected.y << ", " << expected.z
                                         << "), got (" << actual.x << ", " << actual.y << ", " << actual.z << ")";
}

Vector3 Plus(const Vector3& a, float x, float y, float z) { return Vector3{a.x + x, a.y + y, a.z + z}; }

TEST(ParticleStepTest, DragGravityAndMove) {
    struct Case {
        const char* name;
        float dt, gravity, drag;
        Vector3 velocity;
        Vector3 expectedVelocity, expectedPosition;  // from the origin
    };
    // The expected positions use the velocity after the forces: one second of gravity from rest
    // moves the particle 9.8 and not 4.9. In the last case drag takes 1.8 * 10 * 0.1 = 1.8 off the
    // fall and gravity adds 0.98, giving -10 + 1.8 - 0.98 = -9.18 and a move of -0.918. Applying
    // gravity first would make drag work from a speed of 10.98 and miss these numbers.
    const Case cases[] = {
        {"no forces: position by velocity dt", 0.5f, 0.0f, 0.0f, {2, -4, 6}, {2, -4, 6}, {1, -2, 3}},
        {"full gravity for a second", 1.0f, 1.0f, 0.0f, {0, 0, 0}, {0, 0, -9.8f}, {0, 0, -9.8f}},
        {"a negative scale lifts", 1.0f, -0.1f, 0.0f, {0, 0, 0}, {0, 0, 0.98f}, {0, 0, 0.98f}},
        {"drag grows with speed", 0.1f, 0.0f, 1.0f, {10, 0, 0}, {9.1f, 0, 0}, {0.91f, 0, 0}},
        {"drag from the speed before gravity", 0.1f, 1.0f, 2.0f, {0, 0, -10}, {0, 0, -10 + 1.8f * 10 * 0.1f - 0.98f},
         {0, 0, (-10 + 1.8f * 10 * 0.1f - 0.98f) * 0.1f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // ParticleStep changes both vectors in place, so each case starts from the origin with its
        // own copy of the velocity.
        Vector3 position{0, 0, 0}, velocity = c.velocity;
        ParticleStep(c.dt, position, velocity, c.gravity, c.drag);
        EXPECT_TRUE(Near(c.expectedVelocity, velocity));
        EXPECT_TRUE(Near(c.expectedPosition, position));
    }
}

class QuadTest : public ParticleTest {
protected:
    ParticleVertex v[4]{};
    uint16_t i[6]{};
    // The base only shifts the index values; the corners are still written from v[0] on, whatever
    // base is passed.
    QuadSlot Slot(int base) { return QuadSlot{v, i, base}; }
};

TEST_F(QuadTest, TheCameraBasisFollowsTheCurrentCamera) {
    struct Case {
        Vector3 eye, target;
        Vector3 forward, side, up;
    };
    // The expected side is up cross forward, with world z as up: z cross x gives +y, and z cross y
    // gives -x. Looking along z that product would vanish, so the last row uses the camera's up
    // (1,0,0) instead: x cross -z gives +y. In the first row the camera's up is parallel to the
    // view, which shows that it plays no part there.
    const Case cases[] = {
        {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {{5, 5, 0}, {5, 9, 0}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}},
        // Straight down: the side comes from the camera's own up vector,
        // never NaN.
        {{0, 0, 10}, {0, 0, 0}, {0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        m_camera->SetUp(Vector3{1, 0, 0}, true);  // used only when looking along z
        m_camera->SetPosition(c.eye, true);
        m_camera->SetTarget(c.target, true);
        // The basis is read from the current camera, so the camera has to be made current before
        // UpdateViewBasis.
        m_camera->MakeCurrent(nullptr, false);
        UpdateViewBasis();
        EXPECT_TRUE(Near(c.forward, g_ViewForward));
        EXPECT_TRUE(Near(c.side, g_ViewSide)) << "side";
        EXPECT_TRUE(Near(c.up, g_ViewUp)) << "up";
    }
}

TEST_F(QuadTest, BillboardCornersColourAndIndices) {
    // Looking along +x: side +y, up +z.
    const Vector3 c{10, 0, 0};
    // The size is a half extent: 2 puts the corners 2 to either side of the centre, for a quad 4
    // wide. The colour weight of 0.5 mixes (1,0,0,1) and (0,0,1,0) into (0.5,0,0.5,0.5).
    BuildParticleQuad(Slot(8), c, Vector4{1, 0, 0, 1}, Vector4{0, 0, 1, 0}, 0.5f, 2.0f, 0.0f);
    EXPECT_TRUE(Near(Plus(c, 0, -2, 2), v[0].position)) << "top left";
    EXPECT_TRUE(Near(Plus(c, 0, 2, 2), v[1].position)) << "top right";
    EXPECT_TRUE(Near(Plus(c, 0, 2, -2), v[2].position)) << "bottom right";
    EXPECT_TRUE(Near(Plus(c, 0, -2, -2), v[3].position)) << "bottom left";
    const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(v[k].u, uv[k][0]);
        EXPECT_EQ(v[k].v, uv[k][1]);
        // Halfway between birth and death, each channel truncated.
        EXPECT_EQ(v[k].colour, ColorToPacked(0.5f, 0.0f, 0.5f, 0.5f));
    }
    // Two triangles share the diagonal from top left to bottom right: corners 0, 1, 2 and 0, 2, 3,
    // each raised by the base of 8.
    const uint16_t expected[6] = {8, 9, 10, 8, 10, 11};
    for (int k = 0; k < 6; ++k) EXPECT_EQ(i[k], expected[k]);
}

TEST_F(QuadTest, RotationTurnsTheCornersAboutTheLineOfSight) {
    const Vector3 c{10, 0, 0};
    BuildParticleQuad(Slot(0), c, Vector4{1, 1, 1, 1}, Vector4{1, 1, 1, 1}, 1.0f, 1.0f, 3.14159265f / 2.0f);
    // A quarter turn puts each corner where a neighbour was, in the same
    // plane and at the same distance.
    const Vector3 unturned[4] = {Plus(c, 0, -1, 1), Plus(c, 0, 1, 1), Plus(c, 0, 1, -1), Plus(c, 0, -1, -1)};
    // Either direction of turn passes here, since k + 3 is the corner before k modulo 4. The sense
    // of the rotation is pinned by the next test.
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(v[k].position.x, 10.0f, 1e-5f);
        const bool matchesNeighbour =
            Near(unturned[(k + 1) % 4], v[k].position) || Near(unturned[(k + 3) % 4], v[k].position);
        EXPECT_TRUE(matchesNeighbour) << "corner " << k;
    }
}

TEST_F(QuadTest, RotationIsAboutUpCrossSide) {
    const Vector3 c{10, 0, 0};
    // A small angle that is no multiple of a quarter turn, so turning the wrong way would put the
    // corners somewhere else.
    const float angle = 0.3f;
    BuildParticleQuad(Slot(0), c, Vector4{1, 1, 1, 1}, Vector4{1, 1, 1, 1}, 1.0f, 2.0f, angle);
    Vector3 axis;
    // Looking along +x this is z cross y, which is -x: the axis points back towards the eye.
    // Swapping the operands would reverse the turn. The top left corner is then the centre plus
    // twice the turned up minus the turned side, and the bottom right is its mirror image.
    Vector3Cross(&axis, g_ViewUp, g_ViewSide);
    Matrix3 m;
    Matrix3FromAxisAngle(&m, axis, angle);
    Vector3 s, u;
    Matrix3TransformVector(&s, m, g_ViewSide);
    Matrix3TransformVector(&u, m, g_ViewUp);
    EXPECT_TRUE(Near(Vector3{c.x + 2 * (u.x - s.x), c.y + 2 * (u.y - s.y), c.z + 2 * (u.z - s.z)}, v[0].position));
    EXPECT_TRUE(Near(Vector3{c.x + 2 * (s.x - u.x), c.y + 2 * (s.y - u.y), c.z + 2 * (s.z - u.z)}, v[2].position));
}

TEST_F(QuadTest, FlatStreakAndDirectedQuads) {
    const Vector3 c{0, 0, 0};
    // This builder takes its side and up from the caller and not from the view, and the colour
    // already packed. The 8 is again a half extent, so the quad is 16 across.
    BuildFlatQuad(Slot(0), c, Vector3{1, 0, 0}, Vector3{0, 1, 0}, 0x11223344u, 8.0f);
    EXPECT_TRUE(Near(Vector3{-8, 8, 0}, v[0].position));
    EXPECT_TRUE(Near(Vector3{8, 8, 0}, v[1].position));
    EXPECT_TRUE(Near(Vector3{8, -8, 0}, v[2].position));
    EXPECT_TRUE(Near(Vector3{-8, -8, 0}, v[3].position));
    EXPECT_EQ(v[2].colour, 0x11223344u);

    // A tracer: 0.04 wide across the view, 7 long behind the head.
    BuildStreakQuad(Slot(0), Vector3{20, 0, 0}, Vector3{0, 0, 1}, Vector4{1, 1, 0.5f, 1});
    // The given point is the middle of the leading edge, which holds the first two corners. The
    // width runs along direction cross forward, z cross x = +y, with 0.02 to each side; the other
    // two corners lie 7 back against the direction.
    EXPECT_TRUE(Near(Vector3{20, -0.02f, 0}, v[0].position));
    EXPECT_TRUE(Near(Vector3{20, 0.02f, 0}, v[1].position));
    EXPECT_TRUE(Near(Vector3{20, 0.02f, -7}, v[2].position));
    EXPECT_TRUE(Near(Vector3{20, -0.02f, -7}, v[3].position));

    // A blade along +z, its width across the line of sight (d x F = +y).
    BuildDirectedQuad(Slot(0), Vector3{20, 0, 0}, Vector3{0, 0, 1}, Vector4{1, 0, 0, 1}, 0.5f, 3.0f);
    // Here the given point is the base and the quad reaches forward from it, so the first two
    // corners are the far end at z = 3. The 0.5 is a half width, while the 3 is the full length.
    EXPECT_TRUE(Near(Vector3{20, -0.5f, 3}, v[0].position));
    EXPECT_TRUE(Near(Vector3{20, 0.5f, 3}, v[1].position));
    EXPECT_TRUE(Near(Vector3{20, 0.5f, 0}, v[2].position));
    EXPECT_TRUE(Near(Vector3{20, -0.5f, 0}, v[3].position));
}

class BatchTest : public ParticleTest {
protected:
    void SetUp() override {
        // The base set-up comes first because its manager creates the pools that Allocate draws
        // on. The 201 records are one more than a single draw takes.
        ParticleTest::SetUp();
        ASSERT_TRUE(ParticlePool::Allocate(&m_emitter, 1, m_emitter.ring, 201));
        m_emitter.particleLife = 1.5f;
    }
    void TearDown() override {
        // The records must go back before the base tear-down, which destroys the manager and
        // expects the pools to go with it.
        ParticlePool::Release(&m_emitter, 1);
        ParticleTest::TearDown();
    }
    TrailEmitter m_emitter;
};

TEST_F(BatchTest, TwoHundredQuadsADrawThe201stInASecond) {
    for (Particle* p : m_emitter.ring) {
        p->position = Vector3{10, 0, 0};
        p->life = 1.0f;
        m_emitter.live.push_back(p);
    }
    RenderParticleBatch(&m_emitter, nullptr, Vector4{1, 1, 1, 1}, Vector4{1, 1, 1, 0});
    const std::vector<NullDrawCall> draws = QuadDraws();
    ASSERT_EQ(draws.size(), 2u);
    // Each quad is two triangles, so 200 quads give 400 and the one left over gives 2.
    EXPECT_EQ(draws[0].primitiveCount, 400);
    EXPECT_EQ(draws[1].primitiveCount, 2);
    EXPECT_EQ(draws[0].cullMode, kCullNone);
    EXPECT_EQ(draws[0].program, nullptr);
}

TEST_F(BatchTest, ColourFadesByLifeOverParticleLife) {
    struct Case {
        float life;
        Vector4 expected;
    };
    const Vector4 birth{1, 1, 0, 1}, death{0, 0, 1, 0};
    // The weight of the birth colour is life divided by particleLife, here 1.5: a life of 0.75
    // gives one half. A life of -0.2 has to be held at 0, or the mix would run past the death
    // colour.
    const Case cases[] = {
        {1.5f, {1, 1, 0, 1}},        // newborn: birth colour
        {0.75f, {0.5f, 0.5f, 0.5f, 0.5f}},  // halfway
        {-0.2f, {0, 0, 1, 0}},       // past its end: death colour, not beyond
    };
    for (const Case& c : cases) {
        // Replacing the whole list keeps each batch to one particle, so the first four vertices in
        // the shared buffer are certain to be its quad.
        m_emitter.live.assign(1, m_emitter.ring[0]);
        m_emitter.ring[0]->position = Vector3{10, 0, 0};
        m_emitter.ring[0]->life = c.life;
        RenderParticleBatch(&m_emitter, nullptr, birth, death);
        const std::vector<ParticleVertex> v = QuadVertices(4);
        // QuadVertices returns an empty list when the buffer cannot be locked, so this check has
        // to stop the test before v[0] is read.
        ASSERT_EQ(v.size(), 4u);
        EXPECT_EQ(v[0].colour, ColorToPacked(c.expected.x, c.expected.y, c.expected.z, c.expected.w)) << c.life;
    }
}

}  // namespace
