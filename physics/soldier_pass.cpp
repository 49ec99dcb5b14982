// Pass 2: soldiers against soldiers, objects, trees and the terrain.
#include "physics/collision_manager.h"

// Does no soldier work itself; the result is whatever CheckBudget returns.
bool CollisionManager::UpdateSoldiers() { return CheckBudget(); }
void CollisionManager::CollideSoldier(float, Soldier*) {}
void CollisionManager::SeparateSoldiers(Soldier*, Soldier*) {}
void CollisionManager::CollideSoldierWithObject(Soldier*, GenericObject*) {}
void CollisionManager::CollideSoldierWithTree(Soldier*, Tree*) {}
void CollisionManager::CollideLocalPlayerWithObject(Soldier*, GenericObject*) {}
// Reports no hit for any arguments and leaves the hit record unwritten, so its contents mean
// nothing afterwards.
bool CollisionManager::MeleeHit(Soldier*, HitRecord*) { return false; }
