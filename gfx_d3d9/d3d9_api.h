#pragma once
// The Direct3D 9 headers, included one way everywhere: windows.h lean and
// without its min and max macros. Include it before platform/renderer.h, which
// undoes windows.h's LoadImage macro.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <d3d9.h>
