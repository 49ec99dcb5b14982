/*
 * Brings up one real window and graphics device for the whole visual test run and gives each test
 * an open, cleared frame to draw into. A global GoogleTest environment does the costly start-up
 * once; the VisualTest fixture then begins a frame before each test and ends and presents it
 * afterwards. Tests read pixels back while that frame is still open, through Grab and GrabTarget,
 * which can also save them to disk. The remaining functions pack colours, load the tables and
 * pools a world needs, and count pixels drawn where nothing should be.
 */
#include "visual/visual_env.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include "core/input/mouse.h"
#include "core/math/color.h"
#include "core_draw/core_drawing.h"
#include "gfx/device_callbacks.h"
#include "gfx/image.h"
#include "gfx/models/model_startup.h"
#include "platform/renderer.h"
#include "gfx/shared_ui.h"
#include "gfx/viewport.h"
#include "platform/fonts.h"
#include "physics/collision_pools.h"
#include "platform/window.h"
#include "scene/trees/tree_template.h"
#include "visual/readback.h"
#include "world/game_tables.h"

namespace {

// SetUp registers these and TearDown removes them from the same list, so the two stay paired when
// a font is added.
const char* const kFontFiles[] = {"data\\fonts\\font1.ttf", "data\\fonts\\font2.ttf", "data\\fonts\\Transmetals.TTF"};
// What the tests draw; all made by the build.
const char* const kNeededFiles[] = {"data/fonts/font1.ttf",        "data/ui/target.png",
                                    "data/models/props/crate.mbm", "data/models/props/crate.png",
                                    "data/models/props/crate_norm.png", "data/shaders/gbfont.glsl_v"};

// Null until the environment's SetUp has made the window and again after its TearDown;
// VisualTest::SetUp checks it before touching the device.
PlatformWindow* g_window = nullptr;

std::intptr_t VisualWindowProc(PlatformWindow* window, unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
    return PlatformDefWindowProc(window, message, wParam, lParam);
}

bool FileExists(const char* path) {
    FILE* f = std::fopen(path, "rb");
    if (!f) return false;
    std::fclose(f);
    return true;
}

// Lets the window system see a responsive window between frames.
void PumpMessages() {
    // At most 100 messages are handled per call, so a steady stream of them cannot hold up a test.
    // A quit message is dropped, so closing the window does not end the run.
    PlatformMessage message;
    for (int i = 0; i < 100 && PlatformPeekMessage(&message); ++i) {
        if (message.message == kMsgQuit) continue;
        PlatformTranslateMessage(message);
        PlatformDispatchMessage(message);
    }
}

class VisualEnvironment : public ::testing::Environment {
public:
    // The order matters: the working directory is set before any relative path is opened, the
    // window exists before the device, and the device before the pool and shared objects. A failed
    // ASSERT or FAIL returns from here at once, leaving the later steps undone.
    void SetUp() override {
        InstallCoreDrawing();
        // Data paths are relative to the source tree.
        if (const char* root = std::getenv("KORRIN_SOURCE_DIR")) {
#ifdef _WIN32
            if (!SetCurrentDirectoryA(root)) FAIL() << "cannot enter " << root;
#else
            if (chdir(root) != 0) FAIL() << "cannot enter " << root;
#endif
        }
        for (const char* file : kNeededFiles)
            ASSERT_TRUE(FileExists(file)) << file << " is missing (the build makes it)";
        std::printf("visual tests through the %s back end%s\n", ReadbackBackEndName(),
                    RunningUnderWine() ? " (under Wine)" : "");

        InitGdiplus();
        for (const char* file : kFontFiles) EXPECT_TRUE(PlatformAddFontFile(file)) << file;
        ASSERT_TRUE(PlatformRegisterWindowClass(nullptr, "KorrinVisualTest", VisualWindowProc));
        // Away from the top-left corner, where other test programs sharing
        // the display put their windows; each back end in its own place.
        g_window = PlatformCreateWindow(nullptr, "KorrinVisualTest", "visual test", 620, BackEndIsD3D9() ? 520 : 0,
                                        kScreenWidth, kScreenHeight);
        ASSERT_NE(nullptr, g_window) << "no window (is DISPLAY set?)";
        PlatformShowWindow(g_window);
        PumpMessages();

        ::Setup setup;
        setup.fullScreen = false;
        setup.width = kScreenWidth;
        setup.height = kScreenHeight;
        setup.stencilWanted = true;
        // The check fills in setup.vertexProcessing, which GfxInit then receives, so it has to run
        // first.
        std::string warnings;
        // Warnings are printed, never shown in a box that would wait for a click.
        if (GfxCheckRequirements(&setup.vertexProcessing, &warnings))
            std::printf("capability warnings: %s\n", warnings.c_str());
        ASSERT_FALSE(IsDirect3DMissing()) << "Direct3D 9 could not be created";
        ASSERT_TRUE(GfxInit(g_window, &setup)) << "GfxInit failed";
        ASSERT_TRUE(GfxIsDeviceReady());
        // Tests place and look up things by pixel, so a device of another size would make their
        // coordinates wrong.
        ASSERT_EQ(kScreenWidth, GfxGetSetup()->width);
        ASSERT_EQ(kScreenHeight, GfxGetSetup()->height);

        CreateModelNodePool();
        // Text measuring and inline images of rich text go through these.
        CreateSharedUiObjects();
        // Non-exclusive: the test only places and draws the cursor.
        EXPECT_TRUE(InputInitMouse(g_window, false)) << "no mouse device";
    }

    // Takes things down in the reverse of SetUp's order, so the device outlives the model cache
    // and node pool, and the window outlives the device.
    void TearDown() override {
        InputReleaseMouse();
        DestroySharedUiObjects();
        ClearModelCache();
        DestroyModelNodePool();
        GfxShutdown();
        for (const char* file : kFontFiles) PlatformRemoveFontFile(file);
        ShutdownGdiplus();
        PlatformReleaseWindows();
        g_window = nullptr;
    }
};

// Registered during static initialisation, before main runs the tests. GoogleTest owns the object
// and deletes it, so nothing here may.
const ::testing::Environment* const g_environment = ::testing::AddGlobalTestEnvironment(new VisualEnvironment);

// There is no current test while the environment itself is running; the name is then "frame".
std::string CurrentTestName() {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return info ? std::string(info->test_suite_name()) + "_" + info->name() : std::string("frame");
}

// <dir>/<backend>_<test>[_<suffix>], the name of a frame's files.
std::string FramePathWithout(const std::string& dir, const std::string& suffix) {
    // With directory "out", back end "d3d9" and suffix "jeep_parked", a test B of suite A gives
    // "out/d3d9_A_B_jeep_parked".
    return dir + "/" + ReadbackBackEndName() + "_" + CurrentTestName() + (suffix.empty() ? "" : "_" + suffix);
}

}  // namespace

// Channels run from 0 to 255 and are scaled to 0 to 1, so 51 becomes 0.2.
uint32_t Packed(int r, int g, int b, int alpha) {
    return ColorToPacked(float(r) / 255.0f, float(g) / 255.0f, float(b) / 255.0f, float(alpha) / 255.0f);
}

uint32_t Packed(const Rgb& c, int alpha) { return Packed(c.r, c.g, c.b, alpha); }

bool RunningUnderWine() {
#ifdef _WIN32
    HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    // Wine's own ntdll exports this function; the one in Windows does not.
    return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
#else
    return false;
#endif
}

bool BackEndIsD3D9() { return std::string(ReadbackBackEndName()) == "d3d9"; }

// A failed read marks the test as failed but does not stop it, and the frame comes back as it was
// constructed, so callers check Valid() before using pixels. Two grabs with the same suffix in one
// test write to the same file, the later replacing the earlier.
Frame GrabTarget(int width, int height, const std::string& suffix) {
    Frame frame;
    std::string why;
    if (!ReadRenderTarget(width, height, &frame, &why)) {
        ADD_FAILURE() << "cannot read the pixels back: " << why;
        return frame;
    }
    if (const char* dir = std::getenv("KORRIN_VISUAL_OUT")) {
        const std::string path = FramePathWithout(dir, suffix) + ".ppm";
        if (!frame.SavePpm(path)) std::printf("could not write %s\n", path.c_str());
    }
    return frame;
}

// Shares its name with the .ppm grabbed under the same suffix, so the pair can be matched. Does
// nothing unless the output directory is set.
void SaveComparedRegions(const std::string& suffix, const std::vector<ComparedRegion>& regions) {
    const char* dir = std::getenv("KORRIN_VISUAL_OUT");
    if (!dir) return;
    const std::string path = FramePathWithout(dir, suffix) + ".regions";
    FILE* file = std::fopen(path.c_str(), "w");
    if (!file) {
        ADD_FAILURE() << "could not write " << path;
        return;
    }
    for (const ComparedRegion& r : regions)
        std::fprintf(file, "%s %d %d %d %d %d\n", r.name.c_str(), r.area.x, r.area.y, r.area.w, r.area.h, r.tolerance);
    // Output is buffered, so a full disk may show up only when the file is closed.
    if (std::fclose(file) != 0) ADD_FAILURE() << "could not write " << path;
}

void VisualTest::SetUp() {
    ASSERT_NE(nullptr, g_window) << "the environment has no window";
    ASSERT_TRUE(GfxIsDeviceReady()) << "no device";
    PumpMessages();
    ASSERT_TRUE(GfxBeginFrame(0.02f, true, true)) << "GfxBeginFrame refused the frame";
    // Set only once the frame has really begun; the ASSERTs above return early, and TearDown then
    // knows there is no scene to end.
    m_frameBegun = true;
    // As the program's start-up asks: the first level that plants trees
    // builds their branches and leaves. Each test starts without them, as
    // the program does.
    RequestTreeTemplate();
    // The device is shared by all tests, so state, shader and textures left by the previous one
    // are reset here.
    SetDefaultRenderState();
    GfxUnbindShaderProgram();
    for (int stage = 0; stage < 4; ++stage) GfxUnbindTexture(stage);
    SetFullScreenOrtho2D();
    ClearScreen();
}

void VisualTest::ClearScreen() { GfxClear(Packed(kBackground), true, true, true, 0); }

void VisualTest::TearDown() {
    ReleaseTreeTemplate();
    if (!m_frameBegun) return;
    GfxUnbindShaderProgram();
    GfxEndScene();
    GfxPresent();
    m_frameBegun = false;
}

Frame VisualTest::Grab(const std::string& suffix) { return GrabTarget(kScreenWidth, kScreenHeight, suffix); }

void LoadWorldStartupData() {
    CreateCollisionPools();
    LoadGameTables();
}

void ReleaseWorldStartupData() {
    ClearModelCache();
    DestroyCollisionPools();
    ClearGameTables();
}

// Counts pixels in the area that differ from the background by more than the tolerance and lie in
// none of the drawn rectangles, each first widened by the margin on all sides: {10, 10, 620, 60}
// with margin 2 becomes {8, 8, 624, 64}. Rectangles may overlap, and with an empty list every
// differing pixel counts.
int StrayPixels(const Frame& f, const Rect& area, std::initializer_list<Rect> drawn, int margin) {
    // Clipping keeps the At calls below inside the frame.
    const Rect a = f.Clip(area);
    const PixelTest stray = Differs(kBackground, 6);
    int n = 0;
    for (int y = a.y; y < a.Bottom(); ++y)
        for (int x = a.x; x < a.Right(); ++x) {
            bool allowed = false;
            for (const Rect& r : drawn)
                if (Rect{r.x - margin, r.y - margin, r.w + 2 * margin, r.h + 2 * margin}.Contains(x, y)) {
                    allowed = true;
                    break;
                }
            if (!allowed && stray(f.At(x, y))) ++n;
        }
    return n;
}
