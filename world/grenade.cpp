/*
 * Sets up a grenade's body, loads the model its type's table row names and then shows or hides it;
 * a type without a row gives an empty path and so no model.
 */
#include "world/grenade.h"

#include "world/unit_type_tables.h"

Grenade::Grenade(World* world, int type, int inWorld) : ItemObject(world), type(type) {
    body.mass = kGrenadeMass;
    body.restitution = kGrenadeRestitution;
    body.heading = Vector3{1.0f, 0.0f, 0.0f};
    body.secondDirection = Vector3{1.0f, 0.0f, 0.0f};
    LoadModel(ModelPath());
    SetInWorld(inWorld != 0);
}

Grenade::Grenade(const Grenade& other) : ItemObject(other), type(other.type) { LoadCopiedModel(ModelPath()); }

std::string Grenade::ModelPath() const {
    const GrenadeType* row = GrenadeTypeTable::Get(type);
    return row ? row->model : std::string();
}
