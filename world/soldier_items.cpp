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
        v = RandomUnit() - RandomUnit();
        v = std::fmod(v, radius);
    }
    return Vector3{c[0], c[1], c[2]};
}

}  // namespace

void Soldier::DropAll() {
    if (!world) return;
    ScopedLock hold(world->lock);
    const Vector3 o{motion.position.x, motion.position.y, motion.position.z + 1.0f};
    const Vector3 v = motion.walkDirection;
    const Vector3 m = collision.sphereCentre;
    // Without a collision sphere the radius would divide by zero: items then
    // scatter within a unit and fly out at unit speed.
    const float radius = collision.sphereRadius > 0.0f ? collision.sphereRadius : 1.0f;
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
        if (weapon == current && weapon->HasModel()) {
            const Matrix4* t = weapon->GetTransform();
            p = Vector3{t->m[3], t->m[7], t->m[11]};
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
    pendingWeapon = nullptr;
    ammoPickups.clear();
    partPickups.clear();
    std::vector<ItemRef> touching;
    world->collision.FindItemsTouching(collision.GetSphere(), &touching);

    std::vector<LooseBodyPart*> attached, spared;
    std::vector<Grenade*> taken;
    float nearestWeapon = 0.0f;
    const GrenadeType* grenadeRow = GrenadeTypeTable::Get(0);
    for (const ItemRef& item : touching) {
        if (item.kind == kItemRefWeapon && item.index < static_cast<int>(world->groundWeapons.size())) {
            Weapon* lying = world->groundWeapons[item.index];
            Weapon* same = nullptr;
            for (Weapon* carried : weapons)
                if (carried->kind == lying->kind) same = carried;
            if (same) {
                const unsigned offered = lying->GetReserveAmmo(false);
                const unsigned added = same->AddReserve(offered);
                lying->reserve -= std::min(lying->reserve, added);
                if (added > 0) ammoPickups.push_back(AmmoPickup{static_cast<int>(added), lying->kind});
            } else if (vehicleMode == kOnFoot) {
                const float d = Vector3DistanceSquared(*lying->GetPosition(), motion.position);
                if (!pendingWeapon || d < nearestWeapon) {
                    pendingWeapon = lying;
                    nearestWeapon = d;
                }
            }
        } else if (item.kind == kItemRefLoosePart && item.index < static_cast<int>(world->groundParts.size())) {
            LooseBodyPart* part = world->groundParts[item.index];
            if (!part->node) continue;
            const std::string name = part->node->name;
            const int bone = BoneIndexFromName(name);
            const int how = CanPickUpBodyPart(name);
            if (how == 1 && AttachBodyPart(part, bone)) {
                attached.push_back(part);
                partPickups.push_back(bone);
                ReattachSpareBodyParts();
            } else if (how == 2) {
                spareParts[bone] = part;
                part->node->SetHidden(true);
                spared.push_back(part);
                partPickups.push_back(bone);
            }
        } else if (item.kind == kItemRefGrenade && item.index < static_cast<int>(world->groundGrenades.size())) {
            Grenade* grenade = world->groundGrenades[item.index];
            if (vehicleMode == kDriving || !grenadeRow) continue;
            if (static_cast<int>(grenades.size()) >= grenadeRow->maxCarried) continue;
            if (std::find(taken.begin(), taken.end(), grenade) != taken.end()) continue;
            grenade->SetInWorld(false);
            grenades.push_back(grenade);
            ammoPickups.push_back(AmmoPickup{1, grenade->GetProjectileKind()});
            taken.push_back(grenade);
        }
    }
    for (LooseBodyPart* part : attached) world->ReleaseLooseBodyPart(part);
    for (LooseBodyPart* part : spared) world->PickUpLooseBodyPart(part);
    for (Grenade* grenade : taken) world->TakeDroppedGrenade(grenade);
    if (!attached.empty() || !spared.empty()) world->MarkChanged(kChangedSoldiers);
    if (!taken.empty()) world->MarkChanged(kChangedGrenades);
    if ((!attached.empty() || !spared.empty()) && HasFullBodyPartSet()) scrapTimer = kScrapSoldierDelay;

    if (heldPart) {
        heldPart->burnTime = 3.0f;
        heldPart->body.resting = 1;
    }
    if (vehicleMode == kOnFoot) FindNearbyVehicle();
}

void Soldier::FindNearbyVehicle() {
    nearbyVehicle = nullptr;
    for (Vehicle* vehicle : world->vehicles) {
        int seat = 0;
        Vector3 body;
        if (!VehicleLastFreeSeat(vehicle, &seat) || !VehicleBodyPosition(vehicle, &body)) continue;
        if (Vector3DistanceSquared(body, motion.position) < kVehicleReach * kVehicleReach) {
            nearbyVehicle = vehicle;
            nearbySeat = seat;
        }
    }
}
