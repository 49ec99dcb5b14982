/*
 * Opens one window with the OpenGL back end on it for the whole test run, and supplies the drawing
 * and read-back helpers that the tests share. A static initialiser registers GlEnvironment with
 * GoogleTest, which sets it up before the first test: enter the source tree, make the window,
 * start the device, then warm up the driver. Around each test GlTest begins a frame in a known
 * state, and afterwards checks for OpenGL errors and presents. Drawing goes to the back buffer and
 * must be read back before that present.
 */
#include "gl/gl_context_fixture.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "core/sys/threads.h"
#include "gfx/device_callbacks.h"
#include "gfx/viewport.h"
#include "gfx_gl/gl_api.h"
#include "platform/window.h"
#include "support/scratch_dir.h"
#include "support/source_tree.h"

#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/lsan_interface.h>
#endif

namespace {

// Mesa's read-back path keeps a small allocation past the context's end
// (seen with valgrind inside glReadPixels); it is not ours to report.
struct IgnoreLibraryLeaks {
#ifdef __SANITIZE_ADDRESS__
    // Allocations this thread makes while such an object lives are left out of the leak report.
    // The calls nest, which WarmUpDriver needs because ReadPixel opens a scope of its own inside
    // it.
    IgnoreLibraryLeaks() { __lsan_disable(); }
    ~IgnoreLibraryLeaks() { __lsan_enable(); }
#else
    ~IgnoreLibraryLeaks() {}  // still a scope guard, so no unused-variable warning
#endif
};

PlatformWindow* g_window = nullptr;

std::intptr_t TestWindowProc(PlatformWindow* window, unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
    return PlatformDefWindowProc(window, message, wParam, lParam);
}

// FAIL and ASSERT return from SetUp at once, so each step can count on the ones before it.
class GlEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        // Shader and data paths are relative to the source tree.
        const std::string root = SourceTreeRoot();
        if (root.empty()) FAIL() << "no source tree found (set KORRIN_SOURCE_DIR)";
        // Held as a member and not as a local, because the tests too need the source tree as their
        // working directory.
        m_sourceTree = std::make_unique<ScopedWorkingDir>(root);
        if (!m_sourceTree->Active()) FAIL() << "cannot enter " << root;
        // Mesa's software rasteriser runs on this thread: its own worker
        // threads are not ours to check under the thread sanitizer.
        setenv("LP_NUM_THREADS", "0", 0);
        if (!std::getenv("DISPLAY")) {
            FAIL() << "korrin_gl_tests needs an X display (run it under Xvfb: DISPLAY must be set)";
        }
        PlatformRegisterWindowClass(nullptr, "KorrinGlTest", TestWindowProc);
        // Declared outside the block so that the result can be asserted once the leak checker is
        // watching again.
        bool started = false;
        {
            // Mesa's driver, loaded here, sometimes leaves its option
            // strings behind when it is unloaded at exit, and by then the
            // report cannot name the library to suppress it.
            IgnoreLibraryLeaks ignore;
            g_window = PlatformCreateWindow(nullptr, "KorrinGlTest", "gl test", 0, 0, kTestScreen, kTestScreen);
            if (g_window) {
                PlatformShowWindow(g_window);
                // Inside a GoogleTest environment the plain name Setup finds a member function of
                // the base class first, so the global type needs the leading colons.
                const ::Setup setup = GlTestSetup();
                started = GfxInit(g_window, &setup);
            }
        }
        ASSERT_NE(nullptr, g_window) << "no window";
        ASSERT_TRUE(started) << "GfxInit failed";
        WarmUpDriver();
    }

    // The first upload, indexed draw and read-back make the driver create
    // helper objects it never frees; they are made here, where the leak
    // checker looks away, instead of inside the tests.
    static void WarmUpDriver() {
        // The results of the calls below are not checked: they only exercise the driver, and a
        // real failure shows up in the tests.
        IgnoreLibraryLeaks ignore;
        GfxBeginFrame(0.0f, false, true);
        Texture texture;
        texture.Create(8, 8, kTextureRgba, 1, true);
        texture.Bind(0);
        VertexBuffer vb;
        IndexBuffer ib;
        const VertexFormat format = {{kElementFloat3, kUsagePosition}};
        vb.Create(3, format, 12, false, true);
        ib.Create(3, false, true);
        {
            VertexBufferLock lock(&vb, false);
            float* v = nullptr;
            // Nine floats are three positions, all at the origin. The triangle has no area and
            // leaves no mark.
            if (lock.GetPointer(&v)) std::fill(v, v + 9, 0.0f);
        }
        {
            IndexBufferLock lock(&ib, false);
            uint16_t* i = nullptr;
            if (lock.GetPointer(&i)) i[0] = i[1] = i[2] = 0;
        }
        // Both locks have ended by now, so the buffers are bound and drawn from only after their
        // contents are written.
        vb.Bind();
        ib.Bind();
        GfxDrawIndexedTriangles(1);
        GfxUnbindTexture(0);
        DrawRect(0, 0, 1, 1, 0);
        ReadPixel(0, 0);
        GfxEndScene();
    }
    void TearDown() override {
        // The device goes first because it draws into the window, then the window, and the working
        // directory last.
        GfxShutdown();
        PlatformReleaseWindows();
        m_sourceTree.reset();
    }

private:
    std::unique_ptr<ScopedWorkingDir> m_sourceTree;
};

// Exists for its side effect: the initialiser registers the environment before main runs.
// GoogleTest takes ownership of the object, so it must not be deleted here.
const ::testing::Environment* const g_environment = ::testing::AddGlobalTestEnvironment(new GlEnvironment);

}  // namespace

PlatformWindow* GlTestWindow() { return g_window; }

Setup GlTestSetup() {
    Setup s;
    s.fullScreen = false;
    s.width = kTestScreen;
    s.height = kTestScreen;
    // The stencil tests and ReadStencil need a stencil buffer in the window's pixel format.
    s.stencilWanted = true;
    return s;
}

Rgba ReadPixel(int x, int y) {
    IgnoreLibraryLeaks ignore;
    GLubyte p[4] = {0, 0, 0, 0};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    // OpenGL counts rows from the bottom, so y = 0 reads row 255. The bytes arrive as blue, green,
    // red, alpha, which is why the return below swaps p[2] and p[0].
    glReadPixels(x, kTestScreen - 1 - y, 1, 1, GL_BGRA, GL_UNSIGNED_BYTE, p);
    return Rgba{p[2], p[1], p[0], p[3]};
}

int ReadStencil(int x, int y) {
    IgnoreLibraryLeaks ignore;
    // Stays 0 if the read fails, so a check for a nonzero value can't pass by accident.
    GLubyte s = 0;
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, kTestScreen - 1 - y, 1, 1, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, &s);
    return s;
}

// Compares each colour channel on its own and leaves alpha out. With a tolerance of 8, a red of
// 247 still matches 255.
bool Near(const Rgba& p, int r, int g, int b, int tolerance) {
    return std::abs(p.r - r) <= tolerance && std::abs(p.g - g) <= tolerance && std::abs(p.b - b) <= tolerance;
}

void DrawRect(float x, float y, float w, float h, uint32_t colour) {
    GfxBegin(kPrimitiveTriangleFan);
    // Set once before the first corner; the current colour holds for all four vertices.
    GfxColorPacked(colour);
    GfxTexCoord2f(0, 0);
    GfxVertex2f(x, y);
    GfxTexCoord2f(1, 0);
    GfxVertex2f(x + w, y);
    GfxTexCoord2f(1, 1);
    GfxVertex2f(x + w, y + h);
    GfxTexCoord2f(0, 1);
    GfxVertex2f(x, y + h);
    GfxEnd();
}

// Must match ColourVertex member for member: 12 bytes of position and 4 of colour make the 16-byte
// stride the tests pass.
const VertexFormat kColourFormat = {{kElementFloat3, kUsagePosition}, {kElementPackedColour, kUsageColour}};

void WriteQuad(ColourVertex* v, float x, float y, float w, float h, uint32_t colour) {
    v[0] = {x, y, 0, colour};
    v[1] = {x + w, y, 0, colour};
    v[2] = {x + w, y + h, 0, colour};
    v[3] = {x, y + h, 0, colour};
}

bool FillQuad(VertexBuffer* vb, IndexBuffer* ib, float x, float y, float w, float h, uint32_t colour, bool dynamic) {
    ScopedLock render(g_RenderLock);
    if (!vb->Create(4, kColourFormat, sizeof(ColourVertex), dynamic, true)) return false;
    if (!ib->Create(6, false, true)) return false;
    {
        // The scope ends the vertex lock before the index buffer is locked. The same dynamic flag
        // goes to Create and to the lock.
        VertexBufferLock lock(vb, dynamic);
        ColourVertex* v = nullptr;
        if (!lock.GetPointer(&v)) return false;
        WriteQuad(v, x, y, w, h, colour);
    }
    IndexBufferLock lock(ib, false);
    uint16_t* idx = nullptr;
    if (!lock.GetPointer(&idx)) return false;
    // Both triangles share the diagonal from the top left to the bottom right corner and keep the
    // clockwise order of the corners.
    const uint16_t quad[6] = {0, 1, 2, 0, 2, 3};
    std::memcpy(idx, quad, sizeof(quad));
    return true;
}

// OpenGL can hold several error flags and each call clears one, so the loop drains the rest. The
// first is returned; without the loop, leftovers would be blamed on the next test.
unsigned TakeGlError() {
    unsigned first = glGetError();
    while (glGetError() != GL_NO_ERROR) {
    }
    return first;
}

// When an assertion here fails, GoogleTest skips the test body but still runs TearDown. Errors are
// drained last, so that those raised by the preparation are not counted against the test.
void GlTest::SetUp() {
    ASSERT_TRUE(GfxIsDeviceReady()) << "no OpenGL context";
    ASSERT_TRUE(GfxBeginFrame(0.0f, true, true));
    SetDefaultRenderState();
    GfxUnbindShaderProgram();
    for (int stage = 0; stage < 4; ++stage) GfxUnbindTexture(stage);
    SetFullScreenOrtho2D();
    GfxClear(0xFF000000u, true, true, true, 0);
    TakeGlError();
}

void GlTest::TearDown() {
    // Checked before the scene is ended and presented, so that errors from those calls are not
    // mixed with the test's own.
    EXPECT_EQ(unsigned(GL_NO_ERROR), TakeGlError()) << "OpenGL reported an error";
    GfxEndScene();
    GfxPresent();
}
