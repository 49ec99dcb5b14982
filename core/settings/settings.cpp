/*
 * Moves the settings record between memory and a small fixed-size file, and decides which option
 * values may be chosen. Loading works on a copy: length and magic are checked, the options are
 * clamped, and then the copy replaces the global record; a rejected file gives the defaults. One
 * table of member pointers drives both writing and parsing, so the two agree on the field order.
 * Resolutions that failed to apply are kept in a bit mask that survives a load but is not saved.
 */
#include "core/settings/settings.h"

#include <cstdio>

#include "core/settings/user_folder.h"
#include "core/sys/file_utils.h"
#include "platform/renderer.h"
#include "platform/files.h"

// Starts as zeros, which are not the defaults: skyOption, for one, defaults to 2.
Settings g_Settings = {};

namespace {

// The options in file order.
int32_t Settings::* const kFileFields[12] = {
    &Settings::skyOption,      &Settings::resolutionIndex,     &Settings::terrainOption,
    &Settings::reflectionMode, &Settings::shaderQuality,       &Settings::postEffectOption,
    &Settings::shadowMode,     &Settings::spareOption,         &Settings::treeBillboards,
    &Settings::soundEffectsEnabled, &Settings::musicEnabled,   &Settings::difficulty,
};

// Lowest byte first whatever the machine's own order: 0x00340009 is written as 09 00 34 00.
void PutUint32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// The caller must ensure that four bytes exist from offset on. The cast to unsigned char keeps a
// byte of 0x80 or more from spreading its sign into the higher bits.
uint32_t GetUint32(const std::string& in, size_t offset) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<unsigned char>(in[offset + i])) << (8 * i);
    return v;
}

int32_t Clamp(int32_t v, int32_t low, int32_t high) { return v < low ? low : (v > high ? high : v); }

}  // namespace

void MarkResolutionFailed(int32_t index) {
    // The mask keeps the shift count below 32, beyond which the shift would be undefined. Index 3
    // sets 0x8; bits of earlier failures stay set.
    g_Settings.failedResolutionMask |= 1u << (static_cast<uint32_t>(index) & 31u);
}

uint32_t GetSettingsMagic() { return SettingsMagic; }

std::string GetSettingsPath() { return GetUserFolder("Tarvels") + "\\settings.stuff"; }

void SetDefaultSettings() {
    g_Settings.skyOption = 2;
    g_Settings.resolutionIndex = 0;
    g_Settings.terrainOption = 1;
    g_Settings.reflectionMode = 1;
    g_Settings.shaderQuality = 2;
    g_Settings.postEffectOption = 1;
    g_Settings.shadowMode = 1;
    g_Settings.spareOption = 1;
    g_Settings.treeBillboards = 1;
    g_Settings.soundEffectsEnabled = 1;
    g_Settings.musicEnabled = 1;
    g_Settings.difficulty = 0;
    g_Settings.appliedResolutionIndex = 0;
}

std::string SerializeSettings(const Settings& settings) {
    std::string bytes;
    bytes.reserve(SettingsFileSize);
    PutUint32(bytes, SettingsMagic);
    // The table order is the file format: swapping or inserting entries changes what existing
    // files mean.
    for (int32_t Settings::*field : kFileFields) PutUint32(bytes, static_cast<uint32_t>(settings.*field));
    return bytes;
}

bool ParseSettings(const std::string& bytes, Settings* settings) {
    // A longer input passes, and the bytes after the record are ignored.
    if (bytes.size() < static_cast<size_t>(SettingsFileSize)) return false;
    if (GetUint32(bytes, 0) != SettingsMagic) return false;
    settings->magic = SettingsMagic;
    // Option i starts at byte 4 + 4 * i, after the magic; difficulty, with i = 11, takes bytes 48
    // to 51.
    for (int i = 0; i < 12; ++i) settings->*kFileFields[i] = static_cast<int32_t>(GetUint32(bytes, 4 + 4 * i));
    return true;
}

void ClampSettings(Settings* s) {
    // Out-of-range values go to the nearest end: 7 becomes 2 and -1 becomes 0.
    s->skyOption = Clamp(s->skyOption, 0, 2);
    // Any other index already meant 1024 x 768, which is index 0.
    if (s->resolutionIndex < 0 || s->resolutionIndex > 3) s->resolutionIndex = 0;
    s->terrainOption = Clamp(s->terrainOption, 0, 2);
    s->reflectionMode = Clamp(s->reflectionMode, 0, 2);
    s->shaderQuality = Clamp(s->shaderQuality, 0, 3);  // 3 stays: it starts the lightmap
    s->postEffectOption = Clamp(s->postEffectOption, 0, 1);
    s->shadowMode = Clamp(s->shadowMode, 0, 3);  // 2 stays: a blob-shadow variant
    // spareOption is passed over and keeps the value from the file.
    s->treeBillboards = Clamp(s->treeBillboards, 0, 2);
    s->soundEffectsEnabled = Clamp(s->soundEffectsEnabled, 0, 1);
    s->musicEnabled = Clamp(s->musicEnabled, 0, 1);
    s->difficulty = Clamp(s->difficulty, 0, 3);
}

// The first bytes of the file (at most one record); "" when it cannot be opened.
static std::string ReadSettingsBytes(const std::string& path) {
    FILE* file = OpenGameFile(path, "rb");
    if (!file) return std::string();
    char buffer[SettingsFileSize];
    const size_t got = std::fread(buffer, 1, sizeof(buffer), file);
    std::fclose(file);
    // The explicit length keeps the zero bytes that small option values contain. After a short
    // read the string is short too, and ParseSettings refuses it by its size.
    return std::string(buffer, got);
}

void LoadSettings() {
    const std::string bytes = ReadSettingsBytes(GetSettingsPath());
    // Set before the file is judged, and the defaults leave it alone: a foreign file's number
    // remains in the record, and fewer than 4 bytes give 0.
    g_Settings.magic = bytes.size() >= 4 ? GetUint32(bytes, 0) : 0;
    Settings loaded = g_Settings;
    if (!ParseSettings(bytes, &loaded)) {
        // Missing, short (a torn write of an older version) or foreign.
        SetDefaultSettings();
        return;
    }
    ClampSettings(&loaded);
    // The file does not hold this index, so it starts out equal to the clamped choice.
    loaded.appliedResolutionIndex = loaded.resolutionIndex;
    loaded.failedResolutionMask = g_Settings.failedResolutionMask;
    g_Settings = loaded;
}

bool SaveSettings() {
    const std::string path = GetSettingsPath();
    CreateDirectoriesForPath(path);
    // This concerns the record in memory; SerializeSettings writes the constant whatever the field
    // holds.
    g_Settings.magic = SettingsMagic;
    return WriteFileAtomically(HostPath(path), SerializeSettings(g_Settings));
}

void GetResolutionSize(int* width, int* height) {
    switch (g_Settings.resolutionIndex) {
    case 1: *width = 1280; *height = 1024; break;
    case 2: *width = 1600; *height = 1200; break;
    case 3: *width = 1280; *height = 768; break;
    default: *width = 1024; *height = 768; break;
    }
}

void NoteResolutionFallback() {
    // 1024 x 768 is what runs now (as a mode or a window over the desktop),
    // so it stays selectable.
    if (g_Settings.resolutionIndex != 0) MarkResolutionFailed(g_Settings.resolutionIndex);
    // Comes after the marking, which needs the refused index: with 2, bit 2 is set and then both
    // indices become 0.
    g_Settings.resolutionIndex = 0;
    g_Settings.appliedResolutionIndex = 0;
}

bool IsSkyOptionAllowed(int index) { return index != 0; }
bool IsTerrainOptionAllowed(int) { return true; }
// As unsigned, a negative index becomes a huge number, so one comparison covers both ends: -1
// fails, 0 to 2 pass.
bool IsReflectionOptionAllowed(int index) { return static_cast<unsigned>(index) < 3u; }
// 3 cannot be chosen here, though ClampSettings lets it through from a file.
bool IsShaderQualityOptionAllowed(int index) { return static_cast<unsigned>(index) < 3u; }

bool IsShadowOptionAllowed(int index) {
    if (index == 0 || index == 1) return true;
    // 3 needs both stencil abilities of the device. 2 falls through to false, although
    // ClampSettings keeps a 2 that was loaded.
    if (index == 3) return GfxHasStencil() && GfxHasTwoSidedStencil();
    return false;
}

bool IsOptionAlwaysAllowed(int) { return true; }
