#pragma once
// data\dialogue\ui.txt: the HUD's notice texts. Entries stand in any order,
// three lines each:
//
//   Pickup Rocket Launcher                              the key, the whole line
//   -                                                   skipped
//   "Press %cUse%c to take the Rocket Launcher" -16711936
//
// The format is the text between the first pair of double quotes (a rich
// text format, gfx/rich_text.h); the token, the word after the closing
// quote, is its argument. Each key is looked up from the start of the file.
#include <string>

class DataTextReader;

extern const char* const kUiTextsPath;  // "data\dialogue\ui.txt"

struct UiText {
    std::string format;
    std::string token;
};

// The entry under the key. False, leaving the text empty, when the key is
// not there (silently) or its entry is damaged (reported).
bool ReadUiText(DataTextReader& in, const std::string& key, UiText* out);
// The format and token of an entry's text line; false when the line holds
// no pair of quotes.
bool ParseUiTextLine(const std::string& line, UiText* out);
