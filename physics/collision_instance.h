#pragma once
// Collision models (welded triangles, an oriented-box tree and a bounding
// sphere, shared by name) and their placements, collision instances.
//
// An instance keeps world-space copies of its boxes and triangles and
// brings them up to date lazily after its world matrix changes; the marks
// on its box nodes say what is current. Nothing here takes a lock: an
// instance is used by one thread at a time (bodies under the world lock),
// or transformed whole with TransformAll and only read afterwards (the
// terrain's segments, which the lightmap thread ray-casts too).
#include <cstdint>
#include <list>
#include <string>

#include "core/math/primitives.h"
#include "physics/box_node.h"

class Mesh;

struct CollisionModel {
    std::string name;  // the .col path it belongs to, compared without regard to case
    Vector3 sphereCentre{0.0f, 0.0f, 0.0f};
    float sphereRadius = 0.0f;
    CollisionMesh mesh;       // model space
    BoxNode* root = nullptr;  // model-space box tree
    int32_t refCount = 0;     // instances using it
};

// Every live model, in load order; emptied by DestroyCollisionPools.
extern std::list<CollisionModel> g_CollisionModelCache;

// The model of that name, letter case ignored; null when none.
CollisionModel* FindCollisionModel(const std::string& name);

class CollisionInstance {
public:
    CollisionInstance() = default;
    ~CollisionInstance();
    // Copies share the model (CopyFrom); moves hand the trees over.
    CollisionInstance(const CollisionInstance& other);
    CollisionInstance& operator=(const CollisionInstance& other);
    CollisionInstance(CollisionInstance&& other) noexcept;
    CollisionInstance& operator=(CollisionInstance&& other) noexcept;

    // Loads (or builds) the mesh's collision model and places it at the
    // identity; false, leaving the instance disabled, when the mesh has no
    // part or yields no triangle. prefix may be null.
    bool Init(const Mesh& mesh, const std::string* prefix, bool flat, float modelId);
    // Drops the model and the world copies; the instance is disabled.
    void Release();
    CollisionInstance& CopyFrom(const CollisionInstance& other);

    // Ignored when every element is within 0.00001 of the current matrix or
    // the instance is disabled; else every world box and triangle goes stale.
    void SetWorldMatrix(const Matrix4& m);
    bool TransformRootBox();
    void TransformChildBoxes(BoxNode* node);
    void TransformLeafGeometry(BoxNode* node);
    void TransformGeometry();
    // Every box and every triangle for the current matrix, all marked done,
    // so that tests afterwards only read the instance.
    void TransformAll();

    // The cached, stored or freshly built model (see the .col cache).
    bool LoadModel(const Mesh& mesh, const std::string* prefix, bool flat, float modelId);
    // Builds the model from the mesh's shape into the instance and stores
    // it; a store that fails only costs the next run a rebuild.
    bool BuildModel(const Mesh& mesh, const std::string* prefix, bool flat, float modelId);

    // Debug drawings (see collision_debug_draw.h).
    void DrawBox();
    void DrawSphere();
    void DrawTriangles(bool showNormals);
    void DrawLeafTriangles();

    bool IsEnabled() const { return enabled != 0; }
    Sphere GetSphere() const { return Sphere{sphereCentre, sphereRadius}; }

    Vector3 sphereCentre{0.0f, 0.0f, 0.0f};  // world space once placed
    float sphereRadius = 0.0f;
    BoxNode* root = nullptr;  // the instance's own tree; world boxes once transformed
    CollisionMesh mesh;       // world space once transformed
    Matrix4 worldMatrix{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
    CollisionModel* model = nullptr;
    uint8_t enabled = 0;

private:
    // Whether a node below the root may carry a done mark. A moved instance
    // clears the marks of its whole tree only then: soldiers move every
    // part every frame, and most frames nothing looks below their roots.
    bool marksBelowRoot = true;

    bool ShareModel(CollisionModel& shared);
    void TransformBoxesBelow(BoxNode* node);
};
