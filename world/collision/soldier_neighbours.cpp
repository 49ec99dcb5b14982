/*
 * Files soldiers by list index into square grid cells and reads back the cells around a point.
 * Build must run before Gather and again whenever the list or the sphere centres change, since the
 * cells hold indices, not soldiers. Both go through Cell and Key, so they agree on where a
 * position belongs.
 */
#include "world/collision/soldier_neighbours.h"

#include <algorithm>
#include <cmath>

#include "world/soldier.h"

namespace {
// Cells beyond this many a side are not walked one by one: the search then
// reads every cell (a soldier thrown very far in one step).
constexpr int32_t kMaxCellSpan = 64;
}  // namespace

int32_t SoldierNeighbours::Cell(float v) const {
    const float c = std::floor(v / cellSize);
    // Written negated so that NaN also lands here; casting NaN or an out-of-range float to int32_t
    // is undefined.
    if (!(c > -1e9f)) return -1000000000;
    if (!(c < 1e9f)) return 1000000000;
    return static_cast<int32_t>(c);
}

void SoldierNeighbours::Build(const std::vector<Soldier*>& soldiers) {
    cells.clear();
    largestRadius = 0.0f;
    // One infinite radius would otherwise make the cells infinitely wide.
    for (const Soldier* s : soldiers)
        if (std::isfinite(s->collision.sphereRadius)) largestRadius = std::max(largestRadius, s->collision.sphereRadius);
    cellSize = std::max(1.0f, 2.0f * largestRadius);
    for (size_t i = 0; i < soldiers.size(); ++i) {
        const Vector3& c = soldiers[i]->collision.sphereCentre;
        cells[Key(Cell(c.x), Cell(c.y))].push_back(static_cast<int>(i));
    }
}

void SoldierNeighbours::Gather(float x, float y, float radius, std::vector<int>* out) const {
    out->clear();
    if (!std::isfinite(radius) || radius < 0.0f) radius = 0.0f;
    const int32_t x0 = Cell(x - radius), x1 = Cell(x + radius);
    const int32_t y0 = Cell(y - radius), y1 = Cell(y + radius);
    const bool finite = std::isfinite(x) && std::isfinite(y);
    if (!finite || static_cast<int64_t>(x1) - x0 > kMaxCellSpan || static_cast<int64_t>(y1) - y0 > kMaxCellSpan) {
        for (const auto& cell : cells) out->insert(out->end(), cell.second.begin(), cell.second.end());
    } else {
        for (int32_t cx = x0; cx <= x1; ++cx)
            for (int32_t cy = y0; cy <= y1; ++cy) {
                const auto found = cells.find(Key(cx, cy));
                if (found != cells.end()) out->insert(out->end(), found->second.begin(), found->second.end());
            }
    }
    // Hash map order is arbitrary; sorting lets the soldier pass separate neighbours in list
    // order.
    std::sort(out->begin(), out->end());
}
