// libFuzzer target: the level file reader. The input's first byte is the
// section mask, the rest is the file. Whatever it holds, what the reader
// hands the world must keep its promises: sides below the cap and below
// the side count where they must be, types inside the tables, at least one
// point per spawn record, model paths inside data\, finite coordinates
// within the battlefield's bounds.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/helpers/data_text.h"
#include "fuzz_file_support.h"
#include "world/level_file.h"
#include "world/unit_type_tables.h"
#include "world/world.h"

namespace {

// Tests each axis by itself. The isfinite test is needed because a NaN compares false with the
// bound and would pass; a coordinate exactly at the bound is accepted.
void CheckPoint(const Vector3& p) {
    for (float v : {p.x, p.y, p.z})
        if (!std::isfinite(v) || std::fabs(v) > kMaxLevelCoordinate) FuzzFail("a point off the battlefield");
}

void CheckFinite(float v) {
    if (!std::isfinite(v)) FuzzFail("a value that is not finite");
}

// The limit itself is out of range, so a limit of 0 refuses every side.
void CheckSide(int side, int limit) {
    if (side < 0 || side >= limit) FuzzFail("a side out of range");
}

// Soldiers come first because they settle the side count, which then serves as the limit for
// spawns and goals.
void Check(const LevelFile& l) {
    if (l.hasTerrain && !IsDataFilePath(l.terrain)) FuzzFail("a terrain outside data\\");
    int highest = -1;
    for (const LevelSoldier& s : l.soldiers) {
        CheckSide(s.side, kMaxSides);
        if (s.type < 0 || s.type >= SoldierTypeTable::Count()) FuzzFail("a soldier type outside the table");
        CheckPoint(s.position);
        CheckFinite(s.yaw);
        highest = std::max(highest, s.side);
    }
    // Soldiers on sides 0 and 2 need a count of 3, though side 1 is empty. Without soldiers,
    // highest stays -1 and the count must be 0, so any spawn or goal then fails.
    if (l.sideCount != highest + 1) FuzzFail("the side count is not one above the highest side");
    for (const LevelVehicle& v : l.vehicles) {
        if (v.type < 0 || v.type >= VehicleTypeTable::Count()) FuzzFail("a vehicle type outside the table");
        CheckPoint(v.position);
    }
    for (const LevelGeneric& g : l.generic) {
        if (!IsDataFilePath(g.model)) FuzzFail("a model outside data\\");
        CheckPoint(g.position);
        CheckFinite(g.yaw);
    }
    for (const LevelItem& i : l.items) {
        // The weapon kind is held to the table only for item type 0; other types may carry any
        // value.
        if (i.itemType == 0 && (i.weaponKind < 0 || i.weaponKind >= WeaponTypeTable::Count()))
            FuzzFail("a weapon kind outside the table");
        CheckPoint(i.position);
    }
    for (const LevelSpawn& s : l.spawns) {
        CheckSide(s.side, l.sideCount);
        if (s.points.empty()) FuzzFail("a spawn record without points");
        if (s.interval < 0.0f || s.count < 0) FuzzFail("a spawn value below 0");
        // Catches a NaN interval, which the comparison with 0 above lets through.
        CheckFinite(s.interval);
        for (const Vector3& p : s.points) CheckPoint(p);
    }
    for (const LevelGoal& g : l.goals) {
        CheckSide(g.side, l.sideCount);
        CheckPoint(g.position);
        // Written as a negated >= so that a NaN radius fails too.
        if (!(g.radius >= 0.0f) || g.minimum < 0) FuzzFail("a goal value out of range");
    }
    for (const auto* areas : {&l.waters, &l.grasses, &l.trees})
        for (const LevelArea& a : *areas)
            for (const Vector3& c : a.corners) CheckPoint(c);
    for (const auto* markers : {&l.flags, &l.controlPoints})
        for (const LevelMarker& m : *markers) {
            // Unlike spawns and goals, a marker may name a side that has no soldiers.
            CheckSide(m.side, kMaxSides);
            CheckPoint(m.position);
        }
    for (float v : {l.treeDensity, l.rockDensity, l.grassValue}) {
        CheckFinite(v);
        if (v < 0.0f) FuzzFail("a density below 0");
    }
}

// Gives the tables fixed sizes with default entries, so no data file has to be read first.
void FillTables() {
    g_SoldierTypes.assign(5, SoldierType{});
    g_WeaponTypes.assign(7, WeaponType{});
    g_GrenadeTypes.assign(1, GrenadeType{});
    g_VehicleTypes.assign(1, VehicleType{});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A static initialiser runs once per process, so later inputs reuse the same tables.
    static const bool ready = (SetDataProblemEcho(false), FillTables(), true);
    (void)ready;
    // Without a first byte there is no mask, and size - 1 below would wrap around.
    if (size == 0) return 0;
    const uint8_t mask = data[0];
    DataTextReader reader("level.txt", std::string(reinterpret_cast<const char*>(data + 1), size - 1));
    LevelFile level;
    if (ReadLevelFile(reader, mask, false, &level)) Check(level);
    ClearDataProblems();
    return 0;
}
