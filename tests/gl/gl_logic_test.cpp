// The OpenGL back end's context-free decisions: enumeration tables, matrix
// conventions, the cube-face table, extension parsing, the driver check and
// shader-log renumbering.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/math/matrix.h"
#include "gfx_gl/gl_logic.h"

namespace {

// Feeds plain values to the back end's pure functions and compares the enumerators, numbers,
// matrices and strings they return with expected ones. The tests share no state, so they can run
// in any order. Rows and ExpectMatrixNear serve the matrix tests: Rows fills a zeroed matrix in
// storage order, so a list typed as four rows puts a translation at elements 3, 7 and 11, and the
// list must not exceed sixteen values. Several lookups are also given values outside their tables,
// because callers get a defined fallback there, not an error.
Matrix4 Rows(std::initializer_list<float> values) {
    Matrix4 m{};
    int i = 0;
    for (float v : values) m.m[i++] = v;
    return m;
}

// The tolerance is absolute, which suits the small numbers used here. A mismatch does not stop the
// loop, so one run reports every wrong element.
void ExpectMatrixNear(const Matrix4& expected, const Matrix4& actual) {
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(expected.m[i], actual.m[i], 1e-5f) << "element " << i;
}

}  // namespace

TEST(GlTables, CompareFunctionsMapBothWays) {
    // The position in this array is the numeric value of the CompareFunc, so reordering that
    // enumeration breaks the test even if the GL mapping still pairs the right names.
    const GLenum expected[8] = {GL_NEVER, GL_ALWAYS, GL_EQUAL, GL_NOTEQUAL, GL_LESS, GL_LEQUAL, GL_GREATER, GL_GEQUAL};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(expected[i], GlCompareFunc(CompareFunc(i))) << i;
        EXPECT_EQ(CompareFunc(i), CompareFuncFromGl(expected[i])) << i;
    }
    EXPECT_EQ(kCompareGreaterEqual, CompareFuncFromGl(GL_BLEND));  // unlisted value
}

TEST(GlTables, StencilOperationsMapBothWays) {
    // Indexed by the numeric value of StencilOp. The wrapping and the clamping increments and
    // decrements are separate entries, so the reverse lookup must keep them apart.
    const GLenum expected[8] = {GL_KEEP, GL_ZERO, GL_REPLACE, GL_INCR, GL_INCR_WRAP_EXT, GL_DECR, GL_DECR_WRAP_EXT,
                                GL_INVERT};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(expected[i], GlStencilOp(StencilOp(i))) << i;
        EXPECT_EQ(StencilOp(i), StencilOpFromGl(expected[i])) << i;
    }
    // GL_NEVER is a comparison, not a stencil operation, so this exercises the fallback of the
    // reverse lookup.
    EXPECT_EQ(kStencilInvert, StencilOpFromGl(GL_NEVER));
}

TEST(GlTables, BlendFactorsAndPrimitivesWithTheirFallbacks) {
    // The GL constants are plain integer macros. The cast gives both sides of the comparison the
    // same unsigned type, which avoids signed/unsigned warnings inside the gtest templates.
    EXPECT_EQ(GLenum(GL_ZERO), GlBlendFactor(kBlendZero));
    EXPECT_EQ(GLenum(GL_ONE_MINUS_SRC_ALPHA), GlBlendFactor(kBlendInvSrcAlpha));
    EXPECT_EQ(GLenum(GL_DST_COLOR), GlBlendFactor(kBlendDestColour));
    EXPECT_EQ(GLenum(GL_ONE_MINUS_DST_COLOR), GlBlendFactor(kBlendInvDestColour));
    EXPECT_EQ(GLenum(GL_SRC_ALPHA_SATURATE), GlBlendFactor(BlendFactor(10)));
    EXPECT_EQ(GLenum(GL_POINTS), GlPrimitive(kPrimitivePoints));
    EXPECT_EQ(GLenum(GL_LINES), GlPrimitive(kPrimitiveLines));
    EXPECT_EQ(GLenum(GL_TRIANGLES), GlPrimitive(kPrimitiveTriangles));
    EXPECT_EQ(GLenum(GL_TRIANGLE_FAN), GlPrimitive(kPrimitiveTriangleFan));
    // A value past the triangle fan gives the same result as kPrimitivePoints, so the result alone
    // does not reveal a bad kind.
    EXPECT_EQ(GLenum(GL_POINTS), GlPrimitive(PrimitiveKind(4)));
}

TEST(GlTables, CapabilitiesSwitchedByEnable) {
    EXPECT_EQ(GLenum(GL_DEPTH_TEST), GlCapability(kRenderCapDepthTest));
    EXPECT_EQ(GLenum(GL_BLEND), GlCapability(kRenderCapBlend));
    EXPECT_EQ(GLenum(GL_ALPHA_TEST), GlCapability(kRenderCapAlphaTest));
    EXPECT_EQ(GLenum(GL_STENCIL_TEST), GlCapability(kRenderCapStencil));
    EXPECT_EQ(GLenum(GL_LIGHTING), GlCapability(kRenderCapLighting));
    EXPECT_EQ(GLenum(GL_STENCIL_TEST_TWO_SIDE_EXT), GlCapability(kRenderCapTwoSidedStencil));
    // Zero means there is nothing to pass to glEnable or glDisable. An unknown capability, such as
    // 9 below, gives the same answer.
    EXPECT_EQ(0u, GlCapability(kRenderCapDepthWrite));  // masks and polygon mode, not enables
    EXPECT_EQ(0u, GlCapability(kRenderCapWireframe));
    EXPECT_EQ(0u, GlCapability(RenderCap(9)));
}

// Mode 0 culls counter-clockwise triangles unless flipped, and every mode
// reads back as set under either flag.
TEST(GlTables, CullModeRoundTripsUnderTheFlipFlag) {
    // The cull mode is expressed through the winding that counts as front: with GL_CW as front,
    // counter-clockwise triangles are the back faces. The flip flag swaps the two windings.
    EXPECT_EQ(GLenum(GL_CW), GlFrontFaceForCull(kCullBack, false));
    EXPECT_EQ(GLenum(GL_CCW), GlFrontFaceForCull(kCullFront, false));
    EXPECT_EQ(GLenum(GL_CCW), GlFrontFaceForCull(kCullBack, true));
    EXPECT_EQ(GLenum(GL_CW), GlFrontFaceForCull(kCullFront, true));
    // Reading back needs the same flip flag as setting. kCullFront with flip gives GL_CW, which
    // without flip is the winding of kCullBack.
    for (bool flip : {false, true}) {
        for (CullMode mode : {kCullBack, kCullFront})
            EXPECT_EQ(mode, CullModeFromGl(true, GlFrontFaceForCull(mode, flip), flip)) << mode << " " << flip;
        // With culling disabled the winding is irrelevant, so GL_CW must not be read as one of the
        // two culling modes.
        EXPECT_EQ(kCullNone, CullModeFromGl(false, GL_CW, flip));
    }
}

// The two flags act independently: the first chooses DYNAMIC or STATIC, the second chooses DRAW
// when write-only and COPY otherwise.
TEST(GlTables, BufferUsageByDynamicAndWriteOnly) {
    EXPECT_EQ(GLenum(GL_DYNAMIC_DRAW_ARB), GlBufferUsage(true, true));
    EXPECT_EQ(GLenum(GL_DYNAMIC_COPY_ARB), GlBufferUsage(true, false));
    EXPECT_EQ(GLenum(GL_STATIC_DRAW_ARB), GlBufferUsage(false, true));
    EXPECT_EQ(GLenum(GL_STATIC_COPY_ARB), GlBufferUsage(false, false));
}

TEST(GlTables, VertexFormatBecomesClientArrays) {
    // Position, packed colour, two texture coordinates: stride 28.
    const VertexFormat format = {{kElementFloat3, kUsagePosition},
                                 {kElementPackedColour, kUsageColour},
                                 {kElementFloat2, kUsageTexCoord},
                                 {kElementFloat2, kUsageTexCoord}};
    // Offsets are the running sum of the sizes before each element: three floats take 12 bytes,
    // the packed colour 4 and the first coordinate pair 8, giving 0, 12, 16 and 24.
    const std::vector<GlArraySetup> arrays = GlArraysForFormat(format);
    // Fatal on purpose, since the checks below index four entries.
    ASSERT_EQ(4u, arrays.size());
    EXPECT_EQ(0, arrays[0].offset);
    EXPECT_EQ(3, arrays[0].components);
    EXPECT_EQ(12, arrays[1].offset);
    EXPECT_EQ(4, arrays[1].components);
    EXPECT_EQ(GLenum(GL_UNSIGNED_BYTE), arrays[1].type);
    EXPECT_EQ(16, arrays[2].offset);
    // Texture units are handed out in the order the coordinate elements appear, so the first pair
    // goes to unit 0 and the second to unit 1.
    EXPECT_EQ(0, arrays[2].textureUnit);
    EXPECT_EQ(24, arrays[3].offset);
    EXPECT_EQ(1, arrays[3].textureUnit);
    EXPECT_EQ(2, arrays[3].components);

    const GlElementLayout unknown = GlElement(VertexElementType(5));
    EXPECT_EQ(0, unknown.size);
    EXPECT_EQ(0, unknown.components);
}

// The result is target height - y - viewport height, so 768 - 0 - 100 = 668. Applying it twice
// restores the input: 10 becomes 658, and 768 - 658 - 100 is 10 again.
TEST(GlMatrices, ViewportYIsMeasuredFromTheOtherEdge) {
    EXPECT_EQ(0, GlFlipViewportY(768, 0, 768));
    EXPECT_EQ(668, GlFlipViewportY(768, 0, 100));
    EXPECT_EQ(10, GlFlipViewportY(768, GlFlipViewportY(768, 10, 100), 100));
}

// The model-view matrix applies the world transform first, then the view.
TEST(GlMatrices, ModelViewAppliesWorldThenView) {
    // A move and a turn do not commute, which is what makes this pair useful: in the wrong order
    // the origin would stay put under the turn and end at (5,0,0).
    const Matrix4 world = Rows({1, 0, 0, 5, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});   // move x by 5
    const Matrix4 view = Rows({0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});   // turn about z
    Matrix4 viewStored;
    // GlModelViewMatrix expects the world matrix as written but the view already transposed.
    // Passing this view untransposed would turn the other way and give (0,-5,0).
    Matrix4Transpose(&viewStored, view);
    const Matrix4 mv = GlModelViewMatrix(world, viewStored);
    // OpenGL reads mv column by column: the point (0,0,0) ends at
    // view * world * origin = view * (5,0,0) = (0,5,0).
    const float x = mv.m[12], y = mv.m[13], z = mv.m[14];
    EXPECT_NEAR(0.0f, x, 1e-6f);
    EXPECT_NEAR(5.0f, y, 1e-6f);
    EXPECT_NEAR(0.0f, z, 1e-6f);
}

TEST(GlMatrices, ViewProjectionIsTheTransposedViewTimesProjection) {
    // The rows are deliberately asymmetric, so a forgotten transpose changes the result. Unlike
    // GlModelViewMatrix, GlViewProjectionMatrix takes the view untransposed and turns it itself.
    const Matrix4 view = Rows({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0, 0, 0, 1});
    const Matrix4 projection = Rows({2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 1, 0, 0, 5, 0});
    Matrix4 viewT, expected;
    Matrix4Transpose(&viewT, view);
    Matrix4Multiply(&expected, viewT, projection);
    ExpectMatrixNear(expected, GlViewProjectionMatrix(view, projection));
    float r[9];
    // The 3x3 part is packed without gaps, row by row: r[3 * row + column] comes from element 4 *
    // row + column. So r[3] is 5, not the 4 that ends the first row, and r[8] is element 10.
    GlUpperLeft3x3(view, r);
    EXPECT_EQ(1, r[0]);
    EXPECT_EQ(3, r[2]);
    EXPECT_EQ(5, r[3]);
    EXPECT_EQ(11, r[8]);
}

TEST(GlMatrices, RenderTextureProjection) {
    // Cotangent of half the field of view: 45 degrees halved is pi / 8, which gives about 2.414.
    // The horizontal scale is this divided by the aspect 512 / 256, hence the half below.
    const float f = 1.0f / std::tan(3.14159265f / 8.0f);
    const Matrix4 p = GlRenderTextureProjection(false, 512, 256, 1.0f, 101.0f);
    EXPECT_NEAR(0.5f * f, p.m[0], 1e-5f);
    EXPECT_NEAR(f, p.m[5], 1e-5f);
    // With near 1 and far 101, depth runs from 0 to 1: z = 1 gives 1.01 - 1.01 = 0, and z = 101
    // gives (102.01 - 1.01) / 101 = 1. Element 11 copies z into w for that division, so element 15
    // must be 0.
    EXPECT_NEAR(101.0f / 100.0f, p.m[10], 1e-6f);
    EXPECT_EQ(1.0f, p.m[11]);
    EXPECT_NEAR(101.0f / -100.0f, p.m[14], 1e-5f);
    EXPECT_EQ(0.0f, p.m[15]);
    // A cube face needs exactly 90 degrees so that six views meet at their edges without gaps; the
    // cotangent of 45 degrees is 1.
    const Matrix4 cube = GlRenderTextureProjection(true, 64, 64, 1.0f, 10.0f);
    EXPECT_NEAR(1.0f, cube.m[0], 1e-5f);  // 90 degrees
    EXPECT_NEAR(1.0f, cube.m[5], 1e-5f);
}

// The results follow the order of OpenGL's cube-map targets: +X, -X, +Y, -Y, +Z, -Z.
TEST(GlCubeFaces, FacesFourAndFiveAreExchanged) {
    EXPECT_EQ(0, GlCubeFaceIndex(kCubeFacePosX));
    EXPECT_EQ(3, GlCubeFaceIndex(kCubeFaceNegY));
    EXPECT_EQ(5, GlCubeFaceIndex(kCubeFaceNegZ));  // OpenGL's -Z
    EXPECT_EQ(4, GlCubeFaceIndex(kCubeFacePosZ));
}

// Each face looks along its axis (the third row is the line of sight) and
// carries the eye's translation; the side and up rows follow the table.
TEST(GlCubeFaces, ViewMatricesFollowTheFaceTable) {
    // Three different coordinates make a swapped axis visible in the translation.
    const Vector3 eye{1, 2, 3};
    const struct {
        CubeFace face;
        Vector3 forward, up;
    } cases[] = {
        {kCubeFacePosX, {1, 0, 0}, {0, -1, 0}},  {kCubeFaceNegX, {-1, 0, 0}, {0, -1, 0}},
        {kCubeFacePosY, {0, 1, 0}, {0, 0, 1}},   {kCubeFaceNegY, {0, -1, 0}, {0, 0, -1}},
        {kCubeFaceNegZ, {0, 0, -1}, {0, -1, 0}}, {kCubeFacePosZ, {0, 0, 1}, {0, -1, 0}},
    };
    for (const auto& c : cases) {
        const Matrix4 m = GlCubeFaceViewMatrix(c.face, eye);
        EXPECT_NEAR(c.forward.x, m.m[8], 1e-6f) << c.face;
        EXPECT_NEAR(c.forward.y, m.m[9], 1e-6f) << c.face;
        EXPECT_NEAR(c.forward.z, m.m[10], 1e-6f) << c.face;
        // The last element of the row is minus the dot product of the line of sight and the eye,
        // which puts the eye at depth 0. For kCubeFaceNegZ it is -(-1 * 3) = 3.
        EXPECT_NEAR(-(c.forward.x * 1 + c.forward.y * 2 + c.forward.z * 3), m.m[11], 1e-5f) << c.face;
        EXPECT_NEAR(c.up.x, m.m[4], 1e-6f) << c.face;
        EXPECT_NEAR(c.up.y, m.m[5], 1e-6f) << c.face;
        EXPECT_NEAR(c.up.z, m.m[6], 1e-6f) << c.face;
        EXPECT_EQ(1.0f, m.m[15]);
    }
    // A face outside the six gives an all-zero matrix, not the identity.
    const Matrix4 none = GlCubeFaceViewMatrix(CubeFace(6), eye);
    for (float v : none.m) EXPECT_EQ(0.0f, v);
}

TEST(GlExtensions, ListSplitsAtBlanksTabsAndNewlinesAndMatchesWithoutCase) {
    // The double blank and the trailing blank must not produce empty names, so exactly four
    // entries remain.
    const std::vector<std::string> list = SplitGlExtensions("GL_A  GL_B\tGL_C\nGL_ARB_vertex_buffer_object ");
    ASSERT_EQ(4u, list.size());
    EXPECT_EQ("GL_C", list[2]);
    EXPECT_TRUE(GlExtensionListHas(list, "gl_arb_VERTEX_buffer_object"));
    EXPECT_FALSE(GlExtensionListHas(list, "GL_ARB_vertex_buffer"));  // whole names only
    // glGetString can return null, for instance when no context is current, so a null list counts
    // as empty.
    EXPECT_TRUE(SplitGlExtensions(nullptr).empty());
}

TEST(GlDriverCheck, OldAtiDriversOnly) {
    // The rows vary one condition at a time. The vendor matches regardless of case, and the fifth
    // row repeats the first row's version under another vendor to show that the version alone is
    // not enough. The last vendor is shorter than the three letters looked for.
    const struct {
        const char* vendor;
        const char* version;
        bool warn;
    } cases[] = {
        {"ATI Technologies Inc.", "1.5.4800 WinXP Release", true},
        {"ati", "1.5.5645", true},
        {"ATI Technologies Inc.", "2.0.5700 WinXP Release", false},
        {"ATI Technologies Inc.", "1.5", false},  // fewer than three parts
        {"NVIDIA Corporation", "1.5.4800", false},
        {"Mesa", "4.5 (Compatibility Profile) Mesa 22.3.6", false},
        {"AT", "1.5.1", false},
    };
    for (const auto& c : cases) EXPECT_EQ(c.warn, GlDriverNeedsWarning(c.vendor, c.version)) << c.vendor << " " << c.version;
}

TEST(GlShaderLog, LineNumbersCountFromTheStageFile) {
    // A prelude of 3 newlines puts the file's first line at line 5.
    EXPECT_EQ("(1) : error", RenumberShaderLog("(5) : error", 3));
    // With 3 prelude newlines, 4 is subtracted: 6 becomes 2. The 0 before the colon is the source
    // string number and stays.
    EXPECT_EQ("ERROR: 0:2: 'x' undeclared", RenumberShaderLog("ERROR: 0:6: 'x' undeclared", 3));
    // Only the line number changes; the equal number in parentheses is the column.
    EXPECT_EQ("0:3(7): error: bad", RenumberShaderLog("0:7(7): error: bad", 3));
    // Each log line is treated separately, and text without a line number passes through
    // unchanged.
    EXPECT_EQ("plain text\n(2) : x", RenumberShaderLog("plain text\n(6) : x", 3));
}

TEST(GlTextureCopy, SizesAreRoundedAndBounded) {
    EXPECT_EQ(4u, GlTextureCopyBytes(kTextureAlpha, 2, 1, 1));   // 2 bytes rounded up
    // A cube counts all six faces at four bytes a texel; the volume below multiplies by its depth
    // of 16 instead.
    EXPECT_EQ(64u * 64 * 4 * 6, GlTextureCopyBytes(kTextureCubeRgba, 64, 64, 1));
    EXPECT_EQ(32u * 32 * 16 * 4, GlTextureCopyBytes(kTextureRgba, 32, 32, 16));
    // This would need 2^34 bytes, over the bound, and is refused with 0. An empty texture also
    // gives 0, so the two cannot be told apart by the result.
    EXPECT_EQ(0u, GlTextureCopyBytes(kTextureRgba, 65536, 65536, 1));
    EXPECT_EQ(0u, GlTextureCopyBytes(kTextureRgba, 0, 4, 1));
}

// The asked mode, then 1024 x 768, then a window over the desktop; each
// step only when the one before failed.
TEST(GlStartMode, FallsBackTo1024x768ThenToACoveringWindow) {
    struct Case {
        bool askedWorks, fallbackWorks, coverWorks;
        GlStartMode expected;
        const char* tried;  // the calls made, in order
    };
    const Case cases[] = {
        {true, true, true, GlStartMode::Asked, "mode 1600x1200;"},
        {false, true, true, GlStartMode::Fallback, "mode 1600x1200;mode 1024x768;"},
        {false, false, true, GlStartMode::Covered, "mode 1600x1200;mode 1024x768;cover 1024x768;"},
        {false, false, false, GlStartMode::Failed, "mode 1600x1200;mode 1024x768;cover 1024x768;"},
    };
    for (const Case& c : cases) {
        // Fresh for each case, so the log holds only this case's calls. It proves that later steps
        // are skipped after a success, which the returned mode alone would not.
        std::string tried;
        const auto setMode = [&](int w, int h) {
            tried += "mode " + std::to_string(w) + "x" + std::to_string(h) + ";";
            // The width tells the two attempts apart, so the asked mode must not be 1024 wide.
            return w == 1024 ? c.fallbackWorks : c.askedWorks;
        };
        const auto cover = [&](int w, int h) {
            tried += "cover " + std::to_string(w) + "x" + std::to_string(h) + ";";
            return c.coverWorks;
        };
        EXPECT_EQ(c.expected, GlSetStartMode(1600, 1200, setMode, cover)) << c.tried;
        EXPECT_EQ(c.tried, tried);
    }
}
