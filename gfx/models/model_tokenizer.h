#pragma once
// Splits a text model into whitespace-separated words. Braces are words
// only when they stand apart ("{1.0}" is one word).
#include <string>

#include "core/math/types.h"

class ModelTokenizer {
public:
    explicit ModelTokenizer(std::string text);

    // The pushed-back word if any, else the next word; "" (and atEnd set)
    // when the text is used up.
    std::string NextToken();
    void SkipToken() { NextToken(); }
    // Reads a word and keeps it for the next read; true for "{" or "}".
    bool PeekBrace();
    // Decimal integer prefix of the next word (sign, digits); 0 when none.
    // Values beyond 32 bits saturate.
    long long ReadInt();
    // Floating-point prefix of the next word; 0 when none.
    float ReadFloat();
    Vector3 ReadVector3();
    // Nine floats row by row.
    Matrix3 ReadMatrix3();
    // Skips a keyword's block: everything up to the brace that closes its
    // first "{". False (and error set) for a "}" before any "{", or when
    // the text ends before any "{".
    bool SkipBlock();
    // atEnd is set, or the text ends right after the last word read (the
    // last word may still be pushed back).
    bool AtEnd() const;
    // The last read found no word and none is pushed back.
    bool Exhausted() const { return atEnd && pushedBack.empty(); }

    bool error = false;
    std::string pushedBack;  // words are never empty: "" means none
    bool atEnd = false;

private:
    std::string m_text;
    size_t m_pos = 0;
};

// Number conversions of model words (C locale, prefix parse).
long long ParseModelInt(const std::string& word);
float ParseModelFloat(const std::string& word);

// Text tests that nothing calls.
bool HasNonIntegerChar(const std::string& text);
bool HasNonFloatChar(const std::string& text);
bool ModelTextCheck(const std::string& text);
