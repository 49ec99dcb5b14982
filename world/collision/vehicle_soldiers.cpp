// Vehicles against soldiers: a moving vehicle pushes soldiers aside, hurts
// them when fast, and crushes them when it lands on them.
#include <cmath>

#include "core/math/overlap.h"
#include "core/math/vector.h"
#include "physics/collision_tests.h"
#include "world/collision/body_part_hits.h"
#include "world/collision/body_part_launch.h"
#include "world/collision/vehicle_pass.h"
#include "world/soldier.h"
#include "world/vehicle.h"
#include "world/world.h"

namespace {

// A side hit hurts above this squared speed (5 m/s).
constexpr float kHarmlessSpeedSquared = 25.0f;
// Below this squared speed a walking soldier is the one who moves.
constexpr float kSlowVehicleSpeedSquared = 4.0f;
constexpr float kCrushDamage = 1000.0f;
constexpr float kCrushFallSpeed = -3.0f;

// Neither its driver nor one standing on it is in its way: the parked
// vehicle's settling motion would otherwise shove him off the side, the
// contact being the face of the hull's box beyond him.
bool Excluded(const Soldier& soldier, const Vehicle& vehicle) {
    if (!soldier.IsAlive()) return true;
    if (soldier.action == kActionLeaveVehicle) return true;
    if (soldier.motion.onVehicle && soldier.supportVehicle == &vehicle) return true;
    return soldier.vehicleMode == kDriving && soldier.nearbyVehicle == &vehicle;
}

}  // namespace

void PushSoldiersFromVehicle(World& world, Vehicle& vehicle) {
    OrientedBox hull;
    if (!vehicle.GetHullBox(&hull)) return;
    const Vector3 v = vehicle.body.velocity;
    const float speed2 = Vector3Dot(v, v);
    for (Soldier* soldier : world.soldiers) {
        if (!soldier || Excluded(*soldier, vehicle)) continue;
        const float walk = soldier->motion.walkSpeed;
        const Sphere sphere = soldier->collision.GetSphere();
        const Vector3 k = sphere.centre;
        const Vector3 sv = *soldier->GetVelocity();
        const bool soldierMoves = speed2 < walk * walk || (speed2 < kSlowVehicleSpeedSquared && std::fabs(walk) > 0.00001f);
        const Vector3 reference = soldierMoves ? Vector3{k.x - sv.x, k.y - sv.y, k.z - sv.z}
                                               : Vector3{k.x + v.x, k.y + v.y, k.z + v.z};
        // A parked vehicle and a soldier standing still give no direction
        // to push along.
        const Vector3 d{k.x - reference.x, k.y - reference.y, k.z - reference.z};
        if (Vector3Dot(d, d) < 1e-8f) continue;
        Vector3 normal;
        float depth = 0.0f;
        if (!SphereBoxContact(hull, sphere, reference, &normal, &depth)) continue;
        if (!std::isfinite(normal.x) || !std::isfinite(normal.y) || !std::isfinite(normal.z) || !std::isfinite(depth))
            continue;
        if (std::fabs(normal.z) <= 0.5f) {
            const Vector3 push{normal.x * depth, normal.y * depth, normal.z * depth};
            soldier->Move(&push);
            if (speed2 >= kHarmlessSpeedSquared)
                RunOverSoldier(world, vehicle, *soldier, (speed2 - kHarmlessSpeedSquared) * 0.5f);
        } else if (normal.z < -0.5f && v.z < kCrushFallSpeed) {
            RunOverSoldier(world, vehicle, *soldier, kCrushDamage);
        }
    }
}

void RunOverSoldier(World&, Vehicle& vehicle, Soldier& soldier, float damage) {
    Attack attack;
    attack.position = vehicle.body.position;
    attack.amount = damage;
    attack.source = nullptr;
    attack.bodyPart = "All";
    soldier.TakeDamage(attack);
    if (soldier.health > 0.0f) return;
    const Vector3 v = vehicle.body.velocity;
    const Vector3 launch{v.x * 1.5f, v.y * 1.5f, 4.0f + v.z * 1.5f};
    // Every part the body still has comes off, thrown up and along.
    for (const char* part : kBodyPartNames) DetachBodyPart(part, launch, &soldier);
}
