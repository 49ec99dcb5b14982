// Immediate mode, buffers and draw calls on a real device, checked by
// reading the back buffer.
#include "gfx_d3d9/d3d9_api.h"

#include <cstring>

#include "d3d9/d3d9_fixture.h"
#include "gfx_d3d9/d3d9_backend.h"

namespace {

// Lists the elements in the order of ColourVertex's members, three floats and then the packed
// colour. Change the two together, because Create receives this format and sizeof(ColourVertex),
// 16 bytes, as separate arguments.
const VertexFormat kColourVertex = {{kElementFloat3, kUsagePosition}, {kElementPackedColour, kUsageColour}};
struct ColourVertex {
    float x, y, z;
    uint32_t colour;
};

// Rows are stored from the top, so (20, 20) is element 20 * 256 + 20 = 5140. There is no range
// check here, which is why the tests assert on the frame's size before they call it.
uint32_t At(const std::vector<uint32_t>& frame, int x, int y) { return frame[size_t(y) * kTestScreen + x]; }

// Emits a right-angled triangle with its square corner at (x, y), clockwise on screen. It only
// adds vertices, so the caller must have called GfxBegin. A point 4 pixels right of and below the
// corner lies inside for the sizes used here.
void Triangle(float x, float y, float size) {
    GfxVertex2f(x, y);
    GfxVertex2f(x + size, y);
    GfxVertex2f(x, y + size);
}

}  // namespace

using D3d9Draw = D3d9Test;

TEST_F(D3d9Draw, ImmediateRectInPacked3fAnd4fColours) {
    // The three squares take their colour by three routes: packed, three floats and a four-float
    // vector. Each is 30 pixels wide with a 10 pixel gap to the next, so x = 45 falls between the
    // first, 10 to 40, and the second, 50 to 80.
    DrawRect(10, 10, 30, 30, 0xFFFF0000u);
    GfxBegin(kPrimitiveTriangleFan);
    GfxColor3f(0, 1, 0);
    GfxVertex2f(50, 10);
    GfxVertex2f(80, 10);
    GfxVertex2f(80, 40);
    GfxVertex2f(50, 40);
    GfxEnd();
    GfxBegin(kPrimitiveTriangleFan);
    const Vector4 blue{0, 0, 1, 1};
    GfxColor4fv(&blue);
    GfxVertex3f(90, 10, 0);
    GfxVertex3f(120, 10, 0);
    GfxVertex3f(120, 40, 0);
    GfxVertex3f(90, 40, 0);
    GfxEnd();
    const std::vector<uint32_t> frame = CaptureBackBuffer();
    // CaptureBackBuffer returns an empty vector on failure, and At would then index past its end.
    ASSERT_EQ(size_t(kTestScreen * kTestScreen), frame.size());
    EXPECT_TRUE(Near(At(frame, 20, 20), 0xFF0000)) << Hex(At(frame, 20, 20));
    EXPECT_TRUE(Near(At(frame, 60, 20), 0x00FF00)) << Hex(At(frame, 60, 20));
    EXPECT_TRUE(Near(At(frame, 100, 20), 0x0000FF)) << Hex(At(frame, 100, 20));
    EXPECT_TRUE(Near(At(frame, 5, 5), 0x000000));
    EXPECT_TRUE(Near(At(frame, 45, 20), 0x000000));
}

TEST_F(D3d9Draw, PrimitiveCountsFollowTheVertexCounts) {
    // Seven vertices of a triangle list: two triangles, the seventh ignored.
    GfxBegin(kPrimitiveTriangles);
    // The colour has to follow GfxBegin, since one set before it does not last.
    GfxColorPacked(0xFFFFFFFFu);
    Triangle(10, 10, 20);
    Triangle(40, 10, 20);
    GfxVertex2f(70, 10);
    GfxEnd();
    // A fan of two vertices draws nothing.
    GfxBegin(kPrimitiveTriangleFan);
    GfxVertex2f(100, 100);
    GfxVertex2f(140, 100);
    GfxEnd();
    // Kind 4 opens nothing: the vertices go nowhere and GfxEnd draws nothing.
    GfxBegin(PrimitiveKind(4));
    Triangle(10, 100, 30);
    GfxEnd();
    // A nested GfxBegin is ignored: the open triangle list keeps going.
    GfxBegin(kPrimitiveTriangles);
    GfxColorPacked(0xFF00FF00u);
    GfxBegin(kPrimitiveLines);
    Triangle(10, 150, 30);
    GfxEnd();
    const std::vector<uint32_t> frame = CaptureBackBuffer();
    ASSERT_FALSE(frame.empty());
    EXPECT_TRUE(Near(At(frame, 14, 14), 0xFFFFFF));
    EXPECT_TRUE(Near(At(frame, 44, 14), 0xFFFFFF));
    // Two pixels below the edge that the fan's two vertices would span.
    EXPECT_TRUE(Near(At(frame, 120, 102), 0x000000));
    EXPECT_TRUE(Near(At(frame, 14, 104), 0x000000));
    // This point is inside the triangle but on none of its edges. Had the inner GfxBegin switched
    // to lines, it would stay black; had it reset the colour, it would be white.
    EXPECT_TRUE(Near(At(frame, 14, 154), 0x00FF00)) << Hex(At(frame, 14, 154));
}

TEST_F(D3d9Draw, ColourSetBeforeBeginIsLost) {
    GfxColorPacked(0xFF0000FFu);
    GfxBegin(kPrimitiveTriangleFan);
    GfxVertex2f(10, 10);
    GfxVertex2f(40, 10);
    GfxVertex2f(40, 40);
    GfxVertex2f(10, 40);
    GfxEnd();
    // The blue set before GfxBegin is gone and the fan comes out white, the colour in force when a
    // primitive opens.
    EXPECT_TRUE(Near(ReadPixel(20, 20), 0xFFFFFF)) << Hex(ReadPixel(20, 20));
}

TEST_F(D3d9Draw, LinesAndTexturedImmediateQuads) {
    GfxBegin(kPrimitiveLines);
    GfxColorPacked(0xFFFFFF00u);
    GfxVertex2f(0, 100.5f);
    GfxVertex2f(200, 100.5f);
    GfxVertex2f(0, 120.5f);  // a lone third vertex: not drawn
    GfxEnd();
    const std::vector<uint32_t> frame = CaptureBackBuffer();
    ASSERT_FALSE(frame.empty());
    int lit = 0;
    // Near adds 0 or 1 for each row. Four rows are accepted, so the test does not depend on which
    // row the rasteriser gives a line at y = 100.5.
    for (int y = 99; y <= 102; ++y) lit += Near(At(frame, 100, y), 0xFFFF00);
    EXPECT_GE(lit, 1) << "the line is drawn";
    for (int y = 118; y <= 122; ++y) EXPECT_TRUE(Near(At(frame, 100, y), 0x000000));
}

TEST_F(D3d9Draw, IndexedBufferedDraw) {
    VertexBuffer vb;
    IndexBuffer ib;
    ASSERT_TRUE(vb.Create(4, kColourVertex, sizeof(ColourVertex), false, true));
    ASSERT_TRUE(ib.Create(6, false, true));
    EXPECT_FALSE(vb.WasWritten());
    {
        // The inner block ends the lock's lifetime before the buffer is checked and drawn from.
        VertexBufferLock lock(&vb, true);  // discard on a static buffer: a plain lock
        ColourVertex* v = nullptr;
        ASSERT_TRUE(lock.GetPointer(&v));
        v[0] = {20, 20, 0, 0xFF00FFFFu};
        v[1] = {80, 20, 0, 0xFF00FFFFu};
        v[2] = {80, 80, 0, 0xFF00FFFFu};
        v[3] = {20, 80, 0, 0xFF00FFFFu};
    }
    EXPECT_TRUE(vb.WasWritten());
    {
        IndexBufferLock lock(&ib, false);
        uint16_t* i = nullptr;
        ASSERT_TRUE(lock.GetPointer(&i));
        // Two triangles share the diagonal from corner 0 to corner 2: 0, 1, 2 is the upper right
        // half of the square and 0, 2, 3 the lower left.
        const uint16_t quad[6] = {0, 1, 2, 0, 2, 3};
        std::memcpy(i, quad, sizeof(quad));
    }
    EXPECT_TRUE(ib.WasWritten());
    // Nothing bound: nothing drawn.
    GfxDrawIndexedTriangles(2);
    EXPECT_TRUE(Near(ReadPixel(50, 50), 0x000000));
    vb.Bind();
    ib.Bind();
    EXPECT_EQ(&vb, GfxGetBoundVertexBuffer());
    EXPECT_EQ(&ib, GfxGetBoundIndexBuffer());
    // One triangle reads only indices 0, 1, 2, with corners (20,20), (80,20) and (80,80). So
    // (70,30) is lit, while (30,70) belongs to the second triangle and stays black.
    GfxDrawIndexedTriangles(1);
    const std::vector<uint32_t> frame = CaptureBackBuffer();
    ASSERT_FALSE(frame.empty());
    EXPECT_TRUE(Near(At(frame, 70, 30), 0x00FFFF)) << Hex(At(frame, 70, 30));
    EXPECT_TRUE(Near(At(frame, 30, 70), 0x000000)) << "one triangle only";
    // More triangles than the indices hold: nothing is drawn.
    GfxClear(0xFF000000u, true, true, false, 0);
    // Three triangles need nine indices and the buffer has six; the whole draw is dropped, not cut
    // down to the two that fit.
    GfxDrawIndexedTriangles(3);
    EXPECT_TRUE(Near(ReadPixel(70, 30), 0x000000)) << "a draw past the indices: " << Hex(ReadPixel(70, 30));

    // Released while bound: the binding goes too.
    vb.Release();
    EXPECT_EQ(nullptr, GfxGetBoundVertexBuffer());
    ib.Release();
    EXPECT_EQ(nullptr, GfxGetBoundIndexBuffer());
}

TEST_F(D3d9Draw, TriangleListFromAFirstVertex) {
    VertexBuffer vb;
    ASSERT_TRUE(vb.Create(6, kColourVertex, sizeof(ColourVertex), true, true));
    {
        VertexBufferLock lock(&vb, true);
        ColourVertex* v = nullptr;
        ASSERT_TRUE(lock.GetPointer(&v));
        const ColourVertex tris[6] = {{10, 10, 0, 0xFFFF0000u}, {40, 10, 0, 0xFFFF0000u}, {10, 40, 0, 0xFFFF0000u},
                                      {60, 10, 0, 0xFF0000FFu}, {90, 10, 0, 0xFF0000FFu}, {60, 40, 0, 0xFF0000FFu}};
        std::memcpy(v, tris, sizeof(tris));
    }
    vb.Bind();
    // The arguments are the triangle count and the first vertex: one triangle from vertex 3 skips
    // the red one.
    GfxDrawTriangles(1, 3);
    EXPECT_TRUE(Near(ReadPixel(14, 14), 0x000000));
    EXPECT_TRUE(Near(ReadPixel(64, 14), 0x0000FF)) << Hex(ReadPixel(64, 14));

    // Draws that would read past the six vertices draw nothing.
    GfxClear(0xFF000000u, true, true, false, 0);
    // The refused draws need 3 + 6 = 9 vertices, 9 vertices, a start before the buffer, 8 vertices
    // for four lines, and 7 for seven points.
    GfxDrawTriangles(2, 3);
    GfxDrawTriangles(3, 0);
    GfxDrawTriangles(1, -3);
    GfxDrawLines(4);
    GfxDrawPoints(7);
    EXPECT_TRUE(Near(ReadPixel(14, 14), 0x000000)) << Hex(ReadPixel(14, 14));
    EXPECT_TRUE(Near(ReadPixel(64, 14), 0x000000)) << Hex(ReadPixel(64, 14));
    // Two triangles from vertex 0 use exactly six vertices, the largest draw that fits. It also
    // shows that the refused draws left the binding usable.
    GfxDrawTriangles(2, 0);
    EXPECT_TRUE(Near(ReadPixel(14, 14), 0xFF0000)) << Hex(ReadPixel(14, 14));
    EXPECT_TRUE(Near(ReadPixel(64, 14), 0x0000FF)) << Hex(ReadPixel(64, 14));
}

TEST_F(D3d9Draw, BufferCreationRefusesBadSizesAndFormats) {
    // Taken before any Create, so that the later comparison shows refused creations leave no
    // record in the registry.
    const int records = g_VertexBufferRegistry.Count();
    VertexBuffer vb;
    EXPECT_FALSE(vb.Create(0x7FFFFFFF, kColourVertex, 16, false, true)) << "count x stride overflows";
    EXPECT_FALSE(vb.Create(-1, kColourVertex, 16, false, true));
    EXPECT_TRUE(vb.IsEmpty());
    const VertexFormat bad = {{kElementFloat3, kUsagePosition}, {VertexElementType(5), kUsageNormal}};
    EXPECT_FALSE(vb.Create(4, bad, 16, false, true)) << "declaration of an unknown type";
    EXPECT_TRUE(vb.IsEmpty());
    EXPECT_EQ(records, g_VertexBufferRegistry.Count());

    IndexBuffer ib;
    ASSERT_TRUE(ib.Create(65535, false, true));
    EXPECT_EQ(65535, ib.GetIndexCount());
    // 65536 would become 0 in a 16-bit count, so 65535 is the largest size accepted.
    EXPECT_FALSE(ib.Create(65536, false, true)) << "no silent 16-bit wrap";
    EXPECT_FALSE(ib.Create(-1, false, true));
    EXPECT_EQ(65535, ib.GetIndexCount()) << "a refused create keeps the old buffer";

    // Two texture coordinates make a valid declaration.
    const VertexFormat twoUv = {
        {kElementFloat3, kUsagePosition}, {kElementFloat2, kUsageTexCoord}, {kElementFloat2, kUsageTexCoord}};
    // The stride is 12 bytes of position plus two pairs of floats: 12 + 8 + 8 = 28.
    EXPECT_TRUE(vb.Create(4, twoUv, 28, false, true));
}

TEST_F(D3d9Draw, ReadableBuffersKeepTheirBytes) {
    VertexBuffer vb;
    ASSERT_TRUE(vb.Create(3, kColourVertex, sizeof(ColourVertex), false, false));
    {
        VertexBufferLock lock(&vb, false);
        ColourVertex* v = nullptr;
        ASSERT_TRUE(lock.GetPointer(&v));
        v[2] = {1, 2, 3, 0x12345678u};
    }
    // Copying the handle shares the buffer and raises the count to 2. The lock through the copy
    // must therefore find the bytes written through vb.
    VertexBuffer copy = vb;
    EXPECT_EQ(2, vb.RefCount());
    VertexBufferLock lock(&copy, false);
    ColourVertex* v = nullptr;
    ASSERT_TRUE(lock.GetPointer(&v));
    EXPECT_EQ(3.0f, v[2].z);
    EXPECT_EQ(0x12345678u, v[2].colour);
}

TEST_F(D3d9Draw, ImmediateFormatsShareOneDeclaration) {
    // The first rectangle makes sure the immediate declaration exists before the count is taken.
    DrawRect(0, 0, 4, 4, 0xFFFFFFFFu);
    const int entries = D3d9GetImmediateDeclarationCount();
    EXPECT_GE(entries, 1);
    DrawRect(0, 0, 4, 4, 0xFFFFFFFFu);
    GfxBegin(kPrimitivePoints);
    GfxVertex2f(1, 1);
    GfxEnd();
    // Neither a repeated rectangle nor a point without colour or texture coordinates adds a
    // declaration.
    EXPECT_EQ(entries, D3d9GetImmediateDeclarationCount());
}
