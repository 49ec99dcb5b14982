/*
 * Brings up one window and one Direct3D 9 device for the whole test program and gives each test a
 * frame in a known state. A global environment creates both before the first test and takes them
 * down after the last. Around each test, the fixture's SetUp begins and clears a frame and its
 * TearDown ends and presents it. Captures of the back buffer and of render targets both go through
 * ReadSurface, which returns an empty vector on failure, so callers check the size before they
 * index.
 */
#include "d3d9/d3d9_fixture.h"

#include "gfx_d3d9/d3d9_api.h"
#include <direct.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "gfx/device_callbacks.h"
#include "gfx/viewport.h"
#include "gfx_d3d9/d3d9_backend.h"
#include "platform/window.h"

namespace {

// Set once by the environment. D3d9TestWindow hands it out so that a test which shuts the back end
// down can initialise it again on the same window.
PlatformWindow* g_window = nullptr;

std::intptr_t TestWindowProc(PlatformWindow* window, unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
    return PlatformDefWindowProc(window, message, wParam, lParam);
}

bool FileExists(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The source tree: the first folder above the test program that holds the
// shaders.
std::string FindSourceTree() {
    char module[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, module, MAX_PATH);
    std::string folder = module;
    // The first cut removes the program's own name, and each later one a folder. For
    // C:\src\build\t.exe the folders tried are C:\src\build, C:\src and C:, and then no slash is
    // left.
    for (int up = 0; up < 8; ++up) {
        const size_t slash = folder.find_last_of("\\/");
        if (slash == std::string::npos) break;
        folder.resize(slash);
        if (FileExists(folder + "\\data\\shaders\\gbfont.hlsl_v")) return folder;
    }
    return std::string();
}

class D3d9Environment : public ::testing::Environment {
public:
    void SetUp() override {
        const std::string root = FindSourceTree();
        ASSERT_FALSE(root.empty()) << "no source tree with data\\shaders above the test program";
        // The tests load shaders by relative paths such as data\shaders\gbfont, so the working
        // folder must be the source tree before they run.
        ASSERT_EQ(0, _chdir(root.c_str())) << "cannot enter " << root;
        PlatformRegisterWindowClass(GetModuleHandleA(nullptr), "KorrinD3d9Test", TestWindowProc);
        g_window = PlatformCreateWindow(GetModuleHandleA(nullptr), "KorrinD3d9Test", "d3d9 test", 0, 0, kTestScreen,
                                        kTestScreen);
        ASSERT_NE(nullptr, g_window) << "no window";
        PlatformShowWindow(g_window);
        ::Setup setup = D3d9TestSetup();
        std::string warnings;
        // Receives a pointer to setup.vertexProcessing, so it has to run before GfxInit reads the
        // setup. The warnings are not reported.
        GfxCheckRequirements(&setup.vertexProcessing, &warnings);
        ASSERT_TRUE(GfxInit(g_window, &setup)) << "GfxInit failed";
    }
    void TearDown() override {
        // The device was initialised on the window, so it goes first.
        GfxShutdown();
        PlatformReleaseWindows();
    }
};

// The initialiser registers the environment before main runs. GoogleTest owns the object and
// deletes it, so nothing here may.
const ::testing::Environment* const g_environment = ::testing::AddGlobalTestEnvironment(new D3d9Environment);

// Video memory surfaces cannot simply be locked, so the surface is first copied into system
// memory. GetRenderTargetData requires the copy to have the same size and format as the source.
std::vector<uint32_t> ReadSurface(IDirect3DSurface9* surface) {
    std::vector<uint32_t> texels;
    IDirect3DDevice9* device = GfxGetDevice();
    D3DSURFACE_DESC desc = {};
    if (!device || !surface || FAILED(surface->GetDesc(&desc))) return texels;
    IDirect3DSurface9* copy = nullptr;
    if (FAILED(device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy,
                                                   nullptr)))
        return texels;
    D3DLOCKED_RECT rect = {};
    if (SUCCEEDED(device->GetRenderTargetData(surface, copy)) &&
        SUCCEEDED(copy->LockRect(&rect, nullptr, D3DLOCK_READONLY))) {
        texels.resize(size_t(desc.Width) * desc.Height);
        for (UINT y = 0; y < desc.Height; ++y) {
            // Pitch is the byte distance between rows and may exceed the width times 4, so rows
            // are copied one by one into a tightly packed vector. The copy counts 4 bytes per
            // texel, hence 1024 for a row of 256.
            const uint8_t* row = static_cast<const uint8_t*>(rect.pBits) + size_t(y) * rect.Pitch;
            std::memcpy(&texels[size_t(y) * desc.Width], row, size_t(desc.Width) * 4);
        }
        copy->UnlockRect();
    }
    copy->Release();
    return texels;
}

}  // namespace

PlatformWindow* D3d9TestWindow() { return g_window; }

Setup D3d9TestSetup() {
    Setup s;
    s.fullScreen = false;
    s.width = kTestScreen;
    s.height = kTestScreen;
    s.stencilWanted = true;
    s.multithreaded = true;
    s.vsync = false;
    return s;
}

std::vector<uint32_t> CaptureBackBuffer() {
    std::vector<uint32_t> texels;
    IDirect3DDevice9* device = GfxGetDevice();
    IDirect3DSurface9* back = nullptr;
    if (!device || FAILED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back))) return texels;
    texels = ReadSurface(back);
    // GetBackBuffer adds a reference, and one still held would make a later device Reset fail.
    back->Release();
    return texels;
}

// Every call copies the whole back buffer, so tests with many samples capture one frame instead.
// The failure value has channels AD, BE, EF, which Near at its default tolerance matches to
// neither black nor white.
uint32_t ReadPixel(int x, int y) {
    const std::vector<uint32_t> frame = CaptureBackBuffer();
    if (frame.size() != size_t(kTestScreen) * kTestScreen || x < 0 || y < 0 || x >= kTestScreen || y >= kTestScreen)
        return 0xDEADBEEFu;
    return frame[size_t(y) * kTestScreen + x];
}

std::vector<uint32_t> CaptureTarget(const RenderTexture& target, int apiFace) {
    std::vector<uint32_t> texels;
    IDirect3DBaseTexture9* object = D3d9GetRenderTextureObject(target);
    if (!object) return texels;
    IDirect3DSurface9* surface = nullptr;
    if (object->GetType() == D3DRTYPE_CUBETEXTURE) {
        static_cast<IDirect3DCubeTexture9*>(object)->GetCubeMapSurface(D3DCUBEMAP_FACES(apiFace), 0, &surface);
    } else {
        static_cast<IDirect3DTexture9*>(object)->GetSurfaceLevel(0, &surface);
    }
    // The surface pointer starts null, so a failed call above ends here with an empty result.
    if (!surface) return texels;
    texels = ReadSurface(surface);
    surface->Release();
    return texels;
}

bool Near(uint32_t texel, uint32_t rgb, int tolerance) {
    // Visits blue, green and red and stops before alpha. With tolerance 8, red 7A matches 80 (122
    // against 128), but 70 does not.
    for (int shift = 0; shift <= 16; shift += 8) {
        const int a = int((texel >> shift) & 0xFF), b = int((rgb >> shift) & 0xFF);
        if (std::abs(a - b) > tolerance) return false;
    }
    return true;
}

std::string Hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof(text), "%08X", unsigned(value));
    return text;
}

void DrawRect(float x, float y, float w, float h, uint32_t colour) {
    GfxBegin(kPrimitiveTriangleFan);
    GfxColorPacked(colour);
    // Each texture coordinate is set before the vertex that is to carry it.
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

bool MakeLinearChecker(Texture* checker) {
    if (!checker->Create(8, 8, kTextureRgb, 1, false)) return false;
    {
        TextureLock lock(checker, false, true);
        // Texels with an even x + y are black, so (0,0) is black and (1,0) white.
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) lock.SetPixel(x, y, (x + y) % 2 ? 0xFFFFFFFFu : 0xFF000000u);
    }
    checker->SetFilter(kFilterLinear);
    return true;
}

void D3d9Test::SetUp() {
    ASSERT_TRUE(GfxIsDeviceReady()) << "no Direct3D 9 device";
    D3d9ForceCooperativeLevels({});
    ASSERT_TRUE(GfxBeginFrame(0.0f, true, true));
    GfxApplyDeviceDefaults();
    GfxUnbindShaderProgram();
    for (int stage = 0; stage < 4; ++stage) GfxUnbindTexture(stage);
    // Cleared by hand, because a previous test may have ended with a render texture still bound.
    g_RenderTextureBound = false;
    SetFullScreenOrtho2D();
    GfxClear(0xFF000000u, true, true, true, 0);
}

void D3d9Test::TearDown() {
    // Direct3D 9 does not allow Present between BeginScene and EndScene, so the scene ends first.
    GfxEndScene();
    GfxPresent();
}
