// libFuzzer target: the five unit-table readers. The input's first byte
// picks the table (soldiers, weapons, grenades, vehicles, projectiles), the
// rest is the file. Whatever the file holds, every row read must keep the
// limits the readers promise: counts bounded, paths inside data\, and no
// value that would break play (intervals, masses and speeds above 0, total
// ammunition not below the clip, one vehicle seat, finite numbers).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/helpers/data_text.h"
#include "fuzz_file_support.h"
#include "world/unit_type_tables.h"

namespace {

void CheckPath(const std::string& path) {
    if (!path.empty() && !IsDataFilePath(path)) FuzzFail("a path outside data\\");
}

void CheckFinite(float v) {
    if (!std::isfinite(v)) FuzzFail("a value that is not finite");
}

void CheckTables() {
    for (const SoldierType& s : g_SoldierTypes) {
        CheckPath(s.model);
        CheckFinite(s.health);
        CheckFinite(s.speed);
        CheckFinite(s.jumpHeight);
        if (s.health < 1.0f || s.speed < 0.0f || s.jumpHeight < 0.0f) FuzzFail("soldier value out of range");
    }
    for (const WeaponType& w : g_WeaponTypes) {
        CheckPath(w.icon);
        CheckPath(w.model);
        for (float v : {w.reloadTime, w.shotInterval, w.damage, w.mass, w.unused, w.muzzleSpeed}) CheckFinite(v);
        if (w.shotInterval < 0.01f || w.mass <= 0.0f || w.muzzleSpeed <= 0.0f) FuzzFail("weapon value breaks play");
        if (w.clipSize < 0 || w.totalAmmo < w.clipSize || w.maxReserve < 0) FuzzFail("weapon ammunition out of range");
    }
    for (const GrenadeType& g : g_GrenadeTypes) {
        CheckPath(g.icon);
        CheckPath(g.model);
        for (float v : {g.unused, g.damage, g.throwSpeed, g.fuseTime}) CheckFinite(v);
        if (g.initialCount < 0 || g.initialCount > 100 || g.maxCarried < 0) FuzzFail("grenade count out of range");
    }
    for (const VehicleType& v : g_VehicleTypes) {
        CheckPath(v.model);
        for (float p : v.params) CheckFinite(p);
        if (v.seatNames.size() != 1 || v.seatNames[0].empty()) FuzzFail("a vehicle without exactly one seat");
    }
    for (const ProjectileType& p : g_ProjectileTypes) {
        CheckPath(p.icon);
        CheckPath(p.model);
        for (float v : {p.mass, p.flameGrowth, p.acceleration, p.restitution, p.drag, p.gravityFactor}) CheckFinite(v);
        if (p.mass <= 0.0f || p.restitution < 0.0f || p.restitution > 1.0f || p.drag < 0.0f)
            FuzzFail("projectile value breaks play");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (SetDataProblemEcho(false), true);
    (void)quiet;
    if (size == 0) return 0;
    const int table = data[0] % 5;
    FuzzWriteFile("table.txt", data + 1, size - 1);
    const std::string path = FuzzGamePath("table.txt");
    SoldierTypeTable::Clear();
    WeaponTypeTable::Clear();
    GrenadeTypeTable::Clear();
    VehicleTypeTable::Clear();
    ProjectileTypeTable::Clear();
    bool loaded = false;
    switch (table) {
        case 0: loaded = SoldierTypeTable::Load(path); break;
        case 1: loaded = WeaponTypeTable::Load(path); break;
        case 2: loaded = GrenadeTypeTable::Load(path); break;
        case 3: loaded = VehicleTypeTable::Load(path); break;
        default: loaded = ProjectileTypeTable::Load(path); break;
    }
    if (!loaded) FuzzFail("the written table did not open");
    const int rows = SoldierTypeTable::Count() + WeaponTypeTable::Count() + GrenadeTypeTable::Count() +
                     VehicleTypeTable::Count() + ProjectileTypeTable::Count();
    if (rows > kMaxTypeRows) FuzzFail("more rows than the limit");
    CheckTables();
    // Lookups outside the table find nothing.
    if (SoldierTypeTable::Get(-1) || WeaponTypeTable::Get(rows) || ProjectileTypeTable::Get(1 << 30))
        FuzzFail("a row outside the table");
    return 0;
}
