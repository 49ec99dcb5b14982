/*
 * Computes vertex normals by reading positions from locked vertex buffers and writing the results
 * back into the same vertices. GenerateVertexNormals serves the 24-byte shape buffers; the other
 * operations take a whole mesh and go through ForEachPart, which does the locking and hands each
 * part of the 32-byte layout to a visitor. Smoothing builds on the flat normals, so it computes
 * those first and then averages them over vertices at nearly the same position. Triangles with an
 * index past the last vertex are skipped.
 */
#include "gfx/models/mesh_normals.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "core/math/vector_ops.h"
#include "gfx/models/mesh.h"

namespace {

// Position, normal and texture coordinate take 12 + 12 + 8 bytes. The normal begins right after
// the position, at byte 12, in this layout and in the shape layout alike.
constexpr int kPartStride = 32;
constexpr size_t kNormalOffset = 12;
constexpr float kSmoothTolerance = 0.00001f;

// Copied with memcpy because a byte pointer into a buffer promises neither the alignment nor the
// type of a Vector3.
Vector3 Load3(const uint8_t* p) {
    Vector3 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

void Store3(uint8_t* p, const Vector3& v) { std::memcpy(p, &v, sizeof v); }

// Unit vector; a zero vector stays zero instead of turning into NaNs.
Vector3 Normalised(const Vector3& v) {
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // Written as a negated comparison so that a NaN length also ends here.
    if (!(length > 0.0f)) return {0.0f, 0.0f, 0.0f};
    const float inv = 1.0f / length;
    return {v.x * inv, v.y * inv, v.z * inv};
}

// Decided by stride alone: PncFormat at 28 bytes and the shape format at 24 both fail.
bool IsPartLayout(const VertexBuffer& vb) { return vb.GetStride() == kPartStride; }

// Visits each part's locked vertices (and indices when asked). The walk
// stops at a write-only buffer or a failed lock; parts of another layout
// are passed over.
template <class Visit>
void ForEachPart(Mesh& mesh, bool needIndices, Visit visit) {
    // When the walk stops early, parts already visited keep their new normals. The visitor writes
    // straight through vp, which is valid only during the call.
    if (!mesh.shared) return;
    for (MeshPart& part : mesh.shared->parts) {
        // An empty handle cannot be locked: the walk stops as at any failed lock.
        if (part.vertices.IsEmpty() || part.vertices.IsWriteOnly()) return;
        if (needIndices && (part.indices.IsEmpty() || part.indices.IsWriteOnly())) return;
        if (!IsPartLayout(part.vertices)) continue;
        const int count = part.vertices.GetVertexCount();
        // Visitors can count on at least one vertex; ComputeRadialNormals divides by that number.
        if (count <= 0) continue;
        VertexBufferLock vlock(&part.vertices, false);
        uint8_t* vp = nullptr;
        if (!vlock.GetPointer(&vp)) return;
        if (!needIndices) {
            visit(vp, static_cast<size_t>(count), nullptr, size_t{0});
            continue;
        }
        IndexBufferLock ilock(&part.indices, false);
        uint16_t* ip = nullptr;
        if (!ilock.GetPointer(&ip)) return;
        visit(vp, static_cast<size_t>(count), ip, static_cast<size_t>(part.indices.GetIndexCount()));
    }
}

}  // namespace

void GenerateVertexNormals(VertexBuffer& vertices, IndexBuffer& indices) {
    if (vertices.IsEmpty() || indices.IsEmpty()) return;
    if (vertices.IsWriteOnly() || indices.IsWriteOnly()) return;
    if (vertices.GetStride() != 24) return;
    const int count = vertices.GetVertexCount();
    if (count <= 0) return;
    VertexBufferLock vlock(&vertices, false);
    IndexBufferLock ilock(&indices, false);
    uint8_t* vp = nullptr;
    uint16_t* ip = nullptr;
    if (!vlock.GetPointer(&vp) || !ilock.GetPointer(&ip)) return;

    const size_t n = static_cast<size_t>(count);
    std::vector<Vector3> sums(n, Vector3{0.0f, 0.0f, 0.0f});
    std::vector<uint32_t> uses(n, 0);
    const size_t triangles = static_cast<size_t>(indices.GetIndexCount()) / 3;
    for (size_t t = 0; t < triangles; ++t) {
        const uint16_t a = ip[3 * t], b = ip[3 * t + 1], c = ip[3 * t + 2];
        // The vertex memory is indexed directly, so one bad index rules out the whole triangle.
        // Its other two vertices get nothing from it.
        if (a >= n || b >= n || c >= n) continue;
        const Vector3 pa = Load3(vp + a * 24u), pb = Load3(vp + b * 24u), pc = Load3(vp + c * 24u);
        // The length of the cross product is twice the triangle's area, which is where the
        // weighting by size comes from. The corners (0,0,0), (1,0,0), (0,1,0) give edges (1,0,0)
        // and (-1,1,0) and the face normal (0,0,1).
        const Vector3 face = Cross(Sub(pb, pa), Sub(pc, pb));
        for (uint16_t v : {a, b, c}) {
            sums[v].x += face.x;
            sums[v].y += face.y;
            sums[v].z += face.z;
            // A triangle without area adds a zero vector but still counts as a use, so it shortens
            // the mean without turning it.
            ++uses[v];
        }
    }
    for (size_t v = 0; v < n; ++v) {
        Vector3 normal{0.0f, 0.0f, 1.0f};  // unused vertex: not drawn
        if (uses[v] > 0) {
            const float k = static_cast<float>(uses[v]);
            // Two faces of (0,0,1) and (0,0,3) average to (0,0,2): the direction is right, the
            // length is not 1.
            normal = {sums[v].x / k, sums[v].y / k, sums[v].z / k};
        }
        Store3(vp + v * 24 + kNormalOffset, normal);
    }
}

void ComputeFaceNormals(Mesh& mesh) {
    ForEachPart(mesh, true, [](uint8_t* vp, size_t n, const uint16_t* ip, size_t indexCount) {
        // The test looks at the end of the triangle, so leftover indices are ignored: with 7
        // indices t takes the values 0 and 3.
        for (size_t t = 0; t + 3 <= indexCount; t += 3) {
            const uint16_t i0 = ip[t], i1 = ip[t + 1], i2 = ip[t + 2];
            if (i0 >= n || i1 >= n || i2 >= n) continue;
            const Vector3 p0 = Load3(vp + i0 * size_t{kPartStride});
            const Vector3 p1 = Load3(vp + i1 * size_t{kPartStride});
            const Vector3 p2 = Load3(vp + i2 * size_t{kPartStride});
            // A triangle without area gives a zero normal, which is stored like any other.
            // SmoothPart can absorb it, since a zero adds nothing to a group's sum.
            const Vector3 normal = Normalised(Cross(Sub(p1, p0), Sub(p2, p0)));
            for (uint16_t v : {i2, i1, i0}) Store3(vp + v * size_t{kPartStride} + kNormalOffset, normal);
        }
    });
}

namespace {

struct CellKey {
    int64_t x, y, z;
    bool operator==(const CellKey& o) const { return x == o.x && y == o.y && z == o.z; }
};
struct CellHash {
    // Each axis has its own multiplier, so swapping coordinates changes the hash. A collision
    // costs time only, because operator== compares all three numbers.
    size_t operator()(const CellKey& k) const {
        uint64_t h = static_cast<uint64_t>(k.x) * 0x9E3779B97F4A7C15ull;
        h ^= static_cast<uint64_t>(k.y) * 0xC2B2AE3D27D4EB4Full + (h << 6) + (h >> 2);
        h ^= static_cast<uint64_t>(k.z) * 0x165667B19E3779F9ull + (h << 6) + (h >> 2);
        return static_cast<size_t>(h);
    }
};

// Cells twice the tolerance wide, so vertices that pass the tolerance test
// always sit in the same or neighbouring cells.
int64_t CellOf(float v) {
    // Rounds down, not toward zero, or the two cells around zero would merge into one of double
    // width. 0.00005 lies 2.5 widths up and falls in cell 2; -0.00001 lies half a width down and
    // falls in cell -1.
    const double c = std::floor(static_cast<double>(v) / (2.0 * kSmoothTolerance));
    // Keeps huge coordinates within the range of int64_t, where the cast is defined, and leaves
    // room for the steps of one cell that SmoothPart adds. NaN must be kept out by the caller.
    const double limit = 4.0e18;
    return static_cast<int64_t>(std::max(-limit, std::min(limit, c)));
}

bool Near(const Vector3& a, const Vector3& b) {
    return std::fabs(b.x - a.x) <= kSmoothTolerance && std::fabs(b.y - a.y) <= kSmoothTolerance &&
           std::fabs(b.z - a.z) <= kSmoothTolerance;
}

bool IsFinite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Each vertex not yet taken opens a group and gathers the free ones near it. Nearness is measured
// from that first vertex alone, so groups do not chain: at x = 0, 0.000008 and 0.000016 the first
// two join and the third stands alone.
void SmoothPart(uint8_t* vp, size_t n) {
    std::vector<Vector3> positions(n);
    for (size_t i = 0; i < n; ++i) positions[i] = Load3(vp + i * kPartStride);
    std::unordered_map<CellKey, std::vector<uint32_t>, CellHash> cells;
    // Positions with a NaN or infinity stay out of the grid. Such a vertex forms a group by itself
    // further down.
    for (size_t i = 0; i < n; ++i)
        if (IsFinite(positions[i]))
            cells[{CellOf(positions[i].x), CellOf(positions[i].y), CellOf(positions[i].z)}].push_back(
                static_cast<uint32_t>(i));

    std::vector<uint8_t> visited(n, 0);
    std::vector<uint32_t> group;
    for (size_t i = 0; i < n; ++i) {
        if (visited[i]) continue;
        visited[i] = 1;
        group.assign(1, static_cast<uint32_t>(i));
        const Vector3& first = positions[i];
        if (IsFinite(first)) {
            const CellKey home{CellOf(first.x), CellOf(first.y), CellOf(first.z)};
            // Two positions within the tolerance are at most half a cell apart on each axis, so
            // looking one cell to either side finds all candidates. Near then makes the exact
            // choice.
            for (int dx = -1; dx <= 1; ++dx)
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dz = -1; dz <= 1; ++dz) {
                        const auto cell = cells.find({home.x + dx, home.y + dy, home.z + dz});
                        if (cell == cells.end()) continue;
                        for (uint32_t j : cell->second)
                            if (!visited[j] && Near(first, positions[j])) group.push_back(j);
                    }
            // Members in vertex order, as a scan over all vertices meets them.
            std::sort(group.begin() + 1, group.end());
            group.erase(std::unique(group.begin() + 1, group.end()), group.end());
            // Marking the members keeps them out of later groups. Each normal is thus rewritten
            // once, and the sums are built from the flat normals, not from smoothed ones.
            for (size_t k = 1; k < group.size(); ++k) visited[group[k]] = 1;
        }
        Vector3 sum{0.0f, 0.0f, 0.0f};
        for (uint32_t v : group) {
            const Vector3 normal = Load3(vp + v * size_t{kPartStride} + kNormalOffset);
            sum.x += normal.x;
            sum.y += normal.y;
            sum.z += normal.z;
        }
        // Normalising makes a division by the group size unnecessary. Opposite normals, such as
        // the two sides of a thin sheet, can cancel to zero, and then (0,0,1) takes their place.
        Vector3 smoothed = Normalised(sum);
        if (smoothed.x == 0.0f && smoothed.y == 0.0f && smoothed.z == 0.0f) smoothed = {0.0f, 0.0f, 1.0f};
        for (uint32_t v : group) Store3(vp + v * size_t{kPartStride} + kNormalOffset, smoothed);
    }
}

}  // namespace

// The order matters: SmoothPart averages whatever normals the buffer holds. Grouping stays inside
// a part, so a seam between two parts remains visible.
void SmoothHeroNormals(Mesh& mesh) {
    ComputeFaceNormals(mesh);
    ForEachPart(mesh, false, [](uint8_t* vp, size_t n, const uint16_t*, size_t) { SmoothPart(vp, n); });
}

void ComputeRadialNormals(Mesh& mesh) {
    ForEachPart(mesh, false, [](uint8_t* vp, size_t n, const uint16_t*, size_t) {
        // The centre is the mean over vertices, not over surface, so a densely modelled side pulls
        // it closer. Repeated positions count each time.
        Vector3 centre{0.0f, 0.0f, 0.0f};
        for (size_t i = 0; i < n; ++i) {
            const Vector3 p = Load3(vp + i * kPartStride);
            centre.x += p.x;
            centre.y += p.y;
            centre.z += p.z;
        }
        const float k = static_cast<float>(n);
        centre = {centre.x / k, centre.y / k, centre.z / k};
        for (size_t i = 0; i < n; ++i) {
            Vector3 normal = Normalised(Sub(Load3(vp + i * kPartStride), centre));
            // A vertex exactly at the centre has no direction to point in and gets a fixed one.
            if (normal.x == 0.0f && normal.y == 0.0f && normal.z == 0.0f) normal = {0.0f, 0.0f, 1.0f};
            Store3(vp + i * kPartStride + kNormalOffset, normal);
        }
    });
}
