// Building a collision model from a mesh shape.
#include "physics/collision_build.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "core/math/vector.h"
#include "core/math/vector_ops.h"
#include "physics/box_node.h"

namespace {

// Turns a raw triangle list into a welded collision mesh and grows a tree of oriented boxes over
// it. The steps build on each other: index triples become triangles, their corners are welded into
// shared vertices, one root box is put around them, and that box is split recursively. Boxes name
// a triangle by the offset of its first entry in the mesh's index list (0, 3, 6), so that list
// must not be reordered once a tree refers to it. A triangle cut by a split plane goes into both
// halves, so sibling boxes can share triangles.
constexpr float kWeldTolerance = 0.00001f;
// The planes tried lie at steps 5 to 114 of the 120 along the box, so no half is thinner than
// 5/120 of it.
constexpr int kCandidatePlanes = 110;
constexpr int kPlaneSteps = 120;
// With no cut triangles, 79 against 21 of 100 costs 3 * 58 / 700 = 0.249 and passes, while 80
// against 20 costs 0.257 and fails. A half therefore keeps at most about 79% of its box's
// triangles, which is what ends the recursion.
constexpr float kWorstAcceptedCost = 0.25f;

// Welding through a hash grid of cells one tolerance wide: two corners
// within the tolerance lie in the same or neighbouring cells, and each
// cell lists its vertices in index order, so the first match overall is
// the smallest match of the 27 cells.
class WeldGrid {
public:
    // Vertices already in the mesh are entered first, so triangles appended later weld to them
    // too.
    explicit WeldGrid(CollisionMesh* mesh) : m_mesh(mesh) {
        for (size_t i = 0; i < mesh->vertices.size(); ++i) Insert(static_cast<int>(i));
    }

    int Find(const Vector3& p) const {
        Key key;
        if (!KeyOf(p, &key)) return FindAmong(m_unhashed, p);
        int best = -1;
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                for (int dz = -1; dz <= 1; ++dz) {
                    // A match may lie just across a cell border, so the neighbours count as well
                    // as the point's own cell.
                    const auto cell = m_cells.find(Key{key.x + dx, key.y + dy, key.z + dz});
                    if (cell == m_cells.end()) continue;
                    const int found = FindAmong(cell->second, p);
                    if (found >= 0 && (best < 0 || found < best)) best = found;
                }
        return best;
    }

    void Insert(int index) {
        Key key;
        if (KeyOf(m_mesh->vertices[index], &key)) m_cells[key].push_back(index);
        else m_unhashed.push_back(index);
    }

private:
    struct Key {
        int64_t x, y, z;
        bool operator==(const Key& o) const { return x == o.x && y == o.y && z == o.z; }
    };
    // Different keys may share a hash; operator== tells them apart.
    struct KeyHash {
        size_t operator()(const Key& k) const {
            uint64_t h = static_cast<uint64_t>(k.x) * 0x9E3779B97F4A7C15ull;
            h ^= static_cast<uint64_t>(k.y) * 0xC2B2AE3D27D4EB4Full + (h << 6) + (h >> 2);
            h ^= static_cast<uint64_t>(k.z) * 0x165667B19E3779F9ull + (h << 6) + (h >> 2);
            return static_cast<size_t>(h);
        }
    };

    // False for a corner too far out to quantise (and for NaN): those are
    // compared one by one.
    static bool KeyOf(const Vector3& p, Key* key) {
        const double limit = 1e12;
        // Doubles are needed here: a coordinate of 1000 lies in cell 100,000,000, beyond the whole
        // numbers a float holds exactly. The limit is tested before the cast because converting an
        // out-of-range double to an integer is undefined.
        const double q[3] = {std::floor(double(p.x) / kWeldTolerance), std::floor(double(p.y) / kWeldTolerance),
                             std::floor(double(p.z) / kWeldTolerance)};
        for (double v : q)
            if (!(std::fabs(v) < limit)) return false;
        *key = Key{int64_t(q[0]), int64_t(q[1]), int64_t(q[2])};
        return true;
    }

    // Indices are inserted in ascending order, so the first hit is also the lowest in this list.
    int FindAmong(const std::vector<int>& indices, const Vector3& p) const {
        for (int i : indices)
            if (Vector3Equals(m_mesh->vertices[i], p, kWeldTolerance)) return i;
        return -1;
    }

    // Cells keep indices, not pointers, because the vertex array may move as it grows.
    CollisionMesh* m_mesh;
    std::unordered_map<Key, std::vector<int>, KeyHash> m_cells;
    std::vector<int> m_unhashed;
};

}  // namespace

std::vector<Triangle> TrianglesWithoutRepeatedIndices(const std::vector<Vector3>& positions,
                                                      const std::vector<uint16_t>& indices) {
    std::vector<Triangle> triangles;
    triangles.reserve(indices.size() / 3);
    // One or two indices left over at the end are ignored: seven indices give at most two
    // triangles.
    for (size_t k = 0; k + 2 < indices.size(); k += 3) {
        const uint16_t a = indices[k], b = indices[k + 1], c = indices[k + 2];
        if (a == b || b == c || a == c) continue;
        // A triple that points past the positions is dropped whole, before it is used to read
        // them.
        if (a >= positions.size() || b >= positions.size() || c >= positions.size()) continue;
        triangles.emplace_back(positions[a], positions[b], positions[c]);
    }
    return triangles;
}

// Two triangles sharing an edge give six indices but only four vertices, as the second finds two
// of its corners in the grid.
void WeldTriangles(const std::vector<Triangle>& triangles, CollisionMesh* mesh) {
    WeldGrid grid(mesh);
    const bool fresh = mesh->vertices.empty();
    mesh->indices.reserve(mesh->indices.size() + triangles.size() * 3);
    mesh->normals.reserve(mesh->normals.size() + triangles.size());
    for (size_t t = 0; t < triangles.size(); ++t) {
        const Triangle& tri = triangles[t];
        for (const Vector3* corner : {&tri.p0, &tri.p1, &tri.p2}) {
            // The very first triangle's corners stay three vertices even
            // where they coincide.
            int index = t == 0 && fresh ? -1 : grid.Find(*corner);
            if (index < 0) {
                mesh->vertices.push_back(*corner);
                index = static_cast<int>(mesh->vertices.size() - 1);
                grid.Insert(index);
            }
            mesh->indices.push_back(index);
        }
        // Added even when welding has collapsed the triangle, so the normal of the triangle at
        // offset k stays at k / 3.
        mesh->normals.push_back(tri.normal);
    }
}

BoxNode* MakeRootBoxNode(const CollisionMesh& mesh) {
    if (mesh.indices.size() < 3 || mesh.vertices.empty()) return nullptr;
    BoxNode* root = AllocBoxNode();
    if (!root) return nullptr;
    Vector3 lo = mesh.vertices[0], hi = mesh.vertices[0];
    // Unused vertices count too. For x from -1 to 3 the half-length becomes 2 and the centre 1.
    for (const Vector3& v : mesh.vertices) {
        lo = Vector3{std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z)};
        hi = Vector3{std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z)};
    }
    OrientedBox& box = root->box;
    box.axis[0] = Vector3{1, 0, 0};
    box.axis[1] = Vector3{0, 1, 0};
    box.axis[2] = Vector3{0, 0, 1};
    box.half[0] = (hi.x - lo.x) / 2;
    box.half[1] = (hi.y - lo.y) / 2;
    box.half[2] = (hi.z - lo.z) / 2;
    box.centre = Vector3{lo.x + box.half[0], lo.y + box.half[1], lo.z + box.half[2]};
    root->triangles.reserve(mesh.indices.size() / 3);
    for (size_t k = 0; k + 2 < mesh.indices.size(); k += 3) root->triangles.push_back(static_cast<unsigned>(k));
    // Reads the node's triangle list, so it must come after the list is filled.
    BuildVertexIndices(mesh, root);
    return root;
}

// Counts the triangles on each side of every candidate plane, keeps the cheapest plane and sorts
// the triangles by it. The halves keep the node's axes; only the half-length along the chosen axis
// and the centre change.
bool SplitBoxNode(const CollisionMesh& mesh, const BoxNode* node, int axis, BoxNode* low, BoxNode* high) {
    const size_t count = node->triangles.size();
    if (count < static_cast<size_t>(kMinTrianglesToSplit)) return false;
    const float s = static_cast<float>(count);
    const Vector3 a = node->box.axis[axis];
    const float h = node->box.half[axis];
    const float stepLength = 2.0f * h / kPlaneSteps;
    const Vector3 step{a.x * stepLength, a.y * stepLength, a.z * stepLength};
    const Vector3 start = AddScaled(node->box.centre, a, -h);

    // The corners' distances along the axis, as the plane test computes them.
    std::vector<float> along(count * 3);
    // Taken once per corner, so trying a plane costs one addition per corner instead of a dot
    // product.
    for (size_t t = 0; t < count; ++t)
        for (int k = 0; k < 3; ++k)
            along[3 * t + k] = Vector3Dot(a, mesh.vertices[mesh.indices[node->triangles[t] + k]]);
    // 1 all positive, 2 crossing, 0 otherwise.
    auto classify = [&](size_t t, float d) {
        // A corner exactly on the plane is not positive, so a triangle lying in the plane goes to
        // the low side alone.
        const int positive = (along[3 * t] + d > 0.0f) + (along[3 * t + 1] + d > 0.0f) + (along[3 * t + 2] + d > 0.0f);
        return positive == 3 ? 1 : (positive == 0 ? 0 : 2);
    };
    auto planeOffset = [&](int k) {
        const Vector3 p{start.x + step.x * float(k + 5), start.y + step.y * float(k + 5), start.z + step.z * float(k + 5)};
        return -Vector3Dot(a, p);
    };

    float best = 1.0f;
    int bestK = -1;
    for (int k = 0; k < kCandidatePlanes; ++k) {
        const float d = planeOffset(k);
        int highCount = 0, lowCount = 0;
        for (size_t t = 0; t < count; ++t) {
            const int side = classify(t, d);
            highCount += side != 0;
            lowCount += side != 1;
        }
        // Imbalance weighs 3 and cut triangles 4, scaled to at most 1. With 20 triangles, 8 on
        // each side and 4 cut, both counts are 12 and the cost is 4 * 4 / 20 / 7 = 0.114.
        const float cost = (3.0f * std::fabs(float(highCount - lowCount)) / s + 4.0f * float(highCount + lowCount - count) / s) / 7.0f;
        if (highCount > 0 && lowCount > 0 && cost < best) {
            best = cost;
            bestK = k;
        }
    }
    if (bestK < 0 || best > kWorstAcceptedCost) return false;

    // For h = 6 a step is 0.1. With bestK = 25 the plane lies 3 above the low face, so the
    // half-lengths are 1.5 and 4.5 and the centres move by -4.5 and +1.5 along the axis.
    const float lowHalf = std::fabs(stepLength) * float(bestK + 5) / 2.0f;
    const float highHalf = h - lowHalf;
    low->box = node->box;
    high->box = node->box;
    low->box.half[axis] = lowHalf;
    high->box.half[axis] = highHalf;
    high->box.centre = AddScaled(node->box.centre, a, lowHalf);
    low->box.centre = AddScaled(node->box.centre, a, -highHalf);
    low->parent = high->parent = const_cast<BoxNode*>(node);
    low->triangles.clear();
    high->triangles.clear();
    // The same offset as in the search, so the lists match the counts that were judged.
    const float d = planeOffset(bestK);
    for (size_t t = 0; t < count; ++t) {
        const int side = classify(t, d);
        if (side != 0) high->triangles.push_back(node->triangles[t]);
        if (side != 1) low->triangles.push_back(node->triangles[t]);
    }
    BuildVertexIndices(mesh, low);
    BuildVertexIndices(mesh, high);
    return true;
}

namespace {

// Splits node itself (no children yet) or each of its children along axis;
// the halves of a split child take its place after the unsplit ones.
void SplitAlong(const CollisionMesh& mesh, BoxNode* node, int axis) {
    auto split = [&](const BoxNode* source, std::vector<BoxNode*>* out) {
        BoxNode* low = AllocBoxNode();
        BoxNode* high = AllocBoxNode();
        if (low && high && SplitBoxNode(mesh, source, axis, low, high)) {
            // The halves hang below node, whichever box they came from.
            low->parent = high->parent = node;
            out->push_back(low);
            out->push_back(high);
            return true;
        }
        FreeBoxTree(low);
        FreeBoxTree(high);
        return false;
    };
    if (node->children.empty()) {
        split(node, &node->children);
        return;
    }
    // Collected apart, because node->children must not change while it is being walked.
    std::vector<BoxNode*> kept, halves, replaced;
    for (BoxNode* child : node->children) {
        if (split(child, &halves)) replaced.push_back(child);
        else kept.push_back(child);
    }
    kept.insert(kept.end(), halves.begin(), halves.end());
    node->children = std::move(kept);
    // Freed last: the split reads the old box and its triangles, and by now node no longer lists
    // it.
    for (BoxNode* child : replaced) FreeBoxTree(child);
}

}  // namespace

// Splits along the longest axis first and the shortest last. Each pass at most doubles the boxes,
// so a node gets up to 8 direct children, and it stays a leaf when all three passes fail.
void BuildBoxTree(const CollisionMesh& mesh, BoxNode* node) {
    if (node->triangles.size() < static_cast<size_t>(kMinTrianglesToSplit)) return;
    const float* h = node->box.half;
    int first = 0;
    if (h[1] > h[0]) first = 1;
    if (h[2] > h[0] && h[2] > h[1]) first = 2;
    const int a = first == 0 ? 1 : 0;
    const int b = first == 2 ? 1 : 2;
    // Half-lengths 2, 5, 3 give the order y, z, x; on a tie the lower axis goes first.
    const int second = h[b] > h[a] ? b : a;
    const int third = second == a ? b : a;
    SplitAlong(mesh, node, first);
    SplitAlong(mesh, node, second);
    SplitAlong(mesh, node, third);
    for (BoxNode* child : node->children) BuildBoxTree(mesh, child);
}
