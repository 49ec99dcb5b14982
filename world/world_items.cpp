// The world's weapons and grenades: creation, the ground lists, deletion
// and the lying step.

#include "core/debug/debug_pane.h"
#include "core/helpers/erase_one.h"
#include "world/grenade.h"
#include "world/unit_type_tables.h"
#include "world/weapon.h"
#include "world/world.h"

// Creates weapons and grenades, moves them on and off the ground lists and frees them. The weapons
// and grenades vectors own the objects; groundWeapons, groundGrenades and flags only borrow
// pointers to them, so an item leaves those lists before it is freed. UpdateDroppedItems calls the
// delete methods with the world lock already held, so the lock has to let the same thread in
// again.
Weapon* World::CreateWeapon(int kind, int inWorld) {
    ScopedLock hold(lock);
    Weapon* weapon = new Weapon(this, kind, inWorld);
    weapons.push_back(weapon);
    if (kind == kWeaponFlag) flags.push_back(weapon);
    MarkChanged(kChangedWeapons);
    return weapon;
}

Grenade* World::CreateGrenade() {
    ScopedLock hold(lock);
    Grenade* grenade = new Grenade(this, 0, 0);
    grenades.push_back(grenade);
    MarkChanged(kChangedGrenades);
    return grenade;
}

// Nothing checks for a weapon already listed: added twice, it would be updated twice in each step.
void World::AddDroppedWeapon(Weapon* weapon) {
    ScopedLock hold(lock);
    weapon->SetInWorld(true);
    groundWeapons.push_back(weapon);
}

void World::AddDroppedGrenade(Grenade* grenade) {
    ScopedLock hold(lock);
    grenade->SetInWorld(true);
    groundGrenades.push_back(grenade);
}

// Changes only the ground list: the pointer comes back whether or not it was listed, and weapons
// still owns the object.
Weapon* World::TakeDroppedWeapon(Weapon* weapon) {
    ScopedLock hold(lock);
    EraseOne(groundWeapons, weapon);
    return weapon;
}

Grenade* World::TakeDroppedGrenade(Grenade* grenade) {
    ScopedLock hold(lock);
    EraseOne(groundGrenades, grenade);
    return grenade;
}

void World::DeleteWeapon(Weapon* weapon) {
    ScopedLock hold(lock);
    EraseOne(groundWeapons, weapon);
    EraseOne(flags, weapon);
    // Only a weapon the world owns is freed; a stale pointer is left alone.
    if (EraseOne(weapons, weapon)) {
        // The root node is fetched from the model, so this has to come before the delete.
        particles.LetGoOfNodes(weapon->model.GetRootNode());
        delete weapon;
    }
    MarkChanged(kChangedWeapons);
}

void World::DeleteGrenade(Grenade* grenade) {
    ScopedLock hold(lock);
    EraseOne(groundGrenades, grenade);
    if (EraseOne(grenades, grenade)) {
        particles.LetGoOfNodes(grenade->model.GetRootNode());
        delete grenade;
    }
    MarkChanged(kChangedGrenades);
}

// The ground and flag lists borrow from the owning lists, so they are cleared without a second
// delete.
void World::DestroyItems() {
    ScopedLock hold(lock);
    for (Grenade* grenade : grenades) delete grenade;
    grenades.clear();
    for (Weapon* weapon : weapons) delete weapon;
    weapons.clear();
    groundGrenades.clear();
    groundWeapons.clear();
    flags.clear();
}

void World::UpdateDroppedItems(float g) {
    {
        ScopedLock hold(lock);
        // DeleteWeapon erases from the list being walked, which would break the loop's iterators,
        // so fallen weapons are collected first.
        std::vector<Weapon*> fallen;
        for (Weapon* weapon : groundWeapons) {
            if (weapon->GetPosition()->z < kWorldFloor)
                fallen.push_back(weapon);
            else
                weapon->Update(g);
        }
        // Taken before the deletions, so the count still includes weapons that fell in this step.
        const int count = static_cast<int>(groundWeapons.size());
        DebugPane::SetHookInt(count, "droppedweaponcount");
        for (Weapon* weapon : fallen) DeleteWeapon(weapon);
    }
    {
        ScopedLock hold(lock);
        std::vector<Grenade*> fallen;
        for (Grenade* grenade : groundGrenades) {
            if (grenade->GetPosition()->z < kWorldFloor)
                fallen.push_back(grenade);
            else
                grenade->UpdateModel();
        }
        const int count = static_cast<int>(groundGrenades.size());
        DebugPane::SetHookInt(count, "droppedgrenadecount");
        for (Grenade* grenade : fallen) DeleteGrenade(grenade);
    }
}
