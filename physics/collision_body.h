#pragma once
// The collision holder of a world object: a tree of collision parts that
// mirrors the nodes of the object's model, one part per node with a mesh,
// and an overall bounding sphere shared through the .sph cache.
//
// Threads: a body's parts, marks and world matrices have no lock of their
// own. Every thread that syncs, tests, attaches or detaches parts of a body
// holds the world lock while it does (the visibility thread included).
#include <cstdint>
#include <list>
#include <string>

#include "physics/collision_instance.h"
#include "physics/object_pool.h"

class Model;
class ModelNode;

struct CollisionPart : CollisionInstance {
    CollisionPart() = default;
    CollisionPart(const CollisionPart&) = delete;
    CollisionPart& operator=(const CollisionPart&) = delete;

    CollisionPart* parent = nullptr;  // null at a body's root
    ModelNode* node = nullptr;        // the node the part follows
    std::list<CollisionPart*> children;
};

extern ObjectPool<CollisionPart>* g_CollisionPartPool;

struct SphereCacheEntry {
    std::string name;  // the .sph path, compared without regard to case
    Vector3 centre{0.0f, 0.0f, 0.0f};  // in the space of the body's model
    float radius = 0.0f;
    int32_t refCount = 0;
};

// Every live sphere entry; emptied by DestroyCollisionPools.
extern std::list<SphereCacheEntry> g_SphereCache;

class CollisionBody {
public:
    CollisionBody() = default;
    ~CollisionBody() { Release(); }
    CollisionBody(const CollisionBody&) = delete;
    CollisionBody& operator=(const CollisionBody&) = delete;

    // Parts along the model's node tree (collision models named with the
    // prefix: the model file's name without folders) and the body sphere.
    // Without modelId the model's random id is used. False when the model
    // has no record or no root node.
    bool Create(Model& model, const std::string& prefix, const float* modelId);
    void Release();
    void UpdateBoundingSphere();
    // Every part's world matrix from its node, a part before its children.
    bool SyncWithNodes();
    bool TransformRootBoxes();
    void TransformAllGeometry();
    // Depth-first, a part before its children; exact names.
    CollisionPart* FindPartByNodeName(const std::string& name);
    // The part whose box stands for the body in the box tests: the root
    // part, or, where the root has no mesh of its own (a tree's empty
    // root), its first child. Null when neither is enabled.
    CollisionPart* FirstSolidPart() const;
    // Appends part below the first part bound to parentNode.
    bool AttachPart(CollisionPart* part, ModelNode* parentNode);
    // Unlinks the part bound to node from its parent (not the root) and
    // hands it to the caller, who frees it with FreeCollisionPartTree.
    CollisionPart* DetachPart(ModelNode* node);
    bool CopyFrom(const CollisionBody& other);
    bool RebindToModel(Model& model);

    // The body sphere from the cache, its .sph file or a fresh computation.
    bool LoadSphere(const std::string& prefix, float modelId);
    bool ComputeSphere(const std::string& path, float modelId);

    // Debug drawings (see collision_debug_draw.h).
    void DrawBoundingSphere();
    void DrawBoxes();
    void DrawSpheres();
    void DrawTriangles(bool showNormals);

    bool IsEnabled() const { return enabled != 0; }
    Sphere GetSphere() const { return Sphere{sphereCentre, sphereRadius}; }

    CollisionPart* root = nullptr;
    Vector3 sphereCentre{0.0f, 0.0f, 0.0f};  // world space after UpdateBoundingSphere
    float sphereRadius = 0.0f;
    SphereCacheEntry* sphereEntry = nullptr;
    uint8_t enabled = 0;
    uint8_t needsRebind = 0;

private:
    bool BuildParts(ModelNode* rootNode, const std::string& prefix, float modelId);
    void ReleaseSphereEntry();
};

// Returns a part and all its descendants to the pool, descendants first.
// Does nothing once the pools are destroyed.
void FreeCollisionPartTree(CollisionPart* part);
