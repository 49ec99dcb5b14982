#pragma once
// The level file: a text file of sections, each a key line, a count line
// ("cnt: N"), a skipped header line and N data lines cut into tokens at
// tabs, commas and parentheses (Procedural has no count line and one data
// line). Sections stand in any order; the first line equal to a key is
// used; a missing section is skipped.
//
// ReadLevelFile checks everything before the world is touched: counts,
// indices into the unit tables, sides, point counts, coordinates and model
// paths (files under data\ only). A bad line is reported with its file and
// line and skipped; a file that names no section, or whose terrain cannot
// be used, is refused whole.
#include <cstdint>
#include <string>
#include <vector>

#include "core/math/types.h"

class DataTextReader;

// Data lines are at most this long; the count line at most 19 characters.
constexpr size_t kMaxLevelLine = 511;
constexpr size_t kMaxLevelCountLine = 19;
// Coordinates beyond this are refused (nothing on a battlefield lies there).
constexpr float kMaxLevelCoordinate = 100000.0f;

struct LevelArea {
    Vector3 corners[4];
    float density = 0.0f;
};
struct LevelSoldier {
    int side = 0;
    int type = 0;
    Vector3 position{0.0f, 0.0f, 0.0f};
    float yaw = 0.0f;
};
struct LevelVehicle {
    int type = 0;
    Vector3 position{0.0f, 0.0f, 0.0f};
    float yaw = 0.0f;  // written, never read: vehicles stand unturned
};
struct LevelGeneric {
    std::string model;
    int kind = 0;
    Vector3 position{0.0f, 0.0f, 0.0f};
    float yaw = 0.0f;
};
struct LevelItem {
    int itemType = 0;  // 0 a weapon, else a grenade
    int weaponKind = 0;  // a grenade's type when written; read as 0
    Vector3 position{0.0f, 0.0f, 0.0f};
    float yaw = 0.0f;
};
struct LevelSpawn {
    int side = 0;
    float interval = 0.0f;
    int count = 0;
    std::vector<Vector3> points;  // at least one
};
struct LevelGoal {
    int side = 0;
    int minimum = 0;
    float radius = 0.0f;
    Vector3 position{0.0f, 0.0f, 0.0f};
};
// A flag or a control point.
struct LevelMarker {
    int side = 0;
    Vector3 position{0.0f, 0.0f, 0.0f};
    float yaw = 0.0f;
};

struct LevelFile {
    std::vector<LevelArea> waters;
    bool hasTerrain = false;
    std::string terrain;
    std::vector<LevelSoldier> soldiers;
    std::vector<LevelVehicle> vehicles;
    std::vector<LevelGeneric> generic;
    std::vector<LevelItem> items;
    std::vector<LevelSpawn> spawns;
    std::vector<LevelGoal> goals;
    std::vector<LevelArea> grasses;
    std::vector<LevelArea> trees;
    std::vector<LevelMarker> flags;
    std::vector<LevelMarker> controlPoints;
    bool hasProcedural = false;
    float treeDensity = 0.0f, rockDensity = 0.0f, grassValue = 0.0f;
    // One more than the highest soldier side; 0 without soldiers.
    int sideCount = 0;
};

// Reads the sections the mask selects (and those always read) from the
// reader's text. checkFiles: model files must exist (off for fuzzing).
// False, with a message, when the text is not a usable level.
bool ReadLevelFile(DataTextReader& reader, uint8_t sectionMask, bool checkFiles, LevelFile* out);

// The tokens of a data line: cut at tab, comma, parentheses and line feed,
// runs counting as one.
std::vector<std::string> SplitLevelLine(const std::string& line);
