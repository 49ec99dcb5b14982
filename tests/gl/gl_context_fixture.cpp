#include "gl/gl_context_fixture.h"

#include <cstdlib>
#include <unistd.h>

#include "gfx/device_callbacks.h"
#include "gfx/viewport.h"
#include "gfx_gl/gl_api.h"
#include "platform/window.h"

namespace {

PlatformWindow* g_window = nullptr;

std::intptr_t TestWindowProc(PlatformWindow* window, unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
    return PlatformDefWindowProc(window, message, wParam, lParam);
}

class GlEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        // Shader and data paths are relative to the source tree.
        if (const char* root = std::getenv("KORRIN_SOURCE_DIR")) {
            if (chdir(root) != 0) FAIL() << "cannot enter " << root;
        }
        if (!std::getenv("DISPLAY")) {
            FAIL() << "korrin_gl_tests needs an X display (run it under Xvfb: DISPLAY must be set)";
        }
        PlatformRegisterWindowClass(nullptr, "KorrinGlTest", TestWindowProc);
        g_window = PlatformCreateWindow(nullptr, "KorrinGlTest", "gl test", 0, 0, kTestScreen, kTestScreen);
        ASSERT_NE(nullptr, g_window) << "no window";
        PlatformShowWindow(g_window);
        const ::Setup setup = GlTestSetup();
        ASSERT_TRUE(GfxInit(g_window, &setup)) << "GfxInit failed";
    }
    void TearDown() override {
        GfxShutdown();
        PlatformReleaseWindows();
    }
};

const ::testing::Environment* const g_environment = ::testing::AddGlobalTestEnvironment(new GlEnvironment);

}  // namespace

PlatformWindow* GlTestWindow() { return g_window; }

Setup GlTestSetup() {
    Setup s;
    s.fullScreen = false;
    s.width = kTestScreen;
    s.height = kTestScreen;
    s.stencilWanted = true;
    return s;
}

Rgba ReadPixel(int x, int y) {
    GLubyte p[4] = {0, 0, 0, 0};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(x, kTestScreen - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return Rgba{p[0], p[1], p[2], p[3]};
}

int ReadStencil(int x, int y) {
    GLubyte s = 0;
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, kTestScreen - 1 - y, 1, 1, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, &s);
    return s;
}

bool Near(const Rgba& p, int r, int g, int b, int tolerance) {
    return std::abs(p.r - r) <= tolerance && std::abs(p.g - g) <= tolerance && std::abs(p.b - b) <= tolerance;
}

void DrawRect(float x, float y, float w, float h, uint32_t colour) {
    GfxBegin(kPrimitiveTriangleFan);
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

unsigned TakeGlError() {
    unsigned first = glGetError();
    while (glGetError() != GL_NO_ERROR) {
    }
    return first;
}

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
    EXPECT_EQ(unsigned(GL_NO_ERROR), TakeGlError()) << "OpenGL reported an error";
    GfxEndScene();
    GfxPresent();
}
