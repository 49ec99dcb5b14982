// What a soldier drops when it dies and what it collects by touch:
// ammunition, weapons to take on request, grenades and loose body parts.
#include <algorithm>
#include <cmath>

#include "core/math/random.h"
#include "core/math/vector.h"
#include "gfx/models/model_node.h"
#include "world/grenade.h"
#include "world/soldier.h"
#include "world/soldier_links.h"
#include "world/unit_type_tables.h"
#include "world/weapon.h"
#include "world/world.h"

namespace {

constexpr float kDropBurnTime = 3.0f;
constexpr float kVehicleReach = 3.0f;

// One scatter offset: three differences of random units, each reduced
// modulo the radius.
Vector3 ScatterOffset(float radius) {
    float c[3];
    for (float& v : c) {
        // The difference lies between -1 and 1, and fmod keeps its sign: with radius 0.5, 0.8
        // becomes 0.3 and -0.8 becomes -0.3. A radius above 1 changes nothing.
        v = RandomUnit() - RandomUnit();
        v = std::fmod(v, radius);
    }
    return Vector3{c[0], c[1], c[2]};
}

}  // namespace

// Hands everything carried over to the world at death. The lists here hold plain pointers, so
// clearing them frees nothing.
void Soldier::DropAll() {
    if (!world) return;
    ScopedLock hold(world->lock);
    const Vector3 o{motion.position.x, motion.position.y, motion.position.z + 1.0f};
    const Vector3 v = motion.walkDirection;
    const Vector3 m = collision.sphereCentre;
    // Without a collision sphere the radius would divide by zero: items then
    // scatter within a unit and fly out at unit speed.
    const float radius = collision.sphereRadius > 0.0f ? collision.sphereRadius : 1.0f;
    // Items fly away from the sphere's centre, faster the further out they start, plus the walk
    // velocity; upwards a fixed 1 replaces the walk. With centre (0, 0, 1), radius 2 and walk (3,
    // 0, 0), an item at (1, 0, 2) leaves at (3.5, 0, 1.5).
    auto place = [&](const Vector3& p, Vector3* velocity) {
        *velocity = Vector3{(p.x - m.x) / radius + v.x, (p.y - m.y) / radius + v.y, (p.z - m.z) / radius + 1.0f};
    };
    auto scattered = [&]() {
        const Vector3 r = ScatterOffset(radius);
        return Vector3{o.x + r.x, o.y + r.y, o.z + r.z};
    };
    Weapon* current = GetCurrentWeapon();
    for (Weapon* weapon : weapons) {
        weapon->SetInWorld(true);
        Vector3 p;
        // The weapon in hand falls from where its model is; the others have no visible place and
        // are scattered.
        if (weapon == current && weapon->HasModel()) {
            weapon->PlaceBodyAtModel();
            p = weapon->body.position;
        } else {
            p = scattered();
        }
        weapon->SetPosition(&p);
        Vector3 velocity;
        place(p, &velocity);
        weapon->SetVelocity(&velocity);
        world->AddDroppedWeapon(weapon);
    }
    weapons.clear();
    currentWeapon = 0;
    for (Grenade* grenade : grenades) {
        grenade->SetInWorld(true);
        const Vector3 p = scattered();
        grenade->SetPosition(&p);
        Vector3 velocity;
        place(p, &velocity);
        grenade->SetVelocity(&velocity);
        world->AddDroppedGrenade(grenade);
    }
    grenades.clear();
    // Taken by reference so that each slot is emptied as its part goes.
    for (LooseBodyPart*& part : spareParts) {
        if (!part) continue;
        part->body.position = scattered();
        place(part->body.position, &part->body.velocity);
        world->DropLooseBodyPart(part, part->soldierType, kDropBurnTime);
        part = nullptr;
    }
    world->MarkChanged(kChangedWeapons);
    world->MarkChanged(kChangedGrenades);
}

void Soldier::TouchStep() {
    if (!world) return;
    ScopedLock hold(world->lock);
    // These describe the current step only and are rebuilt on each call, so a weapon he has walked
    // away from is no longer on offer.
    pendingWeapon = nullptr;
    ammoPickups.clear();
    partPickups.clear();
    // What he touches is gathered first: taking a piece changes the ground
    // list that the query's indices point into.
    const std::vector<TouchedItem> touched = GatherTouchedItems();

    std::vector<LooseBodyPart*> attached, spared;
    std::vector<Grenade*> taken;
    // Means nothing until pendingWeapon is set, which is why the test below looks at that first.
    float nearestWeapon = 0.0f;
    const GrenadeType* grenadeRow = GrenadeTypeTable::Get(0);
    for (const TouchedItem& item : touched) {
        if (Weapon* lying = item.weapon) {
            Weapon* same = nullptr;
            for (Weapon* carried : weapons)
                if (carried->kind == lying->kind) same = carried;
            // A weapon of a kind he already carries is never offered; it only gives up reserve
            // ammunition and stays on the ground.
            if (same) {
                const unsigned offered = lying->GetReserveAmmo(false);
                const unsigned added = same->AddReserve(offered);
                // Only what was accepted is taken: if 30 lie there and 12 fit, 18 remain. The min
                // keeps the unsigned reserve from wrapping below zero.
                lying->reserve -= std::min(lying->reserve, added);
                if (added > 0) ammoPickups.push_back(AmmoPickup{static_cast<int>(added), lying->kind});
            } else if (vehicleMode == kOnFoot) {
                const float d = Vector3DistanceSquared(*lying->GetPosition(), motion.position);
                if (!pendingWeapon || d < nearestWeapon) {
                    // Only remembered here; taking it is left to a separate request.
                    pendingWeapon = lying;
                    nearestWeapon = d;
                }
            }
        } else if (LooseBodyPart* part = item.part) {
            if (!part->node) continue;
            const std::string name = part->node->name;
            const int bone = BoneIndexFromName(name);
            const int how = CanPickUpBodyPart(name);
            // If attaching fails, neither branch applies and the part stays on the ground.
            if (how == 1 && AttachBodyPart(part, bone)) {
                attached.push_back(part);
                partPickups.push_back(bone);
                // Spares that fit now go on too; one taken this step leaves
                // the world with the attached ones.
                std::vector<LooseBodyPart*> fitted;
                AttachSpareBodyParts(&fitted);
                for (LooseBodyPart* spare : fitted) {
                    attached.push_back(spare);
                    // Without this the part would be both released and picked up in the loops at
                    // the end.
                    spared.erase(std::remove(spared.begin(), spared.end(), spare), spared.end());
                }
            } else if (how == 2) {
                // A spare is hidden and still belongs to the world; the slot only points to it.
                spareParts[bone] = part;
                part->node->SetHidden(true);
                spared.push_back(part);
                partPickups.push_back(bone);
            }
        } else if (Grenade* grenade = item.grenade) {
            if (vehicleMode == kDriving || !grenadeRow) continue;
            // The list grows inside this loop, so the limit holds within one step: with a maximum
            // of 3 and two carried, only the first of two touched grenades is taken.
            if (static_cast<int>(grenades.size()) >= grenadeRow->maxCarried) continue;
            if (std::find(taken.begin(), taken.end(), grenade) != taken.end()) continue;
            grenade->SetInWorld(false);
            grenades.push_back(grenade);
            ammoPickups.push_back(AmmoPickup{1, grenade->GetProjectileKind()});
            taken.push_back(grenade);
        }
    }
    // The world's lists change only now, after every touched item has been dealt with.
    for (LooseBodyPart* part : attached) world->ReleaseLooseBodyPart(part);
    for (LooseBodyPart* part : spared) world->PickUpLooseBodyPart(part);
    for (Grenade* grenade : taken) world->TakeDroppedGrenade(grenade);
    if (!attached.empty() || !spared.empty()) world->MarkChanged(kChangedSoldiers);
    if (!taken.empty()) world->MarkChanged(kChangedGrenades);
    // Checked only when a part was gained, so a full set already carried does not restart the
    // countdown at every step.
    if ((!attached.empty() || !spared.empty()) && HasFullBodyPartSet()) scrapTimer = kScrapSoldierDelay;

    if (heldPart) {
        // Renewed at every step while the part is held, so it leaves the hand with the full 3
        // seconds.
        heldPart->burnTime = 3.0f;
        heldPart->body.resting = 1;
    }
    // Skipped in a vehicle, so nearbyVehicle and nearbySeat keep naming the one he sits in, which
    // the steering commands and LeaveVehicle rely on.
    if (vehicleMode == kOnFoot) FindNearbyVehicle();
}

// Turns the query's list indices into pointers, which stay valid when the ground lists shift. The
// caller must hold the world lock and have checked world.
std::vector<Soldier::TouchedItem> Soldier::GatherTouchedItems() {
    std::vector<ItemRef> refs;
    world->collision.FindItemsTouching(collision.GetSphere(), &refs);
    std::vector<TouchedItem> out;
    for (const ItemRef& ref : refs) {
        TouchedItem item;
        // An index past the end of its list fails the test and the reference is dropped.
        if (ref.kind == kItemRefWeapon && ref.index < static_cast<int>(world->groundWeapons.size()))
            item.weapon = world->groundWeapons[ref.index];
        else if (ref.kind == kItemRefLoosePart && ref.index < static_cast<int>(world->groundParts.size()))
            item.part = world->groundParts[ref.index];
        else if (ref.kind == kItemRefGrenade && ref.index < static_cast<int>(world->groundGrenades.size()))
            item.grenade = world->groundGrenades[ref.index];
        else
            continue;
        out.push_back(item);
    }
    return out;
}

void Soldier::FindNearbyVehicle() {
    // When nothing is in reach only this is reset; nearbySeat keeps its old value, so test the
    // vehicle before using the seat.
    nearbyVehicle = nullptr;
    for (Vehicle* vehicle : world->vehicles) {
        int seat = 0;
        Vector3 body;
        // Vehicles with no free seat or no known body position are passed over.
        if (!VehicleLastFreeSeat(vehicle, &seat) || !VehicleBodyPosition(vehicle, &body)) continue;
        // Compares squares to avoid a root: an offset of (2, 2, 0) gives 8, below 9, and is in
        // reach, while exactly 3 away is not. With several in reach, the last in the list is kept.
        if (Vector3DistanceSquared(body, motion.position) < kVehicleReach * kVehicleReach) {
            nearbyVehicle = vehicle;
            nearbySeat = seat;
        }
    }
}
