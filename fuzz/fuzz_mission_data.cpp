// libFuzzer target: the campaign's mission list (mission_data.txt), read as
// the campaign screen reads it. No section may hold more missions than the
// cap or than the text has lines (each section is looked for from the
// start, so two may read the same lines), every kept level and tile must be a file
// name in its own folder, and every kept value a finite number.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/helpers/data_text.h"
#include "ui/screens/mission_data.h"

namespace {

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

bool InFolder(const std::string& path, const std::string& folder) {
    return path.compare(0, folder.size(), folder) == 0 && path.size() > folder.size() &&
           path.find('\\', folder.size()) == std::string::npos && IsDataFilePath(path);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (SetDataProblemEcho(false), true);
    (void)quiet;
    const std::string text(reinterpret_cast<const char*>(data), size);
    DataTextReader in("mission_data.txt", text);
    std::vector<MissionLine> lists[kMissionGameTypes];
    const bool clean = ReadMissionData(in, lists);
    size_t lineEnds = 0;
    for (char c : text) lineEnds += (c == '\n' || c == '\r');
    for (const std::vector<MissionLine>& list : lists) {
        if (list.size() > static_cast<size_t>(kMaxMissionsPerType)) Fail("more missions than the cap");
        if (list.size() > lineEnds + 1) Fail("more missions than lines");
        for (const MissionLine& mission : list) {
            if (!InFolder(mission.levelPath, "data\\levels\\")) Fail("a level outside data\\levels\\");
            if (!InFolder(mission.tilePath, "data\\menu\\")) Fail("a tile outside data\\menu\\");
            if (!std::isfinite(mission.value)) Fail("a value that is no finite number");
        }
    }
    // Reading the same text again gives the same lists.
    DataTextReader again("mission_data.txt", text);
    std::vector<MissionLine> second[kMissionGameTypes];
    if (ReadMissionData(again, second) != clean) Fail("a second read judged the text differently");
    for (int type = 0; type < kMissionGameTypes; ++type) {
        if (second[type].size() != lists[type].size()) Fail("a second read kept other missions");
        for (size_t i = 0; i < lists[type].size(); ++i)
            if (second[type][i].levelPath != lists[type][i].levelPath || second[type][i].title != lists[type][i].title)
                Fail("a second read kept other missions");
    }
    ClearDataProblems();
    return 0;
}
