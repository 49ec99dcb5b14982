// The recording back end that headless tests draw through: it must keep
// what it is given (states, matrices, bytes) and record what is drawn, so
// the tests above it can trust it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include "core/settings/settings.h"
#include "gfx/device_callbacks.h"
#include "platform/renderer.h"
#include "gfx_null/null_backend.h"
#include "gfx/texels.h"
#include "support/null_renderer_fixture.h"
#include "support/scratch_dir.h"
#include "tools/common/png_writer.h"

namespace {

// Plain globals, because the callbacks take no argument that could carry a counter. A test that
// uses one sets it to zero before it causes the event.
int g_lostCalls = 0;
int g_restoredCalls = 0;
int g_shutdownCalls = 0;
void OnLost() { ++g_lostCalls; }
void OnRestored() { ++g_restoredCalls; }
void OnShutdown() { ++g_shutdownCalls; }

// Starts the recording renderer at 640 by 480 for each test. A fatal failure in SetUp keeps the
// test body from running, so the bodies can rely on a ready device.
class NullTest : public NullRendererTest {
protected:
    void SetUp() override { ASSERT_TRUE(StartNullRenderer(640, 480)); }
};

// An 8-bit RGB PNG whose left half is opaque black and right half red.
bool WriteHalfBlackPng(const std::string& path, int width, int height) {
    // All zeros is already a black image, so only the first byte of each right-hand pixel, its
    // red, needs setting. At width 8 that is columns 4 to 7.
    std::vector<uint8_t> bytes(size_t(width) * height * 3, 0);
    for (int y = 0; y < height; ++y)
        for (int x = width / 2; x < width; ++x) bytes[(size_t(y) * width + x) * 3] = 255;
    return png_writer::WriteFile(path, width, height, 3, bytes);
}

// Three floats take 12 bytes and the packed colour 4, which gives the stride of 16 that the buffer
// tests pass to Create.
const VertexFormat kFormat = {{kElementFloat3, kUsagePosition}, {kElementPackedColour, kUsageColour}};

}  // namespace

TEST_F(NullTest, DeviceIsReadyWithTheSetupCopy) {
    EXPECT_TRUE(GfxIsDeviceReady());
    EXPECT_EQ(640, GfxGetSetup()->width);
    EXPECT_EQ(480, GfxGetSetup()->height);
    EXPECT_TRUE(GfxPackedColorIsArgb());
    NullSetPackedColorIsArgb(false);
    EXPECT_FALSE(GfxPackedColorIsArgb());
    ::Setup again;
    EXPECT_FALSE(GfxInit(nullptr, &again));  // a second init fails for good
    EXPECT_TRUE(GfxHasFatalError());
    std::string error;
    EXPECT_FALSE(ValidateSetup(nullptr, &error));
    EXPECT_EQ("Invalid pointer passed for Setup struct.", error);
}

TEST_F(NullTest, InitFailureCanBeInjected) {
    // The fixture has already started the renderer, and a second init fails by itself. Only after
    // a shutdown does the failure below show that the injected fault works.
    GfxShutdown();
    NullReset();
    NullGetFaults().init = true;
    ::Setup s;
    EXPECT_FALSE(GfxInit(nullptr, &s));
    EXPECT_FALSE(GfxIsDeviceReady());
    EXPECT_TRUE(GfxHasFatalError());
}

TEST_F(NullTest, FramesAreCountedAndPresented) {
    ASSERT_TRUE(GfxBeginFrame(0.5f, true, true));
    EXPECT_TRUE(NullIsSceneOpen());
    EXPECT_FALSE(GfxBeginFrame(0.5f, true, true));  // a scene is already open
    GfxEndScene();
    GfxPresent();
    ASSERT_TRUE(GfxBeginFrame(0.5f, false, true));
    GfxEndScene();
    // Two frames began, but the refused one adds nothing, nor does the one begun with false and
    // never presented, so both counts stay at 1.
    EXPECT_EQ(1, NullGetFrameCount());
    EXPECT_EQ(1, NullGetPresentCount());
}

// A lost device fires the lost callbacks once, draws nothing while lost and
// fires the restored callbacks on the first frame back.
TEST_F(NullTest, DeviceLossFiresEachCallbackListOnce) {
    AddDeviceLostCallback(OnLost);
    AddDeviceRestoredCallback(OnRestored);
    g_lostCalls = g_restoredCalls = 0;
    NullSetDeviceLost(true);
    EXPECT_FALSE(GfxBeginFrame(0.1f, true, true));
    // The second try finds a loss that is already reported. The callback belongs to the change
    // from ready to lost, not to each refused frame.
    EXPECT_FALSE(GfxBeginFrame(0.1f, true, true));
    EXPECT_EQ(1, g_lostCalls);
    GfxClear(0, true, true, true, 0);
    EXPECT_TRUE(NullGetClears().empty());  // nothing while lost
    NullSetDeviceLost(false);
    // The device is back, but a frame that may not reset it is still refused. The restored
    // callback waits for the next call, which allows the reset.
    EXPECT_FALSE(GfxBeginFrame(0.1f, true, false));  // no reset allowed
    EXPECT_TRUE(GfxBeginFrame(0.1f, true, true));
    EXPECT_EQ(1, g_restoredCalls);
    EXPECT_EQ(0, NullGetFrameCount());  // the restored frame is not counted
    GfxEndScene();
    // Taken off again so that a later loss does not reach these counters.
    RemoveDeviceLostCallback(OnLost);
    RemoveDeviceRestoredCallback(OnRestored);
}

TEST_F(NullTest, ShutdownFiresTheShutdownCallbacks) {
    AddShutdownCallback(OnShutdown);
    g_shutdownCalls = 0;
    GfxShutdown();
    EXPECT_EQ(1, g_shutdownCalls);
    EXPECT_FALSE(GfxIsDeviceReady());
}

TEST_F(NullTest, StatesAndMatricesReadBackAsSet) {
    GfxSetEnabled(kRenderCapWireframe, true);
    EXPECT_TRUE(GfxIsEnabled(kRenderCapWireframe));
    GfxSetEnabled(kRenderCapWireframe, false);
    EXPECT_FALSE(GfxIsEnabled(kRenderCapWireframe));
    EXPECT_FALSE(GfxIsEnabled(RenderCap(42)));
    GfxSetCullMode(kCullFront);
    EXPECT_EQ(kCullFront, GfxGetCullMode());
    GfxSetStencilFunc(kCompareEqual, 9);
    EXPECT_EQ(kCompareEqual, GfxGetStencilFunc());
    EXPECT_EQ(9, GfxGetStencilRef());
    // Three different operations, so a mix-up of their order would show. The depth-fail operation
    // is the second of them, and the side that was not set must still read as keep.
    GfxSetStencilOps(true, kStencilZero, kStencilIncrWrap, kStencilDecrWrap);
    EXPECT_EQ(kStencilIncrWrap, GfxGetStencilDepthFailOp(true));
    EXPECT_EQ(kStencilKeep, GfxGetStencilDepthFailOp(false));
    GfxSetAlphaRef(0.25f);
    EXPECT_FLOAT_EQ(0.25f, GfxGetAlphaRef());
    Matrix4 m{};
    // Sixteen different values: a transposed or shifted copy would fail the byte comparison, which
    // a matrix of equal elements would let pass.
    for (int i = 0; i < 16; ++i) m.m[i] = float(i);
    GfxSetViewMatrix(&m);
    Matrix4 out{};
    GfxGetViewMatrix(&out);
    EXPECT_EQ(0, std::memcmp(&m, &out, sizeof(m)));
    const Viewport v{1, 2, 3, 4};
    GfxSetViewport(&v);
    Viewport back;
    GfxGetViewport(&back);
    EXPECT_EQ(2, back.y);
    EXPECT_EQ(4, back.height);
}

TEST_F(NullTest, ClearsAreRecordedAndTheStencilFollowsTheRules) {
    GfxClear(0xFF102030u, true, true, true, 5);
    // Each later clear has one reason of its own to leave the stencil alone, so the flag is put
    // back before the setup is changed for the third.
    g_RenderTextureBound = true;
    GfxClear(0, false, true, true, 6);
    g_RenderTextureBound = false;
    // This writes to the renderer's own setup through the returned pointer, so the next clear sees
    // it.
    GfxGetSetup()->stencilWanted = false;
    GfxClear(0, false, false, true, 7);
    const std::vector<NullClear>& clears = NullGetClears();
    ASSERT_EQ(3u, clears.size());
    EXPECT_EQ(0xFF102030u, clears[0].colour);
    EXPECT_TRUE(clears[0].stencilCleared);
    EXPECT_FALSE(clears[1].stencilCleared);  // a render texture is bound
    EXPECT_FALSE(clears[2].stencilCleared);  // no stencil buffer
}

// The immediate-mode counts: 7 triangle vertices make 2 triangles, a fan
// of 6 makes 4, of 2 nothing; 3 line vertices one line; kind 4 is ignored.
TEST_F(NullTest, ImmediateModeCountsPrimitivesAndKeepsVertices) {
    const struct {
        PrimitiveKind kind;
        int vertices;
        int primitives;
    } cases[] = {{kPrimitiveTriangles, 7, 2}, {kPrimitiveTriangleFan, 6, 4}, {kPrimitiveTriangleFan, 2, 0},
                 {kPrimitiveLines, 3, 1},     {kPrimitivePoints, 2, 2},      {PrimitiveKind(4), 3, 0}};
    for (const auto& c : cases) {
        // Emptying the log makes entry 0 belong to this case, and an empty log mean that this case
        // drew nothing.
        NullClearLog();
        GfxBegin(c.kind);
        for (int i = 0; i < c.vertices; ++i) GfxVertex2f(float(i), 0);
        GfxEnd();
        // A shape with no whole primitive must leave no record at all, not a draw call with a
        // count of zero.
        if (c.primitives == 0) {
            EXPECT_TRUE(NullGetDrawCalls().empty()) << c.kind << " " << c.vertices;
        } else {
            ASSERT_EQ(1u, NullGetDrawCalls().size()) << c.kind;
            EXPECT_EQ(c.primitives, NullGetDrawCalls()[0].primitiveCount) << c.kind;
            // The record keeps the vertices as given, leftovers included: 7 triangle vertices stay
            // 7, though the 2 triangles use only 6.
            EXPECT_EQ(size_t(c.vertices), NullGetDrawCalls()[0].vertices.size());
        }
    }
}

TEST_F(NullTest, ImmediateVerticesTakeTheCurrentAttributes) {
    GfxColor3f(0, 0, 1);  // before Begin: lost
    GfxBegin(kPrimitivePoints);
    GfxVertex2f(0, 0);
    GfxColor3f(1, 0, 0);
    GfxTexCoord3f(1, 1, 1);
    // Replaces only the first two coordinates. The third keeps the 1 from the call before, and the
    // fourth, which nothing set, reads 0.
    GfxTexCoord2f(0.5f, 0.5f);
    GfxNormal3f(0, 0, 1);
    GfxVertex3f(1, 2, 3);
    GfxEnd();
    ASSERT_EQ(1u, NullGetDrawCalls().size());
    const std::vector<NullVertex>& v = NullGetDrawCalls()[0].vertices;
    // The first vertex was given before any colour inside this Begin, so it is opaque white and
    // not the blue set earlier.
    EXPECT_EQ(0xFFFFFFFFu, v[0].colour);
    EXPECT_EQ(0xFFFF0000u, v[1].colour);  // 0xAARRGGBB
    EXPECT_FLOAT_EQ(0.5f, v[1].texCoord[0]);
    EXPECT_FLOAT_EQ(1.0f, v[1].texCoord[2]);
    EXPECT_FLOAT_EQ(0.0f, v[1].texCoord[3]);
    EXPECT_FLOAT_EQ(3.0f, v[1].position.z);
    EXPECT_FLOAT_EQ(1.0f, v[1].normal.z);

    NullSetPackedColorIsArgb(false);
    GfxBegin(kPrimitivePoints);
    GfxColor4f(1, 0, 0, 0.5f);
    GfxVertex2f(0, 0);
    GfxEnd();
    // Half alpha is 0.5 * 255 = 127.5, cut to 127 or 0x7F. The log was not cleared, so this draw
    // is entry 1.
    EXPECT_EQ(0x7F0000FFu, NullGetDrawCalls()[1].vertices[0].colour);  // 0xAABBGGRR, 127 alpha
}

TEST_F(NullTest, BuffersKeepTheirBytesAndRecordDraws) {
    VertexBuffer vb;
    IndexBuffer ib;
    ASSERT_TRUE(vb.Create(3, kFormat, 16, false, true));
    ASSERT_TRUE(ib.Create(3, false, true));
    {
        // The block ends this lock before the buffer is locked again to read the bytes back.
        VertexBufferLock lock(&vb, false);
        uint8_t* p = nullptr;
        ASSERT_TRUE(lock.GetPointer(&p));
        // Three vertices of 16 bytes make 48, so the last byte holds 47, the value looked for
        // below.
        for (int i = 0; i < 48; ++i) p[i] = uint8_t(i);
    }
    EXPECT_TRUE(vb.WasWritten());
    {
        VertexBufferLock lock(&vb, false);  // write-only buffers read back here
        uint8_t* p = nullptr;
        ASSERT_TRUE(lock.GetPointer(&p));
        EXPECT_EQ(47, p[47]);
    }
    GfxDrawIndexedTriangles(1);  // nothing bound yet
    EXPECT_TRUE(NullGetDrawCalls().empty());
    vb.Bind();
    ib.Bind();
    GfxDrawIndexedTriangles(1);
    ASSERT_EQ(1u, NullGetDrawCalls().size());
    EXPECT_EQ(NullDrawKind::IndexedTriangles, NullGetDrawCalls()[0].kind);
    EXPECT_EQ(vb.shared, NullGetDrawCalls()[0].vertexBuffer);
    EXPECT_EQ(ib.shared, NullGetDrawCalls()[0].indexBuffer);
    vb.Release();
    // Releasing the bound buffer must also undo the binding, or a later draw would still refer to
    // it.
    EXPECT_EQ(nullptr, GfxGetBoundVertexBuffer());
}

TEST_F(NullTest, BufferCreationRefusesBadSizesAndInjectedFaults) {
    IndexBuffer ib;
    EXPECT_FALSE(ib.Create(70000, false, true));
    VertexBuffer vb;
    // 2^20 vertices of 2^12 bytes make 2^32 bytes. In 32 bits that product wraps to 0, so a limit
    // checked on the wrapped value would let it through.
    EXPECT_FALSE(vb.Create(1 << 20, kFormat, 1 << 12, false, true));
    EXPECT_FALSE(vb.Create(4, VertexFormat{{VertexElementType(5), kUsagePosition}}, 16, false, true));
    // Set before Create, which still succeeds: this fault touches only the lock, and shows as a
    // failed GetPointer.
    NullGetFaults().vertexBufferLock = true;
    ASSERT_TRUE(vb.Create(4, kFormat, 16, false, true));
    VertexBufferLock lock(&vb, false);
    void* p = nullptr;
    EXPECT_FALSE(lock.GetPointer(&p));
    NullGetFaults().indexBufferCreate = true;
    // The same arguments succeed in the test above, so this refusal comes from the injected fault.
    EXPECT_FALSE(ib.Create(3, false, true));
}

TEST_F(NullTest, TexturesKeepPixelsAndBindPerStage) {
    Texture t;
    ASSERT_TRUE(t.Create(4, 2, kTextureRgba, 1, true));
    EXPECT_EQ(4, t.GetWidth());
    EXPECT_TRUE(t.HasMipmaps());
    {
        TextureLock lock(&t, false, true);
        lock.SetPixel(3, 1, 0x11223344u);
        lock.SetPixel(4, 1, 0xFFFFFFFFu);  // outside: ignored
    }
    TextureLock lock(&t, true, false);
    EXPECT_EQ(0x11223344u, lock.GetPixel(3, 1));
    void* pixels = nullptr;
    int pitch = 0;
    ASSERT_TRUE(lock.GetLayout(&pixels, &pitch, nullptr, nullptr, nullptr, nullptr, nullptr));
    // Four texels of 4 bytes, with no padding at the end of the row.
    EXPECT_EQ(16, pitch);
    t.Bind(2);
    EXPECT_EQ(t.shared, NullGetBoundTexture(2));
    GfxUnbindTexture(2);
    EXPECT_EQ(nullptr, NullGetBoundTexture(2));
    Texture cube, bad;
    EXPECT_TRUE(cube.Create(8, 8, kTextureCubeRgba, 1, false));
    // Cube faces must be square, while the plain 4 by 2 texture above is accepted. The next size
    // fails because 6 is no power of two.
    EXPECT_FALSE(bad.Create(8, 4, kTextureCubeRgba, 1, false));
    EXPECT_FALSE(bad.Create(6, 4, kTextureRgba, 1, false));
    EXPECT_FALSE(bad.Create(8, 8, kTextureAsFile, 1, false));
}

// Texture memory comes zeroed even where a written texture was just freed.
TEST_F(NullTest, ANewTextureReadsZeroWhereAWrittenOneWasFreed) {
    // Round 0 fills its texture and frees it at the end of the loop body, so round 1 may get the
    // same memory. Each pixel is read before it is written, so old contents would show as
    // 0xDEADBEEF.
    for (int round = 0; round < 2; ++round) {
        Texture t;
        ASSERT_TRUE(t.Create(64, 64, kTextureRgba, 1, false));
        TextureLock lock(&t, true, true);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                ASSERT_EQ(0u, lock.GetPixel(x, y)) << "round " << round << " at " << x << "," << y;
                lock.SetPixel(x, y, 0xDEADBEEFu);
            }
    }
}

TEST_F(NullTest, CubeFacesFollowOneAnotherInTheLockedLevel) {
    Texture cube;
    ASSERT_TRUE(cube.Create(8, 8, kTextureCubeRgba, 1, false));
    TextureLock lock(&cube, false, true);
    void* first = nullptr;
    int pitch = 0;
    ASSERT_TRUE(lock.GetFace(0, &first, &pitch, nullptr, nullptr, nullptr));
    EXPECT_EQ(32, pitch);
    for (int face = 1; face < 6; ++face) {
        void* pixels = nullptr;
        ASSERT_TRUE(lock.GetFace(face, &pixels, &pitch, nullptr, nullptr, nullptr)) << face;
        // A face takes 8 * 8 * 4 = 256 bytes, so face 5 starts 1280 bytes after face 0, with no
        // gap between faces.
        EXPECT_EQ(static_cast<uint8_t*>(first) + face * 8 * 8 * 4, pixels) << face;
        EXPECT_EQ(32, pitch) << face;
    }
}

TEST_F(NullTest, LoadedTexturesAreSharedByName) {
    ScratchDir dir;
    ASSERT_TRUE(WriteHalfBlackPng(dir.File("half.png"), 8, 4));
    Texture a, b;
    ASSERT_TRUE(a.Load(dir.File("half.png"), kTextureRgb, false, false));
    EXPECT_EQ(kTextureRgb, a.GetKind());
    ASSERT_TRUE(b.LoadImage(dir.File("HALF.PNG")));
    EXPECT_EQ(a.shared, b.shared);  // shared: the image arguments are not applied again
    EXPECT_EQ(2, a.RefCount());
    {
        TextureLock lock(&a, true, false);
        EXPECT_EQ(0xFF000000u, lock.GetPixel(0, 0));  // Load keeps black opaque
        EXPECT_EQ(0xFFFF0000u, lock.GetPixel(7, 3));
    }
    // Both handles must go before the next load. While one still held the image, LoadImage would
    // share it again and give the opaque RGB version instead of its own.
    b.Release();
    a.Release();
    Texture ui;
    ASSERT_TRUE(ui.LoadImage(dir.File("half.png")));
    EXPECT_EQ(kTextureRgba, ui.GetKind());
    TextureLock lock(&ui, true, false);
    EXPECT_EQ(0u, lock.GetPixel(0, 0));  // black made transparent
    Texture missing;
    EXPECT_FALSE(missing.Load(dir.File("none.png"), kTextureRgb, false, false));
    EXPECT_FALSE(missing.Load(dir.File("x.dds"), kTextureRgb, false, false));
    // A handle whose loads failed stays empty: width 0 and no name.
    EXPECT_EQ(0, missing.GetWidth());
    EXPECT_EQ("", missing.GetName());
}

TEST_F(NullTest, RenderTexturesSetTheirViewportAndProjection) {
    RenderTexture rt;
    EXPECT_FALSE(rt.Create(256, 128, true, false));
    ASSERT_TRUE(rt.Create(512, 256, false, false));
    const Viewport area{0, 0, 512, 256};
    ASSERT_TRUE(rt.Begin(true, 1.0f, 100.0f, &area, kCubeFacePosX));
    Matrix4 p;
    GfxGetProjectionMatrix(&p);
    // The cotangent of 22.5 degrees, half of a 45 degree field of view, is about 2.414. Divided by
    // the 512 to 256 aspect of 2, it gives about 1.207.
    EXPECT_NEAR(0.5f / std::tan(3.14159265f / 8.0f), p.m[0], 1e-4f);
    rt.Bind(0);  // ignored while rendering
    EXPECT_FALSE(g_RenderTextureBound);
    GfxBegin(kPrimitivePoints);
    GfxVertex2f(0, 0);
    GfxEnd();
    EXPECT_EQ(rt.shared, NullGetDrawCalls().back().renderTarget);
    // The first End closes the rendering. The one after Bind has no rendering to close and takes
    // back the binding, which clears g_RenderTextureBound.
    rt.End();
    rt.Bind(0);
    EXPECT_TRUE(g_RenderTextureBound);
    rt.End();
    EXPECT_FALSE(g_RenderTextureBound);
    Matrix4 view;
    const Vector3 eye{0, 0, 0};
    GfxBuildCubeFaceViewMatrix(&view, kCubeFaceNegZ, &eye);
    // Looking along negative Z, points with negative z lie ahead, so the depth axis is turned
    // round and this diagonal element is -1.
    EXPECT_FLOAT_EQ(-1.0f, view.m[10]);
}

TEST_F(NullTest, ShaderStagesNeedTheirFiles) {
    ScratchDir dir;
    ASSERT_TRUE(WriteWholeFile(dir.File("prog.glsl_v"), "void main() {}\n"));
    ShaderProgram program;
    // The name is given without its ending: the vertex stage comes from prog.glsl_v. An empty name
    // leaves a stage out, but both may not be empty.
    EXPECT_TRUE(program.Load(dir.File("prog"), ""));
    EXPECT_FALSE(program.Load(dir.File("prog"), dir.File("prog")));  // no fragment file
    EXPECT_FALSE(program.Load("", ""));
    // Loaded again because the two failed loads came after the first good one.
    ASSERT_TRUE(program.Load(dir.File("prog"), ""));
    program.Use();
    EXPECT_EQ(&program, g_CurrentShaderProgram);
    // Use makes the program current and uploads the matrices once, without a draw.
    EXPECT_EQ(1, NullGetMatrixUploads(program));
    const float v[3] = {1, 2, 3};
    program.SetUniform3fv("lightPos", v);
    program.SetSampler("tex", 2);
    EXPECT_EQ(std::vector<float>({1, 2, 3}), NullGetUniform(program, "lightPos"));
    EXPECT_EQ(2, NullGetSampler(program, "tex"));
    GfxUnbindShaderProgram();
    EXPECT_EQ(nullptr, g_CurrentShaderProgram);
}

TEST_F(NullTest, ResolutionPredicateFollowsTheFailedMask) {
    // The settings are global and outlive this test, so the mask is put back at the end. The
    // checks between are EXPECTs, which let the restore run even when one fails.
    const uint32_t saved = g_Settings.failedResolutionMask;
    g_Settings.failedResolutionMask = 1u << 2;
    EXPECT_TRUE(IsResolutionSelectable(0));
    // Only bit 2 is set, so 2 is refused and 3 is not. Numbers 4 and -1 are refused for being out
    // of range, whatever the mask holds.
    EXPECT_FALSE(IsResolutionSelectable(2));
    EXPECT_TRUE(IsResolutionSelectable(3));
    EXPECT_FALSE(IsResolutionSelectable(4));
    EXPECT_FALSE(IsResolutionSelectable(-1));
    g_Settings.failedResolutionMask = saved;
}

// Handles copied and released on another thread while this one loads keep
// exact counts (the registry and counts are thread-safe).
TEST_F(NullTest, HandleCopiesOnTwoThreadsKeepExactCounts) {
    VertexBuffer vb;
    ASSERT_TRUE(vb.Create(4, kFormat, 16, false, true));
    auto churn = [&vb] {
        for (int i = 0; i < 2000; ++i) {
            // Each round takes two more references, one by copying and one by assigning, and drops
            // both at its end. A count that was not atomic would lose some of these updates.
            VertexBuffer copy(vb);
            VertexBuffer other;
            other = copy;
        }
    };
    std::thread worker(churn);
    churn();
    // Joined before the count is read, when only vb itself still holds the buffer.
    worker.join();
    EXPECT_EQ(1, vb.RefCount());
}

// The texel rules the back ends share (gfx/texels.h).
TEST(TexelRules, ColoursPackAsA8R8G8B8OrAlphaAndOddValuesStayDefined) {
    struct Case {
        Vector4 colour;
        int bits;
        uint32_t texel;
    };
    const float nan = std::nanf("");
    // Channels are scaled by 255, truncated and cut to one byte: 2.0 gives 510, which is 0x1FE, so
    // red becomes 0xFE.
    const Case cases[] = {
        {{1.0f, 0.0f, 0.0f, 1.0f}, 32, 0xFFFF0000u},
        {{0.0f, 0.5f, 1.0f, 0.25f}, 32, 0x3F007FFFu},  // truncated: 127.5 -> 127, 63.75 -> 63
        {{0.0f, 0.0f, 0.0f, 0.5f}, 8, 0x7Fu},          // alpha only
        {{2.0f, 0.0f, 0.0f, 1.0f}, 32, 0xFFFE0000u},   // 510 keeps its low byte
        {{1e30f, -1e30f, nan, 1.0f}, 32, 0xFF000000u},  // no integer holds these: 0
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.texel, ColourToTexel(c.colour, c.bits)) << std::hex << c.texel;
    }
    const Vector4 back = TexelToColour(0x80FF4000u, 32);
    EXPECT_FLOAT_EQ(1.0f, back.x);
    EXPECT_FLOAT_EQ(64.0f / 255.0f, back.y);
    EXPECT_FLOAT_EQ(0.0f, back.z);
    EXPECT_FLOAT_EQ(128.0f / 255.0f, back.w);
    EXPECT_FLOAT_EQ(1.0f, TexelToColour(0xFFu, 8).w);

    // Two rows of 8 bytes, each holding two 4-byte texels.
    uint8_t pixels[2 * 8] = {};
    EXPECT_TRUE(WriteLockedTexel(pixels, 8, 32, 2, 2, 1, 1, 0x01020304u));
    EXPECT_EQ(0x01020304u, ReadLockedTexel(pixels, 8, 32, 2, 2, 1, 1));
    // One step past each edge. By address alone x = 2 in row 0 is byte 8, the start of row 1, so
    // each axis needs its own check.
    for (const auto& xy : {std::pair<int, int>{2, 0}, {0, 2}, {-1, 0}, {0, -1}}) {
        EXPECT_FALSE(WriteLockedTexel(pixels, 8, 32, 2, 2, xy.first, xy.second, 1u));
        EXPECT_EQ(0u, ReadLockedTexel(pixels, 8, 32, 2, 2, xy.first, xy.second));
    }
    EXPECT_EQ(0u, ReadLockedTexel(nullptr, 8, 32, 2, 2, 0, 0));
}

TEST(TexelRules, NamesMatchWithoutCaseAndTheExtensionFollowsTheLastDot) {
    EXPECT_TRUE(SameTextureName("data\\Models\\Crate.PNG", "data\\models\\crate.png"));
    // The shorter name is a prefix of the longer, so the comparison must also reach the end of
    // both.
    EXPECT_FALSE(SameTextureName("crate.png", "crate.pn"));
    // A dot counts only after the last separator, of either kind, so a dotted folder gives no
    // extension. A dot at the very end gives an empty one.
    const std::pair<const char*, const char*> cases[] = {
        {"data\\terrain\\rock.t3d", "t3d"}, {"a.b\\noext", ""}, {"a/b.c/d", ""}, {"plain", ""}, {"x.", ""},
        {"two.dots.dds", "dds"}};
    for (const auto& c : cases) EXPECT_EQ(c.second, TextureFileExtension(c.first)) << c.first;
    for (int v : {1, 2, 64, 8192}) EXPECT_TRUE(TexelSizeIsPowerOfTwo(v)) << v;
    // Zero needs care: the usual test v & (v - 1) gives 0 for it too, as for a real power of two.
    for (int v : {0, -2, 3, 6, 100}) EXPECT_FALSE(TexelSizeIsPowerOfTwo(v)) << v;
}
