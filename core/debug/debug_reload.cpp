#include "core/debug/debug_reload.h"

// There is no world renderer in the build yet, so there is no pool to
// rebuild; these become calls on g_WorldRenderer when it exists.
void RebuildRenderPoolsNow(int) {}

void RequestRenderPoolRebuild(int) {}
