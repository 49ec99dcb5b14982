#pragma once
// Sees every presented frame of this program: the SDL buffer swap is taken
// here (this program's definition comes before the library's) and handed on
// to SDL's own, then the hook set by the benchmark runs. Include in exactly
// one file of a program.
#include <SDL.h>
#include <dlfcn.h>

namespace gl_swap_hook {
inline void (*g_afterSwap)() = nullptr;
}

extern "C" void SDL_GL_SwapWindow(SDL_Window* window) {
    using Swap = void (*)(SDL_Window*);
    static const Swap real = reinterpret_cast<Swap>(dlsym(RTLD_NEXT, "SDL_GL_SwapWindow"));
    if (real) real(window);
    if (gl_swap_hook::g_afterSwap) gl_swap_hook::g_afterSwap();
}
