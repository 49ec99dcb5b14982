// Cutting a terrain mesh into the grid of rectangular segments, and the
// segments' collision instances and records.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/math/clip.h"
#include "core/math/vector.h"
#include "scene/terrain.h"

namespace {

constexpr float kBorderWidening = 1.0f;
constexpr float kClipDepth = 1000.0f;
// Twice the area below which a clipped piece counts as none.
constexpr float kMinPieceArea2 = 1e-6f;

// The part of a file path after its last folder separator.
std::string FileNameOf(const std::string& path) {
    const size_t cut = path.find_last_of("\\/");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

TerrainVertex Interpolated(const TerrainVertex& a, const TerrainVertex& b, const TerrainVertex& c, const Vector3& p) {
    float w0, w1, w2;
    Triangle(a.position, b.position, c.position).GetPointWeights(p, &w0, &w1, &w2);
    Vector3 n{a.normal.x * w0 + b.normal.x * w1 + c.normal.x * w2, a.normal.y * w0 + b.normal.y * w1 + c.normal.y * w2,
              a.normal.z * w0 + b.normal.z * w1 + c.normal.z * w2};
    const float len = Vector3Length(n);
    if (len > 0.0f) n = Vector3{n.x / len, n.y / len, n.z / len};
    return TerrainVertex{p, n, a.material * w0 + b.material * w1 + c.material * w2};
}

// Every triangle of the source clipped to the box, as a plain vertex list.
void ClipToBox(const std::vector<TerrainVertex>& vertices, const std::vector<uint16_t>& indices, const AxisBox& box,
               std::vector<TerrainVertex>& out) {
    std::vector<Triangle> pieces;
    for (size_t k = 0; k + 2 < indices.size(); k += 3) {
        const TerrainVertex& a = vertices[indices[k]];
        const TerrainVertex& b = vertices[indices[k + 1]];
        const TerrainVertex& c = vertices[indices[k + 2]];
        // Wholly beside the box: the clip would leave nothing.
        if (std::max({a.position.x, b.position.x, c.position.x}) < box.min.x ||
            std::min({a.position.x, b.position.x, c.position.x}) > box.max.x ||
            std::max({a.position.y, b.position.y, c.position.y}) < box.min.y ||
            std::min({a.position.y, b.position.y, c.position.y}) > box.max.y)
            continue;
        pieces.clear();
        if (!ClipTriangleToBox(Triangle(a.position, b.position, c.position), box, &pieces)) continue;
        if (pieces.empty()) {
            out.insert(out.end(), {a, b, c});
            continue;
        }
        for (const Triangle& piece : pieces) {
            // A sliver along the box's face (a source edge lying on a cell
            // border) covers nothing: it would make a segment of no ground.
            Vector3 e1, e2, n;
            Vector3Subtract(piece.p1, &e1, piece.p0);
            Vector3Subtract(piece.p2, &e2, piece.p0);
            if (!(Vector3Length(*Vector3Cross(&n, e1, e2)) > kMinPieceArea2)) continue;
            for (const Vector3* corner : {&piece.p0, &piece.p1, &piece.p2}) out.push_back(Interpolated(a, b, c, *corner));
        }
    }
}

// One part with the welded vertices; false (no part) when they cannot be
// indexed in 16 bits or the buffers cannot be made.
bool FillSegment(Mesh& mesh, const std::vector<TerrainVertex>& collected) {
    if (collected.empty() || collected.size() > 65535) return false;
    std::vector<uint16_t> sequence(collected.size());
    for (size_t i = 0; i < sequence.size(); ++i) sequence[i] = static_cast<uint16_t>(i);
    std::vector<TerrainVertex> vertices;
    std::vector<uint16_t> indices;
    WeldTerrainVertices(collected.data(), static_cast<int>(collected.size()), sequence.data(),
                        static_cast<int>(sequence.size()), vertices, indices);
    if (vertices.empty()) return false;
    MeshPart part;
    VertexFormat format;
    MakeTerrainVertexFormat(&format);
    if (!part.vertices.Create(static_cast<int>(vertices.size()), format, sizeof(TerrainVertex), false, false) ||
        !part.indices.Create(static_cast<int>(indices.size()), false, false))
        return false;
    {
        VertexBufferLock vlock(&part.vertices, false);
        IndexBufferLock ilock(&part.indices, false);
        TerrainVertex* v = nullptr;
        uint16_t* i = nullptr;
        if (!vlock.GetPointer(&v) || !ilock.GetPointer(&i)) return false;
        std::memcpy(v, vertices.data(), vertices.size() * sizeof(TerrainVertex));
        std::memcpy(i, indices.data(), indices.size() * sizeof(uint16_t));
    }
    mesh.shared->parts.push_back(part);
    return true;
}

}  // namespace

void Terrain::BuildSegments(const Mesh& source, std::vector<Mesh>& level, std::vector<SegmentRect>& rects,
                            bool makeRects, const std::string& modelPath, const std::vector<Mesh>* level0) {
    level.clear();
    if (makeRects) rects.clear();
    int nx = 0, ny = 0;
    GetSegmentCounts(&nx, &ny);
    if (nx <= 0 || ny <= 0) return;
    std::vector<TerrainVertex> vertices;
    std::vector<uint16_t> indices;
    CopyLevelVertices(vertices, source, &indices);
    for (uint16_t i : indices)
        if (i >= vertices.size()) return;  // a damaged source cuts into nothing
    const float w = (maxX - minX) / static_cast<float>(nx), h = (maxY - minY) / static_cast<float>(ny);
    const std::string file = FileNameOf(modelPath);
    auto nameOf = [&](int cell) {
        return file + " - segment " + std::to_string(cell) + ", for " + std::to_string(nx) + "x" + std::to_string(ny);
    };
    std::vector<TerrainVertex> collected;
    auto cut = [&](const SegmentRect& r) {
        collected.clear();
        ClipToBox(vertices, indices, AxisBox{Vector3{r.minX, r.minY, -kClipDepth}, Vector3{r.maxX, r.maxY, kClipDepth}},
                  collected);
    };
    auto finish = [&](Mesh& mesh) {
        mesh.BuildShape();
        mesh.CreateShapeBuffers();
        level.push_back(mesh);
    };

    if (makeRects) {
        for (int j = 0; j < ny; ++j)
            for (int k = 0; k < nx; ++k) {
                SegmentRect r{minX + static_cast<float>(k) * w, 0.0f, minY + static_cast<float>(j) * h, 0.0f};
                r.maxX = r.minX + w;
                r.maxY = r.minY + h;
                // The outer cells reach a little past the rectangle, so that
                // no border triangle is cut off.
                if (k == 0) r.minX -= kBorderWidening;
                if (k == nx - 1) r.maxX += kBorderWidening;
                if (j == 0) r.minY -= kBorderWidening;
                if (j == ny - 1) r.maxY += kBorderWidening;
                cut(r);
                // Cells without ground get no segment; so do cells too dense
                // to index in 16 bits.
                if (collected.empty()) continue;
                Mesh mesh;
                mesh.shared->name = nameOf(j * nx + k);
                if (!FillSegment(mesh, collected)) continue;
                finish(mesh);
                rects.push_back(r);
            }
        return;
    }
    // The coarser levels follow level 0 segment by segment, so that every
    // level has exactly one mesh per level-0 segment (some without parts).
    if (!level0) return;
    const size_t n = std::min(level0->size(), rects.size());
    for (size_t s = 0; s < n; ++s) {
        const SegmentRect& r = rects[s];
        const int k = std::clamp(static_cast<int>(((r.minX + r.maxX) * 0.5f - minX) / w), 0, nx - 1);
        const int j = std::clamp(static_cast<int>(((r.minY + r.maxY) * 0.5f - minY) / h), 0, ny - 1);
        Mesh mesh;
        mesh.shared->name = nameOf(j * nx + k);
        const Mesh& partner = (*level0)[s];
        if (partner.shared && !partner.shared->parts.empty()) {
            cut(r);
            FillSegment(mesh, collected);
        }
        finish(mesh);
    }
}

void Terrain::CreateSegmentCollision(float modelId) {
    segments.clear();
    segmentRayIndex.clear();
    segmentCollision.clear();
    const size_t n = levelSegments[0].size();
    // Sized once: the records point into these lists.
    segmentCollision.resize(n);
    for (size_t i = 0; i < n; ++i) {
        CollisionInstance& instance = segmentCollision[i];
        instance.Init(levelSegments[0][i], nullptr, false, modelId);
        instance.SetWorldMatrix(transform);
        // Transformed whole now: afterwards every thread only reads it.
        instance.TransformAll();
    }
    segmentRayIndex.reserve(n);
    for (const CollisionInstance& instance : segmentCollision) segmentRayIndex.emplace_back(instance);
    for (int level = 1; level < kTerrainLevelCount; ++level)
        if (levelSegments[level].size() != n) levelSegments[level].resize(n);
    if (segmentRects.size() != n) segmentRects.resize(n, SegmentRect{0.0f, 0.0f, 0.0f, 0.0f});
    for (size_t i = 0; i < n; ++i)
        segments.push_back(TerrainSegmentRecord{&levelSegments[0][i], &levelSegments[1][i], &levelSegments[2][i],
                                                &segmentCollision[i], &segmentRects[i]});
}
