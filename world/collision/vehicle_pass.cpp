// Pass 3: vehicles against the terrain, objects and soldiers (the pass
// itself is in vehicle_step.cpp, vehicle_contacts.cpp and
// vehicle_soldiers.cpp).
#include "world/collision/collision_manager.h"
#include "world/collision/vehicle_pass.h"

bool CollisionManager::UpdateVehicles() {
    if (world) UpdateVehiclePass(*world, dt);
    return CheckBudget();
}
