// Leaving the process while the device is still ready: the exit-time
// shutdown runs after main returns, when static objects are being
// destroyed, and must still find everything it touches.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "core/sys/threads.h"
#include "gfx/device_callbacks.h"
#include "gfx/font_atlas.h"
#include "gfx/text_label.h"
#include "support/null_renderer_fixture.h"

namespace {

// Registered before the text drawing registers its own callbacks, so it
// runs after them (newest first) and sees what they left.
void ReportExitShutdown() {
    ScopedLock hold(g_RenderLock);
    std::fprintf(stderr, "exit shutdown: label %s, %zu atlases\n", g_DrawTextLabel ? "kept" : "deleted",
                 g_FontAtlases.size());
}

void ExitWithTheDeviceReady() {
    if (!StartNullRenderer()) std::_Exit(3);
    AddShutdownCallback(&ReportExitShutdown);
    DrawText("exit", 10, 10, 0xFFFFFFFFu, 12.0f, "");  // an atlas and the shared label
    DrawText("exit", 10, 30, 0xFFFFFFFFu, 40.0f, "");  // a second atlas
    if (!g_DrawTextLabel || g_FontAtlases.size() != 2) std::_Exit(4);
    std::exit(0);
}

TEST(ExitOrder, ExitWithTheDeviceReadyShutsItDownSafely) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(ExitWithTheDeviceReady(), ::testing::ExitedWithCode(0), "exit shutdown: label deleted, 0 atlases");
}

}  // namespace
