/*
 * Implements the nodes of a model tree: their pool storage, their links, their cached world
 * matrices and their drawing. All nodes come from one global pool, which must be created before
 * the first allocation. Changes to a transform or a parent mark the whole subtree dirty, and
 * GetWorldMatrix recomputes a matrix only when it is next asked for. A parent frees just those
 * children whose ownedByParent flag is set; others are merely unlinked.
 */
#include "gfx/models/model_node.h"

#include <new>
#include <utility>

#include "core/math/matrix.h"
#include "core/math/quaternion.h"
#include "gfx/models/block_pool.h"

static_assert(ModelNodeBlockSize >= sizeof(ModelNode), "a pool block holds one node");
// Blocks that follow each other in a page stay aligned only if their size is a multiple of the
// alignment.
static_assert(ModelNodeBlockSize % alignof(ModelNode) == 0, "pool blocks keep the node alignment");

BlockPool* g_ModelNodePool = nullptr;

void CreateModelNodePool() {
    if (!g_ModelNodePool)
        g_ModelNodePool = new BlockPool(ModelNodeBlockSize, alignof(ModelNode), ModelNodeBlocksPerPage);
}

void DestroyModelNodePool() {
    delete g_ModelNodePool;
    g_ModelNodePool = nullptr;
}

ModelNode* AllocModelNode() {
    // Without a pool, or when it has no block to give, callers get null and must handle it.
    if (!g_ModelNodePool) return nullptr;
    void* block = g_ModelNodePool->AllocateBlock();
    if (!block) return nullptr;
    return new (block) ModelNode();
}

void FreeModelNode(ModelNode* node) {
    // Null, or a pointer that is not a block in use, is ignored. After the pool is destroyed this
    // does nothing.
    if (!node || !g_ModelNodePool || !g_ModelNodePool->IsBlockInUse(node)) return;
    // The block was filled by placement new, so the destructor runs by hand, before the block is
    // handed back. It also frees the owned children.
    node->~ModelNode();
    g_ModelNodePool->ReleaseBlock(node);
}

namespace {

void SetIdentity3(Matrix3* m) {
    // Indices 0, 4 and 8 are the diagonal of a 3x3 matrix.
    for (int i = 0; i < 9; ++i) m->m[i] = (i % 4 == 0) ? 1.0f : 0.0f;
}

// Rotation in the upper-left 3x3, position in column 3, bottom row 0 0 0 1.
Matrix4 ComposeMatrix(const Matrix3& r, const Vector3& p) {
    Matrix4 out;
    Matrix4FromMatrix3(&out, r);
    out.m[3] = p.x;
    out.m[7] = p.y;
    out.m[11] = p.z;
    return out;
}

// Walks up the parent links; a node counts as part of its own subtree.
bool IsInSubtreeOf(const ModelNode* node, const ModelNode* root) {
    for (const ModelNode* n = node; n; n = n->parent)
        if (n == root) return true;
    return false;
}

}  // namespace

ModelNode::ModelNode() {
    Matrix4Identity(&world);
    SetIdentity3(&rotation);
    SetIdentity3(&restRotation);
}

ModelNode::~ModelNode() {
    if (parent) {
        parent->children.remove(this);
        parent = nullptr;
    }
    std::list<ModelNode*> mine;
    // The list is emptied and each parent link cleared before a child is freed. Otherwise the
    // child's destructor would remove itself from the list being walked.
    mine.swap(children);
    for (ModelNode* child : mine) {
        child->parent = nullptr;
        if (child->ownedByParent) FreeModelNode(child);
    }
}

void ModelNode::MarkDirty() {
    dirty = 1;
    // Goes through the whole subtree because each world matrix below depends on this one. Code
    // that writes position or rotation directly must call this as well, or GetWorldMatrix returns
    // the old matrix.
    for (ModelNode* child : children) child->MarkDirty();
}

void ModelNode::SetPosition(const Vector3& p, bool alsoRest) {
    position = p;
    if (alsoRest) restPosition = p;
    MarkDirty();
}

void ModelNode::SetRotation(const Matrix3& m, bool alsoRest) {
    rotation = m;
    if (alsoRest) {
        restRotation = m;
        QuaternionFromMatrix3(&restQuaternion, m);
    }
    MarkDirty();
}

void ModelNode::SetTransform(const Matrix4& m, bool alsoRest) {
    Matrix3FromMatrix4(&rotation, m);
    position = {m.m[3], m.m[7], m.m[11]};
    if (alsoRest) {
        restRotation = rotation;
        restPosition = position;
        QuaternionFromMatrix3(&restQuaternion, rotation);
    }
    MarkDirty();
}

Matrix4* ModelNode::GetLocalMatrix(Matrix4* out) const {
    *out = ComposeMatrix(rotation, position);
    return out;
}

const Matrix4& ModelNode::GetWorldMatrix() {
    if (!dirty) return world;
    dirty = 0;
    Matrix4 local;
    GetLocalMatrix(&local);
    // Parent times local, with translation in the last column: an unrotated, unscaled parent at x
    // = 10 and a child at x = 1 put the child at x = 11. The parent brings itself up to date
    // first, by the same route.
    if (parent) Matrix4Multiply(&world, parent->GetWorldMatrix(), local);
    else world = local;
    return world;
}

void ModelNode::AddChild(ModelNode* child) {
    // Refuses a child that is an ancestor of this node, since walks up or down the tree would then
    // never end.
    if (!child || child == this || IsInSubtreeOf(this, child)) return;  // no cycles
    // Adding a node that is already a child moves it to the end of the list. The local transform
    // is kept, so the node may move in the world.
    if (child->parent) child->parent->children.remove(child);
    children.push_back(child);
    child->parent = this;
    child->ownedByParent = 1;
    child->MarkDirty();
}

void ModelNode::AttachTo(ModelNode* newParent, bool owned, bool keepWorld, bool toRest) {
    if (!newParent || IsInSubtreeOf(newParent, this)) return;  // no cycles
    // A node in one child list at a time: leave the old parent first.
    if (parent) Detach(keepWorld);
    if (keepWorld || toRest) {
        Matrix4 parentInverse;
        // local = inverse(parent world) * source, so that parent world * local gives source again.
        // If Detach ran above with keepWorld, the node's local transform already equals its old
        // world transform.
        Matrix4Inverse(&parentInverse, newParent->GetWorldMatrix());
        const Matrix4 source = keepWorld ? GetWorldMatrix() : ComposeMatrix(restRotation, restPosition);
        Matrix4 local;
        Matrix4Multiply(&local, parentInverse, source);
        // The rest pose stays as it was; only the current transform is changed.
        SetTransform(local, false);
    }
    newParent->children.push_back(this);
    parent = newParent;
    ownedByParent = owned ? 1 : 0;
    MarkDirty();
}

void ModelNode::Detach(bool keepWorld) {
    if (!parent) return;
    if (keepWorld) {
        const Matrix4 w = GetWorldMatrix();
        SetTransform(w, false);
    }
    auto it = parent->children.begin();
    while (it != parent->children.end() && *it != this) ++it;
    if (it != parent->children.end()) parent->children.erase(it);
    ownedByParent = 1;
    parent = nullptr;
    MarkDirty();
}

void ModelNode::CollectDescendants(std::list<ModelNode*>& out) const {
    for (ModelNode* child : children) {
        // Descendants are added before their parent, and the starting node itself is left out.
        child->CollectDescendants(out);
        out.push_back(child);
    }
}

void ModelNode::SetVisible(bool v) {
    visible.store(v ? 1 : 0, std::memory_order_relaxed);
    for (ModelNode* child : children) child->SetVisible(v);
}

bool ModelNode::CopyFrom(const ModelNode& src) {
    // Copying a node into itself or from its own subtree would free the source.
    if (&src == this || IsInSubtreeOf(&src, this)) return false;
    if (parent) Detach(false);
    world = src.world;
    dirty = src.dirty;
    position = src.position;
    rotation = src.rotation;
    restRotation = src.restRotation;
    restQuaternion = src.restQuaternion;
    restPosition = src.restPosition;

    mesh = src.mesh;
    name = src.name;
    visible.store(src.visible.load(std::memory_order_relaxed), std::memory_order_relaxed);
    hidden.store(src.hidden.load(std::memory_order_relaxed), std::memory_order_relaxed);
    id = src.id;
    ownedByParent = 1;

    std::list<ModelNode*> old;
    // Uses the same swap and unlink as the destructor, for the same reason.
    old.swap(children);
    for (ModelNode* child : old) {
        child->parent = nullptr;
        if (child->ownedByParent) FreeModelNode(child);
    }

    bool complete = true;
    for (const ModelNode* child : src.children) {
        // Children that are attached but not owned are not copied.
        if (!child->ownedByParent) continue;
        ModelNode* copy = AllocModelNode();
        if (!copy) {
            complete = false;
            continue;
        }
        children.push_back(copy);
        if (!copy->CopyFrom(*child)) complete = false;
        // Set after the recursive call: CopyFrom detaches a node that has a parent, which would
        // take the copy out of this list again.
        copy->parent = this;
    }
    // False means some descendants are missing; the nodes that could be copied stay in place.
    return complete;
}

void ModelNode::Draw(bool recursive, bool drawHidden) {
    if (recursive)
        for (ModelNode* child : children) child->Draw(true, drawHidden);
    // Tested after the children were drawn, so an invisible or meshless node does not keep its
    // children from being drawn.
    if ((!IsVisible() && !drawHidden) || !mesh.shared || mesh.shared->parts.empty()) return;
    GfxSetWorldMatrix(&GetWorldMatrix());
    GfxUploadMatrixUniforms();
    mesh.Draw(true);
}

void ModelNode::DrawUntextured(bool recursive) {
    if (recursive)
        for (ModelNode* child : children) child->DrawUntextured(true);
    if (!IsVisible() || !mesh.shared || mesh.shared->parts.empty()) return;
    GfxSetWorldMatrix(&GetWorldMatrix());
    GfxUploadMatrixUniforms();
    mesh.DrawUntextured();
}

int ModelTreeDepth(const ModelNode* node, int limit) {
    if (!node) return 0;
    // Uses its own stack instead of recursion, so a very deep tree can be measured without
    // exhausting the call stack.
    std::vector<std::pair<const ModelNode*, int>> stack{{node, 1}};
    int deepest = 0;
    while (!stack.empty()) {
        const auto [n, depth] = stack.back();
        stack.pop_back();
        if (depth > deepest) deepest = depth;
        // Stops at the first node beyond limit: the result then only says "too deep" and is not
        // the full depth.
        if (deepest > limit) return deepest;
        for (const ModelNode* child : n->children) stack.push_back({child, depth + 1});
    }
    return deepest;
}
