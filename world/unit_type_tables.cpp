/*
 * Turns five text tables of soldier, weapon, grenade, vehicle and projectile types into vectors of
 * records that are looked up by row index. Each Load runs LoadTable, which reads the row count,
 * skips the heading and hands each split row to a reader; the reader walks a list of columns
 * saying which member a field fills and what range it may have. Bad data is reported and replaced,
 * so Load fails only when the file cannot be opened. Load adds to its vector without emptying it,
 * so loading afresh needs Clear first.
 */
#include "world/unit_type_tables.h"

#include <algorithm>
#include <cstdio>

#include "core/helpers/data_text.h"
#include "core/sys/string_utils.h"
#include "gfx/rich_text.h"

// Get returns pointers into these vectors. A later Load may move the rows and Clear removes them,
// so such a pointer must not be kept across either.
std::vector<SoldierType> g_SoldierTypes;
std::vector<WeaponType> g_WeaponTypes;
std::vector<GrenadeType> g_GrenadeTypes;
std::vector<VehicleType> g_VehicleTypes;
std::vector<ProjectileType> g_ProjectileTypes;

namespace {

const char kTab[] = "\t";
// Vehicle rows also split at commas and brackets, so that a group of reals written as (1,2,3,4)
// falls into separate fields.
const char kVehicleSeparators[] = "\t,()";

// One column of a table: what it is read into and, for numbers, the range
// a value must lie in. Values outside are clamped with a message: each
// range keeps out a value that would silently break play (a weapon that
// fires forever within one frame, a drag divided by a zero mass, ...).
template <typename Record>
struct Column {
    // The builders below set exactly one of text, integer and real, and the readers pick the
    // conversion by which of them is not null. The limits are doubles, which hold each 32-bit int
    // exactly.
    const char* name;
    std::string Record::*text = nullptr;
    const char* prefix = nullptr;  // path columns: the folder glued in front
    bool iconOrNone = false;       // a field starting with '0' means no file
    int Record::*integer = nullptr;
    float Record::*real = nullptr;
    double min = 0.0, max = 0.0;
    bool ranged = false;
};

template <typename R>
Column<R> Text(const char* name, std::string R::*field) {
    Column<R> c{name};
    c.text = field;
    return c;
}

template <typename R>
Column<R> Path(const char* name, std::string R::*field, const char* prefix, bool iconOrNone = false) {
    Column<R> c{name};
    c.text = field;
    c.prefix = prefix;
    c.iconOrNone = iconOrNone;
    return c;
}

template <typename R>
Column<R> Int(const char* name, int R::*field, int min, int max) {
    Column<R> c{name};
    c.integer = field;
    c.min = min;
    c.max = max;
    c.ranged = true;
    return c;
}

// Leaves ranged false, so the value is stored as read, unless it does not fit an int; then
// ReadNumber stores 0.
template <typename R>
Column<R> UnusedInt(const char* name, int R::*field) {
    Column<R> c{name};
    c.integer = field;
    return c;
}

template <typename R>
Column<R> Real(const char* name, float R::*field, double min, double max) {
    Column<R> c{name};
    c.real = field;
    c.min = min;
    c.max = max;
    c.ranged = true;
    return c;
}

template <typename R>
Column<R> UnusedReal(const char* name, float R::*field) {
    Column<R> c{name};
    c.real = field;
    return c;
}

std::string Number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.10g", v);
    return text;
}

// The table being read: file, row and the reporting of its problems.
struct RowContext {
    DataTextReader* in;
    int row;  // 0-based index of the record
    void Problem(const std::string& column, const std::string& message) const {
        in->Problem("row " + std::to_string(row) + ", " + column + ": " + message);
    }
};

std::string ReadPathField(const RowContext& ctx, const char* column, const std::string& field, const char* prefix,
                          bool iconOrNone) {
    // Only columns marked iconOrNone treat a leading 0 as no file. The test looks at the first
    // character alone, so "0.png" would also count as none.
    if (iconOrNone && !field.empty() && field[0] == '0') return std::string();
    if (field.empty()) return std::string();
    const std::string path = prefix + field;
    if (!IsDataFilePath(path)) {
        ctx.Problem(column, "\"" + field + "\" is not a file name inside " + prefix + "; no file used");
        return std::string();
    }
    // A missing file is only reported. The path is still returned, unlike the rejected name above,
    // which gives an empty one.
    if (!DataFileExists(path)) ctx.Problem(column, path + " does not exist");
    return path;
}

// The value goes through double for both kinds, so one range check serves ints and floats. A
// missing or unreadable field counts as 0 and is then clamped like any other: a shot interval that
// is absent becomes 0.01, with a message.
template <typename R>
void ReadNumber(const RowContext& ctx, const Column<R>& c, const std::string* field, R* record) {
    double value = 0.0;
    if (field) {
        bool ok;
        if (c.integer) {
            long long v = 0;
            ok = ParseLeadingInt(*field, &v);
            value = static_cast<double>(v);
        } else {
            float v = 0.0f;
            ok = ParseLeadingFloat(*field, &v);
            value = v;
        }
        if (!ok) ctx.Problem(c.name, "\"" + *field + "\" is not a number; 0 used");
    }
    if (c.ranged && (value < c.min || value > c.max)) {
        const double clamped = std::min(std::max(value, c.min), c.max);
        ctx.Problem(c.name, Number(value) + " is outside " + Number(c.min) + " to " + Number(c.max) + "; " +
                                Number(clamped) + " used");
        value = clamped;
    } else if (c.integer && (value < -2147483647.0 || value > 2147483647.0)) {
        value = 0.0;  // an unused column: no range, but it must fit
    }
    if (c.integer) record->*c.integer = static_cast<int>(value);
    if (c.real) record->*c.real = static_cast<float>(value);
}

// Fills the record from the fields in column order; returns how many fields
// the columns took. Missing fields read as empty or 0, with one message.
template <typename R>
size_t FillRecord(const RowContext& ctx, const std::vector<std::string>& fields, const std::vector<Column<R>>& columns,
                  R* record) {
    if (fields.size() < columns.size())
        ctx.Problem(columns[fields.size()].name,
                    "the row has " + std::to_string(fields.size()) + " of its " + std::to_string(columns.size()) +
                        " fields; the missing ones read as empty or 0");
    for (size_t i = 0; i < columns.size(); ++i) {
        const Column<R>& c = columns[i];
        const std::string* field = i < fields.size() ? &fields[i] : nullptr;
        if (c.text) {
            const std::string text = field ? *field : std::string();
            record->*c.text = c.prefix ? ReadPathField(ctx, c.name, text, c.prefix, c.iconOrNone) : text;
        } else {
            ReadNumber(ctx, c, field, record);
        }
    }
    // ReadVehicleRow goes on from this index; a short row gives its own length, so the index does
    // not pass the end.
    return std::min(fields.size(), columns.size());
}

// The common layout. readRow turns one row's fields into a record.
template <typename R, typename ReadRow>
bool LoadTable(const std::string& path, const char* separators, int neededRows, const char* what,
               std::vector<R>& table, ReadRow readRow) {
    // Expected layout: a first line with the row count in its second field, a heading line, then
    // the rows.
    DataTextReader in;
    // False means only that the file did not open. Other trouble is reported and the load still
    // returns true, even with fewer rows or none.
    if (!in.Open(path)) return false;
    std::string line;
    std::vector<std::string> fields;
    long long count = 0;
    if (!in.ReadLine(&line)) {
        in.Problem("the file is empty; no rows read");
        return true;
    }
    SplitString(line, fields, separators);
    if (fields.size() < 2 || !ParseLeadingInt(fields[1], &count)) {
        in.Problem("the first line gives no row count; no rows read");
        count = 0;
    } else if (count < 0) {
        in.Problem("row count " + std::to_string(count) + " is negative; no rows read");
        count = 0;
    } else if (count > kMaxTypeRows) {
        in.Problem("row count " + std::to_string(count) + " is more than " + std::to_string(kMaxTypeRows) +
                   "; the first " + std::to_string(kMaxTypeRows) + " rows read");
        count = kMaxTypeRows;
    }
    // The heading is read and thrown away; its names are not compared with the columns, which go
    // by position alone.
    if (count > 0 && !in.ReadLine(&line)) in.Problem("the file ends before its heading line");
    for (int row = 0; row < count; ++row) {
        if (!in.ReadLine(&line)) {
            in.Problem("the file holds " + std::to_string(row) + " of its " + std::to_string(count) + " rows");
            break;
        }
        if (line.size() > kMaxTypeRowChars) {
            in.Problem("row " + std::to_string(row) + " is longer than " + std::to_string(kMaxTypeRowChars) +
                       " characters; the rest is ignored");
            line.resize(kMaxTypeRowChars);
        }
        SplitString(line, fields, separators);
        R record;
        readRow(RowContext{&in, row}, fields, &record);
        table.push_back(record);
    }
    // Counts the whole table, including rows from an earlier load. Too few is only reported, so
    // code that looks up a row must still expect a null pointer from Get.
    if (static_cast<int>(table.size()) < neededRows)
        ReportDataProblem(path + ": " + std::to_string(table.size()) + " rows; the game uses " +
                          std::to_string(neededRows) + " " + what);
    return true;
}

template <typename R>
R* RowAt(std::vector<R>& table, int index) {
    // Negative indexes are turned away before the cast to size_t, and the null pointer tells the
    // caller there is no such row.
    if (index < 0 || index >= static_cast<int>(table.size())) return nullptr;
    return &table[static_cast<size_t>(index)];
}

const std::vector<Column<SoldierType>>& SoldierColumns() {
    using S = SoldierType;
    // The list must follow the order of the fields in the file. It is built on the first call and
    // shared by the later ones, so the returned reference stays valid.
    static const std::vector<Column<S>> columns = {
        Text("name", &S::name),
        Path("model", &S::model, "data\\models\\characters\\"),
        UnusedInt("integer", &S::unused),
        Real("health", &S::health, 1.0, 100000.0),
        Real("speed", &S::speed, 0.0, 100.0),
        Real("jump height", &S::jumpHeight, 0.0, 100.0),
    };
    return columns;
}

// These limits look at one field at a time; that the total covers the clip is seen to in
// WeaponTypeTable::Load, after the row is read.
const std::vector<Column<WeaponType>>& WeaponColumns() {
    using W = WeaponType;
    static const std::vector<Column<W>> columns = {
        Text("name", &W::name),
        Path("icon", &W::icon, "data\\ui\\"),
        Path("model", &W::model, "data\\models\\weapons\\"),
        Int("clip size", &W::clipSize, 0, 100000),
        Int("total ammunition", &W::totalAmmo, 0, 1000000),
        Int("maximum reserve", &W::maxReserve, 0, 1000000),
        Real("reload time", &W::reloadTime, 0.0, 60.0),
        // 0 or less would fire without end within one frame.
        Real("shot interval", &W::shotInterval, 0.01, 60.0),
        Real("damage", &W::damage, 0.0, 100000.0),
        Real("mass", &W::mass, 0.01, 100000.0),
        UnusedReal("unnamed", &W::unused),
        // A projectile's direction is its velocity divided by its speed.
        Real("muzzle speed", &W::muzzleSpeed, 0.1, 10000.0),
    };
    return columns;
}

// The initial count is not compared with the maximum carried: a soldier given 5 with a maximum of
// 3 keeps the 5, and CanPickUpGrenade refuses more until he holds fewer than 3.
const std::vector<Column<GrenadeType>>& GrenadeColumns() {
    using G = GrenadeType;
    static const std::vector<Column<G>> columns = {
        Text("name", &G::name),
        Path("icon", &G::icon, "data\\ui\\"),
        Path("model", &G::model, "data\\models\\projectiles\\"),
        // Every soldier's set-up creates this many grenade objects.
        Int("initial count", &G::initialCount, 0, 100),
        Int("maximum carried", &G::maxCarried, 0, 100),
        UnusedReal("unnamed", &G::unused),
        Real("damage", &G::damage, 0.0, 100000.0),
        Real("throw speed", &G::throwSpeed, 0.0, 1000.0),
        Real("fuse time", &G::fuseTime, 0.0, 60.0),
    };
    return columns;
}

const std::vector<Column<VehicleType>>& VehicleColumns() {
    using V = VehicleType;
    // Only the fixed start of the row. The four reals, the seat count and the names after them are
    // read by ReadVehicleRow.
    static const std::vector<Column<V>> columns = {
        Text("name", &V::name),
        Path("model", &V::model, "data\\models\\vehicles\\"),
    };
    return columns;
}

const std::vector<Column<ProjectileType>>& ProjectileColumns() {
    using P = ProjectileType;
    static const std::vector<Column<P>> columns = {
        Text("name", &P::name),
        Path("icon", &P::icon, "data\\ui\\", /*iconOrNone=*/true),
        Path("model", &P::model, "data\\models\\projectiles\\"),
        // The drag force is divided by it.
        Real("mass", &P::mass, 0.01, 100000.0),
        Real("flame growth", &P::flameGrowth, 0.0, 100.0),
        Real("acceleration", &P::acceleration, -10000.0, 10000.0),
        // Above 1 every bounce would add speed.
        Real("restitution", &P::restitution, 0.0, 1.0),
        // Below 0 drag would speed a projectile up without bound.
        Real("drag", &P::drag, 0.0, 100.0),
        Real("gravity factor", &P::gravityFactor, -100.0, 100.0),
    };
    return columns;
}

// In a full row, fields 0 and 1 are name and model, 2 to 5 the four reals, 6 the seat count and 7
// the first seat name; next walks along these positions. Each early return leaves one seat named
// "Driver", so a vehicle that was read has exactly one seat.
void ReadVehicleRow(const RowContext& ctx, const std::vector<std::string>& fields, VehicleType* v) {
    const std::vector<Column<VehicleType>>& columns = VehicleColumns();
    size_t next = FillRecord(ctx, fields, columns, v);
    for (int k = 0; k < 4; ++k, ++next) {
        // A row that stops here also fails the seat count test below, so it gives two messages:
        // with 4 fields, two reals are read, next stays at 4 and the count is missing as well.
        if (next >= fields.size()) {
            ctx.Problem("parameters", "the row ends before its four reals; 0 used");
            break;
        }
        if (!ParseLeadingFloat(fields[next], &v->params[k]))
            ctx.Problem("parameters", "\"" + fields[next] + "\" is not a number; 0 used");
    }
    long long count = 0;
    if (next >= fields.size() || !ParseLeadingInt(fields[next], &count)) {
        ctx.Problem("name count", "missing or not a number; one seat, \"Driver\"");
        v->seatNames.assign(1, "Driver");
        return;
    }
    ++next;
    // The smaller of the two is subtracted so the unsigned result cannot wrap; 7 fields with next
    // at 7 give 0.
    const size_t present = fields.size() - std::min(next, fields.size());
    // A soldier takes the last free seat and every seat stays free, so with
    // a second seat every soldier would board as a passenger, who can
    // neither drive nor get out. Only the driver's seat is kept.
    if (count < 1) {
        ctx.Problem("name count", std::to_string(count) + " seats; one seat, \"Driver\", used");
        v->seatNames.assign(1, "Driver");
        return;
    }
    if (count > 1)
        ctx.Problem("name count", std::to_string(count) + " seats; only the first, the driver's, is kept");
    if (present == 0) {
        ctx.Problem("names", "no seat name follows the count; \"Driver\" used");
        v->seatNames.assign(1, "Driver");
        return;
    }
    v->seatNames.assign(1, fields[next]);
}

template <typename R>
void ReadPlainRow(const RowContext& ctx, const std::vector<std::string>& fields, R* record,
                  const std::vector<Column<R>>& columns) {
    // The number of fields used is not needed here, so extra fields at the end of a row are
    // ignored without a message.
    FillRecord(ctx, fields, columns, record);
}

// The rich text's %u names; the table's Get has no range check of its own.
bool SoldierTypeName(int index, std::string* name) {
    if (index < 0 || index >= SoldierTypeTable::Count()) return false;
    const SoldierType* type = SoldierTypeTable::Get(index);
    if (!type) return false;
    *name = type->name;
    return true;
}

}  // namespace

bool SoldierTypeTable::Load(const std::string& path) {
    // Registered before the load and kept even if the file does not open. The lookup reads the
    // table when it is called, so until rows exist it answers false.
    SetRichTextSoldierTypeNames(&SoldierTypeName);
    return LoadTable(path, kTab, 5, "soldier types", g_SoldierTypes,
                     [](const RowContext& ctx, const std::vector<std::string>& f, SoldierType* s) {
                         ReadPlainRow(ctx, f, s, SoldierColumns());
                     });
}
SoldierType* SoldierTypeTable::Get(int index) { return RowAt(g_SoldierTypes, index); }
int SoldierTypeTable::Count() { return static_cast<int>(g_SoldierTypes.size()); }
void SoldierTypeTable::Clear() { g_SoldierTypes.clear(); }

bool WeaponTypeTable::Load(const std::string& path) {
    return LoadTable(path, kTab, kWeaponKindCount, "weapon kinds", g_WeaponTypes,
                     [](const RowContext& ctx, const std::vector<std::string>& f, WeaponType* w) {
                         ReadPlainRow(ctx, f, w, WeaponColumns());
                         // The reserve of a new weapon is total - clip, in
                         // unsigned arithmetic: below the clip it would wrap.
                         if (w->totalAmmo < w->clipSize) {
                             ctx.Problem("total ammunition", std::to_string(w->totalAmmo) +
                                                                 " is below the clip size; " +
                                                                 std::to_string(w->clipSize) + " used");
                             // With a clip of 30 and a total of 20 the total becomes 30, which
                             // leaves a reserve of 0. The largest clip, 100000, lies below the
                             // largest total, so the raised value keeps to its own range.
                             w->totalAmmo = w->clipSize;
                         }
                     });
}
WeaponType* WeaponTypeTable::Get(int index) { return RowAt(g_WeaponTypes, index); }
int WeaponTypeTable::Count() { return static_cast<int>(g_WeaponTypes.size()); }
void WeaponTypeTable::Clear() { g_WeaponTypes.clear(); }

bool GrenadeTypeTable::Load(const std::string& path) {
    // One row is enough for the soldier's weapon code, which looks up grenade type 0 throughout.
    return LoadTable(path, kTab, 1, "grenade type", g_GrenadeTypes,
                     [](const RowContext& ctx, const std::vector<std::string>& f, GrenadeType* g) {
                         ReadPlainRow(ctx, f, g, GrenadeColumns());
                     });
}
GrenadeType* GrenadeTypeTable::Get(int index) { return RowAt(g_GrenadeTypes, index); }
int GrenadeTypeTable::Count() { return static_cast<int>(g_GrenadeTypes.size()); }
void GrenadeTypeTable::Clear() { g_GrenadeTypes.clear(); }

bool VehicleTypeTable::Load(const std::string& path) {
    // ReadVehicleRow is passed directly because a vehicle row ends in a part of varying length
    // that a column list cannot describe.
    return LoadTable(path, kVehicleSeparators, 1, "vehicle type", g_VehicleTypes, ReadVehicleRow);
}
VehicleType* VehicleTypeTable::Get(int index) { return RowAt(g_VehicleTypes, index); }
int VehicleTypeTable::Count() { return static_cast<int>(g_VehicleTypes.size()); }
void VehicleTypeTable::Clear() { g_VehicleTypes.clear(); }

bool ProjectileTypeTable::Load(const std::string& path) {
    return LoadTable(path, kTab, kProjectileKindCount, "projectile types", g_ProjectileTypes,
                     [](const RowContext& ctx, const std::vector<std::string>& f, ProjectileType* p) {
                         ReadPlainRow(ctx, f, p, ProjectileColumns());
                     });
}
ProjectileType* ProjectileTypeTable::Get(int index) { return RowAt(g_ProjectileTypes, index); }
int ProjectileTypeTable::Count() { return static_cast<int>(g_ProjectileTypes.size()); }
void ProjectileTypeTable::Clear() { g_ProjectileTypes.clear(); }

// An index without a row and a type whose icon is marked as none both give an empty string, so one
// test for empty covers both cases.
std::string ProjectileTypeTable::GetIconPath(int type) {
    const ProjectileType* p = Get(type);
    return p ? p->icon : std::string();
}
