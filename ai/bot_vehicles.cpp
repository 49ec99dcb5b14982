#include "ai/bot_vehicles.h"

#include "world/vehicle.h"
#include "world/world.h"

// Each vehicle as its body position and its collision sphere's radius.
void GatherBotVehicles(World* world, std::vector<BotVehicleView>* out) {
    out->clear();
    if (!world) return;
    out->reserve(world->vehicles.size());
    for (Vehicle* vehicle : world->vehicles)
        out->push_back(BotVehicleView{vehicle, vehicle->body.position, vehicle->collision.sphereRadius});
}
