/*
 * Turns a dialogue text file into queued lines. The reader takes an entry count from the first
 * line, skips the column header and parses one line per entry, reporting and leaving out those
 * that do not fit. The loader then removes pictures outside the image folder before each entry is
 * built. Format codes use up argument tokens in order, so both strings have to be edited together.
 */
#include "world/dialogue_script.h"

#include <cstring>

#include "core/helpers/data_text.h"
#include "core/sys/string_utils.h"
#include "world/dialogue_queue.h"

namespace {

const char* const kImageFolder = "data\\ui\\";

bool IsTokenSeparator(char c) { return c == ' ' || c == '\t' || c == '"'; }

// The next token of a header or entry line (separators: space, tab and the
// double quote); false at the end of the line.
bool NextToken(const std::string& line, size_t* pos, std::string* token) {
    // Works on a copy, so *pos and *token stay unchanged when no token is left. On success *pos
    // ends just behind the token.
    size_t p = *pos;
    while (p < line.size() && IsTokenSeparator(line[p])) ++p;
    if (p >= line.size()) return false;
    const size_t start = p;
    while (p < line.size() && !IsTokenSeparator(line[p])) ++p;
    *token = line.substr(start, p - start);
    *pos = p;
    return true;
}

// One entry line; false with a reason when it lacks a field.
bool ParseEntryLine(const std::string& line, DialogueScriptLine* out, std::string* reason) {
    size_t pos = 0;
    std::string duration, skipped;
    if (!NextToken(line, &pos, &duration)) {
        *reason = "an empty entry line";
        return false;
    }
    float seconds = 0.0f;
    if (!ParseLeadingFloat(duration, &seconds)) {
        *reason = "the duration \"" + duration + "\" is not a number";
        return false;
    }
    for (int i = 0; i < 2; ++i) {
        // The two tokens between the duration and the text must not be
        // quoted: a quote here starts the text too early.
        const size_t before = pos;
        // pos - skipped.size() is where the token starts, so a quote found before that was skipped
        // as a separator. In 3 a "Hi" the second word would be Hi, starting at 5 with the quote at
        // 4, and the line is refused.
        if (!NextToken(line, &pos, &skipped) || line.find('"', before) < pos - skipped.size()) {
            *reason = "the two words before the text are missing";
            return false;
        }
    }
    const size_t open = line.find('"', pos);
    if (open == std::string::npos) {
        *reason = "the text has no opening double quote";
        return false;
    }
    // The text ends at the next double quote; there is no escape for one inside it.
    const size_t close = line.find('"', open + 1);
    if (close == std::string::npos) {
        *reason = "the text has no closing double quote";
        return false;
    }
    out->duration = seconds;
    // An empty pair of quotes gives length 0 and so an empty format, which is accepted.
    out->format = line.substr(open + 1, close - open - 1);
    std::string rest = line.substr(close + 1);
    // Spaces and tabs are trimmed at both ends of the arguments only; those between tokens stay.
    const size_t first = rest.find_first_not_of(" \t");
    out->arguments = first == std::string::npos ? std::string() : rest.substr(first);
    while (!out->arguments.empty() && (out->arguments.back() == ' ' || out->arguments.back() == '\t'))
        out->arguments.pop_back();
    return true;
}

bool IsDialogueImagePath(const std::string& name) {
    // The prefix must match exactly, in case and in backslashes, and the rest of the path rules
    // must hold too.
    return name.compare(0, std::strlen(kImageFolder), kImageFolder) == 0 && IsDataFilePath(name);
}

}  // namespace

// False does not mean no lines: entries parsed before or after a bad one are still in *lines.
bool ReadDialogueScript(DataTextReader& in, std::vector<DialogueScriptLine>* lines) {
    lines->clear();
    std::string header;
    if (!in.ReadLine(&header)) {
        in.Problem("an empty dialogue script");
        return false;
    }
    size_t pos = 0;
    std::string word, countText;
    long long count = 0;
    // The first word is only stepped over; its text is not checked.
    if (!NextToken(header, &pos, &word) || !NextToken(header, &pos, &countText) ||
        !ParseLeadingInt(countText, &count)) {
        in.Problem("the first line holds no entry count");
        return false;
    }
    if (count <= 0) return true;
    std::string line;
    in.ReadLine(&line);  // the column header
    bool good = true;
    for (long long i = 0; i < count; ++i) {
        if (!in.ReadLine(&line)) {
            in.Problem("the script ends after " + std::to_string(i) + " of its " + std::to_string(count) +
                       " lines");
            return false;
        }
        DialogueScriptLine entry;
        std::string reason;
        if (!ParseEntryLine(line, &entry, &reason)) {
            in.Problem(reason + "; the line is left out");
            good = false;
            // A bad line still counts towards the total, so the loop does not read past the
            // announced entries to replace it.
            continue;
        }
        lines->push_back(std::move(entry));
    }
    return good;
}

void RestrictDialogueImages(std::string* format, std::string* arguments) {
    std::vector<std::string> tokens;
    SplitString(*arguments, tokens, " ");
    std::string kept;
    std::vector<std::string> keptTokens;
    size_t next = 0;
    // These codes work in pairs: the opening one takes a token, the closing one takes none. With
    // %cHi%c%t and the arguments red x.png, the picture code gets x.png and is dropped, leaving
    // %cHi%c and red.
    bool colourOpening = true, faceOpening = true, sizeOpening = true;
    bool dropped = false;
    for (size_t k = 0; k < format->size(); ++k) {
        const char c = (*format)[k];
        if (c != '%' || k + 1 >= format->size()) {
            kept += c;
            continue;
        }
        // Steps over the code as well, so the second sign of %% is not taken for the start of
        // another code.
        const char code = (*format)[++k];
        bool takes = false;
        switch (code) {
        case 'c': takes = colourOpening; colourOpening = !colourOpening; break;
        case 's': takes = sizeOpening; sizeOpening = !sizeOpening; break;
        case 'f': takes = faceOpening; faceOpening = !faceOpening; break;
        case 'i':
        case 't': takes = true; break;
        default: break;
        }
        if (code == 't' && next < tokens.size() && !IsDialogueImagePath(tokens[next])) {
            ReportDataProblem("dialogue: the picture \"" + tokens[next] + "\" is not under " + kImageFolder +
                              " and is left out");
            ++next;
            dropped = true;
            continue;
        }
        kept += '%';
        kept += code;
        if (takes && next < tokens.size()) keptTokens.push_back(tokens[next++]);
    }
    // With nothing dropped, both strings keep their exact spelling and spacing.
    if (!dropped) return;
    // Tokens past the codes are kept as they were.
    while (next < tokens.size()) keptTokens.push_back(tokens[next++]);
    *format = kept;
    arguments->clear();
    for (const std::string& token : keptTokens) {
        if (!arguments->empty()) *arguments += ' ';
        *arguments += token;
    }
}

bool LoadDialogueScript(DialogueQueue& queue, const std::string& path) {
    DataTextReader in;
    if (!in.Open(path)) return false;
    std::vector<DialogueScriptLine> lines;
    // The result is ignored on purpose of use: a script with bad lines still plays its good ones,
    // and only a failed open returns false.
    ReadDialogueScript(in, &lines);
    // Comes after the open, so a file that cannot be opened leaves the old queue alone. Clearing
    // also deactivates the queue, so the caller has to start it.
    queue.Clear();
    for (DialogueScriptLine& line : lines) {
        RestrictDialogueImages(&line.format, &line.arguments);
        queue.AddLine(MakeDialogueEntry(line.format, line.arguments, line.duration));
    }
    return true;
}

void QueueDialogueLine(DialogueQueue& queue, float duration, const char* format, const char* arguments) {
    queue.AddLine(MakeDialogueEntry(format ? format : "", arguments ? arguments : "", duration));
    // Starting an active queue again would give the line on show its full time back.
    if (!queue.IsActive()) queue.Start();
}
