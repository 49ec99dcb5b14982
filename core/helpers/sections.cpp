#include "core/helpers/sections.h"

#include <climits>
#include <cstdlib>
#include <fstream>
#include <istream>

namespace {

// One line without its end; false at the end of the stream.
bool ReadLine(std::istream& file, std::string* line, size_t* consumed) {
    if (!std::getline(file, *line)) return false;
    // getline drops the '\n' it consumed; at the end of the stream there was none.
    *consumed = line->size() + (file.eof() ? 0 : 1);
    if (!line->empty() && line->back() == '\r') line->pop_back();
    return true;
}

}  // namespace

bool SeekSection(std::istream& file, const std::string& name) {
    if (!file.rdbuf()) return false;
    file.clear();
    file.seekg(0, std::ios::beg);
    if (!file) return false;
    // Characters before the current line are counted rather than taken from
    // tellg, which text-mode streams of some runtimes report wrongly.
    size_t before = 0;
    std::string line;
    size_t consumed = 0;
    while (ReadLine(file, &line, &consumed)) {
        if (line == name) {
            file.clear();
            file.seekg(0, std::ios::beg);
            for (size_t left = before; left > 0;) {
                const size_t step = left > static_cast<size_t>(INT_MAX) ? static_cast<size_t>(INT_MAX) : left;
                file.ignore(static_cast<std::streamsize>(step));
                left -= step;
            }
            return static_cast<bool>(file);
        }
        before += consumed;
    }
    return false;
}

bool SeekSection(std::ifstream& file, const std::string& name) {
    if (!file.is_open()) return false;
    return SeekSection(static_cast<std::istream&>(file), name);
}

void ReadSectionCount(std::istream& file, int* count) {
    std::string line;
    size_t consumed = 0;
    *count = 0;
    if (!ReadLine(file, &line, &consumed)) return;  // the section name
    if (!ReadLine(file, &line, &consumed)) return;  // label and count
    const size_t split = line.find_first_of("\t ");
    if (split != std::string::npos) {
        const char* digits = line.c_str() + split + 1;
        char* end = nullptr;
        const long value = std::strtol(digits, &end, 10);
        if (end != digits) {
            if (value > INT_MAX)
                *count = INT_MAX;
            else if (value < INT_MIN)
                *count = INT_MIN;
            else
                *count = static_cast<int>(value);
        }
    }
    ReadLine(file, &line, &consumed);  // the header line
}
