/*
 * Finds named sections in line-based text and reads their entry counts. SeekSection puts the
 * stream at the start of the name line; ReadSectionCount then passes that line, the count line and
 * one more line, so the next read gives the first entry. The seek has to come first, because the
 * count is read relative to the name line.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "core/helpers/sections.h"
#include "support/scratch_dir.h"

namespace {

std::string NextLine(std::istream& in) {
    std::string line;
    std::getline(in, line);
    // Removes the carriage return a CRLF file leaves where text mode does not translate it. The
    // empty test comes first because back() needs at least one character.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

std::string SectionFile(const char* eol) {
    std::string text;
    const char* lines[] = {"header of the file", "Weapons", "Count\t3", "name\tdamage", "gun\t1", "rocket\t9",
                           "sword\t2", "Grenades", "Count 1", "name", "frag"};
    for (const char* line : lines) text += std::string(line) + eol;
    return text;
}

}  // namespace

TEST(Sections, SeekThenCountLeavesTheStreamAtTheFirstEntry) {
    for (const char* eol : {"\n", "\r\n"}) {
        SCOPED_TRACE(eol[0] == '\r' ? "CRLF" : "LF");
        ScratchDir dir;
        ASSERT_TRUE(WriteWholeFile(dir.File("stats.txt"), SectionFile(eol)));
        // Text mode: the way the data readers open their files.
        std::ifstream file(dir.File("stats.txt"));
        ASSERT_TRUE(SeekSection(file, "Weapons"));
        EXPECT_EQ(NextLine(file), "Weapons");  // at the start of the name line

        // The name line has just been consumed, so the section is sought again before its count is
        // read. Finding it again shows that a search is not limited to the text after the current
        // position.
        ASSERT_TRUE(SeekSection(file, "Weapons"));
        int count = -1;
        ReadSectionCount(file, &count);
        EXPECT_EQ(count, 3);
        EXPECT_EQ(NextLine(file), "gun\t1");

        ASSERT_TRUE(SeekSection(file, "Grenades"));
        ReadSectionCount(file, &count);
        EXPECT_EQ(count, 1);
        EXPECT_EQ(NextLine(file), "frag");
    }
}

TEST(Sections, FindsASectionAfterAFailedSearch) {
    std::istringstream file(SectionFile("\n"));
    // A search without a match reaches the end of the stream, and the later search works only if
    // that end state is cleared.
    EXPECT_FALSE(SeekSection(file, "Vehicles"));
    EXPECT_FALSE(SeekSection(file, "weapons"));  // case counts
    EXPECT_FALSE(SeekSection(file, "Weapon"));   // the whole line counts
    ASSERT_TRUE(SeekSection(file, "Grenades"));
    int count = 0;
    ReadSectionCount(file, &count);
    EXPECT_EQ(count, 1);
}

TEST(Sections, LongLinesDoNotBreakTheSearch) {
    const std::string longLine(3000, 'z');
    // The count has 42 digits, but the leading zeros add nothing and do not make it octal: the
    // result is 12, not 10.
    std::istringstream file(longLine + "\n" + longLine + "\nTarget\nlabel\t" + std::string(40, '0') + "12\nskip\nentry\n");
    ASSERT_TRUE(SeekSection(file, "Target"));
    int count = 0;
    ReadSectionCount(file, &count);
    EXPECT_EQ(count, 12);
    EXPECT_EQ(NextLine(file), "entry");
}

TEST(Sections, LastLineWithoutLineEnd) {
    // Reading the last line also meets the end of the stream, yet the line must count as found and
    // be readable again.
    std::istringstream file("a\nb\nEnd");
    ASSERT_TRUE(SeekSection(file, "End"));
    EXPECT_EQ(NextLine(file), "End");
}

TEST(Sections, CountLineWithoutANumber) {
    const struct {
        const char* text;
        int count;
    } cases[] = {
        {"S\nlabel\nskip\n", 0},
        {"S\nlabel\tlots\nskip\n", 0},
        {"S\nlabel -4\nskip\n", -4},
        {"S\nlabel 99999999999\nskip\n", 2147483647},
        {"S\n", 0},
    };
    for (const auto& c : cases) {
        std::istringstream file(c.text);
        ASSERT_TRUE(SeekSection(file, "S"));
        // Starting from 77 shows that a missing number is written as 0 and not left alone. A
        // number too large for int stops at 2147483647.
        int count = 77;
        ReadSectionCount(file, &count);
        EXPECT_EQ(count, c.count) << c.text;
    }
}

TEST(Sections, FileNotOpen) {
    std::ifstream closed;
    EXPECT_FALSE(SeekSection(closed, "x"));
}
