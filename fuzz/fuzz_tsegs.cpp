// libFuzzer target: terrain segment caches (.tSegs).
//
// The first byte picks the form of the rest:
//   even: a whole cache file;
//   odd:  the cache up to its grids; the target appends sound grids (cells
//         spread over the segments the input declares) and statistics, so
//         that mutations explore the segment records without having to
//         carry 1.5 MB of grids.
// A cache that is refused must leave the terrain empty; one that is taken
// must hold whole, consistent lists, and must store and read back to the
// same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz_model_support.h"
#include "gfx_null/null_backend.h"
#include "scene/terrain.h"

namespace {

void Check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "broken invariant: %s\n", what);
    std::abort();
}

std::string WithGrids(const uint8_t* data, size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    const unsigned n = size >= 90 ? unsigned(data[88]) | unsigned(data[89]) << 8 : 0;
    auto f32 = [&](float f) { bytes.append(reinterpret_cast<const char*>(&f), 4); };
    for (int i = 0; i < GridCells; ++i) f32(0.375f);
    for (int i = 0; i < GridCells; ++i) {
        f32(0.0f);
        f32(0.0f);
        f32(1.0f);
    }
    for (int i = 0; i < GridCells; ++i) f32(float(i % 97) * 0.25f);
    for (int i = 0; i < GridCells; ++i) {
        const int32_t cell = n ? int32_t(i % (n + 1)) - 1 : -1;
        bytes.append(reinterpret_cast<const char*>(&cell), 4);
    }
    f32(0.0f);
    f32(12.0f);
    f32(24.0f);
    return bytes;
}

void CheckTaken(Terrain& t) {
    const size_t n = t.levelSegments[0].size();
    for (const auto& level : t.levelSegments) Check(level.size() == n, "levels of different lengths");
    Check(t.segmentRects.size() == n, "rectangles and segments differ");
    Check(t.heightGrid.size() == GridCells && t.normalGrid.size() == GridCells &&
              t.groundMaterialGrid.size() == GridCells && t.cellSegmentGrid.size() == GridCells,
          "a grid of the wrong size");
    for (int32_t cell : t.cellSegmentGrid) Check(cell >= -1 && cell < int32_t(n), "a cell names no segment");
    Check(t.sizeX > 0 && t.sizeY > 0, "a rectangle without area");
    for (const SegmentRect& r : t.segmentRects) Check(r.minX < r.maxX && r.minY < r.maxY, "an empty rectangle");
    // The samplers and the cell lookup stay inside the grids.
    for (float x : {t.minX - 10, t.minX, 0.0f, t.maxX, t.maxX + 10})
        for (float y : {t.minY - 10, 0.0f, t.maxY}) {
            const int cell = t.GetCellSegment(x, y);
            Check(cell >= -1 && cell < int(n), "GetCellSegment outside the segments");
            (void)t.SampleHeight(x, y);
            Vector3 normal;
            t.SampleNormal(x, y, &normal);
        }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzModelSetUp();
    static const bool device = NullStartDevice(64, 64);
    (void)device;
    if (size < 1) return 0;
    const std::string input = (data[0] & 1) ? WithGrids(data + 1, size - 1)
                                            : std::string(reinterpret_cast<const char*>(data + 1), size - 1);
    const int meshes = g_MeshRegistry.Count();
    {
        Terrain t(nullptr);
        if (!t.ParseSegmentCache(reinterpret_cast<const uint8_t*>(input.data()), input.size())) {
            Check(!t.HasSegments() && t.segmentRects.empty() && t.heightGrid.empty() && t.cellSegmentGrid.empty(),
                  "a refused cache left lists behind");
        } else {
            CheckTaken(t);
            std::string stored;
            Check(t.BuildSegmentCacheBytes(&stored), "a taken cache cannot be stored");
            Terrain again(nullptr);
            Check(again.ParseSegmentCache(reinterpret_cast<const uint8_t*>(stored.data()), stored.size()),
                  "a stored cache does not read back");
            std::string twice;
            Check(again.BuildSegmentCacheBytes(&twice) && twice == stored, "a cache stores differently twice");
        }
    }
    Check(g_MeshRegistry.Count() == meshes, "mesh records left behind");
    return 0;
}
