// Navigation grid speed on the sample battlefield (1000 x 1000 units, a
// 200 x 200 cell grid), both sides of each comparison measured in one run
// and the ratios printed at the end:
//   - the mean time of a path search between random pairs of cells that
//     can reach each other, against a plain breadth-first search of the
//     same moves for the same pairs (reported only: the search clears all
//     node records each time, the breadth-first search only a visited byte
//     a cell, so short paths cost the search more);
//   - that clear of the node records alone, against a whole path search;
//   - a search with no path, against a typical path: the give-up bound
//     keeps it within a small multiple (at most 5 x);
//   - the same no-path search against the breadth-first search, which has
//     no bound and floods everything it can reach;
//   - the grid build, per cell, against one typical path search.
#include <benchmark/benchmark.h>

#include "bench/scratch_data_run.h"
#include "bench/side_by_side.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <random>
#include <vector>

#include "ai/bot_grid_level.h"
#include "ai/nav_grid.h"
#include "ai/obstacle_grid.h"
#include "scene/terrain.h"
#include "tests/support/terrain_bot_grid_level.h"

namespace {

const char* const kModel = "data\\models\\land\\greenvale.mbm";

// A no-path search may cost at most this many typical searches.
constexpr double kNoPathBound = 5.0;

using side_by_side::Comparison;
using side_by_side::Measure;

Comparison g_Results[4] = {{"path: A* vs breadth-first search", 0, 0, 0, ""},
                           {"clearing the node records vs a path search", 0, 0, 0, ""},
                           {"no path: A* give-up vs breadth-first flood", 0, 0, 5, ""},
                           {"grid build per cell vs one path search", 0, 0, 0, ""}};
double g_NoPathSeconds = 0;
double g_BuildSeconds = 0;

// The breadth-first search the path search is held against: the same
// moves (climb at most 2, diagonals only past open straight cells), no
// costs, no bound, its own visited bytes cleared each time.
class BreadthFirst {
public:
    explicit BreadthFirst(const NavGrid& g) : grid(g), visited(static_cast<size_t>(g.CellCount())) {}
    bool Search(int start, int goal) {
        std::fill(visited.begin(), visited.end(), 0);
        queue.clear();
        queue.push_back(start);
        visited[static_cast<size_t>(start)] = 1;
        while (!queue.empty()) {
            const int d = queue.front();
            queue.pop_front();
            if (d == goal) return true;
            const int c = d % grid.columns, r = d / grid.columns;
            const int here = grid.heights[static_cast<size_t>(d)];
            auto open = [&](int nc, int nr) {
                return nc >= 0 && nr >= 0 && nc < grid.columns && nr < grid.rows &&
                       grid.heights[static_cast<size_t>(nc + nr * grid.columns)] - here <= NavGrid::kMaxClimb;
            };
            auto visit = [&](int nc, int nr) {
                const size_t n = static_cast<size_t>(nc + nr * grid.columns);
                if (!visited[n]) {
                    visited[n] = 1;
                    queue.push_back(static_cast<int>(n));
                }
            };
            const bool e = open(c + 1, r), w = open(c - 1, r), n = open(c, r + 1), s = open(c, r - 1);
            if (e) visit(c + 1, r);
            if (w) visit(c - 1, r);
            if (n) visit(c, r + 1);
            if (s) visit(c, r - 1);
            if (w && n && open(c - 1, r + 1)) visit(c - 1, r + 1);
            if (e && n && open(c + 1, r + 1)) visit(c + 1, r + 1);
            if (w && s && open(c - 1, r - 1)) visit(c - 1, r - 1);
            if (e && s && open(c + 1, r - 1)) visit(c + 1, r - 1);
        }
        return false;
    }
    const NavGrid& grid;
    std::vector<uint8_t> visited;
    std::deque<int> queue;
};

// The sample terrain loaded in a scratch working folder, its grids built,
// and the pairs every search uses.
struct Bench {
    ScratchDataRun run{"nav", {"data/models/land/greenvale.mbm"}};
    bool ready = false;
    std::unique_ptr<Terrain> terrain;
    std::unique_ptr<TerrainBotGridLevel> level;
    BotGridOrigin origin;
    ObstacleGrid obstacles;
    NavGrid nav;
    // Pairs whose goal the search reaches, and pairs whose goal it cannot.
    std::vector<std::pair<int, int>> pairs, noPathPairs;
    int meanCorners = 0;

    Bench() {
        if (!run.ready()) return;
        terrain = std::make_unique<Terrain>(nullptr);
        if (!terrain->Load(kModel)) return;
        level = std::make_unique<TerrainBotGridLevel>(*terrain);
        SetUpBotGrids(*level, &origin, &obstacles, &nav);
        if (nav.CellCount() == 0) return;
        MakePairs();
        ready = !pairs.empty() && !noPathPairs.empty();
    }

    // Random starts on the ground, goals up to 25 cells (Manhattan) away:
    // the bots plan in legs of at most 100 units, 20 cells.
    void MakePairs() {
        std::mt19937 random(17);
        std::uniform_int_distribution<int> cell(0, nav.CellCount() - 1), offset(-25, 25);
        BreadthFirst flood(nav);
        long corners = 0;
        for (int tries = 0; tries < 20000 && (pairs.size() < 500 || noPathPairs.size() < 100); ++tries) {
            const int start = cell(random);
            int c = start % nav.columns + offset(random), r = start / nav.columns + offset(random);
            if (std::abs(c - start % nav.columns) + std::abs(r - start / nav.columns) > 25) continue;
            if (!nav.InGrid(&c, &r)) continue;
            const int goal = c + r * nav.columns;
            const bool found = nav.FindPath(start, goal, false);
            if (found && pairs.size() < 500) {
                pairs.push_back({start, goal});
                corners += static_cast<long>(nav.path.size());
            }
            // No path at all, not merely one beyond the bound.
            if (!found && !flood.Search(start, goal) && noPathPairs.size() < 100) noPathPairs.push_back({start, goal});
        }
        meanCorners = pairs.empty() ? 0 : static_cast<int>(corners / static_cast<long>(pairs.size()));
    }
};

Bench& Shared() {
    static Bench bench;
    return bench;
}

const char* const kMissing = "data/models/land/greenvale.mbm is missing (the build makes it), or it has no pairs";

void BM_PathSearch(benchmark::State& state) {
    Bench& b = Shared();
    if (!b.ready) return state.SkipWithError(kMissing);
    int found = 0;
    double perRound = 0;
    Measure(state, &perRound, [&] {
        found = 0;
        for (const auto& [start, goal] : b.pairs) found += b.nav.FindPath(start, goal, false);
    });
    g_Results[0].fastSeconds = perRound / static_cast<double>(b.pairs.size());
    g_Results[1].slowSeconds = g_Results[0].fastSeconds;
    g_Results[3].slowSeconds = g_Results[0].fastSeconds;
    state.counters["pairs"] = double(b.pairs.size());
    state.counters["us_per_path"] = g_Results[0].fastSeconds * 1e6;
    g_Results[0].note = std::to_string(found) + " paths, mean " + std::to_string(b.meanCorners) + " corners, " +
                        std::to_string(g_Results[0].fastSeconds * 1e6).substr(0, 5) + " us a path";
}
BENCHMARK(BM_PathSearch)->Unit(benchmark::kMillisecond);

void BM_BreadthFirstPath(benchmark::State& state) {
    Bench& b = Shared();
    if (!b.ready) return state.SkipWithError(kMissing);
    BreadthFirst flood(b.nav);
    double perRound = 0;
    Measure(state, &perRound, [&] {
        for (const auto& [start, goal] : b.pairs) benchmark::DoNotOptimize(flood.Search(start, goal));
    });
    g_Results[0].slowSeconds = perRound / static_cast<double>(b.pairs.size());
}
BENCHMARK(BM_BreadthFirstPath)->Unit(benchmark::kMillisecond);

void BM_ClearNodes(benchmark::State& state) {
    Bench& b = Shared();
    if (!b.ready) return state.SkipWithError(kMissing);
    // What every search does first, as the search does it.
    Measure(state, &g_Results[1].fastSeconds, [&] {
        std::memset(b.nav.nodes.data(), 0, b.nav.nodes.size() * sizeof(NavNode));
        benchmark::ClobberMemory();
    });
    state.counters["bytes"] = double(b.nav.nodes.size() * sizeof(NavNode));
}
BENCHMARK(BM_ClearNodes)->Unit(benchmark::kMicrosecond);

void BM_NoPathSearch(benchmark::State& state) {
    Bench& b = Shared();
    if (!b.ready) return state.SkipWithError(kMissing);
    double perRound = 0;
    Measure(state, &perRound, [&] {
        for (const auto& [start, goal] : b.noPathPairs) benchmark::DoNotOptimize(b.nav.FindPath(start, goal, false));
    });
    g_NoPathSeconds = perRound / static_cast<double>(b.noPathPairs.size());
    g_Results[2].fastSeconds = g_NoPathSeconds;
    state.counters["pairs"] = double(b.noPathPairs.size());
    state.counters["us_per_search"] = g_NoPathSeconds * 1e6;
}
BENCHMARK(BM_NoPathSearch)->Unit(benchmark::kMillisecond);

void BM_BreadthFirstNoPath(benchmark::State& state) {
    Bench& b = Shared();
    if (!b.ready) return state.SkipWithError(kMissing);
    BreadthFirst flood(b.nav);
    double perRound = 0;
    Measure(state, &perRound, [&] {
        for (const auto& [start, goal] : b.noPathPairs) benchmark::DoNotOptimize(flood.Search(start, goal));
    });
    g_Results[2].slowSeconds = perRound / static_cast<double>(b.noPathPairs.size());
}
BENCHMARK(BM_BreadthFirstNoPath)->Unit(benchmark::kMillisecond);

void BM_BuildGrid(benchmark::State& state) {
    Bench& b = Shared();
    if (!b.ready) return state.SkipWithError(kMissing);
    NavGrid grid;
    grid.SetWorld(b.level.get(), &b.origin);
    Measure(state, &g_BuildSeconds, [&] { grid.Build(b.nav.rows, b.nav.columns, NavGrid::kCellSize); });
    g_Results[3].fastSeconds = g_BuildSeconds / static_cast<double>(b.nav.CellCount());
    state.counters["cells"] = double(b.nav.CellCount());
}
BENCHMARK(BM_BuildGrid)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    if (g_BuildSeconds > 0)
        g_Results[3].note = "whole build " + std::to_string(g_BuildSeconds * 1e3).substr(0, 5) + " ms for " +
                            std::to_string(Shared().nav.CellCount()) + " cells";
    side_by_side::PrintRatios("Navigation grid speed", g_Results);
    const double typical = g_Results[0].fastSeconds;
    if (typical > 0 && g_NoPathSeconds > 0) {
        const double ratio = g_NoPathSeconds / typical;
        std::printf("  %-42s %8.1f x a typical path  (bound %.0f x: %s)\n", "no path: A* give-up vs a typical path",
                    ratio, kNoPathBound, ratio <= kNoPathBound ? "met" : "NOT MET");
    }
    benchmark::Shutdown();
    return 0;
}
