// Pass 5: pickup attraction, then dropped weapons, dropped grenades and
// loose body parts as free bodies on the terrain.
#include "physics/collision_manager.h"

bool CollisionManager::UpdateItems() { return CheckBudget(); }
void CollisionManager::AttractItem(Soldier*, const Sphere&, RigidBody*) {}
