/*
 * Builds cache text by appending to one string, and parses such text with a cursor that moves
 * forward token by token. Keys are skipped without comparing their names, so reads must follow the
 * order of the writes exactly. Because a failure is remembered, a caller can chain reads and test
 * the result once. The remaining functions turn a name into a usable file name, compare ids, and
 * move whole texts between memory and disk.
 */
#include "physics/cache_text.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "core/sys/file_utils.h"
#include "platform/files.h"

void CacheTextWriter::Key(const char* key) {
    m_text += key;
    m_text += '\n';
}

// A key without spaces reads back, colon included, as one token and the count as the next, so
// SkipKey followed by ReadCount takes both.
void CacheTextWriter::CountKey(const char* key, size_t count) {
    m_text += key;
    m_text += ": ";
    m_text += std::to_string(count);
    m_text += '\n';
}

void CacheTextWriter::Float(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    m_text += text;
}

void CacheTextWriter::Int(long long value) { m_text += std::to_string(value); }

void CacheTextWriter::Vector(const Vector3& v) {
    Float(v.x);
    Space();
    Float(v.y);
    Space();
    Float(v.z);
}

void CacheTextWriter::VectorList(const char* key, const std::vector<Vector3>& values) {
    CountKey(key, values.size());
    for (size_t i = 0; i < values.size(); ++i) {
        if (i) Space();
        Vector(values[i]);
    }
    Newline();
}

static bool IsSpace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\v' || c == '\f'; }

bool CacheTokenReader::NextToken(const char** begin, const char** end) {
    if (m_failed) return false;
    const size_t n = m_text.size();
    while (m_at < n && IsSpace(m_text[m_at])) ++m_at;
    if (m_at == n) {
        m_failed = true;
        return false;
    }
    const size_t start = m_at;
    while (m_at < n && !IsSpace(m_text[m_at])) ++m_at;
    *begin = m_text.data() + start;
    *end = m_text.data() + m_at;
    return true;
}

bool CacheTokenReader::SkipKey() {
    const char *b, *e;
    return NextToken(&b, &e);
}

// Numbers are parsed straight from the text; a number must end where its
// token ends.
template <class Number>
static bool ParseAt(const std::string& text, size_t* at, Number* out) {
    const char* end = text.data() + text.size();
    const char* begin = text.data() + *at;
    const std::from_chars_result r = std::from_chars(begin, end, *out);
    // from_chars stops at the first character it cannot use: "1.5x" yields 1.5 with ptr at the x,
    // which the separator test then refuses. ptr is compared with end before it is read.
    if (r.ec != std::errc() || (r.ptr != end && !IsSpace(*r.ptr))) return false;
    *at = static_cast<size_t>(r.ptr - text.data());
    return true;
}

bool CacheTokenReader::ReadFloat(float* out, bool finiteOnly) {
    if (m_failed) return false;
    while (m_at < m_text.size() && IsSpace(m_text[m_at])) ++m_at;
    float value = 0.0f;
    // The tests depend on their order: end of text, then parsing, then the finite check on the
    // parsed value. *out keeps its old value on failure.
    if (m_at == m_text.size() || !ParseAt(m_text, &m_at, &value) || (finiteOnly && !std::isfinite(value))) {
        m_failed = true;
        return false;
    }
    *out = value;
    return true;
}

bool CacheTokenReader::ReadInt(int64_t* out) {
    if (m_failed) return false;
    const size_t n = m_text.size();
    while (m_at < n && IsSpace(m_text[m_at])) ++m_at;
    // Decimal digits by hand: the caches are mostly long integer lists.
    size_t at = m_at;
    const bool negative = at < n && m_text[at] == '-';
    if (negative) ++at;
    const size_t first = at;
    uint64_t value = 0;
    // Eighteen digits stay below 10^18 and so fit int64_t. A nineteenth digit ends the loop and
    // fails the separator test below; a lone minus fails because at == first.
    while (at < n && m_text[at] >= '0' && m_text[at] <= '9' && at - first < 18)
        value = value * 10 + static_cast<uint64_t>(m_text[at++] - '0');
    if (at == first || (at < n && !IsSpace(m_text[at]))) {
        m_failed = true;
        return false;
    }
    m_at = at;
    *out = negative ? -static_cast<int64_t>(value) : static_cast<int64_t>(value);
    return true;
}

bool CacheTokenReader::ReadInt32(int32_t* out) {
    int64_t value = 0;
    if (!ReadInt(&value)) return false;
    if (value < INT32_MIN || value > INT32_MAX) {
        m_failed = true;
        return false;
    }
    *out = static_cast<int32_t>(value);
    return true;
}

bool CacheTokenReader::ReadVector(Vector3* out, bool finiteOnly) {
    Vector3 v;
    if (!ReadFloat(&v.x, finiteOnly) || !ReadFloat(&v.y, finiteOnly) || !ReadFloat(&v.z, finiteOnly)) return false;
    *out = v;
    return true;
}

bool CacheTokenReader::ReadCount(size_t valuesPerItem, size_t maxCount, size_t* out) {
    int64_t value = 0;
    if (!ReadInt(&value)) return false;
    // Every value takes at least one character and one separator.
    const size_t left = m_text.size() - m_at;
    // With one value per item, a remaining " 1 2 3" has 6 characters, so fits is (6 + 1) / 2 = 3.
    // A count beyond what the text could supply is refused before the caller sees it. A
    // valuesPerItem of 0 is taken as 1 to avoid dividing by zero.
    const size_t fits = (left + 1) / (2 * (valuesPerItem ? valuesPerItem : 1));
    if (value < 0 || static_cast<uint64_t>(value) > maxCount || static_cast<uint64_t>(value) > fits) {
        m_failed = true;
        return false;
    }
    *out = static_cast<size_t>(value);
    return true;
}

// A stored 0 matches whatever is expected, but an expected 0 does not match every stored id.
bool IsCacheIdValid(float stored, float expected) {
    return stored == 0.0f || std::fabs(stored - expected) <= 0.00001f;
}

// The dot test looks at out, not at name, so dots that become neighbours once a character between
// them is dropped still collapse: "a./.b" gives "a.b".
std::string SanitizeCacheFileName(const std::string& name) {
    std::string out;
    for (char c : name) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) continue;
        switch (c) {
            case '\\': case '/': case ':': case '*': case '?': case '"': case '<': case '>': case '|': continue;
            default: break;
        }
        // No "..": a dot never follows a dot.
        if (c == '.' && !out.empty() && out.back() == '.') continue;
        out += c;
    }
    while (!out.empty() && (out.back() == '.' || out.back() == ' ')) out.pop_back();
    while (!out.empty() && out.front() == ' ') out.erase(out.begin());
    if (out.empty()) return "_";
    // Windows opens a device for these names, whatever follows the dot.
    std::string base = out.substr(0, out.find('.'));
    for (char& c : base) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    static const char* const kDevices[] = {"CON", "PRN", "AUX", "NUL"};
    // Only base is in upper case; the result keeps its own case, so "con.txt" has base "CON" and
    // becomes "_con.txt".
    bool device = (base.size() == 4 && (base.compare(0, 3, "COM") == 0 || base.compare(0, 3, "LPT") == 0) &&
                   base[3] >= '1' && base[3] <= '9');
    for (const char* name : kDevices) device |= base == name;
    return device ? "_" + out : out;
}

bool ReadCacheFile(const std::string& gamePath, std::string* text) {
    FILE* f = OpenGameFile(gamePath, "rb");
    if (!f) return false;
    std::string bytes;
    // Stays -1 when seeking fails, the value ftell also returns on failure, so one test covers
    // both. An empty file succeeds with empty text.
    long size = -1;
    if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
    std::rewind(f);
    bool ok = size >= 0;
    if (ok) {
        // Read straight into the text; a file that changes size meanwhile
        // reads short and fails its checks.
        bytes.resize(static_cast<size_t>(size));
        bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
        ok = !std::ferror(f);
    }
    std::fclose(f);
    if (!ok) return false;
    *text = std::move(bytes);
    return true;
}

bool WriteCacheFile(const std::string& gamePath, const std::string& text) {
    // The path is checked before any folder is created.
    if (!IsSafeGamePath(gamePath)) return false;
    CreateDirectoriesForPath(gamePath);
    return WriteFileAtomically(HostPath(gamePath), text);
}
