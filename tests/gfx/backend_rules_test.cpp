// The rules every back end's buffers, render textures and shader programs
// share (gfx/buffer_backend.h, gfx/render_texture_backend.h,
// gfx/shader_backend.h): which sizes and shapes are refused, which stages a
// program needs, and the cube faces' order.
#include <gtest/gtest.h>

#include <climits>

#include "gfx/buffer_backend.h"
#include "gfx/render_texture_backend.h"
#include "gfx/shader_backend.h"

namespace {

TEST(BackendRules, BufferSizes) {
    struct Case {
        int count, stride;
        bool ok;
    };
    // The byte size, count times stride, must fit an int, and neither factor may be negative.
    // INT_MAX / 8 is 268435455, which at stride 8 gives 2147483640 and fits; one more element
    // gives 2147483648, one past INT_MAX. A zero stride makes the product 0, so even INT_MAX
    // elements pass.
    const Case cases[] = {
        {0, 0, true},          {10, 32, true},          {-1, 4, false},
        {4, -1, false},        {INT_MAX, 0, true},      {INT_MAX / 8, 8, true},
        {INT_MAX / 8 + 1, 8, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.ok, VertexBufferSizeValid(c.count, c.stride)) << c.count << " x " << c.stride;
    // 65535 is the largest count accepted, and zero indices are allowed.
    const std::pair<int, bool> indices[] = {{0, true}, {65535, true}, {65536, false}, {-1, false}};
    for (const auto& c : indices) EXPECT_EQ(c.second, IndexCountValid(c.first)) << c.first;
}

TEST(BackendRules, RenderTextureShapes) {
    struct Case {
        int width, height;
        bool cube, ok;
    };
    // Both sides must be positive, so zero is refused here although an empty buffer is valid. A
    // cube also needs equal sides: 64 x 32 fails only because it is a cube.
    const Case cases[] = {
        {256, 128, false, true}, {64, 64, true, true}, {64, 32, true, false},
        {0, 16, false, false},   {16, -1, false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.ok, RenderTextureShapeValid(c.width, c.height, c.cube)) << c.width << "x" << c.height;
}

TEST(BackendRules, RenderTextureAreaAndAspect) {
    RenderTextureRecord record;
    record.width = 128;
    record.height = 64;
    // A null area stands for the whole texture; a given one takes its place, hence height 32
    // instead of 64 below.
    const Viewport whole = RenderTextureArea(record, nullptr);
    EXPECT_EQ(0, whole.x);
    EXPECT_EQ(128, whole.width);
    EXPECT_EQ(64, whole.height);
    const Viewport asked{4, 8, 16, 32};
    EXPECT_EQ(32, RenderTextureArea(record, &asked).height);

    // The aspect is height over width, 64 / 128 = 0.5, and a zero width yields 1 instead of a
    // division by zero.
    EXPECT_FLOAT_EQ(0.5f, RenderTextureAspect(128, 64));
    EXPECT_FLOAT_EQ(1.0f, RenderTextureAspect(0, 64));
    // A cube keeps aspect 1 whatever its area; a 2D target takes its area's.
    const Matrix4 cube = RenderTextureProjection(true, 128, 64, 1.0f, 10.0f);
    // Elements 0 and 5 are the x and y scales. Equal scales mean aspect 1, while the 128 x 64 flat
    // target below halves the x scale.
    EXPECT_FLOAT_EQ(cube.m[5], cube.m[0]);
    const Matrix4 flat = RenderTextureProjection(false, 128, 64, 1.0f, 10.0f);
    EXPECT_FLOAT_EQ(0.5f * flat.m[5], flat.m[0]);
}

TEST(BackendRules, CubeFaceOrder) {
    EXPECT_EQ(0, ApiCubeFace(kCubeFacePosX));
    EXPECT_EQ(3, ApiCubeFace(kCubeFaceNegY));
    EXPECT_EQ(5, ApiCubeFace(kCubeFaceNegZ));
    EXPECT_EQ(4, ApiCubeFace(kCubeFacePosZ));
    // Values just outside the six faces give -1, not an index that could pass for a face.
    EXPECT_EQ(-1, ApiCubeFace(CubeFace(6)));
    EXPECT_EQ(-1, ApiCubeFace(CubeFace(-1)));
}

TEST(BackendRules, ShaderStages) {
    struct Case {
        const char* vertex;
        const char* fragment;
        bool vertexMade, fragmentMade, ok;
    };
    // A stage with source must have been made, a stage without source may be absent, and at least
    // one stage is required. So "a" alone passes once its vertex stage is made, while "a" with "b"
    // fails if either one was not.
    const Case cases[] = {
        {"a", "b", true, true, true},     {"a", "", true, false, true},   {"", "b", false, true, true},
        {"a", "b", true, false, false},   {"a", "b", false, true, false}, {"", "", false, false, false},
        {"a", "", false, false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.ok, ShaderStagesComplete(c.vertex, c.fragment, c.vertexMade, c.fragmentMade))
            << c.vertex << "/" << c.fragment << " " << c.vertexMade << c.fragmentMade;
}

}  // namespace
