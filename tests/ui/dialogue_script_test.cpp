// Dialogue scripts: reading entry lines (good and damaged), filling and
// replacing the world's queue, lines queued by the mission prompts, the
// picture codes a file may use, and the four shipped scripts.
#include <fstream>
#include <string>
#include <vector>

#include "core/helpers/data_text.h"
#include "ui_test_support.h"
#include "world/dialogue_queue.h"
#include "world/dialogue_script.h"

namespace {

using DialogueScriptTest = UiTest;

// A case pairs a script's text with the expected return value and the lines expected to be
// collected. The two are checked separately, because a damaged script returns false and can still
// yield lines.
struct ReadCase {
    const char* name;
    const char* text;
    bool good;
    std::vector<DialogueScriptLine> lines;
};

// The size check comes first so that b[i] stays in range. Durations are compared exactly, which
// works because the expected values, such as 2.5 and 100, have exact float forms.
bool SameLines(const std::vector<DialogueScriptLine>& a, const std::vector<DialogueScriptLine>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].duration != b[i].duration || a[i].format != b[i].format || a[i].arguments != b[i].arguments)
            return false;
    return true;
}

TEST_F(DialogueScriptTest, ReadsEntryLines) {
    // The first line's second word is the entry count and the second line is a heading whose
    // wording does not matter. A count of zero or less is a good, empty script, even with an entry
    // following. A count larger than the entries present returns false but keeps what was read:
    // "dialogue 3" with one entry gives that one line.
    const ReadCase cases[] = {
        {"three lines",
         "dialogue 3\nduration speaker mood text args\n"
         "4.0 Z n \"Welcome to the front, soldier.\"\n"
         "5.0 Z n \"Enemies are marked in %cgreen%c.\" -16711936\n"
         "100 Z n \"Press any key to begin.\"\n",
         true,
         {{4.0f, "Welcome to the front, soldier.", ""},
          {5.0f, "Enemies are marked in %cgreen%c.", "-16711936"},
          {100.0f, "Press any key to begin.", ""}}},
        {"tabs, CR LF and a quote as separator", "dialogue\t1\r\nhead\r\n2.5\tA\tb\"Go now\"  7 8 \r\n", true,
         {{2.5f, "Go now", "7 8"}}},
        {"zero count", "dialogue 0\nhead\n1 a b \"never read\"\n", true, {}},
        {"negative count", "dialogue -4\nhead\n", true, {}},
        {"count beyond the lines", "dialogue 3\nhead\n1 a b \"one\"\n", false, {{1.0f, "one", ""}}},
        {"no count", "dialogue\nhead\n", false, {}},
        {"empty file", "", false, {}},
        {"bad line skipped, others kept",
         "d 4\nh\nfast a b \"x\"\n2 a \"missing word\"\n3 a b \"no closing quote\n4 a b \"kept\" 1\n", false,
         {{4.0f, "kept", "1"}}},
        {"quoted skipped word", "d 1\nh\n1 \"a\" b \"text\"\n", false, {}},
        {"empty text", "d 1\nh\n1 a b \"\"\n", true, {{1.0f, "", ""}}},
    };
    for (const ReadCase& c : cases) {
        DataTextReader in(c.name, c.text);
        std::vector<DialogueScriptLine> lines;
        EXPECT_EQ(c.good, ReadDialogueScript(in, &lines)) << c.name;
        EXPECT_TRUE(SameLines(c.lines, lines)) << c.name << ": " << lines.size() << " lines";
    }
}

// A refused picture must lose both its %t and its argument, or the codes after it would take the
// wrong values. In "%c%t%c %i" with "-1 ..\..\secret.png 5", the opening %c takes -1, %t takes the
// path, the closing %c takes nothing and %i takes 5, so "-1 5" must remain.
TEST_F(DialogueScriptTest, PicturesOnlyFromTheInterfaceFolder) {
    struct Case {
        const char* format;
        const char* arguments;
        const char* wantFormat;
        const char* wantArguments;
    };
    // The fourth case begins with the allowed folder but climbs out of it through "..", so
    // matching the start of the path is not enough. Only its first %t goes; the second keeps its
    // own picture.
    const Case cases[] = {
        {"%t sir", "data\\ui\\avatar.png", "%t sir", "data\\ui\\avatar.png"},
        {"%c%t%c %i", "-1 ..\\..\\secret.png 5", "%c%c %i", "-1 5"},
        {"%t", "C:\\Windows\\x.png", "", ""},
        {"%t%t", "data\\ui\\..\\..\\x.png data\\ui\\gl.png", "%t", "data\\ui\\gl.png"},
        {"%t", "data\\menu\\button.png", "", ""},
        {"%u%t", "data\\ui\\mg.png", "%u%t", "data\\ui\\mg.png"},  // %u takes nothing
        {"no codes", "left alone", "no codes", "left alone"},
    };
    for (const Case& c : cases) {
        // The call edits both strings in place, so each case works on copies.
        std::string format = c.format, arguments = c.arguments;
        RestrictDialogueImages(&format, &arguments);
        EXPECT_EQ(c.wantFormat, format) << c.format << " / " << c.arguments;
        EXPECT_EQ(c.wantArguments, arguments) << c.format << " / " << c.arguments;
    }
}

class DialogueQueueFillTest : public DialogueScriptTest {
protected:
    // Binary mode keeps the line ends exactly as given. The stream is a temporary, so the file is
    // closed before the path is returned and can be read at once.
    std::string Write(const std::string& name, const std::string& text) {
        const std::string path = m_scratch.Path() + "/" + name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    ScratchDir m_scratch;
};

TEST_F(DialogueQueueFillTest, ScriptLinesShowForTheirTime) {
    const std::string path = Write("two.txt", "d 2\nh\n2 a b \"First\"\n3 a b \"Second\"\n");
    DialogueQueue queue;
    ASSERT_TRUE(LoadDialogueScript(queue, path));
    EXPECT_FALSE(queue.IsActive()) << "loading does not start the queue";
    queue.Start();
    struct Step {
        float dt;
        const char* line;  // null: the queue has ended
    };
    // The first line lasts 2 s: after 1.0 + 0.99 = 1.99 s it still shows, and 0.02 s more brings
    // the second. That one lasts 3 s, is still up after 2.9 + 0.09 s, and the last step ends the
    // queue.
    const Step steps[] = {{1.0f, "First"},  {0.99f, "First"},  {0.02f, "Second"}, {2.9f, "Second"},
                          {0.09f, "Second"}, {0.02f, nullptr}};
    for (const Step& s : steps) {
        queue.Update(s.dt);
        const DialogueEntry* current = queue.GetCurrentLine();
        if (!s.line) {
            EXPECT_EQ(nullptr, current);
            EXPECT_FALSE(queue.IsActive());
            // An ended queue has no current line, so the checks below must not run on it.
            continue;
        }
        ASSERT_NE(nullptr, current);
        EXPECT_EQ(s.line, current->line.GetFormat());
        // The script's speaker and mood words here are just "a" and "b", yet each line gets this
        // same speaker and picture.
        EXPECT_EQ("Zuraruzov", current->speaker);
        EXPECT_EQ("data\\ui\\avatar.png", current->image);
        EXPECT_FLOAT_EQ(420.0f, current->line.GetWidth());
        EXPECT_EQ(24, current->line.GetDefaultSize());
    }
}

TEST_F(DialogueQueueFillTest, LoadingReplacesAndMissingFileKeeps) {
    DialogueQueue queue;
    QueueDialogueLine(queue, 2.0f, "Nice Kill Soldier.", nullptr);
    ASSERT_TRUE(queue.IsActive());
    // A file that cannot be opened leaves the queued line in place and still running.
    EXPECT_FALSE(LoadDialogueScript(queue, m_scratch.Path() + "/none.txt"));
    EXPECT_EQ(1u, queue.GetLines().size());
    EXPECT_TRUE(queue.IsActive());

    const std::string path = Write("wait.txt", "d 2\nh\n100 a b \"Press a key\"\n1 a b \"%i left\" 3\n");
    ASSERT_TRUE(LoadDialogueScript(queue, path));
    ASSERT_EQ(2u, queue.GetLines().size());
    EXPECT_FALSE(queue.IsActive()) << "a load empties and stops the queue";
    EXPECT_EQ(std::vector<int>{3}, queue.GetLines().back().line.GetIntegers());
    queue.Start();
    queue.Update(60.0f);
    EXPECT_TRUE(queue.IsWaitingForKey()) << "a line over 99 s waits";
    // Running out the time stands in for the player's key press; the next small update then moves
    // on to the second line.
    queue.SetTimeLeft(0.0f);
    queue.Update(0.01f);
    ASSERT_NE(nullptr, queue.GetCurrentLine());
    EXPECT_EQ("%i left", queue.GetCurrentLine()->line.GetFormat());

    // A damaged script still replaces the queue with its good lines.
    const std::string bad = Write("bad.txt", "d 3\nh\nx a b \"bad\"\n1 a b \"good\"\n");
    // Unlike ReadDialogueScript, which returns false for a damaged script, loading succeeds here
    // with the one good line.
    ASSERT_TRUE(LoadDialogueScript(queue, bad));
    ASSERT_EQ(1u, queue.GetLines().size());
    EXPECT_EQ("good", queue.GetLines().front().line.GetFormat());
}

TEST_F(DialogueQueueFillTest, PromptsQueueBehindRunningLines) {
    DialogueQueue queue;
    QueueDialogueLine(queue, 2.0f, "Nice Kill Soldier.", nullptr);
    EXPECT_TRUE(queue.IsActive()) << "an idle queue starts";
    queue.Update(1.0f);
    QueueDialogueLine(queue, 4.0f, "Pick up the pieces to create new soldiers.", "");
    // Null text is queued as an empty line that still takes its turn, and null arguments are
    // accepted like empty ones.
    QueueDialogueLine(queue, 3.0f, nullptr, nullptr);
    ASSERT_EQ(3u, queue.GetLines().size());
    EXPECT_EQ("Nice Kill Soldier.", queue.GetCurrentLine()->line.GetFormat());
    EXPECT_NEAR(1.0f, queue.GetTimeLeft(), 1e-5f) << "queuing does not restart the current line";
    // 1 s of the first line was left, so 1.01 s passes its end; 4.01 s does the same for the 4 s
    // line after it.
    queue.Update(1.01f);
    EXPECT_EQ("Pick up the pieces to create new soldiers.", queue.GetCurrentLine()->line.GetFormat());
    queue.Update(4.01f);
    EXPECT_EQ("", queue.GetCurrentLine()->line.GetFormat());
}

TEST_F(DialogueScriptTest, ShippedScriptsReadWhole) {
    for (const char* name : {"dialogue01", "dialogue02", "dialogue03", "dialogue04"}) {
        const std::string path = std::string("data\\dialogue\\") + name + ".txt";
        DataTextReader in;
        ASSERT_TRUE(in.Open(path)) << path;
        std::vector<DialogueScriptLine> lines;
        EXPECT_TRUE(ReadDialogueScript(in, &lines)) << path;
        EXPECT_GE(lines.size(), 4u) << path;
        int waiting = 0;
        for (const DialogueScriptLine& line : lines) {
            EXPECT_GT(line.duration, 2.0f) << path << ": " << line.format;
            EXPECT_FALSE(line.format.empty()) << path;
            if (line.duration > kDialogueWaitForKey) ++waiting;
            // Colour spans open and close, one colour each.
            size_t codes = 0;
            // Searching on from p + 2 steps past the code just found, so each %c counts once.
            for (size_t p = line.format.find("%c"); p != std::string::npos; p = line.format.find("%c", p + 2))
                ++codes;
            EXPECT_EQ(0u, codes % 2) << path << ": " << line.format;
            // This allows at most one coloured span per line, and arguments exactly when there is
            // one: "%cgreen%c" has two codes, 2 / 2 = 1, and needs its colour value. A second span
            // would fail even with two colours given.
            EXPECT_EQ(codes / 2, line.arguments.empty() ? 0u : 1u) << path << ": " << line.format;
        }
        EXPECT_EQ(1, waiting) << path << ": one line waits for the player";
        DialogueQueue queue;
        ASSERT_TRUE(LoadDialogueScript(queue, path));
        // Equal counts show that loading drops none of the lines the reader found.
        EXPECT_EQ(lines.size(), queue.GetLines().size());
    }
}

}  // namespace
