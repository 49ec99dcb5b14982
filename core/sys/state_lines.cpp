// The end-to-end checks' value lines: appended one at a time, so a line is
// in the file as soon as the value changed and the file stays whole if the
// program is killed.
#include "core/sys/state_lines.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

StateLines::StateLines(std::string path) : path(std::move(path)) {}

void StateLines::Report(const std::string& name, const std::string& value) {
    if (!IsOn()) return;
    const auto found = last.find(name);
    if (found != last.end() && found->second == value) return;
    last[name] = value;
    Write(name + ": " + value);
}

void StateLines::Write(const std::string& line) {
    if (!IsOn()) return;
    // Binary: the same "\n" line ends on both platforms.
    if (std::FILE* file = std::fopen(path.c_str(), "ab")) {
        std::fputs((line + "\n").c_str(), file);
        std::fclose(file);
    }
}

StateLines& GetStateLines() {
    static StateLines lines([] {
        const char* path = std::getenv("KORRIN_STATE_LINES");
        return std::string(path ? path : "");
    }());
    return lines;
}
