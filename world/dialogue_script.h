#pragma once
// Dialogue scripts: the lines a campaign mission's speaker says, one file a
// mission (data\dialogue\dialogue01.txt ...). The world fills its dialogue
// queue from them (World::LoadDialogue) and from the mission prompts
// (World::QueueDialogueLine); both are the functions below, called under
// the world lock.
//
// File format (text, LF line ends):
//   line 1      a word and the entry count n
//   line 2      a column header, skipped
//   n lines     duration tok tok "text" arguments...
// The two tokens after the duration are not used. The text is a rich-text
// format (gfx/rich_text.h); the arguments give one space-separated token
// per opening code, in order. A duration above 99 s waits for a key.
#include <string>
#include <vector>

class DataTextReader;
class DialogueQueue;

// One entry line as read.
struct DialogueScriptLine {
    float duration = 0.0f;
    std::string format;
    std::string arguments;
};

// The most entries a script may hold; a larger count is a damaged file.
constexpr long long kMaxDialogueScriptLines = 1000;

// Reads the entry lines of a script. False when the file is damaged: lines
// is then what could be read up to the first bad line (reported with the
// file name and line). A count of 0 or less gives no lines and true.
bool ReadDialogueScript(DataTextReader& in, std::vector<DialogueScriptLine>* lines);

// World::LoadDialogue: when the file opens, empties the queue (which stops
// it) and appends one entry per good line; the queue is not started. False,
// with the queue untouched, when the file cannot be opened.
bool LoadDialogueScript(DialogueQueue& queue, const std::string& path);

// World::QueueDialogueLine: one entry with the speaker's picture and name,
// appended; starts the queue when it is idle. Null format or arguments are
// empty texts.
void QueueDialogueLine(DialogueQueue& queue, float duration, const char* format, const char* arguments);

// An inline-image code (%t) may only show a picture from data\ui\: any
// other name of a file-made line is dropped with its code. Returns the
// format and arguments to use.
void RestrictDialogueImages(std::string* format, std::string* arguments);
