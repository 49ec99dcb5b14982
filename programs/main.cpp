// The program's entry comes from the platform layer (WinMain on Windows,
// main on Linux), which calls the game's entry point.
#include "platform/entry.h"
