/*
 * Pins down the edge cases of small, independent text and bit functions by feeding them tables of
 * inputs. The path functions split at the last backslash and the last dot, the string functions
 * either fill an output vector or change text in place, and the rest classify or count. Results
 * are compared exactly, so callers may rely on the odd cases listed here as much as on the plain
 * ones.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/sys/string_utils.h"

// The directory keeps its trailing backslash, so directory plus file name gives back the path.
// Without a dot the extension is empty and the path stays whole.
TEST(PathParts, DirectoryFileNameAndExtension) {
    const struct {
        const char* path;
        const char* directory;
        const char* fileName;
        const char* extension;
        const char* withoutExtension;
    } cases[] = {
        {"data\\models\\tree.mbm", "data\\models\\", "tree.mbm", "mbm", "data\\models\\tree"},
        {"a\\b.c\\file", "a\\b.c\\", "file", "c\\file", "a\\b"},  // the last dot of the whole text
        {"name", "", "name", "", "name"},
        {".hidden", "", ".hidden", "hidden", ""},
        {"dir\\", "dir\\", "", "", "dir\\"},
        {"", "", "", "", ""},
        {"x.tar.gz", "", "x.tar.gz", "gz", "x.tar"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(PathGetDirectory(c.path), c.directory);
        EXPECT_EQ(PathGetFileName(c.path), c.fileName);
        EXPECT_EQ(PathGetExtension(c.path), c.extension);
        EXPECT_EQ(PathRemoveExtension(c.path), c.withoutExtension);
    }
}

TEST(Strings, SplitSkipsEmptyRuns) {
    // The old entry must vanish: the output is replaced, not appended to.
    std::vector<std::string> out = {"stale"};
    SplitString("one  two\tthree ", out, " \t");
    EXPECT_EQ(out, (std::vector<std::string>{"one", "two", "three"}));
    SplitString("", out, " ");
    EXPECT_TRUE(out.empty());
    SplitString("   ", out, " ");
    EXPECT_TRUE(out.empty());
    SplitString("a,b;;c", out, ",;");
    EXPECT_EQ(out, (std::vector<std::string>{"a", "b", "c"}));
    // With no delimiters to split at, the whole text is one piece, spaces included.
    SplitString("no delimiters", out, "");
    EXPECT_EQ(out, (std::vector<std::string>{"no delimiters"}));
}

TEST(Strings, LowerCaseTouchesOnlyAsciiLetters) {
    EXPECT_EQ(ToLowerAscii("MiXeD 123 \xC4Z"), "mixed 123 \xC4z");
}

// Everything up to and including the first such character goes, and text without one stays whole.
// Bytes above 127 count too, which is why "\xE9tude" loses its first byte.
TEST(Strings, DropThroughFirstControlChar) {
    const struct {
        std::string in, out;
    } cases[] = {
        {"", ""},
        {"plain text", "plain text"},
        {"abc\x01rest", "rest"},
        {std::string("ab\0cd", 5), "cd"},
        {"\xE9tude", "tude"},
        {"\x7F ok", "\x7F ok"},  // 127 is not above 127
        {"end\n", ""},
    };
    for (const auto& c : cases) {
        std::string text = c.in;
        DropThroughFirstControlChar(text);
        EXPECT_EQ(text, c.out);
    }
}

TEST(Strings, ParseHexNumber) {
    EXPECT_EQ(ParseHexNumber("0x1F"), 31);
    EXPECT_EQ(ParseHexNumber("0xff"), 255);
    // The digit 1 is worth 16 and the g adds 0.
    EXPECT_EQ(ParseHexNumber("0x1g"), 16);  // another character counts as a zero digit
    // Eight F digits fill all 32 bits, which a signed int reads as -1.
    EXPECT_EQ(ParseHexNumber("0xFFFFFFFF"), -1);
    EXPECT_EQ(ParseHexNumber("0x"), 0);
    EXPECT_EQ(ParseHexNumber("7"), 0);  // shorter than the prefix
    EXPECT_EQ(ParseHexNumber(""), 0);
}

TEST(Strings, CharacterClasses) {
    EXPECT_TRUE(IsPrintableChar(' '));
    EXPECT_TRUE(IsPrintableChar('~'));
    EXPECT_FALSE(IsPrintableChar('\x1F'));
    EXPECT_FALSE(IsPrintableChar('\x7F'));
    // Where char is signed this byte is negative, so a test against the upper bound alone would
    // let it through.
    EXPECT_FALSE(IsPrintableChar('\xE9'));
    EXPECT_TRUE(IsAsciiLetter('a'));
    EXPECT_TRUE(IsAsciiLetter('Z'));
    // '[' follows 'Z' and '@' precedes 'A' in ASCII, so these two catch a range that is one too
    // wide.
    EXPECT_FALSE(IsAsciiLetter('['));
    EXPECT_FALSE(IsAsciiLetter('@'));
    EXPECT_FALSE(IsAsciiLetter('\xC4'));
}

TEST(Bits, CountAndHighest) {
    // highest is a bit index counted from 0, with -1 for no bits. 0x00F0 has bits 4 to 7 set,
    // hence count 4 and highest 7.
    const struct {
        uint32_t bits;
        int count, highest;
    } cases[] = {{0, 0, -1}, {1, 1, 0}, {0x80000000u, 1, 31}, {0xFFFFFFFFu, 32, 31}, {0x00F0u, 4, 7}, {0x80000001u, 2, 31}};
    for (const auto& c : cases) {
        EXPECT_EQ(CountSetBits(c.bits), c.count) << c.bits;
        EXPECT_EQ(HighestSetBit(c.bits), c.highest) << c.bits;
    }
}
