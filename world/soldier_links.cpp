// The soldier's calls into the game camera, the bot director and
// vehicles.
#include "world/soldier_links.h"

#include <vector>

#include "gfx/models/model_node.h"
#include "world/game_camera.h"
#include "world/vehicle.h"
#include "world/world.h"

// Only the local player's hits reach these, and the game camera follows him.
void SoldierShakeCamera(World*, int amount, const Vector3& direction) { g_GameCamera.AddShake(amount, &direction); }
// Reads the one global camera, so the world passed in makes no difference to the answer.
bool SoldierCameraInFirstPerson(World*) { return g_GameCamera.viewMode == kViewFirstPerson; }
// Without a world or a bot director the call does nothing, so soldier code needs no check of its
// own; the other bot calls here follow the same rule.
void SoldierJoinBots(World* world, Soldier* soldier) {
    if (world && world->bots) world->bots->AddSoldier(soldier);
}
void SoldierLeaveSideList(World* world, Soldier* soldier) {
    if (world && world->bots) world->bots->RemoveFromSideList(soldier);
}
void SoldierLeaveBots(World* world, Soldier* soldier) {
    if (world && world->bots) world->bots->ForgetSoldier(soldier);
}
// The condition covers both tests, so a missing world or director gives a pointer built from two
// nulls; check it before use.
SoldierBotPtr SoldierNewBot(World* world, Soldier* soldier) {
    return world && world->bots ? world->bots->NewSoldierBot(soldier) : SoldierBotPtr(nullptr, nullptr);
}
void SoldierThoughtBots(World* world, Soldier* soldier) {
    if (world && world->bots) world->bots->SoldierThought(soldier);
}
void SoldierHurtBots(World* world, Soldier* soldier, PositionedObject* source) {
    if (world && world->bots) world->bots->SoldierHurt(soldier, source);
}
void SoldierDiedBots(World* world, Soldier* soldier, const Projectile* source) {
    if (world && world->bots) world->bots->SoldierDied(soldier, source);
}
// Picks the last entry of the vehicle's list, so free seats 1, 2, 3 give 3. When it returns false,
// seat is left unwritten.
bool VehicleLastFreeSeat(Vehicle* vehicle, int* seat) {
    std::vector<int> seats;
    // The call to back() below needs at least one entry, so it relies on ListFreeSeats returning
    // true only for a list with seats in it.
    if (!vehicle || !vehicle->ListFreeSeats(&seats)) return false;
    *seat = seats.back();
    return true;
}

// A vehicle without a "Body" node answers (0, 0, 0), as the vehicle does.
bool VehicleBodyPosition(Vehicle* vehicle, Vector3* out) {
    // False means there was no vehicle, and out is then untouched.
    if (!vehicle) return false;
    vehicle->GetBodyPosition(out, 0);
    return true;
}

// The seat and the soldier are ignored; the vehicle is only told that it is occupied.
void VehicleSetOccupied(Vehicle* vehicle, int, Soldier*) {
    if (vehicle) vehicle->SetOccupied();
}

void VehicleClearControls(Vehicle* vehicle) {
    if (vehicle) vehicle->ClearControls();
}

void VehicleSetThrottle(Vehicle* vehicle, float throttle) {
    if (vehicle) vehicle->SetThrottle(throttle);
}

void VehicleSetSteer(Vehicle* vehicle, float steer) {
    if (vehicle) vehicle->SetSteerTarget(steer);
}

// The fallback is a unit vector along x rather than zero, so a caller still gets a usable
// direction without a vehicle.
Vector3 VehicleHeading(Vehicle* vehicle) { return vehicle ? vehicle->body.heading : Vector3{1.0f, 0.0f, 0.0f}; }

Vector3 VehiclePosition(Vehicle* vehicle) { return vehicle ? vehicle->body.position : Vector3{0.0f, 0.0f, 0.0f}; }

bool VehicleDriverMatrix(Vehicle* vehicle, Matrix4* out) {
    // HasModel is asked before the node search, and a missing vehicle, model or node all end as
    // the same null.
    ModelNode* seat = vehicle && vehicle->HasModel() ? vehicle->model.FindNode("Driver") : nullptr;
    if (!seat) return false;
    *out = seat->GetWorldMatrix();
    return true;
}
