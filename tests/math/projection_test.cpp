/*
 * Checks the mapping between world and screen space and the perspective matrix it relies on. A
 * world point passes through view, projection and viewport to a pixel position and an encoded
 * depth, and the inverse takes these back to the point. The forms ending in WithMatrices receive
 * all three as arguments, while the short forms read the renderer's current ones. The test of the
 * short forms therefore sets view, projection and viewport first, and it does not restore them
 * afterwards.
 */
#include <gtest/gtest.h>

#include "core/math/matrix.h"
#include "core/math/projection.h"
#include "gfx/camera/camera.h"
#include "platform/renderer.h"
#include "gfx_null/null_backend.h"
#include "math_expect.h"

// A 45-degree vertical field of view, aspect 4:3, near 1, far 12500, as the
// renderer interface returns it.
static const Matrix4 kProjection = M4({1.81066f, 0, 0, 0, 0, 2.41421f, 0, 0, 0, 0, 1.00008f, 1, 0, 0, -1.00008f, 0});

static Viewport MakeViewport(int x, int y, int w, int h) {
    Viewport v;
    v.x = x;
    v.y = y;
    v.width = w;
    v.height = h;
    return v;
}

static Matrix4 Identity() {
    Matrix4 m;
    return *Matrix4Identity(&m);
}

TEST(WorldToScreen, WorkedExample) {
    const Viewport vp = MakeViewport(0, 0, 1024, 768);
    Vector3 out;
    // With the point as a column (1, 0, 10, 1), the rows of kProjection give h.x = 1.81066, h.z =
    // 11.0008 and h.w = -10.0008. The depth h.z / h.w is about -1.1, stored as (-1.1 + 1) / 2 =
    // -0.05. In x, 1.81066 / 10.0008 * 512 = 92.70 pixels to the right of 512.
    ASSERT_TRUE(WorldToScreenWithMatrices(&out, Identity(), kProjection, vp, V(1, 0, 10)));
    EXPECT_NEAR(out.x, 604.70f, 0.01f);
    EXPECT_NEAR(out.z, -0.05f, 1e-5f);
    ASSERT_TRUE(WorldToScreenWithMatrices(&out, Identity(), kProjection, vp, V(0, 1, 10)));
    // A point above the axis gets a smaller y, since screen y grows downwards: 384 - 2.41421 /
    // 10.0008 * 384 = 291.30.
    EXPECT_NEAR(out.y, 291.30f, 0.01f);
    EXPECT_NEAR(out.z, -0.05f, 1e-5f);
}

TEST(WorldToScreen, LineOfSightLandsOnTheViewportCentre) {
    const Viewport vp = MakeViewport(100, 50, 800, 600);
    Matrix4 view;
    Matrix4LookAt(&view, V(5, 5, 2), V(5, 50, 2), V(0, 0, 1), false, false);
    Vector3 out;
    ASSERT_TRUE(WorldToScreenWithMatrices(&out, view, kProjection, vp, V(5, 30, 2)));
    // The viewport's offset counts as well as its size: 100 + 800 / 2 = 500 and 50 + 600 / 2 =
    // 350.
    EXPECT_NEAR(out.x, 500.0f, 1e-3f);
    EXPECT_NEAR(out.y, 350.0f, 1e-3f);
}

TEST(WorldToScreen, PointInTheEyePlaneFailsAndLeavesOutAlone) {
    const Viewport vp = MakeViewport(0, 0, 1024, 768);
    Matrix4 view;
    Matrix4LookAt(&view, V(0, 0, 0), V(0, 10, 0), V(0, 0, 1), false, false);
    Vector3 out = V(7, 8, 9);
    // The eye looks along +y and the point has y = 0, so its view depth is 0. That makes h.w zero,
    // and there is nothing valid to divide by.
    EXPECT_FALSE(WorldToScreenWithMatrices(&out, view, kProjection, vp, V(3, 0, -2)));
    EXPECT_TRUE(Near3(out, V(7, 8, 9), 0));
}

TEST(ScreenToWorld, InvertsWorldToScreen) {
    const Viewport vp = MakeViewport(10, 20, 1024, 768);
    Matrix4 view;
    Matrix4LookAt(&view, V(1, 2, 3), V(4, 40, 1), V(0, 0, 1), false, false);
    const Vector3 points[] = {V(3, 20, 2), V(-4, 60, 8), V(10, 12, 0)};
    for (const Vector3& p : points) {
        Vector3 screen;
        ASSERT_TRUE(WorldToScreenWithMatrices(&screen, view, kProjection, vp, p));
        // depth is h.z / h.w, which the third output encodes as 2 z - 1.
        Vector3 back;
        // Passing screen.z unchanged would unproject at the wrong depth; it has to be turned back
        // into h.z / h.w first.
        ScreenToWorldWithMatrices(&back, view, kProjection, vp, screen.x, screen.y, 2.0f * screen.z - 1.0f);
        EXPECT_TRUE(Near3(back, p, 2e-3f));
    }
}

TEST(Projection, RendererWrappersUseTheCurrentTransforms) {
    Matrix4 view;
    Matrix4LookAt(&view, V(0, 0, 0), V(0, 10, 0), V(0, 0, 1), false, false);
    const Viewport vp = MakeViewport(0, 0, 640, 480);
    GfxSetViewMatrix(&view);
    GfxSetProjectionMatrix(&kProjection);
    GfxSetViewport(&vp);
    Vector3 viaRenderer, direct;
    ASSERT_TRUE(WorldToScreen(&viaRenderer, V(2, 10, 1)));
    ASSERT_TRUE(WorldToScreenWithMatrices(&direct, view, kProjection, vp, V(2, 10, 1)));
    // Zero tolerance requires the renderer form to give the same numbers as the explicit one, not
    // merely close ones.
    EXPECT_TRUE(Near3(viaRenderer, direct, 0));
    Vector3 back, backDirect;
    ScreenToWorld(&back, 100, 200, 0.9f);
    ScreenToWorldWithMatrices(&backDirect, view, kProjection, vp, 100, 200, 0.9f);
    EXPECT_TRUE(Near3(back, backDirect, 0));

    // Scale 2 and translation 1 make the world matrix differ from identity, so a reset that did
    // nothing would be noticed.
    Matrix4 world = M4({2, 0, 0, 1, 0, 2, 0, 1, 0, 0, 2, 1, 0, 0, 0, 1});
    GfxSetWorldMatrix(&world);
    ResetWorldMatrix();
    GfxGetWorldMatrix(&world);
    EXPECT_TRUE(NearM(world, Identity(), 0));
}

// The projection the cameras build: a 45-degree view of a 4:3 viewport
// (aspect = height / width) is the one the renderer hands back above, and
// a square or tall viewport scales only element 0.
TEST(Projection, PerspectiveMatrixElements) {
    // Element 5 is cot(fov / 2), and element 0 is that times aspect: 2.41421 * 0.75 = 1.81066.
    // Element 10 is zFar / (zFar - zNear), and element 14 is -zNear times element 10. In the last
    // row, 4 / (4 - 2) = 2 and -2 * 2 = -4.
    const struct {
        float fov, aspect, zNear, zFar;
        float e0, e5, e10, e14;
    } cases[] = {
        {3.14159265f / 4, 0.75f, 1.0f, 12500.0f, 1.81066f, 2.41421f, 1.00008f, -1.00008f},
        {3.14159265f / 2, 1.0f, 0.5f, 100.0f, 1.0f, 1.0f, 1.00503f, -0.502513f},
        {3.14159265f / 2, 2.0f, 2.0f, 4.0f, 2.0f, 1.0f, 2.0f, -4.0f},
    };
    for (const auto& c : cases) {
        Matrix4 m;
        Matrix4Perspective(&m, c.fov, c.aspect, c.zNear, c.zFar);
        EXPECT_NEAR(m.m[0], c.e0, 1e-4f);
        EXPECT_NEAR(m.m[5], c.e5, 1e-4f);
        EXPECT_NEAR(m.m[10], c.e10, 1e-4f);
        EXPECT_NEAR(m.m[14], c.e14, 1e-4f);
        EXPECT_EQ(m.m[11], 1.0f);
        for (int i : {1, 2, 3, 4, 6, 7, 8, 9, 12, 13, 15}) EXPECT_EQ(m.m[i], 0.0f) << i;
    }
    Matrix4 a, b;
    Matrix4Perspective(&a, 0.9f, 0.6f, 1.0f, 50.0f);
    BuildPerspectiveMatrix(&b, 0.9f, 0.6f, 1.0f, 50.0f);
    // The two builders must agree exactly, element by element.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(a.m[i], b.m[i]);
}
