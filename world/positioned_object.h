#pragma once
// The small interface every placed world object answers (soldiers,
// vehicles, weapons, grenades, projectiles, trees, generic objects):
// position, yaw, transform, scale and a second vector (the velocity of
// movers). Callers that do not need the concrete class use only this.
// Not deleted through this interface: classes that are add their own
// virtual destructor.
#include "core/math/types.h"

class PositionedObject {
public:
    virtual const Vector3* GetPosition() const = 0;
    virtual void SetPosition(const Vector3* position) = 0;
    // SetPosition(GetPosition() + delta).
    virtual void Move(const Vector3* delta);
    // Minus the angle of the transform's x axis in the ground plane.
    virtual float GetYaw();
    // A rotation about z by a, kept at the position, through SetTransform.
    virtual void SetYaw(float a);
    virtual const Matrix4* GetTransform() = 0;
    virtual void SetTransform(const Matrix4* m) = 0;
    virtual float GetScale() const;
    // A shared zero vector, and nothing, for objects that do not move.
    virtual const Vector3* GetVelocity() const;
    virtual void SetVelocity(const Vector3* velocity);

protected:
    PositionedObject() = default;
    PositionedObject(const PositionedObject&) = default;
    PositionedObject& operator=(const PositionedObject&) = default;
    ~PositionedObject() = default;
};
