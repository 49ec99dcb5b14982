/*
 * Writes small files into a scratch folder and checks what the file helpers read back: whole
 * contents, lengths and lines, then folder creation and the dialogs' empty answer. Each file test
 * has its own ScratchDir, so none sees another's files. Inputs with embedded zero bytes are built
 * with an explicit length, as a plain literal would end at the first zero.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/sys/file_utils.h"
#include "support/scratch_dir.h"

namespace fs = std::filesystem;

TEST(ReadFileToString, BinaryKeepsEveryByteAcrossBlocks) {
    ScratchDir dir;
    std::string bytes;
    // Zeros at every seventh place catch reading that treats the bytes as a C string, and 5000
    // bytes make the content longer than a small read buffer.
    for (int i = 0; i < 5000; ++i) bytes += static_cast<char>(i % 7 == 0 ? 0 : i & 0xFF);
    // Line ends, zeros and 0x1A, which Windows text mode takes as the end of a file, must all
    // survive a binary read.
    bytes += std::string("\r\n\0\0\x1A", 5);
    ASSERT_TRUE(WriteWholeFile(dir.File("blob.bin"), bytes));
    EXPECT_EQ(ReadFileToString(dir.File("blob.bin"), true), bytes);
}

TEST(ReadFileToString, TextModeTurnsCrLfIntoLf) {
    ScratchDir dir;
    // Only the pair CR LF shrinks: the lone CR after b and the zero byte stay, so 11 bytes become
    // 9.
    ASSERT_TRUE(WriteWholeFile(dir.File("t.txt"), std::string("a\r\nb\rc\n\0d\r\n", 11)));
    EXPECT_EQ(ReadFileToString(dir.File("t.txt"), false), std::string("a\nb\rc\n\0d\n", 9));
}

// A missing file gives the same answers as an empty one, so callers cannot tell the two apart by
// these results.
TEST(ReadFileToString, MissingFileIsEmpty) {
    ScratchDir dir;
    EXPECT_EQ(ReadFileToString(dir.File("none.txt"), true), "");
    EXPECT_EQ(GetFileLength(dir.File("none.txt")), 0);
}

TEST(ReadFileToString, GamePathSeparatorsWork) {
    ScratchDir dir;
    fs::create_directories(fs::path(dir.Path()) / "sub");
    ASSERT_TRUE(WriteWholeFile((fs::path(dir.Path()) / "sub" / "f.txt").string(), "xyz"));
    EXPECT_EQ(ReadFileToString(dir.Path() + "\\sub\\f.txt", true), "xyz");
    EXPECT_EQ(GetFileLength(dir.Path() + "\\sub\\f.txt"), 3);
}

TEST(ReadTextLines, StopsAtTheFirstEmptyLineAndAppends) {
    ScratchDir dir;
    ASSERT_TRUE(WriteWholeFile(dir.File("lines.txt"), "first\r\nsecond\r\n\r\nfourth\n"));
    // The entry already there must survive, since this reader appends; "fourth" is never reached
    // because of the empty line before it.
    std::vector<std::string> lines = {"kept"};
    EXPECT_TRUE(ReadTextLines(lines, dir.File("lines.txt")));
    EXPECT_EQ(lines, (std::vector<std::string>{"kept", "first", "second"}));

    std::string longLine(5000, 'x');
    ASSERT_TRUE(WriteWholeFile(dir.File("long.txt"), longLine + "\nlast"));
    lines.clear();
    EXPECT_TRUE(ReadTextLines(lines, dir.File("long.txt")));
    EXPECT_EQ(lines, (std::vector<std::string>{longLine, "last"}));

    EXPECT_FALSE(ReadTextLines(lines, dir.File("missing.txt")));
}

TEST(ReadFileLines, SplitsAtLineFeeds) {
    ScratchDir dir;
    ASSERT_TRUE(WriteWholeFile(dir.File("l.txt"), "a\r\n\r\nb\nc"));
    // Unlike ReadTextLines, this one replaces what the vector held, and it drops the empty line
    // and reads on to c.
    std::vector<std::string> lines = {"stale"};
    ReadFileLines(lines, dir.File("l.txt"));
    EXPECT_EQ(lines, (std::vector<std::string>{"a", "b", "c"}));
}

TEST(CreateDirectoriesForPath, CreatesTheFoldersButNotTheLastPart) {
    ScratchDir dir;
    // The part after the last separator counts as a file name, so "rar" is not made; the later
    // path ends in a separator, which makes "other" a folder.
    CreateDirectoriesForPath(dir.Path() + "\\gen\\data\\collision\\rar");
    const fs::path root(dir.Path());
    EXPECT_TRUE(fs::is_directory(root / "gen"));
    EXPECT_TRUE(fs::is_directory(root / "gen" / "data"));
    EXPECT_TRUE(fs::is_directory(root / "gen" / "data" / "collision"));
    EXPECT_FALSE(fs::exists(root / "gen" / "data" / "collision" / "rar"));
    // Existing folders are no error.
    CreateDirectoriesForPath(dir.Path() + "\\gen\\data\\other\\");
    EXPECT_TRUE(fs::is_directory(root / "gen" / "data" / "other"));
}

TEST(FileDialogs, NothingChosenWithoutAUser) {
#ifndef _WIN32
    EXPECT_EQ(OpenFileDialog("*.txt", "Text", "Open"), "");
    EXPECT_EQ(SaveFileDialog("*.txt", "Text", "Save"), "");
#else
    GTEST_SKIP() << "the Windows dialogs wait for a user";
#endif
}
