#pragma once
// The plain placed object: a model and its collision body at a fixed
// transform. It keeps every default of PositionedObject (it stands at the
// origin, ignores moves and has no velocity), so it is the reference for
// what the concrete objects override.
#include "core/math/types.h"
#include "gfx/models/model.h"
#include "physics/collision_body.h"
#include "world/positioned_object.h"

class ModelObject : public PositionedObject {
public:
    ModelObject();
    virtual ~ModelObject();
    ModelObject(const ModelObject&) = delete;
    ModelObject& operator=(const ModelObject&) = delete;

    // A shared zero vector; moves are ignored.
    const Vector3* GetPosition() const override;
    void SetPosition(const Vector3*) override {}
    const Matrix4* GetTransform() override { return &transform; }
    void SetTransform(const Matrix4*) override {}

    Matrix4 transform;
    Model model;
    CollisionBody collision;
};
