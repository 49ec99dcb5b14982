#pragma once
// A small variant: an int, a float or a text, converting between them on
// demand and caching each conversion until the value changes. Text labels
// derive from it; the debug console formats watched numbers through it.
#include <cstdint>
#include <string>

class Value {
public:
    enum Kind : int32_t { Int = 0, Float = 1, Text = 2 };
    // Bits of the valid mask.
    enum : uint32_t { TextValid = 1, FloatValid = 2, IntValid = 4 };

    Value();
    Value(int value);
    Value(float value);
    Value(const std::string& text);
    Value(const char* text);
    Value(const Value& other);
    ~Value();

    Value& operator=(int value);
    Value& operator=(float value);
    Value& operator=(const std::string& text);
    Value& operator=(const char* text);
    Value& operator=(const Value& other);
    // Text from the characters [begin, end); a null begin gives "".
    Value& Assign(const char* begin, const char* end);

    // Empties every member (text "", 0, 0.0) and marks all valid; the kind stays.
    void Clear();

    int GetInt() const;
    float GetFloat() const;
    const std::string& GetString() const;

    Kind GetKind() const { return m_kind; }
    uint32_t GetValidMask() const { return m_validMask; }

    Value& operator+=(const Value& other);
    Value& operator+=(const std::string& text);
    Value& operator+=(const char* text);
    Value operator+(const Value& other) const;

    Value& operator++();
    Value& operator--();
    Value operator++(int);
    Value operator--(int);

private:
    Kind m_kind;
    mutable std::string m_text;
    mutable int32_t m_intValue;
    mutable float m_floatValue;
    mutable uint32_t m_validMask;
};
