// Worker threads publish hooks and read states while the console comes and
// goes on the main thread (as the sound threads do around start-up and
// shutdown). Run under the thread sanitizer this catches data races and
// use of a freed console.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "core/debug/debug_pane.h"
#include "gfx_null/null_backend.h"
#include "support/scratch_dir.h"

namespace {

TEST(DebugThreads, HooksAndStatesFromManyThreadsWhileTheConsoleComesAndGoes) {
    NullReset();
    ScratchDir scratch;
    const std::string path = scratch.File("dpane.history");
    std::atomic<bool> stop{false};
    std::atomic<long> published{0};

    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t) {
        workers.emplace_back([t, &stop, &published] {
            const std::string name = "count" + std::to_string(t);
            int i = 0;
            while (!stop.load()) {
                DebugPane::SetHookInt(i, name);
                DebugPane::SetHookFloat(static_cast<float>(i), "shared");
                DebugPane::SetHookVector3(Vector3{1.0f, 2.0f, static_cast<float>(i)}, "campos");
                // Every state is on while there is no console; "sound" is
                // on in a fresh one too.
                EXPECT_TRUE(DebugStateOn(DebugState::Sound));
                (void)DebugStateOn("synth");
                ++i;
                ++published;
            }
        });
    }

    for (int round = 0; round < 40; ++round) {
        CreateDebugPane(path);
        DebugPane* pane = g_DebugPane.load();
        ASSERT_NE(pane, nullptr);
        pane->SetInputLine("show shared");
        pane->ExecuteCommand();
        pane->SetInputLine(round % 2 ? "disable ai" : "enable ai");
        pane->ExecuteCommand();
        for (int frame = 0; frame < 5; ++frame) {
            pane->Update(0.016f);
            pane->Draw();
            (void)pane->GetShownHookLines();
            (void)pane->GetHookNames();
        }
        DestroyDebugPane();
        std::this_thread::yield();
    }

    // Leave the workers running without a console for a moment, too.
    const long before = published.load();
    while (published.load() < before + 100) std::this_thread::yield();
    stop = true;
    for (std::thread& worker : workers) worker.join();
    EXPECT_EQ(g_DebugPane.load(), nullptr);
    NullReset();
}

}  // namespace
