#pragma once
// Navigation grids for the tests: grounds given by a function, grids drawn
// as text maps, and an independent check of a found path against the
// movement rules.
#include <functional>
#include <string>
#include <vector>

#include "ai/bot_grid_level.h"
#include "ai/nav_grid.h"

class FunctionGround : public NavGround {
public:
    explicit FunctionGround(std::function<float(float, float)> f) : height(std::move(f)) {}
    float SampleHeight(float x, float y) const override { return height(x, y); }
    std::function<float(float, float)> height;
};

// A map, one string a row, the FIRST string the TOP row (highest row index),
// so north (row + 1) is up on the page. Cells:
//   . 0-9   ground at that height (. is 0)
//   #       no ground (kNoGroundHeight)
//   ~       ground at height 0 that is steep (extra cost)
//   S G     start and goal, ground at height 0
//   s g     start and goal on a no-ground cell
struct NavMap {
    int start = -1;
    int goal = -1;
};
NavMap DrawNavMap(NavGrid& grid, const std::vector<std::string>& rows);

inline int CellIndex(const NavGrid& grid, int column, int row) { return column + row * grid.columns; }

// The cells a path walks from start: every corner joined by straight or
// diagonal runs, start excluded, in walking order. Empty with *ok false
// when two corners are not on one line.
std::vector<int> ExpandPath(const NavGrid& grid, int start, const std::vector<int32_t>& path, bool* ok);

// Whether each step of the walk obeys the rules (in the grid, a climb of
// at most 2, a diagonal only with both straight cells beside it open);
// *cost gets the search's cost of the walk. why tells the first fault.
bool WalkIsLegal(const NavGrid& grid, int start, const std::vector<int>& cells, int* cost, std::string* why);
