/*
 * Exercises the settings from their stored bytes to their effect on the display. The file tests
 * build or read a 52-byte record in a scratch user folder and compare it with the global
 * g_Settings, which loading fills and saving writes out. The remaining tests cover the resolution
 * table, the rules for which options are offered, and applying a resolution to a null renderer.
 * Since g_Settings is shared by all of them, the fixture resets it around each test, and tests
 * without the fixture that change it keep a copy to put back.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/screens/screen.h"
#include "core/screens/screen_stack.h"
#include "core/settings/settings.h"
#include "core/settings/user_folder.h"
#include "core_draw/settings_apply.h"
#include "platform/files.h"
#include "support/null_renderer_fixture.h"
#include "support/scratch_dir.h"

namespace {

// Shifts take the bytes from the value itself, so the result does not depend on the byte order of
// the host. For example, 0x00340009 becomes 09 00 34 00.
std::string LittleEndian(uint32_t v) {
    std::string s;
    for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
    return s;
}

// A file of the magic and the twelve given options.
std::string SettingsBytes(uint32_t magic, const int32_t (&options)[12]) {
    // The record is 4 bytes of magic and 12 * 4 bytes of options, 52 in all, with no padding or
    // length field.
    std::string bytes = LittleEndian(magic);
    for (int32_t v : options) bytes += LittleEndian(static_cast<uint32_t>(v));
    return bytes;
}

class SettingsTest : public testing::Test {
protected:
    // The folder is redirected before a test asks for any path, so loading and saving work inside
    // the scratch folder.
    void SetUp() override {
        SetUserFolderOverride(m_scratch.Path());
        g_Settings = Settings{};
    }
    void TearDown() override {
        SetUserFolderOverride("");
        g_Settings = Settings{};
    }
    // The settings path has a backslash before the file name, so HostPath converts it before the
    // standard library uses it.
    std::string SettingsFile() const { return HostPath(GetSettingsPath()); }
    // A failed ASSERT leaves only this helper. The test is marked as failed but carries on after
    // the call.
    void WriteSettingsFile(const std::string& bytes) { ASSERT_TRUE(WriteWholeFile(SettingsFile(), bytes)); }

    static void ExpectDefaults() {
        EXPECT_EQ(g_Settings.skyOption, 2);
        EXPECT_EQ(g_Settings.resolutionIndex, 0);
        EXPECT_EQ(g_Settings.terrainOption, 1);
        EXPECT_EQ(g_Settings.reflectionMode, 1);
        EXPECT_EQ(g_Settings.shaderQuality, 2);
        EXPECT_EQ(g_Settings.postEffectOption, 1);
        EXPECT_EQ(g_Settings.shadowMode, 1);
        EXPECT_EQ(g_Settings.spareOption, 1);
        EXPECT_EQ(g_Settings.treeBillboards, 1);
        EXPECT_EQ(g_Settings.soundEffectsEnabled, 1);
        EXPECT_EQ(g_Settings.musicEnabled, 1);
        EXPECT_EQ(g_Settings.difficulty, 0);
        EXPECT_EQ(g_Settings.appliedResolutionIndex, 0);
    }

    // As a member it is constructed before SetUp and destroyed after TearDown, so it outlives the
    // time the override points at its path.
    ScratchDir m_scratch;
};

TEST_F(SettingsTest, UserFolderIsTarvelsInsideTheDocumentsFolder) {
    const std::string folder = GetUserFolder("Tarvels");
    EXPECT_EQ(folder, PlatformPathAppend(m_scratch.Path(), "Tarvels"));
    // The call must leave a real folder behind and not just return a name.
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_EQ(GetSettingsPath(), folder + "\\settings.stuff");
}

TEST_F(SettingsTest, SaveWritesTheFiftyTwoByteLittleEndianRecord) {
    SetDefaultSettings();
    g_Settings.resolutionIndex = 3;
    g_Settings.shaderQuality = 3;
    g_Settings.difficulty = 2;
    g_Settings.musicEnabled = 0;
    g_Settings.appliedResolutionIndex = 1;       // run time only
    g_Settings.failedResolutionMask = 0xFFu;     // run time only
    ASSERT_TRUE(SaveSettings());

    const std::string bytes = ReadWholeFile(SettingsFile());
    // The array follows the order of the file: resolution is the second entry, shader quality the
    // fifth, music the eleventh and difficulty the last. The two run-time values set above have no
    // place in it.
    const int32_t expected[12] = {2, 3, 1, 1, 3, 1, 1, 1, 1, 1, 0, 2};
    EXPECT_EQ(bytes, SettingsBytes(0x00340009u, expected));
    ASSERT_EQ(bytes.size(), 52u);
    // The length is passed explicitly because the literal contains zero bytes; without it the
    // string would end after the first byte.
    EXPECT_EQ(bytes.substr(0, 4), std::string("\x09\x00\x34\x00", 4));
    EXPECT_EQ(g_Settings.magic, 0x00340009u);
}

TEST_F(SettingsTest, RoundTripRestoresEveryOption) {
    // Each value is within the range its option accepts, so loading must change none of them and
    // the save below must give back the same bytes.
    const int32_t stored[12] = {1, 2, 0, 2, 1, 0, 3, 0, 2, 0, 1, 3};
    WriteSettingsFile(SettingsBytes(0x00340009u, stored));
    LoadSettings();
    EXPECT_EQ(g_Settings.skyOption, 1);
    EXPECT_EQ(g_Settings.resolutionIndex, 2);
    // Loading sets the applied index along with the chosen one, so right after a load no
    // resolution change is pending.
    EXPECT_EQ(g_Settings.appliedResolutionIndex, 2);
    EXPECT_EQ(g_Settings.shadowMode, 3);
    EXPECT_EQ(g_Settings.difficulty, 3);
    int w = 0, h = 0;
    GetResolutionSize(&w, &h);
    EXPECT_EQ(w, 1600);
    EXPECT_EQ(h, 1200);

    ASSERT_TRUE(SaveSettings());
    EXPECT_EQ(ReadWholeFile(SettingsFile()), SettingsBytes(0x00340009u, stored));
}

TEST_F(SettingsTest, BadFilesGiveTheDefaults) {
    // Each of these options differs from its default, so a loader that took over part of a refused
    // file would be noticed. The case that is one byte short still holds eleven whole options, and
    // none of them may be used.
    const int32_t good[12] = {0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    const std::string valid = SettingsBytes(0x00340009u, good);
    struct Case {
        const char* what;
        bool write;
        std::string bytes;
    } cases[] = {
        {"missing", false, ""},
        {"empty", true, ""},
        {"three bytes", true, valid.substr(0, 3)},
        {"magic only", true, valid.substr(0, 4)},
        {"one byte short", true, valid.substr(0, 51)},
        {"wrong magic", true, SettingsBytes(0x09003400u, good)},
        {"big-endian magic", true, std::string("\x00\x34\x00\x09", 4) + valid.substr(4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the file of the previous case. Removing a file that does not exist is no error,
        // so the first case passes here too.
        std::filesystem::remove(SettingsFile());
        if (c.write) WriteSettingsFile(c.bytes);
        g_Settings = Settings{};
        // Set to something other than the default 0, so the check also shows that a failed load
        // resets the applied index.
        g_Settings.appliedResolutionIndex = 2;
        LoadSettings();
        ExpectDefaults();
    }
}

TEST_F(SettingsTest, OutOfRangeOptionsAreBroughtIntoRange) {
    // Values the options pages never offer but the game still handles stay.
    const int32_t stored[12] = {-5, 7, 99, 3, 3, 4, 2, -8, 9, 2, -1, 50};
    WriteSettingsFile(SettingsBytes(0x00340009u, stored));
    LoadSettings();
    EXPECT_EQ(g_Settings.skyOption, 0);
    EXPECT_EQ(g_Settings.resolutionIndex, 0);  // index 7 meant 1024 x 768 anyway
    EXPECT_EQ(g_Settings.appliedResolutionIndex, 0);
    EXPECT_EQ(g_Settings.terrainOption, 2);
    EXPECT_EQ(g_Settings.reflectionMode, 2);
    EXPECT_EQ(g_Settings.shaderQuality, 3);    // stays: starts the lightmap thread
    EXPECT_EQ(g_Settings.postEffectOption, 1);
    EXPECT_EQ(g_Settings.shadowMode, 2);       // stays: a blob-shadow variant
    EXPECT_EQ(g_Settings.spareOption, -8);     // nothing reads it
    EXPECT_EQ(g_Settings.treeBillboards, 2);
    EXPECT_EQ(g_Settings.soundEffectsEnabled, 1);
    EXPECT_EQ(g_Settings.musicEnabled, 0);
    EXPECT_EQ(g_Settings.difficulty, 3);
    int w = 0, h = 0;
    GetResolutionSize(&w, &h);
    EXPECT_EQ(w, 1024);
    EXPECT_EQ(h, 768);
}

TEST_F(SettingsTest, SaveReplacesTheOldFileAndLeavesNoTemporaryFile) {
    // These 62 bytes are longer than a record. Writing over them in place would leave 10 old bytes
    // at the end, and the size check would fail.
    WriteSettingsFile("old contents that are longer than one record of settings......");
    SetDefaultSettings();
    ASSERT_TRUE(SaveSettings());
    EXPECT_EQ(ReadWholeFile(SettingsFile()).size(), 52u);
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(GetUserFolder("Tarvels"))) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, 1);
}

TEST_F(SettingsTest, SaveReportsAFailedWrite) {
    // A folder where the file should be: the rename over it fails.
    std::filesystem::create_directories(SettingsFile());
    SetDefaultSettings();
    EXPECT_FALSE(SaveSettings());
    // A failed save must leave what stood at the path as it was.
    EXPECT_TRUE(std::filesystem::is_directory(SettingsFile()));
    int entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(GetUserFolder("Tarvels"))) {
        (void)entry;
        ++entries;
    }
    EXPECT_EQ(entries, 1);  // the temporary file is gone again
}

TEST(SettingsTable, ResolutionTable) {
    // The last two rows are outside the table on either side and must give the same size as index
    // 0.
    const struct {
        int index, width, height;
    } table[] = {{0, 1024, 768}, {1, 1280, 1024}, {2, 1600, 1200}, {3, 1280, 768}, {4, 1024, 768}, {-1, 1024, 768}};
    // There is no fixture here to reset the global, so it is copied and put back. The checks in
    // the loop are EXPECTs, which do not leave the function, so the restore is reached even when
    // one fails.
    const Settings saved = g_Settings;
    for (const auto& row : table) {
        g_Settings.resolutionIndex = row.index;
        int w = 0, h = 0;
        GetResolutionSize(&w, &h);
        EXPECT_EQ(w, row.width) << row.index;
        EXPECT_EQ(h, row.height) << row.index;
    }
    g_Settings = saved;
}

TEST(SettingsTable, DefaultsKeepMagicAndFailedMask) {
    const Settings saved = g_Settings;
    g_Settings.magic = 0x1234u;
    g_Settings.failedResolutionMask = 0x6u;
    g_Settings.appliedResolutionIndex = 3;
    SetDefaultSettings();
    EXPECT_EQ(g_Settings.magic, 0x1234u);
    EXPECT_EQ(g_Settings.failedResolutionMask, 0x6u);
    EXPECT_EQ(g_Settings.appliedResolutionIndex, 0);
    // The expected magic comes from the function and not from g_Settings, which holds 0x1234 at
    // this point.
    EXPECT_EQ(GetSettingsMagic(), 0x00340009u);
    g_Settings = saved;
}

TEST(SettingsPredicates, OptionDropDowns) {
    // The list goes one step beyond both ends of the range 0 to 3, because some predicates check
    // no range: sky refuses only 0 and lets -1 and 4 pass. Being offered is also narrower than
    // being valid, since shader quality 3 is refused here but kept when loaded from a file.
    const int indices[] = {-1, 0, 1, 2, 3, 4};
    for (int i : indices) {
        EXPECT_EQ(IsSkyOptionAllowed(i), i != 0) << i;
        EXPECT_TRUE(IsTerrainOptionAllowed(i)) << i;
        EXPECT_EQ(IsReflectionOptionAllowed(i), i >= 0 && i < 3) << i;   // unsigned: -1 refused
        EXPECT_EQ(IsShaderQualityOptionAllowed(i), i >= 0 && i < 3) << i;
        EXPECT_TRUE(IsOptionAlwaysAllowed(i)) << i;
    }
}

// The renderer is started and stopped once per pass, because the stencil wish is part of the setup
// given at the start. The type is written as ::Setup because testing::Test has a member function
// named Setup that would hide it.
TEST(SettingsPredicates, ShadowsNeedStencilForVolumes) {
    NullRendererScope device;
    for (bool stencil : {true, false}) {
        SCOPED_TRACE(stencil ? "stencil" : "no stencil");
        ::Setup setup;
        setup.width = 1024;
        setup.height = 768;
        setup.stencilWanted = stencil;
        ASSERT_TRUE(StartNullRenderer(setup));
        EXPECT_TRUE(IsShadowOptionAllowed(0));
        EXPECT_TRUE(IsShadowOptionAllowed(1));
        EXPECT_FALSE(IsShadowOptionAllowed(2));  // a stored 2 still works, but is not offered
        EXPECT_EQ(IsShadowOptionAllowed(3), stencil);
        EXPECT_FALSE(IsShadowOptionAllowed(4));
        EXPECT_FALSE(IsShadowOptionAllowed(-1));
        StopNullRenderer();
    }
}

// Reports display changes through a pointer, so the test reads its own counter and needs no access
// to the screen. The counter must outlive the screen.
class CountingScreen : public CScreen {
public:
    explicit CountingScreen(int* changes) : m_changes(changes) {}
    void Update(float) override {}
    void Render() override {}
    void OnDisplayChanged() override { ++*m_changes; }

private:
    int* m_changes;
};

TEST(SettingsApply, ResolutionSwitchSucceedsOrIsUndoneAndMarked) {
    const Settings saved = g_Settings;
    ResetScreenStackState();
    int changes = 0;
    PushScreen(new CountingScreen(&changes));

    NullRendererScope device;
    ASSERT_TRUE(StartNullRenderer());
    SetDefaultSettings();
    g_Settings.failedResolutionMask = 0;

    // Index 1 differs from the applied index 0 left by the defaults, and this difference is what
    // calls for a display switch.
    g_Settings.resolutionIndex = 1;
    ApplySettings();
    EXPECT_EQ(g_Settings.appliedResolutionIndex, 1);
    EXPECT_EQ(GfxGetSetup()->width, 1280);
    EXPECT_EQ(GfxGetSetup()->height, 1024);
    EXPECT_EQ(g_Settings.failedResolutionMask, 0u);
    EXPECT_EQ(changes, 1);

    // A device that cannot switch: the choice is undone and marked.
    GfxShutdown();
    g_Settings.resolutionIndex = 2;
    ApplySettings();
    // Undoing means going back to the last applied index, 1, and not to the default 0. The refused
    // index 2 is recorded as bit 2 of the mask, value 4.
    EXPECT_EQ(g_Settings.resolutionIndex, 1);
    EXPECT_EQ(g_Settings.appliedResolutionIndex, 1);
    EXPECT_EQ(g_Settings.failedResolutionMask, 1u << 2);
    EXPECT_EQ(changes, 2);

    // Nothing changed: no display switch, the screens still hear of it.
    ApplySettings();
    EXPECT_EQ(g_Settings.failedResolutionMask, 1u << 2);
    EXPECT_EQ(changes, 3);

    // The screens are shut down while the counter and the renderer scope still exist.
    ShutdownScreens();
    ResetScreenStackState();
    g_Settings = saved;
}

// Graphics start-up fell back to 1024 x 768: that entry is in effect, so a
// later apply switches nothing, and the refused size stays refused.
TEST(SettingsApply, StartUpFallbackMarksTheRefusedIndex) {
    const Settings saved = g_Settings;
    NullRendererScope device;
    ASSERT_TRUE(StartNullRenderer());
    SetDefaultSettings();
    // Bit 3 stands for an earlier refusal. The fallback must add its own bit and keep this one: 8
    // | 4 = 12.
    g_Settings.failedResolutionMask = 1u << 3;
    g_Settings.resolutionIndex = 2;
    g_Settings.appliedResolutionIndex = 2;
    NoteResolutionFallback();
    EXPECT_EQ(0, g_Settings.resolutionIndex);
    EXPECT_EQ(0, g_Settings.appliedResolutionIndex);
    EXPECT_EQ((1u << 3) | (1u << 2), g_Settings.failedResolutionMask);
    EXPECT_FALSE(IsResolutionSelectable(2));
    EXPECT_TRUE(IsResolutionSelectable(0));
    // The width is taken from the running device, so the check does not depend on the size the
    // null renderer starts with.
    const int width = GfxGetSetup()->width;
    ApplySettings();
    EXPECT_EQ(width, GfxGetSetup()->width) << "no display switch";

    // 1024 x 768 asked and given only as a window over the desktop: the
    // size in effect stays selectable, and the selector shows it.
    g_Settings.failedResolutionMask = 0;
    NoteResolutionFallback();
    EXPECT_EQ(0, g_Settings.resolutionIndex);
    EXPECT_EQ(0u, g_Settings.failedResolutionMask);
    EXPECT_TRUE(IsResolutionSelectable(0));
    g_Settings = saved;
}

}  // namespace
