#pragma once
// One hand grenade while carried or lying in the world. It never flies:
// a throw creates a projectile of type GetProjectileKind() and the
// grenade object stays hidden in the world's list until the level is
// cleared. The world owns every grenade (World::CreateGrenade).
#include "world/item_model.h"

constexpr float kGrenadeMass = 10.0f;
constexpr float kGrenadeRestitution = 0.2f;

class Grenade final : public ItemObject {
public:
    // world may be null (tests).
    Grenade(World* world, int type, int inWorld);
    ~Grenade() = default;
    Grenade(const Grenade& other);
    Grenade& operator=(const Grenade&) = delete;

    void PutInWorld() { SetInWorld(true); }
    int GetProjectileKind() const { return type + 7; }

    int type;

private:
    std::string ModelPath() const;
};
