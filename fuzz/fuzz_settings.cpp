// libFuzzer target: the per-user settings file, loaded as start-up loads it
// (from a scratch documents folder), and the record parser on its own.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/settings/settings.h"
#include "fuzz_file_support.h"
#include "fuzz_user_folder.h"

namespace {

bool InRange(int32_t v, int32_t low, int32_t high) { return v >= low && v <= high; }

void CheckRanges(const Settings& s) {
    if (!InRange(s.skyOption, 0, 2) || !InRange(s.resolutionIndex, 0, 3) || !InRange(s.terrainOption, 0, 2) ||
        !InRange(s.reflectionMode, 0, 2) || !InRange(s.shaderQuality, 0, 3) || !InRange(s.postEffectOption, 0, 1) ||
        !InRange(s.shadowMode, 0, 3) || !InRange(s.treeBillboards, 0, 2) || !InRange(s.soundEffectsEnabled, 0, 1) ||
        !InRange(s.musicEnabled, 0, 1) || !InRange(s.difficulty, 0, 3))
        FuzzFail("a loaded option is out of range");
    // LoadSettings has to fill both fields. On the ParseSettings path the caller copies one into
    // the other first, so this test cannot fail there.
    if (s.appliedResolutionIndex != s.resolutionIndex) FuzzFail("applied resolution differs from the loaded one");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Comes before the write and the load, so that both use the scratch folder.
    FuzzUseScratchUserFolder(GetSettingsPath, "Tarvels/settings.stuff");
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    FuzzWriteFile("Tarvels/settings.stuff", bytes);

    // The global outlives one input, so it is reset to keep the previous input's values out of
    // this run.
    g_Settings = Settings();
    LoadSettings();
    CheckRanges(g_Settings);

    Settings parsed = Settings();
    if (ParseSettings(bytes, &parsed)) {
        if (parsed.magic != SettingsMagic) FuzzFail("parsed record without the magic");
        // The record's bytes come back unchanged.
        if (SerializeSettings(parsed) != bytes.substr(0, SettingsFileSize)) FuzzFail("settings round trip");
        // Clamped only after the round trip, because clamping could change the bytes being
        // compared.
        ClampSettings(&parsed);
        parsed.appliedResolutionIndex = parsed.resolutionIndex;
        CheckRanges(parsed);
    } else if (bytes.size() >= static_cast<size_t>(SettingsFileSize) &&
               bytes.compare(0, 4, SerializeSettings(Settings()).substr(0, 4)) == 0) {
        // A refusal is right only when the input is shorter than a record or its first four bytes
        // differ from a default record's.
        FuzzFail("a whole record with the magic was refused");
    }
    return 0;
}
