// Laying out the terrain collision grid and looking cells up.
#include "physics/quad_grid.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/math/overlap.h"
#include "physics/collision_build.h"

namespace {

// Grids larger than this are refused (a land far too big for its triangles).
constexpr int64_t kMaxCells = int64_t(1) << 22;

// Brings a coordinate into int32 range before the cast, which would be undefined for a value too
// large: 3e9 becomes 2147483647, and NaN becomes the minimum. The result is 64-bit so callers can
// add and subtract cell sizes without overflow.
int64_t ClampToInt32(double v) {
    if (!(v == v)) return std::numeric_limits<int32_t>::min();
    return static_cast<int64_t>(std::max<double>(std::numeric_limits<int32_t>::min(),
                                                 std::min<double>(std::numeric_limits<int32_t>::max(), v)));
}

// Keeps the source order and drops triangles with an index out of range or a normal that is not
// finite. Build and the cache comparison in LoadOrBuild both use it, so they filter a land in the
// same way.
std::vector<Triangle> UsableTriangles(const std::vector<Vector3>& positions, const std::vector<uint16_t>& indices) {
    std::vector<Triangle> triangles;
    triangles.reserve(indices.size() / 3);
    // An incomplete group at the end is ignored: 7 indices give two triangles.
    for (size_t k = 0; k + 2 < indices.size(); k += 3) {
        const uint16_t a = indices[k], b = indices[k + 1], c = indices[k + 2];
        if (a >= positions.size() || b >= positions.size() || c >= positions.size()) continue;
        const Triangle t(positions[a], positions[b], positions[c]);
        if (std::isfinite(t.normal.x) && std::isfinite(t.normal.y) && std::isfinite(t.normal.z))
            triangles.push_back(t);
    }
    return triangles;
}

// The tolerance has a fixed part and one that grows with the coordinate of b: 0.00002 at 0, about
// 0.00102 at 1000.
bool Near(const Vector3& a, const Vector3& b) {
    auto close = [](float x, float y) { return std::fabs(x - y) <= 0.00002f + 1e-6f * std::fabs(y); };
    return close(a.x, b.x) && close(a.y, b.y) && close(a.z, b.z);
}

}  // namespace

// Finds the grid line at or below v, where lines lie at -start plus multiples of size. With start
// 3 and size 10 the lines include -13, -3 and 7, so 12 gives 7 and -5 gives -13. A size of zero or
// less returns v unchanged and avoids dividing by zero.
int32_t QuadGrid::Snap(int64_t v, int32_t start, int32_t size) {
    if (size <= 0) return static_cast<int32_t>(v);
    int64_t k;
    // The % operator truncates toward zero, so values below -start need their own branch to round
    // down. For -5 above, r is 2 and the result is -5 + 2 - 10 = -13.
    if (v < -int64_t(start)) {
        const int64_t r = (-(v + start)) % size;
        k = r == 0 ? v : v + r - size;
    } else {
        k = v - (v + start) % size;
    }
    // The result is never above v, so only the lower end can leave the int32 range.
    return static_cast<int32_t>(std::max<int64_t>(std::numeric_limits<int32_t>::min(), k));
}

void QuadGrid::Clear() {
    cellWidth = cellHeight = 0;
    startX = startY = 0;
    land = CollisionMesh();
    cells.clear();
}

// Every refusal happens before the first member is written, so a false return leaves the grid as
// it was. The cells are not cleared here; LoadOrBuild does that before calling.
bool QuadGrid::Build(const std::vector<Vector3>& positions, const std::vector<uint16_t>& indices,
                     const std::string& name, float minX, float minY, float maxX, float maxY) {
    const std::vector<Triangle> triangles = UsableTriangles(positions, indices);
    if (triangles.empty()) return false;
    if (!std::isfinite(minX) || !std::isfinite(minY) || !std::isfinite(maxX) || !std::isfinite(maxY)) return false;
    // Minimums round down and maximums up, so the whole-unit rectangle covers the given bounds.
    const int64_t x0 = ClampToInt32(std::floor(minX)), y0 = ClampToInt32(std::floor(minY));
    const int64_t x1 = ClampToInt32(std::ceil(maxX)), y1 = ClampToInt32(std::ceil(maxY));
    const int64_t w = x1 - x0, h = y1 - y0;
    if (w <= 0 || h <= 0) return false;

    CollisionMesh welded;
    WeldTriangles(triangles, &welded);

    const int64_t n = static_cast<int64_t>(triangles.size());
    // The average area per triangle, which sets the cell area, while q carries the land's
    // proportions into the cell. A 200 x 100 land with 200 triangles has g = 100 and q = 2, giving
    // cells of 14 x 7.
    const int64_t g = static_cast<int64_t>(std::floor(double(w * h) / double(n) + 0.5));
    const double q = double(w) / double(h);
    // Cells at least one unit wide: a land denser than two triangles per
    // square unit still gets a grid (a few triangles per cell).
    const int64_t cw = std::max<int64_t>(1, static_cast<int64_t>(std::floor(std::sqrt(double(g) * q) + 0.5)));
    const int64_t ch = std::max<int64_t>(1, static_cast<int64_t>(std::floor(std::sqrt(double(g) / q) + 0.5)));
    // Rounds up so a partial cell still covers the far edge: 200 units in cells of 14 need 15
    // columns.
    const int64_t columns = (w + cw - 1) / cw, rows = (h + ch - 1) / ch;
    if (cw > std::numeric_limits<int32_t>::max() || ch > std::numeric_limits<int32_t>::max() ||
        columns * rows > kMaxCells)
        return false;

    land = std::move(welded);
    cellWidth = static_cast<int32_t>(cw);
    cellHeight = static_cast<int32_t>(ch);
    startX = static_cast<int32_t>(std::llabs(x0 % cw));
    startY = static_cast<int32_t>(std::llabs(y0 % ch));
    // Maps column and row to a cell list by i * rows + j without a lookup per triangle. It relies
    // on map entries keeping their address while later keys are inserted. Cells that no triangle
    // touches still get an empty list.
    std::vector<CellList*> grid(static_cast<size_t>(columns * rows));
    for (int64_t i = 0; i < columns; ++i)
        for (int64_t j = 0; j < rows; ++j)
            grid[size_t(i * rows + j)] =
                &cells[CellKey{static_cast<int32_t>(x0 + i * cw), static_cast<int32_t>(y0 + j * ch)}];

    // Each triangle tries only the cells its bounding rectangle reaches
    // (one more on every side for touching edges); triangles go in in
    // index order, so every list is in the order a full scan would give.
    for (size_t k = 0; k + 2 < land.indices.size(); k += 3) {
        const Vector3& a = land.vertices[land.indices[k]];
        const Vector3& b = land.vertices[land.indices[k + 1]];
        const Vector3& c = land.vertices[land.indices[k + 2]];
        const double lx = std::min({a.x, b.x, c.x}), hx = std::max({a.x, b.x, c.x});
        const double ly = std::min({a.y, b.y, c.y}), hy = std::max({a.y, b.y, c.y});
        // Column of the triangle's low edge, less one, kept inside the grid. With x0 = -20, cw =
        // 10 and lx = 5 the column is 2, so the search starts at 1.
        const int64_t i0 = std::max<int64_t>(0, int64_t(std::floor((lx - double(x0)) / double(cw))) - 1);
        const int64_t i1 = std::min<int64_t>(columns - 1, int64_t(std::floor((hx - double(x0)) / double(cw))) + 1);
        const int64_t j0 = std::max<int64_t>(0, int64_t(std::floor((ly - double(y0)) / double(ch))) - 1);
        const int64_t j1 = std::min<int64_t>(rows - 1, int64_t(std::floor((hy - double(y0)) / double(ch))) + 1);
        for (int64_t i = i0; i <= i1; ++i)
            for (int64_t j = j0; j <= j1; ++j) {
                const float rectMin[2] = {float(x0 + i * cw), float(y0 + j * ch)};
                const float rectMax[2] = {float(x0 + i * cw + cw), float(y0 + j * ch + ch)};
                // The index range is only an estimate from the bounding rectangle; this test
                // decides whether the triangle really reaches the cell.
                if (TestTriangleRect2D(rectMin, rectMax, a, b, c))
                    grid[size_t(i * rows + j)]->push_back(
                        CellTriangle{static_cast<int32_t>(k), static_cast<int32_t>(k / 3)});
            }
    }
    // The result is ignored because the grid in memory is complete even when the cache cannot be
    // written.
    WriteCache(name);
    return true;
}

bool QuadGrid::LoadOrBuild(const std::vector<Vector3>& positions, const std::vector<uint16_t>& indices,
                           const std::string& name, float minX, float minY, float maxX, float maxY) {
    Clear();
    if (LoadCache(name)) {
        // A stored grid of another land under the same name is stale.
        const std::vector<Triangle> triangles = UsableTriangles(positions, indices);
        // Matching counts are checked first, which also keeps the index reads below inside the
        // stored list. The corners are then compared in order, so the same triangles in another
        // order cause a rebuild.
        bool same = triangles.size() * 3 == land.indices.size();
        for (size_t t = 0; same && t < triangles.size(); ++t)
            same = Near(land.vertices[land.indices[3 * t]], triangles[t].p0) &&
                   Near(land.vertices[land.indices[3 * t + 1]], triangles[t].p1) &&
                   Near(land.vertices[land.indices[3 * t + 2]], triangles[t].p2);
        if (same) return true;
        // Build adds to the existing cells, so the stale ones must go first.
        Clear();
    }
    return Build(positions, indices, name, minX, minY, maxX, maxY);
}

// Null means the key has no cell, while an empty list means the cell exists without triangles.
const CellList* QuadGrid::FindCell(const CellKey& key) const {
    const auto it = cells.find(key);
    return it == cells.end() ? nullptr : &it->second;
}

CellKey QuadGrid::KeyAt(float x, float y) const {
    return CellKey{Snap(ClampToInt32(std::floor(x)), startX, cellWidth),
                   Snap(ClampToInt32(std::floor(y)), startY, cellHeight)};
}

void QuadGrid::GatherCells(float x, float y, float radius, std::vector<const CellList*>& out) const {
    const int32_t kx = Snap(ClampToInt32(std::trunc(x)), startX, cellWidth);
    const int32_t ky = Snap(ClampToInt32(std::trunc(y)), startY, cellHeight);
    const double fx = x, fy = y;
    // These four flags tell whether the radius reaches past each side of the cell. The comparison
    // is strict, so merely touching a side does not bring in the neighbour.
    const bool lowY = radius > std::fabs(fy - ky);
    const bool lowX = radius > std::fabs(fx - kx);
    const bool highY = radius > std::fabs(double(ky) + cellHeight - fy);
    const bool highX = radius > std::fabs(double(kx) + cellWidth - fx);
    // Neighbours outside the int32 range or missing from the grid are added as null, so readers of
    // out must skip nulls.
    auto add = [&](int64_t cx, int64_t cy) {
        if (cx < std::numeric_limits<int32_t>::min() || cx > std::numeric_limits<int32_t>::max() ||
            cy < std::numeric_limits<int32_t>::min() || cy > std::numeric_limits<int32_t>::max()) {
            out.push_back(nullptr);
            return;
        }
        out.push_back(FindCell(CellKey{static_cast<int32_t>(cx), static_cast<int32_t>(cy)}));
    };
    const int64_t w = cellWidth, h = cellHeight;
    add(kx, ky);
    if (lowY) add(kx, ky - h);
    if (lowX) add(kx - w, ky);
    if (highY) add(kx, ky + h);
    if (highX) {
        add(kx + w, ky);
        if (lowY) add(kx + w, ky - h);
    }
    // A diagonal neighbour is added when both its sides are reached, even if the circle misses the
    // corner. In a cell from 0 to 10, point (2, 3) with radius 3.5 passes both low sides and adds
    // this cell, although the corner is about 3.6 away.
    if (lowX && lowY) add(kx - w, ky - h);
    if (highX && highY) add(kx + w, ky + h);
    if (lowX && highY) add(kx - w, ky + h);
}

// A triangle crossing cell borders is listed in several cells, so its offset is looked up in out
// before it is added. Because out is not cleared, entries from earlier calls also count as
// present, and the search grows with its length.
void QuadGrid::GatherTriangles(float x, float y, float radius, std::vector<CellTriangle>& out) const {
    std::vector<const CellList*> gathered;
    GatherCells(x, y, radius, gathered);
    for (const CellList* cell : gathered) {
        if (!cell) continue;
        for (const CellTriangle& t : *cell) {
            bool present = false;
            for (const CellTriangle& o : out)
                if (o.offset == t.offset) {
                    present = true;
                    break;
                }
            if (!present) out.push_back(t);
        }
    }
}
