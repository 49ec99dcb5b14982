// libFuzzer target: the section reader of the sectioned data files. The
// input's first line is the section name to look for, the rest is the
// file. Checked against a plain line split: the reader must stop at the
// first line equal to the name, through a string stream and a file stream.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <istream>
#include <sstream>
#include <string>

#include "core/helpers/sections.h"
#include "fuzz_file_support.h"

namespace {

// Where the first line equal to name starts, npos when none does.
size_t FirstMatch(const std::string& text, const std::string& name) {
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        const size_t next = end == std::string::npos ? text.size() : end + 1;
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line == name) return start;
        start = next;
    }
    return std::string::npos;
}

void ReadEntries(std::istream& in) {
    int count = 0;
    ReadSectionCount(in, &count);
    std::string line;
    for (int i = 0; i < count && i < 64 && std::getline(in, line); ++i) {
    }
}

void Check(std::istream& in, const std::string& text, const std::string& name, bool exactPosition) {
    const size_t expected = FirstMatch(text, name);
    for (int round = 0; round < 2; ++round) {  // a second search finds the same line
        const bool found = SeekSection(in, name);
        if (found != (expected != std::string::npos)) FuzzFail("section found or missed wrongly");
        if (!found) continue;
        if (exactPosition && static_cast<size_t>(in.tellg()) != expected) FuzzFail("section found at another line");
        std::string line;
        std::getline(in, line);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line != name) FuzzFail("the stream is not at the section's name line");
        SeekSection(in, name);
        ReadEntries(in);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t split = input.find('\n');
    const std::string name = split == std::string::npos ? input : input.substr(0, split);
    const std::string text = split == std::string::npos ? std::string() : input.substr(split + 1);

    std::istringstream in(text);
    Check(in, text, name, true);

    FuzzWriteFile("input.txt", text);
    std::ifstream file(FuzzHostPath("input.txt"));
    if (!file.is_open()) FuzzFail("cannot open the written section file");
    Check(file, text, name, true);
    return 0;
}
