// Stand-in until the world subsystem lands: the loaders only check that
// their file can be opened; the tables stay empty.
#include "world/unit_type_tables.h"

#include <cstdio>
#include <vector>

#include "platform/files.h"

namespace {

bool CanOpen(const std::string& path) {
    FILE* file = OpenGameFile(path, "rb");
    if (!file) return false;
    std::fclose(file);
    return true;
}

std::vector<SoldierType> g_soldierTypes;

}  // namespace

bool SoldierTypeTable::Load(const std::string& path) { return CanOpen(path); }
SoldierType* SoldierTypeTable::Get(int index) { return &g_soldierTypes[static_cast<size_t>(index)]; }
int SoldierTypeTable::Count() { return static_cast<int>(g_soldierTypes.size()); }
bool WeaponTypeTable::Load(const std::string& path) { return CanOpen(path); }
bool GrenadeTypeTable::Load(const std::string& path) { return CanOpen(path); }
bool VehicleTypeTable::Load(const std::string& path) { return CanOpen(path); }
bool ProjectileTypeTable::Load(const std::string& path) { return CanOpen(path); }
