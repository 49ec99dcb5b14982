/*
 * Reads the mission lists section by section, turning each text line into a checked MissionLine. A
 * bad line or count is reported through the reader and costs only itself, so the remaining
 * missions and sections are still read. The result turns false on such a loss, yet the lists stay
 * usable.
 */
#include "ui/screens/mission_data.h"

#include "core/helpers/data_text.h"
#include "core/sys/string_utils.h"

const char* const kMissionSectionNames[kMissionGameTypes] = {"Objective", "Slayer", "Flag"};

namespace {

bool ParseMissionLine(const std::string& line, MissionLine* out, std::string* reason) {
    std::vector<std::string> tokens;
    // Space is no separator, so titles may contain spaces: "a.txt,a.png,Old Mill(2.5)" gives title
    // "Old Mill" and value "2.5".
    SplitString(line, tokens, "\n\t,()");
    if (tokens.size() < 4) {
        *reason = "a mission line needs a level, a tile image, a title and a value";
        return false;
    }
    // The fields are filled before they are checked, so out means something only when the result
    // is true.
    out->levelPath = "data\\levels\\" + tokens[0];
    out->tilePath = "data\\menu\\" + tokens[1];
    out->title = tokens[2];
    // The backslash test keeps the file directly in its folder: "sub\a.txt" is refused.
    if (!IsDataFilePath(out->levelPath) || tokens[0].find('\\') != std::string::npos) {
        *reason = "the level \"" + tokens[0] + "\" is not a file name";
        return false;
    }
    if (!IsDataFilePath(out->tilePath) || tokens[1].find('\\') != std::string::npos) {
        *reason = "the tile image \"" + tokens[1] + "\" is not a file name";
        return false;
    }
    if (!ParseLeadingFloat(tokens[3], &out->value)) {
        *reason = "the value \"" + tokens[3] + "\" is not a number";
        return false;
    }
    return true;
}

}  // namespace

bool ReadMissionData(DataTextReader& in, std::vector<MissionLine> (&lists)[kMissionGameTypes]) {
    bool good = true;
    for (int type = 0; type < kMissionGameTypes; ++type) {
        lists[type].clear();
        // A missing section is no error: its list stays empty and good is unchanged.
        if (!in.SeekSection(kMissionSectionNames[type])) continue;
        long long count = 0;
        if (!in.ReadSectionCount(&count)) {
            in.Problem(std::string("the ") + kMissionSectionNames[type] + " section has no count");
            good = false;
            continue;
        }
        // A count of 100 reads 96 lines and makes the result false.
        if (count > kMaxMissionsPerType) {
            in.Problem("more than " + std::to_string(kMaxMissionsPerType) + " missions; the rest are left out");
            count = kMaxMissionsPerType;
            good = false;
        }
        std::string line;
        for (long long i = 0; i < count; ++i) {
            if (!in.ReadLine(&line)) {
                in.Problem(std::string("the ") + kMissionSectionNames[type] + " section ends after " +
                           std::to_string(i) + " of its " + std::to_string(count) + " missions");
                good = false;
                break;
            }
            MissionLine mission;
            std::string reason;
            if (!ParseMissionLine(line, &mission, &reason)) {
                in.Problem(reason + "; the mission is left out");
                good = false;
                // A rejected line still uses up one of the count.
                continue;
            }
            lists[type].push_back(std::move(mission));
        }
    }
    return good;
}
