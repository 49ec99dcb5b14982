// The terrain's numeric rules: distance weights, grid samplers, grids and
// their statistics, cell segments, exact heights and both ray casts.
#include <cmath>

#include "core/math/intersect.h"
#include "core/math/random.h"
#include "core/math/vector.h"
#include "physics/collision_build.h"
#include "physics/collision_instance.h"
#include "physics/collision_tests.h"
#include "physics/hit_record.h"
#include "scene/scene_test_support.h"
#include "scene/terrain_fixture.h"
#include "scene/terrain_ray_index.h"
#include "scene/terrain_segment_index.h"
#include "scene/terrain_tests.h"

namespace {

// A plane, so flat triangles follow it without error and exact heights can be checked closely.
// Over -64 to 64 it runs from -45 at (-64, 64) to 51 at (64, -64), and its normal has z of about
// 0.873, hence the tests against 0.8.
float Tilted(float x, float y) { return 0.25f * x - 0.5f * y + 3.0f; }

// Land only where x < 0: the rest of the rectangle has no ground.
float HalfLand(float x, float y) { return 2.0f; }

class TerrainGridTest : public SceneTest {};

// A corner's weight is the point's distance to the line opposite it, divided by the sum of the
// three distances. For (1, 1) that sum is 1.41421 + 1 + 1 = 3.41421, which gives 0.41421 and twice
// 0.29289. The weights add up to 1 but do not reproduce a plane between the corners.
TEST(TerrainWeights, DistanceWeightsOfPointsAgainstATriangle) {
    const Triangle right(Vector3{0, 0, 0}, Vector3{4, 0, 0}, Vector3{0, 4, 0});
    const float s3 = std::sqrt(3.0f);
    const Triangle equilateral(Vector3{0, 0, 0}, Vector3{2, 0, 0}, Vector3{1, s3, 0});
    struct Case {
        const Triangle* t;
        Vector3 p;
        float w0, w1, w2;
        const char* what;
    } const cases[] = {
        {&right, {0, 0, 0}, 1, 0, 0, "its own corner"},
        {&right, {4, 0, 0}, 0, 1, 0, "the second corner"},
        {&right, {0, 4, 0}, 0, 0, 1, "the third corner"},
        {&right, {2, 2, 0}, 0, 0.5f, 0.5f, "the middle of the edge opposite p0"},
        // Distances to the lines p1-p2, p2-p0, p0-p1: sqrt(2), 1, 1.
        {&right, {1, 1, 0}, 0.41421356f, 0.29289322f, 0.29289322f, "inside: not barycentric (0.5, 0.25, 0.25)"},
        {&equilateral, {1, s3 / 3, 0}, 1.0f / 3, 1.0f / 3, 1.0f / 3, "the centre of an equilateral triangle"},
    };
    for (const Case& c : cases) {
        float w0, w1, w2;
        c.t->GetPointWeights(c.p, &w0, &w1, &w2);
        EXPECT_NEAR(w0, c.w0, 1e-5f) << c.what;
        EXPECT_NEAR(w1, c.w1, 1e-5f) << c.what;
        EXPECT_NEAR(w2, c.w2, 1e-5f) << c.what;
        EXPECT_NEAR(w0 + w1 + w2, 1.0f, 1e-5f) << c.what;
    }
    // A triangle without area has no distances to weigh by.
    for (const Triangle& flat : {Triangle(Vector3{0, 0, 0}, Vector3{0, 0, 0}, Vector3{0, 0, 0}),
                                 Triangle(Vector3{0, 0, 0}, Vector3{1, 1, 0}, Vector3{2, 2, 0})}) {
        // Starting at -1 shows that all three outputs are written: the whole weight goes to the
        // first corner, so a caller never divides by a zero sum.
        float w0 = -1, w1 = -1, w2 = -1;
        flat.GetPointWeights(Vector3{1, 1, 0}, &w0, &w1, &w2);
        EXPECT_EQ(w0, 1.0f);
        EXPECT_EQ(w1, 0.0f);
        EXPECT_EQ(w2, 0.0f);
    }
}

TEST(TerrainSamplers, BilinearWithEdgeClamping) {
    // 4 columns, 3 rows: value = 10 * row + column.
    float grid[12];
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 4; ++i) grid[j * 4 + i] = 10.0f * j + i;
    // The samples are linear in row and column, so inside the grid the blend must equal 10 * gy +
    // gx: (1.5, 0.5) gives 5 + 1.5 = 6.5. Each axis is clamped on its own. The case with 1e30
    // needs the clamp to come before a conversion to int, since that conversion is undefined for
    // values an int cannot hold.
    struct Case {
        float gx, gy, expected;
        const char* what;
    } const cases[] = {
        {0, 0, 0, "the first sample"},
        {1.5f, 0.5f, 6.5f, "between four samples"},
        {2.25f, 1.0f, 12.25f, "along a row"},
        {-5, 1, 10, "left of the grid: column 0"},
        {-0.5f, -3, 0, "before both edges"},
        {3, 2, 23, "the last sample"},
        {2.999f, 1.5f, 17.999f, "just before the last column"},
        {9, 9, 23, "past the last sample: the last sample"},
        {3.5f, 0, 3, "past the last column: the last column"},
        {1e30f, -1e30f, 3, "far past one edge and before the other"},
    };
    for (const Case& c : cases) EXPECT_NEAR(SampleFloatGrid(grid, 4, 3, c.gx, c.gy), c.expected, 1e-4f) << c.what;
    Vector3 vgrid[4] = {{0, 0, 0}, {2, 0, 0}, {0, 4, 0}, {2, 4, 8}};
    Vector3 out;
    // Halfway on both axes each corner counts a quarter: x (2 + 2) / 4 = 1, y (4 + 4) / 4 = 2, z 8
    // / 4 = 2.
    SampleVector3Grid(&out, vgrid, 2, 2, 0.5f, 0.5f);
    EXPECT_TRUE(Near(Vector3{1, 2, 2}, out, 1e-6f));
    // Clamped to column 1, row 0, the second entry.
    SampleVector3Grid(&out, vgrid, 2, 2, 7.0f, -2.0f);
    EXPECT_TRUE(Near(Vector3{2, 0, 0}, out, 1e-6f));
}

// The key is the pitch times floor((v + start) / pitch), less start. With start 3, 13.5 gives
// floor(1.65) = 1 and 10 - 3 = 7; -3.5 gives floor(-0.05) = -1 and -13. Rounding must go down and
// not toward zero, or -3 with start 0 would share the cell of 0.
TEST(TerrainCellKeys, TheLowerCornerOfThePitchAlignedCell) {
    QuadGrid grid;
    grid.cellWidth = grid.cellHeight = 10;
    struct Case {
        int start;
        float v;
        int key;
    } const cases[] = {
        {0, 13.5f, 10}, {0, -3.0f, -10}, {0, -10.0f, -10}, {0, 0.0f, 0}, {0, 9.99f, 0},
        {3, 13.5f, 7},  {3, -3.0f, -3},  {3, -3.5f, -13}, {-4, 5.0f, 4},
    };
    for (const Case& c : cases) {
        // Both axes get the same start and value, so one expected key checks x and y.
        grid.startX = grid.startY = c.start;
        const CellKey key = grid.GetCellKey(c.v, c.v);
        EXPECT_EQ(key.x, c.key) << c.v << " start " << c.start;
        EXPECT_EQ(key.y, c.key) << c.v << " start " << c.start;
    }
}

TEST_F(TerrainGridTest, BoundsAlwaysHoldTheOrigin) {
    Terrain t(nullptr);
    Mesh mesh;
    mesh.shared->shapePositions = {{10, 20, 0}, {30, 25, 1}, {15, 40, 2}};
    // The points span 10 to 30 and 20 to 40, but the bounds begin at the origin, so the sizes are
    // 30 and 40 and not 20 and 20.
    t.ComputeBounds(mesh);
    EXPECT_EQ(t.minX, 0.0f);
    EXPECT_EQ(t.maxX, 30.0f);
    EXPECT_EQ(t.minY, 0.0f);
    EXPECT_EQ(t.maxY, 40.0f);
    EXPECT_EQ(t.sizeX, 30.0f);
    EXPECT_EQ(t.sizeY, 40.0f);
}

TEST_F(TerrainGridTest, GridsSampleTheGroundAndItsStatistics) {
    Terrain t(nullptr);
    // 8-unit quads: every 16th sample lies on a model vertex.
    MakeHeightFieldTerrain(t, -64, -64, 128, 16, 4, Tilted, 0.375f);
    ASSERT_EQ(t.heightGrid.size(), size_t(GridCells));
    // Sample (i, j) lies at minX + i * size / 256.
    for (int j : {0, 16, 128, 240})
        for (int i : {0, 48, 160, 240}) {
            const float x = -64 + i * 0.5f, y = -64 + j * 0.5f;
            // On a vertex one corner takes all the weight, so the sample is the model's own
            // height. The indices chosen are multiples of 16 for that reason.
            EXPECT_NEAR(t.heightGrid[j * 256 + i], Tilted(x, y), 1e-3f) << i << "," << j;
            EXPECT_NEAR(t.SampleHeight(x, y), Tilted(x, y), 1e-3f) << i << "," << j;
            EXPECT_NEAR(t.groundMaterialGrid[j * 256 + i], 0.375f, 1e-6f);
        }
    // Between vertices the height is the distance-weighted blend of the
    // triangle's corners: within their range, but off the plane.
    const float inside = t.heightGrid[20 * 256 + 4];  // x -62, y -54
    // The point is 2 units from each leg of the triangle and 2.83 from the long side, so the
    // corner heights 15, 17 and 11 get weights 0.414, 0.293 and 0.293. The blend is about 14.41,
    // while the plane has 14.5.
    EXPECT_NE(inside, Tilted(-62, -54));
    // Its triangle's corners: (-64, -56), (-56, -56), (-64, -48).
    EXPECT_GE(inside, Tilted(-64, -48) - 1e-3f);
    EXPECT_LE(inside, Tilted(-56, -56) + 1e-3f);
    // The last sample is at -64 + 255 * 0.5 = 63.5, not at 64, so the extremes are expected there:
    // about -44.75 and 50.875. For the same reason the samples centre on -0.25, where the plane
    // has 3.06.
    EXPECT_NEAR(t.minHeight, Tilted(-64, 63.5f), 0.3f);
    EXPECT_NEAR(t.maxHeight, Tilted(63.5f, -64), 0.3f);
    EXPECT_NEAR(t.meanHeight, Tilted(-0.25f, -0.25f), 0.2f);
    // Beyond the edges: the nearest edge sample.
    EXPECT_FLOAT_EQ(t.SampleHeight(-500, -64), t.heightGrid[0]);
    EXPECT_FLOAT_EQ(t.SampleHeight(500, 500), t.heightGrid[255 * 256 + 255]);
    Vector3 n;
    // A blend of unit normals can come out shorter than 1, so the length is checked as well as the
    // direction.
    t.SampleNormal(3, 3, &n);
    EXPECT_NEAR(Vector3Length(n), 1.0f, 1e-5f);
    EXPECT_GT(n.z, 0.8f);
}

TEST_F(TerrainGridTest, MissesCountAsZeroInTheMeanOnly) {
    Terrain t(nullptr);
    // Ground over x in -64..0, but the rectangle reaches to 64.
    MakeHeightFieldTerrain(t, -64, -64, 64, 8, 2, HalfLand, 0.375f);
    // The rectangle is widened by hand after the build, so the grids have to be built again before
    // they match it. The spacing goes from 0.25 to 0.5 and about a quarter of the samples have
    // ground.
    t.maxX = t.maxY = 64.0f;
    t.sizeX = t.sizeY = 128.0f;
    t.BuildGrids(t.levelVertices[0], t.levelIndices);
    // Samples without ground are left out here: their stored 0 would otherwise become the minimum.
    // The mean still divides by all 65536 samples and lands between 0.5 and 0.508.
    EXPECT_NEAR(t.minHeight, 2.0f, 1e-5f);
    EXPECT_NEAR(t.maxHeight, 2.0f, 1e-5f);
    // Ground under samples with x <= 0 and y <= 0: 128 of 256 along each
    // axis, or 129 with the samples on the land's edge.
    EXPECT_GE(t.meanHeight, 2.0f * 128 * 128 / 65536.0f - 1e-5f);
    EXPECT_LE(t.meanHeight, 2.0f * 129 * 129 / 65536.0f + 1e-5f);
    // A sample without ground: height 0, normal up, material 0.
    EXPECT_EQ(t.heightGrid[255 * 256 + 255], 0.0f);
    EXPECT_EQ(t.groundMaterialGrid[255 * 256 + 255], 0.0f);
    EXPECT_TRUE(Near(Vector3{0, 0, 1}, t.normalGrid[255 * 256 + 255], 0.0f));
}

TEST_F(TerrainGridTest, CellSegmentsByRectangleAndTruncation) {
    Terrain t(nullptr);
    MakeHeightFieldTerrain(t, -64, -64, 128, 16, 4, FlatGround, 0.375f);
    // 4 x 4 cells of 32 units; the outer ones one unit wider.
    struct Case {
        float x, y;
        int segment;
        const char* what;
    } const cases[] = {
        {-60, -60, 0, "the first cell"},
        {10, -60, 2, "third column"},
        {-60, 40, 12, "last row"},
        {63.9f, 63.9f, 15, "the last cell"},
        {-64.2f, -60, 0, "just left of minX: still column 0"},
        {-64.6f, -60, -1, "more than a grid spacing left"},
        {0, 64.0f, -1, "on maxY"},
    };
    for (const Case& c : cases) EXPECT_EQ(t.GetCellSegment(c.x, c.y), c.segment) << c.what;
    // Lookups on a terrain that was never built must answer without reading its empty grids.
    Terrain empty(nullptr);
    EXPECT_EQ(empty.GetCellSegment(0, 0), -1);
    EXPECT_EQ(empty.SampleHeight(0, 0), 0.0f);
}

TEST_F(TerrainGridTest, ExactHeightsFromTheCollisionGrid) {
    Terrain t(nullptr);
    MakeHeightFieldTerrain(t, -64, -64, 128, 16, 4, Tilted, 0.375f);
    for (const Vector3& p : {Vector3{0, 0, 0}, Vector3{13.7f, -40.2f, 0}, Vector3{-63, 63, 0}, Vector3{8, 8, 0}}) {
        float z = -1;
        Vector3 normal;
        int triangle = -1;
        ASSERT_TRUE(t.GetHeightAt(p.x, p.y, &z, &normal, &triangle)) << p.x << "," << p.y;
        // GetHeightAt meets the triangles themselves, so points between vertices match the plane
        // too, unlike the blended samples of the height grid.
        EXPECT_NEAR(z, Tilted(p.x, p.y), 1e-3f);
        EXPECT_GT(normal.z, 0.8f);
        EXPECT_GE(triangle, 0);
    }
    // On a shared edge: the triangle listed first in the cell.
    float z = 0;
    int triangle = -1;
    ASSERT_TRUE(t.GetHeightAt(4, 4, &z, nullptr, &triangle));
    // (4, 4) lies on the diagonal from (8, 0) to (0, 8), which two triangles share. The loop below
    // repeats the search in list order and stops at the first hit. The number GetHeightAt returns
    // is the offset of the triangle's first index, not a count of triangles.
    const CellList* cell = t.quadGrid.FindCell(t.quadGrid.KeyAt(4, 4));
    ASSERT_NE(cell, nullptr);
    int first = -1;
    for (const CellTriangle& entry : *cell) {
        const CollisionMesh& land = t.quadGrid.land;
        Vector3 hit;
        if (IntersectLineTriangle(Ray{Vector3{4, 4, 0}, Vector3{0, 0, 1}}, land.vertices[land.indices[entry.offset]],
                                  land.vertices[land.indices[entry.offset + 1]],
                                  land.vertices[land.indices[entry.offset + 2]], &hit)) {
            first = entry.offset;
            break;
        }
    }
    EXPECT_EQ(triangle, first);
    // Off the ground: false, outputs untouched.
    float untouched = 42;
    EXPECT_FALSE(t.GetHeightAt(500, 500, &untouched, nullptr, nullptr));
    EXPECT_EQ(untouched, 42);
}

TEST_F(TerrainGridTest, FastAndFullRayCasts) {
    Terrain t(nullptr);
    MakeHeightFieldTerrain(t, -64, -64, 128, 32, 4, Hills, 0.375f);
    const Vector3 down{0, 0, -1};
    struct Case {
        Ray ray;
        bool fastHits, fullHits;
        const char* what;
    } const cases[] = {
        {{{10, 12, 1000}, down}, true, true, "straight down"},
        {{{-50, 30, 1000}, down}, true, true, "straight down near a corner"},
        {{{200, 200, 1000}, down}, false, false, "outside the terrain"},
        // Level with the ground: no height plane is crossed.
        {{{-80, 0, 2}, {1, 0, 0}}, false, true, "parallel to the ground, through the hills"},
        {{{0, 0, -100}, {0, 0, -1}}, false, false, "below the ground, downward"},
    };
    for (const Case& c : cases) {
        // The sevens act as markers: a cast that misses must leave the point as it was, which is
        // checked below with a tolerance of zero.
        Vector3 fastPoint{7, 7, 7}, fastNormal, point{7, 7, 7}, normal;
        EXPECT_EQ(t.RayCastFast(c.ray, &fastPoint, &fastNormal, 1), c.fastHits) << c.what;
        EXPECT_EQ(t.RayCast(c.ray, &point, &normal, false, 1), c.fullHits) << c.what;
        if (c.fastHits && c.fullHits) {
            EXPECT_TRUE(Near(point, fastPoint, 1e-3f)) << c.what;
        }
        if (!c.fullHits) {
            EXPECT_TRUE(Near(Vector3{7, 7, 7}, point, 0.0f)) << c.what;
        }
        if (c.fullHits && c.ray.direction.z < 0) {
            // The hit lies on a flat triangle of a 4-unit quad, while Hills is curved, hence the
            // wide tolerance.
            EXPECT_NEAR(point.z, Hills(point.x, point.y), 0.3f) << c.what;
            EXPECT_GT(normal.z, 0.5f) << c.what;
        }
    }
    // Down across the hills: the full cast returns the nearest of the hits;
    // the ground before it lies below the ray all the way.
    Vector3 slope{1, 0, -0.3f};
    Vector3Normalize(&slope);
    const Ray across{{-64, 5, 30}, slope};
    Vector3 p, n;
    ASSERT_TRUE(t.RayCast(across, &p, &n, true, 0));
    // Stops just short of the hit and looks for ground above the ray on the way, which would mean
    // that a nearer hit was passed over.
    for (float x = -64; x < p.x - 0.05f; x += 0.25f) {
        float ground = 0;
        ASSERT_TRUE(t.GetHeightAt(x, 5, &ground, nullptr, nullptr));
        EXPECT_LT(ground, 30 - 0.3f * (x + 64)) << "missed ground at x " << x;
    }
    EXPECT_NEAR(p.z, 30 - 0.3f * (p.x + 64), 1e-3f);
    // Back faces: a ray from below meets no face turned toward it.
    EXPECT_FALSE(t.RayCast(Ray{{10, 12, -50}, {0, 0, 1}}, &p, &n, false, 1));
    // The last argument decides: 1 skips faces turned away from the ray, 0 takes both sides, so
    // the same ray now hits.
    EXPECT_TRUE(t.RayCast(Ray{{10, 12, -50}, {0, 0, 1}}, &p, &n, false, 0));
}

TEST_F(TerrainGridTest, SegmentsOnTheRayAgreeWithTheNearestHit) {
    Terrain t(nullptr);
    MakeHeightFieldTerrain(t, -64, -64, 128, 32, 4, Hills, 0.375f);
    RandomSeed(7);
    for (int i = 0; i < 200; ++i) {
        // Origins reach to 100 on each side while the land ends at 64, so rays that enter from
        // outside and rays that miss are both covered.
        const Vector3 origin{RandomUnit() * 200 - 100, RandomUnit() * 200 - 100, RandomUnit() * 60 + 5};
        Vector3 d{RandomUnit() - 0.5f, RandomUnit() - 0.5f, -RandomUnit()};
        Vector3Normalize(&d);
        Vector3 p1, n1, p2, n2;
        const bool full = t.RayCast(Ray{origin, d}, &p1, &n1, false, 1);
        const bool tried = t.RayCast(Ray{origin, d}, &p2, &n2, true, 1);
        // Trying the fast cast first may change which hit is returned, but not whether there is
        // one.
        EXPECT_EQ(full, tried) << i;
        // The fast cast is a heuristic: a hit it finds is a real hit, at
        // least as far as the nearest.
        if (full && tried) {
            EXPECT_GE(Vector3DistanceSquared(p2, origin) + 1e-2f, Vector3DistanceSquared(p1, origin)) << i;
        }
    }
}

TEST_F(TerrainGridTest, SegmentTestsHitOnlyWithinTheirLength) {
    Terrain t(nullptr);
    MakeHeightFieldTerrain(t, -64, -64, 128, 16, 4, FlatGround, 0.375f);
    Vector3 p, n;
    EXPECT_TRUE(t.IntersectSegment(LineSegment{{5, 5, 10}, {5, 5, -10}}, &p, &n, true, 1));
    EXPECT_TRUE(Near(Vector3{5, 5, 0}, p, 1e-4f));
    // The end of the segment belongs to it, so touching the ground there is a hit, while stopping
    // 0.1 above is not. A segment whose ends coincide has no direction and hits nothing.
    EXPECT_TRUE(t.IntersectSegment(LineSegment{{5, 5, 10}, {5, 5, 0}}, &p, &n, true, 1)) << "ends on the ground";
    EXPECT_FALSE(t.IntersectSegment(LineSegment{{5, 5, 10}, {5, 5, 0.1f}}, &p, &n, true, 1)) << "stops short";
    EXPECT_FALSE(t.IntersectSegment(LineSegment{{5, 5, 10}, {5, 5, 10}}, &p, &n, true, 1)) << "no length";
    // The collision tests' Terrain forms test the same segments.
    HitRecord hit;
    EXPECT_TRUE(IntersectSegmentTerrain(LineSegment{{5, 5, 10}, {5, 5, -10}}, t, &hit, 0));
    EXPECT_TRUE(Near(Vector3{5, 5, 0}, hit.point, 1e-4f));
    EXPECT_FALSE(IntersectSegmentTerrain(LineSegment{{5, 5, 10}, {5, 5, 1}}, t, &hit, 0));
    EXPECT_TRUE(IntersectRayTerrain(Ray{{-30, 20, 10}, {0, 0, -1}}, t, &hit, 1));
    EXPECT_TRUE(Near(Vector3{-30, 20, 0}, hit.point, 1e-4f));
    // From below, with culling on, the ray meets the back of the ground.
    EXPECT_FALSE(IntersectRayTerrain(Ray{{-30, 20, -10}, {0, 0, 1}}, t, &hit, 1));
}

TEST(TerrainRayIndex, AnswersAsTheLinearSearch) {
    // An uneven mesh with overlapping triangles and a fold, where the order
    // of the list decides.
    std::vector<TerrainVertex> vertices;
    std::vector<uint16_t> indices;
    RandomSeed(3);
    for (int i = 0; i < 300; ++i)
        vertices.push_back(TerrainVertex{{RandomUnit() * 100 - 50, RandomUnit() * 100 - 50, RandomUnit() * 20},
                                         {RandomUnit(), RandomUnit(), 1},
                                         RandomUnit()});
    for (int i = 0; i < 400; ++i)
        for (int k = 0; k < 3; ++k) indices.push_back(static_cast<uint16_t>(RandomInt() % 300));
    // Where triangles overlap, the index must choose the one that comes first in the list, as the
    // linear search does, and not just any triangle under the ray. The random corners may repeat
    // within a triangle, so ones without area are among them.
    const VerticalRayIndex index(vertices.data(), int(vertices.size()), indices.data(), int(indices.size() / 3));
    int hits = 0;
    for (int i = 0; i < 3000; ++i) {
        // Rays reach to 60 while the vertices end at 50, so some pass beside the mesh.
        const Ray ray{{RandomUnit() * 120 - 60, RandomUnit() * 120 - 60, 1000}, {0, 0, -1}};
        TerrainVertex a{}, b{};
        const bool linear = InterpolateVertexUnderRay(vertices.data(), indices.data(), int(indices.size() / 3), ray, &a);
        const bool indexed = index.Interpolate(ray, &b);
        ASSERT_EQ(linear, indexed) << i;
        if (!linear) continue;
        ++hits;
        // Compared exactly: the index may narrow the candidates but has to arrive at the same
        // floats as the search.
        EXPECT_EQ(a.position.z, b.position.z) << i;
        EXPECT_EQ(a.material, b.material) << i;
    }
    // Guards against a test that passes because almost nothing was hit.
    EXPECT_GT(hits, 1000);
}

// Both casts as the box trees alone answer them.
bool TreeFullCast(Terrain& t, const Ray& ray, int cull, Vector3* point, Vector3* normal) {
    bool found = false;
    for (CollisionInstance& instance : t.segmentCollision) {
        HitRecord hit;
        if (!instance.IsEnabled() || !IntersectRayCollisionInstance(ray, &instance, &hit, 2, cull)) continue;
        // *point doubles as the best hit so far and is read only once found is set. The strict
        // comparison keeps the earlier segment when two hits are equally far, and a ray without a
        // hit leaves the outputs as they were.
        if (!found || Vector3DistanceSquared(hit.point, ray.origin) < Vector3DistanceSquared(*point, ray.origin)) {
            *point = hit.point;
            *normal = hit.normal;
        }
        found = true;
    }
    return found;
}

struct XY {
    float x, y;
};

// Exact, but by value: unlike a byte comparison it takes 0.0 and -0.0 as equal.
bool Same(const Vector3& a, const Vector3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

TEST_F(TerrainGridTest, VerticalRaysAnswerExactlyAsTheBoxTrees) {
    Terrain t(nullptr);
    MakeHeightFieldTerrain(t, -64, -64, 128, 32, 4, Hills, 0.375f);
    ASSERT_EQ(t.segmentRayIndex.size(), t.segmentCollision.size());
    // 3000 random points and a lattice of 69 x 69 = 4761. Quads are 4 units wide and the lattice
    // steps by 2, so over the land each of its points falls on a vertex, an edge or a diagonal.
    // Both directions and both cull settings make 7761 * 4 = 31044 casts.
    std::vector<XY> points;
    RandomSeed(11);
    for (int i = 0; i < 3000; ++i) points.push_back(XY{RandomUnit() * 150 - 75, RandomUnit() * 150 - 75});
    // On vertices, along edges and on the segment borders, where two
    // triangles meet the ray and the trees' order decides.
    for (float y = -68; y <= 68; y += 2)
        for (float x = -68; x <= 68; x += 2) points.push_back(XY{x, y});
    int hits = 0;
    for (const XY& xy : points)
        for (const float dz : {-1.0f, 1.0f})
            for (const int cull : {0, 1}) {
                // Starts a thousand units before the ground on either side, so an upward ray
                // crosses the terrain as a downward one does.
                const Ray ray{{xy.x, xy.y, dz < 0 ? 1000.0f : -1000.0f}, {0, 0, dz}};
                Vector3 p{7, 7, 7}, n{7, 7, 7}, q{7, 7, 7}, m{7, 7, 7};
                const bool tree = TreeFullCast(t, ray, cull, &q, &m);
                ASSERT_EQ(t.RayCast(ray, &p, &n, false, cull), tree) << xy.x << " " << xy.y << " " << dz << " " << cull;
                // Runs for misses as well: both sides then still hold their sevens, so a cast that
                // wrote to its outputs without a hit would fail here.
                EXPECT_TRUE(Same(p, q) && Same(n, m)) << xy.x << " " << xy.y << " " << dz << " " << cull;
                hits += tree;
                // The fast cast: one segment under a vertical ray.
                const int s = t.GetCellSegment(xy.x, xy.y);
                HitRecord hit;
                // Outside the terrain the segment is -1, so the test of s has to come before the
                // index into segmentCollision.
                const bool fastTree = s >= 0 && IntersectRayCollisionInstance(ray, &t.segmentCollision[size_t(s)],
                                                                              &hit, 2, cull);
                Vector3 fp{7, 7, 7}, fn{7, 7, 7};
                ASSERT_EQ(t.RayCastFast(ray, &fp, &fn, cull), fastTree) << xy.x << " " << xy.y;
                if (fastTree) EXPECT_TRUE(Same(fp, hit.point) && Same(fn, hit.normal)) << xy.x << " " << xy.y;
                else EXPECT_TRUE(Same(fp, Vector3{7, 7, 7})) << "a miss leaves the outputs alone";
            }
    EXPECT_GT(hits, 4000);
}

TEST_F(TerrainGridTest, TheSegmentIndexLeavesOverlapsToTheTree) {
    // Layers, folds and slivers: wherever two triangles meet a vertical ray
    // the tree's order of visit decides, so the index must not.
    RandomSeed(5);
    std::vector<Triangle> soup;
    for (int i = 0; i < 400; ++i) {
        // Corners stay within 8 units of a centre in x and y and 3 in height, and 400 centres
        // share a square of 80 units, so many triangles lie over each other.
        const Vector3 c{RandomUnit() * 80 - 40, RandomUnit() * 80 - 40, RandomUnit() * 30 - 15};
        auto corner = [&] { return Vector3{c.x + RandomUnit() * 16 - 8, c.y + RandomUnit() * 16 - 8, c.z + RandomUnit() * 6 - 3}; };
        soup.push_back(Triangle(corner(), corner(), corner()));
    }
    CollisionInstance instance;
    // The order matters: the root box is made from the welded mesh, the tree grows from that root,
    // and the index is then built from the finished instance.
    WeldTriangles(soup, &instance.mesh);
    instance.root = MakeRootBoxNode(instance.mesh);
    ASSERT_NE(instance.root, nullptr);
    BuildBoxTree(instance.mesh, instance.root);
    instance.enabled = 1;
    const SegmentRayIndex index(instance);
    int decided = 0, deferred = 0, hits = 0;
    for (int i = 0; i < 4000; ++i) {
        // Four turns of i go through both directions and both cull settings: 0 is down without
        // culling, 1 up without, 2 down with, 3 up with. The origin lies at 40 or -40, beyond the
        // heights of -18 to 18.
        const float dz = i % 2 ? 1.0f : -1.0f;
        const int cull = (i / 2) % 2;
        const Ray ray{{RandomUnit() * 100 - 50, RandomUnit() * 100 - 50, -40 * dz}, {0, 0, dz}};
        Vector3 p{7, 7, 7}, n{7, 7, 7};
        HitRecord hit;
        const bool tree = IntersectRayBoxTree(ray, instance, instance.root, &hit, cull != 0);
        // The tree's answer is the reference. A miss or a hit from the index must agree with it
        // exactly, and a miss must leave p and n alone; kAskTree claims nothing, so it is only
        // counted.
        switch (index.Cast(ray, instance, cull != 0, &p, &n)) {
        case SegmentRayIndex::Answer::kMiss:
            EXPECT_FALSE(tree) << i;
            EXPECT_TRUE(Same(p, Vector3{7, 7, 7})) << i;
            ++decided;
            break;
        case SegmentRayIndex::Answer::kHit:
            ASSERT_TRUE(tree) << i;
            EXPECT_TRUE(Same(p, hit.point) && Same(n, hit.normal)) << i;
            ++decided;
            ++hits;
            break;
        case SegmentRayIndex::Answer::kAskTree: ++deferred; break;
        }
    }
    // The switch alone would accept an index that handed each ray to the tree, so the counts
    // demand that both its own answers and the deferrals occur often.
    EXPECT_GT(hits, 300);
    EXPECT_GT(deferred, 300);
    EXPECT_GT(decided, 1000);
    // A slanted ray is always the tree's.
    Vector3 p, n;
    // The index serves vertical rays, so one leaning in x is passed on.
    EXPECT_EQ(index.Cast(Ray{{0, 0, 50}, {0.6f, 0, -0.8f}}, instance, false, &p, &n),
              SegmentRayIndex::Answer::kAskTree);
}

}  // namespace
