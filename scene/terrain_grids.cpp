// The terrain's 256 x 256 grids (height, normal, ground material, segment
// per cell), their samplers, and the exact height through the collision
// grid.
#include <algorithm>
#include <cmath>

#include "core/math/intersect.h"
#include "core/math/vector.h"
#include "scene/terrain.h"
#include "scene/terrain_ray_index.h"

namespace {

// Lays a regular grid of nodes over the terrain rectangle and answers height, normal, material and
// segment queries from it. The rectangle has to be set first, by ComputeBounds or from the cache:
// both builders place their nodes by it, and ToGrid uses it to turn a point back into grid
// coordinates. The samplers blend the four nodes around a point, while GetHeightAt leaves the
// grids aside and tests collision triangles. With this step, node i lies at minX + i * sizeX /
// 256, so the last column is one step short of maxX.
constexpr float kGridStep = 0.00390625f;  // 1 / 256
constexpr float kRayStartHeight = 1000.0f;

// Continuous grid coordinates of a world point; false for a terrain
// without area, which has no grid to sample.
bool ToGrid(const Terrain& t, float x, float y, float* gx, float* gy) {
    if (!(t.sizeX > 0.0f) || !(t.sizeY > 0.0f)) return false;
    *gx = (x - t.minX) / t.sizeX * static_cast<float>(GridSize);
    *gy = (y - t.minY) / t.sizeY * static_cast<float>(GridSize);
    return std::isfinite(*gx) && std::isfinite(*gy);
}

// Index and fraction along one axis, clamped to the grid.
// Within the grid the fraction is fmod(g, 1), which for g >= 0 is exactly
// g less its whole part; outside (and for values no int holds) it clamps.
void ClampAxis(float g, int size, int* i, float* f) {
    // The negated test also sends NaN to node 0. At the far end the index stops at size - 2 with
    // fraction 1, because the samplers read node i + 1 too: for size 256, g = 255.7 gives i = 254,
    // f = 1 and so the value of node 255. The size must be at least 2.
    if (!(g >= 0.0f)) {
        *i = 0;
        *f = 0.0f;
    } else if (g >= static_cast<float>(size - 1)) {
        *i = size - 2;
        *f = 1.0f;
    } else {
        *i = static_cast<int>(g);
        *f = g - static_cast<float>(*i);
    }
}

}  // namespace

// Blends along x in two neighbouring rows, then between the rows along y. With 10 and 20 above 30
// and 40, fx = 0.25 and fy = 0.5, the rows give 12.5 and 32.5 and the result is 22.5.
float SampleFloatGrid(const float* grid, int width, int height, float gx, float gy) {
    int ix, iy;
    float fx, fy;
    ClampAxis(gx, width, &ix, &fx);
    ClampAxis(gy, height, &iy, &fy);
    const float* row0 = grid + iy * width + ix;
    const float* row1 = row0 + width;
    const float top = row0[0] * (1.0f - fx) + row0[1] * fx;
    const float bottom = row1[0] * (1.0f - fx) + row1[1] * fx;
    return top * (1.0f - fy) + bottom * fy;
}

// The blend of unit vectors is usually shorter than 1 and is not rescaled here; SampleNormal does
// that.
Vector3* SampleVector3Grid(Vector3* out, const Vector3* grid, int width, int height, float gx, float gy) {
    int ix, iy;
    float fx, fy;
    ClampAxis(gx, width, &ix, &fx);
    ClampAxis(gy, height, &iy, &fy);
    const Vector3* row0 = grid + iy * width + ix;
    const Vector3* row1 = row0 + width;
    Vector3 top, bottom;
    Vector3Lerp(&top, row0[0], row0[1], fx);
    Vector3Lerp(&bottom, row1[0], row1[1], fx);
    return Vector3Lerp(out, top, bottom, fy);
}

// Takes the first hit in list order, not the nearest. k0, k1 and k2 are positions in the index
// list, not vertex numbers, and the outputs stay untouched on a miss. They fit 16 bits up to 21845
// triangles, where the last k2 is 65534.
bool FindTriangleUnderRay(const TerrainVertex* vertices, const uint16_t* indices, uint16_t triangleCount,
                          const Ray& ray, uint16_t* k0, uint16_t* k1, uint16_t* k2, Vector3* point) {
    for (int i = 0; i < triangleCount; ++i) {
        const int k = 3 * i;
        Vector3 hit;
        float t = 0.0f;
        if (!IntersectRayTriangle(ray, vertices[indices[k]].position, vertices[indices[k + 1]].position,
                                  vertices[indices[k + 2]].position, &hit, &t))
            continue;
        *k0 = static_cast<uint16_t>(k);
        *k1 = static_cast<uint16_t>(k + 1);
        *k2 = static_cast<uint16_t>(k + 2);
        *point = hit;
        return true;
    }
    return false;
}

bool InterpolateVertexUnderRay(const TerrainVertex* vertices, const uint16_t* indices, int triangleCount,
                               const Ray& ray, TerrainVertex* out) {
    // Terrain index lists are 16-bit: at most 21845 triangles.
    if (triangleCount <= 0) return false;
    // Limited before the cast below, which would turn 65536 into 0.
    if (triangleCount > 0xFFFF) triangleCount = 0xFFFF;
    uint16_t k0 = 0, k1 = 0, k2 = 0;
    Vector3 point;
    if (!FindTriangleUnderRay(vertices, indices, static_cast<uint16_t>(triangleCount), ray, &k0, &k1, &k2, &point))
        return false;
    const TerrainVertex& a = vertices[indices[k0]];
    const TerrainVertex& b = vertices[indices[k1]];
    const TerrainVertex& c = vertices[indices[k2]];
    float w0, w1, w2;
    Triangle(a.position, b.position, c.position).GetPointWeights(point, &w0, &w1, &w2);
    // The three corner weights of the hit point carry over to every field. The blended normal is
    // not brought back to unit length.
    auto mix = [&](float va, float vb, float vc) { return va * w0 + vb * w1 + vc * w2; };
    out->position = Vector3{mix(a.position.x, b.position.x, c.position.x), mix(a.position.y, b.position.y, c.position.y),
                            mix(a.position.z, b.position.z, c.position.z)};
    out->normal = Vector3{mix(a.normal.x, b.normal.x, c.normal.x), mix(a.normal.y, b.normal.y, c.normal.y),
                          mix(a.normal.z, b.normal.z, c.normal.z)};
    out->material = mix(a.material, b.material, c.material);
    return true;
}

// Must run before BuildGrids and BuildCellSegmentGrid, which place their nodes by this rectangle.
// Positions from x = 100 to 500 give minX = 0 and sizeX = 500. A mesh without positions leaves no
// area, and ToGrid then refuses every point.
void Terrain::ComputeBounds(const Mesh& mesh) {
    // From the origin, not the first position: the rectangle always holds it.
    minX = maxX = minY = maxY = 0.0f;
    if (mesh.shared)
        for (const Vector3& p : mesh.shared->shapePositions) {
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y);
            maxY = std::max(maxY, p.y);
        }
    sizeX = maxX - minX;
    sizeY = maxY - minY;
}

// A node with no triangle under it keeps the values set here: material 0, an upward normal and
// height 0. Such nodes do not touch minHeight and maxHeight, which keep their starting values of
// 1e9 and -1e9 if nothing is hit at all.
void Terrain::BuildGrids(const std::vector<TerrainVertex>& vertices, const std::vector<uint16_t>& indices) {
    groundMaterialGrid.assign(GridCells, 0.0f);
    normalGrid.assign(GridCells, Vector3{0.0f, 0.0f, 1.0f});
    heightGrid.assign(GridCells, 0.0f);
    minHeight = 1e9f;
    maxHeight = -1e9f;
    double sum = 0.0;
    // Indices that point past the vertices would read outside them.
    bool usable = !vertices.empty() && indices.size() >= 3;
    // A single index out of range makes the whole list unusable, and the grids then keep their
    // defaults.
    for (uint16_t i : indices) usable = usable && i < vertices.size();
    const int triangles = usable ? static_cast<int>(indices.size() / 3) : 0;
    // The first triangle under each downward ray, found among the few under it.
    const VerticalRayIndex index(vertices.data(), static_cast<int>(vertices.size()), indices.data(), triangles);
    for (int j = 0; j < GridSize; ++j)
        for (int i = 0; i < GridSize; ++i) {
            const float x = static_cast<float>(i) * sizeX * kGridStep + minX;
            const float y = static_cast<float>(j) * sizeY * kGridStep + minY;
            const Ray down{Vector3{x, y, kRayStartHeight}, Vector3{0.0f, 0.0f, -1.0f}};
            TerrainVertex v;
            if (!triangles || !index.Interpolate(down, &v)) continue;
            const size_t at = static_cast<size_t>(j * GridSize + i);
            groundMaterialGrid[at] = v.material;
            normalGrid[at] = v.normal;
            heightGrid[at] = v.position.z;
            minHeight = std::min(minHeight, v.position.z);
            maxHeight = std::max(maxHeight, v.position.z);
            sum += v.position.z;
        }
    // Misses count as height 0 in the mean.
    meanHeight = static_cast<float>(sum * (1.0 / GridCells));
}

// Gives each node the first rectangle that holds it, or -1. The upper edges are excluded, so a
// node on a shared border goes to one side: between 0..100 and 100..200, x = 100 belongs to the
// second.
void Terrain::BuildCellSegmentGrid() {
    cellSegmentGrid.assign(GridCells, -1);
    for (int j = 0; j < GridSize; ++j)
        for (int i = 0; i < GridSize; ++i) {
            const float x = static_cast<float>(i) * sizeX * kGridStep + minX;
            const float y = static_cast<float>(j) * sizeY * kGridStep + minY;
            for (size_t s = 0; s < segmentRects.size(); ++s) {
                const SegmentRect& r = segmentRects[s];
                if (r.minX <= x && x < r.maxX && r.minY <= y && y < r.maxY) {
                    cellSegmentGrid[static_cast<size_t>(j * GridSize + i)] = static_cast<int32_t>(s);
                    break;
                }
            }
        }
}

int Terrain::GetCellSegment(float x, float y) const {
    float gx, gy;
    if (cellSegmentGrid.size() != GridCells || !ToGrid(*this, x, y, &gx, &gy)) return -1;
    // Truncated toward zero: just left of minX still reads column 0.
    if (!(gx > -1.0f && gx < static_cast<float>(GridSize) && gy > -1.0f && gy < static_cast<float>(GridSize))) return -1;
    // The entry is the one found for the cell's lower corner, so gx = 10.9 reads node 10 even
    // where a segment border runs in between.
    const int cx = static_cast<int>(gx), cy = static_cast<int>(gy);
    return cellSegmentGrid[static_cast<size_t>(cy * GridSize + cx)];
}

// Points outside the rectangle get the height of the nearest edge. The 0 returned without a grid
// or area looks like a real height, so callers cannot tell the two apart.
float Terrain::SampleHeight(float x, float y) const {
    float gx, gy;
    if (heightGrid.size() != GridCells || !ToGrid(*this, x, y, &gx, &gy)) return 0.0f;
    return SampleFloatGrid(heightGrid.data(), GridSize, GridSize, gx, gy);
}

float Terrain::SampleGroundMaterial(float x, float y) const {
    float gx, gy;
    if (groundMaterialGrid.size() != GridCells || !ToGrid(*this, x, y, &gx, &gy)) return 0.0f;
    return SampleFloatGrid(groundMaterialGrid.data(), GridSize, GridSize, gx, gy);
}

Vector3* Terrain::SampleNormal(float x, float y, Vector3* out) const {
    float gx, gy;
    if (normalGrid.size() != GridCells || !ToGrid(*this, x, y, &gx, &gy)) {
        *out = Vector3{0.0f, 0.0f, 1.0f};
        return out;
    }
    SampleVector3Grid(out, normalGrid.data(), GridSize, GridSize, gx, gy);
    const float len = Vector3Length(*out);
    // Opposite normals can cancel out to length 0, which cannot be scaled, so up is used instead.
    if (len > 0.0f) {
        const float s = 1.0f / len;
        Vector3Scale(*out, out, &s);
    } else {
        *out = Vector3{0.0f, 0.0f, 1.0f};
    }
    return out;
}

// Looks up the one collision cell that holds (x, y) and takes the first triangle in its list that
// the vertical line meets, not the highest. On false the outputs are untouched.
bool Terrain::GetHeightAt(float x, float y, float* z, Vector3* normal, int* triangle) const {
    const CellList* cell = quadGrid.FindCell(quadGrid.GetCellKey(x, y));
    if (!cell) return false;
    const CollisionMesh& land = quadGrid.land;
    const Ray up{Vector3{x, y, 0.0f}, Vector3{0.0f, 0.0f, 1.0f}};
    for (const CellTriangle& entry : *cell) {
        const size_t k = static_cast<size_t>(entry.offset);
        // An entry with a bad offset, or with bad vertex indices below, is skipped and the search
        // goes on.
        if (entry.offset < 0 || k + 2 >= land.indices.size()) continue;
        const int a = land.indices[k], b = land.indices[k + 1], c = land.indices[k + 2];
        const int n = static_cast<int>(land.vertices.size());
        if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n) continue;
        Vector3 hit;
        if (!IntersectLineTriangle(up, land.vertices[static_cast<size_t>(a)], land.vertices[static_cast<size_t>(b)],
                                   land.vertices[static_cast<size_t>(c)], &hit))
            continue;
        *z = hit.z;
        // Without a stored normal for the triangle, the caller's value stays as it was although
        // the result is true.
        if (normal && entry.number >= 0 && static_cast<size_t>(entry.number) < land.normals.size())
            *normal = land.normals[static_cast<size_t>(entry.number)];
        // This is the position of the triangle's first index in land.indices, not the triangle's
        // number.
        if (triangle) *triangle = entry.offset;
        return true;
    }
    return false;
}
