/*
 * Reads the widget rows of a menu page from tab-separated sections and writes them back in the
 * same form. One table, kSections, steers both directions. Reading goes from ReadLayoutRows
 * through ReadSection to ReadRow, which takes the columns in order through RowReader and its
 * tokenizer, replacing bad numbers and reporting them. Writing goes from WriteLayoutRows to
 * AppendRow, which cleans texts so that they cannot split a column. A change to a payload's form
 * must be made in both ReadRow and AppendRow.
 */
#include "ui/menu/layout_file.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "core/helpers/data_text.h"

// Stands in for an empty text box when writing, because the tokenizer would skip an empty column.
// ReadRow does not turn it back into an empty string.
const char* const kLayoutEmptyText = "<NONE>";

namespace {

// What follows the hide column, by section.
enum class Payload {
    kText,         // up to the next tab, comma or line end; parentheses allowed
    kBoxText,      // up to the next tab, comma, parenthesis or line end
    kCaptionList,  // caption, then k and k items
    kList,         // k and k items
    kBlankList,    // an empty caption column, then k and k items
    kBars,         // an integer
};

// How one section is found, headed and laid out. The header and wholePixels matter to writing
// alone; reading takes sizes with or without decimals.
struct SectionFormat {
    const char* key;
    const char* header;
    Payload payload;
    bool wholePixels;  // sizes written without decimals
};

const char* const kTextHeader = "cl\tid\tpos(x,y)\tdim(x,y)\thide\ttext";
const char* const kListHeader = "cl\tid\tpos(x,y)\tdim(x,y)\thide\tnum,list";
const char* const kBarsHeader = "cl\tid\tpos(x,y)\tdim(w,h)\thide\tbars";

// Indexed by LayoutSection, so the entries must stand in the order of that enum.
const SectionFormat kSections[kLayoutSectionCount] = {
    {"Buttons", kTextHeader, Payload::kText, true},
    {"DropDowns", kListHeader, Payload::kCaptionList, true},
    {"TextBoxes", kTextHeader, Payload::kBoxText, true},
    {"Sprites", kListHeader, Payload::kList, false},
    {"Buttons3D", kTextHeader, Payload::kText, false},
    {"Plain", kTextHeader, Payload::kText, false},
    {"Heading", kTextHeader, Payload::kText, false},
    {"CheckBoxes", kListHeader, Payload::kBlankList, false},
    {"Sliders", kBarsHeader, Payload::kBars, false},
};

// With commas and parentheses as delimiters, "(10,20)" comes apart into 10 and 20. The text set
// leaves parentheses out, so that a caption such as "Exit (now)" stays whole.
const char* const kColumnDelims = "\t\n,()";
const char* const kTextDelims = "\t\n,";

// The row's columns as strtok takes them: skip the delimiters before a
// token, end it at the next delimiter, which is used up.
class RowTokens {
public:
    explicit RowTokens(const std::string& row) : m_row(row) {}

    // A run of delimiters counts as one, so empty columns vanish: "3,a,,b" gives 3, a and b. At
    // the end of the row the token is left empty and the result is false.
    bool Next(const char* delims, std::string* token) {
        token->clear();
        const size_t start = m_row.find_first_not_of(delims, m_pos);
        if (start == std::string::npos) {
            m_pos = m_row.size();
            return false;
        }
        const size_t end = m_row.find_first_of(delims, start);
        if (end == std::string::npos) {
            token->assign(m_row, start, std::string::npos);
            m_pos = m_row.size();
        } else {
            token->assign(m_row, start, end - start);
            m_pos = end + 1;
        }
        return true;
    }
    // The column that starts here is empty (a tab follows at once) or the
    // row has ended.
    bool EmptyColumnHere() const { return m_pos >= m_row.size() || m_row[m_pos] == '\t'; }
    // Steps over the tab that closes an empty column, which Next would swallow together with
    // whatever follows.
    void SkipOne() {
        if (m_pos < m_row.size()) ++m_pos;
    }

private:
    // A reference, not a copy: the row's string must outlive this object and stay unchanged while
    // it is read.
    const std::string& m_row;
    size_t m_pos = 0;
};

// Turns tokens into values and reports bad ones, so that a damaged column costs its own value and
// not the whole row.
class RowReader {
public:
    RowReader(DataTextReader& in, const std::string& row) : m_in(in), m_tokens(row) {}

    // A missing column gives 0 without a report, a column that is no number gives 0 with one, and
    // a number too large for an int becomes the nearest limit.
    int Int(const char* what) {
        std::string token;
        if (!m_tokens.Next(kColumnDelims, &token)) return 0;
        long long value = 0;
        if (!ParseLeadingInt(token, &value)) {
            m_in.Problem(std::string(what) + " \"" + token + "\" is not a number; 0 used");
            return 0;
        }
        if (value < INT_MIN || value > INT_MAX) {
            m_in.Problem(std::string(what) + " " + token + " is out of range");
            return value < 0 ? INT_MIN : INT_MAX;
        }
        return static_cast<int>(value);
    }

    // Same treatment as Int for missing and unreadable columns; values outside low..high are
    // clamped to the nearer bound.
    float Real(const char* what, float low, float high) {
        std::string token;
        if (!m_tokens.Next(kColumnDelims, &token)) return 0.0f;
        float value = 0.0f;
        if (!ParseLeadingFloat(token, &value)) {
            m_in.Problem(std::string(what) + " \"" + token + "\" is not a number; 0 used");
            return 0.0f;
        }
        if (value < low || value > high) {
            m_in.Problem(std::string(what) + " " + token + " is out of range; clamped");
            value = std::clamp(value, low, high);
        }
        return value;
    }

    std::string Text(const char* delims) {
        std::string token;
        m_tokens.Next(delims, &token);
        return token;
    }

    // A count and that many entries; the count is bounded by the entries
    // present and by the limit.
    std::vector<std::string> List(const char* what) {
        std::vector<std::string> items;
        const int count = Int("count");
        if (count < 0) {
            m_in.Problem(std::string("negative ") + what + " count; none read");
            return items;
        }
        std::string token;
        // The limits are tested before Next, so no token is used up beyond them. A count of 5 with
        // three entries left gives three items and the report below.
        while (static_cast<int>(items.size()) < count && static_cast<int>(items.size()) < kMaxLayoutItems &&
               m_tokens.Next(kColumnDelims, &token))
            items.push_back(token);
        if (static_cast<int>(items.size()) < count) {
            m_in.Problem(std::to_string(count) + " " + what + " promised, " + std::to_string(items.size()) + " read");
        }
        return items;
    }

    RowTokens& Tokens() { return m_tokens; }

private:
    DataTextReader& m_in;
    RowTokens m_tokens;
};

// The calls must follow the column order of the file, since each one uses up the next token. A row
// "1, 12, (0.50,0.25), (200,40), 0, Exit", with tabs between its columns, yields group, id, x, y,
// width, height, hide and text in turn.
LayoutRow ReadRow(DataTextReader& in, LayoutSection section, const std::string& line) {
    const SectionFormat& format = kSections[section];
    RowReader row(in, line);
    LayoutRow out;
    out.section = section;
    out.group = row.Int("group");
    out.id = row.Int("id");
    out.x = row.Real("x", -kMaxLayoutFraction, kMaxLayoutFraction);
    out.y = row.Real("y", -kMaxLayoutFraction, kMaxLayoutFraction);
    // Sprites have a size limit of their own, apart from the pixel limit of the other sections.
    const float maxSize = section == kSectionSprites ? kMaxLayoutScale : kMaxLayoutPixels;
    out.w = row.Real("width", 0.0f, maxSize);
    out.h = row.Real("height", 0.0f, maxSize);
    out.hidden = row.Int("hide") != 0;
    switch (format.payload) {
        case Payload::kText: out.text = row.Text(kTextDelims); break;
        case Payload::kBoxText: out.text = row.Text(kColumnDelims); break;
        case Payload::kCaptionList:
            // An empty caption column (two tabs) leaves the caption empty
            // instead of taking the count for it.
            if (row.Tokens().EmptyColumnHere())
                row.Tokens().SkipOne();
            else
                out.text = row.Text(kTextDelims);
            // Either branch above leaves the position at the count column.
            out.items = row.List("items");
            break;
        case Payload::kList: out.items = row.List("images"); break;
        // The empty caption needs no step of its own here: the tokenizer skips the run of tabs and
        // lands on the count.
        case Payload::kBlankList: out.items = row.List("options"); break;
        case Payload::kBars: {
            const int bars = row.Int("bars");
            // The sign is tested first, because a negative number cast to unsigned would turn into
            // a huge one.
            if (bars < 0 || static_cast<uint32_t>(bars) > kMaxLayoutBars) {
                in.Problem("bars " + std::to_string(bars) + " out of range; clamped");
                out.bars = bars < 0 ? 0 : kMaxLayoutBars;
            } else {
                out.bars = static_cast<uint32_t>(bars);
            }
            break;
        }
    }
    return out;
}

// False when the file has no such section.
bool ReadSection(DataTextReader& in, LayoutSection section, std::vector<LayoutRow>* rows) {
    if (!in.SeekSection(kSections[section].key)) return false;
    long long count = 0;
    if (!in.ReadSectionCount(&count)) {
        in.Problem(std::string(kSections[section].key) + ": no row count; section skipped");
        // Still true, because the section exists: the caller must not report the page as having no
        // sections.
        return true;
    }
    if (count < 0) {
        in.Problem(std::string(kSections[section].key) + ": negative row count; section skipped");
        return true;
    }
    std::string line;
    long long read = 0;
    // The count is tested before ReadLine, so no line past the promised rows is consumed.
    for (; read < count && in.ReadLine(&line); ++read) rows->push_back(ReadRow(in, section, line));
    if (read < count)
        in.Problem(std::string(kSections[section].key) + ": " + std::to_string(count) + " rows promised, " +
                   std::to_string(read) + " present");
    return true;
}

// Rounds to the given number of decimals: 12.6 with none becomes "13".
std::string Fixed(float value, int decimals) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, static_cast<double>(value));
    return buffer;
}

// Characters that would end the column become spaces.
std::string Clean(const std::string& text, const char* delims) {
    // Replaces one character by one, so the length stays the same. The carriage return is named
    // separately because neither delimiter set holds it.
    std::string out = text;
    for (char& c : out)
        if (c == '\r' || std::char_traits<char>::find(delims, std::char_traits<char>::length(delims), c)) c = ' ';
    return out;
}

// An item must be one token: an empty one would vanish between two commas.
std::string CleanItem(const std::string& item) {
    // A space is no delimiter, so it survives as a token: the items a, empty and b are written
    // "3,a, ,b" and read back as three.
    const std::string out = Clean(item, kColumnDelims);
    return out.empty() ? std::string(" ") : out;
}

// The counterpart of ReadRow. The section must be a valid index into the table; WriteLayoutRows
// passes rows that matched one.
void AppendRow(const LayoutRow& row, std::string* out) {
    const SectionFormat& format = kSections[row.section];
    const int decimals = format.wholePixels ? 0 : 2;
    *out += std::to_string(row.group) + "\t" + std::to_string(row.id) + "\t(" + Fixed(row.x, 2) + "," +
            Fixed(row.y, 2) + ")\t(" + Fixed(row.w, decimals) + "," + Fixed(row.h, decimals) + ")\t" +
            (row.hidden ? "1" : "0") + "\t";
    const auto appendList = [&]() {
        *out += std::to_string(row.items.size());
        // The count written before the items holds on reading because CleanItem makes each item
        // exactly one token.
        for (const std::string& item : row.items) *out += "," + CleanItem(item);
    };
    switch (format.payload) {
        case Payload::kText: *out += Clean(row.text, kTextDelims); break;
        case Payload::kBoxText: {
            const std::string text = Clean(row.text, kColumnDelims);
            *out += text.empty() ? std::string(kLayoutEmptyText) : text;
            break;
        }
        case Payload::kCaptionList:
            *out += Clean(row.text, kTextDelims) + "\t";
            // An empty caption has left two tabs in a row here, the case ReadRow checks for before
            // it takes the caption.
            appendList();
            break;
        case Payload::kList: appendList(); break;
        case Payload::kBlankList:
            *out += "\t";
            // The tab just written is the empty caption column that this section's header line
            // calls for.
            appendList();
            break;
        case Payload::kBars: *out += std::to_string(row.bars); break;
    }
    *out += "\n";
}

}  // namespace

// Gives an empty string for a value outside the table.
const char* LayoutSectionKey(LayoutSection section) {
    return section >= 0 && section < kLayoutSectionCount ? kSections[section].key : "";
}

// Returns the rows grouped in table order. Sections that are absent are passed over; a report is
// made if none is found.
std::vector<LayoutRow> ReadLayoutRows(DataTextReader& in) {
    std::vector<LayoutRow> rows;
    bool any = false;
    // The |= operator does not short-circuit, so the remaining sections are still read after the
    // first one is found.
    for (int s = 0; s < kLayoutSectionCount; ++s) any |= ReadSection(in, static_cast<LayoutSection>(s), &rows);
    if (!any) {
        in.Rewind();
        in.Problem("no widget section; the page is empty");
    }
    return rows;
}

// Writes every section, even one without rows, which gets "cnt: 0". Rows keep their relative order
// within a section, and a blank line parts the sections.
std::string WriteLayoutRows(const std::vector<LayoutRow>& rows) {
    std::string out;
    for (int s = 0; s < kLayoutSectionCount; ++s) {
        const SectionFormat& format = kSections[s];
        size_t count = 0;
        // Counted in a pass of its own, since the count stands above the rows.
        for (const LayoutRow& row : rows) count += row.section == s ? 1 : 0;
        if (s > 0) out += "\n";
        out += std::string(format.key) + "\ncnt: " + std::to_string(count) + "\n" + format.header + "\n";
        for (const LayoutRow& row : rows)
            if (row.section == s) AppendRow(row, &out);
    }
    return out;
}
