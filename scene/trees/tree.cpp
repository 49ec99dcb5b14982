/*
 * Builds a tree as a node hierarchy and keeps its model, collision and rigid body in one place.
 * The constructor hangs a tilted trunk under an upright root, grows branches on it from the shared
 * template and creates the collision last, from the finished model. Moves go through the root
 * node, then refresh the collision and copy the position to the body, so that Update sees a
 * difference only when the body itself has moved.
 */
#include "scene/trees/tree.h"

#include <cmath>
#include <string>

#include "core/math/constants.h"
#include "core/math/matrix.h"
#include "core/math/random.h"
#include "core/math/vector.h"
#include "gfx/models/model_node.h"
#include "scene/trees/tree_template.h"

namespace {

constexpr float kTrunkHeight = 9.0f;  // where the branches start

const Matrix4 kIdentity{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};

// Rows (1, 0, 0), (0, c, s), (0, -s, c) about x; (c, 0, -s), (0, 1, 0),
// (s, 0, c) about y.
Matrix3 TiltRotation(bool aboutX, float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    if (aboutX) return Matrix3{{1.0f, 0.0f, 0.0f, 0.0f, c, s, 0.0f, -s, c}};
    return Matrix3{{c, 0.0f, -s, 0.0f, 1.0f, 0.0f, s, 0.0f, c}};
}

}  // namespace

// An early return leaves the tree without trunk or collision, which is why the other methods test
// the root for null.
Tree::Tree() {
    const bool odd = (RandomInt() & 1) != 0;
    const std::string path = std::string("data\\models\\trees\\trunk0") + (odd ? "a" : "b") + ".mbm";
    Model trunkModel;
    if (!trunkModel.Load(path, true, false, true)) return;
    const ModelNode* trunkRoot = trunkModel.GetRootNode();
    if (!trunkRoot || trunkRoot->children.empty()) return;
    model.CreateEmpty(true);
    ModelNode* root = model.GetRootNode();
    if (!root) return;

    // Mostly near upright, never more than 22.5 degrees off.
    const bool tiltAboutX = (RandomInt() & 1) != 0;
    // Separate statements fix the order of the four draws. The difference of the two products lies
    // within -1..1: 0.9 * 0.8 - 0.5 * 0.2 = 0.62 gives 0.62 * 22.5, about 14 degrees.
    const float u1 = RandomUnit();
    const float u2 = RandomUnit();
    const float u3 = RandomUnit();
    const float u4 = RandomUnit();
    const Matrix3 tilt = TiltRotation(tiltAboutX, (u4 * u1 - u3 * u2) * kPi / 8.0f);
    const float yaw = RandomUnit() * kTwoPi;
    const float c = std::cos(yaw), s = std::sin(yaw);
    const Matrix3 turn{{c, s, 0.0f, -s, c, 0.0f, 0.0f, 0.0f, 1.0f}};
    Matrix3 r;
    Matrix3Multiply(&r, tilt, turn);
    Matrix4 r4;
    Matrix4FromMatrix3(&r4, r);
    ModelNode* trunk = AddTreePart(root, trunkRoot->children.front()->mesh, r4, "trunk");

    if (g_TreeTemplate && trunk) {
        // Relative to the trunk node, which carries r itself.
        Matrix4 frame;
        Matrix4Identity(&frame);
        frame.m[11] = kTrunkHeight;
        Matrix4MultiplyInPlace(&frame, r4);
        // Five branches, each carrying one or two more: minDepth 1 makes every top branch go on,
        // and maxDepth 2 ends the recursion there whatever the 0.4 chance yields.
        GenerateBranches(trunk, frame, 5, 1, 2, 0.4f, 1, 2, -1);
        const float noModelId = 0.0f;
        collision.Create(model, "tree", &noModelId);
        body.ClearMotion();
        body.mass = kTreeMass;
    }
}

Tree::~Tree() { collision.Release(); }

void Tree::SetPosition(const Vector3* p) {
    position = *p;
    if (ModelNode* root = model.GetRootNode()) root->SetPosition(position, false);
    FollowModel();
    body.position = position;
}

// The trunk's box is what soldiers and vehicles meet: the parts move with
// the tree, not only its sphere.
void Tree::FollowModel() {
    collision.UpdateBoundingSphere();
    collision.SyncWithNodes();
}

const Matrix4* Tree::GetTransform() {
    ModelNode* root = model.GetRootNode();
    return root ? &root->GetWorldMatrix() : &kIdentity;
}

void Tree::SetTransform(const Matrix4* m) {
    if (ModelNode* root = model.GetRootNode()) {
        root->SetTransform(*m, false);
        position = root->position;
    } else {
        Matrix4GetTranslation(*m, &position);
    }
    FollowModel();
    body.position = position;
}

// The zero w leaves the translation out. After SetYaw(0.5) the x axis is (0.88, -0.48) at an angle
// of -0.5, and the minus gives 0.5 back.
float Tree::GetYaw() {
    Vector4 v;
    Matrix4MultiplyVector4(&v, *GetTransform(), Vector4{1.0f, 0.0f, 0.0f, 0.0f});
    return -std::atan2(v.y, v.x);
}

// Replaces the root's whole rotation; the trunk's random tilt and turn sit on its own node and
// survive.
void Tree::SetYaw(float a) {
    const float c = std::cos(a), s = std::sin(a);
    const Matrix4 m{{c, s, 0.0f, position.x, -s, c, 0.0f, position.y, 0.0f, 0.0f, 1.0f, position.z, 0.0f, 0.0f,
                     0.0f, 1.0f}};
    SetTransform(&m);
}

void Tree::Update(float dt) {
    if (!Vector3Equals(body.position, position, 0.00001f)) {
        const Vector3 moved = body.position;
        SetPosition(&moved);
    }
    if (swaying) {
        swayTimer += dt;
        // Keeps the excess: 0.29 + 0.05 = 0.34 becomes 0.04.
        if (swayTimer >= kTreeSwayPeriod) swayTimer = std::fmod(swayTimer, kTreeSwayPeriod);
    }
}

void Tree::SetDrawnAsModel(bool value) {
    drawnAsModel = value;
    UpdateVisibility();
}

void Tree::UpdateVisibility() {
    ModelNode* root = model.GetRootNode();
    if (!root) return;
    const bool show = !IsCulled() && drawnAsModel;
    if (root->IsVisible() != show) root->SetVisible(show);
}
