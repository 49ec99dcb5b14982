/*
 * Makes small terrains for tests by two routes: straight into a Terrain in memory, or as a model
 * file that a test then loads. The in-memory route fills vertices, indices and bounds first, then
 * a mesh and a rectangle for each cell, and calls the terrain's own builders last. The file route
 * samples the height and material functions into one chunk, hangs it under a root node and writes
 * it out. Both use the same normal estimate and the same corner order in a quad. The mesh readers
 * go the other way, turning a mesh's first part back into triangles or whole corners for
 * comparison.
 */
#include "scene/terrain_fixture.h"

#include <algorithm>
#include <cstring>
#include <cmath>
#include <string>

#include "platform/files.h"
#include "tools/models/model_generator.h"
#include <filesystem>
#include <fstream>

// quads must be a multiple of cells: the division below drops a remainder, and the quads left over
// would be in no segment. Indices have 16 bits, so quads may be at most 255, which makes 256 x 256
// = 65536 vertices.
void MakeHeightFieldTerrain(Terrain& t, float x0, float y0, float size, int quads, int cells, HeightFunction height,
                            float material) {
    t.Clear();
    const float step = size / static_cast<float>(quads);
    const int row = quads + 1;
    auto at = [&](int i, int j) { return Vector3{x0 + step * i, y0 + step * j, height(x0 + step * i, y0 + step * j)}; };
    std::vector<TerrainVertex>& vertices = t.levelVertices[0];
    for (int j = 0; j <= quads; ++j)
        for (int i = 0; i <= quads; ++i) {
            const Vector3 p = at(i, j);
            const float dx = height(p.x + 0.05f, p.y) - height(p.x - 0.05f, p.y);
            const float dy = height(p.x, p.y + 0.05f) - height(p.x, p.y - 0.05f);
            // The normal comes from height differences across 0.1 units, with 0.01 as the square
            // of that width. A slope of 0.25 gives dx 0.025, len about 0.103 and the normal
            // (-0.243, 0, 0.970). On flat ground len is 0.1, so the division is never by zero.
            const float len = std::sqrt(dx * dx + dy * dy + 0.01f);
            vertices.push_back(TerrainVertex{p, Vector3{-dx / len, -dy / len, 0.1f / len}, material});
        }
    // Splits a quad along the b-c diagonal into two triangles that both run counterclockwise seen
    // from above, so their faces point up. With 16 quads a row has 17 vertices, and quad (2, 1)
    // has a = 19, b = 20, c = 36, d = 37.
    auto quad = [&](std::vector<uint16_t>& out, int i, int j) {
        const uint16_t a = static_cast<uint16_t>(j * row + i), b = static_cast<uint16_t>(a + 1),
                       c = static_cast<uint16_t>(a + row), d = static_cast<uint16_t>(c + 1);
        out.insert(out.end(), {a, b, c, b, d, c});
    };
    for (int j = 0; j < quads; ++j)
        for (int i = 0; i < quads; ++i) quad(t.levelIndices, i, j);

    // The rectangle is stretched to hold the origin, the rule ComputeBounds keeps too: land from
    // 10 to 30 gets bounds of 0 to 30.
    t.minX = std::min(0.0f, x0);
    t.minY = std::min(0.0f, y0);
    t.maxX = std::max(0.0f, x0 + size);
    t.maxY = std::max(0.0f, y0 + size);
    t.sizeX = t.maxX - t.minX;
    t.sizeY = t.maxY - t.minY;

    // A fresh name a call: collision models are shared by name.
    static int made = 0;
    const std::string base = "field" + std::to_string(++made);
    const int perCell = quads / cells;
    for (int cj = 0; cj < cells; ++cj)
        for (int ci = 0; ci < cells; ++ci) {
            Mesh mesh;
            mesh.shared->name = base + ".mbm - segment " + std::to_string(cj * cells + ci) + ", for " +
                                std::to_string(cells) + "x" + std::to_string(cells);
            std::vector<uint16_t> local;
            for (int j = cj * perCell; j < (cj + 1) * perCell; ++j)
                for (int i = ci * perCell; i < (ci + 1) * perCell; ++i) quad(local, i, j);
            // The cell's own positions, renumbered.
            std::vector<int> remap(vertices.size(), -1);
            for (uint16_t& index : local) {
                if (remap[index] < 0) {
                    remap[index] = static_cast<int>(mesh.shared->shapePositions.size());
                    mesh.shared->shapePositions.push_back(vertices[index].position);
                }
                mesh.shared->shapeIndices.push_back(static_cast<uint16_t>(remap[index]));
            }
            // Drawable: the cell's vertices, the same for every level but in
            // meshes of their own.
            for (std::vector<Mesh>& level : t.levelSegments) {
                Mesh copy;
                copy.shared->name = mesh.shared->name;
                copy.shared->shapePositions = mesh.shared->shapePositions;
                copy.shared->shapeIndices = mesh.shared->shapeIndices;
                MeshPart part;
                VertexFormat format;
                MakeTerrainVertexFormat(&format);
                // Drawn vertices get a normal straight up, not the one computed above, which goes
                // into the grids.
                std::vector<TerrainVertex> cellVertices;
                for (const Vector3& p : copy.shared->shapePositions)
                    cellVertices.push_back(TerrainVertex{p, Vector3{0, 0, 1}, material});
                part.vertices.Create(static_cast<int>(cellVertices.size()), format, sizeof(TerrainVertex), false, false);
                part.indices.Create(static_cast<int>(copy.shared->shapeIndices.size()), false, false);
                {
                    // The inner braces end both locks before the part is copied into the mesh.
                    VertexBufferLock vl(&part.vertices, false);
                    IndexBufferLock il(&part.indices, false);
                    TerrainVertex* vp = nullptr;
                    uint16_t* ip = nullptr;
                    if (vl.GetPointer(&vp) && il.GetPointer(&ip)) {
                        std::copy(cellVertices.begin(), cellVertices.end(), vp);
                        std::copy(copy.shared->shapeIndices.begin(), copy.shared->shapeIndices.end(), ip);
                    }
                }
                copy.shared->parts.push_back(part);
                level.push_back(copy);
            }
            const float cx0 = x0 + step * ci * perCell, cy0 = y0 + step * cj * perCell;
            // Rectangles on the outside reach one unit past the land. Four cells over -64 to 64
            // give -65 to -32 for the first column and 32 to 65 for the last.
            t.segmentRects.push_back(SegmentRect{cx0 - (ci == 0 ? 1.0f : 0.0f),
                                                 cx0 + step * perCell + (ci == cells - 1 ? 1.0f : 0.0f),
                                                 cy0 - (cj == 0 ? 1.0f : 0.0f),
                                                 cy0 + step * perCell + (cj == cells - 1 ? 1.0f : 0.0f)});
        }
    // These run once segments, rectangles and bounds are complete. The grids sample the whole
    // field's vertices, not the copies in the cells.
    t.CreateSegmentCollision(0.0f);
    t.BuildGrids(vertices, t.levelIndices);
    t.BuildCellSegmentGrid();
    std::vector<Vector3> positions;
    for (const TerrainVertex& v : vertices) positions.push_back(v.position);
    t.quadGrid.Build(positions, t.levelIndices, base, t.minX, t.minY, t.maxX, t.maxY);
}

namespace {

// Binary mode keeps line-end translation out of the data. The temporary stream closes at the end
// of the statement, so a caller can set the file's time straight afterwards.
void WriteModelFile(const std::string& gamePath, const mbm_gen::Model& model) {
    const std::filesystem::path p = HostPath(gamePath);
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << mbm_gen::Write(model);
}

mbm_gen::Model LandModel(const mbm_gen::Chunk& land, float randomId = 0.375f) {
    return mbm_gen::RootOverNode("Root", "Land", land, randomId);
}

// All vertices are written, even those that dropped quads leave unused, so the numbering stays j *
// row + i whatever keep refuses. Without a material function u is 0.375.
mbm_gen::Chunk Grid(float size, int quads, HeightFunction height, MaterialFunction material,
                    bool (*keep)(float, float) = nullptr) {
    mbm_gen::Chunk land;
    const float step = size / static_cast<float>(quads), start = -size / 2;
    for (int j = 0; j <= quads; ++j)
        for (int i = 0; i <= quads; ++i) {
            const float x = start + step * i, y = start + step * j;
            const float dx = height(x + 0.05f, y) - height(x - 0.05f, y), dy = height(x, y + 0.05f) - height(x, y - 0.05f);
            const float len = std::sqrt(dx * dx + dy * dy + 0.01f);
            mbm_gen::Vertex v{};
            v.p[0] = x;
            v.p[1] = y;
            v.p[2] = height(x, y);
            v.n[0] = -dx / len;
            v.n[1] = -dy / len;
            v.n[2] = 0.1f / len;
            v.uv[0] = material ? material(x, y) : 0.375f;
            v.rgba[0] = v.rgba[1] = v.rgba[2] = v.rgba[3] = 1.0f;
            land.vertices.push_back(v);
        }
    const unsigned row = static_cast<unsigned>(quads + 1);
    for (unsigned j = 0; j < static_cast<unsigned>(quads); ++j)
        for (unsigned i = 0; i < static_cast<unsigned>(quads); ++i) {
            const unsigned a = j * row + i, b = a + 1, c = a + row, d = c + 1;
            // Asks about the middle of the quad: with 160 units and 40 quads, i = 39 gives -80 + 4
            // * 39.5 = 78.
            if (keep && !keep(start + step * (i + 0.5f), start + step * (j + 0.5f))) continue;
            land.indices.insert(land.indices.end(), {a, b, c, b, d, c});
        }
    return land;
}

}  // namespace

void WriteTerrainModel(const std::string& gamePath, float size, int quads, HeightFunction height,
                       MaterialFunction material, bool (*keep)(float, float), float randomId) {
    WriteModelFile(gamePath, LandModel(Grid(size, quads, height, material, keep), randomId));
}

void WriteColouredModel(const std::string& gamePath, float size, int quads) {
    mbm_gen::Chunk land = Grid(size, quads, FlatGround, nullptr);
    land.pnc = true;
    WriteModelFile(gamePath, LandModel(land));
}

std::vector<Triangle> MeshTriangles(const Mesh& mesh) {
    std::vector<Triangle> out;
    if (!mesh.shared || mesh.shared->parts.empty()) return out;
    MeshPart& part = mesh.shared->parts[0];
    if (part.vertices.IsEmpty() || part.indices.IsEmpty()) return out;
    const int stride = part.vertices.GetStride(), count = part.vertices.GetVertexCount();
    VertexBufferLock vl(&part.vertices, false);
    IndexBufferLock il(&part.indices, false);
    const uint8_t* vp = nullptr;
    uint16_t* ip = nullptr;
    if (!vl.GetPointer(&vp) || !il.GetPointer(&ip)) return out;
    // Steps by the buffer's own stride, so any format with the position first will do. An index
    // past the last vertex gives a corner at the origin instead of a read outside the buffer.
    auto at = [&](uint16_t i) {
        Vector3 p{0, 0, 0};
        if (i < count) std::memcpy(&p, vp + static_cast<size_t>(i) * stride, sizeof p);
        return p;
    };
    for (int k = 0; k + 2 < part.indices.GetIndexCount(); k += 3) {
        Triangle t;
        t.p0 = at(ip[k]);
        t.p1 = at(ip[k + 1]);
        t.p2 = at(ip[k + 2]);
        out.push_back(t);
    }
    return out;
}

std::vector<TerrainVertex> MeshCorners(const Mesh& mesh) {
    std::vector<TerrainVertex> out;
    if (!mesh.shared || mesh.shared->parts.empty()) return out;
    MeshPart& part = mesh.shared->parts[0];
    if (part.vertices.IsEmpty() || part.indices.IsEmpty() || part.vertices.GetStride() != 28) return out;
    VertexBufferLock vl(&part.vertices, false);
    IndexBufferLock il(&part.indices, false);
    const TerrainVertex* vp = nullptr;
    uint16_t* ip = nullptr;
    if (!vl.GetPointer(&vp) || !il.GetPointer(&ip)) return out;
    // Unlike MeshTriangles, this skips an index out of range, so the list comes out shorter and a
    // comparison of sizes shows it.
    for (int k = 0; k < part.indices.GetIndexCount(); ++k)
        if (ip[k] < part.vertices.GetVertexCount()) out.push_back(vp[ip[k]]);
    return out;
}
