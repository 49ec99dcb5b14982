// The OpenGL context on SDL2. The game window is created as an OpenGL window
// (compatibility profile, RGBA 8, depth 24, stencil 8, double-buffered: the
// window layer sets these before creating it, because X11 fixes the visual
// then), so the pixel format here is the one the window already has.
#include <SDL.h>

#ifdef __SANITIZE_ADDRESS__
#include <dlfcn.h>
#include <link.h>

#include <string>
#include <vector>
#endif

#include "platform/gl_context.h"
#include "platform/sdl/display_watch.h"
#include "platform/window.h"

struct PlatformGlContext {
    SDL_Window* window = nullptr;
    SDL_GLContext gl = nullptr;
};

namespace {

SDL_Window* g_fullScreenWindow = nullptr;  // switched to a full-screen mode

SDL_Window* SdlWindow(PlatformWindow* window) {
    return static_cast<SDL_Window*>(PlatformWindowNativeHandle(window));
}

void LeaveFullScreenMode(SDL_Window* sdl) {
    if (g_fullScreenWindow != sdl || DisplayLost()) return;
    SDL_SetWindowFullscreen(sdl, 0);
    g_fullScreenWindow = nullptr;
}

// A real mode switch, when the display offers exactly this size.
bool SwitchToMode(SDL_Window* sdl, int display, int width, int height) {
    for (int i = 0, n = SDL_GetNumDisplayModes(display); i < n; ++i) {
        SDL_DisplayMode mode;
        if (SDL_GetDisplayMode(display, i, &mode) != 0 || mode.w != width || mode.h != height) continue;
        if (SDL_SetWindowDisplayMode(sdl, &mode) != 0 || SDL_SetWindowFullscreen(sdl, SDL_WINDOW_FULLSCREEN) != 0)
            return false;
        g_fullScreenWindow = sdl;
        return true;
    }
    return false;
}

int Attribute(SDL_GLattr attr) {
    int value = 0;
    return SDL_GL_GetAttribute(attr, &value) == 0 ? value : 0;
}

}  // namespace

int PlatformGlDesktopBitsPerPixel() {
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return 32;
    // 24-bit RGB is stored in 32-bit words, as the Windows desktop reports it.
    return SDL_BYTESPERPIXEL(mode.format) * 8;
}

bool PlatformGlSetDisplayMode(PlatformWindow* window, int width, int height, int bitsPerPixel, bool fullScreen) {
    (void)bitsPerPixel;  // the X server keeps its own depth
    SDL_Window* sdl = SdlWindow(window);
    if (!sdl || width <= 0 || height <= 0) return false;
    if (fullScreen) {
        const int display = SDL_GetWindowDisplayIndex(sdl) < 0 ? 0 : SDL_GetWindowDisplayIndex(sdl);
        SDL_DisplayMode desktop;
        if (SDL_GetDesktopDisplayMode(display, &desktop) != 0) return false;
        if (desktop.w == width && desktop.h == height) {
            // The desktop's own mode: no switch, the window covers it.
            LeaveFullScreenMode(sdl);
            SDL_SetWindowPosition(sdl, 0, 0);
        } else if (!SwitchToMode(sdl, display, width, height)) {
            return false;
        }
    }
    SDL_SetWindowSize(sdl, width, height);
    return true;
}

bool PlatformGlCoverDesktop(PlatformWindow* window, int width, int height) {
    SDL_Window* sdl = SdlWindow(window);
    if (!sdl || width <= 0 || height <= 0) return false;
    const int display = SDL_GetWindowDisplayIndex(sdl) < 0 ? 0 : SDL_GetWindowDisplayIndex(sdl);
    SDL_DisplayMode desktop;
    if (SDL_GetDesktopDisplayMode(display, &desktop) != 0 || desktop.w < width || desktop.h < height) return false;
    LeaveFullScreenMode(sdl);
    SDL_SetWindowPosition(sdl, 0, 0);
    SDL_SetWindowSize(sdl, width, height);
    return true;
}

void PlatformGlRestoreDisplayMode() {
    // A lost display took its mode with it; SDL would wait on the server.
    if (!g_fullScreenWindow || DisplayLost()) return;
    SDL_SetWindowFullscreen(g_fullScreenWindow, 0);
    g_fullScreenWindow = nullptr;
}

namespace {

#ifdef __SANITIZE_ADDRESS__
// Mesa unloads its driver when the display closes, before the leak check at
// exit, and the report then cannot name the driver whose leftovers the
// suppressions list. Under the leak checker the libraries loaded so far
// (the driver among them) stay loaded to the end.
void KeepLoadedLibrariesForLeakReports() {
    std::vector<std::string> names;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            if (info->dlpi_name && info->dlpi_name[0]) {
                static_cast<std::vector<std::string>*>(data)->push_back(info->dlpi_name);
            }
            return 0;
        },
        &names);
    for (const std::string& name : names) dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}
#else
void KeepLoadedLibrariesForLeakReports() {}
#endif

}  // namespace

PlatformGlContext* PlatformGlCreateContext(PlatformWindow* window, const PlatformGlPixelFormat& wanted,
                                           PlatformGlPixelFormat* chosen) {
    (void)wanted;  // fixed when the window was made
    SDL_Window* sdl = SdlWindow(window);
    if (!sdl || !(SDL_GetWindowFlags(sdl) & SDL_WINDOW_OPENGL)) return nullptr;
    SDL_GLContext gl = SDL_GL_CreateContext(sdl);
    if (!gl) return nullptr;
    if (SDL_GL_MakeCurrent(sdl, gl) != 0) {
        SDL_GL_DeleteContext(gl);
        return nullptr;
    }
    KeepLoadedLibrariesForLeakReports();
    if (chosen) {
        chosen->colourBits = Attribute(SDL_GL_RED_SIZE) + Attribute(SDL_GL_GREEN_SIZE) +
                             Attribute(SDL_GL_BLUE_SIZE) + Attribute(SDL_GL_ALPHA_SIZE);
        chosen->depthBits = Attribute(SDL_GL_DEPTH_SIZE);
        chosen->stencilBits = Attribute(SDL_GL_STENCIL_SIZE);
    }
    PlatformGlContext* context = new PlatformGlContext;
    context->window = sdl;
    context->gl = gl;
    return context;
}

void PlatformGlDestroyContext(PlatformGlContext* context) {
    if (!context) return;
    SDL_GL_MakeCurrent(context->window, nullptr);
    SDL_GL_DeleteContext(context->gl);
    delete context;
}

bool PlatformGlMakeCurrent(PlatformGlContext* context) {
    if (!context) return SDL_GL_MakeCurrent(SDL_GL_GetCurrentWindow(), nullptr) == 0;
    return SDL_GL_MakeCurrent(context->window, context->gl) == 0;
}

void* PlatformGlGetProcAddress(const char* name) { return SDL_GL_GetProcAddress(name); }

void PlatformGlSwapBuffers(PlatformGlContext* context) {
    if (context && !DisplayLost()) SDL_GL_SwapWindow(context->window);
}

bool PlatformGlSetSwapInterval(int interval) { return SDL_GL_SetSwapInterval(interval) == 0; }
