#pragma once
// The terrain's collision grid: the land's welded triangles and a map of
// cells about one triangle's area each, listing the triangles that overlap
// them, so that a point finds its ground triangles in constant time. Built
// once per terrain file and stored as gen\terrain\collision\<name>.quad.
// Built or loaded while the terrain loads; read-only afterwards, so any
// thread may look things up.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/math/primitives.h"

// A cell's minimum corner; ordered by x, then y.
struct CellKey {
    int32_t x = 0;
    int32_t y = 0;
    bool operator<(const CellKey& o) const { return x != o.x ? x < o.x : y < o.y; }
    bool operator==(const CellKey& o) const { return x == o.x && y == o.y; }
};

struct CellTriangle {
    int32_t offset = 0;  // into land.indices
    int32_t number = 0;  // offset / 3: its normal
};

using CellList = std::vector<CellTriangle>;

class QuadGrid {
public:
    QuadGrid() = default;
    ~QuadGrid() { Clear(); }
    QuadGrid(const QuadGrid&) = delete;
    QuadGrid& operator=(const QuadGrid&) = delete;

    // The grid of the land shape (positions and 16-bit indices) over the
    // bounds, stored under name; false when no triangle has a finite normal
    // or the bounds have no area. The caller clears the grid first.
    bool Build(const std::vector<Vector3>& positions, const std::vector<uint16_t>& indices, const std::string& name,
               float minX, float minY, float maxX, float maxY);
    // Reads the stored grid; false, leaving the grid empty, when the file is
    // missing or damaged.
    bool LoadCache(const std::string& name);
    // Stores the grid, creating the folder when missing; false on failure.
    bool WriteCache(const std::string& name) const;
    // The terrain's way in: the stored grid when it is sound and holds the
    // triangles of this shape, else a fresh build (stored for next time).
    bool LoadOrBuild(const std::vector<Vector3>& positions, const std::vector<uint16_t>& indices,
                     const std::string& name, float minX, float minY, float maxX, float maxY);
    void Clear();

    const CellList* FindCell(const CellKey& key) const;
    // The cell key of a point, each coordinate rounded down then snapped.
    CellKey KeyAt(float x, float y) const;
    // The terrain's name for it.
    CellKey GetCellKey(float x, float y) const { return KeyAt(x, y); }
    // The cell of the point (coordinates truncated toward zero) and the
    // neighbours the radius reaches; null for an absent cell.
    void GatherCells(float x, float y, float radius, std::vector<const CellList*>& out) const;
    // The triangles of the gathered cells, each offset once (entries already
    // in out count as present).
    void GatherTriangles(float x, float y, float radius, std::vector<CellTriangle>& out) const;
    // Debug drawing of the gathered triangles (see collision_debug_draw.h).
    void DrawDebug(float x, float y, float radius) const;

    // The largest key k <= v with (k + start) mod size = 0.
    static int32_t Snap(int64_t v, int32_t start, int32_t size);

    CollisionMesh land;  // world space
    int32_t cellWidth = 0;
    int32_t cellHeight = 0;
    int32_t startX = 0;
    int32_t startY = 0;
    std::map<CellKey, CellList> cells;
};

// gen\terrain\collision\<name>.quad, with the name made safe as a file name.
std::string QuadCacheFile(const std::string& name);
// The text of a .quad cache into an empty grid; false at the first thing
// that does not fit (the grid is then partly filled: clear it).
bool ParseQuadCache(const std::string& text, QuadGrid* grid);
// The text WriteCache stores.
std::string FormatQuadCache(const QuadGrid& grid);
