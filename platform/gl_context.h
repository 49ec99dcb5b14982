#pragma once
// The OpenGL context of the game window, for the OpenGL back end: display
// mode, pixel format, context creation, entry points, swap and swap
// interval. Windows: WGL and ChangeDisplaySettingsA. Linux: SDL2 (the game
// window is created as an OpenGL window with a compatibility profile, depth
// 24 and stencil 8).
struct PlatformWindow;
struct PlatformGlContext;

struct PlatformGlPixelFormat {
    int colourBits = 32;
    int depthBits = 32;
    int stencilBits = 8;
};

// Bits per pixel of the desktop.
int PlatformGlDesktopBitsPerPixel();

// Full screen: switches the display to width x height at bitsPerPixel;
// false (nothing changed) when the display refuses the mode. Then sizes the
// window for the mode (windowed, Windows adds the frame of a windowed
// start; Linux sizes the client area). True when done.
bool PlatformGlSetDisplayMode(PlatformWindow* window, int width, int height, int bitsPerPixel, bool fullScreen);
// For a display that switches to no mode at all: moves the window to the
// origin and sizes it width x height, in the desktop's own mode. False when
// the desktop is smaller than that.
bool PlatformGlCoverDesktop(PlatformWindow* window, int width, int height);
// Back to the desktop's own mode (after a full-screen switch); nothing
// otherwise.
void PlatformGlRestoreDisplayMode();

// Chooses and sets a pixel format close to `wanted` (double-buffered RGBA),
// creates the rendering context and makes it current on the calling thread.
// Null on failure; `chosen` receives the format actually obtained.
PlatformGlContext* PlatformGlCreateContext(PlatformWindow* window, const PlatformGlPixelFormat& wanted,
                                           PlatformGlPixelFormat* chosen);
// No current context, context deleted, device context released. Null is
// accepted.
void PlatformGlDestroyContext(PlatformGlContext* context);
// Makes the context current on the calling thread (null: none current).
bool PlatformGlMakeCurrent(PlatformGlContext* context);

// An OpenGL entry point by name; null when the driver lacks it.
void* PlatformGlGetProcAddress(const char* name);
void PlatformGlSwapBuffers(PlatformGlContext* context);
// 1 waits for the vertical retrace, 0 does not. False when the driver has
// no swap control.
bool PlatformGlSetSwapInterval(int interval);
