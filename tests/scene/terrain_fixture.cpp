#include "scene/terrain_fixture.h"

#include <algorithm>
#include <cmath>
#include <string>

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
            const float len = std::sqrt(dx * dx + dy * dy + 0.01f);
            vertices.push_back(TerrainVertex{p, Vector3{-dx / len, -dy / len, 0.1f / len}, material});
        }
    auto quad = [&](std::vector<uint16_t>& out, int i, int j) {
        const uint16_t a = static_cast<uint16_t>(j * row + i), b = static_cast<uint16_t>(a + 1),
                       c = static_cast<uint16_t>(a + row), d = static_cast<uint16_t>(c + 1);
        out.insert(out.end(), {a, b, c, b, d, c});
    };
    for (int j = 0; j < quads; ++j)
        for (int i = 0; i < quads; ++i) quad(t.levelIndices, i, j);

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
            mesh.shared->parts.emplace_back();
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
            for (std::vector<Mesh>& level : t.levelSegments) level.push_back(mesh);
            const float cx0 = x0 + step * ci * perCell, cy0 = y0 + step * cj * perCell;
            t.segmentRects.push_back(SegmentRect{cx0 - (ci == 0 ? 1.0f : 0.0f),
                                                 cx0 + step * perCell + (ci == cells - 1 ? 1.0f : 0.0f),
                                                 cy0 - (cj == 0 ? 1.0f : 0.0f),
                                                 cy0 + step * perCell + (cj == cells - 1 ? 1.0f : 0.0f)});
        }
    t.segmentCollision.resize(t.levelSegments[0].size());
    for (size_t i = 0; i < t.segmentCollision.size(); ++i) {
        t.segmentCollision[i].Init(t.levelSegments[0][i], nullptr, false, 0.0f);
        t.segmentCollision[i].SetWorldMatrix(t.transform);
        t.segmentCollision[i].TransformAll();
        t.segments.push_back(TerrainSegmentRecord{&t.levelSegments[0][i], &t.levelSegments[1][i],
                                                  &t.levelSegments[2][i], &t.segmentCollision[i], &t.segmentRects[i]});
    }
    t.BuildGrids(vertices, t.levelIndices);
    t.BuildCellSegmentGrid();
    std::vector<Vector3> positions;
    for (const TerrainVertex& v : vertices) positions.push_back(v.position);
    t.quadGrid.Build(positions, t.levelIndices, base, t.minX, t.minY, t.maxX, t.maxY);
}
