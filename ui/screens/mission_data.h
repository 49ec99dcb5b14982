#pragma once
// data\menu\mission_data.txt: the missions of each game type as the
// campaign screen offers them. Three sections, "Objective", "Slayer" and
// "Flag", each found wherever it stands: the name line, "cnt:" and the
// count, a header line, then one line a mission cut at tab, comma and
// parentheses into: level file (under data\levels\), tile image (under
// data\menu\), title, value.
#include <string>
#include <vector>

class DataTextReader;

constexpr int kMissionGameTypes = 3;
extern const char* const kMissionSectionNames[kMissionGameTypes];  // Objective, Slayer, Flag

// A section holds at most this many missions (sixteen pages of six tiles);
// more is a damaged file.
constexpr int kMaxMissionsPerType = 96;

struct MissionLine {
    std::string levelPath;  // "data\levels\" + the file's name
    std::string tilePath;   // "data\menu\" + the file's name
    std::string title;
    float value = 0.0f;
};

// Fills the three lists in file order. A missing section leaves its list
// empty; a damaged mission line (too few fields, a name that leaves its
// folder, a value that is no number) is reported and left out. False when
// something was left out.
bool ReadMissionData(DataTextReader& in, std::vector<MissionLine> (&lists)[kMissionGameTypes]);
