/*
 * Reads a level file into a LevelFile, section by section. ReadLevelFile picks the sections by
 * mask and hands most of them to SectionReader::ReadCounted, which walks the counted lines, splits
 * each into Fields and passes them to the section's own function; that checks the values and
 * appends a record only when the whole line is good. Bad lines are reported and skipped, and
 * reading goes on; only an unusable terrain or a file without a known section fails the load.
 * Soldiers must come before Spawns and Goals, which are checked against the side count they set.
 */
#include "world/level_file.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "core/helpers/data_text.h"
#include "world/unit_type_tables.h"
#include "world/world.h"

namespace {

// A space does not split, so a path with spaces stays one field.
bool IsLevelDelimiter(char c) { return c == '\t' || c == ',' || c == '(' || c == ')' || c == '\n'; }

// Needed since fields keep their leading spaces: "1, 2" splits into "1" and " 2".
std::string TrimLeft(const std::string& s) {
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\r' || s[i] == '\v' || s[i] == '\f')) ++i;
    return s.substr(i);
}

// The fields of one data line, read in order. A field that is missing
// fails; a token that is not a number reads as 0, as the format says.
class Fields {
public:
    explicit Fields(const std::string& line) : m_tokens(SplitLevelLine(line)) {}

    size_t Remaining() const { return m_tokens.size() - m_next; }
    bool Int(long long* value) {
        if (m_next >= m_tokens.size()) return false;
        // The field is used up even when it is not a number, so the ones after it keep their
        // places.
        if (!ParseLeadingInt(TrimLeft(m_tokens[m_next++]), value)) *value = 0;
        return true;
    }
    bool Float(float* value) {
        if (m_next >= m_tokens.size()) return false;
        if (!ParseLeadingFloat(TrimLeft(m_tokens[m_next++]), value)) *value = 0.0f;
        return true;
    }
    bool Point(Vector3* p) { return Float(&p->x) && Float(&p->y) && Float(&p->z); }
    // Unlike the numbers, text is taken as it stands, with its leading spaces.
    bool Text(std::string* text) {
        if (m_next >= m_tokens.size()) return false;
        *text = m_tokens[m_next++];
        return true;
    }

private:
    std::vector<std::string> m_tokens;
    size_t m_next = 0;
};

// Takes long long so that a huge number is refused before it is narrowed to int.
bool InRange(long long v, long long lo, long long hiExclusive) { return v >= lo && v < hiExclusive; }

// A coordinate that is not a number fails these comparisons too.
bool PointInBounds(const Vector3& p) {
    return std::fabs(p.x) <= kMaxLevelCoordinate && std::fabs(p.y) <= kMaxLevelCoordinate &&
           std::fabs(p.z) <= kMaxLevelCoordinate;
}

// Reads one section: key, count line, header, then each data line through
// apply, which returns an empty string when it took the line and else what
// is wrong with it (the line is then skipped).
class SectionReader {
public:
    SectionReader(DataTextReader& reader) : m_reader(reader) {}

    // On success the next line read is the key itself; the hit is remembered for
    // HoldsAnyLevelSection.
    bool Found(const std::string& key) {
        if (!m_reader.SeekSection(key)) return false;
        m_anyFound = true;
        return true;
    }
    bool AnyFound() const { return m_anyFound; }

    void ReadCounted(const std::string& key, const std::function<std::string(Fields&)>& apply) {
        if (!Found(key)) return;
        std::string line;
        m_reader.ReadLine(&line);  // the key
        if (!m_reader.ReadLine(&line)) {
            m_reader.Problem("section \"" + key + "\" ends before its count line");
            return;
        }
        if (line.size() > kMaxLevelCountLine) {
            m_reader.Problem("the count line of \"" + key + "\" is longer than 19 characters; section skipped");
            return;
        }
        // The count follows the first tab or space, and the word before it is not checked: "Count
        // 12" gives gap 5 and count 12.
        const size_t gap = line.find_first_of("\t ");
        long long count = 0;
        if (gap == std::string::npos || !ParseLeadingInt(TrimLeft(line.substr(gap + 1)), &count)) {
            m_reader.Problem("section \"" + key + "\" has no count; section skipped");
            return;
        }
        if (!m_reader.ReadLine(&line)) return;  // the header
        // A count of zero or less reads no data lines. A skipped line still uses up one of the
        // count, so the lines after it are not shifted.
        for (long long i = 0; i < count; ++i) {
            if (!m_reader.ReadLine(&line)) {
                m_reader.Problem("section \"" + key + "\" ends after " + std::to_string(i) + " of " +
                                 std::to_string(count) + " lines");
                return;
            }
            if (line.size() > kMaxLevelLine) {
                m_reader.Problem("line longer than 511 characters; skipped");
                continue;
            }
            Fields fields(line);
            const std::string fault = apply(fields);
            if (!fault.empty()) m_reader.Problem(key + ": " + fault + "; line skipped");
        }
    }

    DataTextReader& Reader() { return m_reader; }

private:
    DataTextReader& m_reader;
    bool m_anyFound = false;
};

const char* const kShortLine = "too few fields";
const char* const kFarPoint = "a coordinate lies outside the battlefield";

// The record goes into out only after every check, so a bad line leaves nothing behind. Only
// Grasses and Trees pass withDensity; an area from Waters keeps LevelArea's own density.
std::string ReadArea(Fields& f, bool withDensity, std::vector<LevelArea>* out) {
    LevelArea area;
    for (Vector3& c : area.corners)
        if (!f.Point(&c)) return kShortLine;
    if (withDensity && !f.Float(&area.density)) return kShortLine;
    for (const Vector3& c : area.corners)
        if (!PointInBounds(c)) return kFarPoint;
    out->push_back(area);
    return "";
}

std::string ReadMarker(Fields& f, std::vector<LevelMarker>* out) {
    long long side = 0;
    LevelMarker marker;
    if (!f.Int(&side) || !f.Point(&marker.position) || !f.Float(&marker.yaw)) return kShortLine;
    if (!InRange(side, 0, kMaxSides)) return "side " + std::to_string(side) + " is not 0.." + std::to_string(kMaxSides - 1);
    if (!PointInBounds(marker.position)) return kFarPoint;
    marker.side = static_cast<int>(side);
    out->push_back(marker);
    return "";
}

// Without checkFiles a missing model passes, but a path that is not a data file is refused either
// way.
std::string CheckModelPath(const std::string& path, bool checkFiles) {
    if (!IsDataFilePath(path)) return "\"" + path + "\" is not a file under data\\";
    if (checkFiles && !DataFileExists(path)) return "the model \"" + path + "\" does not exist";
    return "";
}

// False, with a message, when the level's terrain line names no usable
// model: the level cannot be played without it.
bool ReadTerrain(SectionReader& sections, bool checkFiles, LevelFile* out) {
    std::string terrainFault;
    sections.ReadCounted("Terrain", [&](Fields& f) -> std::string {
        std::string path;
        if (!f.Text(&path)) return kShortLine;
        const std::string fault = CheckModelPath(path, checkFiles);
        if (!fault.empty()) {
            terrainFault = fault;
            return fault;
        }
        out->hasTerrain = true;
        out->terrain = path;
        return "";
    });
    // One good line is enough: a bad line before or after it is only reported. A file with no
    // Terrain section has no fault either, so the result is true with hasTerrain still false.
    if (!terrainFault.empty() && !out->hasTerrain) {
        sections.Reader().Problem("the level's terrain cannot be used: " + terrainFault);
        return false;
    }
    return true;
}

// The soldiers also give the side count the spawns and goals are checked
// against.
void ReadSoldiers(SectionReader& sections, LevelFile* out) {
    const int types = SoldierTypeTable::Count();
    sections.ReadCounted("Soldiers", [&](Fields& f) -> std::string {
        long long side = 0, type = 0;
        LevelSoldier s;
        if (!f.Int(&side) || !f.Int(&type) || !f.Point(&s.position) || !f.Float(&s.yaw)) return kShortLine;
        if (!InRange(side, 0, kMaxSides))
            return "side " + std::to_string(side) + " is not 0.." + std::to_string(kMaxSides - 1);
        if (!InRange(type, 0, types)) return "soldier type " + std::to_string(type) + " is not in the table";
        if (!PointInBounds(s.position)) return kFarPoint;
        s.side = static_cast<int>(side);
        s.type = static_cast<int>(type);
        out->soldiers.push_back(s);
        // Highest side plus one, not a count of the sides in use: soldiers of sides 0 and 2 raise
        // it to 3.
        out->sideCount = std::max(out->sideCount, s.side + 1);
        return "";
    });
}

void ReadVehicles(SectionReader& sections, LevelFile* out) {
    const int types = VehicleTypeTable::Count();
    sections.ReadCounted("Vehicles", [&](Fields& f) -> std::string {
        long long type = 0;
        LevelVehicle v;
        if (!f.Int(&type) || !f.Point(&v.position)) return kShortLine;
        if (!InRange(type, 0, types)) return "vehicle type " + std::to_string(type) + " is not in the table";
        if (!PointInBounds(v.position)) return kFarPoint;
        v.type = static_cast<int>(type);
        out->vehicles.push_back(v);
        return "";
    });
}

void ReadGenericObjects(SectionReader& sections, bool checkFiles, LevelFile* out) {
    sections.ReadCounted("Generic", [&](Fields& f) -> std::string {
        long long kind = 0;
        LevelGeneric g;
        if (!f.Text(&g.model) || !f.Int(&kind) || !f.Point(&g.position) || !f.Float(&g.yaw)) return kShortLine;
        const std::string fault = CheckModelPath(g.model, checkFiles);
        if (!fault.empty()) return fault;
        // The kind has no table to be checked against; the range keeps it well within an int, and
        // negative kinds are let through.
        if (!InRange(kind, -1000000, 1000000)) return "kind " + std::to_string(kind) + " is out of range";
        if (!PointInBounds(g.position)) return kFarPoint;
        g.kind = static_cast<int>(kind);
        out->generic.push_back(g);
        return "";
    });
}

void ReadDroppedItems(SectionReader& sections, LevelFile* out) {
    const int weaponKinds = WeaponTypeTable::Count();
    const int grenadeTypes = GrenadeTypeTable::Count();
    sections.ReadCounted("Dropped Items", [&](Fields& f) -> std::string {
        long long itemType = 0, kind = 0;
        LevelItem item;
        if (!f.Int(&itemType) || !f.Int(&kind) || !f.Point(&item.position) || !f.Float(&item.yaw))
            return kShortLine;
        if (itemType == 0 && !InRange(kind, 0, weaponKinds))
            return "weapon kind " + std::to_string(kind) + " is not in the table";
        if (itemType != 0 && grenadeTypes < 1) return "the grenade table is empty";
        if (!PointInBounds(item.position)) return kFarPoint;
        // Any type but 0 is a grenade and is stored as 1; its kind is read to keep the fields in
        // step but neither checked nor kept, so type 1 with kind 9 gets weaponKind 0.
        item.itemType = itemType == 0 ? 0 : 1;
        item.weaponKind = itemType == 0 ? static_cast<int>(kind) : 0;
        out->items.push_back(item);
        return "";
    });
}

void ReadSpawns(SectionReader& sections, LevelFile* out) {
    sections.ReadCounted("Spawns", [&](Fields& f) -> std::string {
        long long side = 0, count = 0, n = 0;
        LevelSpawn s;
        if (!f.Int(&side) || !f.Float(&s.interval) || !f.Int(&count) || !f.Int(&n)) return kShortLine;
        // Comes before the side check, so an empty line for a side without soldiers is no fault.
        if (n == 0) return "";  // no record, as the editor means it
        // Each point takes three fields: with n = 4 and 9 fields left, 12 > 9 refuses the line and
        // the message says it holds 3 points.
        if (n < 0 || static_cast<unsigned long long>(n) * 3 > f.Remaining())
            return "it names " + std::to_string(n) + " points but holds " + std::to_string(f.Remaining() / 3);
        if (!InRange(side, 0, out->sideCount))
            return "side " + std::to_string(side) + " has no soldiers";
        for (long long i = 0; i < n; ++i) {
            Vector3 p;
            f.Point(&p);
            // s is local, so one far point drops the whole record, the points before it included.
            if (!PointInBounds(p)) return kFarPoint;
            s.points.push_back(p);
        }
        s.side = static_cast<int>(side);
        s.interval = std::max(s.interval, 0.0f);
        // Clamped while still long long, then narrowed: 5000000 becomes 1000000 and -3 becomes 0.
        s.count = static_cast<int>(std::min<long long>(std::max<long long>(count, 0), 1000000));
        out->spawns.push_back(s);
        return "";
    });
}

void ReadGoals(SectionReader& sections, LevelFile* out) {
    sections.ReadCounted("Goals", [&](Fields& f) -> std::string {
        long long side = 0, minimum = 0;
        LevelGoal g;
        if (!f.Int(&side) || !f.Int(&minimum) || !f.Float(&g.radius) || !f.Point(&g.position)) return kShortLine;
        if (!InRange(side, 0, out->sideCount)) return "side " + std::to_string(side) + " has no soldiers";
        // A minimum out of range drops the line, whereas a negative radius is raised to 0 and the
        // goal kept.
        if (!InRange(minimum, 0, 1000000)) return "minimum " + std::to_string(minimum) + " is out of range";
        if (!PointInBounds(g.position)) return kFarPoint;
        g.side = static_cast<int>(side);
        g.minimum = static_cast<int>(minimum);
        g.radius = std::max(g.radius, 0.0f);
        out->goals.push_back(g);
        return "";
    });
}

// Flags are read only when the weapon table has the flag to carry.
void ReadFlags(SectionReader& sections, LevelFile* out) {
    // kWeaponFlag is an index into the table, so the count must exceed it. Otherwise the section
    // is still looked for, which counts it as found and reports it only when the file has it.
    if (WeaponTypeTable::Count() > kWeaponFlag)
        sections.ReadCounted("Flags", [&](Fields& f) { return ReadMarker(f, &out->flags); });
    else if (sections.Found("Flags"))
        sections.Reader().Problem("Flags: the weapon table has no flag; section skipped");
}

// The one data line of Procedural (no count line): an empty string when
// it was taken, else what is wrong with it.
std::string ReadProceduralLine(DataTextReader& reader, LevelFile* out) {
    std::string line;
    reader.ReadLine(&line);  // the key
    reader.ReadLine(&line);  // the header
    // The results of the two reads before are not tested; a file that ends early fails here.
    if (!reader.ReadLine(&line) || line.size() > kMaxLevelLine) return "no data line";
    Fields f(line);
    // Read into v first, so that out stays unchanged unless all three values pass.
    float v[3] = {0.0f, 0.0f, 0.0f};
    if (!f.Float(&v[0]) || !f.Float(&v[1]) || !f.Float(&v[2])) return "too few fields";
    if (v[0] < 0.0f || v[1] < 0.0f || v[2] < 0.0f || v[0] > 1.0f || v[1] > 1.0f || v[2] > 1000.0f)
        return "densities out of range";
    out->hasProcedural = true;
    out->treeDensity = v[0];
    out->rockDensity = v[1];
    out->grassValue = v[2];
    return "";
}

// A bad Procedural line leaves the default scenery.
void ReadProcedural(SectionReader& sections, LevelFile* out) {
    if (!sections.Found("Procedural")) return;
    const std::string fault = ReadProceduralLine(sections.Reader(), out);
    if (!fault.empty()) sections.Reader().Problem("Procedural: " + fault + "; the default scenery is used");
}

// A file with none of the level's sections, those the mask skipped
// included, is not a level file.
bool HoldsAnyLevelSection(SectionReader& sections) {
    static const char* const kKeys[] = {"Waters", "Terrain", "Soldiers", "Vehicles", "Generic",
                                        "Dropped Items", "Spawns", "Goals", "Grasses", "Trees",
                                        "Flags", "ControlPoints", "Procedural"};
    // Seeks only while nothing has been found. This matters when the mask left out the one section
    // the file has: a file with Terrain alone, read without kTerrain, is still a level file.
    for (const char* key : kKeys)
        if (!sections.AnyFound()) sections.Found(key);
    return sections.AnyFound();
}

}  // namespace

// Runs of delimiters count as one, so no field is ever empty: "(1,,2)" gives "1" and "2". A value
// left out therefore moves the later ones forward instead of reading as 0.
std::vector<std::string> SplitLevelLine(const std::string& line) {
    std::vector<std::string> tokens;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && IsLevelDelimiter(line[i])) ++i;
        const size_t start = i;
        while (i < line.size() && !IsLevelDelimiter(line[i])) ++i;
        if (i > start) tokens.push_back(line.substr(start, i - start));
    }
    return tokens;
}

bool ReadLevelFile(DataTextReader& reader, uint8_t mask, bool checkFiles, LevelFile* out) {
    *out = LevelFile();
    SectionReader sections(reader);
    const auto wants = [mask](uint8_t bit) { return (mask & bit) != 0; };
    sections.ReadCounted("Waters", [&](Fields& f) { return ReadArea(f, false, &out->waters); });
    // A bad terrain ends the load here: out then holds the waters read so far and is not a full
    // level.
    if (wants(LevelLoadMask::kTerrain) && !ReadTerrain(sections, checkFiles, out)) return false;
    if (wants(LevelLoadMask::kSoldiers)) ReadSoldiers(sections, out);
    if (wants(LevelLoadMask::kVehicles)) ReadVehicles(sections, out);
    if (wants(LevelLoadMask::kGeneric)) ReadGenericObjects(sections, checkFiles, out);
    if (wants(LevelLoadMask::kDroppedItems)) ReadDroppedItems(sections, out);
    if (wants(LevelLoadMask::kSpawns)) ReadSpawns(sections, out);
    // Goals and the sections after it are read whatever the mask says, as Waters is. With
    // kSoldiers left out, the goals' sides are checked against LevelFile's starting side count.
    ReadGoals(sections, out);
    sections.ReadCounted("Grasses", [&](Fields& f) { return ReadArea(f, true, &out->grasses); });
    sections.ReadCounted("Trees", [&](Fields& f) { return ReadArea(f, true, &out->trees); });
    ReadFlags(sections, out);
    sections.ReadCounted("ControlPoints", [&](Fields& f) { return ReadMarker(f, &out->controlPoints); });
    ReadProcedural(sections, out);
    // Done last, because it relies on the hits noted by the reads above.
    if (!HoldsAnyLevelSection(sections)) {
        reader.Problem("not a level file: it holds none of the level's sections");
        return false;
    }
    return true;
}
