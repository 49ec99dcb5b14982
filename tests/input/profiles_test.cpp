// Player profiles: the file round trip and damaged files.
#include <filesystem>
#include <sstream>

#include <gtest/gtest.h>

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include <sys/resource.h>

#include <csignal>
#endif

#include "core/profiles/profiles.h"
#include "core/settings/user_folder.h"
#include "platform/fake/fake_input.h"
#include "support/scratch_dir.h"

namespace {

// While it lives no save to the file can complete. POSIX: a file size limit
// of one byte, so writing the new contents fails. Windows: the file held
// open without delete sharing, so it cannot be replaced.
class SaveBlocker {
public:
    explicit SaveBlocker(const std::string& path) {
#ifdef _WIN32
        // Sharing for reading lets the test look at the file while it is blocked. The file must
        // already exist, because OPEN_EXISTING does not create one.
        m_file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
        EXPECT_NE(m_file, INVALID_HANDLE_VALUE);
#else
        (void)path;
        // Writing past the limit raises SIGXFSZ, which ends the process by default. Ignoring it
        // first makes the write return an error instead, so this must come before the limit is
        // lowered.
        m_oldSignal = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_oldLimit);
        rlimit small = m_oldLimit;
        // Just the soft limit is lowered. The hard limit stays, so the destructor can raise the
        // soft one again without special rights. The limit covers the whole process, so a blocker
        // should live no longer than the save it blocks.
        small.rlim_cur = 1;
        EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
#endif
    }
    ~SaveBlocker() {
#ifdef _WIN32
        if (m_file != INVALID_HANDLE_VALUE) CloseHandle(m_file);
#else
        // The limit goes back before the signal handler, so at no moment is the small limit active
        // with the default, fatal signal action.
        setrlimit(RLIMIT_FSIZE, &m_oldLimit);
        std::signal(SIGXFSZ, m_oldSignal);
#endif
    }
    // A copy would close the same handle, or restore the same limit, a second time.
    SaveBlocker(const SaveBlocker&) = delete;
    SaveBlocker& operator=(const SaveBlocker&) = delete;

private:
#ifdef _WIN32
    HANDLE m_file = INVALID_HANDLE_VALUE;
#else
    rlimit m_oldLimit{};
    void (*m_oldSignal)(int) = SIG_DFL;
#endif
};

// Profiles, the bindings flag and the joystick flag are globals, so each test starts and ends by
// resetting them. The user folder points into a scratch directory, which keeps the real per-user
// profiles out of reach.
class ProfilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_Profiles.clear();
        g_BindingsChanged = false;
        g_ControlBindings.joystickPresent = false;
        SetUserFolderOverride(m_scratch.Path());
    }
    void TearDown() override {
        // The override is dropped here because m_scratch is destroyed after TearDown, and the
        // global path must not outlive its directory.
        SetUserFolderOverride("");
        g_Profiles.clear();
        g_ControlBindings.joystickPresent = false;
    }

    std::string File() const { return m_scratch.File("profiles.prof"); }

    // Returns the loader's own result, so a test can tell a refused file from one that loads and
    // holds no profiles. A failed write is reported separately.
    bool LoadText(const std::string& text) {
        EXPECT_TRUE(WriteWholeFile(File(), text));
        return LoadProfilesFromFile(File());
    }

    // getline drops the line break and adds no empty entry for a final one, so the size equals the
    // number of stored lines. A last line without a break still counts, and blank lines are kept.
    static std::vector<std::string> Lines(const std::string& text) {
        std::vector<std::string> lines;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    // One profile's 25 lines in the stored layout, with the defaults.
    static std::string ProfileText(const std::string& name, const std::string& joystickMode = "0") {
        // The layout is positional: name, number, play time, statistic, three mission lines,
        // joystick mode, fifteen bindings, sensitivity, inverted y. A mission line is a count
        // followed by pairs of unlocked and value, so "2 1 0 0 0" holds two missions, the first
        // unlocked and the second locked.
        std::string text = name + "\n3\n12.5\n7\n2 1 0 0 0\n0\n1 1 1.5\n" + joystickMode + "\n";
        // The action numbers jump from 11 to 21, so a binding line is matched by the number it
        // carries.
        const int actions[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 21, 22, 23, 24};
        // A binding line is action, kind and code, then the second kind and code. The first code
        // is the action plus one, so action 1 stores 2 where a new profile has 57, which tells a
        // line that was read from a default.
        for (int a : actions) text += std::to_string(a) + " 0 " + std::to_string(a + 1) + " 0 60\n";
        text += "25\n1\n";
        return text;
    }

    ScratchDir m_scratch;
};

TEST_F(ProfilesTest, TwoProfilesSurviveSaveAndLoad) {
    ASSERT_TRUE(AddProfile("Ann Marie Smith"));
    ASSERT_TRUE(AddProfile("Bo"));
    Profile& a = g_Profiles[0];
    a.number = 4;
    a.playTime = 3661.25;
    a.statistic = 17.0f;
    // The three lists have three, zero and one entries, so the round trip covers an empty list
    // between two filled ones.
    a.missions[0] = {{true, 1.5f}, {true, 0.0f}, {false, 12.25f}};
    a.missions[2] = {{false, 3.0f}};
    a.invertY = true;
    a.mouseSensitivity = 12.5f;
    a.bindings[4] = {2, 0, 7, 33};
    // Set to a non-zero value so the check at the end can show that this field is left out of the
    // file.
    a.pageState[3] = 9;
    Profile& b = g_Profiles[1];
    b.joystickMode = false;
    // 0.1 has no exact binary form, so play time is compared with a tolerance below. The float
    // fields hold values that survive as text and are compared exactly.
    b.playTime = 0.1;

    // A full copy is needed because the global list is emptied before loading.
    const std::vector<Profile> saved = g_Profiles;
    ASSERT_TRUE(SaveProfiles());
    const std::string text = ReadWholeFile(m_scratch.Path() + "/Tarvels/profiles.prof");
    ASSERT_FALSE(text.empty());
    const std::vector<std::string> lines = Lines(text);
    // One count line, 25 lines for each of two profiles and one closing line make 52.
    ASSERT_EQ(lines.size(), 1u + 2 * 25 + 1);
    EXPECT_EQ(lines.front(), "2");
    EXPECT_EQ(lines.back(), "shitty");
    EXPECT_EQ(text.back(), '\n');
    EXPECT_EQ(lines[1], "Ann Marie Smith");
    EXPECT_EQ(lines[3], "3661.25");
    EXPECT_EQ(lines[5], "3 1 1.5 1 0 0 12.25");
    EXPECT_EQ(lines[6], "0");
    EXPECT_EQ(lines[24], "12.5");  // the sensitivity: 40 would read "40"

    g_Profiles.clear();
    LoadProfiles();
    EXPECT_TRUE(g_BindingsChanged);
    ASSERT_EQ(g_Profiles.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        const Profile& in = g_Profiles[i];
        const Profile& out = saved[i];
        EXPECT_EQ(in.name, out.name);
        EXPECT_EQ(in.number, out.number);
        EXPECT_NEAR(in.playTime, out.playTime, 1e-9);
        EXPECT_EQ(in.statistic, out.statistic);
        for (int t = 0; t < kGameTypeCount; ++t) {
            ASSERT_EQ(in.missions[t].size(), out.missions[t].size());
            for (size_t m = 0; m < in.missions[t].size(); ++m) {
                EXPECT_EQ(in.missions[t][m].unlocked, out.missions[t][m].unlocked);
                EXPECT_EQ(in.missions[t][m].value, out.missions[t][m].value);
            }
        }
        EXPECT_EQ(in.joystickMode, out.joystickMode);
        EXPECT_EQ(in.invertY, out.invertY);
        EXPECT_EQ(in.mouseSensitivity, out.mouseSensitivity);
        ASSERT_EQ(in.bindings.size(), 15u);
        // Walks the saved bindings and looks each action up in the loaded map. A missing action
        // makes at() throw, which fails the test.
        for (const auto& [action, binding] : out.bindings) {
            const Binding& got = in.bindings.at(action);
            EXPECT_EQ(got.kind1, binding.kind1) << action;
            EXPECT_EQ(got.code1, binding.code1) << action;
            EXPECT_EQ(got.kind2, binding.kind2) << action;
            EXPECT_EQ(got.code2, binding.code2) << action;
        }
        EXPECT_EQ(in.pageState[3], 0);  // not stored
    }
}

TEST_F(ProfilesTest, NewProfileWritesFifteenBindingLinesInActionOrder) {
    ASSERT_TRUE(AddProfile("P"));
    EXPECT_TRUE(g_BindingsChanged);
    ASSERT_TRUE(SaveProfilesToFile(File()));
    const std::vector<std::string> lines = Lines(ReadWholeFile(File()));
    // One count line, 25 profile lines and the closing line.
    ASSERT_EQ(lines.size(), 27u);
    const char* expected[] = {"1 0 57 0 82", "2 1 0 1 0",   "3 1 2 1 2",    "4 0 33 1 1",
                              "5 0 19 0 207", "6 0 42 0 54", "7 0 15 0 157", "8 0 44 0 44",
                              "9 0 58 0 211", "10 0 29 0 14", "11 0 1 0 1",  "21 0 17 0 200",
                              "22 0 31 0 208", "23 0 30 0 203", "24 0 32 0 205"};
    for (int i = 0; i < 15; ++i) EXPECT_EQ(lines[9 + i], expected[i]);
    EXPECT_EQ(lines[24], "40");
    EXPECT_EQ(lines[25], "0");
}

TEST_F(ProfilesTest, ExtraMapEntriesNeverShiftTheLayout) {
    ASSERT_TRUE(AddProfile("P"));
    // Actions 0 and 17 are outside the fifteen stored ones, so they must be skipped when writing.
    // The erased action 9 still gets its line, filled with zeros.
    g_Profiles[0].bindings[0] = {0, 0, 5, 5};
    g_Profiles[0].bindings[17] = {0, 0, 6, 6};
    g_Profiles[0].bindings.erase(9);
    // The sensitivity comes straight after the bindings, so one line too many or too few would
    // make it load wrongly. 33 also differs from the default 40.
    g_Profiles[0].mouseSensitivity = 33.0f;
    ASSERT_TRUE(SaveProfilesToFile(File()));
    const std::vector<std::string> lines = Lines(ReadWholeFile(File()));
    ASSERT_EQ(lines.size(), 27u);
    EXPECT_EQ(lines[17], "9 0 0 0 0");
    ASSERT_TRUE(LoadProfilesFromFile(File()));
    ASSERT_EQ(g_Profiles.size(), 1u);
    EXPECT_EQ(g_Profiles[0].mouseSensitivity, 33.0f);
}

TEST_F(ProfilesTest, AddRefusesASeventhAndDeleteChecksTheIndex) {
    for (int i = 0; i < 6; ++i) ASSERT_TRUE(AddProfile("P" + std::to_string(i)));
    EXPECT_FALSE(AddProfile("Seventh"));
    EXPECT_EQ(g_Profiles.size(), 6u);
    // The index 6 equals the size, one past the last valid index.
    EXPECT_FALSE(DeleteProfile(6));
    EXPECT_FALSE(DeleteProfile(-1));
    EXPECT_TRUE(DeleteProfile(0));
    ASSERT_EQ(g_Profiles.size(), 5u);
    // Deleting moves the later profiles down by one, so an index held from before the delete now
    // means another profile.
    EXPECT_EQ(g_Profiles[0].name, "P1");
    g_Profiles.clear();
    EXPECT_FALSE(DeleteProfile(0));
}

TEST_F(ProfilesTest, NewProfileHasDefaults) {
    ASSERT_TRUE(AddProfile("New"));
    const Profile& p = g_Profiles[0];
    EXPECT_EQ(p.number, 0);
    EXPECT_EQ(p.playTime, 0.0);
    EXPECT_EQ(p.statistic, 0.0f);
    EXPECT_FALSE(p.joystickMode);
    EXPECT_FALSE(p.invertY);
    EXPECT_EQ(p.mouseSensitivity, 40.0f);
    EXPECT_EQ(p.bindings.size(), 15u);
    for (const auto& list : p.missions) EXPECT_TRUE(list.empty());
}

TEST_F(ProfilesTest, MissingFileChangesNothing) {
    ASSERT_TRUE(AddProfile("Keep"));
    // Adding a profile raises this flag, so it has to be lowered before the test can show that a
    // missing file leaves it alone.
    g_BindingsChanged = false;
    EXPECT_FALSE(LoadProfilesFromFile(m_scratch.File("absent.prof")));
    LoadProfiles();  // no file in the per-user folder either
    ASSERT_EQ(g_Profiles.size(), 1u);
    EXPECT_FALSE(g_BindingsChanged);
}

TEST_F(ProfilesTest, FirstLineZeroOrNotANumberGivesNoProfiles) {
    for (const char* first : {"0", "none", "", "-3"}) {
        // The old profile proves that the load empties the list. The file itself still counts as
        // loaded, and the complete profile after the bad first line is ignored.
        ASSERT_TRUE(AddProfile("Old"));
        ASSERT_TRUE(LoadText(std::string(first) + "\n" + ProfileText("A") + "shitty\n")) << first;
        EXPECT_TRUE(g_Profiles.empty()) << first;
    }
}

TEST_F(ProfilesTest, StoredFieldsAreReadWithCrLfToo) {
    std::string text = "1\r\n" + ProfileText("Name With Spaces");
    std::string crlf;
    for (char c : text) {
        // The first line already ends in a carriage return, so it comes out with two of them, and
        // the count must still read as 1.
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    ASSERT_TRUE(LoadText(crlf));
    ASSERT_EQ(g_Profiles.size(), 1u);
    const Profile& p = g_Profiles[0];
    // The name is taken as a whole line, so a carriage return left on it would show here. The text
    // also has no closing line, and the load succeeds without one.
    EXPECT_EQ(p.name, "Name With Spaces");
    EXPECT_EQ(p.number, 3);
    EXPECT_DOUBLE_EQ(p.playTime, 12.5);
    EXPECT_EQ(p.statistic, 7.0f);
    ASSERT_EQ(p.missions[0].size(), 2u);
    EXPECT_TRUE(p.missions[0][0].unlocked);
    EXPECT_FALSE(p.missions[0][1].unlocked);
    EXPECT_TRUE(p.missions[1].empty());
    ASSERT_EQ(p.missions[2].size(), 1u);
    EXPECT_EQ(p.missions[2][0].value, 1.5f);
    EXPECT_EQ(p.bindings.at(1).code1, 2);
    EXPECT_EQ(p.bindings.at(24).code1, 25);
    EXPECT_EQ(p.bindings.at(24).code2, 60);
    EXPECT_EQ(p.mouseSensitivity, 25.0f);
    EXPECT_TRUE(p.invertY);
}

TEST_F(ProfilesTest, MoreThanSixProfilesAreCutAtSix) {
    std::string text = "9\n";
    for (int i = 0; i < 9; ++i) text += ProfileText("P" + std::to_string(i));
    ASSERT_TRUE(LoadText(text + "shitty\n"));
    ASSERT_EQ(g_Profiles.size(), 6u);
    EXPECT_EQ(g_Profiles[5].name, "P5");
    EXPECT_FALSE(AddProfile("Seventh"));
}

TEST_F(ProfilesTest, HugeCountsStopAtTheEndOfTheFile) {
    // The count is the largest 32-bit int, so reading has to stop when the data runs out, and
    // memory must not be set aside by the count.
    ASSERT_TRUE(LoadText("2147483647\n" + ProfileText("Only")));
    ASSERT_EQ(g_Profiles.size(), 1u);
    EXPECT_EQ(g_Profiles[0].name, "Only");

    // This count does not fit an int. It is treated like text that is not a number, giving no
    // profiles even though a complete one follows.
    ASSERT_TRUE(LoadText("99999999999999999999999\n" + ProfileText("X")));
    EXPECT_TRUE(g_Profiles.empty());

    // A mission count far beyond what the line holds.
    std::string text = ProfileText("M");
    // The line promises two billion missions but holds one pair, 1 and 5. Reading stops at the end
    // of the line, so one mission is kept and the next line is not drawn in.
    text.replace(text.find("2 1 0 0 0"), 9, "2000000000 1 5");
    ASSERT_TRUE(LoadText("1\n" + text));
    ASSERT_EQ(g_Profiles.size(), 1u);
    ASSERT_EQ(g_Profiles[0].missions[0].size(), 1u);
    EXPECT_EQ(g_Profiles[0].missions[0][0].value, 5.0f);
    EXPECT_EQ(g_Profiles[0].mouseSensitivity, 25.0f);  // later lines still in place
}

TEST_F(ProfilesTest, ShortFileKeepsWhatItHoldsAndDefaultsTheRest) {
    const std::string full = ProfileText("Short");
    // Cut after the joystick-mode line (line 8) and three binding lines.
    std::vector<std::string> lines = Lines(full);
    std::string text = "2\n";
    // Eleven lines are the eight up to the joystick mode plus the bindings for actions 1, 2 and 3.
    // Action 4 is therefore the first to fall back to its default.
    for (int i = 0; i < 11; ++i) text += lines[i] + "\n";
    ASSERT_TRUE(LoadText(text));
    ASSERT_EQ(g_Profiles.size(), 1u);  // the second one is not there at all
    const Profile& p = g_Profiles[0];
    EXPECT_EQ(p.number, 3);
    EXPECT_EQ(p.bindings.at(3).code1, 4);     // read
    EXPECT_EQ(p.bindings.at(4).code1, 33);    // default F
    EXPECT_EQ(p.bindings.size(), 15u);
    EXPECT_EQ(p.mouseSensitivity, 40.0f);
    EXPECT_FALSE(p.invertY);

    // A name without even a line break is enough for a profile, and the rest comes from the
    // defaults.
    ASSERT_TRUE(LoadText("1\nJust a name"));
    ASSERT_EQ(g_Profiles.size(), 1u);
    EXPECT_EQ(g_Profiles[0].name, "Just a name");
    EXPECT_EQ(g_Profiles[0].mouseSensitivity, 40.0f);

    // An empty file loads successfully and clears the list, unlike a missing file, which leaves it
    // as it was.
    ASSERT_TRUE(LoadText(""));
    EXPECT_TRUE(g_Profiles.empty());
}

TEST_F(ProfilesTest, DamagedLinesKeepDefaultsAndUnknownCodesAreRefused) {
    std::string text = ProfileText("Bad");
    // Damaged lines are swapped in place, so the number of lines stays right and each fault
    // affects its own field. There is no count line here: bindings are at 8 to 22 and the
    // sensitivity at 23.
    std::vector<std::string> lines = Lines(text);
    lines[1] = "many";             // number
    lines[2] = "nan";              // play time
    lines[7] = "x";                // joystick mode
    lines[8] = "1 0 9999 0 -4";    // jump: no such keys
    lines[9] = "2 2 32 1 3";       // fire: button 32, mouse button 3
    lines[10] = "3 7 1 2 31";      // grenade: unknown kind, then button 31 (fine)
    lines[11] = "4 0";             // too short
    lines[12] = "99 0 5 0 5";      // no such action
    lines[13] = "-2147483648 0 5 0 5";
    lines[23] = "1e999";           // sensitivity out of float range
    text.clear();
    for (const std::string& l : lines) text += l + "\n";
    ASSERT_TRUE(LoadText("1\n" + text));
    ASSERT_EQ(g_Profiles.size(), 1u);
    const Profile& p = g_Profiles[0];
    EXPECT_EQ(p.number, 0);
    EXPECT_EQ(p.playTime, 0.0);
    EXPECT_FALSE(p.joystickMode);
    EXPECT_EQ(p.bindings.at(1).code1, 57);   // defaults kept
    EXPECT_EQ(p.bindings.at(1).code2, 82);
    EXPECT_EQ(p.bindings.at(2).kind1, 1);
    EXPECT_EQ(p.bindings.at(2).kind2, 1);
    EXPECT_EQ(p.bindings.at(2).code2, 0);
    // The two halves of a binding line are checked separately. The unknown kind 7 is refused and
    // leaves the default kind 1, while the second half, kind 2 with code 31, is accepted.
    EXPECT_EQ(p.bindings.at(3).kind1, 1);
    EXPECT_EQ(p.bindings.at(3).kind2, 2);
    EXPECT_EQ(p.bindings.at(3).code2, 31);
    EXPECT_EQ(p.bindings.at(4).code1, 33);
    EXPECT_EQ(p.bindings.count(99), 0u);
    // Actions 99 and -2147483648 added no entries. The lines they replaced belonged to actions 5
    // and 6, which keep their defaults, so the count stays at fifteen.
    EXPECT_EQ(p.bindings.size(), 15u);
    EXPECT_EQ(p.bindings.at(24).code1, 25);  // later lines still in place
    EXPECT_EQ(p.mouseSensitivity, 40.0f);
    EXPECT_TRUE(p.invertY);
    for (const auto& [action, b] : p.bindings) {
        EXPECT_TRUE(IsValidInput(b.kind1, b.code1)) << action;
        EXPECT_TRUE(IsValidInput(b.kind2, b.code2)) << action;
    }
}

TEST_F(ProfilesTest, JoystickProfileFallsBackWithoutAJoystick) {
    const std::string text = "2\n" + ProfileText("Pad", "1") + ProfileText("Keys", "0");
    ASSERT_TRUE(LoadText(text));
    ASSERT_EQ(g_Profiles.size(), 2u);
    EXPECT_FALSE(g_Profiles[0].joystickMode);
    // The fifteen binding lines still have to be read past, or the sensitivity and the next
    // profile's name would come from the wrong lines.
    EXPECT_EQ(g_Profiles[0].bindings.at(1).code1, 57);  // stored lines ignored
    EXPECT_EQ(g_Profiles[0].mouseSensitivity, 25.0f);   // the rest still read
    EXPECT_EQ(g_Profiles[1].name, "Keys");
    EXPECT_EQ(g_Profiles[1].bindings.at(1).code1, 2);

    // The joystick flag is looked at during loading, so the same text has to be loaded again for
    // the change to show.
    g_ControlBindings.joystickPresent = true;
    ASSERT_TRUE(LoadText(text));
    EXPECT_TRUE(g_Profiles[0].joystickMode);
    EXPECT_EQ(g_Profiles[0].bindings.at(1).code1, 2);
}

TEST_F(ProfilesTest, NameWithLineBreakIsWrittenOnOneLine) {
    // Written as it stands, the break would split the name over two lines and shift every later
    // field. It is stored as a space, and the second profile shows that the layout held.
    ASSERT_TRUE(AddProfile("two\nlines"));
    ASSERT_TRUE(AddProfile("after"));
    ASSERT_TRUE(SaveProfilesToFile(File()));
    ASSERT_TRUE(LoadProfilesFromFile(File()));
    ASSERT_EQ(g_Profiles.size(), 2u);
    EXPECT_EQ(g_Profiles[0].name, "two lines");
    EXPECT_EQ(g_Profiles[1].name, "after");
}

// A save to the same file that fails part-way (the new contents cannot be
// written, or the old file cannot be replaced) leaves the old file whole
// and no temporary file beside it.
TEST_F(ProfilesTest, FailedSaveKeepsTheOldFile) {
    ASSERT_TRUE(AddProfile("First"));
    // The first save creates the file that the blocker needs to open on Windows, and it supplies
    // the old contents to compare with.
    ASSERT_TRUE(SaveProfilesToFile(File()));
    const std::string before = ReadWholeFile(File());
    // A second profile makes the new contents differ from the old, so a save that did go through
    // could not be mistaken for a failed one.
    ASSERT_TRUE(AddProfile("Second"));
    {
        // The inner scope lifts the block before the final save, which must succeed.
        SaveBlocker blocker(File());
        EXPECT_FALSE(SaveProfilesToFile(File()));
    }
    EXPECT_EQ(ReadWholeFile(File()), before);
    // A leftover temporary file would fail both the name check and the count. The count also
    // proves that the old file is still there.
    int entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(m_scratch.Path())) {
        EXPECT_EQ(entry.path().filename().string(), "profiles.prof");
        ++entries;
    }
    EXPECT_EQ(entries, 1);
    // Unblocked, the same save goes through.
    ASSERT_TRUE(SaveProfilesToFile(File()));
    EXPECT_NE(ReadWholeFile(File()), before);
}

}  // namespace
