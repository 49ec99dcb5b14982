// Device callback lists, the device-lost flag, the default render state and
// the 2D and perspective projections, on the null back end.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "core/math/matrix.h"
#include "gfx/camera/camera.h"
#include "gfx/device_callbacks.h"
#include "gfx/viewport.h"
#include "gfx_test_support.h"

namespace {

// Records callback runs as text: the four small functions each append a letter to g_calls, so one
// string shows which callbacks ran, in what order and how often. DeviceCallbackTest takes those
// entries out of the program-wide lists after each of its tests, which keeps one test's entries
// from firing in the next. The other tests set state through the graphics interface and read it
// back. For the projections they also run sample points through Project and compare the results
// with clip positions worked out by hand.
std::string g_calls;
void CallA() { g_calls += "A"; }
void CallB() { g_calls += "B"; }
void CallC() { g_calls += "C"; }
void CallD() { g_calls += "D"; }

// Clip coordinates of a screen point under the projection the interface
// holds (API layout: row vector times the matrix).
void Project(const Matrix4& p, float x, float y, float z, float* cx, float* cy, float* cz) {
    // Under an orthographic matrix w is 1 and the division changes nothing; under the perspective
    // matrix here w is the point's z, so z must not be 0.
    const float w = x * p.m[3] + y * p.m[7] + z * p.m[11] + p.m[15];
    *cx = (x * p.m[0] + y * p.m[4] + z * p.m[8] + p.m[12]) / w;
    *cy = (x * p.m[1] + y * p.m[5] + z * p.m[9] + p.m[13]) / w;
    *cz = (x * p.m[2] + y * p.m[6] + z * p.m[10] + p.m[14]) / w;
}

class DeviceCallbackTest : public NullDeviceTest {
protected:
    void TearDown() override {
        // The lists live for the whole program: take this test's entries out.
        for (int i = 0; i < 4; ++i) {
            // One call takes out one entry, and a test may have added the same function twice,
            // hence the repeated rounds. Removing an absent entry does nothing, so the surplus
            // rounds do no harm.
            RemoveDeviceLostCallback(&CallA);
            RemoveDeviceLostCallback(&CallB);
            RemoveDeviceRestoredCallback(&CallC);
            RemoveDeviceRestoredCallback(&CallD);
        }
        // Done after the removals, so that going from lost back to restored cannot run CallC or
        // CallD.
        SetDeviceLost(false);
        g_calls.clear();
        NullDeviceTest::TearDown();
    }
};

TEST_F(DeviceCallbackTest, NewestEntriesRunFirst) {
    g_calls.clear();
    AddDeviceLostCallback(&CallA);
    AddDeviceLostCallback(&CallB);
    FireDeviceLostCallbacks();
    EXPECT_EQ(g_calls, "BA");
}

TEST_F(DeviceCallbackTest, LossAndRestoreFireOncePerChange) {
    // Puts the flag in a known state before the log is cleared and the entries are added, so the
    // counts below start from "not lost".
    SetDeviceLost(false);
    g_calls.clear();
    AddDeviceLostCallback(&CallA);
    AddDeviceRestoredCallback(&CallC);

    SetDeviceLost(false);  // no prior loss
    EXPECT_EQ(g_calls, "");
    SetDeviceLost(true);
    // The flag is already set, so this is no change and must not add a second "A".
    SetDeviceLost(true);
    EXPECT_EQ(g_calls, "A");
    EXPECT_TRUE(IsDeviceLost());
    SetDeviceLost(false);
    SetDeviceLost(false);
    EXPECT_EQ(g_calls, "AC");
    EXPECT_FALSE(IsDeviceLost());
}

TEST_F(DeviceCallbackTest, RemovingADuplicateRemovesOneEntry) {
    g_calls.clear();
    AddDeviceLostCallback(&CallA);
    AddDeviceLostCallback(&CallA);
    AddDeviceLostCallback(&CallB);
    // Newest first, the three entries would give "BAA"; with one A taken out the result is "BA",
    // whichever of the two went.
    RemoveDeviceLostCallback(&CallA);
    RemoveDeviceRestoredCallback(&CallD);  // absent: nothing
    FireDeviceLostCallbacks();
    EXPECT_EQ(g_calls, "BA");
}

TEST_F(DeviceCallbackTest, ShutdownRunsTheShutdownList) {
    // Static so that the lambda can reach it without a capture. It keeps its value if the test is
    // repeated in one process, hence the reset on the next line.
    static int runs = 0;
    runs = 0;
    AddShutdownCallback([] { ++runs; });
    GfxShutdown();
    EXPECT_EQ(runs, 1);
    // The device is no longer ready: the exit-time object, which shuts down
    // only a ready device, will not run the list a second time.
    EXPECT_FALSE(GfxIsDeviceReady());
}

TEST_F(NullDeviceTest, DefaultRenderState) {
    // Every value set here differs from the expected default, so the checks below fail if
    // SetDefaultRenderState leaves one of them alone.
    GfxSetEnabled(kRenderCapStencil, true);
    GfxSetEnabled(kRenderCapWireframe, true);
    GfxSetEnabled(kRenderCapDepthTest, false);
    GfxSetCullMode(kCullNone);
    GfxSetDepthFunc(kCompareAlways);
    SetViewportRect(5, 5, 10, 10);
    SetDefaultRenderState();

    for (RenderCap on : {kRenderCapDepthTest, kRenderCapDepthWrite, kRenderCapBlend, kRenderCapAlphaTest,
                         kRenderCapColourWrite}) {
        EXPECT_TRUE(GfxIsEnabled(on)) << on;
    }
    for (RenderCap off : {kRenderCapStencil, kRenderCapLighting, kRenderCapWireframe}) {
        EXPECT_FALSE(GfxIsEnabled(off)) << off;
    }
    EXPECT_EQ(GfxGetCullMode(), kCullBack);
    EXPECT_EQ(GfxGetAlphaFunc(), kCompareNotEqual);
    EXPECT_EQ(GfxGetAlphaRef(), 0.0f);
    EXPECT_EQ(GfxGetDepthFunc(), kCompareLessEqual);
    Viewport v;
    GfxGetViewport(&v);
    EXPECT_EQ(v.x, 0);
    EXPECT_EQ(v.y, 0);
    EXPECT_EQ(v.width, 1024);
    EXPECT_EQ(v.height, 768);
    Matrix4 m, identity;
    Matrix4Identity(&identity);
    GfxGetProjectionMatrix(&m);
    EXPECT_TRUE(Matrix4Equals(m, identity, 0.0f));
}

TEST_F(NullDeviceTest, Ortho2DMapsPixelsToClipSpace) {
    SetOrtho2D(0, 0, 1024, 768);
    Matrix4 p;
    GfxGetProjectionMatrix(&p);
    struct {
        // Screen y grows downwards and clip y upwards, so the top-left pixel (0, 0) lands on (-1,
        // 1) and the bottom-right one on (1, -1).
        float x, y, clipX, clipY;
    } cases[] = {{0, 0, -1, 1}, {1024, 768, 1, -1}, {512, 384, 0, 0}, {1024, 0, 1, 1}};
    for (const auto& c : cases) {
        float cx, cy, cz;
        Project(p, c.x, c.y, 0.0f, &cx, &cy, &cz);
        EXPECT_NEAR(cx, c.clipX, 1e-6f) << c.x << "," << c.y;
        EXPECT_NEAR(cy, c.clipY, 1e-6f) << c.x << "," << c.y;
        EXPECT_NEAR(cz, 0.0f, 1e-6f);
    }
    float cx, cy, cz;
    Project(p, 0, 0, 0.25f, &cx, &cy, &cz);
    EXPECT_NEAR(cz, -0.25f, 1e-6f);  // depth = -z

    // A box: its own corners map to the clip corners, and it is the viewport.
    SetOrtho2D(100, 50, 200, 100);
    GfxGetProjectionMatrix(&p);
    Project(p, 100, 50, 0, &cx, &cy, &cz);
    EXPECT_NEAR(cx, -1.0f, 1e-6f);
    EXPECT_NEAR(cy, 1.0f, 1e-6f);
    // The last two arguments of SetOrtho2D are a size, not a corner: 100 + 200 = 300 and 50 + 100
    // = 150 give the bottom-right point.
    Project(p, 300, 150, 0, &cx, &cy, &cz);
    EXPECT_NEAR(cx, 1.0f, 1e-6f);
    EXPECT_NEAR(cy, -1.0f, 1e-6f);
    int x, y, w, h;
    GetViewportRect(&x, &y, &w, &h);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 50);
    EXPECT_EQ(w, 200);
    EXPECT_EQ(h, 100);

    // World and view become identity.
    Matrix4 world, view, identity;
    Matrix4Identity(&identity);
    GfxGetWorldMatrix(&world);
    GfxGetViewMatrix(&view);
    EXPECT_TRUE(Matrix4Equals(world, identity, 0.0f));
    EXPECT_TRUE(Matrix4Equals(view, identity, 0.0f));

    SetFullScreenOrtho2D();
    GetViewportRect(&x, &y, &w, &h);
    EXPECT_EQ(w, 1024);
    EXPECT_EQ(h, 768);
}

TEST_F(NullDeviceTest, PerspectiveIs45DegreesAndSkippedWhileLost) {
    SetPerspective(0, 0, 1024, 768, 1.0f, 12500.0f);
    Matrix4 p;
    GfxGetProjectionMatrix(&p);
    // Half of the 45 degree vertical angle is pi / 8, so f is about 2.414. The horizontal scale is
    // f times 768 / 1024 = 0.75, about 1.811.
    const float f = 1.0f / std::tan(3.14159265f / 8.0f);
    EXPECT_NEAR(p.m[0], 0.75f * f, 1e-5f);
    EXPECT_NEAR(p.m[5], f, 1e-5f);
    EXPECT_NEAR(p.m[10], 12500.0f / 12499.0f, 1e-6f);
    EXPECT_EQ(p.m[11], 1.0f);
    EXPECT_NEAR(p.m[14], 12500.0f / (1.0f - 12500.0f), 1e-4f);
    EXPECT_EQ(p.m[15], 0.0f);
    // Near maps to depth 0, far to depth 1.
    float cx, cy, cz;
    // With w = z, depth is m[10] + m[14] / z. At z = 1 the two terms cancel to 0; at z = 12500
    // they give (12500 - 1) / 12499 = 1.
    Project(p, 0, 0, 1.0f, &cx, &cy, &cz);
    EXPECT_NEAR(cz, 0.0f, 1e-5f);
    Project(p, 0, 0, 12500.0f, &cx, &cy, &cz);
    EXPECT_NEAR(cz, 1.0f, 1e-5f);

    // A 10 x 10 viewport serves as a marker: had the call made while lost taken effect, the width
    // would read 1024.
    SetOrtho2D(0, 0, 10, 10);
    SetDeviceLost(true);
    SetPerspective(0, 0, 1024, 768, 1.0f, 100.0f);
    int x, y, w, h;
    GetViewportRect(&x, &y, &w, &h);
    EXPECT_EQ(w, 10);  // untouched while lost
    // Clears the flag before teardown, as this fixture, unlike DeviceCallbackTest, has no such
    // step of its own here.
    SetDeviceLost(false);
}

}  // namespace
