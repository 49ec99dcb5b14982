#pragma once
// Common set-up of the entry-point tests: the fake window, clock and input,
// the null renderer, an empty screen stack and a scratch per-user folder,
// all reset before and after each test.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/app.h"
#include "core/debug/debug_pane.h"
#include "core/input/keyboard.h"
#include "core/input/mouse.h"
#include "core/input/typed_chars.h"
#include "core/screens/screen.h"
#include "core/screens/screen_stack.h"
#include "core/settings/settings.h"
#include "core/settings/user_folder.h"
#include "core_draw/core_drawing.h"
#include "gfx_null/null_backend.h"
#include "platform/fake/fake_input.h"
#include "platform/fake/fake_time.h"
#include "platform/fake/fake_window.h"
#include "platform/files.h"
#include "support/null_renderer_fixture.h"
#include "support/scratch_dir.h"

// A screen that writes down what the stack does with it.
class RecordingScreen : public CScreen {
public:
    struct Log {
        std::vector<float> updates;
        int renders = 0;
        int preRenders = 0;
        bool deleted = false;
    };
    explicit RecordingScreen(Log* log) : m_log(log) {}
    ~RecordingScreen() override { m_log->deleted = true; }
    void Update(float dt) override { m_log->updates.push_back(dt); }
    void Render() override { ++m_log->renders; }
    void PreRender() override { ++m_log->preRenders; }
    std::string GetName() override { return "RecordingScreen"; }

private:
    Log* m_log;
};

class AppTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetAll();
        // As the game's entry point does.
        InstallCoreDrawing();
    }

    void TearDown() override {
        ShutdownScreens();
        DestroyDebugPane();
        InputReleaseKeyboard();
        InputReleaseMouse();
        StopNullRenderer();
        ResetAll();
        SetUserFolderOverride("");
    }

    void ResetAll() {
        FakeWindowReset();
        FakeClockReset();
        FakeInputReset();
        NullReset();
        ResetScreenStackState();
        InputClearTypedChars();
        SetUserFolderOverride(m_scratch.Path());
        SetDefaultSettings();
        g_AppRunning = true;
        g_AppActive = true;
        g_MainWindow = nullptr;
        g_AppInstance = nullptr;
    }

    // The per-user files, in host form.
    std::string SettingsFile() const { return HostPath(GetSettingsPath()); }
    std::string HistoryFile() const { return HostPath(GetUserFolder("Tarvels") + "\\dpane.history"); }

    static bool TraceHas(const std::string& line) {
        const auto& trace = FakeWindowTrace();
        return std::find(trace.begin(), trace.end(), line) != trace.end();
    }
    static int TraceCount(const std::string& line) {
        const auto& trace = FakeWindowTrace();
        return static_cast<int>(std::count(trace.begin(), trace.end(), line));
    }
    // Position of the first line starting with prefix; -1 when none.
    static int TraceIndex(const std::string& prefix) {
        const auto& trace = FakeWindowTrace();
        for (size_t i = 0; i < trace.size(); ++i) {
            if (trace[i].compare(0, prefix.size(), prefix) == 0) return static_cast<int>(i);
        }
        return -1;
    }

    ScratchDir m_scratch;
};
