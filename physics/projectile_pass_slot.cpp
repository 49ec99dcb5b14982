// Pass 0 until the projectile pass joins: no projectile is tested yet.
// The file that defines CollisionManager::UpdateProjectiles and
// CollisionManager::Explode replaces this one (delete it then).
#include "physics/collision_manager.h"

bool CollisionManager::UpdateProjectiles() { return CheckBudget(); }
