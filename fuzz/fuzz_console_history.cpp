// libFuzzer target: the console's command history file of the per-user
// folder (dpane.history), read as start-up reads it (the documents folder
// redirected to a scratch folder). The history must hold whole one-line
// entries that Up and Down browse; the console writes the file back when it
// goes, and that file must read back as the newest entries it kept.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/debug/debug_pane.h"
#include "fuzz_file_support.h"
#include "fuzz_user_folder.h"

namespace {

constexpr unsigned char kUp = 0xF7;
constexpr unsigned char kDown = 0xF6;

DebugPane& MakePane() {
    CreateDebugPane();
    DebugPane* pane = g_DebugPane.load();
    if (!pane) FuzzFail("no console");
    return *pane;
}

void CheckEntries(const std::vector<std::string>& history) {
    for (const std::string& entry : history) {
        if (entry.empty()) FuzzFail("an empty history entry");
        if (entry.find('\n') != std::string::npos) FuzzFail("a history entry of more than one line");
    }
}

void Browse(DebugPane& pane) {
    const std::vector<std::string>& history = pane.GetHistory();
    if (pane.GetHistoryIndex() != static_cast<int>(history.size())) FuzzFail("browsing does not start after the last");
    for (size_t i = history.size(); i-- > 0;) {
        pane.HandleTypedChar(kUp);
        if (pane.GetInputLine() != history[i]) FuzzFail("Up shows another entry");
    }
    pane.HandleTypedChar(kUp);  // stays on the oldest
    if (!history.empty() && pane.GetInputLine() != history.front()) FuzzFail("Up past the oldest entry");
    for (size_t i = 1; i <= history.size(); ++i) pane.HandleTypedChar(kDown);
    if (!pane.GetInputLine().empty() || pane.GetHistoryIndex() != static_cast<int>(history.size()))
        FuzzFail("Down past the newest entry does not empty the line");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzUseScratchUserFolder(GetDebugHistoryPath, "Tarvels/dpane.history");
    FuzzWriteFile("Tarvels/dpane.history", data, size);

    std::vector<std::string> kept;
    {
        DebugPane& pane = MakePane();
        CheckEntries(pane.GetHistory());
        Browse(pane);
        const std::vector<std::string>& history = pane.GetHistory();
        const size_t first = history.size() > size_t{DebugPane::kHistoryLinesSaved}
                                 ? history.size() - size_t{DebugPane::kHistoryLinesSaved}
                                 : 0;
        kept.assign(history.begin() + static_cast<std::ptrdiff_t>(first), history.end());
        DestroyDebugPane();  // writes the history back
    }
    DebugPane& again = MakePane();
    if (again.GetHistory() != kept) FuzzFail("the written history reads back differently");
    DestroyDebugPane();
    return 0;
}
