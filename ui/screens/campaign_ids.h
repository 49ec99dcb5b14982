#pragma once
// Widget ids, groups and sizes of the campaign screen's layout files
// (Profile.txt, GameTypes.txt, Missions.txt) and of the widgets the screen
// adds to them.

// Page 0 (built by code, empty).
constexpr int kIdMainProfiles = 101;
constexpr int kIdMainOptions = 102;

// Profile page.
constexpr int kIdProfileBack = 1;
constexpr int kIdLeftColumn = 2;
constexpr int kIdRightColumn = 3;
constexpr int kIdDeleteMode = 4;
constexpr int kIdDeleteCancel = 5;
constexpr int kIdDeleteConfirm = 6;
constexpr int kIdDeleteBack = 7;
constexpr int kIdNewNameCancel = 8;
constexpr int kIdNewNameOk = 9;
constexpr int kIdNewProfile = 10;
constexpr int kIdNewName = 201;
constexpr int kIdProfileBoxBase = 999;  // + profile index
constexpr int kGroupProfileChoose = 1;
constexpr float kProfileBoxWidth = 350.0f;
constexpr float kProfileBoxHeight = 128.0f;
constexpr float kProfileRowStep = 138.0f;

// Game-type page.
constexpr int kIdGameTypeBack = 1;
constexpr int kIdPageOptions = 102;
constexpr int kIdGameTypeBase = 201;  // + game type

// Missions page.
constexpr int kIdMissionBack = 1;
constexpr int kIdTileColumnBase = 2;  // 2, 3, 4
constexpr int kIdNextSix = 5;
constexpr int kIdPreviousSix = 6;
constexpr int kIdMissionTitleAnchor = 7;
constexpr int kIdDifficultyClose = 9;
constexpr int kIdDifficultyAnchorBase = 10;  // 10, 11, 12
// The way from the missions to the game-type choice: without it a player
// coming from the title could only play the first game type.
constexpr int kIdMissionGameTypes = 103;
constexpr int kIdMissionPageTitle = 501;
constexpr int kIdPointSliderBase = 601;      // 601..604
constexpr int kIdDifficultyIconBase = 1999;  // + difficulty
constexpr int kIdMissionTileBase = 2999;     // + mission across the file
constexpr int kGroupMissionTiles = 1;
constexpr int kGroupDifficulty = 3;
constexpr float kMissionTileSize = 150.0f;
constexpr float kMissionRowStep = 180.0f;
constexpr float kDifficultyIconSize = 64.0f;
// The four point sliders share this many points.
constexpr int kPointBudget = 50;
