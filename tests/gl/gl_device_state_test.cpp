// The OpenGL device, states, transforms, clearing and immediate mode against
// a real context.
#include <cstring>

#include "core/math/matrix.h"
#include "gfx/device_callbacks.h"
#include "gfx/viewport.h"
#include "gfx_gl/gl_api.h"
#include "gfx_gl/gl_internal.h"
#include "gfx_gl/gl_logic.h"
#include "gl/gl_context_fixture.h"

namespace {

Matrix4 Identity() {
    Matrix4 m;
    Matrix4Identity(&m);
    return m;
}

}  // namespace

TEST_F(GlTest, DeviceReportsItsContextAndCapabilities) {
    EXPECT_TRUE(GfxIsDeviceReady());
    EXPECT_FALSE(GfxHasFatalError());
    EXPECT_FALSE(GfxPackedColorIsArgb());
    EXPECT_FALSE(IsDirect3DMissing());
    EXPECT_TRUE(GfxHasStencil());
    EXPECT_TRUE(GfxHasTwoSidedStencil());
    EXPECT_EQ(kTestScreen, GfxGetSetup()->width);
    EXPECT_TRUE(HasGlExtension("GL_ARB_vertex_buffer_object"));
    EXPECT_TRUE(g_GlCaps.shaders);
    EXPECT_TRUE(g_GlCaps.framebuffers);
    EXPECT_TRUE(g_GlCaps.volumeTextures);
    EXPECT_TRUE(g_GlCaps.cubeMaps);
    GLint stencilBits = 0;
    glGetIntegerv(GL_STENCIL_BITS, &stencilBits);
    EXPECT_EQ(8, stencilBits);
    // The text and the mode start with values that the call must replace, so the checks below
    // prove that both are written even though it returns false.
    std::string warnings = "old";
    int mode = 7;
    EXPECT_FALSE(GfxCheckRequirements(&mode, &warnings));
    EXPECT_EQ(1, mode);
    EXPECT_EQ("", warnings);
}

TEST_F(GlTest, ValidateSetupNamesANullRecord) {
    std::string error;
    EXPECT_FALSE(ValidateSetup(nullptr, &error));
    EXPECT_EQ("Invalid pointer passed for Setup struct.", error);
    // The leading colons are needed here as well, since GoogleTest's test base class has a member
    // named Setup.
    const ::Setup s = GlTestSetup();
    EXPECT_TRUE(ValidateSetup(&s, &error));
    // The string still held the message of the failed call, so success has to clear it.
    EXPECT_EQ("", error);
}

// Both a valid and a null Setup are refused, and the refusals must leave the running device
// usable.
TEST_F(GlTest, SecondInitFailsWhileReady) {
    const ::Setup s = GlTestSetup();
    EXPECT_FALSE(GfxInit(GlTestWindow(), &s));
    EXPECT_FALSE(GfxInit(GlTestWindow(), nullptr));
    EXPECT_TRUE(GfxIsDeviceReady());
}

TEST_F(GlTest, EverySwitchReadsBackAsSet) {
    const RenderCap caps[] = {kRenderCapDepthTest, kRenderCapDepthWrite, kRenderCapBlend,    kRenderCapAlphaTest,
                              kRenderCapStencil,   kRenderCapLighting,   kRenderCapWireframe, kRenderCapColourWrite};
    for (RenderCap cap : caps) {
        // Going on, off and on again checks a change in both directions, whatever state the switch
        // had before.
        for (bool on : {true, false, true}) {
            GfxSetEnabled(cap, on);
            EXPECT_EQ(on, GfxIsEnabled(cap)) << "cap " << cap;
        }
    }
    GfxSetEnabled(kRenderCapWireframe, true);
    // OpenGL returns two values for this query, for front and back faces, so the array needs room
    // for both.
    GLint modes[2] = {0, 0};
    glGetIntegerv(GL_POLYGON_MODE, modes);
    EXPECT_EQ(GL_LINE, modes[0]);
    GfxSetEnabled(kRenderCapWireframe, false);
    GfxSetEnabled(kRenderCapColourWrite, false);
    // Starts as all true, so the four false values must have come from OpenGL.
    GLboolean mask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    EXPECT_FALSE(mask[0] || mask[1] || mask[2] || mask[3]);
    // Writing is turned on again because the mask applies to clears too: with it off, neither
    // draws nor clears change the colours.
    GfxSetEnabled(kRenderCapColourWrite, true);
    // With the ATI separate-stencil extension the two-sided switch is a
    // no-op that always reads true.
    if (g_GlCaps.separateStencil) {
        GfxSetEnabled(kRenderCapTwoSidedStencil, false);
        EXPECT_TRUE(GfxIsEnabled(kRenderCapTwoSidedStencil));
    }
}

// Sets nothing itself: what it reads is the state that SetDefaultRenderState left during the
// fixture's SetUp.
TEST_F(GlTest, DefaultStateIsApplied) {
    EXPECT_TRUE(GfxIsEnabled(kRenderCapDepthTest));
    EXPECT_TRUE(GfxIsEnabled(kRenderCapBlend));
    EXPECT_TRUE(GfxIsEnabled(kRenderCapAlphaTest));
    EXPECT_FALSE(GfxIsEnabled(kRenderCapStencil));
    EXPECT_FALSE(GfxIsEnabled(kRenderCapLighting));
    EXPECT_EQ(kCullBack, GfxGetCullMode());
    EXPECT_EQ(kCompareNotEqual, GfxGetAlphaFunc());
    EXPECT_EQ(kCompareLessEqual, GfxGetDepthFunc());
}

// The cull mode is expressed through which winding counts as the front, and the flip inverts that.
// Back faces culled gives GL_CW, and GL_CCW under the flip; front faces culled without the flip
// gives GL_CCW. The getter has to undo the flip, so the mode reads the same on either side of a
// change.
TEST_F(GlTest, CullModesSurviveTheWindingFlip) {
    GfxSetCullMode(kCullBack);
    EXPECT_EQ(kCullBack, GfxGetCullMode());
    GLint front = 0;
    glGetIntegerv(GL_FRONT_FACE, &front);
    EXPECT_EQ(GL_CW, front);
    GfxSetCullFlip(true);
    glGetIntegerv(GL_FRONT_FACE, &front);
    EXPECT_EQ(GL_CCW, front);
    EXPECT_EQ(kCullBack, GfxGetCullMode());
    GfxSetCullMode(kCullFront);
    EXPECT_EQ(kCullFront, GfxGetCullMode());  // clockwise under the flip is mode 1
    GfxSetCullFlip(false);
    EXPECT_EQ(kCullFront, GfxGetCullMode());
    glGetIntegerv(GL_FRONT_FACE, &front);
    EXPECT_EQ(GL_CCW, front);
    GfxSetCullMode(kCullNone);
    EXPECT_EQ(kCullNone, GfxGetCullMode());
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
}

// Mode 0 drops counter-clockwise triangles on screen; the flip keeps them.
TEST_F(GlTest, CullModeZeroDropsCounterClockwiseTriangles) {
    GfxSetEnabled(kRenderCapDepthTest, false);
    // The corners run from the top left down and then across to the right, which is
    // counter-clockwise with y pointing down. The pixel (20, 20) lies well inside.
    auto drawCounterClockwise = [] {
        GfxBegin(kPrimitiveTriangles);
        GfxColorPacked(0xFFFFFFFFu);
        GfxVertex2f(10, 10);
        GfxVertex2f(10, 100);
        GfxVertex2f(100, 10);
        GfxEnd();
    };
    GfxSetCullMode(kCullBack);
    drawCounterClockwise();
    EXPECT_TRUE(Near(ReadPixel(20, 20), 0, 0, 0));
    GfxSetCullFlip(true);
    drawCounterClockwise();
    EXPECT_TRUE(Near(ReadPixel(20, 20), 255, 255, 255));
    // Turned off again so that the flip does not outlast this test.
    GfxSetCullFlip(false);
}

TEST_F(GlTest, TestsStencilAndBlendStates) {
    GfxSetDepthFunc(kCompareGreater);
    EXPECT_EQ(kCompareGreater, GfxGetDepthFunc());
    GfxSetStencilFunc(kCompareEqual, 5);
    EXPECT_EQ(kCompareEqual, GfxGetStencilFunc());
    EXPECT_EQ(5, GfxGetStencilRef());
    // The first argument picks back faces when true. The operations follow in the order fail,
    // depth fail, pass, as the three getters below confirm.
    GfxSetStencilOps(false, kStencilZero, kStencilIncrWrap, kStencilReplace);
    EXPECT_EQ(kStencilZero, GfxGetStencilFailOp(false));
    EXPECT_EQ(kStencilIncrWrap, GfxGetStencilDepthFailOp(false));
    EXPECT_EQ(kStencilReplace, GfxGetStencilPassOp(false));
    GfxSetStencilOps(true, kStencilInvert, kStencilDecrWrap, kStencilKeep);
    GLint backPass = 0;
    // With separate stencil state the back faces have a query of their own. Otherwise the plain
    // query is used, and it must answer for the back faces that were set last.
    glGetIntegerv(g_GlCaps.separateStencil ? GL_STENCIL_BACK_PASS_DEPTH_FAIL : GL_STENCIL_PASS_DEPTH_FAIL, &backPass);
    EXPECT_EQ(GL_DECR_WRAP_EXT, backPass);
    EXPECT_EQ(kStencilReplace, GfxGetStencilPassOp(false));  // front faces untouched

    GfxSetAlphaFunc(kCompareGreater);
    // OpenGL takes the alpha function and its reference in one call, so setting either one has to
    // send the other again unchanged. The checks cover both directions.
    GfxSetAlphaRef(0.5f);
    EXPECT_EQ(kCompareGreater, GfxGetAlphaFunc());  // the reference keeps the function
    EXPECT_FLOAT_EQ(0.5f, GfxGetAlphaRef());       // not scaled by 255
    GfxSetAlphaFunc(kCompareLess);
    EXPECT_FLOAT_EQ(0.5f, GfxGetAlphaRef());

    GfxSetBlendFunc(kBlendOne, kBlendDestColour);
    GLint src = 0, dst = 0;
    glGetIntegerv(GL_BLEND_SRC, &src);
    glGetIntegerv(GL_BLEND_DST, &dst);
    EXPECT_EQ(GL_ONE, src);
    EXPECT_EQ(GL_DST_COLOR, dst);
}

// OpenGL has a single modelview matrix for both world and view, so the back end must keep the two
// apart and rebuild the product whenever either changes. The test sets them in both orders and
// expects the same bits in the modelview matrix.
TEST_F(GlTest, MatricesComeBackAsSetAndOrderDoesNotMatter) {
    Matrix4 world = Identity(), view = Identity(), projection{};
    world.m[3] = 4;   // translation x
    // The extra off-diagonal values keep the two matrices from commuting. The first element of
    // their product is 1 + 0.5 * 0.25 = 1.125 in one order and 1 in the other, so multiplying in
    // call order would show.
    world.m[1] = 0.5f;
    view.m[7] = -2;   // translation y
    view.m[4] = 0.25f;
    // Sixteen different values, so a transposed or misplaced element can't go unnoticed.
    for (int i = 0; i < 16; ++i) projection.m[i] = float(i + 1);

    GfxSetViewMatrix(&view);
    GfxSetWorldMatrix(&world);
    GLfloat first[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, first);
    GfxSetWorldMatrix(&world);
    GfxSetViewMatrix(&view);
    GLfloat second[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, second);
    EXPECT_EQ(0, std::memcmp(first, second, sizeof(first)));

    Matrix4 out;
    GfxGetWorldMatrix(&out);
    EXPECT_EQ(0, std::memcmp(&world, &out, sizeof(out)));
    GfxGetViewMatrix(&out);
    EXPECT_EQ(0, std::memcmp(&view, &out, sizeof(out)));
    GfxSetProjectionMatrix(&projection);
    GfxGetProjectionMatrix(&out);
    EXPECT_EQ(0, std::memcmp(&projection, &out, sizeof(out)));
    GLfloat loaded[16];
    glGetFloatv(GL_PROJECTION_MATRIX, loaded);
    EXPECT_EQ(0, std::memcmp(projection.m, loaded, sizeof(loaded)));  // unchanged
}

TEST_F(GlTest, ViewportIsMeasuredFromTheTop) {
    Viewport v{0, 0, kTestScreen, kTestScreen};
    GfxSetViewport(&v);
    GLint gl[4];
    glGetIntegerv(GL_VIEWPORT, gl);
    EXPECT_EQ(0, gl[1]);
    Viewport out;
    GfxGetViewport(&out);
    EXPECT_EQ(0, out.y);
    EXPECT_EQ(kTestScreen, out.height);

    // OpenGL measures a viewport from the bottom edge: 256 - 20 - 50 = 186. Reading it back has to
    // turn that into 20 again. The full-size viewport above gives 0 either way and could not show
    // a missing conversion.
    v = Viewport{10, 20, 100, 50};
    GfxSetViewport(&v);
    glGetIntegerv(GL_VIEWPORT, gl);
    EXPECT_EQ(kTestScreen - 20 - 50, gl[1]);
    GfxGetViewport(&out);
    EXPECT_EQ(10, out.x);
    EXPECT_EQ(20, out.y);
    EXPECT_EQ(100, out.width);
    EXPECT_EQ(50, out.height);
}

// Packed colours are 0xAABBGGRR: red in the lowest byte.
TEST_F(GlTest, PackedColoursAreRedInTheLowestByte) {
    GfxClear(0xFF00FF00u, true, false, false, 0);
    EXPECT_TRUE(Near(ReadPixel(5, 5), 0, 255, 0));
    GfxClear(0xFFFF0000u, true, false, false, 0);
    EXPECT_TRUE(Near(ReadPixel(5, 5), 0, 0, 255));
    GfxSetEnabled(kRenderCapDepthTest, false);
    // The same byte order has to hold for vertex colours as for the clear colour: 0xFF0000FF is
    // opaque red. The pixel outside the rectangle keeps the blue of the clear.
    DrawRect(50, 50, 40, 40, 0xFF0000FFu);
    EXPECT_TRUE(Near(ReadPixel(70, 70), 255, 0, 0));
    EXPECT_TRUE(Near(ReadPixel(30, 30), 0, 0, 255));
}

TEST_F(GlTest, ClearTurnsDepthOnAndClearsTheChosenBuffers) {
    // Both switches start off, so the clear has to turn them on itself. OpenGL leaves the depth
    // buffer untouched by a clear while depth writing is off.
    GfxSetEnabled(kRenderCapDepthTest, false);
    GfxSetEnabled(kRenderCapDepthWrite, false);
    GfxClear(0xFF000000u, false, true, true, 77);
    EXPECT_TRUE(GfxIsEnabled(kRenderCapDepthTest));
    EXPECT_TRUE(GfxIsEnabled(kRenderCapDepthWrite));
    EXPECT_EQ(77, ReadStencil(3, 3));
    GLfloat depth = 0;
    // Read directly, so y counts from the bottom here. The whole buffer was cleared to one depth,
    // so the row does not matter.
    glReadPixels(3, 3, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    EXPECT_FLOAT_EQ(1.0f, depth);

    // While a render texture is bound as a texture the stencil stays.
    g_RenderTextureBound = true;
    GfxClear(0xFF000000u, false, true, true, 12);
    EXPECT_EQ(77, ReadStencil(3, 3));
    g_RenderTextureBound = false;
    GfxClear(0xFF000000u, false, false, true, 12);
    EXPECT_EQ(12, ReadStencil(3, 3));
}

TEST_F(GlTest, ImmediateModeDrawsEachKind) {
    GfxSetEnabled(kRenderCapDepthTest, false);
    GfxSetCullMode(kCullNone);
    GfxBegin(kPrimitiveTriangles);
    GfxColor3f(0, 1, 0);
    GfxVertex2f(0, 0);
    GfxVertex2f(60, 0);
    GfxVertex2f(0, 60);
    GfxEnd();
    EXPECT_TRUE(Near(ReadPixel(10, 10), 0, 255, 0));

    GfxBegin(kPrimitiveLines);
    GfxColor4f(1, 1, 0, 1);
    // The middle of pixel column 100 is at 100.5, so the line falls squarely on the column that is
    // read below instead of on the border between two.
    GfxVertex3f(100.5f, 100, 0);
    GfxVertex3f(100.5f, 200, 0);
    GfxEnd();
    EXPECT_TRUE(Near(ReadPixel(100, 150), 255, 255, 0));

    // An unknown kind draws points in OpenGL; nested Begins are ignored.
    GfxBegin(kPrimitiveTriangleFan);
    // If this call replaced the fan, only three single points would be drawn and (240, 205),
    // inside the triangle, would stay black.
    GfxBegin(kPrimitivePoints);
    GfxColorPacked(0xFFFF00FFu);
    GfxVertex2f(200, 200);
    GfxVertex2f(250, 200);
    GfxVertex2f(250, 250);
    GfxEnd();
    EXPECT_TRUE(Near(ReadPixel(240, 205), 255, 0, 255));

    // A stray End does nothing: OpenGL sees no glEnd outside a glBegin, and
    // the next drawing goes on as usual.
    while (glGetError() != GL_NO_ERROR) {
    }
    GfxEnd();
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
    GfxBegin(kPrimitiveTriangles);
    GfxColor3f(0, 1, 1);
    GfxVertex2f(150, 20);
    GfxVertex2f(210, 20);
    GfxVertex2f(150, 80);
    GfxEnd();
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
    EXPECT_TRUE(Near(ReadPixel(160, 30), 0, 255, 255));
}

// Resolution changes while running resize the window and the Setup.
TEST_F(GlTest, DisplayModeChangeKeepsTheContext) {
    EXPECT_TRUE(GfxSetDisplayMode(200, 150));
    EXPECT_EQ(200, GfxGetSetup()->width);
    EXPECT_EQ(150, GfxGetSetup()->height);
    EXPECT_TRUE(GfxIsDeviceReady());
    // The old size has to come back before the test ends: the window is shared, and ReadPixel
    // turns rows over with kTestScreen.
    EXPECT_TRUE(GfxSetDisplayMode(kTestScreen, kTestScreen));
    EXPECT_FALSE(GfxSetDisplayMode(0, 100));
    // Makes the viewport cover the restored window again.
    SetFullScreenViewport();
}

// A 3D view through a left-handed perspective (as the cameras build it):
// nearer geometry wins the depth test whatever the drawing order, and a
// triangle wound clockwise on screen survives cull mode 0.
TEST_F(GlTest, PerspectiveDepthAndWindingMatchTheOtherBuild) {
    const Matrix4 projection = GlRenderTextureProjection(false, kTestScreen, kTestScreen, 0.1f, 50.0f);
    GfxSetProjectionMatrix(&projection);
    Matrix4 view;
    // The eye is at x = -5 and looks at the origin, so the square at x = 0 is 5 units away and the
    // one at x = 2 is 7 away.
    Matrix4LookAt(&view, Vector3{-5, 0, 0}, Vector3{0, 0, 0}, Vector3{0, 0, 1}, false, false);
    GfxSetViewMatrix(&view);
    const Matrix4 world = Identity();
    GfxSetWorldMatrix(&world);
    GfxClear(0xFF000000u, true, true, false, 0);
    GfxSetCullMode(kCullBack);
    // Looking along +x with z up, screen right is world +y.
    auto square = [](float x, uint32_t colour) {
        GfxBegin(kPrimitiveTriangleFan);
        GfxColorPacked(colour);
        GfxVertex3f(x, -1, 1);   // top left
        GfxVertex3f(x, 1, 1);    // top right
        GfxVertex3f(x, 1, -1);   // bottom right
        GfxVertex3f(x, -1, -1);  // bottom left
        GfxEnd();
    };
    // The far square comes second and has to fail the depth test; without that test the later
    // green would win.
    square(0, 0xFF0000FFu);   // near: red
    square(2, 0xFF00FF00u);   // far: green, drawn later
    EXPECT_TRUE(Near(ReadPixel(kTestScreen / 2, kTestScreen / 2), 255, 0, 0));
    // The depth buffer is cleared along with the colour. Otherwise the near square's old depth
    // would reject the far one, and the second order would not be tested.
    GfxClear(0xFF000000u, true, true, false, 0);
    square(2, 0xFF00FF00u);
    square(0, 0xFF0000FFu);
    EXPECT_TRUE(Near(ReadPixel(kTestScreen / 2, kTestScreen / 2), 255, 0, 0));
    // The same square wound the other way is culled.
    GfxClear(0xFF000000u, true, true, false, 0);
    // Bottom left, bottom right, top right, top left: counter-clockwise on screen, so the centre
    // must stay black.
    GfxBegin(kPrimitiveTriangleFan);
    GfxColorPacked(0xFFFFFFFFu);
    GfxVertex3f(0, -1, -1);
    GfxVertex3f(0, 1, -1);
    GfxVertex3f(0, 1, 1);
    GfxVertex3f(0, -1, 1);
    GfxEnd();
    EXPECT_TRUE(Near(ReadPixel(kTestScreen / 2, kTestScreen / 2), 0, 0, 0));
    // A point at y = 0.8 lands right of centre.
    GfxBegin(kPrimitivePoints);
    GfxColorPacked(0xFFFFFFFFu);
    GfxVertex3f(0, 0.8f, 0);
    GfxEnd();
    // Ends up as the rightmost bright pixel found in any of the five rows around the centre, since
    // a later hit in a row overwrites an earlier one. The few rows allow for rounding of the
    // point's height. If nothing was drawn it stays -1 and the check fails.
    int brightestX = -1;
    for (int y = kTestScreen / 2 - 2; y <= kTestScreen / 2 + 2; ++y)
        for (int x = 0; x < kTestScreen; ++x)
            if (ReadPixel(x, y).r > 128) brightestX = x;
    EXPECT_GT(brightestX, kTestScreen / 2);
}
