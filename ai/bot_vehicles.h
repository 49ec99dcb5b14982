#pragma once
// The world's vehicles as the bots see them: where each stands and how big
// it is (cover, obstacles to steer around, line of fire).
#include <vector>

#include "core/math/types.h"

class World;

struct BotVehicleView {
    void* vehicle;  // the Vehicle, as a soldier's cover points at it
    Vector3 position;
    float radius;
};

void GatherBotVehicles(World* world, std::vector<BotVehicleView>* out);
