#include "ai/bot_vehicles.h"

#include "world/world.h"

// The vehicle class has not joined the world yet, so a world holds none;
// once it has, each entry is its position and its collision radius.
void GatherBotVehicles(World* world, std::vector<BotVehicleView>* out) {
    out->clear();
    (void)world;
}
