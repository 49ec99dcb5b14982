/*
 * Cuts a text into words on demand and converts them to numbers, vectors and matrices. NextToken
 * is the single place that advances m_pos, and the Read methods, PeekBrace and SkipBlock all go
 * through it. One word of look-ahead lives in pushedBack, which the next read hands out before
 * touching the text again.
 */
#include "gfx/models/model_tokenizer.h"

#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <utility>

namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

}  // namespace

ModelTokenizer::ModelTokenizer(std::string text) : m_text(std::move(text)) {}

std::string ModelTokenizer::NextToken() {
    if (!pushedBack.empty()) {
        std::string word;
        word.swap(pushedBack);
        return word;
    }
    while (m_pos < m_text.size() && IsSpace(m_text[m_pos])) ++m_pos;
    // atEnd is set by a read that finds nothing, not by the read that returns the last word.
    if (m_pos >= m_text.size()) {
        atEnd = true;
        return std::string();
    }
    const size_t start = m_pos;
    while (m_pos < m_text.size() && !IsSpace(m_text[m_pos])) ++m_pos;
    return m_text.substr(start, m_pos - start);
}

bool ModelTokenizer::PeekBrace() {
    // At the end of the text this stores "" and returns false, so a loop waiting for a brace must
    // also test Exhausted or it never stops.
    pushedBack = NextToken();
    return pushedBack == "{" || pushedBack == "}";
}

bool ModelTokenizer::AtEnd() const { return atEnd || m_pos >= m_text.size(); }

long long ModelTokenizer::ReadInt() { return ParseModelInt(NextToken()); }

float ModelTokenizer::ReadFloat() { return ParseModelFloat(NextToken()); }

Vector3 ModelTokenizer::ReadVector3() {
    Vector3 v;
    v.x = ReadFloat();
    v.y = ReadFloat();
    v.z = ReadFloat();
    return v;
}

Matrix3 ModelTokenizer::ReadMatrix3() {
    Matrix3 m;
    for (float& e : m.m) e = ReadFloat();
    return m;
}

bool ModelTokenizer::SkipBlock() {
    bool seen = false;
    long long depth = 0;
    // Nested blocks are counted: "{ a { b } }" takes depth through 1, 2, 1, 0 and stops there.
    // Text that ends inside an open block still returns true.
    while (!AtEnd() && !(seen && depth == 0)) {
        const std::string word = NextToken();
        if (word == "{") {
            seen = true;
            ++depth;
        } else if (word == "}") {
            if (!seen) {
                error = true;
                return false;
            }
            --depth;
        }
    }
    if (!seen) {
        error = true;
        return false;
    }
    return true;
}

long long ParseModelInt(const std::string& word) {
    const char* p = word.c_str();
    const char* end = p + word.size();
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    long long value = 0;
    for (; p < end && *p >= '0' && *p <= '9'; ++p) {
        // Once saturated, value stays at LLONG_MAX for further digits, and its negation still fits
        // in a long long.
        if (value < LLONG_MAX / 10) value = value * 10 + (*p - '0');
        else value = LLONG_MAX;  // saturates; callers range-check
    }
    return negative ? -value : value;
}

float ParseModelFloat(const std::string& word) {
    const char* p = word.c_str();
    const char* end = p + word.size();
    // from_chars takes no leading '+'; a "+-" pair is no number at all.
    if (p < end && *p == '+') {
        ++p;
        if (p < end && *p == '-') return 0.0f;
    }
    // Parsed as double and narrowed below, so 1e39 reads normally here and then becomes infinity
    // because it exceeds FLT_MAX.
    double value = 0.0;
    const std::from_chars_result r = std::from_chars(p, end, value, std::chars_format::general);
    // from_chars leaves value unchanged in this case, so the direction is taken from the text:
    // 1e999 gives infinity, 1e-999 gives zero.
    if (r.ec == std::errc::result_out_of_range) {
        // Too large gives infinity, too small zero, as strtod would.
        const bool negative = *p == '-';
        const char* e = std::strpbrk(p, "eE");
        bool large;
        if (e) {
            large = e[1] != '-';
        } else {
            // No exponent: large when a non-zero digit comes before the point.
            large = false;
            for (const char* q = p + (negative ? 1 : 0); q < end && *q != '.'; ++q)
                if (*q >= '1' && *q <= '9') large = true;
        }
        if (!large) return negative ? -0.0f : 0.0f;
        return negative ? -HUGE_VALF : HUGE_VALF;
    }
    if (r.ec != std::errc()) return 0.0f;
    if (value > FLT_MAX) return HUGE_VALF;
    if (value < -FLT_MAX) return -HUGE_VALF;
    return static_cast<float>(value);
}

// Characters are tested singly, not as a number, so "1-2" and an empty text both return false.
bool HasNonIntegerChar(const std::string& text) {
    for (char c : text)
        if (!((c >= '0' && c <= '9') || c == '-')) return true;
    return false;
}

bool HasNonFloatChar(const std::string& text) {
    for (char c : text)
        if (!((c >= '0' && c <= '9') || c == '-' || c == '.' || c == 'e')) return true;
    return false;
}

bool ModelTextCheck(const std::string& text) {
    for (char c : text) (void)c;
    return false;
}
