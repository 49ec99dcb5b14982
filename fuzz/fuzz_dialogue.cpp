// libFuzzer target: a mission's dialogue script, read as World::LoadDialogue
// reads it, each line's pictures restricted and laid out as the HUD shows
// it, then the queue run to its end. A script may hold no more entries
// than it has lines, and no picture outside data\ui\ may reach the layout.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/helpers/data_text.h"
#include "fuzz_ui_support.h"
#include "world/dialogue_queue.h"
#include "world/dialogue_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = (FuzzStartUiDevice(), true);
    (void)ready;
    const std::string text(reinterpret_cast<const char*>(data), size);
    DataTextReader in("dialogue.txt", text);
    std::vector<DialogueScriptLine> lines;
    ReadDialogueScript(in, &lines);
    size_t lineEnds = 0;
    for (char c : text) lineEnds += (c == '\n' || c == '\r');
    if (lines.size() > lineEnds + 1) FuzzFail("more entries than lines");
    DialogueQueue queue;
    for (DialogueScriptLine& line : lines) {
        RestrictDialogueImages(&line.format, &line.arguments);
        const DialogueEntry entry = MakeDialogueEntry(line.format, line.arguments, line.duration);
        for (const std::string& image : entry.line.GetImages())
            if (image.compare(0, 8, "data\\ui\\") != 0 || !IsDataFilePath(image)) FuzzFail("a picture outside data\\ui\\");
        queue.AddLine(entry);
    }
    QueueDialogueLine(queue, 1.0f, nullptr, nullptr);
    for (int i = 0; i < 8 && queue.IsActive(); ++i) {
        if (queue.IsWaitingForKey()) queue.SetTimeLeft(0.0f);
        queue.Update(1e6f);
    }
    ClearDataProblems();
    return 0;
}
