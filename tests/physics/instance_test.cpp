// Collision instances: sharing models, copies, world matrices and the lazy
// and eager transforms.
#include "core/math/matrix.h"
#include "physics/collision_instance.h"
#include "physics/physics_test_support.h"

namespace {

class Instance : public CollisionTest {};

// Walks down from node and stops at the first one that lacks a requested mark. A flag passed as
// false leaves that mark unchecked.
bool AllMarks(const BoxNode* node, bool box, bool geometry) {
    if ((box && !node->boxDone) || (geometry && !node->geometryDone)) return false;
    for (const BoxNode* child : node->children)
        if (!AllMarks(child, box, geometry)) return false;
    return true;
}

// Not the opposite of AllMarks: false here means that no node in the whole tree is marked, where a
// false AllMarks may come from a single unmarked node.
bool AnyMark(const BoxNode* node) {
    if (node->boxDone || node->geometryDone) return true;
    for (const BoxNode* child : node->children)
        if (AnyMark(child)) return true;
    return false;
}

TEST_F(Instance, InitNeedsAMeshPart) {
    CollisionInstance instance;
    // The shape is a sound box, so the missing part is the only reason left for Init to refuse.
    // The refusal must leave neither a cache entry nor a file behind.
    Mesh partless = MakePartlessMesh("Ghost", BoxShape({0, 0, 0}, {1, 1, 1}));
    EXPECT_FALSE(instance.Init(partless, nullptr, false, 0.5f));
    EXPECT_FALSE(instance.IsEnabled());
    EXPECT_TRUE(g_CollisionModelCache.empty());
    EXPECT_FALSE(GameFileExists("gen\\data\\collision\\Ghost.col"));
}

TEST_F(Instance, InstancesOfOneMeshShareOneModelUntilTheLastLetsGo) {
    Mesh mesh = MakeMesh("Crate", BoxShape({0, 0, 0}, {1, 1, 1}));
    const std::string prefix = "crate.mbm";
    CollisionInstance a, b;
    ASSERT_TRUE(a.Init(mesh, &prefix, false, 0.5f));
    ASSERT_TRUE(b.Init(mesh, &prefix, false, 0.5f));
    ASSERT_EQ(g_CollisionModelCache.size(), 1u);
    EXPECT_EQ(a.model, b.model);
    EXPECT_EQ(a.model->refCount, 2);
    EXPECT_EQ(a.model->name, "gen\\data\\collision\\crate.mbm_Crate.col");
    EXPECT_NE(a.root, b.root);  // each instance has its own world tree
    {
        CollisionInstance copy(a);
        EXPECT_TRUE(copy.IsEnabled());
        EXPECT_EQ(a.model->refCount, 3);
        // The move hands over the reference that copy held: copy ends up disabled and the count
        // stays at 3.
        CollisionInstance moved(std::move(copy));
        EXPECT_FALSE(copy.IsEnabled());
        EXPECT_EQ(a.model->refCount, 3);
    }
    // Leaving the block gives back one reference, not two, because copy was already emptied by the
    // move: 3 becomes 2.
    EXPECT_EQ(a.model->refCount, 2);
    a.Release();
    EXPECT_EQ(g_CollisionModelCache.size(), 1u);
    b.Release();
    EXPECT_TRUE(g_CollisionModelCache.empty());
    // Model names compare without regard to case.
    const std::string upper = "CRATE.MBM";
    // Both instances were released above, so this Init starts again with an empty cache. They are
    // locals, gone before TearDown checks that cache.
    ASSERT_TRUE(a.Init(mesh, &prefix, false, 0.5f));
    ASSERT_TRUE(b.Init(mesh, &upper, false, 0.5f));
    EXPECT_EQ(a.model, b.model);
}

TEST_F(Instance, TheSameMatrixKeepsWorldBoxesAChangedOneClearsThem) {
    Mesh mesh = MakeMesh("Ball", SphereShape({0, 0, 0}, 1.0f, 12, 16));
    CollisionInstance instance;
    ASSERT_TRUE(instance.Init(mesh, nullptr, false, 0.5f));
    const Matrix4 m = Translation(10, 0, 0);
    instance.SetWorldMatrix(m);
    instance.TransformAll();
    ASSERT_TRUE(AllMarks(instance.root, true, true));
    instance.SetWorldMatrix(m);
    EXPECT_TRUE(AllMarks(instance.root, true, true));
    Matrix4 nudged = m;
    // m[3] is the x translation, here 10. Floats of that size lie about 0.000001 apart, so adding
    // 0.00002 does change the stored value and is not rounded away.
    nudged.m[3] += 0.00002f;
    instance.SetWorldMatrix(nudged);
    EXPECT_FALSE(AnyMark(instance.root));
    // A disabled instance ignores matrices.
    CollisionInstance idle;
    idle.SetWorldMatrix(m);
    EXPECT_TRUE(Near({0, 0, 0}, idle.sphereCentre, 0));
}

TEST_F(Instance, TransformsFollowTheWorldMatrix) {
    Mesh mesh = MakeMesh("Ball", SphereShape({1, 0, 0}, 1.0f, 12, 16));
    CollisionInstance instance;
    ASSERT_TRUE(instance.Init(mesh, nullptr, false, 0.5f));
    // With the quarter turn and the shift of 5, a point (x, y, z) goes to (-y, x, z + 5). The
    // ball's centre (1, 0, 0) therefore lands on (0, 1, 5), and the expected values below follow
    // the same rule.
    const float quarter = 1.5707963f;
    instance.SetWorldMatrix(RotationZ(quarter, {0, 0, 5}));
    // The sphere centre moves at once; boxes and triangles on demand.
    EXPECT_TRUE(Near({0, 1, 5}, instance.sphereCentre, 1e-5f));
    ASSERT_TRUE(instance.TransformRootBox());
    EXPECT_TRUE(Near({0, 1, 5}, instance.root->box.centre, 1e-5f));
    EXPECT_TRUE(Near({0, 1, 0}, instance.root->box.axis[0], 1e-5f));
    EXPECT_FALSE(instance.root->geometryDone);
    // at() throws if the root was not split, which fails the test instead of reading past an empty
    // list.
    const BoxNode* firstChild = instance.root->children.at(0);
    EXPECT_FALSE(firstChild->boxDone);
    instance.TransformChildBoxes(instance.root);
    EXPECT_TRUE(firstChild->boxDone);
    const OrientedBox& source = firstChild->twin->box;
    // The twin is the model's own node and keeps its box in model space, so it serves as the
    // source of the expected world box.
    EXPECT_TRUE(Near({-source.centre.y, source.centre.x, source.centre.z + 5}, firstChild->box.centre, 1e-5f));

    instance.TransformAll();
    EXPECT_TRUE(AllMarks(instance.root, true, true));
    // The instance's vertices keep the model's order, so the two lists are compared index by
    // index.
    for (size_t i = 0; i < instance.mesh.vertices.size(); ++i) {
        const Vector3& v = instance.model->mesh.vertices[i];
        ASSERT_TRUE(Near({-v.y, v.x, v.z + 5}, instance.mesh.vertices[i], 1e-5f)) << "vertex " << i;
    }
}

TEST_F(Instance, LeafGeometryTransformsOnlyItsOwnTriangles) {
    Mesh mesh = MakeMesh("Ball", SphereShape({0, 0, 0}, 1.0f, 12, 16));
    CollisionInstance instance;
    ASSERT_TRUE(instance.Init(mesh, nullptr, false, 0.5f));
    instance.SetWorldMatrix(Translation(0, 0, 100));
    BoxNode* leaf = instance.root;
    while (!leaf->children.empty()) leaf = leaf->children[0];
    instance.TransformLeafGeometry(leaf);
    EXPECT_TRUE(leaf->geometryDone);
    size_t moved = 0;
    // The ball has radius 1, so transformed vertices lie between z = 99 and 101. Anything above 50
    // has been moved, and each such comparison adds 1.
    for (const Vector3& v : instance.mesh.vertices) moved += v.z > 50.0f;
    // The counts agree only if the leaf lists each vertex once and no vertex outside its list was
    // moved.
    EXPECT_EQ(moved, leaf->VertexIndices().size());
}

TEST_F(Instance, CopiesOfDisabledInstancesStayDisabled) {
    CollisionInstance none;
    CollisionInstance copy;
    copy.CopyFrom(none);
    EXPECT_FALSE(copy.IsEnabled());
    std::vector<CollisionInstance> segments(3);
    Mesh mesh = MakeMesh("Seg", BoxShape({0, 0, 0}, {1, 1, 1}));
    for (CollisionInstance& s : segments) ASSERT_TRUE(s.Init(mesh, nullptr, false, 0.5f));
    // Growing the storage must neither lose nor double a reference; the count at the end would
    // show either.
    segments.reserve(100);  // moves every element
    std::vector<CollisionInstance> copies = segments;
    // Three segments and their three copies share one model, as all were made from the same mesh:
    // 3 + 3 = 6.
    EXPECT_EQ(segments[0].model->refCount, 6);
}

}  // namespace
