// Bodies still to be written; each does nothing yet.
#include "world/soldier.h"

// Gives the Soldier class and the bone helpers bodies that return at once: commands leave the
// soldier as he is, and queries give fixed answers such as false, null or -1. The exceptions are
// SetMoveVelocity, which stores the direction, GetAimPoint, which answers with the position, and
// the constructor, which keeps its world and type.
void Soldier::Think(float) {}
void Soldier::Update(float) {}
void Soldier::UpdateWeapons(float) {}
void Soldier::TouchStep() {}
void Soldier::BuildScrapSoldier() {}
void Soldier::DropAll() {}
void Soldier::ReattachSpareBodyParts() {}
int Soldier::CanPickUpBodyPart(const std::string&) { return 0; }
bool Soldier::CanPickUpGrenade() const { return false; }
bool Soldier::CanTakeAmmoFrom(Weapon*) const { return false; }
void Soldier::UpdateHealthAndFlashes(float) {}
void Soldier::CountDownScrapTimer(float) {}
// Stores the direction unscaled and touches no animation or acceleration.
void Soldier::SetMoveVelocity(const Vector3* v) { motion.walkDirection = *v; }
void Soldier::Jump(bool) {}
void Soldier::SetTargetPoint(const Vector3*, float, bool) {}
void Soldier::SetFacing(const Vector3*, bool) {}
void Soldier::AimAt(Vector3, bool) {}
void Soldier::GetAimPoint(Vector3* out) const { *out = motion.position; }
bool Soldier::GetMuzzlePoint(Vector3*) const { return false; }
bool Soldier::Fire() { return false; }
bool Soldier::RequestReload() { return false; }
bool Soldier::SwitchWeapon(bool) { return false; }
void Soldier::DropCurrentWeapon(const Vector3*) {}
void Soldier::PickUpWeapon() {}
bool Soldier::StartCarriedGrenadeThrow() { return false; }
bool Soldier::StartGrenadeThrow() { return false; }
void Soldier::StartMelee() {}
void Soldier::EnterVehicle() {}
void Soldier::LeaveVehicle() {}
void Soldier::SetVehicleThrottle(float) {}
void Soldier::SetVehicleSteer(float) {}
void Soldier::ThrowWithWeaponStart() {}
void Soldier::StartAction(int, float) {}
void Soldier::RestoreArmAnimation(bool) {}
void Soldier::SetYaw(float) {}
void Soldier::TakeDamage(Attack) {}
// The same figure for any name, so a caller cannot tell an unknown part from a healthy one.
float Soldier::GetBodyPartHealth(const std::string&) const { return 99.0f; }
bool Soldier::HasFullBodyPartSet() const { return false; }
Weapon* Soldier::GetCurrentWeapon() const { return nullptr; }
const SoldierType* Soldier::GetType() const { return nullptr; }
void Soldier::Setup(int, int, int, int) {}
Soldier::Soldier(World* w, int t) : world(w), type(t) {}
Soldier::~Soldier() {}
namespace { const Matrix4 kIdentity{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}; }
// Hands out the address of one constant shared by all soldiers, so the pointer is never null and
// stays valid after the soldier is gone.
const Matrix4* Soldier::GetTransform() { return &kIdentity; }
void Soldier::SetTransform(const Matrix4*) {}
int BoneIndexFromName(const std::string&) { return 0; }
const char* BoneNameFromIndex(int) { return "Head"; }
// An empty name stands for no parent bone, as opposed to a null pointer, so callers may read its
// first character.
const char* BoneParentName(int) { return ""; }
int GetLimbIndex(const std::string&) { return -1; }
void GetSoldierTypeColour(Vector3* out, int) { *out = Vector3{1, 1, 1}; }
