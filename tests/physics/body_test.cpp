// Collision bodies: parts along a model's nodes, the shared body sphere,
// detaching and attaching parts.
#include "core/math/matrix.h"
#include "physics/collision_body.h"
#include "physics/physics_test_support.h"

namespace {

// Fixture for tests that build small node trees in memory, let Create hang collision parts on them
// and compare the resulting part tree by names, pointers and centres.
class Body : public CollisionTest {
protected:
    // The value passed is a half-length, so the default gives a cube of edge 1. It is centred on
    // the origin, which makes a node's position the centre of its box as well.
    static Mesh BoxMesh(const std::string& name, float half = 0.5f) {
        return MakeMesh(name, BoxShape({0, 0, 0}, {half, half, half}));
    }
};

// Lists a part before its children and the children in stored order, so one vector comparison
// checks both membership and tree order. A disabled part gets the suffix "(off)"; a null part
// gives an empty list.
std::vector<std::string> PartNames(CollisionPart* part) {
    std::vector<std::string> names;
    if (!part) return names;
    names.push_back(part->node->name + (part->IsEnabled() ? "" : "(off)"));
    for (CollisionPart* child : part->children)
        for (const std::string& n : PartNames(child)) names.push_back(n);
    return names;
}

TEST_F(Body, PartsFollowTheNodesThatCarryMeshes) {
    Model model = MakeModel("Root", BoxMesh("RootMesh"), 0.25f);
    ModelNode* root = model.GetRootNode();
    ModelNode* arm = AddNode(root, "Arm", BoxMesh("ArmMesh"), {1, 0, 0});
    AddNode(arm, "Hand", BoxMesh("HandMesh", 0.2f), {1, 0, 0});
    AddNode(root, "Mount", MakePartlessMesh("Nothing", Shape()), {0, 0, 1});  // no mesh part
    // Leg has a proper mesh and must be added after Mount: only its place behind the partless
    // sibling keeps it from getting a part.
    AddNode(root, "Leg", BoxMesh("LegMesh"), {0, 0, -1});
    CollisionBody body;
    ASSERT_TRUE(body.Create(model, "figure.mbm", nullptr));
    EXPECT_TRUE(body.IsEnabled());
    // A node without a mesh ends the parts of its later siblings.
    EXPECT_EQ(PartNames(body.root), (std::vector<std::string>{"Root", "Arm", "Hand"}));
    EXPECT_EQ(body.FindPartByNodeName("Hand")->node->name, "Hand");
    EXPECT_EQ(body.FindPartByNodeName("Leg"), nullptr);
    EXPECT_EQ(body.FindPartByNodeName("hand"), nullptr);  // exact names
    EXPECT_EQ(body.root->children.front()->parent, body.root);
    // The model is keyed by file prefix and mesh name, so "RootMesh" appears here and not the node
    // name "Root".
    EXPECT_EQ(body.root->model->name, "gen\\data\\collision\\figure.mbm_RootMesh.col");
}

TEST_F(Body, ARootWithoutAMeshStillCarriesItsChildren) {
    Model model = MakeModel("Root", MakePartlessMesh("Nothing", Shape()), 0.25f);
    AddNode(model.GetRootNode(), "Body", BoxMesh("BodyMesh"), {0, 0, 1});
    AddNode(model.GetRootNode(), "Wheel", BoxMesh("WheelMesh", 0.3f), {1, 0, 0});
    CollisionBody body;
    ASSERT_TRUE(body.Create(model, "car.mbm", nullptr));
    // The root's part exists but is disabled. It is there to hold the parts of the children
    // together.
    EXPECT_EQ(PartNames(body.root), (std::vector<std::string>{"Root(off)", "Body", "Wheel"}));

    // With no mesh on the root and no children, nothing is left to collide, so Create fails. The
    // default-constructed model below fails too, and the body stays disabled after both attempts.
    Model bare = MakeModel("Root", MakePartlessMesh("Nothing", Shape()), 0.25f);
    CollisionBody none;
    EXPECT_FALSE(none.Create(bare, "bare.mbm", nullptr));
    Model empty;
    EXPECT_FALSE(none.Create(empty, "empty.mbm", nullptr));
    EXPECT_FALSE(none.IsEnabled());
}

TEST_F(Body, BodiesOfOneModelShareModelsAndSphere) {
    Model model = MakeModel("Root", BoxMesh("RootMesh"), 0.25f);
    CollisionBody a, b;
    ASSERT_TRUE(a.Create(model, "crate.mbm", nullptr));
    ASSERT_TRUE(b.Create(model, "crate.mbm", nullptr));
    EXPECT_EQ(a.sphereEntry, b.sphereEntry);
    EXPECT_EQ(a.sphereEntry->refCount, 2);
    EXPECT_EQ(a.root->model->refCount, 2);
    // Each body holds one reference to the sphere and one to the model, so the caches empty only
    // after the second Release.
    a.Release();
    b.Release();
    EXPECT_TRUE(g_SphereCache.empty());
    EXPECT_TRUE(g_CollisionModelCache.empty());
    EXPECT_FALSE(a.IsEnabled());
}

TEST_F(Body, SphereAndPartsFollowTheNodes) {
    Model model = MakeModel("Root", BoxMesh("RootMesh"), 0.25f);
    ModelNode* arm = AddNode(model.GetRootNode(), "Arm", BoxMesh("ArmMesh"), {2, 0, 0});
    CollisionBody body;
    ASSERT_TRUE(body.Create(model, "arm.mbm", nullptr));
    const Vector3 modelCentre = body.sphereEntry->centre;
    // Both boxes have the same radius r, so the weighted centre is (0 * r + 2 * r) / (2 * r) = 1.
    EXPECT_NEAR(modelCentre.x, 1.0f, 1e-5f);
    model.GetRootNode()->SetPosition({0, 10, 0}, false);
    // The shared entry keeps its centre in model space; the body's own copy is moved by the root
    // node: (1, 0, 0) + (0, 10, 0) = (1, 10, 0).
    body.UpdateBoundingSphere();
    EXPECT_TRUE(Near({1, 10, 0}, body.sphereCentre, 1e-5f));
    // Copies the node matrices into the parts and moves their spheres. It has to come before
    // TransformRootBoxes, which places the boxes by those matrices.
    ASSERT_TRUE(body.SyncWithNodes());
    CollisionPart* armPart = body.FindPartByNodeName("Arm");
    EXPECT_TRUE(Near({2, 10, 0}, armPart->sphereCentre, 1e-5f));
    EXPECT_TRUE(Matrix4Equals(armPart->worldMatrix, arm->GetWorldMatrix(), 0));
    ASSERT_TRUE(body.TransformRootBoxes());
    EXPECT_TRUE(Near({2, 10, 0}, armPart->root->box.centre, 1e-5f));
    CollisionBody off;
    EXPECT_FALSE(off.SyncWithNodes());
    EXPECT_FALSE(off.TransformRootBoxes());
}

TEST_F(Body, ZeroSizedPartsStillGiveAFiniteSphere) {
    // Parts whose meshes are single points: every radius is 0.
    Shape point;
    point.positions = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    point.indices = {0, 1, 2};
    Model model = MakeModel("Root", MakeMesh("Dot", point), 0.25f);
    AddNode(model.GetRootNode(), "Other", MakeMesh("Dot2", point), {0, 0, 2});
    CollisionBody body;
    ASSERT_TRUE(body.Create(model, "dots.mbm", nullptr));
    // Weighting by radius would divide 0 by 0 here. The expected centre is the plain mean of z 0
    // and z 2, and the radius 1 is the distance from there to either point.
    EXPECT_TRUE(Near({0, 0, 1}, body.sphereCentre, 1e-6f));
    EXPECT_NEAR(body.sphereRadius, 1.0f, 1e-6f);
}

TEST_F(Body, DetachedPartsTravelAndAttachElsewhere) {
    Model model = MakeModel("Hip", BoxMesh("HipMesh"), 0.25f);
    ModelNode* chest = AddNode(model.GetRootNode(), "Chest", BoxMesh("ChestMesh"), {0, 0, 1});
    ModelNode* head = AddNode(chest, "Head", BoxMesh("HeadMesh", 0.2f), {0, 0, 1});
    CollisionBody first, second;
    ASSERT_TRUE(first.Create(model, "s.mbm", nullptr));
    ASSERT_TRUE(second.Create(model, "s.mbm", nullptr));

    // The root's node hands back the root and leaves the tree as it was.
    EXPECT_EQ(first.DetachPart(model.GetRootNode()), first.root);
    EXPECT_EQ(PartNames(first.root), (std::vector<std::string>{"Hip", "Chest", "Head"}));

    // From here until AttachPart succeeds the caller owns the part; releasing the first body no
    // longer touches it.
    CollisionPart* torn = first.DetachPart(head);
    ASSERT_NE(torn, nullptr);
    EXPECT_EQ(PartNames(first.root), (std::vector<std::string>{"Hip", "Chest"}));
    EXPECT_EQ(first.DetachPart(head), nullptr);
    first.Release();  // the body that lost it goes away

    ASSERT_TRUE(second.AttachPart(torn, model.GetRootNode()));
    EXPECT_EQ(torn->parent, second.root);  // not the freed chest of the first body
    // The attached part goes behind the existing children of Hip, so the second body now has two
    // parts bound to the same head node.
    EXPECT_EQ(PartNames(second.root), (std::vector<std::string>{"Hip", "Chest", "Head", "Head"}));
    EXPECT_FALSE(second.AttachPart(nullptr, chest));
    CollisionPart* loose = second.DetachPart(head);  // the first bound to head, depth first
    ASSERT_NE(loose, nullptr);
    // A failed attach leaves ownership with the caller, which is why the part is freed by hand
    // below.
    EXPECT_FALSE(second.AttachPart(loose, nullptr));
    FreeCollisionPartTree(loose);
}

TEST_F(Body, CopiesRebindToAModelOfTheSameShape) {
    Model model = MakeModel("Root", BoxMesh("RootMesh"), 0.25f);
    AddNode(model.GetRootNode(), "Arm", BoxMesh("ArmMesh"), {1, 0, 0});
    CollisionBody original;
    ASSERT_TRUE(original.Create(model, "copy.mbm", nullptr));
    CollisionBody copy;
    ASSERT_TRUE(copy.CopyFrom(original));
    EXPECT_TRUE(copy.needsRebind);
    EXPECT_EQ(copy.sphereEntry, original.sphereEntry);  // prefix taken from the sphere's name
    Model twin = MakeModel("Root", BoxMesh("RootMesh"), 0.25f);
    AddNode(twin.GetRootNode(), "Arm", BoxMesh("ArmMesh"), {1, 0, 0});
    // Matches the copied parts to the nodes of the twin by tree shape; afterwards the parts point
    // into the twin and not into the original model.
    ASSERT_TRUE(copy.RebindToModel(twin));
    EXPECT_FALSE(copy.needsRebind);
    EXPECT_EQ(copy.root->children.front()->node, twin.GetRootNode()->children.front());
    EXPECT_TRUE(copy.RebindToModel(model));  // nothing more to do

    CollisionBody other;
    ASSERT_TRUE(other.CopyFrom(original));
    Model different = MakeModel("Root", BoxMesh("RootMesh"), 0.25f);
    // The model lacks the Arm child, so the trees do not match. The flag stays set, which marks
    // the copy as still unbound.
    EXPECT_FALSE(other.RebindToModel(different));
    EXPECT_TRUE(other.needsRebind);
}

}  // namespace
