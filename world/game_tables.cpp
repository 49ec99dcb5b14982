/*
 * Fills and empties the shared unit type tables and the animation list from fixed paths, relative
 * to the working directory. Clearing unloads the animations before emptying the list that names
 * them.
 */
#include "world/game_tables.h"

#include "world/animation_registry.h"
#include "world/unit_type_tables.h"

void LoadGameTables() {
    SoldierTypeTable::Load("data\\stats\\soldiers.txt");
    WeaponTypeTable::Load("data\\stats\\weapons.txt");
    GrenadeTypeTable::Load("data\\stats\\grenades.txt");
    VehicleTypeTable::Load("data\\stats\\vehicles.txt");
    ProjectileTypeTable::Load("data\\stats\\projectiles.txt");
    AnimationRegistry::LoadList();
}

void ClearGameTables() {
    AnimationRegistry::UnloadAll();
    AnimationRegistry::ClearList();
    SoldierTypeTable::Clear();
    WeaponTypeTable::Clear();
    GrenadeTypeTable::Clear();
    VehicleTypeTable::Clear();
    ProjectileTypeTable::Clear();
}
