// Building terrain segments from a model: welding, segment counts, the
// resampled levels and the cut into cells.
#include <cmath>
#include <fstream>

#include "core/math/vector.h"
#include "gfx/models/model.h"
#include "scene/scene_test_support.h"
#include "scene/terrain_fixture.h"

namespace {

class TerrainBuildTest : public SceneTest {};

TerrainVertex V(float x, float y, float z, float nx, float material) {
    const float nz = std::sqrt(std::max(0.0f, 1.0f - nx * nx));
    return TerrainVertex{{x, y, z}, {nx, 0, nz}, material};
}

TEST(TerrainWeld, TolerancesOfPositionNormalAndMaterial) {
    struct Case {
        TerrainVertex second;
        bool welded;
        const char* what;
    } const cases[] = {
        {V(1.001f, 2, 3, 0.1f, 0.3f), true, "0.001 apart in x"},
        {V(1.002f, 2, 3, 0.1f, 0.3f), false, "0.002 apart in x"},
        {V(1, 2.0011f, 3, 0.1f, 0.3f), true, "0.0011 apart in y"},
        {V(1, 2, 3, 0.104f, 0.3f), true, "normals 0.004 apart"},
        {V(1, 2, 3, 0.107f, 0.3f), false, "normals 0.007 apart"},
        {V(1, 2, 3, 0.1f, 0.304f), true, "materials 0.004 apart"},
        {V(1, 2, 3, 0.1f, 0.3055f), false, "materials 0.0055 apart"},
    };
    for (const Case& c : cases) {
        const TerrainVertex in[3] = {V(1, 2, 3, 0.1f, 0.3f), c.second, V(9, 9, 9, 0, 0)};
        const uint16_t indices[6] = {0, 1, 2, 2, 1, 0};
        std::vector<TerrainVertex> out;
        std::vector<uint16_t> remapped;
        WeldTerrainVertices(in, 3, indices, 6, out, remapped);
        EXPECT_EQ(out.size(), c.welded ? 2u : 3u) << c.what;
        EXPECT_EQ(remapped[1] == remapped[0], c.welded) << c.what;
        EXPECT_EQ(remapped[2], c.welded ? 1 : 2) << c.what;
        EXPECT_EQ(remapped[3], remapped[2]);
        EXPECT_EQ(remapped[4], remapped[1]);
    }
}

TEST(TerrainWeld, TheMostRecentMatchWins) {
    // Vertex 2 matches both 0 and 1 (each within 0.0012 of it), which do
    // not match each other: it joins 1, the later one.
    const TerrainVertex in[3] = {V(0, 0, 0, 0, 0.3f), V(0.0022f, 0, 0, 0, 0.3f), V(0.0011f, 0, 0, 0, 0.3f)};
    const uint16_t indices[3] = {0, 1, 2};
    std::vector<TerrainVertex> out;
    std::vector<uint16_t> remapped;
    WeldTerrainVertices(in, 3, indices, 3, out, remapped);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(remapped[2], 1);
    // The kept vertex is the first of its kind, unchanged.
    EXPECT_EQ(out[1].position.x, 0.0022f);
}

TEST_F(TerrainBuildTest, SegmentCountsFollowTheAspect) {
    struct Case {
        float sizeX, sizeY;
        int nx, ny;
    } const cases[] = {
        {100, 100, 8, 8}, {200, 100, 8, 4}, {150, 100, 8, 5}, {100, 200, 4, 8},
        {100, 7.4f, 8, 0},  // shorter than 0.075 of the longer side
        {0, 100, 0, 0},
    };
    for (const Case& c : cases) {
        Terrain t(nullptr);
        t.sizeX = c.sizeX;
        t.sizeY = c.sizeY;
        int nx = -1, ny = -1;
        t.GetSegmentCounts(&nx, &ny);
        EXPECT_EQ(nx, c.nx) << c.sizeX << " x " << c.sizeY;
        EXPECT_EQ(ny, c.ny) << c.sizeX << " x " << c.sizeY;
    }
}

double Area(const Triangle& t) {
    const Vector3 a{t.p1.x - t.p0.x, t.p1.y - t.p0.y, 0}, b{t.p2.x - t.p0.x, t.p2.y - t.p0.y, 0};
    return std::fabs(double(a.x) * b.y - double(a.y) * b.x) * 0.5;
}

TEST_F(TerrainBuildTest, LoadCutsTheModelIntoSegmentsOfThreeLevels) {
    WriteTerrainModel("data\\models\\land\\hills.mbm", 160, 40, Hills, GrassWestRockEast);
    Terrain t(nullptr);
    ASSERT_TRUE(t.Load("data\\models\\land\\hills.mbm"));
    EXPECT_EQ(t.name, "data\\models\\land\\hills.mbm");
    ASSERT_EQ(t.levelSegments[0].size(), 64u);
    EXPECT_EQ(t.levelSegments[1].size(), 64u);
    EXPECT_EQ(t.levelSegments[2].size(), 64u);
    EXPECT_EQ(t.segmentRects.size(), 64u);
    EXPECT_EQ(t.segmentCollision.size(), 64u);
    ASSERT_EQ(t.segments.size(), 64u);
    EXPECT_EQ(t.levelSegments[0][12].shared->name, "hills.mbm - segment 12, for 8x8");
    EXPECT_EQ(t.levelSegments[2][63].shared->name, "hills.mbm - segment 63, for 8x8");
    EXPECT_FLOAT_EQ(t.minX, -80.0f);
    EXPECT_FLOAT_EQ(t.maxY, 80.0f);
    // The outer cells reach a unit past the rectangle.
    EXPECT_FLOAT_EQ(t.segmentRects[0].minX, -81.0f);
    EXPECT_FLOAT_EQ(t.segmentRects[0].maxX, -60.0f);
    EXPECT_FLOAT_EQ(t.segmentRects[63].maxY, 81.0f);

    // Level 0 keeps every triangle, clipped to its cell: the areas add up
    // to the model's and every piece lies in its cell.
    double area = 0;
    for (size_t s = 0; s < 64; ++s) {
        const SegmentRect& r = t.segmentRects[s];
        for (const Triangle& tri : MeshTriangles(t.levelSegments[0][s])) {
            area += Area(tri);
            for (const Vector3* p : {&tri.p0, &tri.p1, &tri.p2}) {
                EXPECT_GE(p->x, r.minX - 1e-3f);
                EXPECT_LE(p->x, r.maxX + 1e-3f);
                EXPECT_GE(p->y, r.minY - 1e-3f);
                EXPECT_LE(p->y, r.maxY + 1e-3f);
            }
        }
    }
    EXPECT_NEAR(area, 160.0 * 160.0, 1.0);
    // The coarse levels hold about 0.3 and 0.09 of the vertices.
    const double v0 = double(t.levelVertices[0].size());
    EXPECT_EQ(v0, 41.0 * 41.0);
    EXPECT_NEAR(t.levelVertices[1].size() / v0, 0.3, 0.1);
    EXPECT_NEAR(t.levelVertices[2].size() / v0, 0.09, 0.05);
    // Every vertex of every level lies on the ground; the resampled ones
    // near it (their height is the distance-weighted blend, not the plane's).
    for (int level = 0; level < 3; ++level)
        for (const TerrainVertex& v : t.levelVertices[level]) {
            float z = 0;
            if (!t.GetHeightAt(v.position.x, v.position.y, &z, nullptr, nullptr)) continue;
            EXPECT_NEAR(v.position.z, z, level == 0 ? 1e-4f : 0.3f);
        }
    // Materials came through from the model's first texture coordinate.
    EXPECT_NEAR(t.SampleGroundMaterial(-40, 10), 0.375f, 1e-4f);
    EXPECT_NEAR(t.SampleGroundMaterial(40, 10), 0.875f, 1e-4f);
    // Every segment collides, and the world is as the model.
    for (const CollisionInstance& c : t.segmentCollision) EXPECT_TRUE(c.IsEnabled());
    Vector3 p, n;
    ASSERT_TRUE(t.RayCast(Ray{{13, -21, 1000}, {0, 0, -1}}, &p, &n, false, 1));
    float z = 0;
    ASSERT_TRUE(t.GetHeightAt(13, -21, &z, nullptr, nullptr));
    EXPECT_NEAR(p.z, z, 1e-3f);
}

TEST_F(TerrainBuildTest, APieceOfATriangleAcrossACellBorderIsInterpolated) {
    WriteTerrainModel("data\\models\\land\\coarse.mbm", 160, 6, Hills, GrassWestRockEast);
    Terrain t(nullptr);
    ASSERT_TRUE(t.Load("data\\models\\land\\coarse.mbm"));
    ASSERT_EQ(t.levelSegments[0].size(), 64u);
    // Quads of 26.7 units are cut by cells of 20: pieces with new corners.
    int cut = 0;
    for (const Mesh& segment : t.levelSegments[0]) {
        const MeshPart& part = segment.shared->parts.at(0);
        VertexBufferLock lock(const_cast<VertexBuffer*>(&part.vertices), false);
        const TerrainVertex* v = nullptr;
        ASSERT_TRUE(lock.GetPointer(&v));
        for (int i = 0; i < part.vertices.GetVertexCount(); ++i) {
            EXPECT_NEAR(Vector3Length(v[i].normal), 1.0f, 1e-4f);
            EXPECT_GE(v[i].material, 0.375f - 1e-4f);
            EXPECT_LE(v[i].material, 0.875f + 1e-4f);
            // Corners that are not model vertices (every 26.67 units) were cut.
            const float gx = (v[i].position.x + 80) / (160.0f / 6);
            if (std::fabs(gx - std::round(gx)) > 1e-3f) ++cut;
        }
    }
    EXPECT_GT(cut, 0);
}

TEST_F(TerrainBuildTest, ModelsThatCannotBeTerrains) {
    // Missing: an empty terrain, loaded.
    Terrain t(nullptr);
    EXPECT_TRUE(t.Load("data\\models\\land\\none.mbm"));
    EXPECT_FALSE(t.HasSegments());
    EXPECT_TRUE(t.segments.empty());
    Vector3 p, n;
    EXPECT_FALSE(t.RayCast(Ray{{0, 0, 1000}, {0, 0, -1}}, &p, &n, true, 1));
    // Vertex colours instead of texture coordinates: refused.
    WriteColouredModel("data\\models\\land\\coloured.mbm", 64, 8);
    EXPECT_FALSE(t.Load("data\\models\\land\\coloured.mbm"));
    EXPECT_FALSE(t.HasSegments());
}

TEST_F(TerrainBuildTest, TheModelCacheKeepsTheModelAsRead) {
    WriteTerrainModel("data\\models\\land\\hills.mbm", 160, 20, Hills, GrassEverywhere);
    Model keep;  // holds the cached prototype
    ASSERT_TRUE(keep.Load("data\\models\\land\\hills.mbm", false, true, false));
    Terrain t(nullptr);
    ASSERT_TRUE(t.Load("data\\models\\land\\hills.mbm"));
    Model again;
    ASSERT_TRUE(again.Load("data\\models\\land\\hills.mbm", false, true, false));
    const MeshPart& part = again.GetRootNode()->children.front()->mesh.shared->parts.at(0);
    EXPECT_EQ(part.vertices.GetStride(), 32) << "the build converted the cached model's own vertices";
}

}  // namespace
