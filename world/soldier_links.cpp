// The soldier's calls into the game camera, the bot director and
// vehicles. Each does nothing until its subsystem joins the world.
#include "world/soldier_links.h"

#include "world/world.h"

void SoldierShakeCamera(World*, int, const Vector3&) {}
bool SoldierCameraInFirstPerson(World*) { return false; }
void SoldierJoinBots(World* world, Soldier* soldier) {
    if (world) world->bots.AddSoldier(soldier);
}
void SoldierLeaveSideList(World* world, Soldier* soldier) {
    if (world) world->bots.RemoveFromSideList(soldier);
}
bool VehicleLastFreeSeat(Vehicle*, int*) { return false; }
bool VehicleBodyPosition(Vehicle*, Vector3*) { return false; }
void VehicleSetOccupied(Vehicle*, int, Soldier*) {}
void VehicleClearControls(Vehicle*) {}
void VehicleSetThrottle(Vehicle*, float) {}
void VehicleSetSteer(Vehicle*, float) {}
Vector3 VehicleHeading(Vehicle*) { return Vector3{1.0f, 0.0f, 0.0f}; }
Vector3 VehiclePosition(Vehicle*) { return Vector3{0.0f, 0.0f, 0.0f}; }
bool VehicleDriverMatrix(Vehicle*, Matrix4*) { return false; }
