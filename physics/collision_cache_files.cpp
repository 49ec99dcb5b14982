// The .col and .sph text caches.
#include "physics/collision_cache_files.h"

#include <algorithm>
#include <cmath>

#include "physics/box_node.h"
#include "physics/cache_text.h"

namespace {

// Converts collision models and bounding spheres to keyed text and back. Both kinds of file open
// with the same sphere header; a .col file goes on with the box tree, parents before children, and
// then the mesh arrays. Readers skip keys without naming the one they expect, so writer and reader
// must handle the fields in exactly the same order. Because the tree comes before the mesh it
// refers to, its offsets can only be checked against the mesh once everything has been read.
const char kFolder[] = "gen\\data\\collision\\";
// Deeper trees than any build makes (each level halves a box) are damage.
constexpr int kMaxTreeDepth = 64;
// Three splitting passes, each at most doubling the boxes, give 1, 2, 4 and at most 8.
constexpr size_t kMaxChildren = 8;

// The child count is written ahead of the children, which is how the reader knows where a subtree
// ends.
void WriteNode(CacheTextWriter& w, const BoxNode* node) {
    w.Newline();
    w.Key("//Bounding_Box_Center");
    w.Vector(node->box.centre);
    w.Newline();
    static const char* const kAxisKeys[3] = {"//Bounding_Box_x_axis", "//Bounding_Box_y_axis", "//Bounding_Box_z_axis"};
    for (int i = 0; i < 3; ++i) {
        w.Key(kAxisKeys[i]);
        w.Vector(node->box.axis[i]);
        w.Newline();
    }
    w.Key("//Bounding_Box_halflengths");
    w.Vector(Vector3{node->box.half[0], node->box.half[1], node->box.half[2]});
    w.Newline();
    w.IntList("//Bounding_Box_triangles", node->triangles);
    w.IntList("//Bounding_Box_indicies", node->vertexIndices);
    w.Key("//Number_of_Bounding_Box_Children");
    w.Int(static_cast<long long>(node->children.size()));
    w.Newline();
    for (const BoxNode* child : node->children) WriteNode(w, child);
}

// The opening both files share: the model id and the sphere.
void WriteSphereHeader(CacheTextWriter& w, float modelId, float radius, const Vector3& centre) {
    w.Key("//Model_ID");
    w.Float(modelId);
    w.Newline();
    w.Newline();
    w.Key("//Bounding_Sphere_Radius");
    w.Float(radius);
    w.Newline();
    w.Key("//Bounding_Sphere_Center");
    w.Vector(centre);
    w.Newline();
}

bool ReadSphereHeader(CacheTokenReader& r, float* modelId, float* radius, Vector3* centre) {
    // Stops at the first failure and leaves the later outputs unset, so callers read into locals.
    // The radius test also turns away NaN, as NaN >= 0 is false.
    return r.SkipKey() && r.ReadFloat(modelId) && r.SkipKey() && r.ReadFloat(radius) && *radius >= 0 &&
           r.SkipKey() && r.ReadVector(centre);
}

// One node and its subtree; null (nothing left allocated) on any fault.
BoxNode* ReadNode(CacheTokenReader& r, BoxNode* parent, int depth) {
    // The root has depth 0. The check comes before the allocation, so there is nothing to free
    // here.
    if (depth > kMaxTreeDepth) return nullptr;
    BoxNode* node = AllocBoxNode();
    if (!node) return nullptr;
    node->parent = parent;
    OrientedBox& box = node->box;
    Vector3 half;
    size_t triangles = 0, indices = 0, children = 0;
    // The comparisons refuse negative and NaN half-lengths, and a node without triangles is
    // refused as well.
    bool ok = r.SkipKey() && r.ReadVector(&box.centre) && r.SkipKey() && r.ReadVector(&box.axis[0]) &&
              r.SkipKey() && r.ReadVector(&box.axis[1]) && r.SkipKey() && r.ReadVector(&box.axis[2]) &&
              r.SkipKey() && r.ReadVector(&half) && half.x >= 0 && half.y >= 0 && half.z >= 0 && r.SkipKey() &&
              r.ReadCount(1, kMaxCacheListCount, &triangles) && triangles > 0;
    box.half[0] = half.x;
    box.half[1] = half.y;
    box.half[2] = half.z;
    if (ok) node->triangles.resize(triangles);
    for (size_t i = 0; ok && i < triangles; ++i) {
        int64_t v = 0;
        // An offset must name the first index of a triangle: 0, 3 and 6 pass, while 4 would mix
        // two triangles.
        ok = r.ReadInt(&v) && v >= 0 && v % 3 == 0 && v <= INT32_MAX;
        node->triangles[i] = static_cast<unsigned>(v);
    }
    ok = ok && r.SkipKey() && r.ReadCount(1, kMaxCacheListCount, &indices) && indices > 0;
    if (ok) node->vertexIndices.resize(indices);
    for (size_t i = 0; ok && i < indices; ++i) {
        int64_t v = 0;
        ok = r.ReadInt(&v) && v >= 0 && v <= INT32_MAX;
        node->vertexIndices[i] = static_cast<uint32_t>(v);
    }
    ok = ok && r.SkipKey() && r.ReadCount(1, kMaxChildren, &children);
    for (size_t i = 0; ok && i < children; ++i) {
        BoxNode* child = ReadNode(r, node, depth + 1);
        // A failed child has already freed itself and is not linked, so freeing this node below
        // does not touch it twice.
        if (!child) ok = false;
        else node->children.push_back(child);
    }
    if (!ok) {
        FreeBoxTree(node);
        return nullptr;
    }
    return node;
}

// A failure can leave the list partly filled; ParseColFile then discards the whole mesh.
bool ReadVectorList(CacheTokenReader& r, std::vector<Vector3>* out, bool finiteOnly) {
    size_t count = 0;
    if (!r.SkipKey() || !r.ReadCount(3, kMaxCacheListCount, &count)) return false;
    out->resize(count);
    for (size_t i = 0; i < count; ++i)
        if (!r.ReadVector(&(*out)[i], finiteOnly)) return false;
    return true;
}

// Every offset names a triangle, and each node's vertex indices ascend,
// name vertices and hold every corner of its triangles. stamp has one
// entry per vertex; *id counts the nodes.
bool NodeFitsMesh(const BoxNode* node, const CollisionMesh& mesh, std::vector<uint32_t>& stamp, uint32_t* id) {
    // Each node marks its vertices with its own number, so the stamps need no clearing between
    // nodes. Numbers start at 1, which keeps the initial 0 from matching. If node 1 marks vertices
    // 0, 1, 2 and node 2 marks 1, 2, 3, vertex 0 still holds 1, and a triangle of node 2 that uses
    // it fails.
    const uint32_t mine = ++*id;
    const std::vector<uint32_t>& used = node->vertexIndices;
    for (size_t i = 0; i < used.size(); ++i) {
        // Strictly ascending, so a repeat such as 4, 7, 7 is refused.
        if (used[i] >= mesh.vertices.size() || (i > 0 && used[i] <= used[i - 1])) return false;
        stamp[used[i]] = mine;
    }
    for (unsigned offset : node->triangles) {
        if (size_t(offset) + 2 >= mesh.indices.size()) return false;
        for (unsigned k = 0; k < 3; ++k)
            if (stamp[size_t(mesh.indices[offset + k])] != mine) return false;
    }
    // The children overwrite the stamps, which is fine because this node's own checks are
    // finished.
    for (const BoxNode* child : node->children)
        if (!NodeFitsMesh(child, mesh, stamp, id)) return false;
    return true;
}

}  // namespace

// Prefix "a" and mesh "b" end in a_b.col; a null prefix leaves out the underscore too.
std::string CollisionModelCacheName(const std::string* prefix, const std::string& meshName) {
    return std::string(kFolder) + (prefix ? *prefix + "_" : std::string()) + meshName + ".col";
}

std::string CollisionModelCacheFile(const std::string* prefix, const std::string& meshName) {
    // Only the name is sanitised; the folder is joined on afterwards and keeps its backslashes.
    return std::string(kFolder) + SanitizeCacheFileName((prefix ? *prefix + "_" : std::string()) + meshName) + ".col";
}

std::string SphereCacheName(const std::string& prefix) { return std::string(kFolder) + prefix + ".sph"; }

std::string SphereCacheFile(const std::string& prefix) {
    return std::string(kFolder) + SanitizeCacheFileName(prefix) + ".sph";
}

std::string FormatColFile(float modelId, const Vector3& sphereCentre, float sphereRadius, const BoxNode* root,
                          const CollisionMesh& mesh) {
    CacheTextWriter w;
    WriteSphereHeader(w, modelId, sphereRadius, sphereCentre);
    if (root) WriteNode(w, root);
    w.Newline();
    w.IntList("//Convex_Hull_Indicies", mesh.indices);
    w.VectorList("//Convex_Hull_Verticies", mesh.vertices);
    w.VectorList("//Convex_Hull_Normals", mesh.normals);
    return w.Text();
}

// Works on a local copy, so a refused text leaves *out as it was. On success out->root is simply
// overwritten, so it must not own a tree beforehand. Text after the normals is not read.
bool ParseColFile(const std::string& text, ColFileContents* out) {
    CacheTokenReader r(text);
    ColFileContents c;
    if (!ReadSphereHeader(r, &c.modelId, &c.sphereRadius, &c.sphereCentre)) return false;
    c.root = ReadNode(r, nullptr, 0);
    if (!c.root) return false;
    size_t indexCount = 0;
    bool ok = r.SkipKey() && r.ReadCount(1, kMaxCacheListCount, &indexCount) && indexCount > 0 && indexCount % 3 == 0;
    if (ok) c.mesh.indices.resize(indexCount);
    for (size_t i = 0; ok && i < indexCount; ++i) {
        int64_t v = 0;
        ok = r.ReadInt(&v) && v >= 0 && v <= INT32_MAX;
        c.mesh.indices[i] = static_cast<int>(v);
    }
    // Normals of sliver triangles may legitimately be undefined.
    ok = ok && ReadVectorList(r, &c.mesh.vertices, true) && ReadVectorList(r, &c.mesh.normals, false) &&
         c.mesh.normals.size() == indexCount / 3;
    // Possible only now, since the indices stand before the vertices in the file.
    for (size_t i = 0; ok && i < indexCount; ++i) ok = size_t(c.mesh.indices[i]) < c.mesh.vertices.size();
    if (ok) {
        std::vector<uint32_t> stamp(c.mesh.vertices.size(), 0);
        uint32_t id = 0;
        ok = NodeFitsMesh(c.root, c.mesh, stamp, &id);
    }
    if (!ok) {
        // ColFileContents has no destructor that frees its tree, so a failure after ReadNode has
        // to do it here.
        FreeBoxTree(c.root);
        return false;
    }
    *out = std::move(c);
    return true;
}

std::string FormatSphFile(float modelId, float radius, const Vector3& centre) {
    CacheTextWriter w;
    WriteSphereHeader(w, modelId, radius, centre);
    return w.Text();
}

bool ParseSphFile(const std::string& text, float* modelId, float* radius, Vector3* centre) {
    CacheTokenReader r(text);
    // Locals keep the caller's values unchanged when the text is refused.
    float id = 0.0f, rad = 0.0f;
    Vector3 c;
    if (!ReadSphereHeader(r, &id, &rad, &c)) return false;
    *modelId = id;
    *radius = rad;
    *centre = c;
    return true;
}
