#pragma once
// What weapons and grenades share: their model with its collision body,
// its hidden flags and the inertia of its collision geometry, and the
// item object that keeps them with its rigid body.
#include <string>

#include "core/math/types.h"
#include "gfx/models/model.h"
#include "physics/collision_body.h"
#include "physics/rigid_body.h"
#include "world/positioned_object.h"

class World;

// The model (normal maps, welded) and the collision body named after the
// model's file; false when the model does not load (no collision then).
bool LoadItemModel(Model* model, CollisionBody* collision, const std::string& path);
// Every node of the tree; nothing without a model.
void SetModelHidden(Model* model, bool hidden);
// From the vertices of the root collision geometry about its centre;
// nothing without one.
void ComputeItemInertia(RigidBody* body, const CollisionBody& collision);
// The root's world matrix, identity without a root.
const Matrix4* GetModelRootTransform(const Model& model);
// The root's transform, when there is a root.
void SetModelRootTransform(const Model& model, const Matrix4* m);
// A free item's body position is the centre of its collision sphere: the
// root keeps its rotation and goes where that centre sits on position.
void PlaceModelAtBody(const Model& model, const CollisionBody& collision, const Vector3& position);
// Where the centre of the collision sphere is as the model stands now (the
// root's translation without a sphere).
Vector3 BodyPositionOfModel(const Model& model, const CollisionBody& collision);

// A weapon or grenade, carried (hidden) or lying in the world (drawn, a
// rigid body the collision passes move).
class ItemObject : public PositionedObject {
public:
    const Vector3* GetPosition() const override { return &body.position; }
    void SetPosition(const Vector3* p) override { body.position = *p; }
    // The world matrix of the model root; identity without a model.
    const Matrix4* GetTransform() override { return GetModelRootTransform(model); }
    // Nothing without a model root.
    void SetTransform(const Matrix4* m) override { SetModelRootTransform(model, m); }
    const Vector3* GetVelocity() const override { return &body.velocity; }
    void SetVelocity(const Vector3* v) override { body.velocity = *v; }

    // Lying items are drawn, carried ones hidden.
    void SetInWorld(bool lying);
    bool IsInWorld() const { return inWorld != 0; }
    // A lying item's model follows its body (PlaceModelAtBody); its
    // sphere and parts follow the model.
    void UpdateModel();
    // The body goes where the model's sphere centre is, so that a carried
    // item put down is drawn on, not off by its centre.
    void PlaceBodyAtModel();
    Model* GetModel() { return &model; }
    bool HasModel() const { return model.GetRootNode() != nullptr; }

    Model model;
    CollisionBody collision;
    World* world;
    int inWorld = 0;
    RigidBody body;

protected:
    explicit ItemObject(World* world) : world(world) {}
    // Shares the other's world, state and body, not its model: the copy
    // loads a model of its own (LoadCopiedModel).
    ItemObject(const ItemObject& other)
        : PositionedObject(other), world(other.world), inWorld(other.inWorld), body(other.body) {}
    ItemObject& operator=(const ItemObject&) = delete;
    ~ItemObject();

    // The model at path with its collision body and inertia; nothing for
    // an empty path.
    void LoadModel(const std::string& path);
    // LoadModel for a copy: the copied body keeps its position and the
    // model its hidden state.
    void LoadCopiedModel(const std::string& path);
};
