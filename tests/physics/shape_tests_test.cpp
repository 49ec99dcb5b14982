// The collision tests: modes, orders and end-point rules against instances,
// bodies and the terrain's segments.
#include <list>
#include <random>

#include "core/math/vector.h"
#include "physics/collision_body.h"
#include "physics/collision_tests.h"
#include "physics/physics_test_support.h"

namespace {

// Drives the segment, ray, line, sphere and volume tests over small shapes whose hit points can be
// worked out by hand. Each fixture runs the CollisionTest set-up first, then builds one target: a
// box, a two-leaf tree or a body of three boxes. A test calls an intersection function with a mode
// and compares the record it fills with the expected point, normal or part. One HitRecord often
// serves several calls, so a check belongs to the latest successful call above it. The terrain
// test builds its own list of instances and transforms them before testing.
class ShapeTests : public CollisionTest {
protected:
    // A 2 x 2 x 2 box centred at (10, 0, 0).
    void SetUp() override {
        // The base fixture is set up first and, in TearDown, taken down last, after the instance
        // has been released.
        CollisionTest::SetUp();
        m_mesh = MakeMesh("Box", BoxShape({0, 0, 0}, {1, 1, 1}));
        ASSERT_TRUE(m_box.Init(m_mesh, nullptr, false, 0.5f));
        m_box.SetWorldMatrix(Translation(10, 0, 0));
    }
    void TearDown() override {
        m_box.Release();
        CollisionTest::TearDown();
    }
    Mesh m_mesh;
    CollisionInstance m_box;
};

TEST_F(ShapeTests, InstanceModesStopAtSphereBoxOrTriangles) {
    // A cube of half-size 1 has its corners sqrt(3) from the centre, and the instance's sphere
    // passes through them.
    const float r = std::sqrt(3.0f);
    const LineSegment across{{0, 0.5f, 0}, {20, 0.5f, 0}};
    const Ray ray{{0, 0.5f, 0}, {1, 0, 0}};
    const Ray line{{20, 0.5f, 0}, {-1, 0, 0}};
    // At y = 0.5 the sphere's half chord is sqrt(3 - 0.25) = 1.658, so the segment enters it at x
    // = 8.342, well before the box's face at x = 9.
    const float sphereX = 10 - std::sqrt(r * r - 0.25f);
    const struct {
        int mode;
        float x;  // where the hit lands on the line y = 0.5
    } cases[] = {{0, sphereX}, {1, 9}, {2, 9}, {3, 9}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        HitRecord hit;
        ASSERT_TRUE(IntersectSegmentCollisionInstance(across, &m_box, &hit, c.mode));
        EXPECT_TRUE(Near({c.x, 0.5f, 0}, hit.point, 1e-4f));
        ASSERT_TRUE(IntersectRayCollisionInstance(ray, &m_box, &hit, c.mode, 1));
        EXPECT_TRUE(Near({c.x, 0.5f, 0}, hit.point, 1e-4f));
        // Mode 0 is left out because its hit lies on the sphere, where the outward direction at
        // (8.342, 0.5, 0) leans toward +y and is not the -x axis.
        if (c.mode >= 1) {
            EXPECT_TRUE(Near({-1, 0, 0}, hit.normal, 1e-5f));
        }
        // The line starts at x = 20 and points toward -x, so the expected hits mirror the ray's:
        // 20 - 8.342 = 11.658 on the sphere and 11 on the box. Modes 2 and 3 give 9, the far face,
        // because a line neither skips back faces nor looks for the nearest triangle.
        ASSERT_TRUE(IntersectLineCollisionInstance(line, &m_box, &hit, c.mode));
        // A line's box is entered from its origin's side; its triangles go
        // in list order, where the -x face comes first.
        EXPECT_NEAR(hit.point.x, c.mode == 0 ? 20 - sphereX : (c.mode == 1 ? 11 : 9), 1e-4f);
    }
    HitRecord hit;
    // At y = 5 the segment passes outside the radius of 1.732. The next one points straight at the
    // box but ends at x = 5, short of everything.
    EXPECT_FALSE(IntersectSegmentCollisionInstance({{0, 5, 0}, {20, 5, 0}}, &m_box, &hit, 0));
    EXPECT_FALSE(IntersectSegmentCollisionInstance({{0, 0, 0}, {5, 0, 0}}, &m_box, &hit, 2));
    std::list<CollisionInstance*> list{&m_box};
    EXPECT_TRUE(IntersectLineInstanceList(line, list, &hit));
}

TEST_F(ShapeTests, SegmentEndPointRules) {
    HitRecord hit;
    // Starts and ends inside the sphere (outside the box): mode 0 at the end.
    const LineSegment inSphere{{11.2f, 1.2f, 0}, {11.2f, 1.1f, 0}};
    // The start is sqrt(1.2² + 1.2²) = 1.697 from the centre, just within 1.732, while y = 1.2 is
    // beyond the box's half-size of 1. So mode 0 hits and mode 1 does not.
    ASSERT_TRUE(IntersectSegmentCollisionInstance(inSphere, &m_box, &hit, 0));
    EXPECT_TRUE(Near(inSphere.end, hit.point, 0));
    EXPECT_FALSE(IntersectSegmentCollisionInstance(inSphere, &m_box, &hit, 1));
    // Starts and ends inside the box: mode 1 at the start.
    const LineSegment inBox{{10.2f, 0, 0}, {10.5f, 0.5f, 0}};
    ASSERT_TRUE(IntersectSegmentCollisionInstance(inBox, &m_box, &hit, 1));
    // A tolerance of 0 demands the segment's own start, copied and not recomputed.
    EXPECT_TRUE(Near(inBox.start, hit.point, 0));
    // Ends inside the box, starts outside: the entry point.
    ASSERT_TRUE(IntersectSegmentCollisionInstance({{5, 0, 0}, {10, 0, 0}}, &m_box, &hit, 1));
    EXPECT_TRUE(Near({9, 0, 0}, hit.point, 1e-5f));
}

TEST_F(ShapeTests, FrontFacesOnlySkipsTrianglesFacingAway) {
    HitRecord hit;
    // From inside the box outward every face points along the ray.
    const Ray outward{{10, 0, 0}, {0, 0, 1}};
    // The last argument 1 asks for front faces only. The ray leaves through the top, whose normal
    // (0, 0, 1) points the same way as the ray, so nothing is left to hit. With 0 the same face
    // counts, at z = 1.
    EXPECT_FALSE(IntersectRayCollisionInstance(outward, &m_box, &hit, 2, 1));
    ASSERT_TRUE(IntersectRayCollisionInstance(outward, &m_box, &hit, 2, 0));
    EXPECT_NEAR(hit.point.z, 1.0f, 1e-5f);
    const Ray headOn{{10, 0, 5}, {0, 0, -1}};
    ASSERT_TRUE(IntersectRayCollisionInstance(headOn, &m_box, &hit, 2, 1));
    EXPECT_TRUE(Near({0, 0, 1}, hit.normal, 1e-5f));
    // Segments always skip back faces.
    EXPECT_FALSE(IntersectSegmentCollisionInstance({{10, 0, 0}, {10, 0, 3}}, &m_box, &hit, 2, 0));
}

// A hand-made tree: a root with two children of the same box, each a leaf
// with one horizontal triangle (z = 1 in the first, z = 2 in the second).
class HandTree : public CollisionTest {
protected:
    void SetUp() override {
        CollisionTest::SetUp();
        for (float z : {1.0f, 2.0f}) {
            const int base = int(m_instance.mesh.vertices.size());
            // Both triangles contain x = y = 0, where the tests shoot down, so either one can be
            // hit and only the order decides.
            m_instance.mesh.vertices.insert(m_instance.mesh.vertices.end(), {{-1, -1, z}, {3, -1, z}, {-1, 3, z}});
            m_instance.mesh.indices.insert(m_instance.mesh.indices.end(), {base, base + 1, base + 2});
            m_instance.mesh.normals.push_back({0, 0, 1});
        }
        m_instance.root = Node({0, 0, 1.5f}, {0, 3});
        // Triangles are listed by where their three indices begin, so the second one is 3 and not
        // 1.
        m_instance.root->children = {Node({0, 0, 1.5f}, {0}), Node({0, 0, 1.5f}, {3})};
        m_instance.enabled = 1;
        m_instance.sphereRadius = 10;
    }
    void TearDown() override {
        m_instance.Release();
        CollisionTest::TearDown();
    }
    static BoxNode* Node(const Vector3& centre, TriangleList triangles) {
        BoxNode* node = AllocBoxNode();
        // The box spans z = 0.5 to 2.5 and so holds both triangles. As the children share it, a
        // ray from z = 10 enters both at the same distance, 7.5, and the distance cannot choose
        // between them.
        node->box = OrientedBox{centre, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {4, 4, 1}};
        node->triangles = triangles;
        node->boxDone = node->geometryDone = 1;  // world = model here
        return node;
    }
    CollisionInstance m_instance;
};

TEST_F(HandTree, EqualDistancesDescendInChildOrderAndLeavesTakeTheFirstListed) {
    const Ray down{{0, 0, 10}, {0, 0, -1}};
    HitRecord hit;
    ASSERT_TRUE(IntersectRayBoxTree(down, m_instance, m_instance.root, &hit, true));
    EXPECT_NEAR(hit.point.z, 1.0f, 1e-5f) << "the first child, though the second's triangle is nearer";
    // Only the order of the children changes here, so the move of the hit from z = 1 to z = 2 can
    // come from nothing else.
    std::swap(m_instance.root->children[0], m_instance.root->children[1]);
    ASSERT_TRUE(IntersectRayBoxTree(down, m_instance, m_instance.root, &hit, true));
    EXPECT_NEAR(hit.point.z, 2.0f, 1e-5f);
    // One leaf listing both: the first listed wins over the nearest.
    BoxNode* leaf = m_instance.root->children[0];
    // After the swap this is the leaf that held only triangle 3. It now lists triangle 0 first, at
    // z = 1, although the ray meets z = 2 before it.
    leaf->triangles = {0, 3};
    ASSERT_TRUE(IntersectRayBoxTree(down, m_instance, leaf, &hit, true));
    EXPECT_NEAR(hit.point.z, 1.0f, 1e-5f);
    ASSERT_TRUE(IntersectSegmentBoxTree({{0, 0, 10}, {0, 0, -10}}, m_instance, leaf, &hit));
    EXPECT_NEAR(hit.point.z, 1.0f, 1e-5f);
}

TEST_F(ShapeTests, BoxTreeAgreesWithEveryTriangleByBruteForce) {
    Mesh ballMesh = MakeMesh("Ball", SphereShape({0, 0, 0}, 3.0f, 20, 28));
    CollisionInstance ball;
    ASSERT_TRUE(ball.Init(ballMesh, nullptr, false, 0.5f));
    ball.SetWorldMatrix(RotationZ(0.7f, {5, -2, 1}));
    // The copy supplies world-space triangles for the brute-force check. The ball itself gets no
    // TransformAll, so the ray test has to work from its matrix.
    CollisionInstance reference(ball);
    reference.TransformAll();
    // The fixed seed repeats the same rays on each run, so the ray number in a failure message can
    // be looked up again.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> spread(-6, 6);
    int hits = 0;
    for (int i = 0; i < 400; ++i) {
        // Braces evaluate the draws left to right, which keeps x, y and z in a fixed order. Starts
        // lie up to 6 from the centre on each axis, so some are inside the ball of radius 3;
        // targets stay within 3, so that many rays hit.
        Vector3 from{5 + spread(random), -2 + spread(random), 1 + spread(random)};
        Vector3 to{5 + spread(random) * 0.5f, -2 + spread(random) * 0.5f, 1 + spread(random) * 0.5f};
        Vector3 direction{to.x - from.x, to.y - from.y, to.z - from.z};
        Vector3Normalize(&direction);
        const Ray ray{from, direction};
        HitRecord hit;
        // Back faces must count here, since a ray that starts inside the ball meets no others.
        const bool found = IntersectRayCollisionInstance(ray, &ball, &hit, 2, 0);
        // Only hit or miss is compared. The points may differ, because a leaf takes its first
        // listed triangle and not the nearest.
        ASSERT_EQ(found, AnyTriangleHit(reference.mesh, ray)) << "ray " << i;
        hits += found;
    }
    // Agreement would mean little if nearly every ray missed, so at least 101 of the 400 must hit.
    EXPECT_GT(hits, 100);
}

class BodyTests : public CollisionTest {
protected:
    // Hip at the origin, Chest 1 up, Head 1 above the chest; half-size 0.4.
    void SetUp() override {
        CollisionTest::SetUp();
        m_model = MakeModel("Hip", MakeMesh("HipMesh", BoxShape({0, 0, 0}, {0.4f, 0.4f, 0.4f})), 0.25f);
        m_chest = AddNode(m_model.GetRootNode(), "Chest", MakeMesh("ChestMesh", BoxShape({0, 0, 0}, {0.4f, 0.4f, 0.4f})),
                          {0, 0, 1});
        // The offset is relative to the chest, which puts the head at z = 2. The boxes span -0.4
        // to 0.4, 0.6 to 1.4 and 1.6 to 2.4, with gaps of 0.2 between them.
        m_head = AddNode(m_chest, "Head", MakeMesh("HeadMesh", BoxShape({0, 0, 0}, {0.4f, 0.4f, 0.4f})), {0, 0, 1});
        ASSERT_TRUE(m_body.Create(m_model, "figure.mbm", nullptr));
        // Both bodies that are expected to be hit get this call after Create and before their
        // first test.
        m_body.UpdateBoundingSphere();
    }
    void TearDown() override {
        m_body.Release();
        CollisionTest::TearDown();
    }
    Model m_model;
    ModelNode* m_chest = nullptr;
    ModelNode* m_head = nullptr;
    CollisionBody m_body;
};

TEST_F(BodyTests, SegmentAndRayFindTheBonesTheyCross) {
    HitRecord hit;
    const LineSegment atHead{{5, 0, 2}, {-5, 0, 2}};
    ASSERT_TRUE(IntersectSegmentBody(atHead, &m_body, &hit, 3));
    EXPECT_EQ(hit.detail, m_head);
    EXPECT_EQ(hit.detailKind, kHitModelNode);
    EXPECT_TRUE(Near({0.4f, 0, 2}, hit.point, 1e-5f));
    ASSERT_TRUE(IntersectSegmentBody(atHead, &m_body, &hit, 2));
    EXPECT_EQ(hit.detail, m_head);
    EXPECT_TRUE(Near({1, 0, 0}, hit.normal, 1e-5f));
    // A body at mode 2 reports the segment's end when that lies inside a part's box. This differs
    // from a single instance at mode 1, which reports the entry point.
    ASSERT_TRUE(IntersectSegmentBody({{5, 0, 1}, {0, 0, 1}}, &m_body, &hit, 2));
    EXPECT_TRUE(Near({0, 0, 1}, hit.point, 1e-5f)) << "ends inside the chest's box: the end";

    HitRecord ray;
    // Cleared beforehand, so that the check below can tell an untouched field from a written one.
    ray.detail = nullptr;
    ASSERT_TRUE(IntersectRayBody({{5, 0, 1}, {-1, 0, 0}}, &m_body, &ray, 3, 1));
    EXPECT_TRUE(Near({0.4f, 0, 1}, ray.point, 1e-5f));
    EXPECT_EQ(ray.detail, nullptr) << "the ray test writes only point and normal";
    EXPECT_FALSE(IntersectRayBody({{5, 0, 0.5f}, {-1, 0, 0}}, &m_body, &ray, 3, 1)) << "between hip and chest";
    // The same ray through the gap hits at mode 1, which therefore stops at a volume larger than
    // the parts' boxes. Body modes do not line up with instance modes, where 1 is already the box.
    ASSERT_TRUE(IntersectRayBody({{5, 0, 0.5f}, {-1, 0, 0}}, &m_body, &ray, 1, 1));
    EXPECT_FALSE(IntersectSegmentBody({{5, 5, 0}, {5, -5, 0}}, &m_body, &hit, 3));
}

TEST_F(BodyTests, VolumesAgainstParts) {
    HitRecord hit;
    Mesh probeMesh = MakeMesh("Probe", BoxShape({0, 0, 0}, {0.2f, 0.2f, 0.2f}));
    CollisionInstance probe;
    ASSERT_TRUE(probe.Init(probeMesh, nullptr, false, 0.5f));
    // The probe reaches from x = 0.3 to 0.7 and overlaps the head, which ends at 0.4, by 0.1.
    probe.SetWorldMatrix(Translation(0.5f, 0, 2));
    ASSERT_TRUE(IntersectInstanceBody(&probe, &m_body, &hit, 2));
    EXPECT_EQ(hit.detail, m_head);
    // The probe's near faces are at 0.62 - 0.2 = 0.42, past the head's 0.4. The centres are 0.877
    // apart, less than the two radii of 0.346 and 0.693 together.
    probe.SetWorldMatrix(Translation(0.62f, 0.62f, 2));  // sphere reaches, box does not
    EXPECT_TRUE(IntersectInstanceBody(&probe, &m_body, &hit, 1));
    EXPECT_FALSE(IntersectInstanceBody(&probe, &m_body, &hit, 2));

    // The sphere reaches x = 0.3 and so overlaps the hip. The chest's nearest edge is 0.632 away,
    // beyond the radius of 0.3, which is why exactly one record is expected.
    const Sphere nearHip{{0.6f, 0, 0}, 0.3f};
    std::list<HitRecord> hits;
    ASSERT_TRUE(CollectSphereBodyHits(nearHip, &m_body, hits));
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits.front().detail, m_model.GetRootNode());
    EXPECT_TRUE(Near({1, 0, 0}, hits.front().normal, 1e-5f));
    EXPECT_EQ(hits.front().kind, 0);
    // Misses everything, yet the list already holds a record.
    EXPECT_TRUE(CollectSphereBodyHits({{30, 0, 0}, 0.1f}, &m_body, hits));
    // The result tells whether the list holds records, not whether this call added one, so a
    // caller who wants the latter must pass an empty list.
    std::list<HitRecord> none;
    EXPECT_FALSE(CollectSphereBodyHits({{30, 0, 0}, 0.1f}, &m_body, none));
    ASSERT_TRUE(IntersectSphereBody({{0, 0.6f, 2}, 0.3f}, &m_body, &hit));
    EXPECT_EQ(hit.detail, m_head);

    CollisionBody other;
    ASSERT_TRUE(other.Create(m_model, "figure.mbm", nullptr));
    other.UpdateBoundingSphere();
    ASSERT_TRUE(IntersectBodyBody(&m_body, &other, &hit, 2));
    EXPECT_EQ(hit.kind, kHitModelNode);
    EXPECT_NE(hit.object, nullptr);
}

TEST_F(BodyTests, DisabledBodiesAndInstancesAreNeverHit) {
    // Neither object is ever created or initialised. The shapes below run through the origin or
    // enclose it, so a hit is prevented by the disabled state and not by distance.
    CollisionBody off;
    CollisionInstance idle;
    HitRecord hit;
    std::list<HitRecord> hits;
    // One default instance, not an empty list, so the terrain tests have an entry to pass over.
    std::vector<CollisionInstance> noTerrain(1);
    const LineSegment s{{0, 0, -10}, {0, 0, 10}};
    const Ray r{{0, 0, -10}, {0, 0, 1}};
    const Sphere sphere{{0, 0, 0}, 100};
    for (int mode = 0; mode < 4; ++mode) {
        SCOPED_TRACE(mode);
        EXPECT_FALSE(IntersectSegmentBody(s, &off, &hit, mode));
        EXPECT_FALSE(IntersectRayBody(r, &off, &hit, mode, 0));
        EXPECT_FALSE(IntersectSegmentCollisionInstance(s, &idle, &hit, mode));
        EXPECT_FALSE(IntersectRayCollisionInstance(r, &idle, &hit, mode, 0));
        EXPECT_FALSE(IntersectLineCollisionInstance(r, &idle, &hit, mode));
        EXPECT_FALSE(IntersectInstanceBody(&idle, &m_body, &hit, mode));
        EXPECT_FALSE(IntersectBodyBody(&m_body, &off, &hit, mode));
    }
    EXPECT_FALSE(CollectSphereBodyHits(sphere, &off, hits));
    EXPECT_FALSE(IntersectSphereBody(sphere, &off, &hit));
    EXPECT_FALSE(IntersectSphereInstance(sphere, &idle, &hit));
    EXPECT_FALSE(TestInstanceInstance(&idle, &idle, false));
    EXPECT_FALSE(IntersectSegmentTerrain(s, noTerrain, &hit, 1));
    EXPECT_FALSE(IntersectRayTerrain(r, noTerrain, &hit, 0));
}

TEST(SphereBoxContact, NormalAndDepthAlsoWithTheReferenceAtTheCentre) {
    const OrientedBox box{{0, 0, 0}, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {1, 1, 1}};
    Vector3 normal;
    float depth = -1;
    // The reference lies on the +x side, so the normal points back toward it. The depth is 1 + 0.5
    // - 1.3 = 0.2, the push that just separates the sphere from the face.
    ASSERT_TRUE(SphereBoxContact(box, {{1.3f, 0, 0}, 0.5f}, {5, 0, 0}, &normal, &depth));
    EXPECT_TRUE(Near({1, 0, 0}, normal, 1e-5f));
    EXPECT_NEAR(depth, 0.2f, 1e-5f);
    EXPECT_FALSE(SphereBoxContact(box, {{2.0f, 0, 0}, 0.5f}, {5, 0, 0}, &normal, &depth));
    // The reference at the centre gives no direction of its own.
    ASSERT_TRUE(SphereBoxContact(box, {{0, 0, 1.2f}, 0.5f}, {0, 0, 1.2f}, &normal, &depth));
    EXPECT_TRUE(std::isfinite(depth));
    EXPECT_TRUE(Near({0, 0, 1}, normal, 1e-5f));
    // With the sphere, the reference and the box all centred at one point no normal is preferred,
    // so only a contact with finite values is required.
    ASSERT_TRUE(SphereBoxContact(box, {{0, 0, 0}, 0.5f}, {0, 0, 0}, &normal, &depth));
    EXPECT_TRUE(std::isfinite(normal.x) && std::isfinite(normal.y) && std::isfinite(normal.z) && std::isfinite(depth));
}

// A thin box (a trunk) and a step longer than the sphere's radius that
// ends past its middle: from the radius behind the step's end the ray
// starts inside and leaves through the far face; from behind where the
// step started it meets the face the sphere came through.
TEST(SphereBoxContact, ALongStepIsMetWhereItEnteredWhenLookedAtFromBehindItsStart) {
    const OrientedBox trunk{{0, 0, 0}, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0.4f, 0.4f, 5}};
    const Sphere ended{{0.2f, 0, 0}, 0.5f};  // came 1.2 from x = -1.0
    const Vector3 started{-1.0f, 0, 0};
    Vector3 normal;
    float depth = -1;
    ASSERT_TRUE(SphereBoxContact(trunk, ended, started, &normal, &depth));
    EXPECT_TRUE(Near({1, 0, 0}, normal, 1e-5f)) << "without a distance behind: the far face";
    // The depth is the push out along the normal. Through the far face it is 0.4 + 0.5 - 0.2 =
    // 0.7, through the near face 0.2 + 0.4 + 0.5 = 1.1. A distance of 1.7 starts the ray at x =
    // -1.5, outside the trunk, while the radius alone starts it at -0.3, inside.
    const struct {
        float back;
        Vector3 normal;
        float depth;
    } cases[] = {
        {0.3f, {1, 0, 0}, 0.7f},   // less than the radius: the radius behind
        {1.7f, {-1, 0, 0}, 1.1f},  // the step and a radius behind: the near face
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(SphereBoxContact(trunk, ended, started, &normal, &depth, c.back)) << c.back;
        EXPECT_TRUE(Near(c.normal, normal, 1e-5f)) << c.back;
        EXPECT_NEAR(depth, c.depth, 1e-5f) << c.back;
    }
}

float Flat(float, float) { return 0.0f; }

TEST_F(ShapeTests, TerrainSegmentsInListOrderForSegmentsNearestForRays) {
    // Two overlapping ground pieces: the second in the list lies higher.
    Mesh low = MakeMesh("GroundLow", HeightFieldShape(-10, -10, 20, 4, Flat));
    Mesh high = MakeMesh("GroundHigh", HeightFieldShape(-10, -10, 20, 4, Flat));
    std::vector<CollisionInstance> segments(2);
    ASSERT_TRUE(segments[0].Init(low, nullptr, false, 0.5f));
    ASSERT_TRUE(segments[1].Init(high, nullptr, false, 0.5f));
    segments[1].SetWorldMatrix(Translation(0, 0, 1));
    // The matrices have to be set before this, as it applies them to the geometry that the terrain
    // tests read.
    for (CollisionInstance& s : segments) s.TransformAll();
    HitRecord hit;
    ASSERT_TRUE(IntersectSegmentTerrain({{1, 1, 10}, {1, 1, -10}}, segments, &hit, 0));
    EXPECT_NEAR(hit.point.z, 0.0f, 1e-5f) << "the earlier segment, not the nearer one";
    // The ray compares distances: 9 to the upper piece and 10 to the lower, so the list order does
    // not matter to it.
    ASSERT_TRUE(IntersectRayTerrain({{1, 1, 10}, {0, 0, -1}}, segments, &hit, 1));
    EXPECT_NEAR(hit.point.z, 1.0f, 1e-5f);
    EXPECT_TRUE(Near({0, 0, 1}, hit.normal, 1e-5f));
    // From below, back faces only.
    EXPECT_FALSE(IntersectRayTerrain({{1, 1, -10}, {0, 0, 1}}, segments, &hit, 1));
    // From below the lower piece is the nearer one, at distance 10 against 11.
    ASSERT_TRUE(IntersectRayTerrain({{1, 1, -10}, {0, 0, 1}}, segments, &hit, 0));
    EXPECT_NEAR(hit.point.z, 0.0f, 1e-5f);
    // A released segment keeps its place in the list and is passed over, so the hit moves on to
    // the upper piece.
    segments[0].Release();
    ASSERT_TRUE(IntersectSegmentTerrain({{1, 1, 10}, {1, 1, -10}}, segments, &hit, 0));
    EXPECT_NEAR(hit.point.z, 1.0f, 1e-5f);
}

}  // namespace
