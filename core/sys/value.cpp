/*
 * Holds an int, a float or a text and converts between them on demand. m_kind names the form that
 * was assigned, and m_validMask tells which of the three stored forms are current. Assignments and
 * arithmetic leave only the kind's own bit set; a getter that finds its bit missing converts from
 * the kind's form and keeps the result. Const getters therefore write to the object, so threads
 * sharing one need a common lock. In sums the left operand's kind decides.
 */
#include "core/sys/value.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// atoi, with values beyond the int range held at its ends.
int32_t TextToInt(const std::string& text) {
    // strtoll stops at the first non-digit, so "12abc" gives 12 and text without a number 0. It
    // saturates on overflow, which the two tests below then bring into the int range.
    const long long v = std::strtoll(text.c_str(), nullptr, 10);
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(v);
}

// (f + 0.5) truncated toward zero; NaN gives 0, values beyond the int
// range are held at its ends.
int32_t FloatToInt(float f) {
    // Double keeps the half that float would round away: 8388609 stays 8388609 here, while a float
    // sum would become 8388610.
    const double v = static_cast<double>(f) + 0.5;
    if (std::isnan(v)) return 0;
    // The limits are tested before the cast, because converting an out-of-range double to int is
    // undefined.
    if (v >= 2147483647.0) return INT32_MAX;
    if (v <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(v);
}

std::string Format(const char* format, double v) {
    char buffer[64];
    // snprintf returns the length it needed, so a result too long for the buffer is printed again
    // into a string of that size plus the terminator.
    const int n = std::snprintf(buffer, sizeof(buffer), format, v);
    if (n >= 0 && n < static_cast<int>(sizeof(buffer))) return std::string(buffer, static_cast<size_t>(n));
    std::string big(static_cast<size_t>(n) + 1, '\0');
    std::snprintf(&big[0], big.size(), format, v);
    big.resize(static_cast<size_t>(n));
    return big;
}

}  // namespace

// Starts as empty text with all three forms valid. The other constructors delegate here so that
// every field is set before their assignment runs.
Value::Value() : m_kind(Text), m_intValue(0), m_floatValue(0.0f), m_validMask(TextValid | FloatValid | IntValid) {}

Value::Value(int value) : Value() { *this = value; }
Value::Value(float value) : Value() { *this = value; }
Value::Value(const std::string& text) : Value() { *this = text; }
Value::Value(const char* text) : Value() { *this = text; }
Value::Value(const Value& other) : Value() { *this = other; }
Value::~Value() = default;

Value& Value::operator=(int value) {
    m_kind = Int;
    m_intValue = value;
    m_validMask = IntValid;
    return *this;
}

Value& Value::operator=(float value) {
    m_kind = Float;
    m_floatValue = value;
    m_validMask = FloatValid;
    return *this;
}

Value& Value::operator=(const std::string& text) {
    m_kind = Text;
    m_text = text;
    m_validMask = TextValid;
    return *this;
}

Value& Value::operator=(const char* text) {
    m_kind = Text;
    m_text = text ? text : "";
    m_validMask = TextValid;
    return *this;
}

// Copies only the form named by the kind; cached conversions are left behind and made again when
// asked for.
Value& Value::operator=(const Value& other) {
    if (this == &other) return *this;
    m_kind = other.m_kind;
    switch (m_kind) {
    case Int: m_intValue = other.GetInt(); m_validMask = IntValid; break;
    case Float: m_floatValue = other.GetFloat(); m_validMask = FloatValid; break;
    default: m_text = other.GetString(); m_validMask = TextValid; break;
    }
    return *this;
}

Value& Value::Assign(const char* begin, const char* end) {
    m_kind = Text;
    // A null begin or an end not after begin gives empty text.
    if (begin && end > begin)
        m_text.assign(begin, end);
    else
        m_text.clear();
    m_validMask = TextValid;
    return *this;
}

// The kind stays: a cleared Int reads as "" and 0, yet ++ still makes it 1.
void Value::Clear() {
    m_text.clear();
    m_intValue = 0;
    m_floatValue = 0.0f;
    m_validMask = TextValid | FloatValid | IntValid;
}

int Value::GetInt() const {
    if (!(m_validMask & IntValid)) {
        // The kind's own bit is always set, so an Int never gets here and the source is Float or
        // Text.
        m_intValue = m_kind == Float ? FloatToInt(m_floatValue) : TextToInt(m_text);
        m_validMask |= IntValid;
    }
    return m_intValue;
}

float Value::GetFloat() const {
    if (!(m_validMask & FloatValid)) {
        m_floatValue = m_kind == Int ? static_cast<float>(m_intValue) : static_cast<float>(std::atof(m_text.c_str()));
        m_validMask |= FloatValid;
    }
    return m_floatValue;
}

// The reference points at m_text, so a later assignment to this object changes what it shows.
const std::string& Value::GetString() const {
    if (!(m_validMask & TextValid)) {
        if (m_kind == Int) {
            // The longest int, "-2147483648", needs 12 bytes with its terminator.
            char buffer[16];
            std::snprintf(buffer, sizeof(buffer), "%i", m_intValue);
            m_text = buffer;
        } else {
            // Six decimals are always printed: 1.5 becomes "1.500000".
            m_text = Format("%f", static_cast<double>(m_floatValue));
        }
        m_validMask |= TextValid;
    }
    return m_text;
}

// The right side is converted to this object's kind first: Int 5 plus text "2.7" gives 7, while
// text "5" plus Int 2 gives "52".
Value& Value::operator+=(const Value& other) {
    switch (m_kind) {
    case Int: {
        const int32_t value = GetInt();
        // Wraps like the 32-bit sum it stands for, without signed overflow.
        m_intValue = static_cast<int32_t>(static_cast<uint32_t>(value) + static_cast<uint32_t>(other.GetInt()));
        m_validMask = IntValid;
        break;
    }
    case Float:
        m_floatValue = GetFloat() + other.GetFloat();
        m_validMask = FloatValid;
        break;
    default: {
        if (&other == this) {
            // GetString would return m_text itself here, so the addition is taken from a copy.
            const std::string copy = m_text;
            m_text += copy;
        } else {
            m_text += other.GetString();
        }
        m_validMask = TextValid;
        break;
    }
    }
    return *this;
}

Value& Value::operator+=(const std::string& text) {
    if (m_kind == Text) {
        m_text += text;
        m_validMask = TextValid;
        return *this;
    }
    // For numbers the text is parsed through a temporary Value: Int 5 plus "3" gives 8.
    return *this += Value(text);
}

Value& Value::operator+=(const char* text) { return *this += std::string(text ? text : ""); }

Value Value::operator+(const Value& other) const {
    Value sum(*this);
    sum += other;
    return sum;
}

// Text is left unchanged. Int goes through unsigned, so the largest int wraps to the smallest.
Value& Value::operator++() {
    if (m_kind == Int) {
        m_intValue = static_cast<int32_t>(static_cast<uint32_t>(m_intValue) + 1u);
        m_validMask = IntValid;
    } else if (m_kind == Float) {
        m_floatValue += 1.0f;
        m_validMask = FloatValid;
    }
    return *this;
}

Value& Value::operator--() {
    if (m_kind == Int) {
        m_intValue = static_cast<int32_t>(static_cast<uint32_t>(m_intValue) - 1u);
        m_validMask = IntValid;
    } else if (m_kind == Float) {
        m_floatValue -= 1.0f;
        m_validMask = FloatValid;
    } else {
        // For text, -- removes the last character; empty text stays empty.
        if (!m_text.empty()) m_text.pop_back();
        m_validMask = TextValid;
    }
    return *this;
}

Value Value::operator++(int) {
    Value old(*this);
    ++*this;
    return old;
}

Value Value::operator--(int) {
    Value old(*this);
    --*this;
    return old;
}
