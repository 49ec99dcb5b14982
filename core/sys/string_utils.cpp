/*
 * Cuts paths, splits text, parses hex and counts bits without any shared state. Character tests
 * compare byte ranges directly, so the C locale has no influence on them. SplitString and
 * DropThroughFirstControlChar change an argument in place; the others return their result.
 */
#include "core/sys/string_utils.h"

// Keeps the trailing '\', so this result followed by PathGetFileName's gives the path again.
std::string PathGetDirectory(const std::string& path) {
    const size_t slash = path.rfind('\\');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string PathGetFileName(const std::string& path) {
    const size_t slash = path.rfind('\\');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string PathGetExtension(const std::string& path) {
    const size_t dot = path.rfind('.');
    return dot == std::string::npos ? std::string() : path.substr(dot + 1);
}

std::string PathRemoveExtension(const std::string& path) {
    const size_t dot = path.rfind('.');
    return dot == std::string::npos ? path : path.substr(0, dot);
}

std::string ToLowerAscii(const std::string& text) {
    std::string lower = text;
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

void SplitString(const std::string& text, std::vector<std::string>& out, const std::string& delimiters) {
    out.clear();
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of(delimiters, start);
        if (end == std::string::npos) end = text.size();
        // Two delimiters in a row give end == start, so "a,,b" split at "," yields just "a" and
        // "b".
        if (end > start) out.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

void DropThroughFirstControlChar(std::string& text) {
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 32 || c > 127) {
            // The found byte goes too: "ab\tcd" becomes "cd". Later control bytes stay, since one
            // call handles only the first.
            text.erase(0, i + 1);
            return;
        }
    }
}

int ParseHexNumber(const std::string& text) {
    uint32_t result = 0;
    // The two prefix characters are skipped unchecked, and shorter text gives 0. "0x1F" runs 0, 1,
    // 31; beyond eight digits only the low 32 bits remain.
    for (size_t i = 2; i < text.size(); ++i) {
        const char c = text[i];
        result <<= 4;
        if (c >= '0' && c <= '9')
            result += static_cast<uint32_t>(c - '0');
        else if (c >= 'A' && c <= 'F')
            result += static_cast<uint32_t>(c - 'A' + 10);
        else if (c >= 'a' && c <= 'f')
            result += static_cast<uint32_t>(c - 'a' + 10);
    }
    return static_cast<int>(result);
}

bool IsPrintableChar(char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    return u >= 32 && u <= 126;
}

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

int CountSetBits(uint32_t bits) {
    int count = 0;
    while (bits) {
        // Clears the lowest 1 bit, so the loop runs once per set bit: 12 goes to 8, then 0, giving
        // 2.
        bits &= bits - 1;
        ++count;
    }
    return count;
}

int HighestSetBit(uint32_t bits) {
    for (int i = 31; i >= 0; --i)
        if (bits & (uint32_t(1) << i)) return i;
    return -1;
}
