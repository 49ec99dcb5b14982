#pragma once
// The level writer: what a world holds, put into the level text format
// that ReadLevelFile reads, and written to disk through a temporary file
// and a rename, so a failed save leaves the old level as it was.
//
// Generic objects are split by membership: those in the world's
// control-point list go to ControlPoints, every other one to Generic (a
// plain object with the flag-base model stays generic). The scatter's
// boulders are not written: the Procedural numbers bring them back.
//
// Threads: main thread; the world's lists are read without its lock, as
// for every main-thread reader.
#include <string>

#include "world/level_file.h"

class World;

// The level record of a world's current content.
LevelFile CaptureLevel(World& world);
// The file text of a level record, every count the number of rows written.
std::string FormatLevelFile(const LevelFile& level);
// Writes text at the game path; false, with the reason reported as a data
// problem, when it cannot (the old file is then untouched).
bool WriteLevelText(const std::string& gamePath, const std::string& text);
// CaptureLevel, FormatLevelFile and WriteLevelText.
bool SaveWorldLevel(World& world, const std::string& gamePath);
