#pragma once
// What a soldier asks of the parts of the game around it that are built
// beside it: the game camera, the bot director and vehicles. Each is one
// call, so the soldier code reads the same whichever of them the world
// holds yet.
#include "core/math/types.h"
#include "world/world_bots.h"

class PositionedObject;
class Projectile;
class Soldier;
class Vehicle;
class Weapon;
class World;
struct LooseBodyPart;

// The local player's camera shakes by amount from that direction.
void SoldierShakeCamera(World* world, int amount, const Vector3& direction);
// The game camera shows the local player in first person.
bool SoldierCameraInFirstPerson(World* world);

// The bot director registers the soldier with its side, or takes it off
// the world's list of its side.
void SoldierJoinBots(World* world, Soldier* soldier);
void SoldierLeaveSideList(World* world, Soldier* soldier);
// The bots let go of the soldier: his squad, the sides' records of him and
// the shooters aiming at him.
void SoldierLeaveBots(World* world, Soldier* soldier);
// A new bots' half for the soldier; null in a world without bots.
SoldierBotPtr SoldierNewBot(World* world, Soldier* soldier);
// The bots hear of the soldier's frame step, a blow that hurt him, and his
// death (source: the projectile that killed him, or null).
void SoldierThoughtBots(World* world, Soldier* soldier);
void SoldierHurtBots(World* world, Soldier* soldier, PositionedObject* source);
void SoldierDiedBots(World* world, Soldier* soldier, const Projectile* source);

// Vehicles: free seats, the body's position, entering, the driver's controls.
bool VehicleLastFreeSeat(Vehicle* vehicle, int* seat);
bool VehicleBodyPosition(Vehicle* vehicle, Vector3* out);
void VehicleSetOccupied(Vehicle* vehicle, int seat, Soldier* soldier);
void VehicleClearControls(Vehicle* vehicle);
void VehicleSetThrottle(Vehicle* vehicle, float throttle);
void VehicleSetSteer(Vehicle* vehicle, float steer);
// The heading, and the driver node's world matrix (false without one).
Vector3 VehicleHeading(Vehicle* vehicle);
Vector3 VehiclePosition(Vehicle* vehicle);
bool VehicleDriverMatrix(Vehicle* vehicle, Matrix4* out);
