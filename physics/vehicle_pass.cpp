// Pass 3: vehicles against the terrain, objects and soldiers (the pass
// itself is in vehicle_step.cpp, vehicle_contacts.cpp and
// vehicle_soldiers.cpp).
#include "physics/collision_manager.h"
#include "physics/vehicle_pass.h"

bool CollisionManager::UpdateVehicles() {
    if (world) UpdateVehiclePass(*world, dt);
    return CheckBudget();
}
