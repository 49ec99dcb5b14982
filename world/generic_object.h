#pragma once
// A static or destructible model object placed by the level (crates,
// barrels, walls), the control points' flag bases and the scatter's
// boulders. Kinds 1 and 2 can be destroyed; a dead object stays in the
// world.
#include <string>

#include "gfx/models/model.h"
#include "physics/collision_body.h"
#include "physics/rigid_body.h"
#include "world/positioned_object.h"

class World;

constexpr float kGenericObjectHealth = 1000.0f;

class GenericObject : public PositionedObject {
public:
    explicit GenericObject(World* world);
    virtual ~GenericObject();
    GenericObject(const GenericObject&) = delete;
    GenericObject& operator=(const GenericObject&) = delete;

    // The model, then the collision body named after the model's file. False
    // when the model cannot be loaded (the object then has no model).
    bool LoadModel(const std::string& file, float health);

    const Vector3* GetPosition() const override { return &body.position; }
    void SetPosition(const Vector3* p) override { body.position = *p; }
    // The world matrix of the model's root; identity without a model.
    const Matrix4* GetTransform() override;
    // The root, then the collision sphere and parts, under the world lock.
    void SetTransform(const Matrix4* m) override;
    const Vector3* GetVelocity() const override { return &body.velocity; }
    void SetVelocity(const Vector3* v) override { body.velocity = *v; }

    // Once a frame: the root keeps its rotation and takes the body's
    // position; the collision sphere and parts follow (SetTransform).
    void UpdateTransform();
    bool IsDestructible() const { return kind == 1 || kind == 2; }
    // Clamped at 0.
    void ApplyDamage(int amount);
    bool IsAlive() const { return health > 0.0f; }
    Model* GetModel() { return &model; }
    bool HasModel() const { return model.GetRootNode() != nullptr; }

    RigidBody body;
    Model model;
    CollisionBody collision;
    float health = kGenericObjectHealth;
    std::string modelPath;  // as LoadModel was given it, loaded or not
    int kind = 0;
    int ownerSide = 0;  // control points only
    // Placed by the scenery scatter, which places it again on every load:
    // a saved level leaves it out.
    bool scattered = false;
    World* world;
};
