/*
 * Draws a debug line and a debug box through the null renderer and checks the draw calls it
 * recorded: primitive, vertices, colours and bound state. The fixture starts the renderer before
 * each test and stops it after, and both tests expect exactly one recorded call, so a test must
 * draw nothing else before it reads the list.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "core/helpers/debug_draw.h"
#include "core/math/matrix.h"
#include "platform/renderer.h"
#include "support/null_renderer_fixture.h"
#include "support/scratch_dir.h"

namespace {

class DebugDrawTest : public testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test's body, so no test draws without a
    // renderer.
    void SetUp() override { ASSERT_TRUE(StartNullRenderer(640, 480)); }
    void TearDown() override { StopNullRenderer(); }
};

Vector3 Sub(const Vector3& a, const Vector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

}  // namespace

// Drawn with whatever texture and program were in use before: stage 0 and
// the program are unbound, the depth test is left as it is.
TEST_F(DebugDrawTest, LineHasAColourAtEachEndAndNoTextureOrProgram) {
    ScratchDir dir;
    ASSERT_TRUE(WriteWholeFile(dir.File("tint.glsl_v"), "void main() {}\n"));
    ShaderProgram program;
    ASSERT_TRUE(program.Load(dir.File("tint"), ""));
    program.Use();
    Texture texture;
    ASSERT_TRUE(texture.Create(4, 4, kTextureRgba, 1, false));
    texture.Bind(0);
    // Turned on beforehand so that the last check can tell a kept depth test from one switched off
    // by the drawing.
    GfxSetEnabled(kRenderCapDepthTest, true);

    DrawLine3D(1, 2, 3, 0xFFFF0000u, 4, 5, 6, 0xFF00FF00u);
    const auto& calls = NullGetDrawCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].primitive, kPrimitiveLines);
    ASSERT_EQ(calls[0].vertices.size(), 2u);
    EXPECT_EQ(calls[0].vertices[0].colour, 0xFFFF0000u);
    EXPECT_EQ(calls[0].vertices[1].colour, 0xFF00FF00u);
    EXPECT_FLOAT_EQ(calls[0].vertices[1].position.z, 6.0f);
    EXPECT_EQ(calls[0].textures[0], nullptr);
    EXPECT_EQ(calls[0].program, nullptr);
    // The recorded call shows what was bound while drawing; this global shows what is left bound
    // afterwards.
    EXPECT_EQ(g_CurrentShaderProgram, nullptr) << "no program stays bound";
    EXPECT_TRUE(calls[0].depthTest);
}

TEST_F(DebugDrawTest, BoxIsTwelveOutwardTrianglesInThreeColours) {
    // A tilted axis and a centre away from the origin make the checks below depend on both the
    // rotation and the position being applied.
    Matrix3 r3;
    Matrix3FromAxisAngle(&r3, {0.3f, 0.2f, 1.0f}, 0.7f);
    Matrix4 orientation;
    Matrix4FromMatrix3(&orientation, r3);
    const Vector3 centre = {10, -5, 2};
    DrawDebugBox(centre, 2.0f, orientation);

    const auto& calls = NullGetDrawCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].primitive, kPrimitiveTriangles);
    EXPECT_EQ(calls[0].cullMode, kCullBack);
    const auto& v = calls[0].vertices;
    ASSERT_EQ(v.size(), 36u);
    std::map<uint32_t, int> colours;
    for (size_t t = 0; t < 36; t += 3) {
        const Vector3 e1 = Sub(v[t + 1].position, v[t].position);
        const Vector3 e2 = Sub(v[t + 2].position, v[t].position);
        // The cross product of two edges is the triangle's normal by its winding. The centre lies
        // inside the convex box, so a positive dot product with the way from centre to corner
        // means the face looks outward; back-face culling relies on that winding.
        const Vector3 n = {e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x};
        const Vector3 out = Sub(v[t].position, centre);
        EXPECT_GT(n.x * out.x + n.y * out.y + n.z * out.z, 0.0f) << "triangle " << t / 3;
        EXPECT_EQ(v[t].colour, v[t + 1].colour);
        EXPECT_EQ(v[t].colour, v[t + 2].colour);
        ++colours[v[t].colour];
    }
    // Red, green and blue, four triangles each.
    ASSERT_EQ(colours.size(), 3u);
    for (const auto& c : colours) EXPECT_EQ(c.second, 4);
    // Every corner is 2 * sqrt(3) from the centre.
    for (const auto& vertex : v) {
        // The size is half an edge: an unrotated corner is (2, 2, 2) from the centre, so its
        // distance is sqrt(12), about 3.46, and rotation keeps it.
        const Vector3 d = Sub(vertex.position, centre);
        EXPECT_NEAR(std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z), 2.0f * std::sqrt(3.0f), 1e-4f);
    }
}
