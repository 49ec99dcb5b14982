// libFuzzer target: the animation listing. Whatever the listing holds, the
// registry keeps at most its limit of entries, each naming a file inside
// data\, and a lookup of every listed name finds the first entry of it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/helpers/data_text.h"
#include "core/sys/string_utils.h"
#include "fuzz_file_support.h"
#include "world/animation_registry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (SetDataProblemEcho(false), true);
    (void)quiet;
    FuzzWriteFile("list.txt", data, size);
    g_AnimationListPath = FuzzGamePath("list.txt");
    AnimationRegistry::ClearList();
    if (!AnimationRegistry::LoadList()) FuzzFail("the written listing did not open");
    const auto& list = AnimationRegistry::GetList();
    if (list.size() > static_cast<size_t>(kMaxAnimationEntries)) FuzzFail("more entries than the limit");
    for (const AnimationListEntry& e : list) {
        if (e.name.empty()) FuzzFail("an entry without a name");
        if (!IsDataFilePath(e.file)) FuzzFail("a listed file outside data\\");
        std::string file;
        if (!AnimationRegistry::FindFile(ToLowerAscii(e.name), &file)) FuzzFail("a listed name is not found");
    }
    // Nothing loads: the listed files are not there (or not these).
    if (!list.empty() && AnimationRegistry::FindLoaded(list[0].name, nullptr)) FuzzFail("loaded without a load");
    return 0;
}
