/*
 * Tests the mesh container on small meshes held in memory: texture overrides, drawing, normal map
 * loading, vertex welding, the merged position-only shape and deep copies. Drawing is checked
 * through the null renderer's call log, which a test clears just before it draws. Failed
 * allocations and locks are provoked through the null renderer's fault switches. Many cases turn
 * on whether a buffer is readable or write-only, since welding, building the shape and copying
 * need to read the vertices back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "gfx/models/mesh.h"
#include "model_test_support.h"

namespace {

// A right triangle in z = 0 with unit legs and normal +z. Its three vertices differ in position,
// so none of them weld with each other.
const std::vector<TestVertex> kTriangle = {
    {0, 0, 0, 0, 0, 1, 0, 0}, {1, 0, 0, 0, 0, 1, 1, 0}, {0, 1, 0, 0, 0, 1, 0, 1}};

}  // namespace

using MeshTest = ModelTest;

TEST_F(MeshTest, OverridesReplaceTexturesOfTheirPartOnly) {
    Mesh mesh;
    mesh.shared->parts.resize(2);
    Texture own0, own1, other;
    ASSERT_TRUE(own0.Create(4, 4, kTextureRgb, 1, false));
    ASSERT_TRUE(own1.Create(4, 4, kTextureRgb, 1, false));
    ASSERT_TRUE(other.Create(4, 4, kTextureRgb, 1, false));
    for (int i = 0; i < 2; ++i) {
        FillPart(mesh.shared->parts[i], kTriangle, {0, 1, 2});
        mesh.shared->parts[i].colour = i == 0 ? own0 : own1;
    }
    TextureOverride o;
    o.partIndex = 1;
    o.colour = other;
    mesh.overrides.push_back(o);

    // Empties the log so that the two calls counted below come from this Draw alone.
    NullClearLog();
    mesh.Draw(true);
    const auto& calls = NullGetDrawCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].textures[0], own0.shared);
    EXPECT_EQ(calls[1].textures[0], other.shared);

    // A second override for the same part: the first in the list wins.
    TextureOverride late;
    late.partIndex = 1;
    late.colour = own0;
    mesh.overrides.push_back(late);
    // GetDrawParts returns the parts with overrides applied. Only the texture differs: the vertex
    // buffer is still the one held by the mesh.
    std::vector<MeshPart> parts;
    mesh.GetDrawParts(parts);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[1].colour.shared, other.shared);
    EXPECT_EQ(parts[1].vertices.shared, mesh.shared->parts[1].vertices.shared);
    EXPECT_EQ(parts[0].colour.shared, own0.shared);
}

TEST_F(MeshTest, DrawCountsWholeTrianglesAndSkipsPartsWithoutBuffers) {
    Mesh mesh;
    mesh.shared->parts.resize(2);
    // 7 / 3 gives 2 whole triangles; the leftover index is not drawn.
    FillPart(mesh.shared->parts[0], kTriangle, {0, 1, 2, 0, 2, 1, 0});  // 7 indices
    // This part gets vertices but no index buffer, so it must add no call to the log.
    ASSERT_TRUE(mesh.shared->parts[1].vertices.Create(3, Pnt2Format(), 32, false, false));
    NullClearLog();
    mesh.Draw(false);
    ASSERT_EQ(NullGetDrawCalls().size(), 1u);
    EXPECT_EQ(NullGetDrawCalls()[0].primitiveCount, 2);
}

TEST_F(MeshTest, ReplaceTextureMatchesTheFileNameAndKeepsOneOverride) {
    WritePng("data\\models\\a.b\\skin.png");
    WritePng("data\\models\\a.b\\team.png");
    Mesh mesh;
    mesh.shared->parts.resize(2);
    // Part 0 has no texture at all, so the match has to be found at index 1 and recorded under
    // that index.
    ASSERT_TRUE(mesh.shared->parts[1].colour.Load("data\\models\\a.b\\skin.png", kTextureAsFile, true, true));
    Texture team, none;
    ASSERT_TRUE(team.Load("data\\models\\a.b\\team.png", kTextureAsFile, true, true));

    EXPECT_FALSE(mesh.ReplaceTexture("data\\models\\a.b\\skin.png", team, none));  // folder not part of the match
    EXPECT_TRUE(mesh.ReplaceTexture("skin.png", team, none));
    // The name still matches although the first call already put team.png over it, so it is
    // compared with the part's own texture, not the override. The existing entry is overwritten
    // whole: colour becomes empty and second becomes team.
    EXPECT_TRUE(mesh.ReplaceTexture("skin.png", none, team));
    ASSERT_EQ(mesh.overrides.size(), 1u);
    EXPECT_EQ(mesh.overrides[0].partIndex, 1);
    EXPECT_TRUE(mesh.overrides[0].colour.IsEmpty());
    EXPECT_EQ(mesh.overrides[0].second.shared, team.shared);
    // The match is case sensitive.
    EXPECT_FALSE(mesh.ReplaceTexture("Skin.png", team, none));
}

TEST_F(MeshTest, NormalMapNamesSplitAtTheLastDot) {
    EXPECT_EQ(NormalMapName("data\\models\\skin.png"), "data\\models\\skin_norm.png");
    // The folder's dot is passed over because a later one follows it.
    EXPECT_EQ(NormalMapName("a.b\\skin.png"), "a.b\\skin_norm.png");
    EXPECT_EQ(NormalMapName("a.b\\skin"), "a_norm.b\\skin");
    EXPECT_EQ(NormalMapName("skin"), "skin_norm.");
}

TEST_F(MeshTest, NormalMapsLoadBesideTheColourTextureAndGo) {
    WritePng("data\\models\\skin.png");
    WritePng("data\\models\\skin_norm.png");
    WritePng("data\\models\\bare.png");
    Mesh mesh;
    // One part for each outcome: a colour texture with a companion file, one without, and no
    // colour texture.
    mesh.shared->parts.resize(3);
    ASSERT_TRUE(mesh.shared->parts[0].colour.Load("data\\models\\skin.png", kTextureAsFile, true, true));
    ASSERT_TRUE(mesh.shared->parts[1].colour.Load("data\\models\\bare.png", kTextureAsFile, true, true));
    mesh.LoadNormalMaps();
    EXPECT_EQ(mesh.shared->parts[0].second.GetName(), "data\\models\\skin_norm.png");
    EXPECT_TRUE(mesh.shared->parts[0].second.HasMipmaps());
    EXPECT_TRUE(mesh.shared->parts[1].second.IsEmpty());  // no companion file
    EXPECT_TRUE(mesh.shared->parts[2].second.IsEmpty());  // no colour texture
    mesh.ReleaseNormalMaps();
    EXPECT_TRUE(mesh.shared->parts[0].second.IsEmpty());
}

TEST_F(MeshTest, VertexStrides) {
    EXPECT_EQ(GetVertexStride(PncFormat()), 28);
    EXPECT_EQ(GetVertexStride(Pnt2Format()), 32);
    EXPECT_EQ(GetVertexStride(ShapeVertexFormat()), 24);
    // Float4 takes 16 bytes; the element with type value 5 adds nothing to the stride.
    VertexFormat odd = {{kElementFloat4, kUsagePosition}, {static_cast<VertexElementType>(5), kUsageNormal}};
    EXPECT_EQ(GetVertexStride(odd), 16);
}

TEST_F(MeshTest, WelderKeepsFirstOccurrencesAndComparesBytes) {
    struct Case {
        std::vector<float> vertices;  // one float per vertex
        std::vector<uint16_t> indices;
        std::vector<float> welded;
        std::vector<uint16_t> rewritten;
    };
    // Third row: 5, 6 and 7 are kept in order of first appearance, so old vertices 0 to 4 map to
    // 0, 1, 0, 2, 1. The indices 4, 3, 2, 1, 0 then become 1, 2, 0, 1, 0.
    const Case cases[] = {
        {{1, 1, 1}, {0, 1, 2}, {1}, {0, 0, 0}},
        {{0.0f, -0.0f}, {0, 1}, {0.0f, -0.0f}, {0, 1}},  // the sign of zero counts
        {{5, 6, 5, 7, 6}, {4, 3, 2, 1, 0}, {5, 6, 7}, {1, 2, 0, 1, 0}},
        {{2, 3}, {}, {2, 3}, {}},  // unused vertices stay
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes(c.vertices.size() * 4);
        if (!bytes.empty()) std::memcpy(bytes.data(), c.vertices.data(), bytes.size());
        std::vector<uint8_t> out;
        // Welding rewrites the indices in place, so the constant table entry is copied first.
        std::vector<uint16_t> indices = c.indices;
        WeldVertexBytes(bytes.data(), c.vertices.size(), 4, out, indices);
        std::vector<float> welded(out.size() / 4);
        if (!out.empty()) std::memcpy(welded.data(), out.data(), out.size());
        // Must stop the test on a mismatch, because the loop and the byte comparison below use one
        // size for both arrays.
        ASSERT_EQ(welded.size(), c.welded.size());
        for (size_t i = 0; i < welded.size(); ++i)
            EXPECT_EQ(std::signbit(welded[i]), std::signbit(c.welded[i]));
        EXPECT_EQ(std::memcmp(welded.data(), c.welded.data(), welded.size() * 4), 0);
        EXPECT_EQ(indices, c.rewritten);
    }
}

TEST_F(MeshTest, WeldVerticesRebuildsReadablePartsOnly) {
    Mesh mesh;
    mesh.shared->parts.resize(2);
    // Vertex 2 repeats vertex 0, so it folds into 0 and old vertex 3 moves down to 2. The indices
    // 0, 1, 3, 2, 3, 1 become 0, 1, 2, 0, 2, 1.
    const std::vector<TestVertex> doubled = {kTriangle[0], kTriangle[1], kTriangle[0], kTriangle[2]};
    FillPart(mesh.shared->parts[0], doubled, {0, 1, 3, 2, 3, 1});
    FillPart(mesh.shared->parts[1], doubled, {0, 1, 3}, /*writeOnly=*/true);
    mesh.WeldVertices(true);
    EXPECT_EQ(mesh.shared->parts[0].vertices.GetVertexCount(), 3);
    EXPECT_EQ(ReadIndices(mesh.shared->parts[0].indices), (std::vector<uint16_t>{0, 1, 2, 0, 2, 1}));
    EXPECT_FALSE(mesh.shared->parts[0].vertices.IsWriteOnly());
    EXPECT_EQ(mesh.shared->parts[1].vertices.GetVertexCount(), 4);  // write-only: left alone
}

TEST_F(MeshTest, ShapeWeldsPositionsOfAllPartsAndGetsNormals) {
    Mesh mesh;
    mesh.shared->parts.resize(2);
    // The second part repeats two positions of the first with other normals and uvs.
    FillPart(mesh.shared->parts[0], kTriangle, {0, 1, 2});
    // The first two positions are already in the shape as 1 and 2, and (1, 1, 0) is new and
    // becomes 3. The local indices 0, 2, 1 therefore turn into 1, 3, 2. Normals and uvs play no
    // part in this weld.
    FillPart(mesh.shared->parts[1], {{1, 0, 0, 1, 0, 0, 0, 0}, {0, 1, 0, 1, 0, 0, 0, 0}, {1, 1, 0, 1, 0, 0, 0, 0}},
             {0, 2, 1});
    mesh.BuildShape();
    ASSERT_EQ(mesh.shared->shapePositions.size(), 4u);
    EXPECT_EQ(mesh.shared->shapeIndices, (std::vector<uint16_t>{0, 1, 2, 1, 3, 2}));
    // BuildShape only fills the arrays; the buffers are made from them here, so the order matters.
    mesh.CreateShapeBuffers();
    ASSERT_FALSE(mesh.shared->shapeVertices.IsEmpty());
    EXPECT_EQ(mesh.shared->shapeVertices.GetStride(), 24);
    EXPECT_EQ(mesh.shared->shapeIndexBuffer.GetIndexCount(), 6);
    const Vector3 n = ShapeNormal(mesh, 3);  // only the second triangle, area 0.5
    // The edge cross product is twice the area, 2 * 0.5 = 1, and with a single triangle there is
    // nothing to average.
    EXPECT_FLOAT_EQ(n.z, 1.0f);

    NullClearLog();
    // Both parts go out in one call, as the shape is a single buffer pair with 6 indices.
    mesh.DrawUntextured();
    ASSERT_EQ(NullGetDrawCalls().size(), 1u);
    EXPECT_EQ(NullGetDrawCalls()[0].primitiveCount, 2);
}

TEST_F(MeshTest, ShapeIsNotBuiltFromWriteOnlyOrOversizedParts) {
    Mesh mesh;
    mesh.shared->parts.resize(1);
    FillPart(mesh.shared->parts[0], kTriangle, {0, 1, 2}, /*writeOnly=*/true);
    // A marker position: still finding it afterwards shows that BuildShape gave up without
    // touching the arrays.
    mesh.shared->shapePositions = {{9, 9, 9}};
    mesh.BuildShape();
    ASSERT_EQ(mesh.shared->shapePositions.size(), 1u);  // left as it was
    EXPECT_EQ(mesh.shared->shapePositions[0].x, 9.0f);

    // Two parts of 40000 distinct positions: past what 16-bit indices reach.
    Mesh big;
    big.shared->parts.resize(2);
    for (int p = 0; p < 2; ++p) {
        std::vector<TestVertex> vertices;
        // x differs within a part and y between parts, so nothing welds and 80000 positions
        // remain, more than the 65536 a 16-bit index can address.
        for (int i = 0; i < 40000; ++i) vertices.push_back({float(i), float(p), 0, 0, 0, 1, 0, 0});
        FillPart(big.shared->parts[p], vertices, {0, 1, 2});
    }
    big.BuildShape();
    EXPECT_TRUE(big.shared->shapePositions.empty());
    EXPECT_TRUE(big.shared->shapeIndices.empty());
    // With empty arrays no buffers are made.
    big.CreateShapeBuffers();
    EXPECT_TRUE(big.shared->shapeVertices.IsEmpty());
}

TEST_F(MeshTest, DeepCopyMakesNewBuffersOrNothing) {
    Mesh mesh;
    mesh.shared->parts.resize(1);
    FillPart(mesh.shared->parts[0], kTriangle, {0, 1, 2});
    ASSERT_TRUE(mesh.shared->parts[0].colour.Create(4, 4, kTextureRgb, 1, false));
    // Passing false makes the copy's buffers write-only. Geometry is duplicated, while the colour
    // texture stays shared with the source.
    std::unique_ptr<Mesh> copy = mesh.DeepCopy(false);
    ASSERT_NE(copy, nullptr);
    MeshPart& part = copy->shared->parts[0];
    EXPECT_NE(part.vertices.shared, mesh.shared->parts[0].vertices.shared);
    EXPECT_TRUE(part.vertices.IsWriteOnly());
    EXPECT_EQ(part.colour.shared, mesh.shared->parts[0].colour.shared);
    const std::vector<TestVertex> back = ReadVertices(part);
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back[1].x, 1.0f);
    EXPECT_EQ(ReadIndices(part.indices), (std::vector<uint16_t>{0, 1, 2}));

    // Counted while both the source and the first copy are alive; a failed copy must bring the
    // registry back to this number.
    const int meshes = g_MeshRegistry.Count();
    EXPECT_EQ(copy->DeepCopy(true), nullptr);  // its buffers are write-only
    EXPECT_EQ(g_MeshRegistry.Count(), meshes);

    // A buffer that cannot be made or filled: no copy, nothing left behind.
    const int vertexBuffers = g_VertexBufferRegistry.Count();
    // Each pass switches on one fault through a pointer to member, covering creation and locking
    // of both buffer kinds.
    for (bool NullFaults::*fault : {&NullFaults::vertexBufferCreate, &NullFaults::vertexBufferLock,
                                    &NullFaults::indexBufferCreate, &NullFaults::indexBufferLock}) {
        // Clears the previous pass's fault, so exactly one is active at a time.
        NullGetFaults() = NullFaults();
        NullGetFaults().*fault = true;
        EXPECT_EQ(mesh.DeepCopy(true), nullptr);
        EXPECT_EQ(g_MeshRegistry.Count(), meshes);
        EXPECT_EQ(g_VertexBufferRegistry.Count(), vertexBuffers);
    }
    // With the faults cleared the same call succeeds, which shows that the null results above came
    // from the faults and not from the mesh.
    NullGetFaults() = NullFaults();
    EXPECT_NE(mesh.DeepCopy(true), nullptr);
}
