#pragma once
// The particle records: a position, a velocity and a life; the rotating
// kind adds a billboard spin and size. Emitters are particles too (their
// position is where they emit), so the virtual operations here are the
// first ones of every emitter.
#include "core/math/types.h"

class ModelNode;

class Particle {
public:
    Particle() = default;
    Particle(const Particle&) = default;
    Particle& operator=(const Particle&) = default;
    virtual ~Particle() = default;

    virtual void Expire() { life = 0.0f; }
    virtual bool IsAlive() const { return life > 0.0f; }
    virtual float GetRotation() const { return 0.0f; }
    virtual void SetRotation(float) {}
    virtual float GetSize() const { return 1.0f; }
    virtual void SetSize(float) {}
    virtual void AttachToNode(ModelNode* node, const Vector3& worldPoint) {}

    Vector3 position{0.0f, 0.0f, 0.0f};
    Vector3 velocity{0.0f, 0.0f, 0.0f};  // units per second
    float life = 0.0f;                   // seconds left; alive while above 0
    bool fresh = false;                  // a muzzle flash emitted this frame
};

class RotatingParticle : public Particle {
public:
    float GetRotation() const override { return rotation; }
    void SetRotation(float value) override { rotation = value; }
    float GetSize() const override { return size; }
    void SetSize(float value) override { size = value; }

    float rotation = 0.0f;  // radians
    float size = 0.0f;      // half-extent scale of the billboard
};
