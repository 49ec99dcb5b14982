/*
 * Merges a branch and a leaves model into one mesh and grows random branch hierarchies from it.
 * RequestTreeTemplate only sets a flag, EnsureTreeTemplate does the load, and GenerateBranches
 * then recurses, placing each branch through AddTreePart. The random draws follow a fixed order,
 * so adding, dropping or moving one changes the trees built afterwards.
 */
#include "scene/trees/tree_template.h"

#include <cmath>
#include <memory>

#include "core/math/constants.h"
#include "core/math/matrix.h"
#include "core/math/random.h"
#include "gfx/models/mesh.h"
#include "gfx/models/model.h"
#include "gfx/models/model_node.h"

// Points at the mesh g_templateOwner holds and owns nothing; the two are set and cleared together.
Mesh* g_TreeTemplate = nullptr;

namespace {

const char* const kBranchModel = "data\\models\\trees\\branch0.mbm";
const char* const kTrunkModels[] = {"data\\models\\trees\\trunk0a.mbm", "data\\models\\trees\\trunk0b.mbm"};
const char* const kLeavesModel = "data\\models\\trees\\leaves0.mbm";
constexpr float kBranchLean = 0.35f;        // radians off upright at least
constexpr float kSubBranchOffset = 0.6f;    // across the parent branch
constexpr float kSubBranchHeight = 4.5f;    // along the parent branch

std::unique_ptr<Mesh> g_templateOwner;
bool g_templateWanted = false;

// The mesh of the model's root's first child (the file's one drawn node).
const Mesh* FirstChildMesh(const Model& model) {
    // The result points into model and lives no longer than it.
    const ModelNode* root = model.GetRootNode();
    if (!root || root->children.empty()) return nullptr;
    return &root->children.front()->mesh;
}

// Rows (1, 0, 0), (0, c, s), (0, -s, c) about x; (c, 0, -s), (0, 1, 0),
// (s, 0, c) about y.
Matrix4 Tilt(bool aboutX, float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    Matrix3 r;
    if (aboutX) r = Matrix3{{1.0f, 0.0f, 0.0f, 0.0f, c, s, 0.0f, -s, c}};
    else r = Matrix3{{c, 0.0f, -s, 0.0f, 1.0f, 0.0f, s, 0.0f, c}};
    Matrix4 m;
    return *Matrix4FromMatrix3(&m, r);
}

Matrix4 Translation(float x, float y, float z) {
    Matrix4 m;
    Matrix4Identity(&m);
    m.m[3] = x;
    m.m[7] = y;
    m.m[11] = z;
    return m;
}

}  // namespace

void LoadTreeTemplate() {
    // Published before any model is read: a failed load leaves an empty but non-null mesh, so
    // EnsureTreeTemplate does not try again at every call.
    g_templateOwner = std::make_unique<Mesh>();
    g_TreeTemplate = g_templateOwner.get();
    // The model cache keeps the trunks from here on: a first load may draw
    // a random number (for a new cache file), and inside the scatter that
    // would shift every later tree's draws.
    for (const char* trunk : kTrunkModels) Model().Load(trunk, true, false, true);
    Model branch, leaves;
    if (!branch.Load(kBranchModel, true, false, true)) return;
    if (!leaves.Load(kLeavesModel, true, false, true)) return;
    const Mesh* branchMesh = FirstChildMesh(branch);
    const Mesh* leavesMesh = FirstChildMesh(leaves);
    // Both meshes are checked before anything is appended, so a missing leaves mesh keeps the
    // branches out too.
    if (!branchMesh || !leavesMesh || !branchMesh->shared || !leavesMesh->shared) return;
    MeshData& data = *g_TreeTemplate->shared;
    const MeshData& b = *branchMesh->shared;
    const MeshData& l = *leavesMesh->shared;
    data.parts.insert(data.parts.end(), b.parts.begin(), b.parts.end());
    data.parts.insert(data.parts.end(), l.parts.begin(), l.parts.end());
    // Leaves do not collide.
    data.shapePositions = b.shapePositions;
    data.shapeIndices = b.shapeIndices;
    data.shapeVertices = b.shapeVertices;
    data.shapeIndexBuffer = b.shapeIndexBuffer;
}

void RequestTreeTemplate() { g_templateWanted = true; }

void EnsureTreeTemplate() {
    if (g_templateWanted && !g_TreeTemplate) LoadTreeTemplate();
}

void ReleaseTreeTemplate() {
    // Otherwise the next EnsureTreeTemplate would build the template again after the release.
    g_templateWanted = false;
    g_templateOwner.reset();
    g_TreeTemplate = nullptr;
}

ModelNode* AddTreePart(ModelNode* parent, const Mesh& mesh, const Matrix4& m, const std::string& name) {
    // The name goes to the shared data, so it shows in every mesh using that data, and it changes
    // even when no node is left.
    if (mesh.shared) mesh.shared->name = name;
    ModelNode* node = AllocModelNode();
    if (!node) return nullptr;
    node->mesh = mesh;
    parent->AddChild(node);
    node->name = name;
    Matrix4 local;
    node->GetLocalMatrix(&local);
    Matrix4MultiplyInPlace(&local, m);
    node->SetTransform(local, true);
    return node;
}

void GenerateBranches(ModelNode* parent, const Matrix4& frame, int firstCount, int minCount, int maxCount,
                      float continueChance, int minDepth, int maxDepth, int remaining) {
    if (remaining == -1) remaining = maxDepth;
    if (remaining == 0 || !parent || !g_TreeTemplate) return;
    const bool top = remaining == maxDepth;
    const float u = RandomUnit();
    // With 1..2, u = 0.5 gives 1 + int(0.51) = 1 and u = 0.995 gives 1 + int(1.005) = 2, so the
    // maximum is rare. The top call draws u as well but does not use it.
    const int count = top ? firstCount
                          : minCount + static_cast<int>(u * static_cast<float>(maxCount - minCount) + 0.01f);
    if (count < 1) return;
    const int level = maxDepth - remaining;
    for (int i = 0; i < count; ++i) {
        const Mesh branch(*g_TreeTemplate);
        const float r = (0.5f - RandomUnit()) * 0.5f;
        const bool aboutX = (RandomInt() & 1) != 0;
        const float side = r < 0.0f ? -1.0f : 1.0f;
        // r lies within -0.25..0.25 and the lean is added on its side of zero, so the tilt is
        // about 20 to 65 degrees either way: a draw of 0.1 gives r = 0.2 and 0.63 + 0.35 = 0.98
        // radians.
        Matrix4 b = Tilt(aboutX, kPi * r + side * kBranchLean);
        if (top) {
            const float yaw = RandomUnit() * kTwoPi;
            const float c = std::cos(yaw), s = std::sin(yaw);
            const Matrix4 turn{{c, s, 0.0f, 0.0f, -s, c, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f}};
            Matrix4MultiplyInPlace(&b, turn);
        }
        Matrix4 placed;
        // b tilts the branch about its own foot, then frame carries it to its place on the parent.
        Matrix4Multiply(&placed, frame, b);
        ModelNode* node = AddTreePart(parent, branch, placed, "branch");
        if (!node) return;
        // Below minDepth the chance is not even drawn. At the deepest level a success still draws
        // the side, though the nested call then returns at once on remaining 0.
        if (level < minDepth || RandomUnit() <= continueChance) {
            const float across = (RandomInt() & 1) ? kSubBranchOffset : -kSubBranchOffset;
            GenerateBranches(node, Translation(0.0f, across, kSubBranchHeight), firstCount, minCount, maxCount,
                             continueChance, minDepth, maxDepth, remaining - 1);
        }
    }
}
