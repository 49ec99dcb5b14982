// The typed pools and building collision models: welding, the root box,
// the box tree's splits.
#include <cmath>
#include <functional>
#include <set>

#include "physics/box_node.h"
#include "physics/collision_body.h"
#include "physics/collision_build.h"
#include "physics/collision_pools.h"
#include "physics/physics_test_support.h"

namespace {

struct Counted {
    static int live;
    int value = 7;
    Counted() { ++live; }
    ~Counted() { --live; }
};
int Counted::live = 0;

TEST(ObjectPool, AllocConstructsFreeDestroysAndIgnoresAnythingElse) {
    {
        ObjectPool<Counted> pool;
        Counted* a = pool.Alloc();
        Counted* b = pool.Alloc();
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->value, 7);
        EXPECT_EQ(Counted::live, 2);
        EXPECT_EQ(pool.BlockCount(), 1);
        EXPECT_EQ(pool.FreeCount(), 62);
        Counted outside;
        pool.Free(&outside);                                              // not a pool object
        pool.Free(reinterpret_cast<Counted*>(reinterpret_cast<char*>(a) + 1));  // inside a slot
        pool.Free(nullptr);
        EXPECT_EQ(Counted::live, 3);
        pool.Free(a);
        pool.Free(a);  // already free
        EXPECT_EQ(Counted::live, 2);
        EXPECT_EQ(pool.FreeCount(), 63);
        // The first free slot of the first block is reused.
        EXPECT_EQ(pool.Alloc(), a);
        for (int i = 0; i < 63; ++i) pool.Alloc();
        EXPECT_EQ(pool.BlockCount(), 2);
        EXPECT_EQ(pool.InUse(), 65);
        (void)b;
    }
    // Destroying the pool destroys what is still in use.
    EXPECT_EQ(Counted::live, 0);
}

TEST(CollisionPools, DestroyWithLiveObjectsThenReleaseIsHarmless) {
    ScratchDir scratch;
    ScopedWorkingDir cwd(scratch.Path());
    CreateModelNodePool();
    CreateCollisionPools();
    CreateCollisionPools();  // a second call changes nothing
    ObjectPool<BoxNode>* boxes = g_BoxNodePool;
    CreateCollisionPools();
    EXPECT_EQ(g_BoxNodePool, boxes);
    {
        CollisionInstance instance;
        Mesh mesh = MakeMesh("Crate", BoxShape({0, 0, 0}, {1, 1, 1}));
        ASSERT_TRUE(instance.Init(mesh, nullptr, false, 0.5f));
        Mesh partMesh = MakeMesh("Limb", BoxShape({0, 0, 0}, {0.2f, 0.2f, 1}));
        Model model = MakeModel("Root", partMesh, 0.25f);
        CollisionBody body;
        ASSERT_TRUE(body.Create(model, "soldier.mbm", nullptr));
        CollisionPart* detached = body.root;  // a part someone kept
        (void)detached;
        // Exit comes while these are alive: the pools take everything.
        DestroyCollisionPools();
        EXPECT_EQ(g_BoxNodePool, nullptr);
        EXPECT_EQ(g_CollisionPartPool, nullptr);
        EXPECT_TRUE(g_CollisionModelCache.empty());
        EXPECT_TRUE(g_SphereCache.empty());
        FreeCollisionPartTree(detached);  // no pool: nothing happens
    }  // the instance and the body release into no pool
    DestroyCollisionPools();  // twice is fine
}

class CollisionBuild : public CollisionTest {};

TEST_F(CollisionBuild, WeldingJoinsCornersWithinTheToleranceOnly) {
    const struct {
        const char* what;
        Vector3 offset;
        bool welds;
    } cases[] = {
        {"0.000009 in every coordinate", {0.000009f, 0.000009f, 0.000009f}, true},
        {"0.000011 in x", {0.000011f, 0, 0}, false},
        {"0.000011 in z", {0, 0, 0.000011f}, false},
        {"exactly equal", {0, 0, 0}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Vector3 a{1, 1, 1}, b{2, 1, 1}, d{1, 2, 1};
        std::vector<Triangle> triangles = {Triangle(a, b, d),
                                           Triangle(Vector3{a.x + c.offset.x, a.y + c.offset.y, a.z + c.offset.z},
                                                    Vector3{1, 1, 3}, Vector3{1, 3, 1})};
        CollisionMesh mesh;
        WeldTriangles(triangles, &mesh);
        ASSERT_EQ(mesh.indices.size(), 6u);
        EXPECT_EQ(mesh.indices[3] == 0, c.welds);
        EXPECT_EQ(mesh.vertices.size(), c.welds ? 5u : 6u);
        EXPECT_EQ(mesh.normals.size(), 2u);
    }
}

TEST_F(CollisionBuild, FirstTrianglesCornersStayThreeAndLaterOnesTakeTheFirstMatch) {
    const Vector3 p{5, 5, 5};
    std::vector<Triangle> triangles = {Triangle(p, p, p), Triangle(p, Vector3{6, 5, 5}, Vector3{5, 6, 5})};
    CollisionMesh mesh;
    WeldTriangles(triangles, &mesh);
    EXPECT_EQ((std::vector<int>{0, 1, 2, 0, 3, 4}), mesh.indices);
}

TEST_F(CollisionBuild, DegenerateTrianglesAreDroppedWithoutTouchingTheMesh) {
    Shape shape = BoxShape({0, 0, 0}, {1, 1, 1});
    Shape onlyDegenerate;
    onlyDegenerate.positions = shape.positions;
    onlyDegenerate.indices = {0, 0, 1, 2, 3, 2};
    Mesh mesh = MakeMesh("Flat", onlyDegenerate);
    CollisionInstance instance;
    EXPECT_FALSE(instance.Init(mesh, nullptr, false, 0.5f));
    EXPECT_FALSE(instance.IsEnabled());
    // The drawn mesh keeps its index list as it was.
    EXPECT_EQ(mesh.shared->shapeIndices, onlyDegenerate.indices);

    shape.indices.insert(shape.indices.end(), {4, 4, 5});
    Mesh mixed = MakeMesh("Mixed", shape);
    ASSERT_TRUE(instance.Init(mixed, nullptr, false, 0.5f));
    EXPECT_EQ(instance.mesh.indices.size(), 36u);
    EXPECT_EQ(mixed.shared->shapeIndices.size(), 39u);
    instance.Release();
}

TEST_F(CollisionBuild, RootBoxAndSphereSurroundTheVertices) {
    Mesh mesh = MakeMesh("Slab", BoxShape({1, 2, 3}, {4, 0.5f, 2}));
    CollisionInstance instance;
    ASSERT_TRUE(instance.Init(mesh, nullptr, false, 0.5f));
    const OrientedBox& box = instance.model->root->box;
    EXPECT_TRUE(Near({1, 2, 3}, box.centre, 1e-5f));
    EXPECT_FLOAT_EQ(box.half[0], 4);
    EXPECT_FLOAT_EQ(box.half[1], 0.5f);
    EXPECT_FLOAT_EQ(box.half[2], 2);
    EXPECT_TRUE(Near({1, 0, 0}, box.axis[0], 0));
    EXPECT_TRUE(Near({1, 2, 3}, instance.sphereCentre, 1e-5f));
    EXPECT_NEAR(instance.sphereRadius, std::sqrt(16.0f + 0.25f + 4.0f), 1e-5f);
    // 12 triangles: too few to split.
    EXPECT_TRUE(instance.model->root->children.empty());
    EXPECT_EQ(instance.model->root->vertexIndices, (std::vector<uint32_t>{0, 1, 2, 3, 4, 5, 6, 7}));
}

// Every node: children 0 or 2..8, each with its parent set; no half empty
// or holding all of its parent's triangles; a leaf list inside its parent's.
void CheckTree(const BoxNode* node, int* leaves, std::set<unsigned>* covered) {
    if (node->children.empty()) {
        ++*leaves;
        covered->insert(node->triangles.begin(), node->triangles.end());
        return;
    }
    EXPECT_GE(node->children.size(), 2u);
    EXPECT_LE(node->children.size(), 8u);
    const std::set<unsigned> own(node->triangles.begin(), node->triangles.end());
    for (const BoxNode* child : node->children) {
        EXPECT_EQ(child->parent, node);
        EXPECT_FALSE(child->triangles.empty());
        EXPECT_LT(child->triangles.size(), node->triangles.size());
        for (unsigned t : child->triangles) EXPECT_TRUE(own.count(t)) << "triangle " << t << " not in the parent";
        CheckTree(child, leaves, covered);
    }
}

TEST_F(CollisionBuild, TreeSplitsBigNodesAndKeepsEveryTriangleInALeaf) {
    Mesh mesh = MakeMesh("Ball", SphereShape({0, 0, 0}, 2.0f, 16, 24));
    CollisionInstance instance;
    ASSERT_TRUE(instance.Init(mesh, nullptr, false, 0.5f));
    const BoxNode* root = instance.model->root;
    ASSERT_FALSE(root->children.empty());
    int leaves = 0;
    std::set<unsigned> covered;
    CheckTree(root, &leaves, &covered);
    EXPECT_GT(leaves, 8);
    EXPECT_EQ(covered.size(), instance.model->mesh.indices.size() / 3);
    // The instance's copy has the same shape, each node twinned with the model's.
    EXPECT_EQ(CountBoxNodes(instance.root), CountBoxNodes(root));
    EXPECT_EQ(instance.root->children[0]->twin, root->children[0]);
    // Instances read the model's lists instead of holding copies, whether
    // they built the model, shared it or were copied.
    CollisionInstance shared, copied;
    ASSERT_TRUE(shared.Init(mesh, nullptr, false, 0.5f));
    copied.CopyFrom(shared);
    for (const CollisionInstance* each : {&instance, &shared, &copied}) {
        EXPECT_EQ(each->model, instance.model);
        const BoxNode* leaf = each->root;
        while (!leaf->children.empty()) leaf = leaf->children.back();
        EXPECT_TRUE(leaf->triangles.empty() && leaf->vertexIndices.empty());
        const BoxNode* twin = leaf->twin;
        ASSERT_NE(twin, nullptr);
        EXPECT_EQ(&leaf->Triangles(), &twin->triangles);
        EXPECT_FALSE(twin->triangles.empty());
        EXPECT_EQ(twin->twin, nullptr);  // the model's own node
    }
    shared.Release();
    copied.Release();
    instance.Release();
}

TEST_F(CollisionBuild, SplitNeedsTwentyTrianglesAndACheapPlane) {
    // Twenty thin slabs along x: 19 triangles stay a leaf, 20 split in the
    // middle with nothing cut.
    CollisionMesh mesh;
    std::vector<Triangle> triangles;
    for (int i = 0; i < 20; ++i) {
        const float x = float(i);
        triangles.emplace_back(Vector3{x, 0, 0}, Vector3{x + 0.5f, 1, 0}, Vector3{x, 1, 0});
    }
    WeldTriangles(triangles, &mesh);
    BoxNode* root = MakeRootBoxNode(mesh);
    ASSERT_NE(root, nullptr);
    BoxNode low, high;
    EXPECT_TRUE(SplitBoxNode(mesh, root, 0, &low, &high));
    EXPECT_EQ(low.triangles.size() + high.triangles.size(), 20u);
    EXPECT_EQ(low.triangles.size(), 10u);
    EXPECT_NEAR(low.box.half[0] + high.box.half[0], root->box.half[0], 1e-5f);
    EXPECT_NEAR(low.box.centre.x + low.box.half[0], high.box.centre.x - high.box.half[0], 1e-4f);
    // Along y every triangle spans the whole box: every plane cuts them all.
    EXPECT_FALSE(SplitBoxNode(mesh, root, 1, &low, &high));
    root->triangles.pop_back();
    EXPECT_FALSE(SplitBoxNode(mesh, root, 0, &low, &high));
    FreeBoxTree(root);
}

TEST_F(CollisionBuild, FlatFlagKeepsTheRootAlone) {
    Mesh mesh = MakeMesh("Ball", SphereShape({0, 0, 0}, 2.0f, 8, 8));
    CollisionInstance instance;
    ASSERT_TRUE(instance.Init(mesh, nullptr, true, 0.5f));
    EXPECT_TRUE(instance.root->children.empty());
    EXPECT_EQ(instance.root->Triangles().size(), instance.mesh.indices.size() / 3);
}

}  // namespace
