// Turning the terrain model into terrain meshes: vertex conversion and
// welding, the resampled coarser levels and the CPU copies of each level.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "scene/terrain.h"
#include "scene/terrain_ray_index.h"

namespace {

constexpr float kWeldPosition = 0.0012f;
constexpr float kWeldNormal = 0.005f;
constexpr float kWeldMaterial = 0.005f;
constexpr int kModelStride = 32;  // PNT2
constexpr float kRayStartHeight = 1000.0f;

// Compares axis by axis, not by distance, and the relation does not chain: of x = 0, 0.001 and
// 0.002 the neighbours match but the ends do not. NaN matches nothing.
bool SameVertex(const TerrainVertex& a, const TerrainVertex& b) {
    return std::fabs(a.position.x - b.position.x) <= kWeldPosition &&
           std::fabs(a.position.y - b.position.y) <= kWeldPosition &&
           std::fabs(a.position.z - b.position.z) <= kWeldPosition &&
           std::fabs(a.normal.x - b.normal.x) <= kWeldNormal && std::fabs(a.normal.y - b.normal.y) <= kWeldNormal &&
           std::fabs(a.normal.z - b.normal.z) <= kWeldNormal && std::fabs(a.material - b.material) < kWeldMaterial;
}

// Output vertices by a cell of their position twice the weld distance
// wide: a match lies in the same or a neighbouring cell.
class WeldGrid {
public:
    // A cell is 0.003 wide and the weld distance 0.0012, so matching positions are at most one
    // cell apart on each axis. For example, 0.0029 and 0.0031 fall in cells 0 and 1 but still
    // match. Making the cell narrower than the weld distance would lose matches.
    static constexpr float kCell = 2.5f * kWeldPosition;

    static bool Key(const Vector3& p, int64_t k[3]) {
        const float c[3] = {p.x, p.y, p.z};
        for (int i = 0; i < 3; ++i) {
            if (!std::isfinite(c[i])) return false;
            // The clamp keeps the quotient near 3.3e17 at most, which fits in 64 bits; converting
            // a larger double would be undefined.
            const double q = std::floor(std::clamp(static_cast<double>(c[i]), -1e15, 1e15) / kCell);
            k[i] = static_cast<int64_t>(q);
        }
        return true;
    }
    // Different cells may share a hash. That costs only extra comparisons, since SameVertex has
    // the final say. The unsigned products wrap harmlessly, also for negative cells.
    static uint64_t Hash(int64_t x, int64_t y, int64_t z) {
        return static_cast<uint64_t>(x) * 0x9E3779B97F4A7C15ull ^ static_cast<uint64_t>(y) * 0xC2B2AE3D27D4EB4Full ^
               static_cast<uint64_t>(z) * 0x165667B19E3779F9ull;
    }
    // Indices must be added in ascending order, because FindLast relies on each bucket being
    // sorted. A position that is not finite is not stored, so such a vertex is never merged.
    void Add(const Vector3& p, uint32_t index) {
        int64_t k[3];
        if (Key(p, k)) m_cells[Hash(k[0], k[1], k[2])].push_back(index);
    }
    // The most recently added output vertex that matches v, or -1.
    int64_t FindLast(const TerrainVertex& v, const std::vector<TerrainVertex>& out) const {
        int64_t k[3];
        if (!Key(v.position, k)) return -1;
        // Searches the 27 cells around v and keeps the highest matching index over all of them, so
        // the result does not depend on the order the cells are visited in.
        int64_t best = -1;
        for (int64_t dz = -1; dz <= 1; ++dz)
            for (int64_t dy = -1; dy <= 1; ++dy)
                for (int64_t dx = -1; dx <= 1; ++dx) {
                    const auto it = m_cells.find(Hash(k[0] + dx, k[1] + dy, k[2] + dz));
                    if (it == m_cells.end()) continue;
                    for (auto c = it->second.rbegin(); c != it->second.rend(); ++c) {
                        // The bucket is walked from its highest index down, so from here on
                        // nothing in it can beat the match already found.
                        if (static_cast<int64_t>(*c) <= best) break;
                        if (SameVertex(out[*c], v)) {
                            best = *c;
                            break;
                        }
                    }
                }
        return best;
    }

private:
    std::unordered_map<uint64_t, std::vector<uint32_t>> m_cells;
};

}  // namespace

// Keeps the first vertex of each matching group unchanged and points the others at it. Index count
// and triangle order stay the same. For vertices A, B, A again and C the output is A, B, C with
// the remap 0, 1, 0, 2, so the triangle (2, 1, 3) becomes (0, 1, 2).
void WeldTerrainVertices(const TerrainVertex* in, int count, const uint16_t* indices, int indexCount,
                         std::vector<TerrainVertex>& outVertices, std::vector<uint16_t>& outIndices) {
    outVertices.clear();
    outIndices.assign(indices, indices + std::max(indexCount, 0));
    if (count <= 0) return;
    outVertices.reserve(static_cast<size_t>(count / 3));
    // The searched list only grows and a vertex maps to a position no later
    // than its own: each input index is remapped exactly once.
    std::vector<uint16_t> remap(static_cast<size_t>(count));
    WeldGrid grid;
    for (int i = 0; i < count; ++i) {
        const int64_t match = grid.FindLast(in[i], outVertices);
        if (match >= 0) {
            remap[static_cast<size_t>(i)] = static_cast<uint16_t>(match);
            continue;
        }
        remap[static_cast<size_t>(i)] = static_cast<uint16_t>(outVertices.size());
        // The index is registered just before the vertex is appended, so it equals the position
        // the vertex is about to take.
        grid.Add(in[i].position, static_cast<uint32_t>(outVertices.size()));
        outVertices.push_back(in[i]);
    }
    // An index at or beyond count has no remap entry and is left as it is.
    for (uint16_t& index : outIndices)
        if (index < count) index = remap[index];
}

// Rewrites the first part from the model's 32-byte vertices to the smaller terrain vertex. An
// early return leaves the part as it was, and a part already converted is turned away by the
// stride check.
void Terrain::ConvertModelVertices(Mesh& mesh, bool weld) {
    if (!mesh.shared || mesh.shared->parts.empty()) return;
    MeshPart& part = mesh.shared->parts[0];
    if (part.vertices.IsEmpty() || part.vertices.GetStride() != kModelStride) return;
    const int count = part.vertices.GetVertexCount();
    const int indexCount = part.indices.IsEmpty() ? 0 : part.indices.GetIndexCount();
    // Held to the end of the method, since the welded indices are written back through it after
    // the new vertex buffer is ready.
    IndexBufferLock indexLock(&part.indices, false);
    uint16_t* indices = nullptr;
    std::vector<TerrainVertex> converted(static_cast<size_t>(count));
    {
        // The inner scope ends this lock before part.vertices is replaced.
        VertexBufferLock vertexLock(&part.vertices, false);
        const uint8_t* source = nullptr;
        if (!indexLock.GetPointer(&indices) || !vertexLock.GetPointer(&source)) return;
        for (int i = 0; i < count; ++i) {
            const uint8_t* v = source + static_cast<size_t>(i) * kModelStride;
            TerrainVertex& t = converted[static_cast<size_t>(i)];
            std::memcpy(&t.position, v, 12);
            std::memcpy(&t.normal, v + 12, 12);
            std::memcpy(&t.material, v + 24, 4);  // the first texture coordinate
        }
    }
    std::vector<TerrainVertex> vertices;
    std::vector<uint16_t> remapped;
    if (weld) WeldTerrainVertices(converted.data(), count, indices, indexCount, vertices, remapped);
    else vertices = std::move(converted);

    VertexFormat format;
    MakeTerrainVertexFormat(&format);
    VertexBuffer buffer;
    if (!buffer.Create(static_cast<int>(vertices.size()), format, sizeof(TerrainVertex), false, false)) return;
    {
        VertexBufferLock lock(&buffer, false);
        TerrainVertex* target = nullptr;
        if (!lock.GetPointer(&target)) return;
        std::memcpy(target, vertices.data(), vertices.size() * sizeof(TerrainVertex));
    }
    // Vertices and indices change together, because the old indices would name the wrong welded
    // vertices. The remapped list is as long as the old one, so it fits the locked buffer. Without
    // welding the vertex order is unchanged and the indices stay valid.
    part.vertices = buffer;
    if (weld) std::memcpy(indices, remapped.data(), remapped.size() * sizeof(uint16_t));
}

// Reads a part's vertices as terrain vertices and its indices; false when
// it has none or cannot be locked.
static bool ReadPart(const Mesh& mesh, std::vector<TerrainVertex>& vertices, std::vector<uint16_t>& indices) {
    vertices.clear();
    indices.clear();
    if (!mesh.shared || mesh.shared->parts.empty()) return false;
    MeshPart& part = mesh.shared->parts[0];
    if (part.vertices.IsEmpty() || part.indices.IsEmpty()) return false;
    // Accepts only vertices already in terrain layout, so a model mesh must go through
    // ConvertModelVertices first.
    if (part.vertices.GetStride() != static_cast<int>(sizeof(TerrainVertex))) return false;
    const int count = part.vertices.GetVertexCount(), indexCount = part.indices.GetIndexCount();
    VertexBufferLock vlock(&part.vertices, false);
    IndexBufferLock ilock(&part.indices, false);
    const TerrainVertex* v = nullptr;
    uint16_t* ip = nullptr;
    if (!vlock.GetPointer(&v) || !ilock.GetPointer(&ip)) return false;
    vertices.assign(v, v + count);
    indices.assign(ip, ip + indexCount);
    return true;
}

// Lays a regular grid over the terrain, drops a vertical ray at each point and joins neighbouring
// hits into triangles. The terrain bounds must be set beforehand. Both outputs come back empty
// when the source is unreadable or the grid is too small or too large.
void Terrain::ResampleMesh(std::vector<TerrainVertex>& outVertices, std::vector<uint16_t>& outIndices,
                           const Mesh& source, float factor) const {
    outVertices.clear();
    outIndices.clear();
    std::vector<TerrainVertex> vertices;
    std::vector<uint16_t> indices;
    if (!ReadPart(source, vertices, indices) || vertices.empty()) return;
    if (!(sizeX > 0.0f) || !(sizeY > 0.0f)) return;
    const float density = static_cast<float>(vertices.size()) / (sizeX * sizeY);
    // The sample count follows the source's vertex density, and the grid overhangs the terrain by
    // mx and my on each side. For 100 x 100 units with 10000 vertices and factor 0.7, s is 0.3 and
    // mx is 30, so the grid spans 160 units with sqrt(160 * 30) = 69 samples a side.
    const float s = (1.0f - factor) * density;
    const float mx = sizeX * s, my = sizeY * s;
    const float x0 = minX - mx, y0 = minY - my;
    const float sx = sizeX + 2.0f * mx, sy = sizeY + 2.0f * my;
    const double gx = std::sqrt(static_cast<double>(sx) * mx), gy = std::sqrt(static_cast<double>(sy) * my);
    // Past 65535 samples a reduced mesh could not be indexed in 16 bits.
    if (!(gx >= 0.0 && gy >= 0.0) || gx * gy > 65535.0) return;
    const int nx = static_cast<int>(gx), ny = static_cast<int>(gy);
    if (nx < 2 || ny < 2) return;

    struct Sample {
        TerrainVertex v;
        bool hit;
        int output;
    };
    const VerticalRayIndex index(vertices.data(), static_cast<int>(vertices.size()), indices.data(),
                                 static_cast<int>(indices.size() / 3));
    std::vector<Sample> samples(static_cast<size_t>(nx) * static_cast<size_t>(ny));
    for (int i = 0; i < ny; ++i)
        for (int j = 0; j < nx; ++j) {
            // Dividing by the count, not the count less one, stops the last sample a step short of
            // the grid's end. In the example above it lies at 157.7 of 160, still past the
            // terrain's edge at 130.
            const float y = y0 + sy * static_cast<float>(i) / static_cast<float>(ny);
            const float x = x0 + sx * static_cast<float>(j) / static_cast<float>(nx);
            Sample& s = samples[static_cast<size_t>(i) * nx + j];
            s.output = -1;
            TerrainVertex v;
            // Rays start at height 1000 and go down, so ground above that is not sampled. Samples
            // in the overhang miss and are marked as such.
            s.hit = index.Interpolate(Ray{Vector3{x, y, kRayStartHeight}, Vector3{0.0f, 0.0f, -1.0f}}, &v);
            // The sample keeps its own x and y, not the interpolated ones.
            s.v = TerrainVertex{Vector3{x, y, v.position.z}, v.normal, v.material};
        }
    auto emit = [&](int a, int b, int c) {
        Sample* tri[3] = {&samples[static_cast<size_t>(a)], &samples[static_cast<size_t>(b)],
                          &samples[static_cast<size_t>(c)]};
        // A triangle needs all three corners on the ground, which trims the overhang and leaves
        // gaps where the source has holes.
        if (!tri[0]->hit || !tri[1]->hit || !tri[2]->hit) return;
        for (Sample* s : tri) {
            // A sample gets its output number on first use, so shared corners are stored once and
            // unused samples not at all. The limit on the grid size keeps these numbers within 16
            // bits.
            if (s->output < 0) {
                s->output = static_cast<int>(outVertices.size());
                outVertices.push_back(s->v);
            }
            outIndices.push_back(static_cast<uint16_t>(s->output));
        }
    };
    for (int row = 0; row + 1 < ny; ++row)
        for (int col = 0; col + 1 < nx; ++col) {
            // Both triangles wind counterclockwise seen from above. With nx = 69 the first cell
            // gives (0, 1, 69) and (69, 1, 70).
            const int a = row * nx + col;
            emit(a, a + 1, a + nx);
            emit(a + nx, a + 1, a + nx + 1);
        }
    // This limits the number of indices, not vertices: 65535 allows 10922 full cells, a grid of
    // about 104 x 104. A larger result is dropped whole, not cut short.
    if (outIndices.size() > 65535) {
        outVertices.clear();
        outIndices.clear();
    }
}

void Terrain::BuildReducedMesh(Mesh& dst, const Mesh& src) const {
    std::vector<TerrainVertex> vertices;
    std::vector<uint16_t> indices;
    ResampleMesh(vertices, indices, src, 0.7f);
    // The part is added before the checks, so dst gains one whatever happens. If resampling or
    // buffer creation fails it lacks vertices or indices, and ReadPart turns it away. dst.shared
    // must already exist.
    dst.shared->parts.emplace_back();
    if (vertices.empty() || indices.empty()) return;
    MeshPart& part = dst.shared->parts.back();
    VertexFormat format;
    MakeTerrainVertexFormat(&format);
    if (!part.vertices.Create(static_cast<int>(vertices.size()), format, sizeof(TerrainVertex), false, false) ||
        !part.indices.Create(static_cast<int>(indices.size()), false, false))
        return;
    VertexBufferLock vlock(&part.vertices, false);
    IndexBufferLock ilock(&part.indices, false);
    TerrainVertex* v = nullptr;
    uint16_t* i = nullptr;
    if (vlock.GetPointer(&v)) std::memcpy(v, vertices.data(), vertices.size() * sizeof(TerrainVertex));
    if (ilock.GetPointer(&i)) std::memcpy(i, indices.data(), indices.size() * sizeof(uint16_t));
}

void Terrain::CopyLevelVertices(std::vector<TerrainVertex>& out, const Mesh& mesh, std::vector<uint16_t>* outIndices) {
    std::vector<uint16_t> indices;
    // On failure both lists end up empty, so nothing from an earlier load remains. outIndices may
    // be null when only the vertices are wanted.
    if (!ReadPart(mesh, out, indices)) {
        out.clear();
        if (outIndices) outIndices->clear();
        return;
    }
    if (outIndices) *outIndices = std::move(indices);
}
