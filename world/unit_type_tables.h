#pragma once
// The unit type tables read from data\stats at start-up. Each Load reads
// the tab-separated file at the game path and returns false, leaving the
// table empty, when the file cannot be opened.
#include <string>

// One row of the soldier type table; the name comes first.
struct SoldierType {
    std::string name;
};

class SoldierTypeTable {
public:
    static bool Load(const std::string& path);
    // The row at index, with no range check: 0 <= index < Count().
    static SoldierType* Get(int index);
    // Rows loaded.
    static int Count();
};

class WeaponTypeTable {
public:
    static bool Load(const std::string& path);
};

class GrenadeTypeTable {
public:
    static bool Load(const std::string& path);
};

class VehicleTypeTable {
public:
    static bool Load(const std::string& path);
};

class ProjectileTypeTable {
public:
    static bool Load(const std::string& path);
};
