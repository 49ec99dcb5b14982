/*
 * Turns text drawings into navigation grids and checks paths found on them without using the
 * search itself. DrawNavMap fills the height and extra cost of each cell and returns the marked
 * start and goal. ExpandPath then turns the corners of a path into single cells, and WalkIsLegal
 * replays those cells one step at a time, adding up the cost. All three share the cell index
 * column + row * columns.
 */
#include "ai/nav_test_support.h"

#include <algorithm>
#include <cstdlib>

NavMap DrawNavMap(NavGrid& grid, const std::vector<std::string>& rows) {
    NavMap map;
    const int rowCount = static_cast<int>(rows.size());
    // The first string sets the width, so no later string may be shorter.
    const int columnCount = rows.empty() ? 0 : static_cast<int>(rows[0].size());
    grid.SetWorld(nullptr, nullptr);
    grid.Build(rowCount, columnCount, NavGrid::kCellSize);
    for (int line = 0; line < rowCount; ++line) {
        const int row = rowCount - 1 - line;
        for (int column = 0; column < columnCount; ++column) {
            const char c = rows[static_cast<size_t>(line)][static_cast<size_t>(column)];
            const size_t i = static_cast<size_t>(column + row * columnCount);
            int16_t h = 0;
            uint8_t extra = 0;
            if (c >= '0' && c <= '9') h = static_cast<int16_t>(c - '0');
            if (c == '#' || c == 's' || c == 'g') h = NavGrid::kNoGroundHeight;
            if (c == '~') extra = NavGrid::kSteepExtraCost;
            if (c == 'S' || c == 's') map.start = static_cast<int>(i);
            if (c == 'G' || c == 'g') map.goal = static_cast<int>(i);
            grid.heights[i] = h;
            grid.extraCost[i] = extra;
        }
    }
    return map;
}

std::vector<int> ExpandPath(const NavGrid& grid, int start, const std::vector<int32_t>& path, bool* ok) {
    *ok = true;
    std::vector<int> cells;
    int at = start;
    // The path comes goal first: walk its corners from the back.
    for (auto it = path.rbegin(); it != path.rend(); ++it) {
        const int dc = *it % grid.columns - at % grid.columns;
        const int dr = *it / grid.columns - at / grid.columns;
        if (dc != 0 && dr != 0 && std::abs(dc) != std::abs(dr)) {
            *ok = false;
            return {};
        }
        // A corner equal to the current cell gives n = 0 and adds nothing. With 4 columns, going
        // from cell 0 to corner 10 gives dc = dr = 2, so two steps of 1 + 4 add cells 5 and 10.
        const int n = std::max(std::abs(dc), std::abs(dr));
        const int sc = (dc > 0) - (dc < 0), sr = (dr > 0) - (dr < 0);
        for (int k = 0; k < n; ++k) {
            at += sc + sr * grid.columns;
            cells.push_back(at);
        }
    }
    return cells;
}

bool WalkIsLegal(const NavGrid& grid, int start, const std::vector<int>& cells, int* cost, std::string* why) {
    *cost = 0;
    int at = start;
    auto in = [&](int c, int r) { return c >= 0 && r >= 0 && c < grid.columns && r < grid.rows; };
    auto h = [&](int c, int r) { return static_cast<int>(grid.heights[static_cast<size_t>(c + r * grid.columns)]); };
    for (int next : cells) {
        const int c0 = at % grid.columns, r0 = at / grid.columns;
        const int c1 = next % grid.columns, r1 = next / grid.columns;
        const int dc = c1 - c0, dr = r1 - r0;
        // Columns and rows are compared because neighbouring indices can wrap: with 4 columns, 3
        // to 4 is dc = -3, dr = 1. This also has to come before the heights are read.
        if (!in(c1, r1) || std::abs(dc) > 1 || std::abs(dr) > 1 || (dc == 0 && dr == 0)) {
            *why = "step " + std::to_string(at) + " -> " + std::to_string(next) + " is no neighbour step";
            return false;
        }
        // Descending counts as a climb of 0, so it is allowed from any height and adds no cost.
        const int climb = std::max(0, h(c1, r1) - h(c0, r0));
        if (climb > NavGrid::kMaxClimb) {
            *why = "step onto " + std::to_string(next) + " climbs " + std::to_string(climb);
            return false;
        }
        const bool diagonal = dc != 0 && dr != 0;
        if (diagonal) {
            // Both side cells are measured from the cell being left, not against the cell being
            // entered.
            const bool sideC = in(c1, r0) && h(c1, r0) - h(c0, r0) <= NavGrid::kMaxClimb;
            const bool sideR = in(c0, r1) && h(c0, r1) - h(c0, r0) <= NavGrid::kMaxClimb;
            if (!sideC || !sideR) {
                *why = "diagonal step onto " + std::to_string(next) + " cuts a blocked corner";
                return false;
            }
        }
        *cost += (grid.extraCost[static_cast<size_t>(next)] + climb + 1) *
                 (diagonal ? NavGrid::kDiagonalStepCost : NavGrid::kStraightStepCost);
        at = next;
    }
    return true;
}
