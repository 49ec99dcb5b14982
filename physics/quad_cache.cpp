// The .quad cache of the terrain collision grid.
#include <cmath>

#include "physics/cache_text.h"
#include "physics/quad_grid.h"

// Stores a terrain grid as text and reads it back so that it need not be rebuilt. FormatQuadCache
// writes cell size, start offsets, land mesh and cells in a fixed order, and ParseQuadCache reads
// them by position, skipping the keys without checking their names. A change to the order
// therefore has to be made in both. LoadCache clears the grid when parsing fails, because the
// parser fills it as it goes.
std::string QuadCacheFile(const std::string& name) {
    return "gen\\terrain\\collision\\" + SanitizeCacheFileName(name) + ".quad";
}

bool QuadGrid::WriteCache(const std::string& name) const {
    return WriteCacheFile(QuadCacheFile(name), FormatQuadCache(*this));
}

std::string FormatQuadCache(const QuadGrid& grid) {
    const CollisionMesh& land = grid.land;
    const int32_t cellWidth = grid.cellWidth, cellHeight = grid.cellHeight, startX = grid.startX, startY = grid.startY;
    const auto& cells = grid.cells;
    CacheTextWriter w;
    w.Key("//Dimensions_of_Quads");
    w.Int(cellWidth);
    w.Space();
    w.Int(cellHeight);
    w.Newline();
    w.Newline();
    w.Key("//Start_of_Quads");
    w.Int(startX);
    w.Space();
    w.Int(startY);
    w.Newline();
    w.Newline();
    w.IntList("//Land_Indicies", land.indices);
    w.VectorList("//Land_Verticies", land.vertices);
    w.VectorList("//Land_Normals", land.normals);
    w.Newline();
    w.CountKey("//Number_of_Quads", cells.size());
    for (const auto& cell : cells) {
        w.Key("//Quad_Indicies");
        w.Int(cell.first.x);
        w.Space();
        w.Int(cell.first.y);
        w.Newline();
        // Counts entries, not numbers: each entry is written as two integers, offset and number.
        w.CountKey("//Quad_Triangles", cell.second.size());
        for (size_t i = 0; i < cell.second.size(); ++i) {
            if (i) w.Space();
            w.Int(cell.second[i].offset);
            w.Space();
            w.Int(cell.second[i].number);
        }
        if (!cell.second.empty()) w.Newline();
    }
    return w.Text();
}

namespace {

bool ReadVectors(CacheTokenReader& r, std::vector<Vector3>* out) {
    size_t count = 0;
    if (!r.SkipKey() || !r.ReadCount(3, kMaxCacheListCount, &count)) return false;
    out->resize(count);
    for (size_t i = 0; i < count; ++i)
        if (!r.ReadVector(&(*out)[i])) return false;
    return true;
}

}  // namespace

// Expects a grid without cells, since the order check below compares against whatever is already
// stored. On false the grid may be partly filled.
bool ParseQuadCache(const std::string& text, QuadGrid* grid) {
    CacheTokenReader r(text);
    int32_t cw = 0, ch = 0, sx = 0, sy = 0;
    // Cell sizes must be positive because Snap divides by them.
    if (!r.SkipKey() || !r.ReadInt32(&cw) || !r.ReadInt32(&ch) || cw <= 0 || ch <= 0) return false;
    if (!r.SkipKey() || !r.ReadInt32(&sx) || !r.ReadInt32(&sy) || sx < 0 || sx >= cw || sy < 0 || sy >= ch)
        return false;
    CollisionMesh& land = grid->land;
    size_t count = 0;
    if (!r.SkipKey() || !r.ReadCount(1, kMaxCacheListCount, &count) || count == 0 || count % 3 != 0) return false;
    land.indices.resize(count);
    for (size_t i = 0; i < count; ++i) {
        int32_t v = 0;
        if (!r.ReadInt32(&v) || v < 0) return false;
        land.indices[i] = v;
    }
    if (!ReadVectors(r, &land.vertices) || !ReadVectors(r, &land.normals)) return false;
    // One normal per triangle: 6 indices require exactly 2 normals.
    if (land.normals.size() != count / 3) return false;
    // The indices come before the vertices in the text, so their upper bound can be checked only
    // now.
    for (int v : land.indices)
        if (size_t(v) >= land.vertices.size()) return false;
    grid->cellWidth = cw;
    grid->cellHeight = ch;
    grid->startX = sx;
    grid->startY = sy;

    size_t cellCount = 0;
    if (!r.SkipKey() || !r.ReadCount(3, kMaxCacheListCount, &cellCount)) return false;
    for (size_t c = 0; c < cellCount; ++c) {
        CellKey key;
        size_t entries = 0;
        if (!r.SkipKey() || !r.ReadInt32(&key.x) || !r.ReadInt32(&key.y)) return false;
        // Keys on the grid, each once, in ascending order.
        if (QuadGrid::Snap(key.x, sx, cw) != key.x || QuadGrid::Snap(key.y, sy, ch) != key.y) return false;
        // Comparing with the last stored key rejects duplicates as well as keys out of order.
        if (!grid->cells.empty() && !(grid->cells.rbegin()->first < key)) return false;
        if (!r.SkipKey() || !r.ReadCount(2, kMaxCacheListCount, &entries)) return false;
        CellList& list = grid->cells[key];
        list.resize(entries);
        // An offset is the triangle's first position in the index list and number is its ordinal,
        // so offset 6 goes with number 2, while offset 7 is rejected. The offset must also lie
        // inside the index list.
        for (CellTriangle& t : list)
            if (!r.ReadInt32(&t.offset) || !r.ReadInt32(&t.number) || t.offset < 0 || t.offset % 3 != 0 ||
                size_t(t.offset) >= count || t.number != t.offset / 3)
                return false;
    }
    return true;
}

bool QuadGrid::LoadCache(const std::string& name) {
    std::string text;
    if (!ReadCacheFile(QuadCacheFile(name), &text)) return false;
    if (!ParseQuadCache(text, this)) {
        Clear();
        return false;
    }
    return true;
}
