#pragma once
// Path, string and bit helpers. Game paths use '\' as separator.
#include <cstdint>
#include <string>
#include <vector>

// Everything up to and including the last '\'; "" when there is none.
std::string PathGetDirectory(const std::string& path);
// Everything after the last '\'; the whole path when there is none.
std::string PathGetFileName(const std::string& path);
// Everything after the last '.' of the whole text; "" when there is none.
std::string PathGetExtension(const std::string& path);
// Everything before the last '.'; the whole path when there is none.
std::string PathRemoveExtension(const std::string& path);

// A copy with A..Z turned into a..z; every other byte unchanged.
std::string ToLowerAscii(const std::string& text);

// Clears out, then appends the runs of text between delimiter characters
// (any character of delimiters ends a run); empty runs are skipped.
void SplitString(const std::string& text, std::vector<std::string>& out, const std::string& delimiters);

// When text holds a byte below 32 or above 127, it becomes what follows the
// first such byte; otherwise it is unchanged.
void DropThroughFirstControlChar(std::string& text);

// Hex digits after a two-character prefix ("0x"); any other character
// counts as a zero digit.
int ParseHexNumber(const std::string& text);

bool IsPrintableChar(char c);  // 32..126
bool IsAsciiLetter(char c);    // A..Z, a..z

int CountSetBits(uint32_t bits);
// Index of the highest 1 bit (31..0); -1 for 0.
int HighestSetBit(uint32_t bits);
