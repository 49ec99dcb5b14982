// The segment cache: what a build stores comes back exactly; a damaged,
// stale or unmatched cache is rebuilt, never trusted; cache names stay in
// gen\terrain\.
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "core/math/random.h"
#include "gfx/models/model_startup.h"
#include "platform/files.h"
#include "scene/scene_test_support.h"
#include "scene/terrain_fixture.h"

namespace {

namespace fs = std::filesystem;

const char* const kModel = "data\\models\\land\\hills.mbm";
const char* const kCache = "gen\\terrain\\hills_8x8.tSegs";
const char* const kGrid = "gen\\terrain\\collision\\hills.quad";

std::string ReadBytes(const std::string& gamePath) { return ReadWholeFile(HostPath(gamePath)); }
void WriteBytes(const std::string& gamePath, const std::string& bytes) { WriteWholeFile(HostPath(gamePath), bytes); }

bool SameCorners(const Mesh& a, const Mesh& b) {
    const std::vector<TerrainVertex> x = MeshCorners(a), y = MeshCorners(b);
    return x.size() == y.size() && (x.empty() || std::memcmp(x.data(), y.data(), x.size() * sizeof(TerrainVertex)) == 0);
}

// Draws and collides alike: the same triangles at every level, the same
// rectangles, grids and statistics, the same answers to rays and heights.
void ExpectSameTerrain(Terrain& a, Terrain& b) {
    // A failed ASSERT in a void helper leaves the helper alone; the calling test goes on. Sizes
    // come first because the loops below index both terrains with one counter.
    ASSERT_EQ(a.segments.size(), b.segments.size());
    for (int level = 0; level < 3; ++level) {
        ASSERT_EQ(a.levelSegments[level].size(), b.levelSegments[level].size());
        for (size_t i = 0; i < a.levelSegments[level].size(); ++i)
            EXPECT_TRUE(SameCorners(a.levelSegments[level][i], b.levelSegments[level][i])) << level << "/" << i;
    }
    ASSERT_EQ(a.segmentRects.size(), b.segmentRects.size());
    EXPECT_EQ(std::memcmp(a.segmentRects.data(), b.segmentRects.data(), a.segmentRects.size() * 16), 0);
    EXPECT_EQ(a.heightGrid, b.heightGrid);
    EXPECT_EQ(a.groundMaterialGrid, b.groundMaterialGrid);
    EXPECT_EQ(a.cellSegmentGrid, b.cellSegmentGrid);
    EXPECT_EQ(std::memcmp(a.normalGrid.data(), b.normalGrid.data(), a.normalGrid.size() * 12), 0);
    EXPECT_EQ(a.minHeight, b.minHeight);
    EXPECT_EQ(a.meanHeight, b.meanHeight);
    EXPECT_EQ(a.maxHeight, b.maxHeight);
    EXPECT_EQ(std::memcmp(a.transform.m, b.transform.m, 64), 0);
    RandomSeed(11);
    for (int i = 0; i < 300; ++i) {
        // The ground spans -80 to 80, so points spread over -85 to 85 include some beside it and
        // misses are compared too.
        const float x = RandomUnit() * 170 - 85, y = RandomUnit() * 170 - 85;
        Vector3 d{RandomUnit() - 0.5f, RandomUnit() - 0.5f, -1};
        Vector3 p1{}, n1{}, p2{}, n2{};
        const bool hit1 = a.RayCast(Ray{{x, y, 40}, d}, &p1, &n1, false, 1);
        const bool hit2 = b.RayCast(Ray{{x, y, 40}, d}, &p2, &n2, false, 1);
        ASSERT_EQ(hit1, hit2) << i;
        if (hit1) {
            EXPECT_EQ(std::memcmp(&p1, &p2, 12), 0) << i;
            EXPECT_EQ(std::memcmp(&n1, &n2, 12), 0) << i;
        }
        float z1 = 0, z2 = 0;
        EXPECT_EQ(a.GetHeightAt(x, y, &z1, nullptr, nullptr), b.GetHeightAt(x, y, &z2, nullptr, nullptr)) << i;
        EXPECT_EQ(z1, z2) << i;
    }
}

class TerrainCacheTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        // 160 units over 40 quads gives quads of 4 units; cut into 8 x 8 cells, each of the 64
        // segments is 5 quads or 20 units a side.
        WriteTerrainModel(kModel, 160, 40, Hills, GrassWestRockEast);
        // The model is older than anything the build writes.
        fs::last_write_time(HostPath(kModel), fs::file_time_type::clock::now() - std::chrono::hours(1));
    }
};

TEST_F(TerrainCacheTest, TheSecondLoadReadsWhatTheFirstBuilt) {
    Terrain built(nullptr);
    ASSERT_TRUE(built.Load(kModel));
    const std::string bytes = ReadBytes(kCache);
    ASSERT_FALSE(bytes.empty()) << "no cache written";
    EXPECT_FALSE(ReadBytes(kGrid).empty()) << "no collision grid stored";
    // Nothing but the file itself: no temporary left beside it.
    int files = 0;
    // The iterator does not descend, so the collision folder is seen as a directory and adds
    // nothing; the one regular file is the segment cache.
    for (const auto& entry : fs::directory_iterator(HostPath("gen\\terrain"))) files += entry.is_regular_file();
    EXPECT_EQ(files, 1);

    // The model goes: only the caches can give the second load its ground.
    fs::remove(HostPath(kModel));
    Terrain cached(nullptr);
    ASSERT_TRUE(cached.Load(kModel));
    EXPECT_EQ(ReadBytes(kCache), bytes) << "the cache was rewritten";
    ExpectSameTerrain(built, cached);
    // Cache-loaded segments collide like built ones.
    for (const CollisionInstance& c : cached.segmentCollision) EXPECT_TRUE(c.IsEnabled());
    // And a third load, from the cache again, is the same.
    Terrain third(nullptr);
    ASSERT_TRUE(third.Load(kModel));
    ExpectSameTerrain(built, third);
}

// Without the cell in the top right corner.
bool NoTopRightCell(float x, float y) { return x < 60.0f || y < 60.0f; }

TEST_F(TerrainCacheTest, ATerrainWithAnEmptyCellKeepsItsLevelsInStep) {
    // Replaces the model from SetUp. Quads whose middle has both x and y at 60 or more are
    // dropped: the 25 quads of cell 63, which covers 60 to 80 on both axes.
    WriteTerrainModel(kModel, 160, 40, Hills, GrassWestRockEast, NoTopRightCell);
    fs::last_write_time(HostPath(kModel), fs::file_time_type::clock::now() - std::chrono::hours(1));
    Terrain built(nullptr);
    ASSERT_TRUE(built.Load(kModel));
    // 64 cells less the empty one. Meshes of all levels and the rectangles share one segment
    // number, so a level with an entry too many or too few would pair meshes with the wrong cell.
    ASSERT_EQ(built.levelSegments[0].size(), 63u);
    EXPECT_EQ(built.levelSegments[1].size(), 63u);
    EXPECT_EQ(built.levelSegments[2].size(), 63u);
    EXPECT_EQ(built.segmentRects.size(), 63u);
    // The last segment is cell 62, and its coarser levels cover the same
    // rectangle.
    EXPECT_EQ(built.levelSegments[0][62].shared->name, "hills.mbm - segment 62, for 8x8");
    EXPECT_EQ(built.levelSegments[2][62].shared->name, "hills.mbm - segment 62, for 8x8");
    for (const Triangle& t : MeshTriangles(built.levelSegments[1][62]))
        EXPECT_LE(t.p0.x, built.segmentRects[62].maxX + 1e-3f);
    EXPECT_EQ(built.GetCellSegment(70, 70), -1);
    Terrain cached(nullptr);
    // Read directly and not through Load, which would hide a refused cache behind a rebuild.
    ASSERT_TRUE(cached.ReadSegmentCache(kCache));
    EXPECT_EQ(cached.levelSegments[0].size(), 63u);
    EXPECT_EQ(cached.levelSegments[1].size(), 63u);
    EXPECT_EQ(cached.levelSegments[2].size(), 63u);
    EXPECT_EQ(cached.segmentRects.size(), 63u);
}

// Byte offsets of the cache's parts, from its counts.
struct CacheLayout {
    size_t count = 0;       // n
    size_t firstRecord = 90;
    size_t rects = 0;       // the first rectangle
    size_t grids = 0;       // the material grid
    size_t cells = 0;       // the cell segment grid
    size_t size = 0;
};

// Copies four bytes instead of casting the pointer, since records vary in length and the offset
// may not be aligned. The caller must keep at + 4 within b.
uint32_t U32At(const std::string& b, size_t at) {
    uint32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

// Walks an undamaged cache front to back, since each part's offset depends on the lengths before
// it: the count, three levels of n length-prefixed records, n rectangles, three counted lists,
// then the fixed grids. Nothing is checked against the size, so damaged bytes must not be passed
// in.
CacheLayout Layout(const std::string& b) {
    CacheLayout l;
    l.size = b.size();
    // The casts stop a byte of 0x80 or more from being sign-extended where char is signed. Bytes
    // 40 00 give 64.
    l.count = uint8_t(b[88]) | uint8_t(b[89]) << 8;
    size_t at = 90;
    for (size_t i = 0; i < 3 * l.count; ++i) at += 4 + U32At(b, at);
    l.rects = at;
    at += 16 * l.count;
    // Each list is a two-byte count and 28 bytes an entry, the size of a TerrainVertex: a count of
    // 3 moves the offset by 2 + 84 = 86.
    for (int level = 0; level < 3; ++level) at += 2 + 28 * size_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8);
    l.grids = at;
    // 256 x 256 samples are 65536: the material grid at four bytes each takes 262144, the normals
    // at twelve take 786432, the heights 262144 again.
    l.cells = at + 262144 + 786432 + 262144;
    return l;
}

TEST_F(TerrainCacheTest, DamagedCachesAreRefusedAndRebuilt) {
    {
        Terrain first(nullptr);
        ASSERT_TRUE(first.Load(kModel));
    }
    const std::string good = ReadBytes(kCache);
    ASSERT_FALSE(good.empty());
    const CacheLayout l = Layout(good);
    ASSERT_EQ(l.count, 64u);
    // Ties the walk to the real file: the cell grid and twelve more bytes must end it exactly.
    // Otherwise the patches below would land on the wrong bytes.
    ASSERT_EQ(l.cells + 262144 + 12, l.size);

    // Overwrites bytes in place, so the length stays that of the good cache and a refusal has to
    // come from the changed value.
    auto with = [&](size_t at, const std::string& patch) {
        std::string b = good;
        b.replace(at, patch.size(), patch);
        return b;
    };
    auto u32 = [](uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
    const float nan = std::nanf("");
    // Some cases by number: bytes 41 00 are a count of 65 for 64 cells; 0x42C80000 is 100.0f,
    // written to both minX and maxX so the width is zero; segment 64 is one past the last of 0 to
    // 63; -2 is below the -1 that stands for no segment.
    struct Case {
        const char* what;
        std::string bytes;
    } const cases[] = {
        {"empty", ""},
        {"header only", good.substr(0, 8)},
        {"cut inside a segment", good.substr(0, l.firstRecord + 100)},
        {"cut inside the grids", good.substr(0, l.grids + 1000)},
        {"one byte short", good.substr(0, good.size() - 1)},
        {"one byte more", good + "x"},
        {"another format", with(0, u32(23))},
        {"another grid size", with(4, u32(128))},
        {"more segments than cells", with(88, std::string("\x41\x00", 2))},
        {"a record longer than the file", with(l.firstRecord, u32(0x7FFFFFF0))},
        {"a record of the wrong length", with(l.firstRecord, u32(U32At(good, l.firstRecord) - 1))},
        {"a damaged mesh record", with(l.firstRecord + 4, std::string(40, '\xEE'))},
        {"a rectangle without area", with(l.rects, u32(0x42C80000) + u32(0x42C80000))},
        {"a cell naming segment n", with(l.cells + 4 * 5000, u32(64))},
        {"a cell naming segment -2", with(l.cells, u32(0xFFFFFFFE))},
        {"a height that is not a number",
         with(l.grids + 262144 + 786432 + 400, std::string(reinterpret_cast<const char*>(&nan), 4))},
        {"a rectangle that misses the origin", with(8, u32(0x41200000))},
    };
    for (const Case& c : cases) {
        Terrain t(nullptr);
        EXPECT_FALSE(t.ParseSegmentCache(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size())) << c.what;
        // Nothing half read stays behind.
        EXPECT_FALSE(t.HasSegments()) << c.what;
        EXPECT_TRUE(t.levelSegments[1].empty() && t.levelSegments[2].empty() && t.segmentRects.empty()) << c.what;
        EXPECT_TRUE(t.heightGrid.empty() && t.cellSegmentGrid.empty()) << c.what;
        // A load over the damaged file rebuilds and stores the good cache.
        WriteBytes(kCache, c.bytes);
        ASSERT_TRUE(t.Load(kModel)) << c.what;
        EXPECT_EQ(t.levelSegments[0].size(), 64u) << c.what;
        // The rebuilt cache must match byte for byte, so a build has to be repeatable. EXPECT_TRUE
        // around the comparison keeps over a megabyte of binary out of a failure message.
        EXPECT_TRUE(ReadBytes(kCache) == good) << c.what;
    }
}

TEST_F(TerrainCacheTest, ACacheOlderThanItsModelIsRebuilt) {
    {
        Terrain first(nullptr);
        ASSERT_TRUE(first.Load(kModel));
    }
    // The model changes afterwards: flat now (with its own id, so that the
    // model's own cache does not stand in for it).
    ClearModelCache();
    WriteTerrainModel(kModel, 160, 40, FlatGround, GrassWestRockEast, nullptr, 0.5f);
    fs::last_write_time(HostPath(kModel), fs::file_time_type::clock::now() + std::chrono::seconds(5));
    Terrain t(nullptr);
    ASSERT_TRUE(t.Load(kModel));
    // Starts away from the expected 0, so an untouched output fails. The old hills would give
    // about 1.57 here.
    float z = 1;
    ASSERT_TRUE(t.GetHeightAt(30, 30, &z, nullptr, nullptr));
    EXPECT_NEAR(z, 0.0f, 1e-5f);
    EXPECT_NEAR(t.maxHeight, 0.0f, 1e-5f);
}

TEST_F(TerrainCacheTest, ACacheWithoutItsCollisionGridIsRebuilt) {
    {
        Terrain first(nullptr);
        ASSERT_TRUE(first.Load(kModel));
    }
    fs::remove(HostPath(kGrid));
    Terrain t(nullptr);
    ASSERT_TRUE(t.Load(kModel));
    // The exact heights answer, and the grid is stored again.
    float z = 0;
    EXPECT_TRUE(t.GetHeightAt(12, -7, &z, nullptr, nullptr));
    EXPECT_FALSE(ReadBytes(kGrid).empty());

    // A grid of another, larger terrain under this one's name is not this
    // terrain's either.
    WriteTerrainModel("data\\models\\land\\big.mbm", 400, 20, FlatGround, GrassEverywhere);
    {
        Terrain big(nullptr);
        ASSERT_TRUE(big.Load("data\\models\\land\\big.mbm"));
    }
    WriteBytes(kGrid, ReadBytes("gen\\terrain\\collision\\big.quad"));
    Terrain rebuilt(nullptr);
    ASSERT_TRUE(rebuilt.Load(kModel));
    // 100 cannot pass for an answer. Hills(12, -7) is about 4.68 while the flat terrain would give
    // 0; the tolerance of 0.5 covers flat triangles cutting across the curve.
    z = 100;
    ASSERT_TRUE(rebuilt.GetHeightAt(12, -7, &z, nullptr, nullptr));
    EXPECT_NEAR(z, Hills(12, -7), 0.5f);
    EXPECT_NE(ReadBytes(kGrid), ReadBytes("gen\\terrain\\collision\\big.quad"));
}

// The name is the part after the last slash of either kind, less its extension and trailing dots.
// CON is a reserved device name on Windows, hence the underscore. A path that leaves no name gives
// an empty string.
TEST(TerrainCachePath, NamesStayInsideTheCacheFolder) {
    struct Case {
        const char* model;
        const char* cache;
    } const cases[] = {
        {"data\\models\\land\\hills.mbm", "gen\\terrain\\hills_8x8.tSegs"},
        {"data/models/land/greenvale.mbm", "gen\\terrain\\greenvale_8x8.tSegs"},
        {"..\\..\\..\\etc\\evil.mbm", "gen\\terrain\\evil_8x8.tSegs"},
        {"C:\\games\\con.mbm", "gen\\terrain\\_con_8x8.tSegs"},
        {"two dots..mbm", "gen\\terrain\\two dots_8x8.tSegs"},
        {"data\\models\\land\\", ""},
        {"data\\models\\land\\.mbm", ""},
        {"..", ""},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(Terrain::SegmentCachePath(c.model), c.cache) << c.model;
}

TEST_F(TerrainCacheTest, ACacheThatCannotBeWrittenLeavesTheBuildInMemory) {
    // A file where the folder should be.
    fs::create_directories(HostPath("gen"));
    // With a regular file at this path nothing can be created below it, so the store fails while
    // the load still has to succeed.
    WriteBytes("gen\\terrain", "in the way");
    Terrain t(nullptr);
    ASSERT_TRUE(t.Load(kModel));
    EXPECT_EQ(t.levelSegments[0].size(), 64u);
    EXPECT_FALSE(t.WriteSegmentCache(kCache));
    Vector3 p, n;
    EXPECT_TRUE(t.RayCast(Ray{{0, 0, 100}, {0, 0, -1}}, &p, &n, true, 1));
}

}  // namespace
