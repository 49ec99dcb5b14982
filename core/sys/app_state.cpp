// The entry point's process-wide state.
#include "core/sys/app_state.h"

bool g_AppRunning = false;
bool g_AppActive = true;
PlatformWindow* g_MainWindow = nullptr;
void* g_AppInstance = nullptr;
