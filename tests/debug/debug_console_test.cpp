/*
 * Drives the debug console through command lines, typed characters and its history file, and
 * checks the log text, colours and states that result. The fixture puts a fresh console over a
 * history file in a scratch folder; its Run helper executes one line and hands back what was
 * logged after the echo. The DebugHistory tests do without the fixture, because they destroy and
 * recreate the console to see what is written and what is read back. The console is a single
 * global, so a test has to destroy the one it made before another test starts.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/debug/debug_pane.h"
#include "core/settings/user_folder.h"
#include "gfx_null/null_backend.h"
#include "platform/files.h"
#include "support/scratch_dir.h"

namespace {

// Help for enable, disable and check ends with this line, so adding, renaming or reordering a
// state changes three expected results at once. The two leading blanks are part of the comparison.
const char* const kValidStates =
    "  valid states:  time, debugcam, ai, sound, synth, fast, slow, wireframe, debugterrain, draw, "
    "update, sphere, box, quad, drawui, unkillable, culling, shadowvolumes, menulayout";

// The scratch folder is a member, so it is made before SetUp and removed after TearDown. It
// therefore still exists when DestroyDebugPane writes the history into it.
class DebugConsoleTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The null back end is reset before the console is built and again after it is destroyed,
        // so no console lives across a reset.
        NullReset();
        CreateDebugPane(HistoryPath());
        pane = g_DebugPane.load();
        // A fatal failure in SetUp makes googletest skip the test body, so no test goes on to
        // dereference a null pane.
        ASSERT_NE(pane, nullptr);
    }
    void TearDown() override {
        DestroyDebugPane();
        NullReset();
    }

    std::string HistoryPath() const { return m_scratch.File("dpane.history"); }

    // Runs a command line and returns the log lines it wrote after its own
    // echo, which is checked here.
    std::vector<std::string> Run(const std::string& line) {
        // The running total is used, not the size of the log, because the log keeps just its last
        // 35 lines. Once it is full its size stops growing, and the long command table below does
        // fill it.
        const long before = pane->GetLogLinesWritten();
        pane->SetInputLine(line);
        pane->ExecuteCommand();
        EXPECT_EQ(pane->GetInputLine(), "");
        const long added = pane->GetLogLinesWritten() - before;
        const std::vector<DebugLogLine> log = pane->GetLogLines();
        std::vector<std::string> written;
        EXPECT_GE(added, 1);
        // The echo is counted in added, so a command that prints two lines gives 3; with 35 lines
        // in the log the echo is then at 32 and the answers at 33 and 34. Without this guard, 0
        // would index one past the end and a number above the log's size would wrap round in the
        // unsigned subtraction.
        if (added < 1 || added > static_cast<long>(log.size())) return written;
        const size_t echo = log.size() - static_cast<size_t>(added);
        EXPECT_EQ(log[echo].text, line);
        EXPECT_EQ(log[echo].colour, DebugPane::CommandBlue());
        for (size_t i = echo + 1; i < log.size(); ++i) written.push_back(log[i].text);
        return written;
    }
    // Needs a line in the log, since back() on an empty vector is undefined. A Run beforehand
    // leaves at least its echo there.
    DebugLogLine LastLogLine() { return pane->GetLogLines().back(); }

    // Borrowed from g_DebugPane, not owned: DestroyDebugPane in TearDown ends its life.
    DebugPane* pane = nullptr;

private:
    ScratchDir m_scratch;
};

using Lines = std::vector<std::string>;

// The history is a text file: Windows ends its lines with CR LF.
#ifdef _WIN32
const char* const kLineBreak = "\r\n";
#else
// Needed where a test compares the raw content of the file. Tests that read the history back
// through a console don't depend on it, as reading drops carriage returns at the end of a line.
const char* const kLineBreak = "\n";
#endif

// One console runs the whole table in order. No row switches a state or registers a hook with
// success, which is why draw stays enabled, fast stays disabled and the list of current hooks
// stays empty down to the last row.
TEST_F(DebugConsoleTest, CommandsAndTheirMessages) {
    struct Case {
        const char* line;
        // The lines after the echo. An empty list means that the line was taken without a message,
        // and a text with line feeds inside it, such as the one for "help", is still one entry.
        Lines expected;
    };
    // Command words, help targets and thingy names must match in case ("ENABLE", "help Me" and
    // "Pools" fail), while state names need not ("check DRAW" works). A command that lacks its
    // second word asks for it by kind: state, hook or thingy.
    const Case cases[] = {
        {"enable", {"Need a state name for enable."}},
        {"disable", {"Need a state name for disable."}},
        {"check", {"Need a state name for check."}},
        {"show", {"Need a hook name for show."}},
        {"hide", {"Need a hook name for hide."}},
        {"reload", {"Need a thingy name for reload."}},
        {"check fast", {"disabled"}},
        {"check draw", {"enabled"}},
        {"check DRAW", {"enabled"}},
        {"check nothing", {"State not found: nothing"}},
        {"enable nothing", {"State not found: nothing"}},
        {"ENABLE draw", {"Unknown Command"}},
        {"bogus", {"Unknown Command"}},
        {"bogus with words", {"Unknown Command"}},
        {"options", {}},
        {"options graphics", {}},
        {"", {}},
        {"   \t ", {}},
        {"show playerpos", {"Hook name not found: playerpos"}},
        {"hide playerpos", {"Hook name not found: playerpos"}},
        {"reload shaders", {"shaders thingy not available in Release."}},
        {"reload pools", {}},
        {"reload asyncpools", {}},
        {"reload Pools", {"Thingy name not found: Pools"}},
        {"help", {"Commands:\n  help [command]\n  enable [state]\n  disable [state]\n  check [state]\n"
                  "  show [hook]\n  hide [hook]\n  reload [thingy]\n  options"}},
        {"help enable", {"Enables a state.", kValidStates}},
        {"help disable", {"Disables a state.", kValidStates}},
        {"help check", {"Checks if a state is enabled or disabled.", kValidStates}},
        {"help show", {"Shows the value of a hooked variable in real-time.", "  current hooks:  "}},
        {"help hide", {"Hides a shown hooked variable.", "  current hooks:  "}},
        {"help reload",
         {"Reloads all CURRENTLY loaded instances of a thingy.\n", "  valid thingies:  shaders pools asyncpools"}},
        {"help help", {"You need help..."}},
        {"help me", {"I'm sorry... if your asking that to me though, you're beyond help."}},
        {"help Me", {"Unknown help target."}},
        {"help options", {"Unknown help target."}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Run(c.line), c.expected) << "command: \"" << c.line << "\"";
    }
}

// A name that can't be found is logged in light red, whereas an unknown command, a missing word
// and the help text have no colour of their own. Each command here writes a message, so the last
// line is that message and not the blue echo.
TEST_F(DebugConsoleTest, ErrorColours) {
    Run("check nothing");
    EXPECT_EQ(LastLogLine().colour, DebugPane::LightRed());
    Run("reload nothing");
    EXPECT_EQ(LastLogLine().colour, DebugPane::LightRed());
    Run("show nothing");
    EXPECT_EQ(LastLogLine().colour, DebugPane::LightRed());
    Run("bogus");
    EXPECT_FALSE(LastLogLine().hasColour);
    Run("enable");
    EXPECT_FALSE(LastLogLine().hasColour);
    Run("help");
    EXPECT_FALSE(LastLogLine().hasColour);
}

TEST_F(DebugConsoleTest, EnableAndDisableSwitchStatesByAnyCase) {
    EXPECT_EQ(Run("disable draw"), Lines{});
    // Asked through the free function, not through the console, to show that the command changes
    // the flag which other code reads.
    EXPECT_FALSE(DebugStateOn(DebugState::Draw));
    EXPECT_EQ(Run("enable DRAW"), Lines{});
    EXPECT_TRUE(DebugStateOn(DebugState::Draw));
    // Blanks, tabs and line feeds separate words; words after the second
    // are ignored.
    Run("enable\t\tfast  extra words\n");
    EXPECT_TRUE(DebugStateOn(DebugState::Fast));
    EXPECT_EQ(Run("check   Fast"), Lines{"enabled"});
    Run("disable fast");
    EXPECT_EQ(Run("check fast"), Lines{"disabled"});
}

// A hook can be shown once it is registered, so the same command fails first and succeeds later.
// The second hook is registered but not shown: it appears in the help list and not among the shown
// lines.
TEST_F(DebugConsoleTest, ShowAndHideAHook) {
    Vector3 playerPosition{1.0f, 2.0f, 3.0f};
    EXPECT_EQ(Run("show playerpos"), Lines{"Hook name not found: playerpos"});
    DebugPane::SetHookVector3(playerPosition, "playerpos");
    DebugPane::SetHookInt(9, "soldiercount");
    EXPECT_EQ(Run("show playerpos"), Lines{});
    EXPECT_EQ(pane->GetShownHookLines(), Lines{"playerpos: (1.000000, 2.000000, 3.000000)"});
    playerPosition.z = 4.0f;
    // Changing the variable is not enough. This kind of hook holds the value it was given, so the
    // line would still end in 3.000000 without publishing again.
    DebugPane::SetHookVector3(playerPosition, "playerpos");
    EXPECT_EQ(pane->GetShownHookLines(), Lines{"playerpos: (1.000000, 2.000000, 4.000000)"});
    // The parentheses around the list keep the preprocessor from splitting it at its comma into a
    // further macro argument.
    EXPECT_EQ(Run("help show"), (Lines{"Shows the value of a hooked variable in real-time.",
                                       "  current hooks:  playerpos, soldiercount"}));
    EXPECT_EQ(Run("hide playerpos"), Lines{});
    EXPECT_TRUE(pane->GetShownHookLines().empty());
}

// A line is recorded when it differs from the entry just before it. Six runs give four entries:
// the second "check fast" and the second empty line repeat their neighbour, but the last "help"
// has an empty line in between. An empty line counts here, although empty lines in a history file
// are skipped on reading.
TEST_F(DebugConsoleTest, HistoryRecordsEachNewLineOnce) {
    Run("check fast");
    Run("check fast");
    Run("help");
    Run("");
    Run("");
    Run("help");
    EXPECT_EQ(pane->GetHistory(), (Lines{"check fast", "help", "", "help"}));
    // The index equals the number of entries, which is one past the newest and the place where
    // browsing starts.
    EXPECT_EQ(pane->GetHistoryIndex(), 4);
}

// The line goes from "chexz" to "che" after two backspaces and then to "check fast". The two codes
// that follow must leave it as it is, or the command would not be recognised.
TEST_F(DebugConsoleTest, TypingEditsAndRunsTheInputLine) {
    for (char c : std::string("chexz")) pane->HandleTypedChar(static_cast<unsigned char>(c));
    pane->HandleTypedChar(0xFF);  // Backspace
    pane->HandleTypedChar(0xFF);
    for (char c : std::string("ck fast")) pane->HandleTypedChar(static_cast<unsigned char>(c));
    pane->HandleTypedChar(0x07);  // not printable, not an editing code
    pane->HandleTypedChar(0xF4);  // an editing code the console does not use
    EXPECT_EQ(pane->GetInputLine(), "check fast");
    pane->HandleTypedChar(0xFE);  // Enter
    EXPECT_EQ(pane->GetInputLine(), "");
    // Enter takes the same course as ExecuteCommand: the line is emptied and the answer logged.
    // The state fast is off in a new console.
    EXPECT_EQ(LastLogLine().text, "disabled");
    // Backspace on an empty line does nothing.
    pane->HandleTypedChar(0xFF);
    EXPECT_EQ(pane->GetInputLine(), "");
}

// The index is a cursor over entries 0 to 2, with 3 standing for the empty line past the newest.
// Up lowers it and stops at 0, down raises it and stops at 3, and the input line follows it.
TEST_F(DebugConsoleTest, UpAndDownBrowseTheHistory) {
    Run("one");
    Run("two");
    Run("three");
    const unsigned char up = 0xF7, down = 0xF6;
    pane->HandleTypedChar(down);  // at the newest end: empties the line
    EXPECT_EQ(pane->GetInputLine(), "");
    EXPECT_EQ(pane->GetHistoryIndex(), 3);
    pane->HandleTypedChar(up);
    EXPECT_EQ(pane->GetInputLine(), "three");
    // The cursor goes from 2 to 1 to 0, passing "two" on its way to "one".
    pane->HandleTypedChar(up);
    pane->HandleTypedChar(up);
    EXPECT_EQ(pane->GetInputLine(), "one");
    pane->HandleTypedChar(up);  // at the oldest: nothing
    EXPECT_EQ(pane->GetInputLine(), "one");
    EXPECT_EQ(pane->GetHistoryIndex(), 0);
    pane->HandleTypedChar(down);
    EXPECT_EQ(pane->GetInputLine(), "two");
    // From 1 the cursor goes to 2, which is "three", and then to 3, where the line is emptied.
    pane->HandleTypedChar(down);
    pane->HandleTypedChar(down);
    EXPECT_EQ(pane->GetInputLine(), "");
    EXPECT_EQ(pane->GetHistoryIndex(), 3);
    // A recalled line runs again and, repeating the last entry, is not
    // added twice.
    pane->HandleTypedChar(up);
    pane->HandleTypedChar(0xFE);
    EXPECT_EQ(pane->GetHistory().size(), 3u);
}

TEST(DebugHistory, LastFiftyCommandsSurviveARestart) {
    ScratchDir scratch;
    const std::string path = scratch.File("dpane.history");
    CreateDebugPane(path);
    DebugPane* pane = g_DebugPane.load();
    // The commands all differ, so none is dropped as a repeat. No such states exist, but a line is
    // recorded whether or not its command succeeds.
    for (int i = 0; i < 60; ++i) {
        pane->SetInputLine("check state" + std::to_string(i));
        pane->ExecuteCommand();
    }
    // Destroying the console writes the file, so the file is read after this. The pointer is dead
    // from here on and must be loaded again once the next console exists.
    DestroyDebugPane();

    std::string expected;
    // Of 60 commands the last 50 remain, numbers 10 to 59, oldest first and each with a line
    // break, the last one included.
    for (int i = 10; i < 60; ++i) expected += "check state" + std::to_string(i) + kLineBreak;
    EXPECT_EQ(ReadWholeFile(path), expected);

    CreateDebugPane(path);
    pane = g_DebugPane.load();
    ASSERT_EQ(pane->GetHistory().size(), 50u);
    EXPECT_EQ(pane->GetHistory().front(), "check state10");
    EXPECT_EQ(pane->GetHistory().back(), "check state59");
    EXPECT_EQ(pane->GetHistoryIndex(), 50);
    // After a restart the cursor stands past the newest entry, at 50, so a single Up brings back
    // the last command of the previous session.
    pane->HandleTypedChar(0xF7);
    EXPECT_EQ(pane->GetInputLine(), "check state59");
    DestroyDebugPane();
}

TEST(DebugHistory, ReadingSkipsEmptyLinesAndCarriageReturns) {
    ScratchDir scratch;
    const std::string path = scratch.File("dpane.history");
    // Six lines, of which the first, third and fourth are empty once the carriage return is gone.
    // The last has no line break and still counts, which leaves three entries.
    ASSERT_TRUE(WriteWholeFile(path, "\nhelp\r\n\r\n\nenable draw\nlast without break"));
    CreateDebugPane(path);
    EXPECT_EQ(g_DebugPane.load()->GetHistory(), (Lines{"help", "enable draw", "last without break"}));
    EXPECT_EQ(g_DebugPane.load()->GetHistoryIndex(), 3);
    DestroyDebugPane();
}

TEST(DebugHistory, ADamagedFileReadsBackAsItWasRead) {
    ScratchDir scratch;
    const std::string path = scratch.File("dpane.history");
    // Lines ending in more than one carriage return: each line comes back
    // without them, so what is written back reads the same.
    ASSERT_TRUE(WriteWholeFile(path, "help\r\r\nsay a\rb\r\n\r\r\n"));
    CreateDebugPane(path);
    EXPECT_EQ(g_DebugPane.load()->GetHistory(), (Lines{"help", "say a\rb"}));
    DestroyDebugPane();
    CreateDebugPane(path);
    EXPECT_EQ(g_DebugPane.load()->GetHistory(), (Lines{"help", "say a\rb"}));
    DestroyDebugPane();
}

TEST(DebugHistory, AFileTooLargeForAHistoryIsNotRead) {
    ScratchDir scratch;
    const std::string path = scratch.File("dpane.history");
    // That is 2,097,152 characters and a line break. The limit lies somewhere below this size; the
    // test doesn't fix its exact value.
    ASSERT_TRUE(WriteWholeFile(path, std::string(2u << 20, 'x') + "\n"));
    CreateDebugPane(path);
    EXPECT_TRUE(g_DebugPane.load()->GetHistory().empty());
    ASSERT_FALSE(g_DebugPane.load()->GetLogLines().empty());
    EXPECT_EQ(g_DebugPane.load()->GetLogLines().back().text, "The command history file is too large; it was not read.");
    DestroyDebugPane();
}

TEST(DebugHistory, MissingFileOrFolderIsNoError) {
    ScratchDir scratch;
    // Nothing here creates the folder, so both reading at the start and writing at the end find no
    // place for the file.
    const std::string path = scratch.File("missing-folder") + "/dpane.history";
    CreateDebugPane(path);
    EXPECT_TRUE(g_DebugPane.load()->GetHistory().empty());
    g_DebugPane.load()->SetInputLine("help");
    g_DebugPane.load()->ExecuteCommand();
    DestroyDebugPane();  // cannot write: skipped
    EXPECT_EQ(ReadWholeFile(path), "");
    // The global goes back to null even though the history could not be written.
    EXPECT_EQ(g_DebugPane.load(), nullptr);
}

TEST(DebugHistory, TheHistoryReadIsWrittenBackAndAnEmptyOneEmptiesTheFile) {
    ScratchDir scratch;
    const std::string path = scratch.File("dpane.history");
    ASSERT_TRUE(WriteWholeFile(path, "old\n"));
    // No command is run in between, so the write at the end doesn't depend on the history having
    // changed.
    CreateDebugPane(path);
    DestroyDebugPane();
    EXPECT_EQ(ReadWholeFile(path), std::string("old") + kLineBreak);
    ASSERT_TRUE(WriteWholeFile(path, ""));
    CreateDebugPane(path);
    DestroyDebugPane();
    // The second console begins with an empty file, and the "old" of the first one must not come
    // back: entries belong to a console and don't outlive it in memory.
    EXPECT_EQ(ReadWholeFile(path), "");
}

}  // namespace

namespace {

// Without a path the console chooses its own place. The override has to be set before the first
// console is created, so that the file lands in the scratch folder and not among the user's own
// documents.
TEST(DebugHistory, TheConsoleKeepsItsHistoryInThePerUserFolder) {
    ScratchDir documents;
    SetUserFolderOverride(documents.Path());
    CreateDebugPane();
    g_DebugPane.load()->SetInputLine("enable wireframe");
    g_DebugPane.load()->ExecuteCommand();
    DestroyDebugPane();
    const std::string file = documents.File("Tarvels") + PlatformPathSeparator() + "dpane.history";
    EXPECT_EQ(ReadWholeFile(file), std::string("enable wireframe") + kLineBreak);
    // A second console, again without a path, must find what the first one wrote, so reading and
    // writing agree on the place.
    CreateDebugPane();
    EXPECT_EQ(g_DebugPane.load()->GetHistory(), Lines{"enable wireframe"});
    DestroyDebugPane();
    SetUserFolderOverride("");
}

}  // namespace
