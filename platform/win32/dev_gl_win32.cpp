// The OpenGL context on WGL: pixel format, context, entry points, swap,
// swap interval and the display-mode change.
#include <windows.h>

#include "platform/gl_context.h"
#include "platform/window.h"

// The window is kept because ReleaseDC needs it together with the device context.
struct PlatformGlContext {
    HWND window = nullptr;
    HDC dc = nullptr;
    HGLRC gl = nullptr;
};

namespace {

HWND Hwnd(PlatformWindow* window) { return static_cast<HWND>(PlatformWindowNativeHandle(window)); }

// Loaded on the first call and not freed here, so entry points taken from it stay valid.
HMODULE OpenGlModule() {
    static HMODULE module = LoadLibraryA("opengl32.dll");
    return module;
}

}  // namespace

int PlatformGlDesktopBitsPerPixel() {
    HDC screen = GetDC(nullptr);
    const int bits = GetDeviceCaps(screen, BITSPIXEL);
    ReleaseDC(nullptr, screen);
    return bits;
}

// Full screen switches the display first and touches the window only when that succeeds. A
// windowed start leaves the display mode alone and ignores bitsPerPixel: 640x480 gives an outer
// size of 646x503.
bool PlatformGlSetDisplayMode(PlatformWindow* window, int width, int height, int bitsPerPixel, bool fullScreen) {
    HWND hwnd = Hwnd(window);
    if (!hwnd || width <= 0 || height <= 0) return false;
    if (fullScreen) {
        DEVMODEA mode;
        ZeroMemory(&mode, sizeof(mode));
        mode.dmSize = sizeof(mode);
        EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &mode);
        mode.dmBitsPerPel = static_cast<DWORD>(bitsPerPixel);
        mode.dmPelsWidth = static_cast<DWORD>(width);
        mode.dmPelsHeight = static_cast<DWORD>(height);
        mode.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT;
        if (ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN) != DISP_CHANGE_SUCCESSFUL) return false;
        SetWindowPos(hwnd, nullptr, 0, 0, width, height, SWP_NOMOVE);
    } else {
        // The frame of a windowed start: 6 pixels wide, 23 high.
        SetWindowPos(hwnd, nullptr, 0, 0, width + 6, height + 23, SWP_NOMOVE);
    }
    return true;
}

// Keeps the display mode and refuses a size larger than the primary screen. Without SWP_NOMOVE the
// window goes to the screen's top left corner, and SWP_NOZORDER keeps its stacking order.
bool PlatformGlCoverDesktop(PlatformWindow* window, int width, int height) {
    HWND hwnd = Hwnd(window);
    if (!hwnd || width <= 0 || height <= 0) return false;
    if (GetSystemMetrics(SM_CXSCREEN) < width || GetSystemMetrics(SM_CYSCREEN) < height) return false;
    SetWindowPos(hwnd, nullptr, 0, 0, width, height, SWP_NOZORDER);
    return true;
}

// A null mode returns to the settings stored in the registry, undoing the temporary CDS_FULLSCREEN
// change.
void PlatformGlRestoreDisplayMode() { ChangeDisplaySettingsA(nullptr, 0); }

// On success the context is already current on the calling thread. Each failure gives back what
// was obtained so far and leaves chosen unwritten.
PlatformGlContext* PlatformGlCreateContext(PlatformWindow* window, const PlatformGlPixelFormat& wanted,
                                           PlatformGlPixelFormat* chosen) {
    HWND hwnd = Hwnd(window);
    if (!hwnd) return nullptr;
    HDC dc = GetDC(hwnd);
    if (!dc) return nullptr;
    PIXELFORMATDESCRIPTOR pfd;
    ZeroMemory(&pfd, sizeof(pfd));
    pfd.nSize = sizeof(pfd);
    pfd.nVersion = 1;
    pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    pfd.iPixelType = PFD_TYPE_RGBA;
    pfd.cColorBits = static_cast<BYTE>(wanted.colourBits);
    pfd.cDepthBits = static_cast<BYTE>(wanted.depthBits);
    pfd.cStencilBits = static_cast<BYTE>(wanted.stencilBits);
    pfd.iLayerType = PFD_MAIN_PLANE;
    // This picks the nearest match, not necessarily the wanted depths, so the format is described
    // again and chosen reports what was really got.
    const int format = ChoosePixelFormat(dc, &pfd);
    PIXELFORMATDESCRIPTOR got;
    ZeroMemory(&got, sizeof(got));
    if (format == 0 || DescribePixelFormat(dc, format, sizeof(got), &got) == 0 || !SetPixelFormat(dc, format, &got)) {
        ReleaseDC(hwnd, dc);
        return nullptr;
    }
    // The device context must have its pixel format before this call, and Windows lets a window's
    // format be set only once.
    HGLRC gl = wglCreateContext(dc);
    if (!gl) {
        ReleaseDC(hwnd, dc);
        return nullptr;
    }
    if (!wglMakeCurrent(dc, gl)) {
        wglDeleteContext(gl);
        ReleaseDC(hwnd, dc);
        return nullptr;
    }
    if (chosen) {
        chosen->colourBits = got.cColorBits;
        chosen->depthBits = got.cDepthBits;
        chosen->stencilBits = got.cStencilBits;
    }
    PlatformGlContext* context = new PlatformGlContext;
    context->window = hwnd;
    context->dc = dc;
    context->gl = gl;
    return context;
}

void PlatformGlDestroyContext(PlatformGlContext* context) {
    if (!context) return;
    // Clears whichever context is current on this thread before the deletion.
    wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(context->gl);
    ReleaseDC(context->window, context->dc);
    delete context;
}

bool PlatformGlMakeCurrent(PlatformGlContext* context) {
    if (!context) return wglMakeCurrent(nullptr, nullptr) != FALSE;
    return wglMakeCurrent(context->dc, context->gl) != FALSE;
}

// wglGetProcAddress needs a current context and does not return the OpenGL 1.1 functions; those
// are exported by opengl32.dll, which the fallback asks.
void* PlatformGlGetProcAddress(const char* name) {
    PROC proc = wglGetProcAddress(name);
    // Some drivers answer small sentinel values instead of null.
    const INT_PTR value = reinterpret_cast<INT_PTR>(proc);
    if (value == 0 || value == 1 || value == 2 || value == 3 || value == -1) {
        HMODULE module = OpenGlModule();
        proc = module ? GetProcAddress(module, name) : nullptr;
    }
    return reinterpret_cast<void*>(proc);
}

void PlatformGlSwapBuffers(PlatformGlContext* context) {
    if (context) SwapBuffers(context->dc);
}

// Looked up anew on each call, so a context must be current; false when the entry point is missing
// or the interval is refused.
bool PlatformGlSetSwapInterval(int interval) {
    typedef BOOL(WINAPI * SwapIntervalProc)(int);
    SwapIntervalProc proc = reinterpret_cast<SwapIntervalProc>(PlatformGlGetProcAddress("wglSwapIntervalEXT"));
    return proc && proc(interval) != FALSE;
}
