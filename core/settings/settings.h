#pragma once
// The player's display, quality, sound and difficulty choices: one
// process-wide record, loaded at start-up from "settings.stuff" in the
// per-user folder, changed by the options pages, written back at shutdown.
#include <cstdint>
#include <string>

struct Settings {
    uint32_t magic;               // SettingsMagic in a valid file
    int32_t skyOption;            // 0 skips part of the sky
    int32_t resolutionIndex;      // see GetResolutionSize
    int32_t terrainOption;        // 1 or more on, 0 off
    int32_t reflectionMode;       // 0 none .. 2
    int32_t shaderQuality;        // 0..2 on the options page; 3 starts the lightmap thread
    int32_t postEffectOption;     // non-zero: post effect
    int32_t shadowMode;           // 0 none, 1 and 2 blob, 3 stencil volumes
    int32_t spareOption;          // saved, never read
    int32_t treeBillboards;
    int32_t soundEffectsEnabled;
    int32_t musicEnabled;
    int32_t difficulty;           // 0..3
    // Run time only, never saved.
    int32_t appliedResolutionIndex;
    uint32_t failedResolutionMask;  // bit i: resolution index i failed to apply
};

extern Settings g_Settings;

constexpr uint32_t SettingsMagic = 0x00340009u;
// Bytes of settings.stuff: the magic and the twelve options, little-endian.
constexpr int SettingsFileSize = 52;

uint32_t GetSettingsMagic();

// GetUserFolder("Tarvels") + "\settings.stuff".
std::string GetSettingsPath();

// Fills g_Settings from the file; defaults when it is missing, shorter than
// a whole record or has another magic number. Options outside what the game
// can use are brought into range.
void LoadSettings();
// Writes the file (through a temporary file); false when that failed.
bool SaveSettings();
// The defaults; appliedResolutionIndex := 0; magic and the failed mask stay.
void SetDefaultSettings();

// The record's twelve options as the file holds them, and back.
std::string SerializeSettings(const Settings& settings);
// False (and nothing changed) when bytes is not a whole record with the magic.
bool ParseSettings(const std::string& bytes, Settings* settings);
// Brings every option into the range its readers handle.
void ClampSettings(Settings* settings);

// The size of g_Settings.resolutionIndex: 0 1024x768, 1 1280x1024,
// 2 1600x1200, 3 1280x768, any other 1024x768.
void GetResolutionSize(int* width, int* height);

// Until the program ends the options page refuses the index.
void MarkResolutionFailed(int32_t index);

// Graphics start-up found the display refusing the resolution's mode and
// fell back to 1024 x 768: the index is marked failed (unless it is that
// size), and index 0 is the one in effect.
void NoteResolutionFallback();

// Predicates of the options drop-downs: true when the entry may be chosen.
// (IsResolutionSelectable depends on the back end and lives with it.)
bool IsSkyOptionAllowed(int index);
bool IsTerrainOptionAllowed(int index);
bool IsReflectionOptionAllowed(int index);
bool IsShaderQualityOptionAllowed(int index);
bool IsShadowOptionAllowed(int index);
bool IsOptionAlwaysAllowed(int index);
