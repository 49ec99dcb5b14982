// The terrain collision grid: layout, snapping, gathering, and the .quad
// cache across runs.
#include <cmath>
#include <filesystem>

#include "core/math/overlap.h"
#include "physics/quad_grid.h"
#include "physics/physics_test_support.h"

namespace {

// Being a pure function of x and y, it gives the same vertices each time the fixture is made,
// which the tests that compare a loaded grid with a built one rely on.
float Hills(float x, float y) { return 2.0f * std::sin(x * 0.4f) + std::cos(y * 0.3f); }

class Grid : public CollisionTest {
protected:
    // 24 x 24 units from (-10, -6), 72 triangles: cells of 3 x 3.
    Shape m_land = HeightFieldShape(-10, -6, 24, 6, Hills);
    // The bounds are the land's start plus its 24 units: -10 + 24 = 14 and -6 + 24 = 18. Building
    // also writes the cache file for the name, and the default "hills" matches the path that the
    // damage test reads back.
    bool BuildLand(QuadGrid& grid, const std::string& name = "hills") {
        return grid.Build(m_land.positions, m_land.indices, name, -10, -6, 14, 18);
    }
};

TEST(QuadGridSnap, KeysFollowTheGridsStartAndSize) {
    const struct {
        int64_t v;
        // A key is the lower edge of the cell that holds v, and edges lie at multiples of size
        // minus start. With start 1 and size 3 they are -10, -7, -4, -1, 2, so -8 gives -10 and 4
        // gives 2. Negative values must round down too: -1 with start 0 gives -3, not 0.
        int32_t start, size, key;
    } cases[] = {
        {13, 0, 10, 10}, {-3, 0, 10, -10}, {-10, 0, 10, -10}, {0, 0, 10, 0},  {-1, 0, 3, -3},
        {-10, 1, 3, -10}, {-8, 1, 3, -10}, {-7, 1, 3, -7},   {2, 1, 3, 2},    {4, 1, 3, 2},
    };
    for (const auto& c : cases) EXPECT_EQ(QuadGrid::Snap(c.v, c.start, c.size), c.key) << c.v << " " << c.start << " " << c.size;
    QuadGrid grid;
    grid.cellWidth = grid.cellHeight = 3;
    // Indexing alone inserts an empty list, so both cells exist and FindCell returns a pointer for
    // them although they hold no triangles.
    grid.cells[CellKey{-3, 0}];
    grid.cells[CellKey{0, 0}];
    // Floor for the key of a point, truncation when gathering.
    EXPECT_EQ(grid.KeyAt(-0.5f, 1.0f), (CellKey{-3, 0}));
    std::vector<const CellList*> cells;
    // Radius 0.4 reaches from -0.9 to -0.1 in x. Both ends truncate to 0, so only cell 0 is
    // gathered, although KeyAt has just put the centre in cell -3.
    grid.GatherCells(-0.5f, 1.0f, 0.4f, cells);
    EXPECT_EQ(cells, (std::vector<const CellList*>{grid.FindCell({0, 0})}));
    cells.clear();
    // Now the lower end is -1.1, which truncates to -1 and snaps to -3, while the upper end 0.1
    // stays in cell 0.
    grid.GatherCells(-0.5f, 1.0f, 0.6f, cells);
    ASSERT_EQ(cells.size(), 2u);
    EXPECT_EQ(cells[1], grid.FindCell({-3, 0}));
    cells.clear();
    // With no radius all corners fall in one cell, which must be listed once and not once per
    // corner.
    grid.GatherCells(1.5f, 1.5f, 0.0f, cells);
    EXPECT_EQ(cells.size(), 1u);
    cells.clear();
    // These values are far outside the integer range, where a plain float conversion is undefined
    // in C++. An absent cell is listed as a null pointer, so users of the list must check each
    // entry.
    grid.GatherCells(1e30f, -1e30f, 5.0f, cells);  // far out: absent cells
    EXPECT_EQ(cells[0], nullptr);
    // Not-a-number must still give some key, and one that matches no cell.
    EXPECT_EQ(grid.FindCell(grid.KeyAt(NAN, 0)), nullptr);
}

TEST_F(Grid, LayoutAndCellsMatchAFullScan) {
    QuadGrid grid;
    ASSERT_TRUE(BuildLand(grid));
    EXPECT_EQ(grid.cellWidth, 3);
    EXPECT_EQ(grid.cellHeight, 3);
    // -10 is -3 x 3 - 1, so the remainder's size is 1 and the first column begins exactly at -10.
    // -6 divides evenly, hence startY 0.
    EXPECT_EQ(grid.startX, 1);  // |-10 rem 3|
    EXPECT_EQ(grid.startY, 0);
    // 24 / 3 = 8 cells each way. The last column starts at 11 and the last row at 15; the upper
    // bounds 14 and 18 do not open another one.
    EXPECT_EQ(grid.cells.size(), 64u);
    EXPECT_EQ(grid.land.indices.size(), 72u * 3);
    // 6 x 6 squares need 7 x 7 corners; neighbouring triangles share them.
    EXPECT_EQ(grid.land.vertices.size(), 49u);
    for (const auto& cell : grid.cells) {
        const float lo[2] = {float(cell.first.x), float(cell.first.y)};
        const float hi[2] = {lo[0] + 3, lo[1] + 3};
        // Filled in rising offset order. The comparison below goes entry by entry, so the grid has
        // to keep its lists in that order too.
        CellList expected;
        for (size_t k = 0; k < grid.land.indices.size(); k += 3)
            if (TestTriangleRect2D(lo, hi, grid.land.vertices[grid.land.indices[k]],
                                   grid.land.vertices[grid.land.indices[k + 1]],
                                   grid.land.vertices[grid.land.indices[k + 2]]))
                expected.push_back(CellTriangle{int32_t(k), int32_t(k / 3)});
        ASSERT_EQ(cell.second.size(), expected.size()) << cell.first.x << "," << cell.first.y;
        for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(cell.second[i].offset, expected[i].offset);
    }
    // A point finds its ground triangle through its cell.
    const CellList* cell = grid.FindCell(grid.KeyAt(1.3f, 2.7f));
    ASSERT_NE(cell, nullptr);
    bool found = false;
    for (const CellTriangle& t : *cell) {
        const Vector3& a = grid.land.vertices[grid.land.indices[t.offset]];
        const Vector3& b = grid.land.vertices[grid.land.indices[t.offset + 1]];
        const Vector3& c = grid.land.vertices[grid.land.indices[t.offset + 2]];
        // A window 0.02 wide around the point stands in for the point itself, which lies in the
        // cell with key (-1, 0).
        const float lo[2] = {1.29f, 2.69f}, hi[2] = {1.31f, 2.71f};
        found |= TestTriangleRect2D(lo, hi, a, b, c);
    }
    EXPECT_TRUE(found);
}

TEST_F(Grid, GatheringListsATriangleOnceAcrossCells) {
    QuadGrid grid;
    ASSERT_TRUE(BuildLand(grid));
    std::vector<CellTriangle> triangles;
    // The square spans x -0.5 to 4.5 and y 0.5 to 5.5, which touches the columns at -1 and 2 and
    // the rows at 0 and 3. Triangles have legs of 4 units, longer than a cell, so the four lists
    // share entries.
    grid.GatherTriangles(2.0f, 3.0f, 2.5f, triangles);
    for (size_t i = 0; i < triangles.size(); ++i)
        for (size_t j = i + 1; j < triangles.size(); ++j) EXPECT_NE(triangles[i].offset, triangles[j].offset);
    std::vector<CellTriangle> centreOnly;
    grid.GatherTriangles(2.0f, 3.0f, 0.0f, centreOnly);
    EXPECT_LT(centreOnly.size(), triangles.size());
    // Entries already there count as present.
    const size_t before = triangles.size();
    // Gathering adds to the list it is given and skips offsets already in it, so a repeat of the
    // same call changes nothing.
    grid.GatherTriangles(2.0f, 3.0f, 2.5f, triangles);
    EXPECT_EQ(triangles.size(), before);
}

TEST_F(Grid, SecondRunLoadsTheSameGridFromItsCache) {
    // With no folder there is no cache, so the first call has to build the grid and create the
    // path.
    ASSERT_FALSE(std::filesystem::exists("gen/terrain"));
    QuadGrid first;
    ASSERT_TRUE(first.LoadOrBuild(m_land.positions, m_land.indices, "hills", -10, -6, 14, 18));
    const std::string file = "gen\\terrain\\collision\\hills.quad";
    ASSERT_TRUE(GameFileExists(file)) << "the folder must be created for the cache";
    const std::string text = ReadGameFile(file);
    WriteGameFile(file, text + "\n");  // a rebuild would drop this

    QuadGrid second;
    ASSERT_TRUE(second.LoadOrBuild(m_land.positions, m_land.indices, "hills", -10, -6, 14, 18));
    // The extra newline is still there, so the second call read the file and did not write it
    // again.
    EXPECT_EQ(ReadGameFile(file), text + "\n");
    EXPECT_EQ(second.cellWidth, first.cellWidth);
    EXPECT_EQ(second.startX, first.startX);
    EXPECT_EQ(second.land.indices, first.land.indices);
    ASSERT_EQ(second.land.vertices.size(), first.land.vertices.size());
    for (size_t i = 0; i < first.land.vertices.size(); ++i)
        ASSERT_TRUE(Near(first.land.vertices[i], second.land.vertices[i], 0)) << i;
    // Equal counts together with every key of the first being found in the second mean that the
    // key sets are the same.
    ASSERT_EQ(second.cells.size(), first.cells.size());
    for (const auto& cell : first.cells) {
        const CellList* other = second.FindCell(cell.first);
        ASSERT_NE(other, nullptr);
        ASSERT_EQ(other->size(), cell.second.size());
    }
    // Another land under the same name is not taken for this one.
    Shape other = HeightFieldShape(-10, -6, 24, 6, [](float, float) { return 5.0f; });
    // Name and bounds are the same as before and only the heights differ, so a cache must be
    // compared with the land's vertices before it is accepted.
    QuadGrid third;
    ASSERT_TRUE(third.LoadOrBuild(other.positions, other.indices, "hills", -10, -6, 14, 18));
    EXPECT_EQ(third.land.vertices[0].z, 5.0f);
}

TEST_F(Grid, CacheTextKeepsKeyOrderAndEmptyCells) {
    // Two patches with empty cells between them.
    Shape a = HeightFieldShape(-12, -12, 6, 3, Hills);
    Shape b = HeightFieldShape(6, 6, 6, 3, Hills);
    Shape both = Merge(a, b);
    QuadGrid grid;
    ASSERT_TRUE(grid.Build(both.positions, both.indices, "patches", -12, -12, 12, 12));
    const std::string text = ReadGameFile("gen\\terrain\\collision\\patches.quad");
    // A cell without triangles is still written, with count 0 and the next cell's heading right
    // after it. The headings' spelling is part of the file format.
    EXPECT_NE(text.find("//Quad_Triangles: 0\n//Quad_Indicies"), std::string::npos);
    // A reverse search limited to position 0 asks whether the text starts with this heading.
    EXPECT_EQ(text.rfind("//Dimensions_of_Quads\n", 0), 0u);
    CellKey last{INT32_MIN, INT32_MIN};
    bool first = true;
    for (const auto& cell : grid.cells) {
        if (!first) {
            EXPECT_TRUE(last < cell.first);
        }
        last = cell.first;
        first = false;
    }
    QuadGrid loaded;
    // Loading directly leaves no fallback to a rebuild, so a file that cannot be read shows up
    // here.
    ASSERT_TRUE(loaded.LoadCache("patches"));
    size_t empty = 0;
    for (const auto& cell : loaded.cells) empty += cell.second.empty();
    EXPECT_GT(empty, 0u);
    EXPECT_EQ(loaded.cells.size(), grid.cells.size());
}

TEST_F(Grid, DamagedCachesAreRefusedAndRebuilt) {
    QuadGrid grid;
    ASSERT_TRUE(BuildLand(grid));
    const std::string file = "gen\\terrain\\collision\\hills.quad";
    const std::string good = ReadGameFile(file);
    // If the text to replace is not found, std::string::replace throws, so a changed heading stops
    // the test instead of passing an undamaged file.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string t = good;
        t.replace(t.find(from), from.size(), to);
        return t;
    };
    // The first entry of the first cell: "offset number".
    const size_t entry = good.find('\n', good.find("//Quad_Triangles: ")) + 1;
    const size_t gap = good.find(' ', entry);
    // A pair ends at a blank or at a line end, since more pairs may follow on the same line.
    const size_t entryEnd = good.find_first_of(" \n", gap + 1);
    const int offset = std::stoi(good.substr(entry, gap - entry));
    auto entryAs = [&](const std::string& pair) { return good.substr(0, entry) + pair + good.substr(entryEnd); };
    // Each case breaks one rule. 999999 and 333333 keep the ratio of 3, so only the range check
    // can refuse them. Offset + 1 still gives the same number when divided by 3, so only the
    // multiple-of-3 rule catches it. Key -9 lies between the edges -10 and -7, and index 100000 is
    // beyond the 49 vertices.
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"zero cell width", replaced("//Dimensions_of_Quads\n3", "//Dimensions_of_Quads\n0")},
        {"start past the size", replaced("//Start_of_Quads\n1", "//Start_of_Quads\n7")},
        {"truncated", good.substr(0, good.size() * 2 / 3)},
        {"a key off the grid", replaced("//Quad_Indicies\n-10", "//Quad_Indicies\n-9")},
        {"offset past the land", entryAs("999999 333333")},
        {"number not offset / 3", entryAs(std::to_string(offset) + " " + std::to_string(offset / 3 + 1))},
        {"offset not a multiple of 3", entryAs(std::to_string(offset + 1) + " " + std::to_string(offset / 3))},
        {"huge cell count", replaced("//Number_of_Quads: 64", "//Number_of_Quads: 2147483647")},
        {"index past the vertices", replaced("//Land_Indicies: 216\n", "//Land_Indicies: 216\n100000 ")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteGameFile(file, c.text);
        QuadGrid loaded;
        EXPECT_FALSE(loaded.LoadCache("hills"));
        // A refused file leaves the grid empty, with nothing half loaded, whichever section the
        // fault is in.
        EXPECT_TRUE(loaded.cells.empty());
        EXPECT_EQ(loaded.cellWidth, 0);
        ASSERT_TRUE(loaded.LoadOrBuild(m_land.positions, m_land.indices, "hills", -10, -6, 14, 18));
        // The rebuild replaces the damaged file and gives the same text byte for byte.
        EXPECT_EQ(ReadGameFile(file), good);
        EXPECT_EQ(loaded.cells.size(), 64u);
    }
}

TEST_F(Grid, DenseLandStillGetsCellsAndFlatBoundsAreRefused) {
    // Eight triangles per square unit: cells one unit wide.
    Shape dense = HeightFieldShape(-2, -2, 4, 16, Hills);
    QuadGrid grid;
    // 16 squares a side make 512 triangles on 4 x 4 units. Cell sizes are whole numbers, so 1 is
    // the smallest.
    ASSERT_TRUE(grid.Build(dense.positions, dense.indices, "dense", -2, -2, 2, 2));
    EXPECT_EQ(grid.cellWidth, 1);
    EXPECT_EQ(grid.cellHeight, 1);
    const CellList* cell = grid.FindCell(grid.KeyAt(0.3f, -1.6f));
    ASSERT_NE(cell, nullptr);
    EXPECT_GE(cell->size(), 8u);

    QuadGrid flat;
    // Both x bounds are 0, so there is no width to divide into cells.
    EXPECT_FALSE(flat.Build(dense.positions, dense.indices, "flat", 0, 0, 0, 5));
    Shape degenerate;
    degenerate.positions = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
    degenerate.indices = {0, 1, 2};
    // These bounds have an area, but the three points lie on one line, so the refusal comes from
    // the triangle.
    EXPECT_FALSE(flat.Build(degenerate.positions, degenerate.indices, "line", -1, -1, 3, 1));
    EXPECT_TRUE(flat.cells.empty());
}

}  // namespace
