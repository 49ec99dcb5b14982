// Xlib's two hooks for a lost connection: the I/O error handler (process-
// wide) and the per-display exit handler that runs after it. Xlib's own
// versions both call exit(); ours note the loss and return, which Xlib
// allows since 1.7: the failing call returns and later calls on that
// display return at once.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <string>

#include "platform/sdl/display_watch.h"

namespace {

std::atomic<bool> g_lost{false};
Display* g_watched = nullptr;

int OnConnectionError(Display* display) {
    // DisplayString reads the name Xlib keeps; it sends nothing.
    NoteDisplayLost(display ? DisplayString(display) : nullptr);
    return 0;
}

void OnConnectionErrorExit(Display*, void*) {}

}  // namespace

void WatchDisplayOf(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    Display* display = info.info.x11.display;
    if (!display || display == g_watched) return;
    // The connection's writes do not ask to be spared SIGPIPE: a write that
    // finds the server gone first would end the program before Xlib saw it.
    // Ignored, the write fails and Xlib reports the loss through the hooks.
    std::signal(SIGPIPE, SIG_IGN);
    XSetIOErrorHandler(OnConnectionError);
    XSetIOErrorExitHandler(display, OnConnectionErrorExit, nullptr);
    g_watched = display;
}

bool DisplayLost() { return g_lost.load(); }

void NoteDisplayLost(const char* displayName) {
    if (g_lost.exchange(true)) return;
    std::fprintf(stderr, "The connection to the X display %s was lost: the game shuts down.\n",
                 displayName && *displayName ? displayName : "(unnamed)");
    std::fflush(stderr);
}

bool VideoDriverShowsWindows(const char* driver, const char* asked) {
    if (!driver) return false;
    if (SDL_strcasecmp(driver, "offscreen") != 0 && SDL_strcasecmp(driver, "dummy") != 0) return true;
    // SDL_VIDEODRIVER is a comma-separated list, compared without case.
    const std::string list = asked ? asked : "";
    for (size_t start = 0;;) {
        const size_t comma = list.find(',', start);
        const std::string item = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (SDL_strcasecmp(item.c_str(), driver) == 0) return true;
        if (comma == std::string::npos) return false;
        start = comma + 1;
    }
}
