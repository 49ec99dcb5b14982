#include "world/grenade.h"

#include "world/item_model.h"
#include "world/unit_type_tables.h"

Grenade::Grenade(World* world, int type, int inWorld) : world(world), type(type) {
    body.mass = kGrenadeMass;
    body.restitution = kGrenadeRestitution;
    body.heading = Vector3{1.0f, 0.0f, 0.0f};
    body.secondDirection = Vector3{1.0f, 0.0f, 0.0f};
    LoadTypeModel();
    SetInWorld(inWorld != 0);
}

Grenade::Grenade(const Grenade& other)
    : PositionedObject(other), world(other.world), type(other.type), inWorld(other.inWorld), body(other.body) {
    const Vector3 keep = body.position;
    LoadTypeModel();
    body.position = keep;
    SetModelHidden(&model, !inWorld);
}

Grenade::~Grenade() {
    collision.Release();
    body.ClearMotion();
}

void Grenade::LoadTypeModel() {
    const GrenadeType* row = GrenadeTypeTable::Get(type);
    if (!row || row->model.empty()) return;
    if (LoadItemModel(&model, &collision, row->model)) ComputeItemInertia(&body, collision);
}

const Matrix4* Grenade::GetTransform() { return GetModelRootTransform(model); }

void Grenade::SetTransform(const Matrix4* m) { SetModelRootTransform(model, m); }

void Grenade::SetInWorld(bool lying) {
    inWorld = lying ? 1 : 0;
    body.resting = 0;
    SetModelHidden(&model, !lying);
}

void Grenade::UpdateModel() {
    PlaceModelRoot(model, body.position);
    collision.UpdateBoundingSphere();
}
