#pragma once
// Widget ids and groups of the options pages' layout files.

// Every page: Done on the main page, Back on the others.
constexpr int kIdBack = 1;

// Main page.
constexpr int kIdGamePage = 2;
constexpr int kIdGraphicsPage = 3;
constexpr int kIdSoundPage = 4;
constexpr int kIdControlsPage = 5;
constexpr int kGroupWithProfile = 1;     // the Controls button
constexpr int kGroupWithoutProfile = 2;  // what stands in for it

// Game page selectors.
constexpr int kIdDifficulty = 101;
constexpr int kIdMusic = 102;
constexpr int kIdSoundEffects = 103;

// Graphics page selectors.
constexpr int kIdDetail = 101;  // shown, never stored
constexpr int kIdSky = 102;
constexpr int kIdTerrain = 103;
constexpr int kIdReflections = 104;
constexpr int kIdShaderQuality = 105;
constexpr int kIdResolution = 106;
constexpr int kIdShadows = 107;
constexpr int kIdTreeBillboards = 108;

// Controls page.
constexpr int kIdKeyboardMode = 101;
constexpr int kIdJoystickMode = 102;
// Re-bind buttons: action = id - kRebindToAction, for actions 1..11 and
// 21..24; each button's label is id + kLabelOffset.
constexpr int kIdFirstRebind = 103;
constexpr int kIdLastActionRebind = 113;
constexpr int kIdFirstMoveRebind = 123;
constexpr int kIdLastMoveRebind = 126;
constexpr int kRebindToAction = 102;
constexpr int kLabelOffset = 200;
constexpr int kIdControlDefaults = 127;
constexpr int kIdSensitivity = 131;
constexpr int kIdInversion = 132;  // 0 inverted, 1 normal
constexpr int kGroupKeyboard = 1;
constexpr int kGroupJoystick = 2;

// Slider value v is the sensitivity v x 5 + 20.
constexpr int kSensitivityStep = 5;
constexpr int kSensitivityBase = 20;
constexpr float kDefaultSensitivity = 40.0f;

inline bool IsRebindButton(int id) {
    return (id >= kIdFirstRebind && id <= kIdLastActionRebind) || (id >= kIdFirstMoveRebind && id <= kIdLastMoveRebind);
}
