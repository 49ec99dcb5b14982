#pragma once
// The bots' navigation grid: whole-unit ground heights on 5-unit cells over
// the terrain, a straight-line walkability test, and an A* path search over
// eight neighbours. A step of more than 2 units up between neighbouring
// cells is not walkable; steep cells cost extra.
//
// Cells: column = trunc((x - originX) / cell size), likewise the row from y;
// index = row * columns + column; a cell's point is its middle (integer half
// cell) at z = 0. Every search clears all node records and keeps its heap's
// storage from search to search.
// Threads: main thread only, under the world lock.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/math/types.h"

class NavGround;
struct BotGridOrigin;

struct NavNode {
    uint8_t closed;
    // Wider than a step needs: long detours over steep ground add up past
    // 16 bits, and a wrapped cost would pick wrong paths.
    int32_t f;
    int32_t g;
    uint8_t parentDirection;  // the step back to the parent, 1-9 without 5 (nav_path_search.cpp); 0 none
};

class NavGrid {
public:
    static constexpr int32_t kCellSize = 5;
    // A cell sampled at exactly 0.0 (no ground) gets this height, which
    // normal ground cannot climb to.
    static constexpr int16_t kNoGroundHeight = 10000;
    // The most a step may climb, in whole units.
    static constexpr int kMaxClimb = 2;
    // A steep cell (corners more than 2 units apart) costs this much more.
    static constexpr uint8_t kSteepExtraCost = 3;
    // A search gives up at a cell this far (Manhattan, in cells) from the goal.
    static constexpr int kGiveUpDistance = 30;
    // In near mode a cell closer than this (Manhattan) to the goal is reached.
    static constexpr int kNearDistance = 4;
    static constexpr int kStraightStepCost = 10;
    static constexpr int kDiagonalStepCost = 14;

    NavGrid() = default;
    // Sized without sampling heights; no caller of the game builds one this way.
    NavGrid(int rows, int columns, int cellSize);
    ~NavGrid() = default;

    // The ground heights are sampled from and the corner cell (0, 0)
    // starts at; either may be null (no ground: every height samples 0.0;
    // no origin: (0, 0)).
    void SetWorld(const NavGround* ground, const BotGridOrigin* gridOrigin);

    // Samples the ground. Rows or columns of 0 or less (or a grid too big
    // to hold) leave the grid empty: every test and search then fails.
    void Build(int rows, int columns, int cellSize);
    void Release();

    bool InGrid(int* column, int* row) const;
    // The straight line between two cells in coordinates not yet made
    // relative to the origin (x = trunc(world x / cell size)). Fails when
    // a step leaves the grid or climbs more than 2 units (with absolute:
    // also descends more than 2). The start cell is never tested.
    bool IsWalkableCells(int x1, int y1, int x2, int y2, bool absolute) const;
    bool IsWalkable(const Vector3* from, const Vector3* to, bool absolute) const;
    // A* from startCell to goalCell (the goal may lie outside the grid).
    // On success `path` holds the reached cell first, then every corner met
    // going back; the start cell is not in it.
    bool FindPath(int startCell, int goalCell, bool nearGoal);

    // --- The cell conventions every user of the grid follows -------------
    // The cell index of a world point; not clamped, so a point off the grid
    // gives an index that is off the grid too, or in a wrong row.
    int CellIndexAt(float x, float y) const;
    // The column and row of a world point, and whether they lie in the grid.
    bool CellAt(float x, float y, int* column, int* row) const;
    // The middle of a cell (integer half cell) at z = 0.
    Vector3 CellPoint(int index) const;
    bool IndexInGrid(int index) const { return index >= 0 && index < CellCount(); }
    int CellCount() const { return rows * columns; }
    // The stored height of a cell; kNoGroundHeight outside the grid.
    int CellHeight(int index) const;
    float OriginX() const;
    float OriginY() const;

    std::vector<int32_t> path;
    int32_t rows = 0;
    int32_t columns = 0;
    int32_t cellSize = kCellSize;
    float inverseCellSize = 1.0f / kCellSize;
    const NavGround* ground = nullptr;
    const BotGridOrigin* origin = nullptr;
    std::vector<int16_t> heights;
    std::vector<uint8_t> extraCost;
    // Min-heap on f: placeholder at 0, root at 1.
    std::vector<int32_t> openHeap;
    std::vector<NavNode> nodes;

private:
    void Size(int rows, int columns, int cellSize);
    int Height(int column, int row) const { return heights[static_cast<size_t>(column + row * columns)]; }
    bool CellInGrid(int column, int row) const { return column >= 0 && column < columns && row >= 0 && row < rows; }
    // Path search pieces (nav_path_search.cpp).
    void HeapSiftDown();
    void HeapSiftUp(size_t index);
    void Relax(int from, int column, int row, int climb, bool diagonal, uint8_t directionBack, int goalColumn,
               int goalRow);
    void WalkBack(int reached, int start);
};
