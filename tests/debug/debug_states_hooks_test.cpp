/*
 * Checks the two tables that other code shares with the console, the on/off states and the named
 * hooks, and the log that failed lookups write to. States are read through free functions that
 * answer "on" while no console exists, so callers need not test for one. Hooks are registered
 * through static functions and turned into text by the console: a pointer hook reads its variable
 * when the text is asked for, a value hook keeps what was last published. The fixture provides a
 * fresh console with a history file of its own.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/debug/debug_pane.h"
#include "gfx_null/null_backend.h"
#include "support/scratch_dir.h"

namespace {

class DebugPaneTest : public ::testing::Test {
protected:
    void SetUp() override {
        NullReset();
        CreateDebugPane(m_scratch.File("dpane.history"));
        pane = g_DebugPane.load();
        ASSERT_NE(pane, nullptr);
    }
    void TearDown() override {
        // One test has already destroyed its console when this runs, so the call must accept that
        // there is none.
        DestroyDebugPane();
        NullReset();
    }

    DebugPane* pane = nullptr;

private:
    ScratchDir m_scratch;
};

TEST(DebugStates, WithoutAConsoleEveryStateCountsAsOn) {
    // The test is about having no console, so it stops at once if an earlier test left one behind.
    ASSERT_EQ(g_DebugPane.load(), nullptr);
    // Casting the counter assumes that the DebugState values run from 0 without gaps.
    for (int i = 0; i < kDebugStateCount; ++i) {
        EXPECT_TRUE(DebugStateOn(static_cast<DebugState>(i))) << i;
    }
    // A console starts with this state off, so "on" here can only come from the rule for a missing
    // console. The unknown name below is on for the same reason; with a console it would be off.
    EXPECT_TRUE(DebugStateOn("unkillable"));
    EXPECT_TRUE(DebugStateOn("no such state"));
    // Hook registration is harmless without a console.
    DebugPane::SetHookInt(3, "count");
    DebugPane::SetHookVector3(Vector3{1, 2, 3}, "campos");
    EXPECT_EQ(g_DebugPane.load(), nullptr);
}

TEST_F(DebugPaneTest, StatesStartWithTheirInitialValues) {
    struct Case {
        DebugState state;
        const char* name;
        bool initial;
    };
    const Case cases[] = {
        {DebugState::Time, "time", true},
        {DebugState::DebugCam, "debugcam", false},
        {DebugState::Ai, "ai", true},
        {DebugState::Sound, "sound", true},
        {DebugState::Synth, "synth", true},
        {DebugState::Fast, "fast", false},
        {DebugState::Slow, "slow", false},
        {DebugState::Wireframe, "wireframe", false},
        {DebugState::DebugTerrain, "debugterrain", false},
        {DebugState::Draw, "draw", true},
        {DebugState::Update, "update", true},
        {DebugState::Sphere, "sphere", false},
        {DebugState::Box, "box", false},
        {DebugState::Quad, "quad", false},
        {DebugState::DrawUi, "drawui", true},
        {DebugState::Unkillable, "unkillable", false},
        {DebugState::Culling, "culling", true},
        {DebugState::ShadowVolumes, "shadowvolumes", false},
        {DebugState::MenuLayout, "menulayout", false},
    };
    // A new state needs a row in the table, or this count fails.
    ASSERT_EQ(sizeof cases / sizeof cases[0], static_cast<size_t>(kDebugStateCount));
    for (const Case& c : cases) {
        EXPECT_STREQ(DebugStateName(c.state), c.name);
        EXPECT_EQ(DebugStateOn(c.state), c.initial) << c.name;
        EXPECT_EQ(DebugStateOn(c.name), c.initial) << c.name;
        // FindState gives access to the flag itself, not to a copy of its value, and null for a
        // name it doesn't know.
        std::atomic<bool>* found = pane->FindState(c.name);
        ASSERT_NE(found, nullptr) << c.name;
        EXPECT_EQ(found->load(), c.initial) << c.name;
    }
    // Asking for an unknown name answers false and leaves the log empty, whereas FindState logs
    // its failures. Code that asks each frame therefore can't flood the log.
    EXPECT_FALSE(DebugStateOn("no such state"));
    EXPECT_TRUE(pane->GetLogLines().empty());
}

TEST_F(DebugPaneTest, StateNamesIgnoreCaseAndUnknownNamesAreLogged) {
    EXPECT_EQ(pane->FindState("CULLING"), pane->FindState("culling"));
    // The addresses are compared, not the values: finding a state by name and by enum value must
    // lead to the same flag.
    EXPECT_EQ(pane->FindState("DrawUI"), &DebugStateValue(DebugState::DrawUi));
    // One letter too few and one too many: a name has to match in full, not just at its start.
    EXPECT_EQ(pane->FindState("cullin"), nullptr);
    EXPECT_EQ(pane->FindState("cullingg"), nullptr);
    const std::vector<DebugLogLine> log = pane->GetLogLines();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].text, "State not found: cullin");
    EXPECT_TRUE(log[0].hasColour);
    EXPECT_EQ(log[0].colour, 0xFFFF7F7Fu);  // light red, Direct3D order
    EXPECT_EQ(log[1].text, "State not found: cullingg");
}

TEST_F(DebugPaneTest, ANewConsoleResetsTheStates) {
    pane->SetState(DebugState::Fast, true);
    pane->SetState(DebugState::Draw, false);
    DestroyDebugPane();
    EXPECT_TRUE(DebugStateOn(DebugState::Draw));  // no console: on
    ScratchDir scratch;
    CreateDebugPane(scratch.File("dpane.history"));
    // This needs the second console. While there was none, both states would have read as on,
    // whatever had been set before.
    EXPECT_FALSE(DebugStateOn(DebugState::Fast));
    EXPECT_TRUE(DebugStateOn(DebugState::Draw));
    // Done here and not left to TearDown, because the local scratch folder is gone by then and
    // destroying the console writes the history into it.
    DestroyDebugPane();
}

TEST_F(DebugPaneTest, HookTextsByType) {
    // Pointer hooks keep the addresses of these variables, so the variables must live for as long
    // as the texts are read.
    bool flag = true;
    int count = -42;
    float ratio = 0.5f;
    Vector3 position{1.0f, -2.5f, 3.25f};
    Vector4 colour{0.0f, 0.25f, 1.0f, -1.0f};
    DebugPane::HookBool(&flag, "hb");
    DebugPane::SetHookBool(false, "vb");
    DebugPane::HookInt(&count, "hi");
    DebugPane::SetHookInt(7, "vi");
    DebugPane::HookFloat(&ratio, "hf");
    DebugPane::SetHookFloat(1.0f / 3.0f, "vf");
    DebugPane::HookVector3(&position, "hv3");
    DebugPane::SetHookVector3(Vector3{0.0f, 1.0f, -1.0f}, "vv3");
    DebugPane::HookVector4(&colour, "hv4");
    DebugPane::SetHookVector4(Vector4{1.0f, 2.0f, 3.0f, 4.0f}, "vv4");

    struct Expected {
        const char* name;
        int type;
        const char* text;
    };
    // Type numbers come in pairs, an even one for the pointer hook and the next odd one for the
    // value hook: 2 and 3 for int, 6 and 7 for Vector3. Floats have six decimals, so a third reads
    // 0.333333.
    const Expected expected[] = {
        {"hb", 0, "true"},
        {"vb", 1, "false"},
        {"hi", 2, "-42"},
        {"vi", 3, "7"},
        {"hf", 4, "0.500000"},
        {"vf", 5, "0.333333"},
        {"hv3", 6, "(1.000000, -2.500000, 3.250000)"},
        {"vv3", 7, "(0.000000, 1.000000, -1.000000)"},
        {"hv4", 8, "(0.000000, 0.250000, 1.000000, -1.000000)"},
        {"vv4", 9, "(1.000000, 2.000000, 3.000000, 4.000000)"},
    };
    const std::vector<DebugHook> hooks = pane->GetHooks();
    // The loop runs over the hooks and indexes the table with the same number, so a longer list
    // must stop the test here. Both are in order of registration.
    ASSERT_EQ(hooks.size(), 10u);
    for (size_t i = 0; i < hooks.size(); ++i) {
        EXPECT_EQ(hooks[i].name, expected[i].name);
        EXPECT_EQ(hooks[i].type, expected[i].type) << expected[i].name;
        EXPECT_FALSE(hooks[i].shown);
        EXPECT_EQ(pane->GetHookText(hooks[i]), expected[i].text) << expected[i].name;
    }
    EXPECT_EQ(pane->GetHookNames(), "hb, vb, hi, vi, hf, vf, hv3, vv3, hv4, vv4");

    // Pointer hooks show the variable's value at the moment of reading.
    flag = false;
    count = 12;
    position.x = 9.0f;
    const std::vector<DebugHook> again = pane->GetHooks();
    // Indexes 0, 2 and 6 are hb, hi and hv3, the pointer hooks whose variables were just changed.
    // None was registered again.
    EXPECT_EQ(pane->GetHookText(again[0]), "false");
    EXPECT_EQ(pane->GetHookText(again[2]), "12");
    EXPECT_EQ(pane->GetHookText(again[6]), "(9.000000, -2.500000, 3.250000)");
}

TEST_F(DebugPaneTest, HookFailuresHaveTheirTexts) {
    EXPECT_EQ(pane->GetHookNames(), "");
    DebugHook bad;
    bad.name = "weird";
    // Valid types are 0 to 9, so 10 and -1 lie just outside either end. The hook is never
    // registered; the text is made from the object passed in.
    bad.type = 10;
    EXPECT_EQ(pane->GetHookText(bad), "erm... oops?  bad type for hook: weird");
    bad.type = -1;
    EXPECT_EQ(pane->GetHookText(bad), "erm... oops?  bad type for hook: weird");
    // Registering a null pointer is accepted. It shows when the text is made, which then is a
    // fixed message instead of a value.
    DebugPane::HookInt(nullptr, "nothing");
    EXPECT_EQ(pane->GetHookText(pane->GetHooks().at(0)), "(CRASH trying to evaluate)");
    // Huge floats fit their text.
    DebugPane::SetHookFloat(-3.4028235e38f, "huge");
    // A minus sign, 39 digits, the point and six decimals make 47 characters.
    EXPECT_EQ(pane->GetHookText(pane->GetHooks().at(1)).size(), 47u);
}

TEST_F(DebugPaneTest, ReRegisteringAHookKeepsItsPlaceAndShownFlag) {
    DebugPane::SetHookInt(1, "a");
    DebugPane::SetHookInt(2, "b");
    pane->SetHookShown("a", true);
    // The same name with another type replaces type and value in place, so the list stays at two
    // entries, with "a" first and still shown.
    DebugPane::SetHookVector3(Vector3{1, 2, 3}, "a");
    std::vector<DebugHook> hooks = pane->GetHooks();
    ASSERT_EQ(hooks.size(), 2u);
    EXPECT_EQ(hooks[0].name, "a");
    EXPECT_EQ(hooks[0].type, kDebugHookVector3);
    EXPECT_TRUE(hooks[0].shown);
    EXPECT_EQ(pane->GetHookText(hooks[0]), "(1.000000, 2.000000, 3.000000)");
    // Hook names match exactly: "A" is another hook.
    DebugPane::SetHookInt(5, "A");
    EXPECT_EQ(pane->GetHookNames(), "a, b, A");
    pane->SetHookShown("B", true);
    // The vector is a snapshot, so it is fetched again to see whether "B" has touched "b". It has
    // not: the name is reported as unknown.
    hooks = pane->GetHooks();
    EXPECT_FALSE(hooks[1].shown);
    const std::vector<DebugLogLine> log = pane->GetLogLines();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].text, "Hook name not found: B");
    EXPECT_EQ(log[0].colour, DebugPane::LightRed());
}

TEST_F(DebugPaneTest, ShownHooksMakeTheDrawnLines) {
    DebugPane::SetHookInt(3, "soldiercount");
    DebugPane::SetHookFloat(0.25f, "timeofday");
    DebugPane::SetHookVector3(Vector3{1, 2, 3}, "campos");
    EXPECT_TRUE(pane->GetShownHookLines().empty());
    pane->SetHookShown("campos", true);
    pane->SetHookShown("soldiercount", true);
    // Lines follow the order of registration, not the order of showing: campos was shown first but
    // comes second. The hook timeofday is left out because it was not shown.
    EXPECT_EQ(pane->GetShownHookLines(),
              (std::vector<std::string>{"soldiercount: 3", "campos: (1.000000, 2.000000, 3.000000)"}));
    // A value hook keeps the last value published.
    DebugPane::SetHookInt(4, "soldiercount");
    EXPECT_EQ(pane->GetShownHookLines().at(0), "soldiercount: 4");
}

TEST_F(DebugPaneTest, LogColoursFollowTheBackEndByteOrder) {
    EXPECT_EQ(DebugPane::LightRed(), 0xFFFF7F7Fu);
    EXPECT_EQ(DebugPane::CommandBlue(), 0xFF4C4CCCu);
    // Red and blue change places while alpha stays on top, so FF FF 7F 7F becomes FF 7F 7F FF. The
    // colours are worked out on each call, so the switch takes effect at once.
    NullSetPackedColorIsArgb(false);
    EXPECT_EQ(DebugPane::LightRed(), 0xFF7F7FFFu);
    EXPECT_EQ(DebugPane::CommandBlue(), 0xFFCC4C4Cu);
}

TEST_F(DebugPaneTest, LogKeepsTheLast35Lines) {
    for (int i = 0; i < 40; ++i) pane->AddLogLine("line " + std::to_string(i));
    const std::vector<DebugLogLine> log = pane->GetLogLines();
    ASSERT_EQ(log.size(), 35u);
    EXPECT_EQ(log.front().text, "line 5");
    EXPECT_EQ(log.back().text, "line 39");
    EXPECT_FALSE(log.back().hasColour);
}

TEST_F(DebugPaneTest, CreateKeepsAnExistingConsole) {
    ScratchDir other;
    // The second call, and its other path, must change nothing. Pointers to the first console stay
    // valid.
    CreateDebugPane(other.File("dpane.history"));
    EXPECT_EQ(g_DebugPane.load(), pane);
}

}  // namespace
