/*
 * Runs the platform file layer against a real disk: paths written with backslashes are put in host
 * form or vetted as text, and files are opened, replaced, copied and removed. Tests that write
 * files do so in a ScratchDir of their own, so counting its entries shows whether a call left
 * something behind. The documents folder tests depend on the system: outside Windows they point
 * HOME and XDG_CONFIG_HOME at scratch folders, and an EnvironmentScope made before the first
 * change puts the variables back. On Windows only the user's real folder is looked up.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/files.h"
#include "support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

// Counts files and folders directly inside the folder, without going deeper, so a leftover
// temporary beside the target shows up as one too many.
int CountEntries(const std::string& folder) {
    int n = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        (void)entry;
        ++n;
    }
    return n;
}

}  // namespace

TEST(GamePaths, HostForm) {
#ifdef _WIN32
    EXPECT_EQ(HostPath("data\\fonts\\font1.ttf"), "data\\fonts\\font1.ttf");
    EXPECT_STREQ(PlatformPathSeparator(), "\\");
#else
    EXPECT_EQ(HostPath("data\\fonts\\Transmetals.TTF"), "data/fonts/Transmetals.TTF");  // case kept
    EXPECT_STREQ(PlatformPathSeparator(), "/");
#endif
    EXPECT_EQ(HostPath(""), "");
}

// The check is on the text alone: a ".." part is refused even where the path would end up inside,
// as in "data/../x". Names ending in a dot or a space are refused because Windows drops those
// endings, which could turn ".. " into "..". A leading dot or a single closing separator is
// allowed.
TEST(GamePaths, SafePathsStayBelowTheWorkingDirectory) {
    const struct {
        const char* path;
        bool safe;
    } cases[] = {
        {"data\\models\\tree.mbm", true}, {"gen\\terrain\\", true},   {"data/levels/a b.txt", true},
        {"level editor\\models.txt", true}, {"", false},              {"..\\secret", false},
        {"data\\..\\..\\etc", false},     {"data\\..", false},        {"\\rooted", false},
        {"/etc/passwd", false},           {"C:\\Windows", false},     {"c:relative", false},
        {"\\\\server\\share", false},     {"data\\\\x", false},       {".\\x", false},
        {"file.txt:stream", false},       {"data/../x", false},       {"x\\.. \\y", false},
        {"...\\x", false},               {"data\\name.", false},     {"data\\name \\f", false},
        {".hidden\\f.txt", true},
    };
    for (const auto& c : cases) EXPECT_EQ(IsSafeGamePath(c.path), c.safe) << c.path;
    // The length of 8 keeps the zero byte and the b in the string; without it the string would end
    // at "data\a". C file calls stop at the zero, so the name checked and the name opened would
    // differ.
    EXPECT_FALSE(IsSafeGamePath(std::string("data\\a\0b", 8)));
}

TEST(Files, OpenGameFileTakesGamePathsAndTextModes) {
    ScratchDir dir;
    fs::create_directories(fs::path(dir.Path()) / "sub");
    ASSERT_TRUE(WriteWholeFile((fs::path(dir.Path()) / "sub" / "x.txt").string(), "hello\n"));
    // The path mixes the host's form with backslashes, so it opens outside Windows only if they
    // are converted. The t in the mode is not part of standard C.
    FILE* f = OpenGameFile(dir.Path() + "\\sub\\x.txt", "rt");
    ASSERT_NE(f, nullptr);
    char buffer[16] = {};
    // Reading one byte less than the zeroed buffer holds leaves a terminator for the string
    // comparison.
    EXPECT_EQ(std::fread(buffer, 1, sizeof(buffer) - 1, f), 6u);
    std::fclose(f);
    EXPECT_STREQ(buffer, "hello\n");
    EXPECT_EQ(OpenGameFile(dir.Path() + "\\sub\\missing.txt", "rb"), nullptr);
}

// While the game reads a file, another name of it (a hard link) can go; the
// reader keeps what it opened.
TEST(Files, AFileBeingReadCanLoseAnotherName) {
    ScratchDir dir;
    const std::string original = dir.File("list.txt"), other = dir.File("other.txt");
    ASSERT_TRUE(WriteWholeFile(original, "first"));
    std::error_code ec;
    fs::create_hard_link(original, other, ec);
    ASSERT_FALSE(ec) << ec.message();
    FILE* reading = OpenGameFile(original, "rb");
    ASSERT_NE(reading, nullptr);
    // Windows refuses to delete any name of an open file unless it was opened with delete sharing,
    // so this depends on how OpenGameFile opens it.
    fs::remove(other, ec);
    EXPECT_FALSE(ec) << "removing another name of an open file: " << ec.message();
    char buffer[16] = {};
    EXPECT_EQ(std::fread(buffer, 1, sizeof(buffer) - 1, reading), 5u);
    std::fclose(reading);
    EXPECT_STREQ(buffer, "first");
}

// A test's folder goes even while another name of one of its files is open
// (other test programs read the same data through their own links): at the
// worst it is left behind until that file is let go, never waited on forever.
TEST(Files, AFolderIsRemovedWhileAnotherNameOfItsFileIsOpen) {
    // Two folders, so that the file lives on in one while the other is removed. Hard links cannot
    // cross volumes, so both must be on the same one.
    ScratchDir keep, doomed;
    const std::string original = keep.File("grass.png");
    const std::string folder = doomed.File("data"), other = folder + "\\misc\\grass.png";
    ASSERT_TRUE(WriteWholeFile(original, "tuft"));
    std::error_code ec;
    fs::create_directories(fs::path(HostPath(other)).parent_path(), ec);
    fs::create_hard_link(original, HostPath(other), ec);
    ASSERT_FALSE(ec) << ec.message();
    FILE* reading = OpenGameFile(original, "rb");
    ASSERT_NE(reading, nullptr);
    RemoveTree(HostPath(folder));  // returns, whatever it could remove
    std::fclose(reading);
    // Must succeed now that the file is closed, including when the first call already removed
    // everything: a folder that is gone counts as removed.
    EXPECT_TRUE(RemoveTree(HostPath(folder)));
    EXPECT_FALSE(fs::exists(HostPath(folder), ec));
    EXPECT_EQ(ReadWholeFile(original), "tuft");
}

TEST(Files, WriteAtomicallyReplacesTheFileAndLeavesNoTemporary) {
    ScratchDir dir;
    const std::string target = dir.File("out.bin");
    // The zero byte and the line ending would show a write that stops at a terminator or
    // translates text.
    const std::string bytes("a\0b\r\nc", 6);
    ASSERT_TRUE(WriteFileAtomically(target, bytes));
    EXPECT_EQ(ReadWholeFile(target), bytes);
    ASSERT_TRUE(WriteFileAtomically(target, "second"));
    EXPECT_EQ(ReadWholeFile(target), "second");
    ASSERT_TRUE(WriteFileAtomically(target, ""));
    EXPECT_EQ(ReadWholeFile(target), "");
    // Writing nothing must leave an empty file rather than none, so its existence is checked apart
    // from its content.
    EXPECT_TRUE(PlatformFileExists(target));
    EXPECT_EQ(CountEntries(dir.Path()), 1);
}

TEST(Files, WriteAtomicallyFailsWithoutHarm) {
    ScratchDir dir;
    // The missing parent folder is not created either; the count at the end would show it.
    EXPECT_FALSE(WriteFileAtomically(dir.File("no-such-folder") + PlatformPathSeparator() + "f.txt", "x"));
    EXPECT_FALSE(WriteFileAtomically("", "x"));
    // A folder in the way: the old thing stays, no temporary is left.
    const std::string folder = dir.File("taken");
    ASSERT_TRUE(PlatformCreateDirectory(folder));
    EXPECT_FALSE(WriteFileAtomically(folder, "x"));
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_EQ(CountEntries(dir.Path()), 1);
}

TEST(Files, CopyIfAbsentNeverOverwrites) {
    ScratchDir dir;
    const std::string from = dir.File("template.txt");
    const std::string to = dir.File("copy.txt");
    ASSERT_TRUE(WriteWholeFile(from, "template"));
    ASSERT_TRUE(PlatformCopyFileIfAbsent(from, to));
    EXPECT_EQ(ReadWholeFile(to), "template");
    ASSERT_TRUE(WriteWholeFile(to, "edited"));
    // True means that the target is there, not that a copy was made, so callers cannot tell from
    // the result whether an older file was kept.
    EXPECT_TRUE(PlatformCopyFileIfAbsent(from, to));
    EXPECT_EQ(ReadWholeFile(to), "edited");
    EXPECT_FALSE(PlatformCopyFileIfAbsent(dir.File("missing.txt"), dir.File("other.txt")));
    // A failed copy must not leave an empty target, which later calls would take for a file to
    // keep.
    EXPECT_FALSE(PlatformFileExists(dir.File("other.txt")));
    EXPECT_EQ(CountEntries(dir.Path()), 2);
}

TEST(Files, FoldersAndDeletion) {
    ScratchDir dir;
    const std::string folder = dir.File("made");
    EXPECT_TRUE(PlatformCreateDirectory(folder));
    EXPECT_TRUE(PlatformCreateDirectory(folder));  // an existing folder is fine
    EXPECT_TRUE(fs::is_directory(folder));
    const std::string file = dir.File("plain.txt");
    ASSERT_TRUE(WriteWholeFile(file, "x"));
    EXPECT_FALSE(PlatformCreateDirectory(file));  // a file is in the way
    EXPECT_FALSE(PlatformCreateDirectory(""));
    EXPECT_TRUE(PlatformDeleteFile(file));
    EXPECT_FALSE(PlatformFileExists(file));
    // Deleting a file that is already gone is reported as a failure, unlike creating a folder that
    // already exists.
    EXPECT_FALSE(PlatformDeleteFile(file));
}

TEST(Files, PathAppend) {
    const std::string sep = PlatformPathSeparator();
    EXPECT_EQ(PlatformPathAppend("base", "Tarvels"), "base" + sep + "Tarvels");
    // A base that already ends in a separator does not get a second one.
    EXPECT_EQ(PlatformPathAppend("base" + sep, "Tarvels"), "base" + sep + "Tarvels");
}

#ifndef _WIN32

namespace {

// Sets HOME and XDG_CONFIG_HOME for one test and puts them back after.
class EnvironmentScope {
public:
    // Takes the values when it is made, so it has to be declared before the test's first setenv or
    // unsetenv.
    EnvironmentScope() : m_home(Get("HOME")), m_config(Get("XDG_CONFIG_HOME")) {}
    // Also runs when a failed ASSERT leaves the test early, so later tests in the same process do
    // not inherit the scratch folders.
    ~EnvironmentScope() {
        Restore("HOME", m_home);
        Restore("XDG_CONFIG_HOME", m_config);
    }

private:
    // A variable that is not set differs from one set to nothing, so the flag is kept beside the
    // text.
    struct Saved {
        bool set;
        std::string value;
    };
    static Saved Get(const char* name) {
        const char* v = std::getenv(name);
        // The text is copied at once, because a later setenv may invalidate the pointer from
        // getenv.
        return {v != nullptr, v ? v : ""};
    }
    static void Restore(const char* name, const Saved& saved) {
        if (saved.set)
            setenv(name, saved.value.c_str(), 1);
        else
            unsetenv(name);
    }
    Saved m_home, m_config;
};

}  // namespace

TEST(DocumentsFolder, HomeDocumentsWithoutXdgConfiguration) {
    EnvironmentScope scope;
    ScratchDir home;
    setenv("HOME", home.Path().c_str(), 1);
    // Without this the user's own configuration could be read. HOME is a fresh folder with no
    // configuration in it, so the fallback applies.
    unsetenv("XDG_CONFIG_HOME");
    std::string folder;
    ASSERT_TRUE(PlatformGetDocumentsFolder(&folder));
    EXPECT_EQ(folder, home.Path() + "/Documents");
    EXPECT_TRUE(fs::is_directory(folder));  // created when missing
}

TEST(DocumentsFolder, XdgUserDirsEntries) {
    // Leading spaces, a closing slash and a carriage return are tolerated. Commented, relative and
    // unquoted entries fall back, and so does "$HOMEX", which must not be read as $HOME followed
    // by an X. Since "" already stands for the fallback, "<home>" marks the home folder itself.
    const struct {
        const char* line;
        const char* expectedBelowHome;  // "" means the $HOME/Documents fallback
    } cases[] = {
        {"XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"", "/Dokumente"},
        {"  XDG_DOCUMENTS_DIR=\"$HOME/My Docs/\"\r", "/My Docs"},
        {"# XDG_DOCUMENTS_DIR=\"$HOME/Commented\"", ""},
        {"XDG_DOCUMENTS_DIR=\"relative/path\"", ""},
        {"XDG_DOCUMENTS_DIR=$HOME/unquoted", ""},
        {"XDG_DESKTOP_DIR=\"$HOME/Desktop\"", ""},
        {"XDG_DOCUMENTS_DIR=\"$HOMEX/trick\"", ""},
        {"XDG_DOCUMENTS_DIR=\"$HOME\"", "<home>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EnvironmentScope scope;
        ScratchDir home;
        setenv("HOME", home.Path().c_str(), 1);
        const std::string config = home.File("config");
        fs::create_directories(config);
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        // The entry is put on the second line, so the reader has to get past a comment to find it.
        ASSERT_TRUE(WriteWholeFile(config + "/user-dirs.dirs", std::string("# written by a test\n") + c.line + "\n"));
        std::string folder;
        ASSERT_TRUE(PlatformGetDocumentsFolder(&folder));
        const std::string below = c.expectedBelowHome;
        const std::string expected =
            below == "<home>" ? home.Path() : home.Path() + (below.empty() ? "/Documents" : below);
        EXPECT_EQ(folder, expected);
        EXPECT_TRUE(fs::is_directory(folder));
    }
}

TEST(DocumentsFolder, AbsoluteXdgEntryAndDefaultConfigFolder) {
    EnvironmentScope scope;
    ScratchDir home;
    ScratchDir elsewhere;
    setenv("HOME", home.Path().c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
    fs::create_directories(home.File(".config"));
    // With XDG_CONFIG_HOME unset the file is looked for in .config below HOME. An absolute entry
    // is taken as it stands, even outside the home folder.
    ASSERT_TRUE(WriteWholeFile(home.File(".config/user-dirs.dirs"),
                               "XDG_DOCUMENTS_DIR=\"" + elsewhere.Path() + "/docs\"\n"));
    std::string folder;
    ASSERT_TRUE(PlatformGetDocumentsFolder(&folder));
    EXPECT_EQ(folder, elsewhere.Path() + "/docs");
}

TEST(DocumentsFolder, NoHomeMeansNoDocumentsFolder) {
    EnvironmentScope scope;
    std::string folder = "unchanged";
    unsetenv("HOME");
    EXPECT_FALSE(PlatformGetDocumentsFolder(&folder));
    // A relative HOME is treated like a missing one. Both failures must leave the caller's string
    // as it was.
    setenv("HOME", "relative/home", 1);
    EXPECT_FALSE(PlatformGetDocumentsFolder(&folder));
    EXPECT_EQ(folder, "unchanged");
}

#else

// The folder belongs to whoever runs the test, so only its existence can be checked, not its path.
TEST(DocumentsFolder, PersonalFolderExists) {
    std::string folder;
    ASSERT_TRUE(PlatformGetDocumentsFolder(&folder));
    EXPECT_TRUE(fs::is_directory(folder));
}

#endif
