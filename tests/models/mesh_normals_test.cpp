/*
 * Checks how normals are generated for meshes: averaged for the shape buffers, flat per face,
 * smoothed over nearly equal positions, and radial from a part's centre. Each test builds a tiny
 * mesh in memory, runs one or more generators and reads the vertex buffer back. Part vertices
 * start with a normal of (9, 9, 9), so a vertex that was never written stands out from a computed
 * one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "gfx/models/mesh.h"
#include "gfx/models/mesh_normals.h"
#include "model_test_support.h"

namespace {

// A shape buffer pair (stride 24) with positions only.
void MakeShape(Mesh& mesh, const std::vector<Vector3>& positions, const std::vector<uint16_t>& indices) {
    // Both arrays must be filled before CreateShapeBuffers, which makes the buffers from them.
    mesh.shared->shapePositions = positions;
    mesh.shared->shapeIndices = indices;
    mesh.CreateShapeBuffers();
}

void ExpectVector(const Vector3& v, float x, float y, float z, float tolerance = 1e-6f) {
    EXPECT_NEAR(v.x, x, tolerance);
    EXPECT_NEAR(v.y, y, tolerance);
    EXPECT_NEAR(v.z, z, tolerance);
}

// Reads the whole part back for one normal; vertex is not range checked, so it must be below the
// part's vertex count.
Vector3 PartNormal(MeshPart& part, int vertex) {
    const std::vector<TestVertex> v = ReadVertices(part);
    return {v[vertex].nx, v[vertex].ny, v[vertex].nz};
}

// The 9s are a marker: no unit normal can hold them, so finding them afterwards proves the vertex
// was left alone.
TestVertex At(float x, float y, float z) { return {x, y, z, 9, 9, 9, 0, 0}; }

}  // namespace

using MeshNormalsTest = ModelTest;

TEST_F(MeshNormalsTest, ShapeNormalsAreAreaWeightedMeansNotUnitVectors) {
    Mesh single;
    MakeShape(single, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2});
    for (int v = 0; v < 3; ++v) ExpectVector(ShapeNormal(single, v), 0, 0, 1);

    // Vertex 0 is shared by a triangle of area 1 facing +z and one facing +x.
    Mesh shared;
    // The edge cross products are (0, 0, 2) and (2, 0, 0), each twice the triangle's area long.
    // Vertex 0 is used by both, so it gets their sum over two, (1, 0, 1). Vertex 1 has only the
    // first and keeps (0, 0, 2).
    MakeShape(shared, {{0, 0, 0}, {2, 0, 0}, {0, 1, 0}, {0, 2, 0}, {0, 0, 1}, {5, 5, 5}}, {0, 1, 2, 0, 3, 4});
    ExpectVector(ShapeNormal(shared, 0), 1, 0, 1);
    ExpectVector(ShapeNormal(shared, 1), 0, 0, 2);
    ExpectVector(ShapeNormal(shared, 5), 0, 0, 1);  // used by no triangle
}

TEST_F(MeshNormalsTest, HeroSmoothingGroupsPositionsWithinTheTolerance) {
    struct Case {
        float offset[3];
        bool shared;
    };
    // Offsets of 5e-6 on all three axes still count as the same position, while 2e-5 on a single
    // axis, in either direction, does not.
    const Case cases[] = {
        {{0.000005f, 0.000005f, 0.000005f}, true},
        {{0.00002f, 0, 0}, false},
        {{0, 0, -0.00002f}, false},
    };
    for (const Case& c : cases) {
        Mesh mesh;
        mesh.shared->parts.resize(1);
        // Triangle A faces +z, triangle B faces +x; B's first corner sits by A's.
        const float ox = c.offset[0], oy = c.offset[1], oz = c.offset[2];
        // Vertices 0 to 2 form A and 3 to 5 form B, with no index shared, so only their positions
        // can join the normals of the two triangles.
        FillPart(mesh.shared->parts[0],
                 {At(0, 0, 0), At(1, 0, 0), At(0, 1, 0), At(ox, oy, oz), At(ox, 1 + oy, oz), At(ox, oy, 1 + oz)},
                 {0, 1, 2, 3, 4, 5});
        SmoothHeroNormals(mesh);
        // The sum of +z and +x is (1, 0, 1), whose normalised components are sqrt(1/2).
        const float h = std::sqrt(0.5f);
        if (c.shared) {
            ExpectVector(PartNormal(mesh.shared->parts[0], 0), h, 0, h);
            ExpectVector(PartNormal(mesh.shared->parts[0], 3), h, 0, h);
        } else {
            ExpectVector(PartNormal(mesh.shared->parts[0], 0), 0, 0, 1);
            ExpectVector(PartNormal(mesh.shared->parts[0], 3), 1, 0, 0);
        }
        // No corner of B lies near (1, 0, 0), so this vertex keeps A's face normal in every case.
        ExpectVector(PartNormal(mesh.shared->parts[0], 1), 0, 0, 1);
    }
}

TEST_F(MeshNormalsTest, GroupsDoNotChain) {
    // 0 and 1 are within the tolerance, 1 and 2 too, 0 and 2 are not:
    // 2 starts a group of its own.
    Mesh mesh;
    mesh.shared->parts.resize(1);
    // Each of the three close vertices belongs to one triangle, facing roughly +z, +x and +y in
    // turn. A normal leaking from one group into another would therefore show.
    FillPart(mesh.shared->parts[0],
             {At(0, 0, 0), At(0.000008f, 0, 0), At(0.000016f, 0, 0), At(1, 0, 0), At(0, 1, 0), At(0, 0, 1)},
             {0, 3, 4, 1, 4, 5, 2, 5, 3});
    ComputeFaceNormals(mesh);
    // Has to be read before smoothing, which overwrites the normals in the same buffer.
    const Vector3 n2 = PartNormal(mesh.shared->parts[0], 2);
    SmoothHeroNormals(mesh);
    const Vector3 s0 = PartNormal(mesh.shared->parts[0], 0);
    const Vector3 s1 = PartNormal(mesh.shared->parts[0], 1);
    const Vector3 s2 = PartNormal(mesh.shared->parts[0], 2);
    ExpectVector(s1, s0.x, s0.y, s0.z);
    ExpectVector(s2, n2.x, n2.y, n2.z);  // alone: its face normal, normalised
}

TEST_F(MeshNormalsTest, WriteOnlyPartStopsTheWalkAndOtherLayoutsAreLeftAlone) {
    Mesh mesh;
    // The write-only part sits in the middle: the part before it gets its normals, while the one
    // after it keeps its 9s although it is readable.
    mesh.shared->parts.resize(3);
    const std::vector<TestVertex> tri = {At(0, 0, 0), At(1, 0, 0), At(0, 1, 0)};
    FillPart(mesh.shared->parts[0], tri, {0, 1, 2});
    FillPart(mesh.shared->parts[1], tri, {0, 1, 2}, /*writeOnly=*/true);
    FillPart(mesh.shared->parts[2], tri, {0, 1, 2});
    ComputeFaceNormals(mesh);
    ExpectVector(PartNormal(mesh.shared->parts[0], 0), 0, 0, 1);
    ExpectVector(PartNormal(mesh.shared->parts[1], 0), 9, 9, 9);
    ExpectVector(PartNormal(mesh.shared->parts[2], 0), 9, 9, 9);

    // A vertex-coloured part (stride 28) is not written as if it were 32.
    Mesh coloured;
    coloured.shared->parts.resize(1);
    MeshPart& part = coloured.shared->parts[0];
    ASSERT_TRUE(part.vertices.Create(3, PncFormat(), 28, false, false));
    std::vector<uint8_t> bytes(3 * 28, 0x5A);
    {
        // The block ends the lock's lifetime before the generators below work on the same buffer.
        VertexBufferLock lock(&part.vertices, false);
        void* p = nullptr;
        ASSERT_TRUE(lock.GetPointer(&p));
        std::memcpy(p, bytes.data(), bytes.size());
    }
    ASSERT_TRUE(part.indices.Create(3, false, false));
    {
        IndexBufferLock lock(&part.indices, false);
        uint16_t* p = nullptr;
        ASSERT_TRUE(lock.GetPointer(&p));
        p[0] = 0, p[1] = 1, p[2] = 2;
    }
    // Both generators run before the one comparison, which covers all 84 bytes, so a write by
    // either would be caught.
    SmoothHeroNormals(coloured);
    ComputeRadialNormals(coloured);
    VertexBufferLock lock(&part.vertices, false);
    void* p = nullptr;
    ASSERT_TRUE(lock.GetPointer(&p));
    EXPECT_EQ(std::memcmp(p, bytes.data(), bytes.size()), 0);
}

TEST_F(MeshNormalsTest, RadialNormalsPointAwayFromThePartCentre) {
    Mesh mesh;
    mesh.shared->parts.resize(1);
    // The centre is (2, 1, 1), so vertex 0 gives (3, 1, 1) - (2, 1, 1) = (1, 0, 0). The fourth
    // vertex is in no triangle but still counts: without it the centre's y would not be 1.
    FillPart(mesh.shared->parts[0], {At(3, 1, 1), At(1, 1, 1), At(2, 2, 1), At(2, 0, 1)}, {0, 1, 2});
    ComputeRadialNormals(mesh);
    ExpectVector(PartNormal(mesh.shared->parts[0], 0), 1, 0, 0);
    ExpectVector(PartNormal(mesh.shared->parts[0], 1), -1, 0, 0);
    ExpectVector(PartNormal(mesh.shared->parts[0], 2), 0, 1, 0);
}
