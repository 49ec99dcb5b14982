#pragma once
// The whitespace-separated text of the collision caches: keys beginning
// with "//" that readers skip by position, and numbers, floats with nine
// significant digits so that every float reads back exactly.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/math/types.h"

class CacheTextWriter {
public:
    // "//Name" and a newline.
    void Key(const char* key);
    // "//Name: " and the count, then a newline.
    void CountKey(const char* key, size_t count);
    void Float(float value);
    void Int(long long value);
    void Vector(const Vector3& v);
    // "//Name: count", a newline, the values separated by spaces, a newline.
    template <class Integer>
    void IntList(const char* key, const std::vector<Integer>& values) {
        CountKey(key, values.size());
        for (size_t i = 0; i < values.size(); ++i) {
            if (i) Space();
            Int(static_cast<long long>(values[i]));
        }
        Newline();
    }
    void VectorList(const char* key, const std::vector<Vector3>& values);
    void Space() { m_text += ' '; }
    void Newline() { m_text += '\n'; }
    const std::string& Text() const { return m_text; }

private:
    std::string m_text;
};

// Every read fails once the text runs out or a token is not a number of
// the kind asked for; a failed reader stays failed.
class CacheTokenReader {
public:
    explicit CacheTokenReader(const std::string& text) : m_text(text) {}

    bool SkipKey();
    // finiteOnly refuses "nan" and "inf".
    bool ReadFloat(float* out, bool finiteOnly = true);
    bool ReadInt(int64_t* out);
    bool ReadInt32(int32_t* out);
    bool ReadVector(Vector3* out, bool finiteOnly = true);
    // A count of items of at least valuesPerItem numbers each: no more than
    // the rest of the text could hold, nor than maxCount.
    bool ReadCount(size_t valuesPerItem, size_t maxCount, size_t* out);
    bool Failed() const { return m_failed; }

private:
    bool NextToken(const char** begin, const char** end);

    const std::string& m_text;
    size_t m_at = 0;
    bool m_failed = false;
};

// Largest list any cache may hold.
constexpr size_t kMaxCacheListCount = size_t(1) << 24;

// A stored id s is valid for the expected id e when |s - e| <= 0.00001 or s
// is 0.
bool IsCacheIdValid(float stored, float expected);

// A name from data made safe as one file name: no folder separators,
// drive colons, wildcard or quoting characters, control characters or
// "..", no trailing dots or spaces, no device name ("_" before it); "_"
// when nothing is left.
std::string SanitizeCacheFileName(const std::string& name);

// The whole file at a game path; false when it cannot be read.
bool ReadCacheFile(const std::string& gamePath, std::string* text);
// Writes through a temporary file and a rename, creating the folders on
// the way; false when that fails.
bool WriteCacheFile(const std::string& gamePath, const std::string& text);
