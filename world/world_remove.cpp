// Taking a soldier or a vehicle out of a running world: everything that
// still points at it lets go first.
#include <algorithm>
#include <string>

#include "core/helpers/data_text.h"
#include "core/helpers/erase_one.h"
#include "world/game_camera.h"
#include "world/grenade.h"
#include "world/soldier.h"
#include "world/vehicle.h"
#include "world/weapon.h"
#include "world/world.h"

void World::RemoveSoldier(Soldier* soldier) {
    if (!soldier) return;
    {
        ScopedLock hold(lock);
        if (std::find(soldiers.begin(), soldiers.end(), soldier) == soldiers.end()) {
            ReportDataProblem("world: soldier to remove is not in the world");
            return;
        }
        // A driver's jeep is left free and without his controls held.
        if (soldier->vehicleMode == kDriving && soldier->nearbyVehicle) soldier->nearbyVehicle->ClearControls();

        // What the drop puts on the ground goes at once.
        const std::vector<Weapon*> carriedWeapons = soldier->weapons;
        const std::vector<Grenade*> carriedGrenades = soldier->grenades;
        std::vector<LooseBodyPart*> spares;
        for (LooseBodyPart* part : soldier->spareParts)
            if (part) spares.push_back(part);
        soldier->DropAll();
        for (Weapon* weapon : carriedWeapons) DeleteWeapon(weapon);
        for (Grenade* grenade : carriedGrenades) DeleteGrenade(grenade);
        for (LooseBodyPart* part : spares) DeleteLooseBodyPart(part);

        if (GetLocalPlayer() == soldier) SetLocalPlayer(nullptr);
        if (g_GameCamera.pointed == soldier) g_GameCamera.pointed = nullptr;
        if (bots) {
            bots->RemoveFromSideList(soldier);
            bots->ForgetSoldier(soldier);
        }
        projectiles.ForgetOwner(soldier);
        // The bots' own lists hold him only once the level has set them up.
        if (bots) bots->ForgetTarget(soldier, soldiers);
        for (Soldier* other : soldiers) {
            if (other->supportSoldier == soldier) {
                other->supportSoldier = nullptr;
                other->motion.onSoldier = 0;
            }
        }
        for (SpawnRecord* spawn : spawns)
            spawn->pending.remove_if([soldier](const PendingSpawn& p) { return p.soldier == soldier; });
        // The side list the bots keep is the world's; a soldier whose side
        // changed behind their back is looked for in every list.
        for (std::vector<Soldier*>& list : sides) EraseOne(list, soldier);
        EraseOne(soldiers, soldier);
        particles.LetGoOfNodes(soldier->model.GetRootNode());
        delete soldier;
        MarkChanged(kChangedSoldiers);
    }
    // The pools held the freed nodes; rebuilt before the next draw, with no
    // lock held (the pool thread takes the pool lock, then the world's).
    RebuildPoolNow(kChangedSoldiers | kChangedWeapons | kChangedGrenades);
}

void World::ForgetVehicle(Vehicle* vehicle) {
    ScopedLock hold(lock);
    for (Soldier* soldier : soldiers) {
        if (soldier->nearbyVehicle == vehicle) {
            // A driver or passenger is put back on his feet where he sat.
            if (soldier->vehicleMode != kOnFoot && soldier->vehicleMode != kNotSetUp) {
                soldier->vehicleMode = kOnFoot;
                soldier->animation.StopAll();
            }
            soldier->nearbyVehicle = nullptr;
        }
        if (soldier->supportVehicle == vehicle) {
            soldier->supportVehicle = nullptr;
            soldier->motion.onVehicle = 0;
        }
    }
    if (bots) bots->ForgetVehicle(vehicle, soldiers);
}
