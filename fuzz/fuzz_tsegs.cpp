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
#include <vector>

#if defined(__has_include)
#if __has_include(<sanitizer/asan_interface.h>)
#include <sanitizer/asan_interface.h>
#endif
#endif
#ifndef ASAN_POISON_MEMORY_REGION
#define ASAN_POISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#define ASAN_UNPOISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#endif

#include "fuzz_model_support.h"
#include "gfx_null/null_backend.h"
#include "scene/terrain.h"

namespace {

void Check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "broken invariant: %s\n", what);
    std::abort();
}

// The material, normal and height grids are the same for every input:
// made once, so that an input costs one copy of them, not a rebuild.
const std::string& FixedGrids() {
    static const std::string grids = [] {
        std::vector<float> f;
        f.reserve(size_t{GridCells} * 5);
        for (int i = 0; i < GridCells; ++i) f.push_back(0.375f);
        for (int i = 0; i < GridCells; ++i) f.insert(f.end(), {0.0f, 0.0f, 1.0f});
        for (int i = 0; i < GridCells; ++i) f.push_back(float(i % 97) * 0.25f);
        std::string bytes(f.size() * 4, '\0');
        std::memcpy(&bytes[0], f.data(), bytes.size());
        return bytes;
    }();
    return grids;
}

// Fills `bytes` (whose room is kept from input to input) with the head and
// the grids after it.
void WithGrids(const uint8_t* data, size_t size, std::string& bytes) {
    const unsigned n = size >= 90 ? unsigned(data[88]) | unsigned(data[89]) << 8 : 0;
    const std::string& fixed = FixedGrids();
    const float stats[3] = {0.0f, 12.0f, 24.0f};
    bytes.reserve(size + fixed.size() + size_t{GridCells} * 4 + sizeof(stats));
    bytes.assign(reinterpret_cast<const char*>(data), size);
    bytes += fixed;
    const size_t cellsAt = bytes.size();
    bytes.resize(cellsAt + size_t{GridCells} * 4);
    for (int i = 0; i < GridCells; ++i) {
        const int32_t cell = n ? int32_t(i % (n + 1)) - 1 : -1;
        std::memcpy(&bytes[cellsAt + size_t(i) * 4], &cell, 4);
    }
    bytes.append(reinterpret_cast<const char*>(stats), sizeof(stats));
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
    // The buffers and the two terrains are kept from input to input: a
    // cache with its grids is 1.5 MB, and fresh pages for it every time
    // cost more than the reading. Clearing a terrain is what its
    // destructor does.
    static std::string input;
    ASAN_UNPOISON_MEMORY_REGION(input.data(), input.capacity() + 1);
    if (data[0] & 1)
        WithGrids(data + 1, size - 1, input);
    else
        input.assign(reinterpret_cast<const char*>(data + 1), size - 1);
    // A read past the input still faults, as in a buffer of its own size.
    ASAN_POISON_MEMORY_REGION(input.data() + input.size(), input.capacity() + 1 - input.size());
    const int meshes = g_MeshRegistry.Count();
    static Terrain t(nullptr);
    static Terrain again(nullptr);
    if (!t.ParseSegmentCache(reinterpret_cast<const uint8_t*>(input.data()), input.size())) {
        Check(!t.HasSegments() && t.segmentRects.empty() && t.heightGrid.empty() && t.cellSegmentGrid.empty(),
              "a refused cache left lists behind");
    } else {
        CheckTaken(t);
        std::string stored;
        Check(t.BuildSegmentCacheBytes(&stored), "a taken cache cannot be stored");
        Check(again.ParseSegmentCache(reinterpret_cast<const uint8_t*>(stored.data()), stored.size()),
              "a stored cache does not read back");
        std::string twice;
        Check(again.BuildSegmentCacheBytes(&twice) && twice == stored, "a cache stores differently twice");
    }
    t.Clear();
    again.Clear();
    Check(g_MeshRegistry.Count() == meshes, "mesh records left behind");
    return 0;
}
