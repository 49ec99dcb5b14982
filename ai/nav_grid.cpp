// The navigation grid: heights sampled from the ground, the cell
// conventions, and the straight-line walkability test.
#include "ai/nav_grid.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "ai/bot_grid_level.h"

namespace {

// A level's bounds come from its terrain model; a grid beyond this many
// cells (a level 10 km across) is refused rather than allocated, and every
// search clears all of them.
constexpr int64_t kMaxCells = int64_t{1} << 22;

// The largest steepness (corner heights apart) a cell may have without
// costing extra.
constexpr float kSteepRise = 2.0f;

// trunc(v) as an int, held inside a range an int can take: far outside any
// grid is all a cell coordinate needs to say of such a point.
int32_t TruncClamped(float v) {
    if (v != v) return 0;
    if (v < -1.0e9f) return -1000000000;
    if (v > 1.0e9f) return 1000000000;
    return static_cast<int32_t>(v);
}

// A sampled height as a whole-unit cell height: exactly 0.0 means no ground.
// Heights beyond what 16 bits hold stay at the limit (converting them would
// be undefined); a height that is not a number is no ground either.
int16_t CellHeightOf(float h) {
    if (h == 0.0f || h != h) return NavGrid::kNoGroundHeight;
    if (h <= -32768.0f) return -32768;
    if (h >= 32767.0f) return 32767;
    return static_cast<int16_t>(h);
}

}  // namespace

NavGrid::NavGrid(int rowCount, int columnCount, int size) { Size(rowCount, columnCount, size); }

void NavGrid::SetWorld(const NavGround* groundSource, const BotGridOrigin* gridOrigin) {
    ground = groundSource;
    origin = gridOrigin;
}

float NavGrid::OriginX() const { return origin ? origin->originX : 0.0f; }
float NavGrid::OriginY() const { return origin ? origin->originY : 0.0f; }

void NavGrid::Size(int rowCount, int columnCount, int size) {
    rows = rowCount;
    columns = columnCount;
    cellSize = size;
    nodes.clear();
    nodes.shrink_to_fit();
    heights.clear();
    heights.shrink_to_fit();
    extraCost.clear();
    extraCost.shrink_to_fit();
    path.clear();
    openHeap.clear();
    inverseCellSize = cellSize > 0 ? 1.0f / static_cast<float>(cellSize) : 0.0f;
    if (rows <= 0 || columns <= 0 || cellSize <= 0 || int64_t{rows} * int64_t{columns} > kMaxCells) {
        rows = columns = 0;
        return;
    }
    const size_t cells = static_cast<size_t>(rows) * static_cast<size_t>(columns);
    nodes.assign(cells, NavNode{});
    heights.assign(cells, 0);
    extraCost.assign(cells, 0);
}

void NavGrid::Build(int rowCount, int columnCount, int size) {
    Size(rowCount, columnCount, size);
    if (rows <= 0) return;
    auto sample = [this](float x, float y) { return ground ? ground->SampleHeight(x, y) : 0.0f; };
    const float half = static_cast<float>(cellSize) * 0.5f;
    const float step = static_cast<float>(cellSize);
    float y = OriginY() + half;
    for (int row = 0; row < rows; ++row, y += step) {
        float x = OriginX() + half;
        for (int column = 0; column < columns; ++column, x += step) {
            const size_t i = static_cast<size_t>(column + row * columns);
            heights[i] = CellHeightOf(sample(x, y));
            const float corners[4] = {sample(x - half, y - half), sample(x - half, y + half),
                                      sample(x + half, y - half), sample(x + half, y + half)};
            const auto [low, high] = std::minmax_element(corners, corners + 4);
            if (*high - *low > kSteepRise) extraCost[i] = kSteepExtraCost;
        }
    }
}

void NavGrid::Release() {
    nodes.clear();
    nodes.shrink_to_fit();
    openHeap.clear();
    openHeap.shrink_to_fit();
    extraCost.clear();
    extraCost.shrink_to_fit();
    heights.clear();
    heights.shrink_to_fit();
    path.clear();
    path.shrink_to_fit();
    rows = columns = 0;
}

bool NavGrid::InGrid(int* column, int* row) const { return CellInGrid(*column, *row); }

bool NavGrid::IsWalkableCells(int x1, int y1, int x2, int y2, bool absolute) const {
    // 64-bit throughout: cell coordinates of far points must not wrap.
    const int64_t ox = TruncClamped(OriginX() * inverseCellSize);
    const int64_t oy = TruncClamped(OriginY() * inverseCellSize);
    int64_t cx = int64_t{x1} - ox;
    int64_t r = int64_t{y1} - oy;
    auto inGrid = [this](int64_t c, int64_t w) { return c >= 0 && c < columns && w >= 0 && w < rows; };
    if (!inGrid(cx, r)) return false;
    int prev = Height(static_cast<int>(cx), static_cast<int>(r));
    const int64_t dx = std::llabs(int64_t{x1} - x2);
    const int64_t dy = std::llabs(int64_t{y1} - y2);
    const int sx = int64_t{x2} - ox < cx ? -1 : 1;
    const int sy = int64_t{y2} - oy < r ? -1 : 1;
    // A line that leaves the grid fails on the step that leaves it, so the
    // walk never runs longer than the grid is wide.
    auto stepPasses = [&]() {
        if (!inGrid(cx, r)) return false;
        const int h = Height(static_cast<int>(cx), static_cast<int>(r));
        const int rise = h - prev;
        if (absolute ? std::abs(rise) > kMaxClimb : rise > kMaxClimb) return false;
        prev = h;
        return true;
    };
    if (dx < dy) {
        int64_t e = 2 * dx - dy;
        for (int64_t i = 0; i < dy; ++i) {
            const bool positive = e > 0;
            if (positive) cx += sx;
            r += sy;
            if (!stepPasses()) return false;
            e += positive ? 2 * (dx - dy) : 2 * dx;
        }
        return true;
    }
    if (dx == 0) return true;
    int64_t e = 2 * dy - dx;
    for (int64_t i = 0; i < dx; ++i) {
        const bool positive = e > 0;
        cx += sx;
        if (positive) r += sy;
        if (!stepPasses()) return false;
        e += positive ? 2 * (dy - dx) : 2 * dy;
    }
    return true;
}

bool NavGrid::IsWalkable(const Vector3* from, const Vector3* to, bool absolute) const {
    return IsWalkableCells(TruncClamped(from->x * inverseCellSize), TruncClamped(from->y * inverseCellSize),
                           TruncClamped(to->x * inverseCellSize), TruncClamped(to->y * inverseCellSize), absolute);
}

int NavGrid::CellIndexAt(float x, float y) const {
    int column, row;
    CellAt(x, y, &column, &row);
    // Far points keep an index far outside the grid rather than wrapping.
    const int64_t index = int64_t{row} * columns + column;
    return static_cast<int>(std::clamp<int64_t>(index, -1000000000, 1000000000));
}

bool NavGrid::CellAt(float x, float y, int* column, int* row) const {
    *column = TruncClamped((x - OriginX()) * inverseCellSize);
    *row = TruncClamped((y - OriginY()) * inverseCellSize);
    return CellInGrid(*column, *row);
}

Vector3 NavGrid::CellPoint(int index) const {
    if (columns <= 0) return Vector3{OriginX(), OriginY(), 0.0f};
    const int64_t column = index % columns;
    const int64_t row = index / columns;
    const int64_t half = cellSize >> 1;
    return Vector3{static_cast<float>(column * cellSize + half) + OriginX(),
                   static_cast<float>(row * cellSize + half) + OriginY(), 0.0f};
}

int NavGrid::CellHeight(int index) const {
    return IndexInGrid(index) ? heights[static_cast<size_t>(index)] : kNoGroundHeight;
}
