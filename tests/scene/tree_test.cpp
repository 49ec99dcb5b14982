// Procedural trees: the draws of one seed give one tree, the trunk tilt
// and branch angles stay in their ranges, branches share the template and
// collide by their branch shape only, and a tree follows its body.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>
#include <string>

#include "core/math/matrix.h"
#include "core/math/vector.h"
#include "gfx/models/model_node.h"
#include "physics/collision_instance.h"
#include "scene/tree_test_fixture.h"
#include "scene/trees/tree_template.h"

namespace {

// Grows trees from fixed seeds and compares the resulting nodes, body and collision instance with
// known values and ranges. Grow seeds the generator and builds the tree; the helpers below then
// reach its trunk and read node rotations out of local matrices. Mesh sharing is checked by
// comparing record addresses, so equal contents in separate records would fail. The later tests
// change a tree's body, flags or transform and check what reaches its position and nodes.
constexpr float kPi = 3.14159265f;

ModelNode* TrunkOf(Tree* tree) {
    ModelNode* root = tree->model.GetRootNode();
    // Anything but exactly one child gives null, so a test that asserts the result also asserts a
    // single trunk under the root.
    if (!root || root->children.size() != 1) return nullptr;
    return root->children.front();
}

// The rotation is relative to the parent node, because it comes from the local matrix.
Matrix3 RotationOf(const ModelNode* node) {
    Matrix4 local;
    node->GetLocalMatrix(&local);
    Matrix3 r;
    return *Matrix3FromMatrix4(&r, local);
}

// The angle between z and where m turns it.
float AngleFromUpright(const Matrix3& m) { return std::acos(std::clamp(m.m[8], -1.0f, 1.0f)); }

// The mesh record of a generated trunk file's drawn node.
const MeshData* TrunkRecord(const char* letter) {
    // This Model ends with the function, so the returned pointer serves as an identity to compare
    // by address.
    Model m;
    if (!m.Load(std::string("data\\models\\trees\\trunk0") + letter + ".mbm", true, false, true)) return nullptr;
    return m.GetRootNode()->children.front()->mesh.shared;
}

class TreeGrowth : public TreeTest {};

TEST_F(TreeGrowth, OneSeedGivesOneTrunkTiltAndTurn) {
    // The draws of the game's generator for these seeds: a coin for the
    // trunk, one for the new model's id, a coin and four draws for the
    // tilt, one for the turn.
    struct Case {
        uint32_t seed;
        const char* trunk;
        // True tilts about x, false about y; both angles are in radians.
        bool tiltAboutX;
        float tilt, yaw;
    };
    // Between them the seeds reach both trunk files and both tilt axes.
    const Case cases[] = {
        {1, "a", false, 0.001007f, 5.629498f},
        {2, "a", false, -0.116942f, 5.068236f},
        {12345, "b", true, 0.172461f, 1.037961f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seed);
        Tree* tree = Grow(c.seed);
        ModelNode* trunk = TrunkOf(tree);
        ASSERT_NE(trunk, nullptr);
        EXPECT_EQ(trunk->name, "trunk");
        EXPECT_EQ(trunk->mesh.shared, TrunkRecord(c.trunk)) << "trunk0" << c.trunk << ".mbm";
        EXPECT_EQ(trunk->mesh.shared->name, "trunk");
        const float ct = std::cos(c.tilt), st = std::sin(c.tilt);
        // For seed 12345 the tilt of 0.172461 gives ct 0.9852 and st 0.1716, so the last row is 0,
        // -0.1716, 0.9852.
        const Matrix3 tilt = c.tiltAboutX ? Matrix3{{1, 0, 0, 0, ct, st, 0, -st, ct}}
                                          : Matrix3{{ct, 0, -st, 0, 1, 0, st, 0, ct}};
        const float cy = std::cos(c.yaw), sy = std::sin(c.yaw);
        const Matrix3 turn{{cy, sy, 0, -sy, cy, 0, 0, 0, 1}};
        Matrix3 expected;
        // Rotations do not commute: tilt has to stay the first operand and turn the second, or the
        // expected matrix describes another pose.
        Matrix3Multiply(&expected, tilt, turn);
        const Matrix3 actual = RotationOf(trunk);
        for (int k = 0; k < 9; ++k) EXPECT_NEAR(actual.m[k], expected.m[k], 1e-4f) << "element " << k;
    }
}

TEST_F(TreeGrowth, FiveBranchesEachWithOneOrTwoMoreAllSharingTheTemplate) {
    for (uint32_t seed : {1u, 7u, 99u, 4242u}) {
        SCOPED_TRACE(seed);
        Tree* tree = Grow(seed);
        ModelNode* trunk = TrunkOf(tree);
        ASSERT_NE(trunk, nullptr);
        ASSERT_EQ(trunk->children.size(), 5u);
        const Matrix3 trunkRotation = RotationOf(trunk);
        Matrix3 undoTrunk;
        // The transpose of a rotation is its inverse, which lets the trunk's tilt and turn be
        // cancelled below.
        Matrix3Transpose(&undoTrunk, trunkRotation);
        for (ModelNode* branch : trunk->children) {
            EXPECT_EQ(branch->name, "branch");
            EXPECT_EQ(branch->mesh.shared, g_TreeTemplate->shared);
            // At the top of the trunk, leaning 0.35 to pi/4 + 0.35 off the
            // trunk's own axis.
            EXPECT_TRUE(Near(Vector3{0, 0, 9}, branch->position, 1e-4f));
            Matrix3 lean;
            // A branch's local rotation carries the trunk's as a factor. Without cancelling it,
            // the angle would mix the trunk's tilt into the branch's lean.
            Matrix3Multiply(&lean, undoTrunk, RotationOf(branch));
            const float angle = AngleFromUpright(lean);
            EXPECT_GE(angle, 0.35f - 1e-3f);
            // The upper limit is 0.7854 + 0.35 = 1.1354 radians, about 65 degrees; the lower one
            // is about 20 degrees. The extra 1e-3 absorbs rounding.
            EXPECT_LE(angle, kPi / 4.0f + 0.35f + 1e-3f);
            ASSERT_GE(branch->children.size(), 1u);
            ASSERT_LE(branch->children.size(), 2u);
            for (ModelNode* twig : branch->children) {
                EXPECT_EQ(twig->mesh.shared, g_TreeTemplate->shared);
                EXPECT_TRUE(twig->children.empty()) << "two levels at most";
                // Twigs may sit on either side of the branch, at y = 0.6 or -0.6, hence the
                // absolute value.
                EXPECT_NEAR(std::fabs(twig->position.y), 0.6f, 1e-5f);
                EXPECT_NEAR(twig->position.z, 4.5f, 1e-5f);
                // The twig's own local rotation is measured directly, with no parent rotation to
                // undo, and only against the lower limit.
                EXPECT_GE(AngleFromUpright(RotationOf(twig)), 0.35f - 1e-3f);
            }
        }
    }
}

TEST_F(TreeGrowth, TheSameSeedGrowsTheSameTreeAndAnotherADifferentOne) {
    // Flattens the nodes' local matrices into one list, 16 floats a node in traversal order, so a
    // changed node count, order or pose makes two lists differ.
    auto shape = [](Tree* tree) {
        std::vector<float> all;
        std::list<ModelNode*> nodes;
        tree->model.GetRootNode()->CollectDescendants(nodes);
        for (ModelNode* n : nodes) {
            Matrix4 local;
            n->GetLocalMatrix(&local);
            all.insert(all.end(), local.m, local.m + 16);
        }
        return all;
    };
    const std::vector<float> first = shape(Grow(31));
    // The comparison is exact, without tolerance: Grow seeds again, so the same draws go through
    // the same arithmetic.
    EXPECT_EQ(shape(Grow(31)), first);
    EXPECT_NE(shape(Grow(32)), first);
}

TEST_F(TreeGrowth, TreesCollideByTrunkAndBranchesNotLeaves) {
    Tree* tree = Grow(5);
    ASSERT_TRUE(tree->collision.IsEnabled());
    EXPECT_EQ(tree->body.mass, 3000.0f);
    std::set<std::string> names;
    for (const CollisionModel& m : g_CollisionModelCache) names.insert(m.name);
    // The whole set must match, so a third collision shape, for example one for the leaves, would
    // fail here.
    EXPECT_EQ(names, (std::set<std::string>{"gen\\data\\collision\\tree_trunk.col",
                                            "gen\\data\\collision\\tree_branch.col"}));
    // The branch's collision triangles are the branch mesh's shape alone.
    const CollisionModel* branch = FindCollisionModel("gen\\data\\collision\\tree_branch.col");
    ASSERT_NE(branch, nullptr);
    EXPECT_EQ(branch->mesh.indices.size(), g_TreeTemplate->shared->shapeIndices.size());
    // The tree's body sphere holds a tree of about 16 units.
    const Vector3 spot{50, -20, 3};
    tree->SetPosition(&spot);
    EXPECT_GT(tree->collision.sphereRadius, 5.0f);
    EXPECT_LT(tree->collision.sphereRadius, 14.0f);
    // The centre is expected about 8 above the tree's position: for this spot, within 5 units of
    // (50, -20, 11).
    EXPECT_LT(Vector3Length(Vector3{tree->collision.sphereCentre.x - spot.x, tree->collision.sphereCentre.y - spot.y,
                                    tree->collision.sphereCentre.z - spot.z - 8.0f}),
              5.0f);
}

TEST_F(TreeGrowth, TheTemplateIsTheBranchPartsThenTheLeafPartsWithTheBranchShape) {
    Model branch, leaves;
    ASSERT_TRUE(branch.Load("data\\models\\trees\\branch0.mbm", true, false, true));
    ASSERT_TRUE(leaves.Load("data\\models\\trees\\leaves0.mbm", true, false, true));
    const MeshData& b = *branch.GetRootNode()->children.front()->mesh.shared;
    const MeshData& l = *leaves.GetRootNode()->children.front()->mesh.shared;
    const MeshData& t = *g_TreeTemplate->shared;
    ASSERT_EQ(t.parts.size(), b.parts.size() + l.parts.size());
    // The first and last parts pin the order: branch parts lead, leaf parts close the list.
    EXPECT_EQ(t.parts.front().vertices.shared, b.parts.front().vertices.shared);
    EXPECT_EQ(t.parts.back().vertices.shared, l.parts.back().vertices.shared);
    EXPECT_EQ(t.parts.back().colour.GetName(), "data\\models\\trees\\leaves.png");
    EXPECT_EQ(t.shapeIndices, b.shapeIndices);
    EXPECT_EQ(t.shapePositions.size(), b.shapePositions.size());
}

TEST_F(TreeGrowth, MissingFilesLeaveAnEmptyTemplateOrAnInvisibleTree) {
    std::filesystem::remove("data/models/trees/leaves0.mbm");
    // The cache has to be emptied after the file is removed; a model still cached could hide that
    // it is gone.
    ClearModelCache();
    LoadTreeTemplate();
    ASSERT_NE(g_TreeTemplate, nullptr);
    // The template object still exists without its leaves file, but it has no parts at all, not
    // even those of the branch.
    EXPECT_TRUE(g_TreeTemplate->shared->parts.empty());
    Tree* bare = Grow(1);
    ASSERT_NE(TrunkOf(bare), nullptr);
    EXPECT_EQ(TrunkOf(bare)->children.size(), 5u) << "branch nodes without geometry";
    std::filesystem::remove("data/models/trees/trunk0a.mbm");
    std::filesystem::remove("data/models/trees/trunk0b.mbm");
    // Both trunk files are removed because the seed decides which one a tree asks for.
    ClearModelCache();
    Tree* none = Grow(1);
    EXPECT_EQ(none->model.GetRootNode(), nullptr);
    EXPECT_FALSE(none->collision.IsEnabled());
    const Vector3 p{1, 2, 3};
    none->SetPosition(&p);  // still a world object
    EXPECT_TRUE(Near(p, *none->GetPosition(), 0.0f));
}

class TreeObject : public TreeTest {};

TEST_F(TreeObject, FollowsItsBodyBeyondATolerance) {
    struct Case {
        float offset;
        bool moves;
    };
    // Near 10 a float steps by about 9.5e-7, so adding 1e-6 really changes the body's x by one
    // step, yet the tree must stay put. An offset of 2e-5 is already enough to move it.
    const Case cases[] = {{1e-6f, false}, {2e-5f, true}, {-3.0f, true}};
    for (const Case& c : cases) {
        Tree* tree = Grow(3);
        const Vector3 start{10, 10, 0};
        tree->SetPosition(&start);
        EXPECT_TRUE(Near(start, tree->body.position, 0.0f));
        // The body is changed directly, past SetPosition, so only Update can carry the move to the
        // tree and its root node.
        tree->body.position.x += c.offset;
        tree->Update(0.016f);
        EXPECT_EQ(tree->position.x != start.x, c.moves) << c.offset;
        EXPECT_EQ(tree->model.GetRootNode()->GetWorldMatrix().m[3] != start.x, c.moves) << c.offset;
    }
}

TEST_F(TreeObject, ShownOnlyWhenNotCulledAndDrawnAsModel) {
    struct Case {
        bool culled, asModel, visible;
    };
    // The last case repeats the first on the same tree, to show that hiding is undone.
    const Case cases[] = {{false, true, true}, {true, true, false}, {false, false, false}, {true, false, false},
                          {false, true, true}};
    Tree* tree = Grow(4);
    for (const Case& c : cases) {
        // The flag is stored before SetDrawnAsModel, the one call ahead of the check, so that call
        // has to take both conditions into account.
        tree->culled.store(c.culled ? 1 : 0);
        tree->SetDrawnAsModel(c.asModel);
        EXPECT_EQ(tree->model.GetRootNode()->IsVisible(), c.visible) << c.culled << c.asModel;
        // The whole tree follows its root.
        EXPECT_EQ(TrunkOf(tree)->children.front()->IsVisible(), c.visible);
    }
}

TEST_F(TreeObject, YawTransformAndSway) {
    Tree* tree = Grow(8);
    const Vector3 p{4, 5, 6};
    tree->SetPosition(&p);
    // The angles lie between -pi and pi, so each can be compared with GetYaw directly, without
    // wrapping.
    for (float yaw : {0.0f, 0.7f, -2.0f, 3.0f}) {
        tree->SetYaw(yaw);
        EXPECT_NEAR(tree->GetYaw(), yaw, 1e-5f);
        EXPECT_TRUE(Near(p, *tree->GetPosition(), 1e-5f)) << "turning keeps the place";
    }
    Matrix4 m;
    Matrix4Identity(&m);
    // Elements 3 and 11 hold the x and z translation; y stays 0 from the identity.
    m.m[3] = -7.0f;
    m.m[11] = 2.0f;
    tree->SetTransform(&m);
    EXPECT_TRUE(Near(Vector3{-7, 0, 2}, tree->position, 1e-6f));
    EXPECT_TRUE(Near(Vector3{-7, 0, 2}, tree->body.position, 1e-6f));
    EXPECT_EQ(tree->GetScale(), 1.0f);
    // A shaken tree sways with a 0.3 s period; a still one does not.
    tree->Update(0.1f);
    EXPECT_EQ(tree->swayTimer, 0.0f);
    tree->swaying = 1;
    // Two steps of 0.2 add up to 0.4, which wraps at the 0.3 period and leaves 0.1.
    tree->Update(0.2f);
    tree->Update(0.2f);
    EXPECT_NEAR(tree->swayTimer, 0.1f, 1e-5f);
}

}  // namespace
