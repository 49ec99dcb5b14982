// The section lookup every sectioned data file goes through
// (DataTextReader::SeekSection and ReadSectionCount): a whole-line match of
// the name, then a label line with the count and a skipped header line.
#include <gtest/gtest.h>

#include <string>

#include "core/helpers/data_text.h"

namespace {

// Ends each line, the last included, with the given line end, so one content can be read with LF
// and with CRLF. "Weapons" is the second line, and its count follows a tab where that of
// "Grenades" follows a space.
std::string SectionFile(const char* eol) {
    std::string text;
    const char* lines[] = {"header of the file", "Weapons", "Count\t3", "name\tdamage", "gun\t1", "rocket\t9",
                           "sword\t2", "Grenades", "Count 1", "name", "frag"};
    for (const char* line : lines) text += std::string(line) + eol;
    return text;
}

std::string NextLine(DataTextReader& reader) {
    std::string line;
    reader.ReadLine(&line);
    return line;
}

TEST(DataTextSections, SeekThenCountLeavesTheReaderAtTheFirstEntry) {
    for (const char* eol : {"\n", "\r\n"}) {
        SCOPED_TRACE(eol[0] == '\r' ? "CRLF" : "LF");
        DataTextReader reader("stats.txt", SectionFile(eol));
        ASSERT_TRUE(reader.SeekSection("Weapons"));
        // A seek stops before the name line, so the name can still be read; after that read Line()
        // is 2, as one header line comes before it.
        EXPECT_EQ(NextLine(reader), "Weapons") << "at the start of the name line";
        EXPECT_EQ(reader.Line(), 2);

        // The name line is already consumed here, so this seek succeeds only if the search also
        // covers lines behind the reader's place.
        ASSERT_TRUE(reader.SeekSection("Weapons"));
        long long count = -1;
        EXPECT_TRUE(reader.ReadSectionCount(&count));
        EXPECT_EQ(count, 3);
        EXPECT_EQ(NextLine(reader), "gun\t1");

        ASSERT_TRUE(reader.SeekSection("Grenades"));
        EXPECT_TRUE(reader.ReadSectionCount(&count));
        EXPECT_EQ(count, 1);
        EXPECT_EQ(NextLine(reader), "frag");
    }
}

// A search that finds nothing must not leave the reader stuck at the end of the text.
TEST(DataTextSections, FindsASectionAfterAFailedSearch) {
    DataTextReader reader("stats.txt", SectionFile("\n"));
    EXPECT_FALSE(reader.SeekSection("Vehicles"));
    EXPECT_FALSE(reader.SeekSection("weapons")) << "case counts";
    EXPECT_FALSE(reader.SeekSection("Weapon")) << "the whole line counts";
    ASSERT_TRUE(reader.SeekSection("Grenades"));
    long long count = 0;
    EXPECT_TRUE(reader.ReadSectionCount(&count));
    EXPECT_EQ(count, 1);
}

// Lines of 3000 characters must neither be cut nor split, forty leading zeros before 12 still give
// 12, and "End" is found though no line feed follows it.
TEST(DataTextSections, LongLinesAndALastLineWithoutItsEnd) {
    const std::string longLine(3000, 'z');
    DataTextReader reader("long.txt",
                          longLine + "\n" + longLine + "\nTarget\nlabel\t" + std::string(40, '0') + "12\nskip\nentry\nEnd");
    ASSERT_TRUE(reader.SeekSection("Target"));
    long long count = 0;
    EXPECT_TRUE(reader.ReadSectionCount(&count));
    EXPECT_EQ(count, 12);
    EXPECT_EQ(NextLine(reader), "entry");
    ASSERT_TRUE(reader.SeekSection("End"));
    EXPECT_EQ(NextLine(reader), "End");
}

// The count starts at 77, so the expected 0 proves that a failed read overwrites it. A negative
// count such as -4 is passed on as found, while a number too big for long long fails.
TEST(DataTextSections, CountLinesWithoutAUsableNumber) {
    const struct {
        const char* text;
        bool found;
        long long count;
    } cases[] = {
        {"S\nlabel\nskip\n", false, 0},
        {"S\nlabel\tlots\nskip\n", false, 0},
        {"S\nlabel -4\nskip\n", true, -4},
        {"S\nlabel 99999999999999999999999\nskip\n", false, 0},
        {"S\n", false, 0},
    };
    for (const auto& c : cases) {
        DataTextReader reader("count.txt", c.text);
        ASSERT_TRUE(reader.SeekSection("S"));
        long long count = 77;
        EXPECT_EQ(c.found, reader.ReadSectionCount(&count)) << c.text;
        EXPECT_EQ(c.count, count) << c.text;
    }
}

}  // namespace
