// A* over the navigation grid's eight neighbours, with a binary heap whose
// tie rules decide which of equally good paths is found: bots of one level
// must take the same ways every time.
#include <cstdlib>
#include <cstring>

#include "ai/nav_grid.h"

namespace {

// Directions as (column step, row step) back to the parent: 1 (+1, -1),
// 2 (0, -1), 3 (-1, -1), 4 (+1, 0), 6 (-1, 0), 7 (+1, +1), 8 (0, +1),
// 9 (-1, +1).
struct Step {
    int dc, dr;
};
constexpr Step kBack[10] = {{0, 0}, {1, -1}, {0, -1}, {-1, -1}, {1, 0}, {0, 0}, {-1, 0}, {1, 1}, {0, 1}, {-1, 1}};

constexpr size_t kReservedHeap = 100;

}  // namespace

void NavGrid::HeapSiftDown() {
    const size_t count = openHeap.size() - 1;
    size_t v = 1;
    for (;;) {
        const size_t u = v;
        const int32_t fu = nodes[static_cast<size_t>(openHeap[u])].f;
        if (2 * u + 1 <= count) {
            // Between equal costs the child goes up, and the second child
            // before the first.
            if (fu >= nodes[static_cast<size_t>(openHeap[2 * u])].f) v = 2 * u;
            if (nodes[static_cast<size_t>(openHeap[v])].f >= nodes[static_cast<size_t>(openHeap[2 * u + 1])].f)
                v = 2 * u + 1;
        } else if (2 * u <= count) {
            if (fu >= nodes[static_cast<size_t>(openHeap[2 * u])].f) v = 2 * u;
        }
        if (u == v) return;
        std::swap(openHeap[u], openHeap[v]);
    }
}

void NavGrid::HeapSiftUp(size_t index) {
    while (index >= 2) {
        const size_t parent = index / 2;
        if (nodes[static_cast<size_t>(openHeap[parent])].f < nodes[static_cast<size_t>(openHeap[index])].f) return;
        std::swap(openHeap[parent], openHeap[index]);
        index = parent;
    }
}

void NavGrid::Relax(int from, int column, int row, int climb, bool diagonal, uint8_t directionBack, int goalColumn,
                    int goalRow) {
    const int n = column + row * columns;
    NavNode& node = nodes[static_cast<size_t>(n)];
    if (node.closed) return;
    const int32_t g = nodes[static_cast<size_t>(from)].g +
                      (extraCost[static_cast<size_t>(n)] + climb + 1) * (diagonal ? kDiagonalStepCost : kStraightStepCost);
    const bool reachedBefore = node.g > 0;
    if (reachedBefore && g >= node.g) return;
    node.g = g;
    // Expanded cells lie within the give-up distance of the goal, so the
    // estimate stays small.
    node.f = (std::abs(column - goalColumn) + std::abs(row - goalRow)) * kStraightStepCost + g;
    node.parentDirection = directionBack;
    size_t at = openHeap.size();
    if (reachedBefore) {
        for (size_t i = 1; i < openHeap.size(); ++i)
            if (openHeap[i] == n) {
                at = i;
                break;
            }
    }
    if (at == openHeap.size()) openHeap.push_back(n);
    HeapSiftUp(at);
}

void NavGrid::WalkBack(int reached, int start) {
    // Costs fall strictly along parents, so the walk ends at the start; the
    // bound only guards against a broken record.
    int cell = reached;
    int lastDirection = -1;
    for (int guard = CellCount(); cell != start && guard > 0; --guard) {
        const int direction = nodes[static_cast<size_t>(cell)].parentDirection;
        if (direction <= 0 || direction > 9 || direction == 5) return;
        if (direction != lastDirection) path.push_back(cell);
        lastDirection = direction;
        const int column = cell % columns + kBack[direction].dc;
        const int row = cell / columns + kBack[direction].dr;
        if (!CellInGrid(column, row)) return;
        cell = column + row * columns;
    }
}

bool NavGrid::FindPath(int startCell, int goalCell, bool nearGoal) {
    path.clear();
    openHeap.clear();
    if (!IndexInGrid(startCell)) return false;
    openHeap.reserve(kReservedHeap);
    openHeap.push_back(0);
    std::memset(nodes.data(), 0, nodes.size() * sizeof(NavNode));
    openHeap.push_back(startCell);
    // The goal may lie off the grid: only its column and row are used.
    const int goalColumn = goalCell % columns;
    const int goalRow = goalCell / columns;

    while (openHeap.size() > 1) {
        const int d = openHeap[1];
        nodes[static_cast<size_t>(d)].closed = 1;
        const int column = d % columns;
        const int row = d / columns;
        const int64_t m = std::llabs(int64_t{column} - goalColumn) + std::llabs(int64_t{row} - goalRow);
        if (m > kGiveUpDistance) return false;
        if (nearGoal ? m < kNearDistance : d == goalCell) {
            WalkBack(d, startCell);
            return true;
        }
        openHeap[1] = openHeap.back();
        openHeap.pop_back();
        if (openHeap.size() > 2) HeapSiftDown();

        const int here = Height(column, row);
        // The climb onto a neighbour; -1 when it is off the grid.
        auto climbTo = [&](int c, int r) { return CellInGrid(c, r) ? std::max(0, Height(c, r) - here) : -1; };
        auto open = [](int climb) { return climb >= 0 && climb <= kMaxClimb; };
        const int east = climbTo(column + 1, row);
        const int west = climbTo(column - 1, row);
        const int north = climbTo(column, row + 1);
        const int south = climbTo(column, row - 1);
        if (open(east)) Relax(d, column + 1, row, east, false, 6, goalColumn, goalRow);
        if (open(west)) Relax(d, column - 1, row, west, false, 4, goalColumn, goalRow);
        if (open(north)) Relax(d, column, row + 1, north, false, 2, goalColumn, goalRow);
        if (open(south)) Relax(d, column, row - 1, south, false, 8, goalColumn, goalRow);
        // A diagonal step needs both straight cells beside it open.
        struct Diagonal {
            int dc, dr;
            bool besideOpen;
            uint8_t back;
        } const diagonals[4] = {{-1, 1, open(west) && open(north), 1},
                                {1, 1, open(east) && open(north), 3},
                                {-1, -1, open(west) && open(south), 7},
                                {1, -1, open(east) && open(south), 9}};
        for (const Diagonal& k : diagonals) {
            if (!k.besideOpen) continue;
            const int climb = climbTo(column + k.dc, row + k.dr);
            if (open(climb)) Relax(d, column + k.dc, row + k.dr, climb, true, k.back, goalColumn, goalRow);
        }
    }
    return false;
}
