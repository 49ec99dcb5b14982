/*
 * Runs StateLines against files in a scratch directory and compares the whole file afterwards.
 * Report remembers the last value under each name and adds a "name: value" line when it differs,
 * while Write adds its text as a line of its own. The path handed to the constructor decides
 * whether the object is on.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "core/sys/state_lines.h"
#include "support/scratch_dir.h"

namespace {

using Reports = std::vector<std::pair<std::string, std::string>>;

// The reports are played in order, and file is the exact text they must leave behind.
struct ReportCase {
    const char* name;
    Reports reports;
    const char* file;
};

}  // namespace

TEST(StateLines, WritesALineOnlyWhenANamedValueChanges) {
    const ReportCase cases[] = {
        {"first value", {{"ammo", "30 : 30"}}, "ammo: 30 : 30\n"},
        {"repeat is silent", {{"ammo", "30 : 30"}, {"ammo", "30 : 30"}}, "ammo: 30 : 30\n"},
        {"change and back", {{"ammo", "30 : 30"}, {"ammo", "29 : 30"}, {"ammo", "30 : 30"}},
         "ammo: 30 : 30\nammo: 29 : 30\nammo: 30 : 30\n"},
        {"names apart", {{"health", "100"}, {"grenades", "100"}, {"health", "100"}}, "health: 100\ngrenades: 100\n"},
        {"empty value counts", {{"view", ""}, {"view", ""}, {"view", "first person"}}, "view: \nview: first person\n"},
    };
    for (const ReportCase& c : cases) {
        // A new object per case, so no remembered value silences the next case's first report.
        ScratchDir dir;
        StateLines lines(dir.File("state.txt"));
        ASSERT_TRUE(lines.IsOn());
        for (const auto& [name, value] : c.reports) lines.Report(name, value);
        // Read while lines is still alive, so each line has to reach the file without waiting for
        // the destructor.
        EXPECT_EQ(ReadWholeFile(dir.File("state.txt")), c.file) << c.name;
    }
}

TEST(StateLines, AppendsToWhatTheFileHolds) {
    ScratchDir dir;
    ASSERT_TRUE(WriteWholeFile(dir.File("state.txt"), "screen: CGame\n"));
    StateLines lines(dir.File("state.txt"));
    lines.Write("game over: winner side 1");
    lines.Report("mode", "ending");
    EXPECT_EQ(ReadWholeFile(dir.File("state.txt")), "screen: CGame\ngame over: winner side 1\nmode: ending\n");
}

TEST(StateLines, WithoutAPathNothingIsWritten) {
    ScratchDir dir;
    // With the scratch directory as working directory, a file made under some relative name would
    // show up in the is_empty check.
    ScopedWorkingDir inside(dir.Path());
    ASSERT_TRUE(inside.Active());
    StateLines lines("");
    EXPECT_FALSE(lines.IsOn());
    lines.Report("ammo", "30 : 30");
    lines.Write("game over: winner side 0");
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

TEST(StateLines, AnUnwritableFileIsNoFailure) {
    ScratchDir dir;
    StateLines lines(dir.File("missing-folder/state.txt"));
    lines.Report("ammo", "30 : 30");
    lines.Write("game over");
    EXPECT_EQ(ReadWholeFile(dir.File("missing-folder/state.txt")), "");
}
