/*
 * Looks up a notice text by key and splits its quoted line into a format and an argument word.
 * Both functions empty the result first, so a failed call leaves no earlier text behind.
 */
#include "ui/hud/ui_texts.h"

#include "core/helpers/data_text.h"

const char* const kUiTextsPath = "data\\dialogue\\ui.txt";

bool ParseUiTextLine(const std::string& line, UiText* out) {
    *out = UiText();
    const size_t open = line.find('"');
    if (open == std::string::npos) return false;
    const size_t close = line.find('"', open + 1);
    if (close == std::string::npos) return false;
    out->format = line.substr(open + 1, close - open - 1);
    size_t start = close + 1;
    while (start < line.size() && (line[start] == ' ' || line[start] == '\t')) ++start;
    const size_t end = line.find_first_of(" \t", start);
    // With nothing after the closing quote, start equals the line's size, which substr accepts,
    // and the token is empty.
    out->token = line.substr(start, end == std::string::npos ? std::string::npos : end - start);
    return true;
}

bool ReadUiText(DataTextReader& in, const std::string& key, UiText* out) {
    *out = UiText();
    if (!in.SeekSection(key)) return false;
    std::string line;
    in.ReadLine(&line);  // the key
    // The first read takes the skipped line, the second overwrites it with the text line.
    if (!in.ReadLine(&line) || !in.ReadLine(&line)) {
        in.Problem("\"" + key + "\": the entry ends early");
        return false;
    }
    if (!ParseUiTextLine(line, out)) {
        in.Problem("\"" + key + "\": no quoted text");
        return false;
    }
    return true;
}
