// Collision instances: initialisation, sharing of models, copies and the
// lazy world transforms of boxes and triangles.
#include "physics/collision_instance.h"

#include <cmath>
#include <utility>

#include "core/math/matrix.h"
#include "gfx/models/mesh.h"
#include "physics/cache_text.h"
#include "physics/collision_build.h"
#include "physics/collision_cache_files.h"

// Instances keep plain pointers to elements of this list. Adding or erasing one model leaves the
// addresses of the others unchanged, which a vector would not guarantee.
std::list<CollisionModel> g_CollisionModelCache;

namespace {

const Matrix4 kIdentity{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};

// Only the ASCII letters A to Z are folded, whatever the locale; other bytes must match exactly,
// and names of different length fail at once.
bool SameNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// Marks the node and its whole subtree stale. The old world boxes stay in place until a transform
// method overwrites them.
void ClearMarks(BoxNode* node) {
    if (!node) return;
    node->boxDone = 0;
    node->geometryDone = 0;
    for (BoxNode* child : node->children) ClearMarks(child);
}

// Has no null test, so the caller must pass a real node; TransformAll checks the root first.
void MarkGeometryDone(BoxNode* node) {
    node->geometryDone = 1;
    for (BoxNode* child : node->children) MarkGeometryDone(child);
}

// The centre takes the full matrix and the axes only its 3x3 part. Half lengths are copied as they
// are, so m must not scale: under a doubling matrix a half length of 2 would stay 2.
void TransformBox(const Matrix4& m, const Matrix3& r, const OrientedBox& source, OrientedBox* out) {
    Matrix4TransformPoint(&out->centre, m, source.centre);
    for (int i = 0; i < 3; ++i) {
        Matrix3TransformVector(&out->axis[i], r, source.axis[i]);
        out->half[i] = source.half[i];
    }
}

// Triangles of the shape that building would keep.
size_t UsableShapeTriangles(const MeshData& shape) {
    size_t n = 0;
    const size_t count = shape.shapePositions.size();
    // An incomplete triple at the end is left out: with 7 indices k takes 0 and 3, and the last
    // index is not read.
    for (size_t k = 0; k + 2 < shape.shapeIndices.size(); k += 3) {
        const uint16_t a = shape.shapeIndices[k], b = shape.shapeIndices[k + 1], c = shape.shapeIndices[k + 2];
        // The condition adds 1 or 0: a triple that repeats an index or points past the positions
        // does not count.
        n += a != b && b != c && a != c && a < count && b < count && c < count;
    }
    return n;
}

}  // namespace

CollisionModel* FindCollisionModel(const std::string& name) {
    for (CollisionModel& model : g_CollisionModelCache)
        if (SameNoCase(model.name, name)) return &model;
    return nullptr;
}

CollisionInstance::~CollisionInstance() { Release(); }

CollisionInstance::CollisionInstance(const CollisionInstance& other) { CopyFrom(other); }

CollisionInstance& CollisionInstance::operator=(const CollisionInstance& other) {
    if (this != &other) CopyFrom(other);
    return *this;
}

// The member defaults already describe an empty instance, so the Release inside the assignment
// finds nothing to free.
CollisionInstance::CollisionInstance(CollisionInstance&& other) noexcept { *this = std::move(other); }

CollisionInstance& CollisionInstance::operator=(CollisionInstance&& other) noexcept {
    if (this == &other) return *this;
    Release();
    sphereCentre = other.sphereCentre;
    sphereRadius = other.sphereRadius;
    root = other.root;
    mesh = std::move(other.mesh);
    worldMatrix = other.worldMatrix;
    model = other.model;
    enabled = other.enabled;
    marksBelowRoot = other.marksBelowRoot;
    // The tree and the model reference change hands without touching refCount. Clearing them here
    // keeps the source's destructor from freeing the tree or dropping the reference a second time.
    other.root = nullptr;
    other.model = nullptr;
    other.enabled = 0;
    other.mesh = CollisionMesh();
    other.sphereRadius = 0.0f;
    other.sphereCentre = Vector3{0.0f, 0.0f, 0.0f};
    other.worldMatrix = kIdentity;
    return *this;
}

bool CollisionInstance::Init(const Mesh& source, const std::string* prefix, bool flat, float modelId) {
    if (!source.shared || source.shared->parts.empty()) return false;
    Release();
    // LoadModel can fail with a tree already in root, so the failure path releases again. enabled
    // is still 0 there, hence no reference is dropped that was never counted.
    if (!LoadModel(source, prefix, flat, modelId)) {
        Release();
        return false;
    }
    enabled = 1;
    worldMatrix = kIdentity;
    return true;
}

void CollisionInstance::Release() {
    if (!g_BoxNodePool) {
        // The pools went at exit, and with them the trees and the models.
        root = nullptr;
        model = nullptr;
    }
    // Only an enabled instance holds a counted reference. The last one out frees the model's tree
    // before the list entry goes, because CollisionModel has just a raw pointer and no destructor
    // to do it.
    if (enabled && model && --model->refCount <= 0) {
        FreeBoxTree(model->root);
        for (auto it = g_CollisionModelCache.begin(); it != g_CollisionModelCache.end(); ++it)
            if (&*it == model) {
                g_CollisionModelCache.erase(it);
                break;
            }
    }
    model = nullptr;
    enabled = 0;
    mesh = CollisionMesh();
    sphereCentre = Vector3{0.0f, 0.0f, 0.0f};
    sphereRadius = 0.0f;
    FreeBoxTree(root);
    root = nullptr;
    marksBelowRoot = true;
    worldMatrix = kIdentity;
}

CollisionInstance& CollisionInstance::CopyFrom(const CollisionInstance& other) {
    if (this == &other) return *this;
    // When both instances share one model, this cannot destroy it: a count of 2 falls to 1, held
    // by other, and returns to 2 below.
    Release();
    if (!other.enabled || !other.model) return *this;
    BoxNode* tree = CopyInstanceTree(other.root);
    if (other.root && !tree) return *this;
    // The copy starts wholly stale and recomputes its boxes from its own matrix on demand. With
    // every mark cleared, marksBelowRoot can truthfully be false.
    ClearMarks(tree);
    marksBelowRoot = false;
    sphereCentre = other.sphereCentre;
    sphereRadius = other.sphereRadius;
    root = tree;
    mesh = other.mesh;
    worldMatrix = other.worldMatrix;
    model = other.model;
    enabled = 1;
    ++model->refCount;
    return *this;
}

void CollisionInstance::SetWorldMatrix(const Matrix4& m) {
    // The comparison is with the last accepted matrix, so slow drift is not lost: steps of
    // 0.000004 in one element are skipped twice, and the third, 0.000012 away, is applied.
    if (!enabled || Matrix4Equals(m, worldMatrix, 0.00001f)) return;
    // Clearing the whole tree is needed only if a transform may have marked something below the
    // root. Otherwise resetting the root's two marks is enough, which keeps frequent moves cheap.
    if (marksBelowRoot) {
        ClearMarks(root);
        marksBelowRoot = false;
    } else if (root) {
        root->boxDone = 0;
        root->geometryDone = 0;
    }
    worldMatrix = m;
    // Starts from the model's centre rather than the current one, so rounding does not build up
    // over many moves. The radius stays, as the matrix is taken not to scale.
    if (model) Matrix4TransformPoint(&sphereCentre, m, model->sphereCentre);
}

// The result says only whether the instance is enabled; it is true even without a root. The twin
// supplies the model-space box that the world box is computed from.
bool CollisionInstance::TransformRootBox() {
    if (!enabled) return false;
    if (root && !root->boxDone && root->twin) {
        Matrix3 r;
        Matrix3FromMatrix4(&r, worldMatrix);
        TransformBox(worldMatrix, r, root->twin->box, &root->box);
        root->boxDone = 1;
    }
    return true;
}

void CollisionInstance::TransformChildBoxes(BoxNode* node) {
    if (!node) return;
    // Written only when it changes: threads may query a shared, fully
    // transformed instance (the terrain) at once.
    if (!marksBelowRoot) marksBelowRoot = true;
    Matrix3 r;
    Matrix3FromMatrix4(&r, worldMatrix);
    for (BoxNode* child : node->children) {
        // Siblings are transformed and marked together, so the first one found done means the rest
        // are done too. Marking a single child elsewhere would leave its later siblings stale.
        if (!enabled || child->boxDone) break;
        if (child->twin) TransformBox(worldMatrix, r, child->twin->box, &child->box);
        child->boxDone = 1;
    }
}

void CollisionInstance::TransformLeafGeometry(BoxNode* node) {
    if (!enabled || !node || node->geometryDone || !model) return;
    if (!marksBelowRoot) marksBelowRoot = true;
    Matrix3 r;
    Matrix3FromMatrix4(&r, worldMatrix);
    const CollisionMesh& source = model->mesh;
    // A vertex shared by several leaves is simply written again with the same value, since source
    // positions come from the model and not from the world copy.
    for (uint32_t i : node->VertexIndices())
        if (i < source.vertices.size() && i < mesh.vertices.size())
            Matrix4TransformPoint(&mesh.vertices[i], worldMatrix, source.vertices[i]);
    for (unsigned offset : node->Triangles()) {
        // The list holds offsets into the index array, three per triangle, while normals are
        // stored one per triangle: offset 12 is triangle 4.
        const size_t n = offset / 3;
        if (n < source.normals.size() && n < mesh.normals.size())
            Matrix3TransformVector(&mesh.normals[n], r, source.normals[n]);
    }
    node->geometryDone = 1;
}

// Sets no marks itself. TransformAll does so afterwards; without that, leaves would be transformed
// again on their next test.
void CollisionInstance::TransformGeometry() {
    if (!enabled || !model) return;
    Matrix3 r;
    Matrix3FromMatrix4(&r, worldMatrix);
    const CollisionMesh& source = model->mesh;
    for (size_t i = 0; i < source.vertices.size() && i < mesh.vertices.size(); ++i)
        Matrix4TransformPoint(&mesh.vertices[i], worldMatrix, source.vertices[i]);
    for (size_t i = 0; i < source.normals.size() && i < mesh.normals.size(); ++i)
        Matrix3TransformVector(&mesh.normals[i], r, source.normals[i]);
}

void CollisionInstance::TransformBoxesBelow(BoxNode* node) {
    TransformChildBoxes(node);
    for (BoxNode* child : node->children) TransformBoxesBelow(child);
}

void CollisionInstance::TransformAll() {
    if (!TransformRootBox() || !root) return;
    // Parents come before children, and the root box is already done. Geometry is then converted
    // in one pass over the arrays instead of leaf by leaf, which avoids repeating shared vertices.
    TransformBoxesBelow(root);
    TransformGeometry();
    MarkGeometryDone(root);
    marksBelowRoot = true;
}

bool CollisionInstance::ShareModel(CollisionModel& shared) {
    // The copy is made before anything else changes, so a failure leaves the instance and the
    // reference count as they were.
    BoxNode* tree = CopyInstanceTree(shared.root);
    if (!tree) return false;
    FreeBoxTree(root);
    root = tree;
    marksBelowRoot = true;
    mesh = shared.mesh;
    sphereCentre = shared.sphereCentre;
    sphereRadius = shared.sphereRadius;
    model = &shared;
    ++shared.refCount;
    return true;
}

bool CollisionInstance::LoadModel(const Mesh& source, const std::string* prefix, bool flat, float modelId) {
    if (!source.shared) return false;
    const std::string name = CollisionModelCacheName(prefix, source.shared->name);
    if (CollisionModel* shared = FindCollisionModel(name)) {
        return ShareModel(*shared);
    }
    std::string text;
    ColFileContents stored;
    // A stored model is used only when its id is valid and it holds as many
    // triangles as the mesh gives; anything else is rebuilt.
    if (ReadCacheFile(CollisionModelCacheFile(prefix, source.shared->name), &text) && ParseColFile(text, &stored) &&
        IsCacheIdValid(stored.modelId, modelId) && stored.mesh.indices.size() / 3 == UsableShapeTriangles(*source.shared)) {
        FreeBoxTree(root);
        root = stored.root;
        mesh = std::move(stored.mesh);
        sphereCentre = stored.sphereCentre;
        sphereRadius = stored.sphereRadius;
    } else {
        FreeBoxTree(stored.root);
        if (!BuildModel(source, prefix, flat, modelId)) return false;
    }
    // The tree with its lists becomes the model's; the instance keeps a copy
    // without them, as every later instance does.
    BoxNode* own = CopyInstanceTree(root);
    if (!own) return false;
    CollisionModel added;
    added.name = name;
    added.sphereCentre = sphereCentre;
    added.sphereRadius = sphereRadius;
    // The mesh is still in model space here, as no world matrix has been applied. The model must
    // take its copy now, because later transforms overwrite the instance's vertices and normals.
    added.mesh = mesh;
    added.root = root;
    added.refCount = 1;
    root = own;
    g_CollisionModelCache.push_back(std::move(added));
    // Taken from the list element, not from the local, which dies at the end of this function.
    model = &g_CollisionModelCache.back();
    return true;
}

bool CollisionInstance::BuildModel(const Mesh& source, const std::string* prefix, bool flat, float modelId) {
    if (!source.shared) return false;
    // Works on a copy: the mesh's own shape stays as the drawing uses it.
    const std::vector<Triangle> triangles =
        TrianglesWithoutRepeatedIndices(source.shared->shapePositions, source.shared->shapeIndices);
    if (triangles.empty()) return false;
    CollisionMesh built;
    WeldTriangles(triangles, &built);
    BoxNode* tree = MakeRootBoxNode(built);
    if (!tree) return false;
    // flat leaves the tree as MakeRootBoxNode made it, with no further splitting.
    if (!flat) BuildBoxTree(built, tree);
    // The old tree and mesh are replaced only once the new ones exist, so the earlier failures
    // change nothing.
    FreeBoxTree(root);
    root = tree;
    mesh = std::move(built);
    sphereCentre = tree->box.centre;
    const float* h = tree->box.half;
    // Half the box diagonal, so the sphere reaches every corner: half lengths 3, 4 and 12 give 13.
    sphereRadius = std::sqrt(h[0] * h[0] + h[1] * h[1] + h[2] * h[2]);
    // A cache that cannot be stored costs the next run a rebuild, nothing more.
    WriteCacheFile(CollisionModelCacheFile(prefix, source.shared->name),
                   FormatColFile(modelId, sphereCentre, sphereRadius, root, mesh));
    return true;
}
