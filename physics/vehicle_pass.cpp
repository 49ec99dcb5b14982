// Pass 3: vehicles against the terrain, objects and soldiers. Vehicles do
// not drive yet, so the pass only reports the budget.
#include "physics/collision_manager.h"

bool CollisionManager::UpdateVehicles() { return CheckBudget(); }
