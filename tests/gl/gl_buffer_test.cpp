// Vertex and index buffers on OpenGL buffer objects.
#include "gfx_gl/gl_api.h"
#include "gfx_gl/gl_internal.h"
#include "gl/gl_context_fixture.h"

namespace {

// Asks OpenGL itself and not the back end's own record of the bound buffer, so a test can see
// whether a Bind really reached the driver.
GLint ArrayBufferBinding() {
    GLint name = 0;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING_ARB, &name);
    return name;
}

}  // namespace

// The quad covers (20, 20) to (100, 100), so (60, 60) lies inside it and (110, 60) just to its
// right. Two indexed triangles use all six indices.
TEST_F(GlTest, IndexedQuadFromBuffersReachesTheScreen) {
    VertexBuffer vb;
    IndexBuffer ib;
    ASSERT_TRUE(FillQuad(&vb, &ib, 20, 20, 80, 80, 0xFF00FF00u));
    EXPECT_TRUE(vb.WasWritten());
    EXPECT_TRUE(ib.WasWritten());
    vb.Bind();
    ib.Bind();
    EXPECT_EQ(&vb, GfxGetBoundVertexBuffer());
    EXPECT_EQ(&ib, GfxGetBoundIndexBuffer());
    GfxDrawIndexedTriangles(2);
    EXPECT_TRUE(Near(ReadPixel(60, 60), 0, 255, 0));
    EXPECT_TRUE(Near(ReadPixel(110, 60), 0, 0, 0));

    GfxClear(0xFF000000u, true, true, false, 0);
    // Without indices the vertices are taken in buffer order from the given first one: (20, 20),
    // (100, 20), (100, 100). The pixel (90, 30) is above that diagonal and (30, 90) below it,
    // where the clear colour must remain.
    GfxDrawTriangles(1, 0);  // vertices 0, 1, 2: the upper-right half
    EXPECT_TRUE(Near(ReadPixel(90, 30), 0, 255, 0));
    EXPECT_TRUE(Near(ReadPixel(30, 90), 0, 0, 0));
}

// A draw that would read past the bound buffers draws nothing at all.
TEST_F(GlTest, DrawsBeyondTheBoundBuffersDrawNothing) {
    VertexBuffer vb;
    IndexBuffer ib;
    ASSERT_TRUE(FillQuad(&vb, &ib, 20, 20, 80, 80, 0xFF00FF00u));
    vb.Bind();
    ib.Bind();
    GfxDrawIndexedTriangles(3);  // 9 indices of 6
    GfxDrawTriangles(1, 2);      // vertices 2 .. 4 of 4
    GfxDrawTriangles(2, 0);      // 6 vertices of 4
    GfxDrawTriangles(1, -1);
    // Three separate lines need 6 vertices and five points need 5, but the buffer holds 4.
    GfxDrawLines(3);
    GfxDrawPoints(5);
    // Samples an 11 x 11 grid, 4, 28, 52 and so on up to 244. Several samples fall inside the
    // quad's area, so a draw that slipped through would be seen.
    for (int y = 4; y < kTestScreen; y += 24)
        for (int x = 4; x < kTestScreen; x += 24) ASSERT_TRUE(Near(ReadPixel(x, y), 0, 0, 0)) << x << "," << y;
    GfxDrawTriangles(1, 1);  // vertices 1 .. 3: the lower-left half, in range
    EXPECT_TRUE(Near(ReadPixel(30, 90), 0, 255, 0));
}

TEST_F(GlTest, DrawsWithoutBoundBuffersDrawNothing) {
    // Unbinds both explicitly, so the result does not depend on what an earlier test left bound.
    GfxUnbindVertexBuffer();
    GfxUnbindIndexBuffer();
    EXPECT_EQ(nullptr, GfxGetBoundVertexBuffer());
    GfxDrawTriangles(2, 0);
    GfxDrawIndexedTriangles(2);
    GfxDrawLines(1);
    GfxDrawPoints(3);
    EXPECT_TRUE(Near(ReadPixel(60, 60), 0, 0, 0));
}

// A format of position, packed colour and two texture coordinates sets the
// colour pointer at 12 (4 unsigned bytes) and texture pointers at 16 and 24
// on units 0 and 1.
TEST_F(GlTest, VertexFormatSetsTheClientArrays) {
    const VertexFormat format = {{kElementFloat3, kUsagePosition},
                                 {kElementPackedColour, kUsageColour},
                                 {kElementFloat2, kUsageTexCoord},
                                 {kElementFloat2, kUsageTexCoord}};
    VertexBuffer vb;
    // The stride of 32 is the sum of the elements: 12 for the position, 4 for the colour and 8 for
    // each pair of texture coordinates.
    ASSERT_TRUE(vb.Create(3, format, 32, true, true));
    vb.Bind();
    void* pointer = nullptr;
    GLint size = 0, type = 0;
    glGetPointerv(GL_COLOR_ARRAY_POINTER, &pointer);
    glGetIntegerv(GL_COLOR_ARRAY_SIZE, &size);
    glGetIntegerv(GL_COLOR_ARRAY_TYPE, &type);
    // While a buffer object is bound, OpenGL takes array pointers as byte offsets into it, so the
    // pointer read back is the plain number 12.
    EXPECT_EQ(reinterpret_cast<void*>(12), pointer);
    EXPECT_EQ(4, size);
    EXPECT_EQ(GL_UNSIGNED_BYTE, type);
    EXPECT_TRUE(glIsEnabled(GL_COLOR_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_NORMAL_ARRAY));
    for (int unit = 0; unit < 2; ++unit) {
        // The texture coordinate array belongs to the active client unit, so the unit has to be
        // chosen before its pointer and switch are read.
        g_GlEntry.glClientActiveTextureARB(GL_TEXTURE0_ARB + unit);
        glGetPointerv(GL_TEXTURE_COORD_ARRAY_POINTER, &pointer);
        EXPECT_EQ(reinterpret_cast<void*>(uintptr_t(16 + 8 * unit)), pointer) << unit;
        EXPECT_TRUE(glIsEnabled(GL_TEXTURE_COORD_ARRAY)) << unit;
    }
    // The format has only two sets of texture coordinates, so the array of the third unit must be
    // off.
    g_GlEntry.glClientActiveTextureARB(GL_TEXTURE2_ARB);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_COORD_ARRAY));
    // Puts unit 0 back, or later texture coordinate array calls would land on unit 2.
    g_GlEntry.glClientActiveTextureARB(GL_TEXTURE0_ARB);
}

// Binding the bound buffer again costs no OpenGL call; a lock in between
// makes the next bind real again.
TEST_F(GlTest, RebindingTheBoundBufferIsFree) {
    VertexBuffer vb;
    ASSERT_TRUE(vb.Create(4, kColourFormat, 16, false, true));
    vb.Bind();
    const GLint name = ArrayBufferBinding();
    EXPECT_NE(0, name);
    // Unbinds directly in OpenGL, so the back end still takes vb for bound. If the next Bind made
    // a call, the binding would become name again; staying at 0 proves that it made none.
    g_GlEntry.glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);  // behind the back end's back
    vb.Bind();
    EXPECT_EQ(0, ArrayBufferBinding());
    { VertexBufferLock lock(&vb, false); }
    // The same trick after the lock: this time Bind has to make the call, and the binding returns
    // to name.
    g_GlEntry.glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
    vb.Bind();
    EXPECT_EQ(name, ArrayBufferBinding());
}

// Release must clear the back end's record of the bound buffer. The handle object keeps its
// address when it is filled again, so a stale record would make the next Bind look redundant and
// leave the new buffer unbound.
TEST_F(GlTest, ReleasingTheBoundBufferForgetsIt) {
    VertexBuffer vb;
    ASSERT_TRUE(vb.Create(4, kColourFormat, 16, false, true));
    vb.Bind();
    vb.Release();
    EXPECT_EQ(nullptr, GfxGetBoundVertexBuffer());
    // A new buffer in the same handle object is really bound.
    ASSERT_TRUE(vb.Create(4, kColourFormat, 16, false, true));
    vb.Bind();
    EXPECT_EQ(GLint(vb.shared->device->name), ArrayBufferBinding());

    IndexBuffer ib;
    ASSERT_TRUE(ib.Create(3, true, true));
    ib.Bind();
    ib.Release();
    EXPECT_EQ(nullptr, GfxGetBoundIndexBuffer());
}

TEST_F(GlTest, CopiesShareOneBufferUntilTheLastRelease) {
    VertexBuffer a;
    ASSERT_TRUE(a.Create(8, kColourFormat, 16, false, false));
    // Kept in a local because the last Release empties the handle, after which the name can't be
    // read through a.shared.
    const GLuint name = a.shared->device->name;
    {
        VertexBuffer b(a);
        EXPECT_EQ(2, a.RefCount());
        EXPECT_EQ(a.shared, b.shared);
    }
    EXPECT_EQ(1, a.RefCount());
    EXPECT_TRUE(g_GlEntry.glIsBufferARB(name));
    a.Release();
    EXPECT_FALSE(g_GlEntry.glIsBufferARB(name));
    EXPECT_TRUE(a.IsEmpty());
}

TEST_F(GlTest, ReadableBufferKeepsItsBytes) {
    VertexBuffer vb;
    ASSERT_TRUE(vb.Create(4, kColourFormat, 16, false, false));
    EXPECT_FALSE(vb.IsWriteOnly());
    {
        // The inner scope ends the writing lock before the second lock is taken, so the bytes have
        // to survive an unlock. The 64 bytes are 4 vertices of 16, and the largest value, 63 * 3 =
        // 189, fits a byte.
        VertexBufferLock lock(&vb, false);
        uint8_t* p = nullptr;
        ASSERT_TRUE(lock.GetPointer(&p));
        for (int i = 0; i < 64; ++i) p[i] = uint8_t(i * 3);
    }
    VertexBufferLock lock(&vb, false);
    uint8_t* p = nullptr;
    ASSERT_TRUE(lock.GetPointer(&p));
    for (int i = 0; i < 64; ++i) ASSERT_EQ(uint8_t(i * 3), p[i]) << i;
}

TEST_F(GlTest, BufferSizesOutsideTheirRangeAreRefused) {
    IndexBuffer ib;
    EXPECT_FALSE(ib.Create(65536, false, true));  // more than 16 bits
    EXPECT_FALSE(ib.Create(-1, false, true));
    EXPECT_TRUE(ib.IsEmpty());
    EXPECT_TRUE(ib.Create(65535, false, true));
    EXPECT_EQ(65535, ib.GetIndexCount());
    VertexBuffer vb;
    // The product is 2^32, which wraps to 0 in 32 bits, so testing the wrapped size for being too
    // large would not catch it.
    EXPECT_FALSE(vb.Create(1 << 20, kColourFormat, 1 << 12, false, true));  // overflows int
    EXPECT_FALSE(vb.Create(-4, kColourFormat, 16, false, true));
    // An empty handle's lock hands out nothing.
    VertexBufferLock lock(&vb, false);
    // Starts as a non-null value, so the null found below proves that GetPointer wrote to it on
    // failure.
    void* p = reinterpret_cast<void*>(1);
    EXPECT_FALSE(lock.GetPointer(&p));
    EXPECT_EQ(nullptr, p);
}
