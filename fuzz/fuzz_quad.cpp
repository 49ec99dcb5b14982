// libFuzzer target: terrain collision grid caches (.quad). A text either
// parses into a grid whose every cell entry names a land triangle, that
// lookups walk safely and that writes back to the same text, or fails.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_collision_support.h"
#include "physics/quad_grid.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    QuadGrid grid;
    if (!ParseQuadCache(text, &grid)) return 0;
    if (grid.cellWidth <= 0 || grid.cellHeight <= 0) FuzzCollisionFail("cell size not positive");
    for (const auto& cell : grid.cells) {
        if (QuadGrid::Snap(cell.first.x, grid.startX, grid.cellWidth) != cell.first.x)
            FuzzCollisionFail("cell key off the grid");
        for (const CellTriangle& t : cell.second)
            if (t.offset < 0 || t.offset % 3 != 0 || size_t(t.offset) + 2 >= grid.land.indices.size() ||
                t.number != t.offset / 3)
                FuzzCollisionFail("cell entry outside the land");
    }
    for (int v : grid.land.indices)
        if (v < 0 || size_t(v) >= grid.land.vertices.size()) FuzzCollisionFail("land index out of range");
    std::vector<CellTriangle> near;
    const float probes[][2] = {{0, 0}, {-0.5f, 3.5f}, {1e9f, -1e9f}, {-17.25f, 40.0f}};
    for (const auto& p : probes) {
        grid.GatherTriangles(p[0], p[1], 5.0f, near);
        grid.FindCell(grid.KeyAt(p[0], p[1]));
    }
    const std::string again = FormatQuadCache(grid);
    QuadGrid reread;
    if (!ParseQuadCache(again, &reread) || FormatQuadCache(reread) != again)
        FuzzCollisionFail("a written grid reads back differently");
    return 0;
}
