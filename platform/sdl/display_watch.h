#pragma once
// The connection to the X display under the game's windows (platform/sdl
// only). Xlib answers a lost connection (the X server ended or was killed)
// by calling exit() from inside whatever call noticed it: static objects are
// then destroyed under the sound and worker threads, which still run. Here
// the loss is only noted and the call returns; the window layer then ends
// the program through its normal shutdown (the windows are destroyed, the
// quit message carries kDisplayLostExitCode), and the platform layer makes
// no further calls that would wait on the dead connection.

struct SDL_Window;

// The exit code of a program whose display went away.
constexpr int kDisplayLostExitCode = 1;

// Takes over the handling of a lost connection for the display this window
// is on. Nothing when the window is not on X11. Main thread.
void WatchDisplayOf(SDL_Window* window);

// True once the connection is lost.
bool DisplayLost();

// Notes the loss: the first call prints one line on stderr naming the
// display. Called from Xlib's error path (any number of times).
void NoteDisplayLost(const char* displayName);

// Whether the video driver SDL started puts windows on a screen. SDL falls
// back to its "offscreen" driver when no display answers (none set, or the
// X server briefly refusing connections), and the game would then run with
// no window anyone sees; that driver and "dummy" count only when the
// SDL_VIDEODRIVER list (asked, may be null) names them.
bool VideoDriverShowsWindows(const char* driver, const char* asked);
