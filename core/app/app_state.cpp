// The entry point's process-wide state.
#include "core/app/app.h"
#include "core/app/app_internal.h"

bool g_AppRunning = false;
bool g_AppActive = true;
PlatformWindow* g_MainWindow = nullptr;
void* g_AppInstance = nullptr;
void* g_EntryInstance = nullptr;
