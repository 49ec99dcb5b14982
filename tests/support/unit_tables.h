#pragma once
// The game's unit tables and the animation list, loaded from the working
// folder's data\stats and data\animations as the game's start-up loads them,
// for tests that put soldiers, weapons and vehicles in a world.
#include "world/animation_registry.h"
#include "world/unit_type_tables.h"

inline bool LoadUnitTables() {
    return SoldierTypeTable::Load("data\\stats\\soldiers.txt") && WeaponTypeTable::Load("data\\stats\\weapons.txt") &&
           GrenadeTypeTable::Load("data\\stats\\grenades.txt") &&
           VehicleTypeTable::Load("data\\stats\\vehicles.txt") &&
           ProjectileTypeTable::Load("data\\stats\\projectiles.txt") && AnimationRegistry::LoadList();
}
