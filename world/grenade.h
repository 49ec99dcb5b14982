#pragma once
// One hand grenade while carried or lying in the world. It never flies:
// a throw creates a projectile of type GetProjectileKind() and the
// grenade object stays hidden in the world's list until the level is
// cleared. The world owns every grenade (World::CreateGrenade).
#include "gfx/models/model.h"
#include "physics/collision_body.h"
#include "world/positioned_object.h"
#include "world/rigid_body.h"

class World;

constexpr float kGrenadeMass = 10.0f;
constexpr float kGrenadeRestitution = 0.2f;

class Grenade final : public PositionedObject {
public:
    // world may be null (tests).
    Grenade(World* world, int type, int inWorld);
    ~Grenade();
    Grenade(const Grenade& other);
    Grenade& operator=(const Grenade&) = delete;

    const Vector3* GetPosition() const override { return &body.position; }
    void SetPosition(const Vector3* p) override { body.position = *p; }
    const Matrix4* GetTransform() override;
    void SetTransform(const Matrix4* m) override;
    const Vector3* GetVelocity() const override { return &body.velocity; }
    void SetVelocity(const Vector3* v) override { body.velocity = *v; }

    // Carried grenades are hidden, lying ones drawn.
    void SetInWorld(bool inWorld);
    void PutInWorld() { SetInWorld(true); }
    // The model root follows the body (lying grenades, once a frame).
    void UpdateModel();
    int GetProjectileKind() const { return type + 7; }

    bool IsInWorld() const { return inWorld != 0; }
    Model* GetModel() { return &model; }
    bool HasModel() const { return model.GetRootNode() != nullptr; }

    Model model;
    CollisionBody collision;
    World* world;
    int type;
    int inWorld = 0;
    RigidBody body;

private:
    void LoadTypeModel();
};
