// The per-user controls page: made from the shipped template on the first
// build of the options, kept once it exists, and what happens when it
// cannot be made or read. The shipped layouts are never written.
#include <filesystem>
#include <string>

#include "core/settings/user_folder.h"
#include "options_test_support.h"
#include "platform/files.h"
#include "support/scratch_dir.h"
#include "ui/options/control_settings_file.h"

namespace {

namespace fs = std::filesystem;

class ControlSettingsFileTest : public OptionsTest {
protected:
    std::string UserFolder() const { return m_documents.File("Tarvels"); }
    std::string UserFile() const { return UserFolder() + "/ControlSettings.txt"; }
    static std::string Template() { return ReadWholeFile(SourceTreeFile("data/menu/ControlSettings_template.txt")); }
    int EntriesIn(const std::string& folder) const {
        int n = 0;
        for (const auto& entry : fs::directory_iterator(folder)) {
            (void)entry;
            ++n;
        }
        return n;
    }
    // The controls page of a new options dialog, as the player reaches it.
    static std::string BackButtonText(const OptionsMenu& options) {
        const Widget* back = options.GetPage(OptionsMenu::kPageControls)->GetWidget(kIdBack);
        return back ? back->GetText() : std::string("<none>");
    }
};

TEST_F(ControlSettingsFileTest, TheFirstOptionsMakeTheUserCopyOfTheTemplate) {
    const std::string shipped = Template();
    ASSERT_FALSE(shipped.empty());
    ASSERT_FALSE(fs::exists(UserFile()));
    {
        OptionsMenu options;
        EXPECT_EQ("Back", BackButtonText(options));
        // One file, whichever separators each side spells it with.
        EXPECT_EQ(fs::path(HostPath(GetControlSettingsPath())).make_preferred().lexically_normal(),
                  fs::path(UserFile()).make_preferred().lexically_normal());
    }
    EXPECT_EQ(shipped, ReadWholeFile(UserFile()));
    EXPECT_EQ(1, EntriesIn(UserFolder())) << "no temporary file is left behind";
    EXPECT_EQ(shipped, Template()) << "the template is only read";
}

TEST_F(ControlSettingsFileTest, AnEditedUserCopySurvivesLaterOptions) {
    { OptionsMenu first; }
    std::string edited = Template();
    const size_t at = edited.find("\tBack\n");
    ASSERT_NE(std::string::npos, at);
    edited.replace(at, 6, "\tReturn\n");
    ASSERT_TRUE(WriteWholeFile(UserFile(), edited));
    for (int i = 0; i < 2; ++i) {
        OptionsMenu options;
        options.Open(-1);
        EXPECT_EQ("Return", BackButtonText(options));
    }
    EXPECT_EQ(edited, ReadWholeFile(UserFile()));
}

// Every way the user copy can fail still gives a working controls page
// (the template's), reports the problem and leaves what is there alone.
struct FailureCase {
    const char* what;
    void (*prepare)(const std::string& folder, const std::string& file);
    bool userFileLeftAsItWas;
};

void FolderIsAFile(const std::string& folder, const std::string&) { ASSERT_TRUE(WriteWholeFile(folder, "not a folder")); }
void FileIsAFolder(const std::string& folder, const std::string& file) {
    fs::create_directories(folder);
    fs::create_directories(file);
}
void FileIsDamaged(const std::string& folder, const std::string& file) {
    fs::create_directories(folder);
    ASSERT_TRUE(WriteWholeFile(file, std::string("\x01\x02garbage\nButtons\ncnt: 99999999\n", 31)));
}
void FileIsEmpty(const std::string& folder, const std::string& file) {
    fs::create_directories(folder);
    ASSERT_TRUE(WriteWholeFile(file, ""));
}

const FailureCase kFailures[] = {
    {"the per-user folder is a file", FolderIsAFile, false},
    {"the per-user file is a folder", FileIsAFolder, true},
    {"the per-user file is damaged", FileIsDamaged, true},
    {"the per-user file is empty", FileIsEmpty, true},
};

TEST_F(ControlSettingsFileTest, AUserCopyThatCannotBeUsedShowsTheTemplate) {
    for (const FailureCase& c : kFailures) {
        SCOPED_TRACE(c.what);
        RemoveTree(UserFolder());
        c.prepare(UserFolder(), UserFile());
        const bool wasFile = fs::is_regular_file(UserFile());
        const std::string before = wasFile ? ReadWholeFile(UserFile()) : std::string();
        ClearDataProblems();
        {
            const int profile = AddTestProfile("Ann");
            OptionsMenu options;
            EXPECT_FALSE(RecentDataProblems().empty()) << "the problem is reported";
            EXPECT_EQ("Back", BackButtonText(options));
            options.Open(profile);
            EXPECT_EQ("SpaceBar  -OR-  Number Pad 0",
                      options.GetPage(OptionsMenu::kPageControls)->GetWidget(303)->GetText());
            g_Profiles.clear();
        }
        if (c.userFileLeftAsItWas && wasFile) {
            EXPECT_EQ(before, ReadWholeFile(UserFile()));
        }
        if (!wasFile) {
            EXPECT_FALSE(fs::is_regular_file(UserFile()));
        }
        RemoveTree(UserFolder());
    }
}

// Without the template (a damaged installation) nothing is made, the
// controls page is empty, and the rest of the options still work.
TEST_F(ControlSettingsFileTest, WithoutTheTemplateTheControlsPageIsEmpty) {
    ScratchDir install;
    ScopedWorkingDir inside(install.Path());
    ASSERT_TRUE(inside.Active());
    ClearDataProblems();
    EXPECT_FALSE(MakeControlSettingsFile(GetControlSettingsPath()));
    EXPECT_FALSE(RecentDataProblems().empty());
    EXPECT_FALSE(fs::exists(UserFile()));
    OptionsMenu options;
    EXPECT_EQ(0, options.GetPage(OptionsMenu::kPageControls)->GetWidgetCount());
    EXPECT_EQ(0, options.GetPage(OptionsMenu::kPageMain)->GetWidgetCount());
    const int profile = AddTestProfile("Ann");
    options.Open(profile);
    Settle(options);
    options.Render();
    TapKey(options, 1);  // Escape still leaves
    for (int i = 0; i < 8; ++i) Step(options, 0.05f);
    EXPECT_TRUE(options.IsDone());
    EXPECT_FALSE(fs::exists(UserFile()));
}

// Closing the options writes no layout: neither the shipped pages nor the
// per-user copy change when nothing was edited.
TEST_F(ControlSettingsFileTest, ClosingTheOptionsRewritesNoLayout) {
    const char* const shipped[] = {"data/menu/Options.txt", "data/menu/GameSettings.txt",
                                   "data/menu/GraphicSettings.txt", "data/menu/SoundSettings.txt",
                                   "data/menu/ControlSettings_template.txt"};
    std::string before[5];
    for (int i = 0; i < 5; ++i) before[i] = ReadWholeFile(SourceTreeFile(shipped[i]));
    const int profile = AddTestProfile("Ann");
    {
        OptionsMenu options;
        options.Open(profile);
        Settle(options);
        GoToPage(options, kIdControlsPage);
        ClickWidget(options, kIdControlDefaults);
    }
    const std::string userCopy = ReadWholeFile(UserFile());
    for (int i = 0; i < 5; ++i) EXPECT_EQ(before[i], ReadWholeFile(SourceTreeFile(shipped[i]))) << shipped[i];
    EXPECT_EQ(Template(), userCopy);
}

}  // namespace
