#pragma once
// One node of a model's tree: a bone, a wheel, the single node of a prop.
// Nodes live only in the model-node pool (AllocModelNode / FreeModelNode).
#include <atomic>
#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "core/math/types.h"
#include "gfx/models/mesh.h"
#include "gfx/models/model_startup.h"

class BlockPool;

class ModelNode {
public:
    ModelNode();
    ~ModelNode();  // run by FreeModelNode: frees owned children, unlinks the rest
    ModelNode(const ModelNode&) = delete;
    ModelNode& operator=(const ModelNode&) = delete;

    // Local transform; each marks this node and its subtree dirty.
    void SetPosition(const Vector3& p, bool alsoRest);
    void SetRotation(const Matrix3& m, bool alsoRest);
    void SetTransform(const Matrix4& m, bool alsoRest);
    Matrix4* GetLocalMatrix(Matrix4* out) const;
    // Rebuilt on demand after any change to this node or an ancestor.
    const Matrix4& GetWorldMatrix();
    void MarkDirty();

    void AddChild(ModelNode* child);
    void AttachTo(ModelNode* newParent, bool owned, bool keepWorld, bool toRest);
    void Detach(bool keepWorld);
    // Every descendant, each child after its own descendants.
    void CollectDescendants(std::list<ModelNode*>& out) const;
    void SetVisible(bool v);
    // Deep copy of src's owned subtree; meshes are shared, not copied.
    // False when the pool ran out (the copy is then partial).
    bool CopyFrom(const ModelNode& src);

    void Draw(bool recursive, bool drawHidden);
    void DrawUntextured(bool recursive);

    // Node record of the model cache.
    bool Write(std::vector<uint8_t>& out) const;
    size_t Read(const uint8_t* data, size_t size, std::vector<std::string>& childNames);

    bool IsVisible() const { return visible.load(std::memory_order_relaxed) != 0; }
    bool IsHidden() const { return hidden.load(std::memory_order_relaxed) != 0; }
    void SetHidden(bool h) { hidden.store(h ? 1 : 0, std::memory_order_relaxed); }

    std::string name;
    int32_t id = 0;
    Mesh mesh;
    uint8_t ownedByParent = 1;
    // Written by the visibility thread while the main thread draws.
    std::atomic<uint8_t> visible{1};
    std::atomic<uint8_t> hidden{0};
    Matrix4 world;
    uint8_t dirty = 0;
    ModelNode* parent = nullptr;
    Vector3 position{0.0f, 0.0f, 0.0f};
    Matrix3 rotation;
    Matrix3 restRotation;
    Quaternion restQuaternion{1.0f, 0.0f, 0.0f, 0.0f};
    Vector3 restPosition{0.0f, 0.0f, 0.0f};
    std::list<ModelNode*> children;
};

// Deepest node tree the model readers accept; tree walks recurse.
constexpr int MaxModelTreeDepth = 256;

// Pool blocks hold one node each, sized from the node type.
constexpr size_t ModelNodeBlockSize =
    (sizeof(ModelNode) + alignof(ModelNode) - 1) / alignof(ModelNode) * alignof(ModelNode);
constexpr int ModelNodeBlocksPerPage = 64;

extern BlockPool* g_ModelNodePool;

// A new node from the pool; null when there is no pool (before start-up
// or after shutdown) or memory ran out.
ModelNode* AllocModelNode();
// Destroys a node (and the children it owns) and returns it to the pool.
// Pointers that are not live pool nodes are ignored.
void FreeModelNode(ModelNode* node);

// Depth of the tree below node (a leaf is 1); stops counting past limit.
int ModelTreeDepth(const ModelNode* node, int limit);
