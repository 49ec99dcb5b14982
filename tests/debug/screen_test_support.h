/*
 * Gives tests a screen that logs each call as "name.Event" and a fixture that owns the log.
 * Screens made by one fixture share one list, so a test can check the order of events across
 * several of them. SetUp starts the renderer before the console pane, and TearDown ends the
 * screens first and the renderer last.
 */
#pragma once
// A screen that writes what happens to it into a shared event list, and a
// fixture with a fresh screen stack and a console whose history lives in a
// scratch folder.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/debug/debug_pane.h"
#include "core/screens/screen.h"
#include "core/screens/screen_drawing.h"
#include "core/screens/screen_stack.h"
#include "core/sys/app_state.h"
#include "gfx_null/null_backend.h"
#include "recording_console_view.h"
#include "support/null_renderer_fixture.h"
#include "support/scratch_dir.h"

class MockScreen : public CScreen {
public:
    MockScreen(std::string name, std::vector<std::string>* events) : m_name(std::move(name)), m_events(events) {}
    // Even destruction writes to the list, so the list must outlive every screen that points to
    // it.
    ~MockScreen() override { Log("Delete"); }

    void Update(float dt) override {
        // The time step and the event are stored before the hook runs, so whatever the hook sets
        // off is listed after this update.
        updates.push_back(dt);
        Log("Update");
        if (onUpdate) onUpdate(this);
    }
    void Render() override {
        Log("Render");
        if (onRender) onRender();
    }
    void PreRender() override {
        Log("PreRender");
        if (onPreRender) onPreRender();
    }
    void Enter() override { Log("Enter"); }
    void Leave() override { Log("Leave"); }
    void OnDisplayChanged() override { Log("DisplayChanged"); }
    std::string GetName() override { return m_name; }

    std::vector<float> updates;
    std::function<void(MockScreen*)> onUpdate;
    std::function<void()> onRender;
    std::function<void()> onPreRender;

private:
    void Log(const std::string& what) { m_events->push_back(m_name + "." + what); }

    std::string m_name;
    std::vector<std::string>* m_events;
};

class ScreenStackTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A failure here leaves SetUp at once; gtest then skips the test body but still calls
        // TearDown.
        ASSERT_TRUE(StartNullRenderer());
        // Core alone: a console view that only records, no frame-rate label.
        SetDebugConsoleViewMaker(RecordingConsoleView::Make);
        SetScreenDrawing(nullptr);
        ResetScreenStackState();
        CreateDebugPane(m_scratch.File("dpane.history"));
        g_AppRunning = true;
    }
    void TearDown() override {
        // The fixture's members are still alive here, so events logged during shutdown have a list
        // to go to.
        ShutdownScreens();
        ResetScreenStackState();
        DestroyDebugPane();
        StopNullRenderer();
    }

    // The fixture keeps no pointer to the new screen, so the test must see that it gets deleted.
    MockScreen* NewScreen(const std::string& name) { return new MockScreen(name, &events); }
    DebugPane* Pane() { return g_DebugPane.load(); }
    void SetState(DebugState state, bool on) { Pane()->SetState(state, on); }

    std::vector<std::string> events;

private:
    ScratchDir m_scratch;
};
